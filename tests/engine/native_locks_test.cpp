// Row locks between processes, and write-backs checked against the stored row.
#include "native_test_support.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace engine;
using enginetest::TempDir;

namespace {

// Checks that a row lock keeps out other processes and other cursors of the same process, and that
// a write-back is refused when the stored row has changed. The fixture makes two rows and opens
// one cursor on them. The other party is a forked child, a second cursor or plain SQL, which pays
// no heed to the engine's locks. In each case the row must be read before it is locked, and locked
// before modifyRecord.
class NativeLocksTest : public ::testing::Test {
protected:
    void SetUp() override {
        enginetest::execSql(dir.file("quorv.db"),
                            "CREATE TABLE quorv (id INTEGER PRIMARY KEY, title VARCHAR(40));"
                            "INSERT INTO quorv VALUES (1, 'one'), (2, 'two')");
        ASSERT_EQ(enginetest::openCursor(dir.path, "quorv", cursor), kOk);
    }
    // A child process that locks row 1 through its own cursor and waits to be killed.
    pid_t childHoldingRowOne() {
        // The pipe tells the parent when the lock is held; without it the parent could try the row
        // first.
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            // The child opens its own cursor, because an SQLite connection must not be carried
            // across a fork.
            std::unique_ptr<Cursor> c;
            Row row;
            char ok = 'n';
            if (enginetest::openCursor(dir.path, "quorv", c) == kOk && c->getNext(row) == kOk &&
                c->getRecordLocked(row) == kOk)
                ok = 'y';
            (void)!write(ready[1], &ok, 1);
            // Never returns into the test run; the lock is held until the parent kills the
            // process.
            for (;;) pause();
        }
        // With its own write end closed, the parent reads end of file instead of hanging if the
        // child dies early.
        close(ready[1]);
        char ok = 0;
        EXPECT_EQ(read(ready[0], &ok, 1), 1);
        close(ready[0]);
        EXPECT_EQ(ok, 'y');
        return pid;
    }

    TempDir dir;
    std::unique_ptr<Cursor> cursor;
};

}  // namespace

TEST_F(NativeLocksTest, ALockedRowIsRefusedUntilItsHolderDies) {
    pid_t child = childHoldingRowOne();
    Row row;
    ASSERT_EQ(cursor->getNext(row), kOk);
    EXPECT_EQ(cursor->getRecordLocked(row), kRecordLocked);
    // A delete respects the lock even if the caller never asked for one.
    EXPECT_EQ(cursor->deleteRecord(), kRecordLocked);
    ASSERT_EQ(cursor->getNext(row), kOk);  // another row is free
    EXPECT_EQ(cursor->getRecordLocked(row), kOk);
    EXPECT_EQ(cursor->releaseLock(), kOk);

    kill(child, SIGKILL);
    // Waits until the process is really gone, so that its lock is too.
    waitpid(child, nullptr, 0);
    ASSERT_EQ(cursor->getPrior(row), kOk);
    EXPECT_EQ(cursor->getRecordLocked(row), kOk);
    EXPECT_EQ(Engine::instance().statusText(kRecordLocked), "Record locked by another user.");
}

TEST_F(NativeLocksTest, TwoCursorsOfOneProcessExcludeEachOther) {
    std::unique_ptr<Cursor> other;
    ASSERT_EQ(enginetest::openCursor(dir.path, "quorv", other), kOk);
    Row a, b;
    ASSERT_EQ(cursor->getNext(a), kOk);
    ASSERT_EQ(cursor->getRecordLocked(a), kOk);
    ASSERT_EQ(other->getNext(b), kOk);
    // A lock kept per process would let this through, so the holder must be the cursor.
    EXPECT_EQ(other->getRecordLocked(b), kRecordLocked);
    Row updated = a;
    updated.values[1] = std::string("mine");
    // The flags follow the column order: id unchanged, title changed.
    ASSERT_EQ(cursor->modifyRecord(a, updated, {false, true}), kOk);  // releases the lock
    ASSERT_EQ(other->getRecordLocked(b), kOk);
    EXPECT_EQ(b.values[1], Value(std::string("mine")));
}

TEST_F(NativeLocksTest, AWriteBackAfterAChangeBehindTheEngineIsRefused) {
    Row original;
    ASSERT_EQ(cursor->getNext(original), kOk);
    ASSERT_EQ(cursor->getRecordLocked(original), kOk);
    enginetest::execSql(dir.file("quorv.db"), "UPDATE quorv SET title = 'theirs' WHERE id = 1");
    Row updated = original;
    updated.values[1] = std::string("mine");
    // original still holds 'one' while the table holds 'theirs'. The refusal names the differing
    // column in the error context.
    EXPECT_EQ(cursor->modifyRecord(original, updated, {false, true}), kRowChangedBehind);
    EXPECT_NE(Engine::instance().errorEntry(1).context.find("title"), std::string::npos);
    Row now;
    ASSERT_EQ(cursor->getRecord(now), kOk);
    EXPECT_EQ(now.values[1], Value(std::string("theirs")));

    // Deleted behind the engine: category 34.
    ASSERT_EQ(cursor->getRecordLocked(original), kOk);
    // The lock call before this read the row again, so original matches the table and only the
    // delete can cause the refusal.
    enginetest::execSql(dir.file("quorv.db"), "DELETE FROM quorv WHERE id = 1");
    EXPECT_EQ(category(cursor->modifyRecord(original, updated, {false, true})), 0x22);
}
