// Hostile names and damaged files: table and column names with quotes, blanks, statement
// fragments and non-ASCII letters work on both drivers and never change a statement; a
// damaged table file or configuration file gives an engine error, never a crash.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/config.h"
#include "engine/pg/pg_driver.h"
#include "native_test_support.h"

using namespace engine;
using enginetest::TempDir;

namespace {

// An empty variable counts as unset, so setting the test host to nothing skips the server run just
// as leaving it out does.
const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// Names a user or another program may well give; each is one identifier, quoted for SQL.
const char* const kTable = "it's \"odd\" blåbær";
// Each name would break a statement in its own way if it went in unquoted; the last would close
// the column list and start a DROP, with the dashes hiding what follows.
const char* const kColumns[] = {"it's", "say \"hi\"", "two words", "blåbær",
                                "x); DROP TABLE quorv; --"};
// Must equal the length of kColumns and the number of text values in CreateSql, since the loops
// index by it and the INSERT gives one value per column.
constexpr int kColumnCount = 5;

// Doubles each quote inside the name and wraps the whole in quotes, the standard SQL form for
// identifiers on both drivers. For example say "hi" becomes "say ""hi""".
std::string Quoted(const std::string& name) {
    std::string q = "\"";
    for (char c : name) q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// Takes a table name that is already quoted, because the server run passes schema and table as two
// quoted parts joined by a dot. Row 1 gets 'a' to 'e' in the order of kColumns, so column c starts
// out as the letter at position c.
std::string CreateSql(const std::string& table) {
    std::string sql = "CREATE TABLE " + table + " (id INTEGER PRIMARY KEY";
    for (const char* c : kColumns) sql += ", " + Quoted(c) + " VARCHAR(30)";
    return sql + "); INSERT INTO " + table + " VALUES (1, 'a', 'b', 'c', 'd', 'e')";
}

// Runs the same test on both drivers: false opens a table file in a temporary directory, true
// opens a table in a schema of its own on the test server. The admin connection doubles as the
// mark of the server run, since it stays null in the native one; Stored and TearDown choose their
// path by it.
class HostileNames : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        Engine::instance().start();
        if (!GetParam()) {
            // The file carries the raw name while the SQL inside it carries the quoted one, so the
            // engine has to find both from the same kTable.
            enginetest::execSql(dir.file(std::string(kTable) + ".db"), CreateSql(Quoted(kTable)));
            ASSERT_EQ(enginetest::openCursor(dir.path, kTable, cursor), kOk)
                << Engine::instance().errorEntry(1).context;
            return;
        }
        if (!Env("QUORVER_TEST_PG_HOST")) GTEST_SKIP() << "no test server";
        const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
        const char* vals[] = {Env("QUORVER_TEST_PG_HOST"), Env("QUORVER_TEST_PG_PORT"),
                              Env("QUORVER_TEST_PG_DB"), Env("QUORVER_TEST_PG_USER"),
                              Env("QUORVER_TEST_PG_PASSWORD"), nullptr};
        // Independent of the connection the engine opens, so the table can be made before the
        // engine connects and looked at without it.
        admin = PQconnectdbParams(keys, vals, 0);
        // The process id keeps two simultaneous runs on one server apart, and the quotes and blank
        // put the schema name to the same test as the table name.
        schema = "hostile \"schema\" " + std::to_string(getpid());
        // Dropping first clears what a broken-off run with the same process id may have left.
        // PQexec takes all the statements in one call and stops at the first that fails, so the
        // single result checked in Server covers the whole batch.
        Server("SET client_min_messages = warning; DROP SCHEMA IF EXISTS " + Quoted(schema) +
               " CASCADE; CREATE SCHEMA " + Quoted(schema) + "; " +
               CreateSql(Quoted(schema) + "." + Quoted(kTable)));
        AliasInfo alias{"Drukomel", "POSTGRES",
                        {{"HOST", vals[0]}, {"PORT", vals[1]}, {"DATABASE NAME", vals[2]},
                         {"SCHEMA", schema}, {"USER NAME", vals[3]}}};
        ASSERT_EQ(pg::openDatabase(alias, std::nullopt, vals[4], db), kOk)
            << Engine::instance().errorEntry(1).context;
        ASSERT_EQ(db->openTable(kTable, "", 0, OpenMode::ReadWrite, ShareMode::Shared, cursor), kOk)
            << Engine::instance().errorEntry(1).context;
    }
    // Also runs when SetUp failed or skipped, so any of the three may still be null here. The
    // cursor goes before its database, and both before the schema, as a DROP would wait for locks
    // the engine's connection still held.
    void TearDown() override {
        cursor.reset();
        db.reset();
        if (admin) {
            Server("SET client_min_messages = warning; DROP SCHEMA IF EXISTS " + Quoted(schema) +
                   " CASCADE");
            PQfinish(admin);
        }
    }
    void Server(const std::string& sql) {
        PGresult* r = PQexec(admin, sql.c_str());
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(admin);
        PQclear(r);
    }
    // The stored text of column c of row id, read past the engine.
    std::string Stored(int id, int c) {
        const std::string sql = "SELECT " + Quoted(kColumns[c]) + " FROM " +
                                (admin ? Quoted(schema) + "." : "") + Quoted(kTable) +
                                " WHERE id = " + std::to_string(id);
        if (admin) {
            PGresult* r = PQexec(admin, sql.c_str());
            // Copied into a string at once, as the text belongs to the result and goes with
            // PQclear.
            std::string v = PQntuples(r) == 1 ? PQgetvalue(r, 0, 0) : "<no row>";
            PQclear(r);
            return v;
        }
        sqlite3* h = nullptr;
        sqlite3_open(dir.file(std::string(kTable) + ".db").c_str(), &h);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr);
        // The same holds for SQLite: the text is valid only until the statement is finalized, so
        // it is copied first.
        std::string v = sqlite3_step(st) == SQLITE_ROW
                            ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0))
                            : "<no row>";
        sqlite3_finalize(st);
        sqlite3_close(h);
        return v;
    }

    // Declared first and so destroyed last, after any cursor or database that still has files open
    // in it.
    TempDir dir;
    PGconn* admin = nullptr;
    std::string schema;
    std::unique_ptr<Database> db;
    std::unique_ptr<Cursor> cursor;
};

