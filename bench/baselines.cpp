/*
 * Reads the quorv table straight through the SQLite and libpq C interfaces, one row per benchmark
 * iteration. A sum drawn from the row's columns goes to DoNotOptimize, so the reads cannot be
 * dropped. The two keyed loops start after id rows * 9 / 10 and return there from time to time,
 * which keeps them in one stretch of the table.
 */
#include "baselines.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <string>

#include "news_data.h"

namespace bench {

namespace {

constexpr int kSpan = 64;  // steps between two repositionings

// id must stay first, since the keyed loops take their next key from column 0, and the column
// loops count on eight names.
const char* const kColumns = "id, dato, overskrift, tekst, mertekst, bildenavn, bildelink, status";

struct BareSqlite {
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    BareSqlite(std::int64_t rows, const std::string& sql) {
        sqlite3_open_v2(NativeTableFile(rows).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
    }
    ~BareSqlite() {
        // The statement goes first, because sqlite3_close refuses a connection that still has one.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
};

// What a reader of a row must touch at least: every column's value.
std::size_t TouchColumns(sqlite3_stmt* stmt) {
    std::size_t bytes = 0;
    for (int c = 0; c < 8; ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER)
            bytes += std::size_t(sqlite3_column_int64(stmt, c));
        else
            bytes += std::size_t(sqlite3_column_bytes(stmt, c)) + *sqlite3_column_text(stmt, c);
    }
    return bytes;
}

}  // namespace

void BareSequentialStep(benchmark::State& state, std::int64_t rows) {
    BareSqlite bare(rows, std::string("SELECT ") + kColumns + " FROM quorv ORDER BY id");
    for (auto _ : state) {
        if (sqlite3_step(bare.stmt) != SQLITE_ROW) {
            // Past the last row the statement is rewound to the first, so this iteration has a row
            // to read too.
            sqlite3_reset(bare.stmt);
            sqlite3_step(bare.stmt);
        }
        benchmark::DoNotOptimize(TouchColumns(bare.stmt));
    }
}

void BareKeyedStep(benchmark::State& state, std::int64_t rows) {
    BareSqlite bare(rows, std::string("SELECT ") + kColumns +
                              " FROM quorv WHERE id > ?1 ORDER BY id LIMIT 1");
    const std::int64_t start = rows * 9 / 10;
    std::int64_t key = start;
    for (auto _ : state) {
        sqlite3_bind_int64(bare.stmt, 1, key);
        if (sqlite3_step(bare.stmt) == SQLITE_ROW) {
            benchmark::DoNotOptimize(TouchColumns(bare.stmt));
            key = sqlite3_column_int64(bare.stmt, 0);
        }
        // The reset comes after the key is read, as it ends the current row, and before the next
        // bind, which SQLite rejects on a running statement.
        sqlite3_reset(bare.stmt);
        // With 1000 rows start is 900, so a key of 964 sends the next search back to 900.
        if (key >= start + kSpan) key = start;
    }
}

void BareLibpqFetch(benchmark::State& state, std::int64_t rows) {
    PgServer s;
    TestServer(s);
    const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
    const char* vals[] = {s.host.c_str(), s.port.c_str(), s.db.c_str(), s.user.c_str(),
                          s.password.c_str(), nullptr};
    PGconn* conn = PQconnectdbParams(keys, vals, 0);
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is used before PQfinish, which a failed
        // connection needs as well.
        state.SkipWithError(PQerrorMessage(conn));
        PQfinish(conn);
        return;
    }
    const std::string sql = std::string("SELECT ") + kColumns + " FROM " + PgSchema(rows) +
                            ".quorv WHERE id > $1 ORDER BY id LIMIT 64";
    PQclear(PQprepare(conn, "batch", sql.c_str(), 1, nullptr));
    const std::int64_t start = rows * 9 / 10;
    std::int64_t key = start;
    PGresult* result = nullptr;
    int next = 0;
    for (auto _ : state) {
        if (!result || next >= PQntuples(result)) {
            PQclear(result);
            if (key >= start + 1000) key = start;
            const std::string param = std::to_string(key);
            const char* params[] = {param.c_str()};
            result = PQexecPrepared(conn, "batch", 1, params, nullptr, nullptr, 0);
            next = 0;
            // With 1000 rows and gapless ids, the batches after 900 hold 64 and 36 rows and the
            // third is empty, so the fetch is repeated from 900. An empty batch at start itself is
            // not retried and ends the benchmark below.
            if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 0 &&
                key != start) {
                // The end of the table: on again from the start row.
                PQclear(result);
                key = start;
                const std::string again = std::to_string(key);
                const char* restart[] = {again.c_str()};
                result = PQexecPrepared(conn, "batch", 1, restart, nullptr, nullptr, 0);
            }
            if (PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) == 0) {
                state.SkipWithError("fetch failed");
                break;
            }
        }
        std::size_t bytes = 0;
        for (int c = 0; c < 8; ++c) bytes += std::size_t(PQgetlength(result, next, c));
        benchmark::DoNotOptimize(bytes);
        // The last id read becomes the lower bound of the next batch.
        key = std::stoll(PQgetvalue(result, next, 0));
        ++next;
    }
    PQclear(result);
    PQfinish(conn);
}

}  // namespace bench
