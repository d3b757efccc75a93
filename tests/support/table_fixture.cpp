/*
 * Builds a SQLite table and an engine configuration in a fresh temporary directory and points the
 * process at them through an environment variable. The constructor writes both files before it
 * switches the variable; the destructor frees the table, ends the sessions, restores the variable
 * and only then removes the directory. Exec, Query and FillDefaultRows each use a short-lived
 * connection of their own, so they see only what other connections have committed. The variable is
 * shared by the whole process, so fixtures that overlap must end in the reverse order of their
 * creation.
 */
#include "support/table_fixture.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace testsupport {

namespace {

const char* const kDefaultCreate =
    "CREATE TABLE quorv (id INTEGER PRIMARY KEY, dato DATE, overskrift VARCHAR(40), "
    "tekst MEMO, mertekst MEMO, bildenavn VARCHAR(60), bildelink VARCHAR(120), "
    "status INTEGER)";

struct Db {
    sqlite3* handle = nullptr;
    explicit Db(const std::string& path) {
        // sqlite3_open creates a missing file, which is how the constructor's first connection
        // makes the database.
        if (sqlite3_open(path.c_str(), &handle) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
        // Exec and Query may run while the table is open elsewhere, so a lock is waited for up to
        // 5 seconds before it counts as an error.
        sqlite3_busy_timeout(handle, 5000);
    }
    ~Db() { sqlite3_close(handle); }
    void exec(const std::string& sql) const {
        char* err = nullptr;
        if (sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            // The message belongs to SQLite and is copied before it is freed.
            std::string text = err ? err : "unknown error";
            sqlite3_free(err);
            throw std::runtime_error(text + " in: " + sql);
        }
    }
};

// ISO date of 2024-01-01 plus offset days.
std::string IsoDate(int offset) {
    static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The day count is carried over month by month. Offset 60 starts as day 61 of January, becomes
    // day 30 of February, then day 1 of March, giving 2024-03-01. The offset must not be negative,
    // as nothing carries backwards.
    int year = 2024, month = 0, day = 1 + offset;
    auto daysIn = [&](int y, int m) {
        bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        return m == 1 ? (leap ? 29 : 28) : monthDays[m];
    };
    while (day > daysIn(year, month)) {
        day -= daysIn(year, month);
        if (++month == 12) { month = 0; ++year; }
    }
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year % 10000, month + 1, day);
    return text;
}

}  // namespace

void FillDefaultRows(const std::string& dbPath, int count) {
    Db db(dbPath);
    db.exec("BEGIN");
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.handle,
                       "INSERT INTO quorv (id, dato, overskrift, tekst, mertekst, bildenavn, "
                       "bildelink, status) VALUES (?, ?, ?, ?, NULL, ?, ?, ?)",
                       -1, &stmt, nullptr);
    for (int i = 1; i <= count; ++i) {
        std::string date = IsoDate(i - 1);
        std::string head = "Overskrift " + std::to_string(i);
        std::string text = "Tekst " + std::to_string(i);
        std::string image = "bilde" + std::to_string(i) + ".jpg";
        std::string link = "https://example.org/" + std::to_string(i);
        sqlite3_bind_int(stmt, 1, i);
        sqlite3_bind_text(stmt, 2, date.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 3, head.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, text.c_str(), -1, SQLITE_TRANSIENT);
        // Parameter 5 is bildenavn, the sixth column: mertekst is a literal NULL in the statement
        // and takes no parameter.
        sqlite3_bind_text(stmt, 5, image.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 6, link.c_str(), -1, SQLITE_TRANSIENT);
        // Of the default three rows, 1 and 3 get status 1 and so pass the filter set in MakeTable;
        // row 2 does not.
        sqlite3_bind_int(stmt, 7, i % 2);
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            // sqlite3_close refuses while a statement is open, so it is finalized before Db's
            // destructor runs. Closing then rolls back the open transaction, and none of the rows
            // remain.
            sqlite3_finalize(stmt);
            throw std::runtime_error("insert failed");
        }
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    db.exec("COMMIT");
}

TableFixture::TableFixture(int rows, const std::string& createSql,
                           const std::string& aliasParams) {
    std::string templ =
        (std::filesystem::temp_directory_path() / "quorver-table-XXXXXX").string();
    // mkdtemp writes the unique name over the X's in place, so it needs a writable string, which
    // afterwards holds the real path.
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = templ;

    {
        Db db(DbPath());
        db.exec(createSql.empty() ? kDefaultCreate : createSql);
    }
    if (createSql.empty() && rows > 0) FillDefaultRows(DbPath(), rows);

    {
        // The inner block closes the stream, so the whole file is on disk before the variable
        // names it.
        std::ofstream ini(ConfigPath());
        ini << "[Drukomel]\nTYPE=STANDARD\nPATH=" << dir_ << "\n";
        if (!aliasParams.empty()) ini << aliasParams << (aliasParams.back() == '\n' ? "" : "\n");
    }
    // The old value is copied because setenv may invalidate the pointer from getenv. The flag
    // keeps a variable that was set but empty apart from one that was not set.
    if (const char* old = std::getenv("QUORVER_ENGINE_CONFIG")) {
        hadConfig_ = true;
        oldConfig_ = old;
    }
    setenv("QUORVER_ENGINE_CONFIG", ConfigPath().c_str(), 1);
    // A connection kept from an earlier fixture would point at another directory.
    data::FinalizeSessions();
}

TableFixture::~TableFixture() {
    // This frees only a table owned by the fixture. One made with an outside owner stays with that
    // owner.
    FreeTable();
    data::FinalizeSessions();
    if (hadConfig_)
        setenv("QUORVER_ENGINE_CONFIG", oldConfig_.c_str(), 1);
    else
        unsetenv("QUORVER_ENGINE_CONFIG");
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void TableFixture::Exec(const std::string& sql) const {
    Db db(DbPath());
    db.exec(sql);
}

std::string TableFixture::Query(const std::string& sql) const {
    Db db(DbPath());
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db.handle, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(db.handle)) + " in: " + sql);
    std::string result;
    // The NULL test comes first because sqlite3_column_text returns a null pointer for NULL, which
    // a std::string cannot take. Numbers arrive as text, so a status of 1 reads as "1".
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_type(stmt, 0) != SQLITE_NULL)
        result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    return result;
}

data::TTable* TableFixture::MakeTable(data::TComponent* owner, bool open) {
    if (!owner) {
        // A second call without an owner replaces the earlier table and source, so pointers to
        // those must no longer be used.
        FreeTable();
        owner_ = std::make_unique<data::TComponent>(nullptr);
        owner = owner_.get();
    }
    table_ = new data::TTable(owner);
    table_->SetName("NewsTable");
    table_->DatabaseName = "Drukomel";
    table_->TableName = "quorv";
    table_->Filter = "status=1";
    source_ = new data::TDataSource(owner);
    source_->SetName("NewsSource");
    source_->SetDataSet(table_);
    if (open) table_->Open();
    return table_;
}

void TableFixture::FreeTable() {
    if (owner_) {
        owner_.reset();
        table_ = nullptr;
        source_ = nullptr;
    }
}

}  // namespace testsupport
