/*
 * Turns an alias directory into a database and opens its tables, each as a cursor with its own
 * SQLite connection. openDatabase checks the alias's PATH and hands it to openDirectory. From
 * there openTable runs a fixed sequence: resolveFile maps the name to a file, then come access
 * rights, the table password, the share lock, the SQLite connection, the schema and the cursor's
 * statements. The first step that fails ends the open with its status, and the local owners
 * release whatever was already held.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/native/native_cursor.h"
#include "engine/native/native_driver.h"
#include "engine/native/table_password.h"
#include "engine/text_util.h"

namespace engine::native {

namespace {

// How long SQLite keeps retrying on a file locked by another connection before it gives up with
// SQLITE_BUSY, which statusForSqlite turns into kTableBusy.
constexpr int kBusyTimeoutMs = 10000;

// Holds no connection or lock itself, only the directory and the mode, so the cursors it hands out
// share nothing through it.
class NativeDatabase : public Database {
public:
    NativeDatabase(std::string directory, OpenMode mode)
        : directory_(std::move(directory)), mode_(mode) {}

    Status openTable(const std::string& name, const std::string& driverType, int indexNo,
                     OpenMode mode, ShareMode share, std::unique_ptr<Cursor>& cursor) override;
    bool isServer() const override { return false; }

private:
    // On success file is the path to open and stem the name without its extension, which
    // readSchema receives. Both count only when kOk comes back.
    Status resolveFile(const std::string& name, const std::string& driverType, std::string& file,
                       std::string& stem);
    std::string directory_;
    // The upper limit for its tables: a ReadOnly database refuses ReadWrite cursors, while a
    // ReadWrite one still gives ReadOnly cursors.
    OpenMode mode_;
};

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Status NativeDatabase::resolveFile(const std::string& name, const std::string& driverType,
                                   std::string& file, std::string& stem) {
    auto& eng = Engine::instance();
    // A table name names a file in the alias directory, nothing else.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return eng.fail(kNoSuchTable, 0, fitContext("invalid table name '" + name + "'"));
    if (!driverType.empty() && !equalsIgnoringCase(driverType, "NATIVE"))
        return eng.fail(kUnknownDriver, 0,
                        fitContext(name + ": driver type " + toUpperAscii(driverType) +
                                   " is not available; tables are SQLite files"));
    // Only the last dot counts, and a leading one starts no extension: "a.b.db" gives ".DB", while
    // ".db" gives none and resolves to ".db.db".
    auto dot = name.rfind('.');
    std::string ext = dot == std::string::npos || dot == 0 ? "" : toUpperAscii(name.substr(dot));
    // Without a driver type the extension must be .db in any case. With NATIVE named, any
    // extension passes, so "quorv.dat" opens that very file.
    if (driverType.empty() && !ext.empty() && ext != ".DB")
        return eng.fail(kUnknownDriver, 0,
                        fitContext(name + ": driver type for " + ext +
                                   " is not available; tables are SQLite files"));
    const std::filesystem::path dir(directory_);
    if (ext.empty()) {
        stem = name;
        file = (dir / (name + ".db")).string();
    } else {
        stem = name.substr(0, dot);
        file = (dir / name).string();
        // The spelling given is tried first. If "quorv.DB" is not there, "quorv.db" is tried,
        // since file names may be case-sensitive.
        if (!isRegularFile(file) && ext == ".DB") file = (dir / (stem + ".db")).string();
    }
    if (!isRegularFile(file)) return eng.fail(kNoSuchTable, 0, fitContext(file));
    return kOk;
}

Status NativeDatabase::openTable(const std::string& name, const std::string& driverType,
                                 int indexNo, OpenMode mode, ShareMode share,
                                 std::unique_ptr<Cursor>& cursor) {
    cursor.reset();
    auto& eng = Engine::instance();
    if (indexNo != 0)
        return eng.fail(kInvalidParameter, 0,
                        fitContext(name + ": index " + std::to_string(indexNo) +
                                   " does not exist; tables are read in key order (index 0)"));
    std::string file, stem;
    if (Status s = resolveFile(name, driverType, file, stem)) return s;
    const std::string label = std::filesystem::path(file).filename().string();

    // Writing needs the directory as well, because SQLite creates and deletes its rollback journal
    // beside the table file.
    const bool writable = ::access(file.c_str(), R_OK | W_OK) == 0 &&
                          ::access(directory_.c_str(), W_OK | X_OK) == 0;
    // Tested before the mode, since an unreadable file also makes writable false and would
    // otherwise be reported as read-only.
    if (::access(file.c_str(), R_OK) != 0)
        return eng.fail(kInsufficientRights, 0, fitContext(label + ": cannot be read"));
    if (mode == OpenMode::ReadWrite && (!writable || mode_ == OpenMode::ReadOnly))
        return eng.fail(kTableReadOnly, 0, fitContext(label));

    if (Status s = checkTablePassword(file, eng.sessionPasswords(), label)) return s;

    // LockFile::open falls back to read access when it cannot write, so a non-null result is not
    // enough for a ReadWrite cursor; canLockRows tells the two apart.
    auto locks = LockFile::open(file + ".lck", mode == OpenMode::ReadWrite);
    if (mode == OpenMode::ReadWrite && (!locks || !locks->canLockRows()))
        return eng.fail(kIoError, 0, fitContext(label + ".lck: the lock file cannot be opened"));
    if (locks && !locks->lockTable(share == ShareMode::Exclusive))
        return eng.fail(kTableLocked, 0, fitContext(label));
    // Without a lock file a shared reader goes on with no share lock, but an exclusive open has
    // nothing to hold its claim on and is refused.
    if (!locks && share == ShareMode::Exclusive)
        return eng.fail(kTableReadOnly, 0, fitContext(label + ": cannot be opened exclusively"));

    // Owned before the open call because SQLite usually returns a handle even on failure.
    // sqliteFail reads its message from that handle, and the destructor then closes it.
    auto conn = std::make_unique<Connection>();
    // NOMUTEX leaves out SQLite's own mutex on the connection, so two threads must not use one
    // cursor at the same time. NOFOLLOW refuses a symbolic link, although isRegularFile follows
    // it.
    const int flags = (mode == OpenMode::ReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_NOFOLLOW;
    int rc = sqlite3_open_v2(file.c_str(), &conn->db, flags, nullptr);
    if (rc != SQLITE_OK) return sqliteFail(conn->db, rc, label + ": cannot be opened");
    // Needed by statusForSqlite, which can tell a key violation from a missing required value only
    // by the extended code.
    sqlite3_extended_result_codes(conn->db, 1);
    sqlite3_busy_timeout(conn->db, kBusyTimeoutMs);
    // A table file may come from anywhere: its schema must not run anything unusual.
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);

    TableSchema schema;
    if (Status s = readSchema(conn->db, stem, label, schema)) return s;
    if (mode == OpenMode::ReadWrite) {
        // A rollback journal with full sync: a committed post survives a crash or power loss,
        // also on a network share, where a write-ahead log is not safe.
        rc = sqlite3_exec(conn->db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL",
                          nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return sqliteFail(conn->db, rc, label + ": cannot be opened");
    }
    // The cursor takes over the lock file too, so the share lock lasts as long as the cursor.
    auto native = std::make_unique<NativeCursor>(std::move(conn), std::move(schema), mode,
                                                 std::move(locks), label);
    // The caller's pointer is set only after this succeeds; on every earlier return it stays null
    // from the reset at the top.
    if (Status s = native->prepare()) return s;
    cursor = std::move(native);
    return kOk;
}

}  // namespace

Status openDatabase(const AliasInfo& alias, OpenMode mode, ShareMode,
                    std::unique_ptr<Database>& db) {
    db.reset();
    auto& eng = Engine::instance();
    const std::string* path = findParam(alias.params, "PATH");
    if (!path || path->empty())
        return eng.fail(kConfigError, 0, fitContext(alias.name + ": the alias has no PATH"));
    struct stat st {};
    if (::stat(path->c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return eng.fail(kIoError, 0, fitContext(alias.name + ": PATH " + *path + " is no directory"));
    db = openDirectory(*path, mode);
    return kOk;
}

// Checks nothing: with a directory that does not exist, each openTable fails in resolveFile with
// kNoSuchTable.
std::unique_ptr<Database> openDirectory(const std::string& directory, OpenMode mode) {
    return std::make_unique<NativeDatabase>(directory, mode);
}

}  // namespace engine::native
