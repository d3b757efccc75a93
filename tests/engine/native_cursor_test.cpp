// Moves, bookmarks, sequence numbers and counts of a native cursor across inserts and deletes.
#include "native_test_support.h"

using namespace engine;
using enginetest::TempDir;

namespace {

// Drives one cursor over a SQLite table and checks where it stands after each move, insert and
// delete. The fixture gives every test an empty table in a fresh directory; fill adds rows through
// a separate connection, and open returns a cursor placed before the first row. Sequence numbers
// count from 1 in key order and shift as rows come and go, while bookmarks keep to their row.
// Several tests change the file behind an open cursor, to see what it reads again and when.
class NativeCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        enginetest::execSql(file(), "CREATE TABLE quorv (id INTEGER PRIMARY KEY, title VARCHAR(40))");
    }
    std::string file() const { return dir.file("quorv.db"); }
    // Adds the ids from from to to, both included, so fill(10, 50, 10) makes five rows. Called
    // while a cursor is open, it would count as another program's change.
    void fill(int from, int to, int step = 1) {
        std::string sql = "BEGIN;";
        for (int i = from; i <= to; i += step)
            sql += "INSERT INTO quorv VALUES (" + std::to_string(i) + ", 'row " + std::to_string(i) + "');";
        enginetest::execSql(file(), sql + "COMMIT;");
    }
    // Uses EXPECT because gtest's fatal assertions work only in functions that return void; after
    // a failure the pointer may be null.
    std::unique_ptr<Cursor> open() {
        std::unique_ptr<Cursor> c;
        EXPECT_EQ(enginetest::openCursor(dir.path, "quorv", c), kOk);
        return c;
    }
    // std::get throws when the value is null or of another type, which ends the test as a failure.
    static std::int64_t idOf(const Row& r) { return std::get<std::int64_t>(r.values[0]); }

    TempDir dir;
};

}  // namespace

TEST_F(NativeCursorTest, WalksBothWaysWithSequenceNumbers) {
    fill(10, 50, 10);  // 10 20 30 40 50
    auto c = open();
    Row row;
    // The refused move leaves the cursor where it is: the getNext that follows still gives the
    // first row.
    ASSERT_EQ(c->getPrior(row), kNoPriorRow);  // before the first row
    for (int i = 1; i <= 5; ++i) {
        ASSERT_EQ(c->getNext(row), kOk);
        EXPECT_EQ(idOf(row), i * 10);
        EXPECT_EQ(row.seqNo, i);
    }
    // This moves past the last row, so the getPrior below returns 50 itself and not 40.
    EXPECT_EQ(c->getNext(row), kNoNextRow);
    EXPECT_EQ(category(kNoNextRow), 0x22);
    ASSERT_EQ(c->getPrior(row), kOk);  // from after the last row
    EXPECT_EQ(idOf(row), 50);
    EXPECT_EQ(row.seqNo, 5);

    ASSERT_EQ(c->setToEnd(), kOk);
    for (int i = 5; i >= 1; --i) {
        ASSERT_EQ(c->getPrior(row), kOk);
        EXPECT_EQ(row.seqNo, i);
    }
    EXPECT_EQ(c->getPrior(row), kNoPriorRow);
    // Before the first row there is no current record, and getRecord repeats the status of the
    // move that led there.
    EXPECT_EQ(c->getRecord(row), kNoPriorRow);
}

TEST_F(NativeCursorTest, BookmarksAndNumbersSurviveInsertsAndDeletes) {
    fill(10, 50, 10);
    auto c = open();
    Row row;
    ASSERT_EQ(c->setToSeqNo(3), kOk);
    ASSERT_EQ(c->getRecord(row), kOk);
    EXPECT_EQ(idOf(row), 30);
    // Taken while 30 is number 3. The bookmark must find the same row later, when its number is 4
    // and even when the row is gone.
    const std::string at30 = row.bookmark;

    Row fresh;
    ASSERT_EQ(c->initRecord(fresh), kOk);
    fresh.values[0] = std::int64_t{15};
    fresh.values[1] = std::string("new");
    ASSERT_EQ(c->setBetween(), kOk);
    ASSERT_EQ(c->insertRecord(fresh), kOk);
    // The number comes from the key and not from where the cursor stood: 15 falls between 10 and
    // 20, so it is row 2 and 20 moves up to 3.
    EXPECT_EQ(fresh.seqNo, 2);  // the cursor stands on the new row, in key order
    ASSERT_EQ(c->getRecord(row), kOk);
    EXPECT_EQ(idOf(row), 15);
    ASSERT_EQ(c->getNext(row), kOk);
    EXPECT_EQ(idOf(row), 20);
    EXPECT_EQ(row.seqNo, 3);

    ASSERT_EQ(c->setToBookmark(at30), kOk);
    ASSERT_EQ(c->getRecord(row), kOk);
    EXPECT_EQ(idOf(row), 30);
    // The order is now 10 15 20 30, so the bookmarked row has number 4.
    EXPECT_EQ(row.seqNo, 4);

    // Deleting leaves the cursor in place: the following row reads as next.
    ASSERT_EQ(c->deleteRecord(), kOk);
    // No record is current after the delete, although the position is kept.
    EXPECT_EQ(category(c->getRecord(row)), 0x22);
    ASSERT_EQ(c->getNext(row), kOk);
    EXPECT_EQ(idOf(row), 40);
    // 40 was number 5 and takes over number 4 from the deleted row.
    EXPECT_EQ(row.seqNo, 4);
    // A bookmark to a deleted row still sets a position, the gap between 20 and 40, from which
    // moves work in both directions.
    ASSERT_EQ(c->setToBookmark(at30), kOk);
    ASSERT_EQ(c->getPrior(row), kOk);
    EXPECT_EQ(idOf(row), 20);
    EXPECT_EQ(row.seqNo, 3);

    // Already gone: category 34.
    ASSERT_EQ(c->setToBookmark(at30), kOk);
    EXPECT_EQ(category(c->deleteRecord()), 0x22);

    std::int64_t n = 0, m = 0;
    ASSERT_EQ(c->recordCount(n), kOk);
    ASSERT_EQ(c->recordCountSecond(m), kOk);
    // Five rows, one inserted and one deleted; both ways of counting must agree.
    EXPECT_EQ(n, 5);
    EXPECT_EQ(m, 5);
    EXPECT_EQ(c->setToBookmark("garbage"), kInvalidParameter);
}

