// Unit main: the program's one window.
#pragma once

#include "controls/dbctrls.h"
#include "controls/dbgrids.h"
#include "controls/dbnavigator.h"
#include "controls/extctrls.h"
#include "controls/stdctrls.h"
#include "data/datasource.h"
#include "data/dbtables.h"
#include "forms/forms.h"

// The constructor registers each pointer under its own name, as in RegisterField("DBEdit1",
// DBEdit1). A member added or renamed here needs the matching line there, and a control of a new
// type needs a RegisterClass line as well.
class TQuorvsform : public forms::TForm {
public:
    explicit TQuorvsform(data::TComponent* owner);
    // Must stay the same string that the constructor gives to InitInheritedComponent.
    const char* ClassName() const override { return "TQuorvsform"; }

    controls::TPanel* Panel1;
    controls::TPanel* Panel2;
    controls::TPanel* Panel3;
    data::TDataSource* NewsSource;
    controls::TDBGrid* DBGrid1;
    controls::TPanel* Panel4;
    controls::TDBNavigator* DBNavigator1;
    data::TTable* NewsTable;
    controls::TDBEdit* DBEdit1;
    controls::TDBMemo* DBMemo1;
    controls::TDBMemo* DBMemo2;
    controls::TDBEdit* DBEdit2;
    controls::TDBEdit* DBEdit3;
    controls::TSplitter* Splitter1;
    controls::TLabel* Label1;
    controls::TLabel* Label2;
    controls::TDBEdit* DBEdit4;
    controls::TLabel* Label3;
    controls::TDBEdit* DBEdit5;
    controls::TLabel* Label4;
    controls::TLabel* Label5;
    controls::TLabel* Label6;
    controls::TLabel* Label7;
};

extern TQuorvsform* Quorvsform;

// How often unit main was initialised (its initialisation does nothing else).
int MainUnitInitCount();