// Walks one cursor through read, lock, update, insert, filter and delete, so that the names pass
// through each kind of statement, and compares the outcome with what Stored finds.
TEST_P(HostileNames, TablesAndColumnsWorkAndValuesStayValues) {
    const auto& columns = cursor->columns();
    // Column 0 is id, so the named column c is found at 1 + c here and in the rows below.
    ASSERT_EQ(columns.size(), 1u + kColumnCount);
    for (int c = 0; c < kColumnCount; ++c) EXPECT_EQ(columns[1 + c].name, kColumns[c]);

    Row row;
    ASSERT_EQ(cursor->getNext(row), kOk);
    // The row is locked before it is changed, and modifyRecord then gets both the values as read
    // and the new ones.
    ASSERT_EQ(cursor->getRecordLocked(row), kOk);
    Row updated = row;
    std::vector<bool> changed(1 + kColumnCount, true);
    // The key is left out of the update, so row 1 keeps its id and Stored can find it again.
    changed[0] = false;
    for (int c = 0; c < kColumnCount; ++c)
        updated.values[1 + c] = std::string(kColumns[c]) + "'; --";
    ASSERT_EQ(cursor->modifyRecord(row, updated, changed), kOk)
        << Engine::instance().errorEntry(1).context;

    Row fresh;
    ASSERT_EQ(cursor->initRecord(fresh), kOk);
    fresh.values[0] = std::int64_t{2};
    for (int c = 0; c < kColumnCount; ++c) fresh.values[1 + c] = std::string("new ") + kColumns[c];
    ASSERT_EQ(cursor->insertRecord(fresh), kOk) << Engine::instance().errorEntry(1).context;
    // Only the status counts. Neither row holds "a" in this column any more: row 1 was changed and
    // row 2 has "new it's".
    EXPECT_EQ(cursor->addFilter({kColumns[0], "=", std::string("a")}), kOk);

    for (int c = 0; c < kColumnCount; ++c) {
        // The values carry a quote and a comment mark, so text pasted into a statement would end
        // its literal early. The longest is 24 + 5 = 29 characters, just within VARCHAR(30).
        EXPECT_EQ(Stored(1, c), std::string(kColumns[c]) + "'; --");
        EXPECT_EQ(Stored(2, c), std::string("new ") + kColumns[c]);
    }
    // The inserted row is still the current one, so this removes row 2.
    ASSERT_EQ(cursor->deleteRecord(), kOk);
    EXPECT_EQ(Stored(2, 0), "<no row>");
    // Shows that row 1 was spared, and that the query works, so the "<no row>" above does mean a
    // deleted row.
    EXPECT_EQ(Stored(1, 0), std::string(kColumns[0]) + "'; --");
}

