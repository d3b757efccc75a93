#include "engine/native/table_schema.h"

#include <algorithm>
#include <cctype>

#include "engine/native/column_map.h"
#include "engine/native/sqlite_util.h"
#include "engine/native/value_codec.h"
#include "engine/text_util.h"

namespace engine::native {

namespace {

std::string textAt(sqlite3_stmt* s, int col) {
    const unsigned char* t = sqlite3_column_text(s, col);
    return t ? reinterpret_cast<const char*>(t) : "";
}

bool isNumberLiteral(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    if (t.substr(i, 2) == "0x" || t.substr(i, 2) == "0X") {
        i += 2;
        if (i == t.size()) return false;
        for (; i < t.size(); ++i)
            if (!std::isxdigit(static_cast<unsigned char>(t[i]))) return false;
        return true;
    }
    bool digit = false;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, digit = true;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, digit = true;
    }
    if (!digit) return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        bool exp = false;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i, exp = true;
        if (!exp) return false;
    }
    return i == t.size();
}

bool isStringLiteral(std::string_view t) {
    if (t.size() < 2 || t.front() != '\'' || t.back() != '\'') return false;
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        if (t[i] != '\'') continue;
        if (i + 2 < t.size() && t[i + 1] == '\'') ++i;
        else return false;
    }
    return true;
}

bool isBlobLiteral(std::string_view t) {
    if (t.size() < 3 || (t[0] != 'x' && t[0] != 'X')) return false;
    std::string_view inner = t.substr(1);
    if (inner.front() != '\'' || inner.back() != '\'' || inner.size() % 2) return false;
    for (std::size_t i = 1; i + 1 < inner.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(inner[i]))) return false;
    return true;
}

// Only plain literals are evaluated for the empty row; other defaults (CURRENT_TIMESTAMP, an
// expression) are left to SQLite at insert time.
bool isLiteral(std::string t) {
    t = trimmed(t);
    while (t.size() >= 2 && t.front() == '(' && t.back() == ')') t = trimmed(t.substr(1, t.size() - 2));
    return isNumberLiteral(t) || isStringLiteral(t) || isBlobLiteral(t) ||
           equalsIgnoringCase(t, "NULL") || equalsIgnoringCase(t, "TRUE") ||
           equalsIgnoringCase(t, "FALSE");
}

Value evaluateDefault(sqlite3* db, const std::string& literal, const ColumnDesc& desc) {
    Statement st;
    if (st.prepare(db, "SELECT " + literal) != SQLITE_OK) return std::monostate{};
    if (sqlite3_step(st.get()) != SQLITE_ROW) return std::monostate{};
    return readValue(st.get(), 0, desc);
}

bool containsWord(const std::string& sql, const char* word) {
    return toUpperAscii(sql).find(word) != std::string::npos;
}

}  // namespace

