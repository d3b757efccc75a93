// A post that the disk cannot take (here: a file-size limit, as a full disk would): an engine
// error, the row keeps its state and typed values, and the stored table stays as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>

#include "data/db_errors.h"
#include "data/field.h"
#include "reliability_child.h"
#include "support/table_fixture.h"

namespace {

using reliability::ChildReport;
using testsupport::TableFixture;

// Runs one refused post in a child whose files may not grow; "ok" or what went wrong.
std::string RefusedPostInChild(TableFixture& fixture, bool insert) {
    ChildReport child([&](const auto& send) {
        data::TTable* table = fixture.MakeTable();
        struct stat st {};
        stat(fixture.DbPath().c_str(), &st);
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
        rlimit limit{static_cast<rlim_t>(st.st_size), static_cast<rlim_t>(st.st_size)};
        setrlimit(RLIMIT_FSIZE, &limit);

        const std::string big(200000, 'b');  // needs new pages in the file
        if (insert) table->Append(); else table->Edit();
        const data::TDataSetState state = table->State();
        table->FieldByName("overskrift").SetAsString("typed");
        table->FieldByName("tekst").SetAsString(big);
        try {
            table->Post();
            send("the post went through");
            return;
        } catch (const data::EDBEngineError& e) {
            if (e.Message().empty()) send("an engine error without a text");
        }
        if (table->State() != state) send("the state changed");
        if (table->FieldByName("overskrift").AsString() != "typed" ||
            table->FieldByName("tekst").AsString() != big)
            send("the typed values are gone");
        send("ok");
    });
    std::string line, report;
    while (child.ReadLine(line)) report += (report.empty() ? "" : "; ") + line;
    child.Wait();
    return report;
}

TEST(ReliabilityWriteFailure, AFileSizeLimitDuringAPostKeepsTheRowAndTheTable) {
    TableFixture fixture(3);
    for (bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "insert" : "edit");
        EXPECT_EQ(RefusedPostInChild(fixture, insert), "ok");
        EXPECT_EQ(fixture.Query("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(fixture.Query("SELECT count(*) FROM quorv"), "3");
        EXPECT_EQ(fixture.Query("SELECT overskrift || tekst FROM quorv WHERE id = 1"),
                  "Overskrift 1Tekst 1");
    }
    // With room again the same post goes through.
    data::TTable* table = fixture.MakeTable();
    table->Edit();
    table->FieldByName("tekst").SetAsString(std::string(200000, 'b'));
    table->Post();
    EXPECT_EQ(fixture.Query("SELECT length(tekst) FROM quorv WHERE id = 1"), "200000");
}

}  // namespace
