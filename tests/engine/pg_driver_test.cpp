// The server driver against the throwaway PostgreSQL server that scripts/test starts.
// Skipped when no server is configured (QUORVER_TEST_PG_* unset).
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/pg/pg_driver.h"

using namespace engine;

namespace {

// Runs the PostgreSQL driver against a real server and checks columns, moves, counts, edits, locks
// and login errors. A raw libpq connection, admin_, creates and drops the table and plays the part
// of other programs, while the driver is reached through pg::openDatabase and openTable. Each test
// has its own table, named in SetUp and dropped in TearDown. Connection settings come from
// environment variables, where an empty one counts as unset, and without a host every test is
// skipped.
const char* env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

class PgDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TearDown runs after a skip as well, which is why it tests admin_ for null.
        if (!env("QUORVER_TEST_PG_HOST")) GTEST_SKIP() << "no test server";
        Engine::instance().start();
        // The test name and process id keep parallel runs on one server apart. PostgreSQL cuts
        // names at 63 bytes, so a very long test name would lose the process id at its end.
        table_ = std::string("quorv_") +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                 std::to_string(getpid());
        // PostgreSQL folds unquoted names to lower case, so the name used in SQL here and the one
        // given to openTable must already agree.
        for (char& c : table_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        admin_ = connectRaw();
        ASSERT_EQ(PQstatus(admin_), CONNECTION_OK) << PQerrorMessage(admin_);
    }
    void TearDown() override {
        if (admin_) {
            // The cursors and databases are locals of the test body and have been destroyed by
            // now, so they do not hold the table when it is dropped.
            sql("DROP TABLE IF EXISTS " + table_);
            PQfinish(admin_);
        }
    }

    static PGconn* connectRaw() {
        // Two parallel lists, each ended by a null. libpq uses its default for a null value, so an
        // unset port is allowed here. The final 0 in the call keeps the database name from being
        // read as a connection string.
        const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
        const char* vals[] = {env("QUORVER_TEST_PG_HOST"), env("QUORVER_TEST_PG_PORT"),
                              env("QUORVER_TEST_PG_DB"), env("QUORVER_TEST_PG_USER"),
                              env("QUORVER_TEST_PG_PASSWORD"), nullptr};
        return PQconnectdbParams(keys, vals, 0);
    }