Status readSchema(sqlite3* db, const std::string& stem, const std::string& label,
                  TableSchema& schema) {
    schema = TableSchema{};
    Statement list;
    int rc = list.prepare(db,
                          "SELECT name, sql FROM sqlite_schema WHERE type = 'table' AND name NOT "
                          "LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
    if (rc != SQLITE_OK) return sqliteFail(db, rc, label + ": cannot read the table structure");
    std::vector<std::pair<std::string, std::string>> tables;
    while ((rc = sqlite3_step(list.get())) == SQLITE_ROW)
        tables.emplace_back(textAt(list.get(), 0), textAt(list.get(), 1));
    if (rc != SQLITE_DONE) return sqliteFail(db, rc, label + ": cannot read the table structure");

    const std::pair<std::string, std::string>* chosen = nullptr;
    for (const auto& t : tables)
        if (equalsIgnoringCase(t.first, stem)) chosen = &t;
    if (!chosen && tables.size() == 1) chosen = &tables[0];
    if (!chosen)
        return Engine::instance().fail(
            kNoSuchTable, 0,
            fitContext(label + (tables.empty() ? ": the file holds no table"
                                               : ": no table named " + stem + " in the file")));
    schema.table = chosen->first;
    const std::string& createSql = chosen->second;
    const bool withoutRowid = containsWord(createSql, "WITHOUT ROWID");

    Statement info;
    rc = info.prepare(db, "SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM "
                          "pragma_table_xinfo(?1)");
    if (rc != SQLITE_OK) return sqliteFail(db, rc, label + ": cannot read the columns");
    sqlite3_bind_text(info.get(), 1, schema.table.c_str(), -1, SQLITE_TRANSIENT);

    std::vector<std::pair<int, int>> pkOrder;  // (pk position, column index)
    std::vector<std::string> declared;
    while ((rc = sqlite3_step(info.get())) == SQLITE_ROW) {
        int hidden = sqlite3_column_int(info.get(), 5);
        if (hidden == 1) continue;
        ColumnDesc desc = columnForDeclaredType(textAt(info.get(), 1));
        desc.name = textAt(info.get(), 0);
        bool notNull = sqlite3_column_int(info.get(), 2) != 0;
        bool hasDefault = sqlite3_column_type(info.get(), 3) != SQLITE_NULL;
        std::string dflt = textAt(info.get(), 3);
        int pk = sqlite3_column_int(info.get(), 4);
        desc.readOnly = hidden == 2 || hidden == 3;
        desc.required = notNull && !hasDefault && !desc.readOnly;
        if (pk > 0) pkOrder.emplace_back(pk, static_cast<int>(schema.columns.size()));
        schema.hasDefault.push_back(hasDefault);
        schema.defaults.push_back(hasDefault && isLiteral(dflt) ? evaluateDefault(db, dflt, desc)
                                                                : Value{});
        schema.autoAssigned.push_back(false);
        declared.push_back(toUpperAscii(trimmed(textAt(info.get(), 1))));
        schema.columns.push_back(std::move(desc));
    }
    if (rc != SQLITE_DONE) return sqliteFail(db, rc, label + ": cannot read the columns");
    if (schema.columns.empty())
        return Engine::instance().fail(kCorruptTable, 0, fitContext(label + ": the table has no columns"));
    std::sort(pkOrder.begin(), pkOrder.end());

    // A single INTEGER primary key of a rowid table is the rowid itself.
    if (pkOrder.size() == 1 && !withoutRowid && declared[static_cast<std::size_t>(pkOrder[0].second)] == "INTEGER") {
        auto c = static_cast<std::size_t>(pkOrder[0].second);
        schema.autoAssigned[c] = true;
        schema.columns[c].required = false;
        if (containsWord(createSql, "AUTOINCREMENT")) {
            schema.columns[c].kind = ColumnKind::AutoInc32;
            schema.columns[c].length = 4;
        }
    }
    for (auto& col : schema.columns)
        if (col.kind == ColumnKind::AutoInc32) col.required = false;

    if (!pkOrder.empty()) {
        // The primary key's own collations order the rows.
        std::vector<std::string> collations(pkOrder.size(), "BINARY");
        Statement idx;
        if (idx.prepare(db, "SELECT name FROM pragma_index_list(?1) WHERE origin = 'pk'") == SQLITE_OK) {
            sqlite3_bind_text(idx.get(), 1, schema.table.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(idx.get()) == SQLITE_ROW) {
                std::string indexName = textAt(idx.get(), 0);
                Statement x;
                if (x.prepare(db, "SELECT seqno, coll FROM pragma_index_xinfo(?1) WHERE key = 1") ==
                    SQLITE_OK) {
                    sqlite3_bind_text(x.get(), 1, indexName.c_str(), -1, SQLITE_TRANSIENT);
                    while (sqlite3_step(x.get()) == SQLITE_ROW) {
                        auto n = static_cast<std::size_t>(sqlite3_column_int(x.get(), 0));
                        if (n < collations.size()) collations[n] = textAt(x.get(), 1);
                    }
                }
            }
        }
        for (std::size_t i = 0; i < pkOrder.size(); ++i) {
            int c = pkOrder[i].second;
            schema.keyExprs.push_back(quoteIdent(schema.columns[static_cast<std::size_t>(c)].name));
            schema.keyColumn.push_back(c);
            schema.keyCollations.push_back(collationNamed(collations[i]));
        }
        return kOk;
    }
    if (withoutRowid)
        return Engine::instance().fail(kCorruptTable, 0, fitContext(label + ": the table has no key"));
    // No primary key: the rowid orders the rows, under a name no column takes.
    for (const char* name : {"rowid", "_rowid_", "oid"}) {
        bool taken = false;
        for (const auto& col : schema.columns) taken = taken || equalsIgnoringCase(col.name, name);
        if (taken) continue;
        schema.keyExprs.push_back(name);
        schema.keyColumn.push_back(-1);
        schema.keyCollations.push_back(Collation::Binary);
        return kOk;
    }
    return Engine::instance().fail(kCorruptTable, 0,
                                   fitContext(label + ": columns hide the table's rowid"));
}

}  // namespace engine::native
