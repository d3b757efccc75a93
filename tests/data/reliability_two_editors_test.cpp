// Two programs editing the same row, on a table file and on a server: the second is refused at
// edit while the first holds the row, sees the first's change after a refresh, and a change
// made behind the engine's back is reported at post, never overwritten.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "data/db_errors.h"
#include "data/field.h"
#include "reliability_child.h"
#include "support/table_fixture.h"

namespace {

using reliability::ChildReport;
using testsupport::TableFixture;

// Returns null for an unset variable and for an empty one alike, so an empty QUORVER_TEST_PG_HOST
// skips the server run just as a missing one does.
const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// Gives the password through the login dialog, because the configuration written by ServerTable
// names the user but holds no password.
struct PasswordUi : data::TUserInterface {
    bool Login(const std::string&, std::string&, std::string& password) override {
        password = Env("QUORVER_TEST_PG_PASSWORD");
        return true;
    }
    bool TablePassword(data::TSession&) override { return false; }
    Pointer CurrentPointer() const override { return Pointer::Default; }
    void SetPointer(Pointer) override {}
};

// The news table on the test server, in a schema of its own, reached through the alias.
class ServerTable {
public:
    // The process id in the schema name keeps test runs going on at the same time on one server
    // apart. admin_ is a plain libpq connection, so what goes through Exec reaches the table
    // without the engine knowing.
    explicit ServerTable(const TableFixture& fixture)
        : schema_("reliability_" + std::to_string(getpid())) {
        const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
        const char* vals[] = {Env("QUORVER_TEST_PG_HOST"), Env("QUORVER_TEST_PG_PORT"),
                              Env("QUORVER_TEST_PG_DB"), Env("QUORVER_TEST_PG_USER"),
                              Env("QUORVER_TEST_PG_PASSWORD"), nullptr};
        admin_ = PQconnectdbParams(keys, vals, 0);
        // Without this the DROP below prints a notice whenever the schema does not exist yet.
        Exec("SET client_min_messages = warning");
        Exec("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
        Exec("CREATE SCHEMA " + schema_);
        Exec("CREATE TABLE " + schema_ +
             ".quorv (id serial PRIMARY KEY, dato date, overskrift varchar(40), tekst text, "
             "mertekst text, bildenavn varchar(60), bildelink varchar(120), status integer)");
        // The serial column numbers these rows 1 and 2; row 1 is the one that UpdateBehind
        // changes.
        Exec("INSERT INTO " + schema_ +
             ".quorv (overskrift, status) VALUES ('Overskrift 1', 1), ('Overskrift 2', 0)");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before a table is opened through it.
        std::ofstream(fixture.ConfigPath())
            << "[Drukomel]\nTYPE=POSTGRES\nHOST=" << vals[0] << "\nPORT=" << vals[1]
            << "\nDATABASE NAME=" << vals[2] << "\nSCHEMA=" << schema_
            << "\nUSER NAME=" << vals[3] << "\n";
        data::SetUserInterface(&ui_);
    }
    ~ServerTable() {
        // ui_ dies with this object, so the data layer must let go of it first. The connection is
        // closed last because the DROP still needs it.
        data::SetUserInterface(nullptr);
        Exec("DROP SCHEMA IF EXISTS " + schema_ + " CASCADE");
        PQfinish(admin_);
    }
    void Exec(const std::string& sql) {
        PGresult* r = PQexec(admin_, sql.c_str());
        // Only statements that return no rows pass here; a SELECT would answer PGRES_TUPLES_OK and
        // count as a failure. EXPECT rather than ASSERT lets PQclear run after a failure too.
        EXPECT_TRUE(PQresultStatus(r) == PGRES_COMMAND_OK) << sql << ": " << PQerrorMessage(admin_);
        PQclear(r);
    }
    const std::string& Schema() const { return schema_; }

private:
    std::string schema_;
    PGconn* admin_ = nullptr;
    PasswordUi ui_;
};

// The parameter picks the driver: false for the table file, true for the server. A skip in SetUp
// keeps the test body from running.
class ReliabilityTwoEditors : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            if (!Env("QUORVER_TEST_PG_HOST")) GTEST_SKIP() << "no test server";
            server_ = std::make_unique<ServerTable>(fixture_);
        }
    }
    // An update of row 1 by another program, past the engine.
    void UpdateBehind(const std::string& headline) {
        // "%s" stands where the schema goes: the server gets "UPDATE reliability_<pid>.quorv ...",
        // the table file "UPDATE quorv ...". The first "%s" is the one replaced, and it comes
        // before the headline, so the headline text is left alone.
        const std::string sql = "UPDATE %squorv SET overskrift = '" + headline + "' WHERE id = 1";
        const std::string prefix = server_ ? server_->Schema() + "." : "";
        std::string statement = sql;
        statement.replace(statement.find("%s"), 2, prefix);
        if (server_) server_->Exec(statement); else fixture_.Exec(statement);
    }

    // Declared before server_ and so destroyed after it: the schema is dropped while the fixture
    // still exists.
    TableFixture fixture_{3};
    std::unique_ptr<ServerTable> server_;
};