INSTANTIATE_TEST_SUITE_P(Drivers, HostileNames, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "server" : "native"; });

TEST(HostileNativeNames, NamesOutsideTheAliasDirectoryAreRefused) {
    TempDir dir;
    std::filesystem::create_directory(dir.file("inner"));
    // A sound table outside the alias directory: "../quorv" and the link both lead to it, so a
    // refusal cannot be put down to a missing or damaged file.
    enginetest::execSql(dir.file("quorv.db"), "CREATE TABLE quorv (id INTEGER PRIMARY KEY)");
    std::filesystem::create_symlink(dir.file("quorv.db"), dir.file("inner/link.db"));
    Engine::instance().start();
    auto db = native::openDirectory(dir.file("inner"), OpenMode::ReadWrite);
    for (const char* name : {"../quorv", "../quorv.db", "/etc/passwd", "", ".", "..", "link"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<Cursor> c;
        EXPECT_NE(db->openTable(name, "", 0, OpenMode::ReadWrite, ShareMode::Shared, c), kOk);
        EXPECT_FALSE(c);
        EXPECT_FALSE(Engine::instance().errorEntry(1).context.empty());
    }
}

TEST(HostileAliases, OddNamesWorkAndNoNameAddsALineToTheConfiguration) {
    TempDir dir;
    const std::string config = dir.file("engine.ini");
    const std::string odd = "Drukomel \"it's\" blåbær";
    ASSERT_EQ(writeAlias(config, {odd, "STANDARD", {{"PATH", dir.path}}}), kOk);
    // Written as they are, these would close the section header and open another, or add a key
    // line of their own. The length 5 is needed for the last, as the string would otherwise end at
    // the zero byte, leaving plain "nul".
    for (const std::string& bad : {std::string("a]\n[evil"), std::string("a\nTYPE=POSTGRES"),
                                   std::string("x\rPATH=/"), std::string("nul\0x", 5)}) {
        EXPECT_NE(writeAlias(config, {bad, "STANDARD", {{"PATH", dir.path}}}), kOk);
    }
    // A parameter value is held to the same rule as a name.
    EXPECT_NE(writeAlias(config, {"Other", "STANDARD", {{"PATH", dir.path + "\n[evil]"}}}), kOk);
    std::vector<AliasInfo> aliases;
    bool exists = false;
    ASSERT_EQ(readConfig(config, aliases, exists), kOk);
    // One alias means that none of the refused writes left anything behind.
    ASSERT_EQ(aliases.size(), 1u);
    EXPECT_EQ(aliases[0].name, odd);
    EXPECT_EQ(*findParam(aliases[0].params, "PATH"), dir.path);
}

// A file of random bytes, a table file cut short, a table file with a damaged page: each
// answers an engine error at open or at the first read it cannot do, never a crash.
TEST(DamagedFiles, GiveEngineErrors) {
    TempDir dir;
    Engine::instance().start();
    const std::string file = dir.file("quorv.db");
    // Starts each case from a fresh, sound table of 2000 rows with 200 characters each, large
    // enough to spread over many pages. The old file must go first, or CREATE TABLE would fail on
    // it.
    auto fill = [&] {
        std::filesystem::remove(file);
        std::string sql = "CREATE TABLE quorv (id INTEGER PRIMARY KEY, t VARCHAR(200));"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                          "WHERE i < 2000) INSERT INTO quorv SELECT i, printf('%0200d', i) FROM n";
        enginetest::execSql(file, sql);
    };
    auto size = [&] { return std::filesystem::file_size(file); };
    auto overwrite = [&](std::uintmax_t at, const std::string& bytes) {
        // Opened for reading and writing, which keeps the bytes around the damaged stretch; a
        // plain output stream would empty the file.
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(at));
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    std::string noise(3000, '\0');
    // Fixed noise, so a failure can be repeated: 7, 138, 13 and so on. The factor is odd, so all
    // 256 byte values occur before the pattern repeats.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>(i * 131 + 7);

    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"random bytes", [&] { std::ofstream(file, std::ios::binary) << noise; }},
        {"header kept, rest random",
         [&] { fill(); overwrite(100, noise); }},
        {"cut to a third", [&] { fill(); std::filesystem::resize_file(file, size() / 3); }},
        {"cut inside the header", [&] { fill(); std::filesystem::resize_file(file, 50); }},
        {"a damaged page in the middle", [&] { fill(); overwrite(size() / 2, noise); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        std::unique_ptr<Cursor> cursor;
        Status s = enginetest::openCursor(dir.path, "quorv", cursor);
        Row row;
        int rows = 0;
        while (s == kOk && (s = cursor->getNext(row)) == kOk) ++rows;
        // The table is read to the end without complaint, so the damage was missed, which fails
        // the case however many rows came back.
        if (s == kNoNextRow) {  // everything read: a cut that the rows never reached
            EXPECT_LT(rows, 2000);
            ADD_FAILURE() << "damage went unnoticed after " << rows << " rows";
            continue;
        }
        EXPECT_NE(s, kOk);
        EXPECT_FALSE(Engine::instance().statusText(s).empty());
    }
}

TEST(DamagedFiles, AGarbageConfigurationIsAConfigurationError) {
    TempDir dir;
    const std::string config = dir.file("engine.ini");
    std::string garbage;
    // Fixed bytes again, among them zeros, line ends and values above 127.
    for (int i = 0; i < 4000; ++i) garbage += static_cast<char>((i * 7919) % 256);
    std::ofstream(config, std::ios::binary) << garbage;
    // Set before the engine starts and before any alias is looked up, so that the lookups below
    // use this file.
    setenv("QUORVER_ENGINE_CONFIG", config.c_str(), 1);
    Engine::instance().start();
    AliasInfo info;
    EXPECT_EQ(Engine::instance().describeAlias("Drukomel", info), kConfigError);
    std::unique_ptr<Database> db;
    EXPECT_NE(Engine::instance().openDatabase("Drukomel", OpenMode::ReadWrite, ShareMode::Shared,
                                              "", std::nullopt, db),
              kOk);
    EXPECT_FALSE(db);
    // The message has to name the file at fault, so a user can find it.
    EXPECT_NE(Engine::instance().errorEntry(1).context.find("engine.ini"), std::string::npos);
    // Later tests in this process would otherwise still be pointed at the garbage file.
    unsetenv("QUORVER_ENGINE_CONFIG");
}

}  // namespace
