/*
 * Opens a PostgreSQL database from an alias's parameters and turns its tables into cursors.
 * openDatabase makes one connection, sets its date style and hands it to a PgDatabase. openTable
 * then reads the system catalogs through describe and passes the resulting TableInfo to a new
 * PgCursor. The connection is held by shared_ptr, so a cursor can outlive the database object that
 * opened it. A nonzero Status stops the work at once and goes back to the caller.
 */
#include "engine/pg/pg_driver.h"

#include <algorithm>

#include "engine/pg/pg_cursor.h"
#include "engine/pg/pg_values.h"
#include "engine/text_util.h"

namespace engine::pg {

namespace {

// The fallback applies only when the parameter is absent; one that is present but empty comes back
// empty.
std::string param(const AliasInfo& alias, const char* name, const char* fallback = "") {
    const std::string* v = findParam(alias.params, name);
    return v ? *v : fallback;
}

class PgDatabase : public Database {
public:
    PgDatabase(std::shared_ptr<Connection> conn, std::string schema)
        : conn_(std::move(conn)), schema_(std::move(schema)) {}

    bool isServer() const override { return true; }

    Status openTable(const std::string& name, const std::string&, int, OpenMode mode, ShareMode,
                     std::unique_ptr<Cursor>& cursor) override {
        TableInfo info;
        if (Status s = describe(name, info)) return s;
        // canWrite needs the UPDATE, INSERT and DELETE privileges together, so a table lacking one
        // of them can still be opened in the other modes but not for ReadWrite.
        if (mode == OpenMode::ReadWrite && !info.canWrite)
            return Engine::instance().fail(kTableReadOnly, 0, name);
        cursor = std::make_unique<PgCursor>(conn_, std::move(info), mode);
        return kOk;
    }

private:
    Status describe(const std::string& name, TableInfo& info) {
        // An exact match sorts first because true orders above false: with both "Items" and
        // "items" in the schema, the name "Items" takes the former. Only ordinary and partitioned
        // tables are looked for, so a view ends as kNoSuchTable.
        Result r;
        // The name as given, else folded to lower case as an unquoted identifier would be.
        if (Status s = conn_->exec(
                "SELECT c.oid, has_table_privilege(c.oid, 'SELECT'),"
                " has_table_privilege(c.oid, 'UPDATE') AND has_table_privilege(c.oid, 'INSERT')"
                " AND has_table_privilege(c.oid, 'DELETE'), c.relname = $2"
                " FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                " WHERE n.nspname = $1 AND c.relkind IN ('r', 'p')"
                " AND (c.relname = $2 OR c.relname = lower($2)) ORDER BY 4 DESC LIMIT 1",
                {schema_, name}, r))
            return s;
        if (r.rows() == 0) return Engine::instance().fail(kNoSuchTable, 0, fitContext("Table: " + name));
        // 42501 is PostgreSQL's SQLSTATE for insufficient privilege, in the numeric form
        // sqlStateCode gives to an all-digit code.
        if (r.text(0, 1) != "t")
            return Engine::instance().fail(kServerError, 42501,
                                           fitContext("permission denied for table " + name));
        info.oid = static_cast<std::uint32_t>(std::stoul(r.text(0, 0)));
        info.canWrite = r.text(0, 2) == "t";
        const std::string oid = r.text(0, 0);

        Result cols;
        if (Status s = conn_->exec(
                "SELECT a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull,"
                " a.atthasdef, a.attidentity <> '' OR a.attgenerated <> '',"
                " has_column_privilege($1::oid, a.attnum, 'UPDATE'), a.attnum,"
                " pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%'"
                " FROM pg_attribute a LEFT JOIN pg_attrdef d"
                " ON d.adrelid = a.attrelid AND d.adnum = a.attnum"
                " WHERE a.attrelid = $1::oid AND a.attnum > 0 AND NOT a.attisdropped"
                " ORDER BY a.attnum",
                {oid}, cols))
            return s;
        // Parallel to info.columns. Dropped columns leave gaps in attnum, so a key column's
        // position has to be searched for: with attnums 1 and 3 left, key attnum 3 is index 1.
        std::vector<std::string> attnums;
        for (int i = 0; i < cols.rows(); ++i) {
            ColumnDesc c = describeType(cols.text(i, 1));
            c.name = cols.text(i, 0);
            const bool notNull = cols.text(i, 2) == "t";
            const bool hasDefault = cols.text(i, 3) == "t";
            const bool generated = cols.text(i, 4) == "t";
            const bool serial = cols.text(i, 7) == "t";
            // Only 32-bit columns change kind here; a bigint filled from a sequence stays Int64.
            if ((generated || serial) && c.kind == ColumnKind::Int32) c.kind = ColumnKind::AutoInc32;
            // A NOT NULL column that the server can fill by itself is not demanded from the user.
            c.required = notNull && !hasDefault && !generated;
            c.readOnly = cols.text(i, 5) != "t";
            info.columns.push_back(c);
            info.types.push_back(cols.text(i, 1));
            attnums.push_back(cols.text(i, 6));
        }

        Result key;
        if (Status s = conn_->exec(
                "SELECT unnest(i.indkey)::int FROM pg_index i"
                " WHERE i.indrelid = $1::oid AND i.indisprimary",
                {oid}, key))
            return s;
        for (int i = 0; i < key.rows(); ++i) {
            const auto at = std::find(attnums.begin(), attnums.end(), key.text(i, 0));
            if (at != attnums.end()) info.keyColumns.push_back(static_cast<int>(at - attnums.begin()));
        }
        // Quoting makes the name case-sensitive, so it must be spelled as the row that matched:
        // "Items" found only through folding becomes "items".
        info.qualifiedName = Connection::quoteIdent(schema_) + "." +
                             Connection::quoteIdent(r.text(0, 3) == "t" ? name : toLower(name));
        return kOk;
    }

    static std::string toLower(std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return s;
    }

    std::shared_ptr<Connection> conn_;
    std::string schema_;
};

}  // namespace

Status openDatabase(const AliasInfo& alias, const std::optional<std::string>& overrideUser,
                    const std::string& password, std::unique_ptr<Database>& db) {
    // A given override wins even when it is empty.
    const std::string user = overrideUser ? *overrideUser : param(alias, "USER NAME");
    std::vector<std::pair<std::string, std::string>> keywords = {
        {"host", param(alias, "HOST", "localhost")},
        {"port", param(alias, "PORT", "5432")},
        {"dbname", param(alias, "DATABASE NAME", param(alias, "DATABASE").c_str())},
        {"user", user},
        // The password comes from the login alone: never from a password file or the
        // environment, which libpq would otherwise consult.
        {"password", password},
        {"passfile", "/dev/null"},
        {"application_name", "quorver"},
        {"client_encoding", "UTF8"},
        {"connect_timeout", "10"},
    };
    std::shared_ptr<Connection> conn;
    const Status s = Connection::connect(keywords, conn);
    // Runs before the status is tested, so the copy in keywords is overwritten after a failed
    // connect too.
    for (auto& [k, v] : keywords)
        if (k == "password") std::fill(v.begin(), v.end(), '\0');
    if (s) return s;
    Result r;
    // parseDate reads year-month-day, so this must succeed before any table is read; on failure db
    // is left untouched.
    if (Status st = conn->exec("SET datestyle TO ISO, YMD", {}, r)) return st;
    db = std::make_unique<PgDatabase>(std::move(conn), param(alias, "SCHEMA", "public"));
    return kOk;
}

}  // namespace engine::pg