// The child and this process take turns. The child's lines tell how far it has come, and one byte
// through the pipe go lets it post. No step depends on a sleep.
TEST_P(ReliabilityTwoEditors, TheSecondIsRefusedSeesThePostAndNothingIsOverwritten) {
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    ChildReport first([&](const auto& send) {
        // The child gives up its copy of the write end. With it open, the read below would never
        // see end of file if the parent went away without writing.
        close(go[1]);
        data::TTable* table = fixture_.MakeTable();
        table->Edit();
        table->FieldByName("overskrift").SetAsString("theirs");
        send("editing");
        char c;
        (void)!read(go[0], &c, 1);
        table->Post();
        send("posted");
    });
    close(go[0]);
    std::string line;
    ASSERT_TRUE(first.ReadLine(line));
    ASSERT_EQ(line, "editing");

    // Opened only after "editing" has arrived, so the child surely holds the row when Edit is
    // tried here.
    data::TTable* table = fixture_.MakeTable();
    try {
        table->Edit();
        ADD_FAILURE() << "a row in another's edit was taken";
    } catch (const data::EDBEngineError& e) {
        EXPECT_NE(e.Message().find("locked"), std::string::npos) << e.Message();
    }
    // The refused Edit must leave the table browsing, or the Refresh and the second Edit further
    // down would start from the wrong state.
    EXPECT_EQ(table->State(), data::dsBrowse);

    ASSERT_EQ(write(go[1], "p", 1), 1);
    close(go[1]);
    ASSERT_TRUE(first.ReadLine(line));
    ASSERT_EQ(line, "posted");
    first.Wait();
    table->Refresh();
    EXPECT_EQ(table->FieldByName("overskrift").AsString(), "theirs");

    // Now ours to edit; a third program changes the row past the engine meanwhile.
    table->Edit();
    table->FieldByName("overskrift").SetAsString("mine");
    // The change comes after Edit has read the row as "theirs", so the stored headline no longer
    // matches what this edit began with, and Post has to notice.
    UpdateBehind("behind");
    EXPECT_THROW(table->Post(), data::EDBEngineError);
    // A refused post keeps the edit open with the typed value. Cancel then drops "mine", and
    // Refresh brings in the stored "behind", which also shows that the post wrote nothing.
    EXPECT_EQ(table->State(), data::dsEdit);
    EXPECT_EQ(table->FieldByName("overskrift").AsString(), "mine");
    table->Cancel();
    table->Refresh();
    EXPECT_EQ(table->FieldByName("overskrift").AsString(), "behind");
}

INSTANTIATE_TEST_SUITE_P(Drivers, ReliabilityTwoEditors, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "server" : "native"; });

}  // namespace
