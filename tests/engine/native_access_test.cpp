// Which tables open, and how the engine refuses the others: read-only files, passwords,
// drivers it does not have, missing and corrupted files.
#include "native_test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

using namespace engine;
using enginetest::TempDir;

namespace {

// Puts small SQLite tables into states the engine must open or refuse, and compares the status of
// the open with the expected one. Each test works in its own temporary directory and reaches the
// engine through the shared openCursor helper, which starts the engine and opens the directory
// anew. The session passwords live in the one Engine instance of the process, so the password test
// empties that list before and after its work. The permission test hands its check to a helper
// that gives up root first, and the corruption test also reads the table to its end, since damage
// may show only then.
void makeNewsTable(const std::string& file) {
    enginetest::execSql(file, "CREATE TABLE quorv (id INTEGER PRIMARY KEY, title VARCHAR(40));"
                              "INSERT INTO quorv VALUES (1, 'one')");
}

// Runs check as a user without special rights (root may write any file), in a child when the
// test runs as root. True when check held.
bool withoutPrivileges(const std::function<bool()>& check) {
    // An ordinary user is already bound by file modes, so the check runs in this process.
    if (geteuid() != 0) return check();
    // The user change cannot be undone, so only a child makes it; the parent stays root for the
    // tests that follow.
    pid_t pid = fork();
    if (pid == 0) {
        // The group goes first, because a process that has given up root may no longer change it.
        // Exit code 2 marks a failed switch, which the parent counts as a check that did not hold.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        // _exit ends the child without running exit handlers or the parent's copied destructors,
        // so TempDir does not delete the directory from here. A failed EXPECT in the child would
        // be lost to the parent, which is why check reports through its result.
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that a signal killed has no exit code, so it also counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(NativeAccess, AnUnwritableTableOpensOnlyForReading) {
    TempDir dir;
    makeNewsTable(dir.file("quorv.db"));
    chmod(dir.file("quorv.db").c_str(), 0444);
    // The directory is closed too, since SQLite creates its journal beside the database. This must
    // follow makeNewsTable, which needs to create the file here.
    chmod(dir.path.c_str(), 0555);
    bool held = withoutPrivileges([&] {
        std::unique_ptr<Cursor> c;
        // The default mode asks for writing and must be refused outright, not quietly turned into
        // a read-only cursor.
        if (enginetest::openCursor(dir.path, "quorv", c) != kTableReadOnly) return false;
        if (enginetest::openCursor(dir.path, "quorv", c, OpenMode::ReadOnly) != kOk) return false;
        Row row;
        // getNext comes first so that the cursor stands on a row; the lock and the delete are then
        // refused because of the mode and not for want of a record.
        return c->props().openMode == OpenMode::ReadOnly && c->getNext(row) == kOk &&
               c->getRecordLocked(row) == kTableReadOnly && c->deleteRecord() == kTableReadOnly;
    });
    // The directory must be writable again before TempDir removes its contents. The result is kept
    // in held and tested afterwards, so this line runs even when the check fails.
    chmod(dir.path.c_str(), 0755);
    EXPECT_TRUE(held);
}

TEST(NativeAccess, APasswordProtectedTableNeedsAMatchingSessionPassword) {
    TempDir dir;
    const std::string file = dir.file("quorv.db");
    makeNewsTable(file);
    auto& eng = Engine::instance();
    eng.start();
    eng.removeAllPasswords();
    ASSERT_EQ(native::setTablePassword(file, "hemmelig"), kOk);

    std::ifstream hashFile(native::passwordFileFor(file));
    std::string stored;
    std::getline(hashFile, stored);
    // rfind with position 0 can match only at the start, so this tests the prefix: the file holds
    // an Argon2id hash, and the next line makes sure the plain password is not in it.
    EXPECT_EQ(stored.rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(stored.find("hemmelig"), std::string::npos);

    std::unique_ptr<Cursor> c;
    EXPECT_EQ(enginetest::openCursor(dir.path, "quorv", c), kInsufficientRights);
    eng.addPassword("feil");
    EXPECT_EQ(enginetest::openCursor(dir.path, "quorv", c), kInsufficientRights);
    eng.addPassword("hemmelig");
    EXPECT_EQ(enginetest::openCursor(dir.path, "quorv", c), kOk);
    eng.removePassword("hemmelig");
    // Taking the password back affects the very next open, so a table opened earlier in the
    // session gives no lasting right.
    EXPECT_EQ(enginetest::openCursor(dir.path, "quorv", c), kInsufficientRights);
    eng.removeAllPasswords();

    ASSERT_EQ(native::setTablePassword(file, ""), kOk);  // protection removed
    // The session list was emptied above, so success here shows that the table itself no longer
    // asks for a password.
    EXPECT_EQ(enginetest::openCursor(dir.path, "quorv", c), kOk);
}

TEST(NativeAccess, NamesAndDriverTypesChooseTheFile) {
    TempDir dir;
    makeNewsTable(dir.file("quorv.db"));
    struct Case {
        const char* name;
        const char* driverType;
        Status expected;
    };
    // The extension may be left out or differ in case. A foreign driver type is refused even
    // though quorv.db exists, and a foreign extension even though no such file exists, so the
    // driver is judged before the file is looked for. A path that leaves the directory is answered
    // like a missing table.
    const Case cases[] = {
        {"quorv", "", kOk},
        {"quorv.DB", "", kOk},
        {"quorv.db", "NATIVE", kOk},
        {"quorv", "DBF", kUnknownDriver},
        {"quorv.dbf", "", kUnknownDriver},
        {"quorv.txt", "", kUnknownDriver},
        {"missing", "", kNoSuchTable},
        {"../quorv", "", kNoSuchTable},
        {"", "", kNoSuchTable},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        std::unique_ptr<Cursor> c;
        EXPECT_EQ(enginetest::openCursor(dir.path, tc.name, c, OpenMode::ReadWrite, tc.driverType),
                  tc.expected);
        // A refused open must leave the caller's pointer null, which is why each case starts with
        // a fresh one.
        EXPECT_EQ(c != nullptr, tc.expected == kOk);
    }
    auto db = native::openDirectory(dir.path, OpenMode::ReadWrite);
    std::unique_ptr<Cursor> c;
    // The third argument is 0 in the other opens; 1 is refused, although the table exists.
    EXPECT_EQ(db->openTable("quorv", "", 1, OpenMode::ReadWrite, ShareMode::Shared, c),
              kInvalidParameter);
    // c must stay alive through the next open, because its exclusive hold is what refuses the
    // second cursor, even within the same process.
    ASSERT_EQ(db->openTable("quorv", "", 0, OpenMode::ReadWrite, ShareMode::Exclusive, c), kOk);
    std::unique_ptr<Cursor> second;
    EXPECT_EQ(enginetest::openCursor(dir.path, "quorv", second), kTableLocked);
}

TEST(NativeAccess, CorruptedFilesGiveEngineErrors) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> damage;
    };
    // The first case replaces the whole file, since ofstream truncates it. The others keep part of
    // the database: the last one cuts it to 4096 * 4 + 17 = 16401 bytes, four pages of 4096 bytes
    // and a stump of the fifth.
    const Case cases[] = {
        {"not a database", [](const std::string& f) { std::ofstream(f) << "hello, world\n"; }},
        {"empty header", [](const std::string& f) {
             int fd = open(f.c_str(), O_WRONLY);
             // SQLite's file header is the first 100 bytes; the pages after it stay as they were.
             std::string zeros(100, '\0');
             (void)!pwrite(fd, zeros.data(), zeros.size(), 0);
             close(fd);
         }},
        {"garbage pages", [](const std::string& f) {
             int fd = open(f.c_str(), O_WRONLY);
             // With 4096-byte pages, offset 12288 is the start of page 4, so pages 4 and 5 are
             // overwritten while the header and the schema on page 1 stay readable.
             std::string junk(8192, '\xA5');
             (void)!pwrite(fd, junk.data(), junk.size(), 4096 * 3);
             close(fd);
         }},
        {"truncated", [](const std::string& f) { truncate(f.c_str(), 4096 * 4 + 17); }},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        TempDir dir;
        const std::string file = dir.file("quorv.db");
        std::string sql = "CREATE TABLE quorv (id INTEGER PRIMARY KEY, title TEXT); BEGIN;";
        // The titles alone take 2000 * 22 = 44000 bytes, more than ten pages of 4096, so the
        // damaged places lie inside the table's data. One transaction spares a disk sync for each
        // row.
        for (int i = 0; i < 2000; ++i)
            sql += "INSERT INTO quorv VALUES (" + std::to_string(i) + ", 'a title of some length');";
        enginetest::execSql(file, sql + "COMMIT;");
        tc.damage(file);

        std::unique_ptr<Cursor> c;
        Status s = enginetest::openCursor(dir.path, "quorv", c);
        // Damage may show at the open, during the walk or in the count. Each stage runs only if
        // the one before found nothing, and s keeps the last status, so a table that passes all
        // three fails the test.
        if (s == kOk) {
            Row row;
            while ((s = c->getNext(row)) == kOk) {
            }
            if (s == kNoNextRow) {
                std::int64_t n = 0;
                s = c->recordCount(n);
            }
        }
        EXPECT_EQ(category(s), 0x23) << std::hex << s;
        EXPECT_FALSE(Engine::instance().errorEntry(1).context.empty());
    }
}