    void sql(const std::string& statement) {
        PGresult* r = PQexec(admin_, statement.c_str());
        const auto st = PQresultStatus(r);
        // Accepts a result with rows too, since one test sends a SELECT.
        EXPECT_TRUE(st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
            << statement << ": " << PQerrorMessage(admin_);
        PQclear(r);
    }

    static AliasInfo alias() {
        AliasInfo a;
        a.name = "Drukomel";
        a.type = "POSTGRES";
        // The order matters: the login test replaces the database name by its index, 2. The
        // password is not among the parameters but goes to openDatabase separately.
        a.params = {{"HOST", env("QUORVER_TEST_PG_HOST")},
                    {"PORT", env("QUORVER_TEST_PG_PORT")},
                    {"DATABASE NAME", env("QUORVER_TEST_PG_DB")},
                    {"USER NAME", env("QUORVER_TEST_PG_USER")}};
        return a;
    }

    // db belongs to the caller and must outlive the cursor; the tests declare it first so that it
    // is destroyed last.
    std::unique_ptr<Cursor> open(std::unique_ptr<Database>& db) {
        EXPECT_EQ(pg::openDatabase(alias(), std::nullopt, env("QUORVER_TEST_PG_PASSWORD"), db), kOk)
            << Engine::instance().errorEntry(1).context;
        std::unique_ptr<Cursor> c;
        EXPECT_EQ(db->openTable(table_, "", 0, OpenMode::ReadWrite, ShareMode::Shared, c), kOk)
            << Engine::instance().errorEntry(1).context;
        return c;
    }

    // Row g has id g, the date g days after 2026-01-01, the title "Nyhet g" and status g % 2. The
    // table is new, so the serial key starts at 1. Tests use the column positions: 1 for the date,
    // 2 for the title, 4 for the status.
    void makeNewsTable(int rows) {
        sql("CREATE TABLE " + table_ +
            " (id serial PRIMARY KEY, dato date, overskrift varchar(40), tekst text,"
            " status smallint)");
        sql("INSERT INTO " + table_ +
            " (dato, overskrift, tekst, status) SELECT date '2026-01-01' + g, 'Nyhet ' || g,"
            " 'Tekst ' || g, g % 2 FROM generate_series(1, " + std::to_string(rows) + ") g");
    }

    std::string table_;
    PGconn* admin_ = nullptr;
};

TEST_F(PgDriverTest, ColumnKindsFollowTheServerTypes) {
    sql("CREATE TABLE " + table_ +
        " (id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY, a varchar(20) NOT NULL,"
        " b char(3), c text, d date, e time, f timestamp, g boolean, h smallint, i bigint,"
        " j double precision, k money, l numeric(9,2), m bytea, n point)");
    std::unique_ptr<Database> db;
    auto cursor = open(db);
    ASSERT_TRUE(cursor);
    struct Expect { ColumnKind kind; int size; bool required; bool readOnly; };
    // One entry per column, in the order of the CREATE TABLE above. The identity key is NOT NULL
    // but not required, since the server fills it. numeric(9,2) has its 2 decimals in size and its
    // 9 digits in precision, and a type without a counterpart, such as point, becomes Other.
    const Expect expected[] = {
        {ColumnKind::AutoInc32, 0, false, false}, {ColumnKind::Text, 20, true, false},
        {ColumnKind::Text, 3, false, false},      {ColumnKind::Blob, 0, false, false},
        {ColumnKind::Date, 0, false, false},      {ColumnKind::Time, 0, false, false},
        {ColumnKind::TimeStamp, 0, false, false}, {ColumnKind::Logical, 0, false, false},
        {ColumnKind::Int16, 0, false, false},     {ColumnKind::Int64, 0, false, false},
        {ColumnKind::Float, 0, false, false},     {ColumnKind::Money, 0, false, false},
        {ColumnKind::Bcd, 2, false, false},       {ColumnKind::Blob, 0, false, false},
        {ColumnKind::Other, 0, false, false},
    };
    const auto& cols = cursor->columns();
    // Must hold before the loop uses the same index for both lists.
    ASSERT_EQ(cols.size(), std::size(expected));
    for (std::size_t i = 0; i < cols.size(); ++i) {
        SCOPED_TRACE(cols[i].name);
        EXPECT_EQ(cols[i].kind, expected[i].kind);
        EXPECT_EQ(cols[i].size, expected[i].size);
        EXPECT_EQ(cols[i].required, expected[i].required);
    }
    EXPECT_TRUE(cols[1].fixed == false && cols[2].fixed);
    // text and bytea are both Blob; the subtype tells that this one is text.
    EXPECT_EQ(cols[3].blobSubtype, BlobSubtype::Memo);
    EXPECT_EQ(cols[12].precision, 9);
    // A server cursor gives no sequence numbers, so the tests below follow the walk by id and
    // bookmark.
    EXPECT_EQ(cursor->props().numbering, Numbering::None);
}

TEST_F(PgDriverTest, WalksForwardAndBackInKeyOrderAcrossBatches) {
    makeNewsTable(150);
    std::unique_ptr<Database> db;
    auto cursor = open(db);
    Row row;
    int n = 0;
    std::string bookmark100;
    while (cursor->getNext(row) == kOk) {
        ++n;
        EXPECT_EQ(std::get<std::int64_t>(row.values[0]), n);
        // Kept from the middle of the walk and used only after the cursor has been to both ends.
        if (n == 100) bookmark100 = row.bookmark;
    }
    EXPECT_EQ(n, 150);
    EXPECT_EQ(cursor->getNext(row), kNoNextRow);
    while (cursor->getPrior(row) == kOk) --n;
    // The walk back starts after the last row, so it reads all 150 rows and brings the count down
    // to 0.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(cursor->getPrior(row), kNoPriorRow);

    ASSERT_EQ(cursor->setToBookmark(bookmark100), kOk);
    ASSERT_EQ(cursor->getRecord(row), kOk);
    EXPECT_EQ(std::get<std::string>(row.values[2]), "Nyhet 100");
    // Row 100 is 100 days later, 2026-04-11. Days are counted from day 0, the first of January of
    // year 1.
    EXPECT_EQ(std::get<Date>(row.values[1]), Date{739616 + 100});  // 2026-01-01 is day 739616
    ASSERT_EQ(cursor->getNext(row), kOk);
    EXPECT_EQ(std::get<std::int64_t>(row.values[0]), 101);

    std::int64_t count = 0;
    ASSERT_EQ(cursor->recordCount(count), kOk);
    EXPECT_EQ(count, 150);
    // The count is kept until the cursor is told to read again.
    sql("INSERT INTO " + table_ + " (overskrift) VALUES ('Fra en annen')");
    ASSERT_EQ(cursor->recordCount(count), kOk);
    // The table holds 151 rows by now, but the cursor answers from the count it kept.
    EXPECT_EQ(count, 150);
    ASSERT_EQ(cursor->forceReread(), kOk);
    ASSERT_EQ(cursor->recordCount(count), kOk);
    EXPECT_EQ(count, 151);
    Row mine;
    cursor->initRecord(mine);
    // The cursor's own insert shows in the count without another forceReread: 151 + 1. The row is
    // left as initRecord made it, and the serial key fills the id.
    ASSERT_EQ(cursor->insertRecord(mine), kOk);
    ASSERT_EQ(cursor->recordCount(count), kOk);
    EXPECT_EQ(count, 152);
}

TEST_F(PgDriverTest, InsertDeleteAndKeyViolation) {
    makeNewsTable(3);
    std::unique_ptr<Database> db;
    auto cursor = open(db);
    Row row;
    ASSERT_EQ(cursor->initRecord(row), kOk);
    row.values[2] = std::string("Ny sak");
    ASSERT_EQ(cursor->insertRecord(row), kOk);
    // The three rows made above used the serial values 1 to 3.
    EXPECT_EQ(std::get<std::int64_t>(row.values[0]), 4);  // the serial default applied

    Row dup;
    cursor->initRecord(dup);
    // A given key is sent as it is and not replaced by the serial default, so it collides with row
    // 2.
    dup.values[0] = std::int64_t{2};
    EXPECT_EQ(cursor->insertRecord(dup), kKeyViolation);
    // The server's SQLSTATE for a unique violation, kept as a number beside the engine's own
    // status.
    EXPECT_EQ(Engine::instance().errorEntry(1).serverCode, 23505);

    // Places the cursor before the first row, so the next read gives id 1 wherever the inserts
    // left it.
    cursor->setToBegin();
    ASSERT_EQ(cursor->getNext(row), kOk);  // id 1
    ASSERT_EQ(cursor->deleteRecord(), kOk);
    ASSERT_EQ(cursor->getNext(row), kOk);
    EXPECT_EQ(std::get<std::int64_t>(row.values[0]), 2);  // the following row reads as next
}

TEST_F(PgDriverTest, RowLockAndLostUpdateBetweenTwoEditors) {
    makeNewsTable(2);
    // Two databases stand for two editors, each with its own login to the server.
    std::unique_ptr<Database> dbA, dbB;
    auto a = open(dbA);
    auto b = open(dbB);
    Row rowA, rowB;
    ASSERT_EQ(a->getNext(rowA), kOk);
    ASSERT_EQ(b->getNext(rowB), kOk);
    ASSERT_EQ(a->getRecordLocked(rowA), kOk);
    // The refusal comes back as a status at once, while A still holds the row.
    EXPECT_EQ(b->getRecordLocked(rowB), kRecordLocked);

    Row updated = rowA;
    updated.values[2] = std::string("Endret av A");
    std::vector<bool> changed(rowA.values.size(), false);
    changed[2] = true;
    // Posting also releases A's lock, or B's attempt below would be refused.
    ASSERT_EQ(a->modifyRecord(rowA, updated, changed), kOk);

    // B still holds the values from before A's post: its write-back must not overwrite A's.
    ASSERT_EQ(b->getRecordLocked(rowB), kOk);
    // Locking may have refreshed rowB, so the old title is put back to be sure that B compares
    // with the values from before A's post.
    Row stale = rowB;
    stale.values[2] = std::string("Nyhet 1");
    Row fromB = stale;
    // B changes only the status, which A never touched. The write is still refused, so the
    // comparison covers columns that are not marked as changed.
    fromB.values[4] = std::int64_t{9};
    changed.assign(rowB.values.size(), false);
    changed[4] = true;
    EXPECT_EQ(b->modifyRecord(stale, fromB, changed), kRowChangedBehind);

    // Reads the row again from the table, to show that A's title survived.
    ASSERT_EQ(b->setToBegin(), kOk);
    ASSERT_EQ(b->getNext(rowB), kOk);
    EXPECT_EQ(std::get<std::string>(rowB.values[2]), "Endret av A");
}

TEST_F(PgDriverTest, ALostConnectionReleasesItsLock) {
    makeNewsTable(1);
    std::unique_ptr<Database> dbA, dbB;
    auto a = open(dbA);
    auto b = open(dbB);
    Row row;
    ASSERT_EQ(a->getNext(row), kOk);
    ASSERT_EQ(a->getRecordLocked(row), kOk);
    // Ends A's session on the server. It is found by the advisory lock it holds, whose classid is
    // the table's oid; B has taken no lock yet, so it is not hit.
    sql("SELECT pg_terminate_backend(l.pid) FROM pg_locks l WHERE l.locktype = 'advisory'"
        " AND l.classid = '" + table_ + "'::regclass::oid");
    Row rowB;
    ASSERT_EQ(b->getNext(rowB), kOk);
    // The server needs a moment to end the session and free its locks, so this tries for up to 200
    // * 10 ms, about two seconds. A lock won inside the loop is asked for again below, which must
    // succeed for the same cursor.
    for (int i = 0; i < 200 && b->getRecordLocked(rowB) == kRecordLocked; ++i) usleep(10000);
    EXPECT_EQ(b->getRecordLocked(rowB), kOk);
    a.reset();  // its connection is gone; closing must not crash
}

TEST_F(PgDriverTest, WrongPasswordAndUnknownDatabaseGiveTheServersText) {
    std::unique_ptr<Database> db;
    EXPECT_EQ(pg::openDatabase(alias(), std::nullopt, "not the password", db), kLoginFailed);
    // The word comes from the server's own message, so the user sees its reason and not just a
    // general login error.
    EXPECT_NE(Engine::instance().errorEntry(1).context.find("password"), std::string::npos);
    AliasInfo unknown = alias();
    unknown.params[2].second = "no_such_database_here";
    // Leaves open which error status is given; what counts is that the open fails and that the
    // text names the database.
    EXPECT_NE(pg::openDatabase(unknown, std::nullopt, env("QUORVER_TEST_PG_PASSWORD"), db), kOk);
    EXPECT_NE(Engine::instance().errorEntry(1).context.find("no_such_database_here"),
              std::string::npos);
}

}  // namespace
