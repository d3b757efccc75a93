// A throw-away alias directory with a SQLite table "quorv" for tests, and the table and
// data source of the main window opened on it. No Qt, so every test program can use it.
//
// The default table has the columns, in this order:
//   id INTEGER PRIMARY KEY, dato DATE, overskrift VARCHAR(40), tekst MEMO, mertekst MEMO,
//   bildenavn VARCHAR(60), bildelink VARCHAR(120), status INTEGER
// Row i (1-based) holds id i, dato 2024-01-01 plus i-1 days (ISO text), overskrift
// "Overskrift i", tekst "Tekst i", mertekst NULL, bildenavn "bilde<i>.jpg",
// bildelink "https://example.org/<i>", status 1 for odd i and 0 for even i.
#pragma once

#include <memory>
#include <string>

#include "data/datasource.h"
#include "data/dbtables.h"

namespace testsupport {

class TableFixture {
public:
    // rows: rows written into the default table. createSql: a CREATE TABLE statement of your
    // own for table "quorv" (then no rows are written; use Exec to add some).
    // aliasParams: further "NAME=value" lines for the alias section, e.g. "USER NAME=ola".
    explicit TableFixture(int rows = 3, const std::string& createSql = {},
                          const std::string& aliasParams = {});
    ~TableFixture();  // frees the table and source, ends the session, removes the directory
    TableFixture(const TableFixture&) = delete;
    TableFixture& operator=(const TableFixture&) = delete;

    const std::string& Dir() const { return dir_; }
    std::string DbPath() const { return dir_ + "/quorv.db"; }
    std::string ConfigPath() const { return dir_ + "/engine.ini"; }

    // Runs SQL on the table file through a connection of its own (another "program").
    void Exec(const std::string& sql) const;
    // The single value of a query on the file (empty when NULL or no row).
    std::string Query(const std::string& sql) const;

    // Makes "NewsTable" (DatabaseName Drukomel, TableName quorv, Filter status=1) and
    // "NewsSource" bound to it, owned by owner (or by the fixture when owner is null).
    // open: opens the table at once.
    data::TTable* MakeTable(data::TComponent* owner = nullptr, bool open = true);
    data::TTable* Table() const { return table_; }
    data::TDataSource* Source() const { return source_; }
    // Frees the table and source made by MakeTable with no owner.
    void FreeTable();

private:
    std::string dir_;
    std::string oldConfig_;
    bool hadConfig_ = false;
    std::unique_ptr<data::TComponent> owner_;
    data::TTable* table_ = nullptr;
    data::TDataSource* source_ = nullptr;
};

// Writes the default rows 1..count into an open table file (used by the constructor).
void FillDefaultRows(const std::string& dbPath, int count);

}  // namespace testsupport
