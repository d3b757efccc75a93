/*
 * Manages the lifetime of prepared statements and turns SQLite result codes into engine statuses.
 * A failed call goes through sqliteFail, which records the mapped status first and SQLite's own
 * message after it.
 */
#include "engine/native/sqlite_util.h"

#include "engine/engine.h"

namespace engine::native {

Statement& Statement::operator=(Statement&& o) noexcept {
    if (this != &o) {
        // Finalising a null statement does nothing, so an empty target needs no test.
        sqlite3_finalize(stmt_);
        stmt_ = o.stmt_;
        o.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

int Statement::prepare(sqlite3* db, const std::string& sql) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &stmt_, nullptr);
}

void Statement::reset() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        // sqlite3_reset keeps the bound values; clearing them makes a parameter that is not bound
        // again NULL instead of its last value.
        sqlite3_clear_bindings(stmt_);
    }
}

std::string quoteIdent(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        // An inner quote is doubled: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

Status statusForSqlite(int rc) {
    // The low byte is the primary code: SQLITE_CONSTRAINT_UNIQUE is 2067, and 2067 & 0xFF is 19,
    // SQLITE_CONSTRAINT. The inner switch needs the whole rc to tell constraints apart.
    switch (rc & 0xFF) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT: return kCorruptTable;
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return kTableBusy;
        case SQLITE_READONLY: return kTableReadOnly;
        case SQLITE_PERM:
        case SQLITE_AUTH: return kInsufficientRights;
        case SQLITE_CANTOPEN: return kNoSuchTable;
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_NOMEM: return kIoError;
        case SQLITE_CONSTRAINT:
            switch (rc) {
                case SQLITE_CONSTRAINT_PRIMARYKEY:
                case SQLITE_CONSTRAINT_UNIQUE:
                case SQLITE_CONSTRAINT_ROWID: return kKeyViolation;
                case SQLITE_CONSTRAINT_NOTNULL: return kRequiredMissing;
                default: return kConstraintFailed;
            }
        default: return kServerError;
    }
}

Status sqliteFail(sqlite3* db, int rc, const std::string& context) {
    Status status = statusForSqlite(rc);
    auto& eng = Engine::instance();
    eng.fail(status, 0, context);
    // Without a connection only the general text for rc is available.
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // SQLite's own message rides as a server entry: its code is SQLite's extended result code.
    eng.addError(kServerError, rc, msg ? msg : sqlite3_errstr(rc));
    return status;
}

}  // namespace engine::native
