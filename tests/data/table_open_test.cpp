// NewsTable on a real table file: opening, fields, login, table password, closing, and the
// editing cycle written through to the file.
#include <gtest/gtest.h>

#include "data/db_errors.h"
#include "data/field.h"
#include "engine/native/table_password.h"
#include "support/table_fixture.h"

namespace {

using testsupport::TableFixture;

// Gives "" for a value that is not a string, so a null, a number and an empty string look the same
// to the caller.
std::string Text(data::TTable& t, const char* field) {
    engine::Value v = t.FieldByName(field).Value();
    return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "";
}

// Answers the dialogs the way a test says, and notes what it was asked.
struct ScriptedUi : data::TUserInterface {
    bool loginOk = true;
    std::string typedUser;  // empty: keep the name offered
    std::string offeredUser;
    int logins = 0;
    std::vector<std::string> tablePasswords;  // one per dialog; the dialog cancels after them
    int passwordDialogs = 0;
    Pointer pointer = Pointer::Default;
    std::vector<Pointer> pointers;

    // The name is both input and output: it arrives as the one offered, is noted, and is replaced
    // only when typedUser is set. A false result means the dialog was cancelled, whatever was
    // filled in.
    bool Login(const std::string&, std::string& user, std::string& password) override {
        ++logins;
        offeredUser = user;
        if (!typedUser.empty()) user = typedUser;
        password = "secret";
        return loginOk;
    }
    bool TablePassword(data::TSession& session) override {
        // passwordDialogs counts the answered dialogs and is also the index of the next answer. A
        // cancelled dialog is not counted.
        if (passwordDialogs >= static_cast<int>(tablePasswords.size())) return false;
        session.AddPassword(tablePasswords[passwordDialogs++]);
        return true;
    }
    Pointer CurrentPointer() const override { return pointer; }
    // Keeps the whole sequence as well as the latest shape, so a test can check a pointer that was
    // shown only for a while.
    void SetPointer(Pointer p) override {
        pointer = p;
        pointers.push_back(p);
    }
};

// Declare it after the interface it registers: locals are destroyed in reverse order, so the data
// layer lets go of the interface before that object dies.
struct UiScope {
    explicit UiScope(data::TUserInterface* ui) { data::SetUserInterface(ui); }
    ~UiScope() { data::SetUserInterface(nullptr); }
};

TEST(TableOpen, OpensInBrowseWithOneFieldPerColumn) {
    TableFixture fx(3);
    ScriptedUi ui;
    UiScope scope(&ui);
    data::TTable* t = fx.MakeTable();
    EXPECT_EQ(t->State(), data::dsBrowse);
    EXPECT_TRUE(t->Bof());
    EXPECT_FALSE(t->Eof());
    EXPECT_TRUE(t->CanModify());
    // This alias has no USER NAME, and no login is asked for; the login tests below add one to
    // bring up the dialog.
    EXPECT_EQ(ui.logins, 0);
    // The first shape set during the open is the hourglass, and by the end the default is back.
    EXPECT_EQ(ui.pointers.front(), data::TUserInterface::Pointer::HourGlass);
    EXPECT_EQ(ui.pointer, data::TUserInterface::Pointer::Default);

    const char* names[] = {"id", "dato", "overskrift", "tekst", "mertekst", "bildenavn",
                           "bildelink", "status"};
    ASSERT_EQ(t->Fields().Count(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(t->Fields()[i]->FieldName, names[i]);
    // Asked for in capitals although the column is "dato": the lookup by name ignores case.
    EXPECT_EQ(t->FieldByName("DATO").DataType(), data::ftDate);
    EXPECT_EQ(t->FieldByName("overskrift").DataType(), data::ftString);
    EXPECT_EQ(t->FieldByName("overskrift").Size, 40);
    EXPECT_EQ(t->FieldByName("tekst").DataType(), data::ftMemo);
    EXPECT_EQ(t->FieldByName("status").Alignment, data::taRightJustify);
    EXPECT_EQ(t->FieldByName("bildenavn").Alignment, data::taLeftJustify);
    EXPECT_EQ(Text(*t, "overskrift"), "Overskrift 1");
    EXPECT_EQ(t->RecordCount(), 3);
}

// While the loading mark is set, a stored Active=true is accepted but opens nothing; Loaded then
// carries it out. SetProperty answers false for a name it does not know.
TEST(TableOpen, LoadedPassOpensAStoredActiveTable) {
    TableFixture fx(1);
    data::TTable* t = fx.MakeTable(nullptr, false);
    t->SetLoadingMark(true);
    EXPECT_TRUE(t->SetProperty("Active", data::PropValue(true)));
    EXPECT_FALSE(t->Active());
    EXPECT_FALSE(t->SetProperty("NoSuchProperty", data::PropValue(true)));
    t->Loaded();
    EXPECT_TRUE(t->Active());
}

// Each case opens a table on a fixture of its own. An empty klass means that the open must
// succeed; otherwise it is the exact class name of the exception. The date case fails on the value
// '1', which cannot be turned into a date, while a text column takes it.
TEST(TableOpen, FailuresLeaveTheTableClosed) {
    struct Case {
        const char* name;
        const char* createSql;
        const char* tableName;
        const char* klass;
        const char* message;  // empty: any
    } cases[] = {
        {"no status column", "CREATE TABLE quorv (id INTEGER PRIMARY KEY, overskrift VARCHAR(40))",
         "quorv", "EDatabaseError", "NewsTable: Field 'status' not found"},
        {"status of text kind opens", "CREATE TABLE quorv (id INTEGER PRIMARY KEY, status VARCHAR(5))",
         "quorv", "", ""},
        {"status of date kind", "CREATE TABLE quorv (id INTEGER PRIMARY KEY, status DATE)", "quorv",
         "EConvertError", "'1' is not a valid date"},
        {"missing table", nullptr, "nosuch", "EDBEngineError", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableFixture fx(0, c.createSql ? c.createSql : "");
        data::TTable* t = fx.MakeTable(nullptr, false);
        // Set while the table is still closed, since MakeTable was told not to open it. The
        // missing-table case differs from the others by this name.
        t->TableName = c.tableName;
        std::string klass, message;
        try {
            t->Open();
        } catch (const data::Exception& e) {
            klass = e.ClassName();
            message = e.Message();
        }
        // klass stays empty when Open does not throw, so one comparison covers both outcomes.
        EXPECT_EQ(klass, c.klass);
        if (*c.message) {
            EXPECT_EQ(message, c.message);
        }
        // Active must agree with the outcome: open exactly when nothing was thrown. After a
        // failure the fields must be gone too, not left half built.
        EXPECT_EQ(t->Active(), klass.empty());
        if (!klass.empty()) {
            EXPECT_EQ(t->Fields().Count(), 0);
        }
    }
}

// Three logins, each in a block of its own so that the fixture and the interface are gone before
// the next begins: the offered name kept, the name changed, and the dialog cancelled.
TEST(TableOpen, LoginAnsweredKeptOrChangedOrCancelled) {
    {
        TableFixture fx(1, "", "USER NAME=ola");
        ScriptedUi ui;
        UiScope scope(&ui);
        fx.MakeTable();
        EXPECT_EQ(ui.logins, 1);
        EXPECT_EQ(ui.offeredUser, "ola");
        EXPECT_TRUE(fx.Table()->Active());
    }
    {
        TableFixture fx(1, "", "USER NAME=ola");
        ScriptedUi ui;
        ui.typedUser = "kari";
        UiScope scope(&ui);
        fx.MakeTable();
        EXPECT_TRUE(fx.Table()->Active());
        // Found under "drukomel" although the error text below writes the alias as "Drukomel": the
        // session's lookup ignores case. The typed name must have replaced "ola" in the
        // connection's parameters.
        data::TDatabase* db = data::Session().FindDatabase("drukomel");
        ASSERT_NE(db, nullptr);
        const std::string* user = engine::findParam(db->Params, "USER NAME");
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(*user, "kari");
    }
    {
        TableFixture fx(1, "", "USER NAME=ola");
        ScriptedUi ui;
        ui.loginOk = false;
        UiScope scope(&ui);
        try {
            fx.MakeTable();
            // FAIL returns from the test and throws nothing, so the catch below cannot swallow it.
            FAIL();
        } catch (const data::EDatabaseError& e) {
            // The catch would take a derived class as well; the name pins down the exact one.
            EXPECT_STREQ(e.ClassName(), "EDatabaseError");
            EXPECT_EQ(e.Message(), "Cannot connect to database 'Drukomel'");
        }
        // A cancelled login must not leave a half-made connection behind in the session.
        EXPECT_EQ(data::Session().FindDatabase("Drukomel"), nullptr);
    }
}

// "feil" is refused and the dialog comes again; "hemmelig" then opens the table, which makes two
// dialogs.
TEST(TableOpen, PasswordTableOpensAfterTheDialogAndAfterAWrongTry) {
    TableFixture fx(2);
    ASSERT_EQ(engine::native::setTablePassword(fx.DbPath(), "hemmelig"), engine::kOk);
    ScriptedUi ui;
    UiScope scope(&ui);
    ui.tablePasswords = {"feil", "hemmelig"};
    fx.MakeTable();
    EXPECT_EQ(ui.passwordDialogs, 2);
    EXPECT_TRUE(fx.Table()->Active());
    // The table goes before the second part, so that MakeTable below has to open it afresh.
    fx.FreeTable();

    // Cancelled: the engine's refusal.
    data::Session().RemoveAllPasswords();
    // With the session's passwords removed and no answers left, the first dialog is cancelled. If
    // "hemmelig" were still held, the table could open without asking.
    ui.tablePasswords.clear();
    ui.passwordDialogs = 0;
    EXPECT_THROW(fx.MakeTable(), data::EDBEngineError);
    EXPECT_FALSE(fx.Table()->Active());
}

// Each step is checked twice: in the file through a query, and in the table's own current row.
TEST(TableCycle, PostInsertAndDeleteWriteThrough) {
    TableFixture fx(3);
    data::TTable* t = fx.MakeTable();
    t->Next();
    t->Edit();
    t->FieldByName("overskrift").SetValue(std::string("Ny overskrift"));
    t->Post();
    // Next moved from row 1 to row 2 before the edit, hence id=2.
    EXPECT_EQ(fx.Query("SELECT overskrift FROM quorv WHERE id=2"), "Ny overskrift");
    EXPECT_EQ(Text(*t, "overskrift"), "Ny overskrift");

    t->Append();
    t->FieldByName("overskrift").SetValue(std::string("Lagt til"));
    t->FieldByName("status").SetValue(std::int64_t(1));
    t->Post();
    EXPECT_EQ(fx.Query("SELECT count(*) FROM quorv"), "4");
    // After the post the table stands on the appended row.
    EXPECT_EQ(Text(*t, "overskrift"), "Lagt til");

    t->First();
    t->Delete();
    EXPECT_EQ(fx.Query("SELECT count(*) FROM quorv"), "3");
    // With row 1 deleted, the current row is the one that followed it, the row edited above. The
    // count goes from 3 to 4 with the append and back to 3 here.
    EXPECT_EQ(Text(*t, "overskrift"), "Ny overskrift");
}

// The row is added past the open table, so it is up to Refresh to bring it in before Last goes to
// the end.
TEST(TableCycle, RefreshShowsARowAnotherConnectionAdded) {
    TableFixture fx(2);
    data::TTable* t = fx.MakeTable();
    fx.Exec("INSERT INTO quorv (id, overskrift, status) VALUES (3, 'Fra andre', 1)");
    t->Refresh();
    t->Last();
    EXPECT_EQ(Text(*t, "overskrift"), "Fra andre");
}

TEST(TableClose, ClosingDuringAnEditDropsTheChange) {
    TableFixture fx(2);
    data::TTable* t = fx.MakeTable();
    t->Edit();
    t->FieldByName("overskrift").SetValue(std::string("aldri lagret"));
    fx.FreeTable();  // frees the table in edit state
    EXPECT_EQ(fx.Query("SELECT overskrift FROM quorv WHERE id=1"), "Overskrift 1");

    // The row lock went with it: another table can edit the row at once.
    data::TTable* again = fx.MakeTable();
    // Edit would throw if the freed table had left its lock on the row.
    again->Edit();
    again->Cancel();
    // The connection is kept by the session after the table closed.
    fx.FreeTable();
    data::TDatabase* db = data::Session().FindDatabase("Drukomel");
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->Connected());
    // No table uses the connection any more, yet it stays connected: closing a table gives back
    // its reference and does not disconnect.
    EXPECT_EQ(db->RefCount(), 0);
}

}  // namespace
