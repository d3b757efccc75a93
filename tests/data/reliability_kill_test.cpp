// Programs killed at the worst moment: with a row in edit state, and in the middle of a run of
// posts. Nothing stays locked and nothing acknowledged is lost.
#include <gtest/gtest.h>
#include <signal.h>

#include <set>
#include <string>

#include "data/db_errors.h"
#include "data/field.h"
#include "reliability_child.h"
#include "support/table_fixture.h"

namespace {

using reliability::ChildReport;
using testsupport::TableFixture;

TEST(ReliabilityKill, AnEditorKilledInEditStateLeavesNoLock) {
    TableFixture fixture(3);
    ChildReport child([&](const auto& send) {
        data::TTable* table = fixture.MakeTable();
        table->Edit();
        table->FieldByName("overskrift").SetAsString("never posted");
        send(table->State() == data::dsEdit ? "editing" : "not editing");
        raise(SIGKILL);
    });
    std::string line;
    ASSERT_TRUE(child.ReadLine(line));
    ASSERT_EQ(line, "editing");
    const int status = child.Wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    data::TTable* table = fixture.MakeTable();
    ASSERT_NO_THROW(table->Edit());  // the dead editor's row lock went with it
    EXPECT_EQ(table->FieldByName("overskrift").AsString(), "Overskrift 1");
    table->FieldByName("overskrift").SetAsString("mine");
    table->Post();
    EXPECT_EQ(fixture.Query("SELECT overskrift FROM quorv WHERE id = 1"), "mine");
}

TEST(ReliabilityKill, AWriterKilledMidRunKeepsEveryAcknowledgedPost) {
    TableFixture fixture(0);
    ChildReport child([&](const auto& send) {
        data::TTable* table = fixture.MakeTable();
        for (int i = 1;; ++i) {
            table->Append();
            table->FieldByName("overskrift").SetAsString("post " + std::to_string(i));
            table->FieldByName("tekst").SetAsString(std::string(2000 + i % 3000, 'x'));
            table->Post();
            send(std::to_string(i));  // acknowledged: Post returned
        }
    });
    std::set<int> acknowledged;
    std::string line;
    while (acknowledged.size() < 40 && child.ReadLine(line)) acknowledged.insert(std::stoi(line));
    ASSERT_EQ(acknowledged.size(), 40u) << line;
    kill(child.Pid(), SIGKILL);  // lands somewhere inside a later post
    while (child.ReadLine(line)) acknowledged.insert(std::stoi(line));
    child.Wait();

    EXPECT_EQ(fixture.Query("PRAGMA integrity_check"), "ok");
    for (int i : acknowledged)
        EXPECT_EQ(fixture.Query("SELECT count(*) FROM quorv WHERE overskrift = 'post " +
                                std::to_string(i) + "'"),
                  "1");
    // At most the one post that was under way when the kill came is there unacknowledged.
    const int stored = std::stoi(fixture.Query("SELECT count(*) FROM quorv"));
    EXPECT_GE(stored, static_cast<int>(acknowledged.size()));
    EXPECT_LE(stored, static_cast<int>(acknowledged.size()) + 1);

    data::TTable* table = fixture.MakeTable();  // the engine opens what the kill left
    EXPECT_EQ(table->RecordCount(), stored);
    table->Last();
    ASSERT_NO_THROW(table->Edit());
    table->Cancel();
}

}  // namespace
