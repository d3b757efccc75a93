// Thin RAII wrappers over the SQLite C API and the mapping of its result codes to statuses.
#pragma once

#include <sqlite3.h>

#include <string>

#include "engine/status.h"

namespace engine::native {

class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& o) noexcept : stmt_(o.stmt_) { o.stmt_ = nullptr; }
    Statement& operator=(Statement&& o) noexcept;
    ~Statement();

    // Prepares sql; rc is SQLite's result code.
    int prepare(sqlite3* db, const std::string& sql);
    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }
    void reset();

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// "name" quoted as an SQL identifier.
std::string quoteIdent(const std::string& name);

// Records a failed SQLite call in the engine's error stack and answers the matching status.
// context says what was being done; SQLite's own message and code go into the stack too.
Status sqliteFail(sqlite3* db, int rc, const std::string& context);

// The status for an SQLite result code (used by sqliteFail).
Status statusForSqlite(int rc);

}  // namespace engine::native