TEST_F(NativeCursorTest, NumbersInALargeTableFollowOtherProgramsChanges) {
    fill(1, 4500);
    auto c = open();
    Row row;
    std::int64_t n = 0;
    ASSERT_EQ(c->recordCount(n), kOk);
    EXPECT_EQ(n, 4500);
    // The ids run from 1 without gaps, so id and number must be equal wherever the cursor jumps.
    for (std::int64_t seq : {1, 999, 1000, 1001, 2500, 4000, 4500}) {
        ASSERT_EQ(c->setToSeqNo(seq), kOk);
        ASSERT_EQ(c->getRecord(row), kOk);
        EXPECT_EQ(idOf(row), seq);
        EXPECT_EQ(row.seqNo, seq);
    }
    // Valid numbers run from 1 to the record count; one past either end is refused.
    EXPECT_NE(c->setToSeqNo(4501), kOk);
    EXPECT_NE(c->setToSeqNo(0), kOk);

    // Own changes keep the numbers right.
    ASSERT_EQ(c->setToSeqNo(1500), kOk);
    ASSERT_EQ(c->deleteRecord(), kOk);
    ASSERT_EQ(c->setToSeqNo(3000), kOk);
    ASSERT_EQ(c->getRecord(row), kOk);
    // With id 1500 gone, every later row moves down by one, so number 3000 is id 3001.
    EXPECT_EQ(idOf(row), 3001);

    // Another program's change: the count and the numbers are read again.
    enginetest::execSql(file(), "DELETE FROM quorv WHERE id <= 100");
    ASSERT_EQ(c->recordCount(n), kOk);
    // 4500 less the cursor's own delete and the other program's 100.
    EXPECT_EQ(n, 4399);
    ASSERT_EQ(c->getRecord(row), kOk);
    EXPECT_EQ(idOf(row), 3001);
    // The cursor stays on its row while the number is worked out anew: 3001 less the 101 rows
    // deleted before it is 2900.
    EXPECT_EQ(row.seqNo, 2900);
    ASSERT_EQ(c->getNext(row), kOk);
    EXPECT_EQ(row.seqNo, 2901);
}

TEST_F(NativeCursorTest, ForceRereadShowsOtherProgramsRows) {
    fill(1, 3);
    auto c = open();
    Row row;
    ASSERT_EQ(c->setToSeqNo(2), kOk);
    enginetest::execSql(file(), "UPDATE quorv SET title = 'theirs' WHERE id = 2");
    // Drops what was read earlier but keeps the position, so getRecord returns row 2 with the new
    // title.
    ASSERT_EQ(c->forceReread(), kOk);
    ASSERT_EQ(c->getRecord(row), kOk);
    EXPECT_EQ(row.values[1], Value(std::string("theirs")));
}

TEST_F(NativeCursorTest, TablesWithoutIntegerKeysUseTheirOrder) {
    struct Case {
        const char* create;
        const char* insert;
        // Each string is one row with its values run together, so "1y" is a = 1 and b = 'y'. In
        // the second case both key columns are needed to put 1y before 1z.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"CREATE TABLE t (name TEXT PRIMARY KEY COLLATE NOCASE, n INT)",
         "INSERT INTO t VALUES ('b',1),('A',2),('c',3)", {"A2", "b1", "c3"}},
        {"CREATE TABLE t (a INT, b TEXT, PRIMARY KEY (a, b)) WITHOUT ROWID",
         "INSERT INTO t VALUES (2,'x'),(1,'z'),(1,'y')", {"1y", "1z", "2x"}},
        {"CREATE TABLE t (x TEXT)", "INSERT INTO t VALUES ('third'),('first'),('second')",
         {"third", "first", "second"}},  // no key: the rowid's order
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.create);
        TempDir d;
        enginetest::execSql(d.file("t.db"), std::string(tc.create) + ";" + tc.insert);
        std::unique_ptr<Cursor> c;
        ASSERT_EQ(enginetest::openCursor(d.path, "t", c), kOk);
        std::vector<std::string> seen;
        Row row;
        while (c->getNext(row) == kOk) {
            std::string s;
            for (const auto& v : row.values) {
                // A value holds one type at a time, so at most one of these two lines adds text; a
                // null would add nothing.
                if (auto* t = std::get_if<std::string>(&v)) s += *t;
                if (auto* i = std::get_if<std::int64_t>(&v)) s += std::to_string(*i);
            }
            seen.push_back(s);
            EXPECT_EQ(row.seqNo, static_cast<std::int64_t>(seen.size()));
        }
        EXPECT_EQ(seen, tc.expected);
        // Numbers from the middle, through the sparse marks' comparison.
        ASSERT_EQ(c->setToSeqNo(2), kOk);
        // The walk above left the cursor after the last row, so this also shows that a jump by
        // number works from there.
        ASSERT_EQ(c->getPrior(row), kOk);
        EXPECT_EQ(row.seqNo, 1);
    }
}
