// What the native driver knows of one table: its columns, their defaults, and its key.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/native/key.h"

namespace engine::native {

struct TableSchema {
    std::string table;                  // the table's name inside the file
    std::vector<ColumnDesc> columns;    // in declaration order, hidden columns left out
    std::vector<bool> hasDefault;       // the column has a DEFAULT clause
    std::vector<Value> defaults;        // literal defaults as values; null for the others
    std::vector<bool> autoAssigned;     // rowid alias or auto-increment: null lets SQLite assign
    // Key expressions in order (quoted column names, or the rowid's name); keyColumn[i] is the
    // index into columns, -1 for the rowid.
    std::vector<std::string> keyExprs;
    std::vector<int> keyColumn;
    std::vector<Collation> keyCollations;
};

// Finds the table of the file (the one named like the file, else the only one) and reads its
// structure. stem is the file name without extension.
Status readSchema(sqlite3* db, const std::string& stem, const std::string& label,
                  TableSchema& schema);

}  // namespace engine::native
