// Helpers for the engine tests: a temporary alias directory and direct SQL on its files, the
// way another program would touch them.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/engine.h"
#include "engine/native/native_driver.h"

namespace enginetest {

struct TempDir {
    std::string path;
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "quorver-engine-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
        path = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// Runs sql on a database file through its own connection (a "foreign" program).
inline void execSql(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open(file.c_str(), &db);
    char* err = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    std::string msg = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    if (rc != SQLITE_OK) throw std::runtime_error("sql failed: " + msg + " in " + sql);
}

inline engine::Status openCursor(const std::string& dir, const std::string& table,
                                 std::unique_ptr<engine::Cursor>& cursor,
                                 engine::OpenMode mode = engine::OpenMode::ReadWrite,
                                 const std::string& driverType = "") {
    engine::Engine::instance().start();
    auto db = engine::native::openDirectory(dir, engine::OpenMode::ReadWrite);
    return db->openTable(table, driverType, 0, mode, engine::ShareMode::Shared, cursor);
}

}  // namespace enginetest
