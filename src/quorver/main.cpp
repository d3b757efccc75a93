/*
 * Sets up the program's main window and puts the program's units on the start-up list. The form's
 * constructor first registers the control classes and member pointers by name, then calls
 * InitInheritedComponent with the form's class name, so the names are known before that call.
 * Separately, a static object lists the dialogs unit, unit main and the program entry, in that
 * order, and unit main's start function raises a counter that MainUnitInitCount reads.
 */
#include "quorver/main.h"

#include "controls/dbdialogs.h"

#include "forms/stream/resources.h"
#include "forms/units.h"

// The names must be spelled as in the resource anchors; MAINICON's stands at the end of
// mainicon.cpp.
QUORVER_USE_RESOURCE(TQUORVSFORM);
QUORVER_USE_RESOURCE(MAINICON);

// Null at start-up; the main block hands it to CreateForm.
TQuorvsform* Quorvsform = nullptr;

TQuorvsform::TQuorvsform(data::TComponent* owner) : forms::TForm(owner) {
    RegisterClass<controls::TPanel>("TPanel");
    RegisterClass<data::TDataSource>("TDataSource");
    RegisterClass<controls::TDBGrid>("TDBGrid");
    RegisterClass<controls::TDBNavigator>("TDBNavigator");
    RegisterClass<data::TTable>("TTable");
    RegisterClass<controls::TDBEdit>("TDBEdit");
    RegisterClass<controls::TDBMemo>("TDBMemo");
    RegisterClass<controls::TSplitter>("TSplitter");
    RegisterClass<controls::TLabel>("TLabel");

    RegisterField("Panel1", Panel1);
    RegisterField("Panel2", Panel2);
    RegisterField("Panel3", Panel3);
    RegisterField("NewsSource", NewsSource);
    RegisterField("DBGrid1", DBGrid1);
    RegisterField("Panel4", Panel4);
    RegisterField("DBNavigator1", DBNavigator1);
    RegisterField("NewsTable", NewsTable);
    RegisterField("DBEdit1", DBEdit1);
    RegisterField("DBMemo1", DBMemo1);
    RegisterField("DBMemo2", DBMemo2);
    RegisterField("DBEdit2", DBEdit2);
    RegisterField("DBEdit3", DBEdit3);
    RegisterField("Splitter1", Splitter1);
    RegisterField("Label1", Label1);
    RegisterField("Label2", Label2);
    RegisterField("DBEdit4", DBEdit4);
    RegisterField("Label3", Label3);
    RegisterField("DBEdit5", DBEdit5);
    RegisterField("Label4", Label4);
    RegisterField("Label5", Label5);
    RegisterField("Label6", Label6);
    RegisterField("Label7", Label7);

    InitInheritedComponent("TQuorvsform");
}

namespace {

int g_initCount = 0;

struct MainUnit {
    // Runs during static initialisation, because mainUnit is a namespace-scope object, so the list
    // is filled before MainBlock runs.
    MainUnit() {
        // The database dialogs' unit, which unit main uses, starts before it.
        forms::RegisterProgramUnit(controls::DialogsUnit());
        // Has a start function but a null finish function, the reverse of the program entry below.
        forms::RegisterProgramUnit({"main", [] { ++g_initCount; }, nullptr});
        // The program's own entry comes last: nothing to start, nothing to finish.
        forms::RegisterProgramUnit({"quorver", nullptr, [] {}});
    }
} mainUnit;

}  // namespace

int MainUnitInitCount() { return g_initCount; }
