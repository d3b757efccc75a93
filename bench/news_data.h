// Test data for the benchmarks: news tables "quorv" of a given number of rows with realistic
// field sizes, as SQLite files in a cache directory and as tables on a PostgreSQL server.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// The sizes every figure is measured at.
inline const std::vector<std::int64_t> kSizes = {1000, 1000000};

// One generated news row; the same row number always gives the same values.
struct NewsRow {
    std::int64_t id = 0;
    std::string dato;        // ISO date
    std::string overskrift;  // ~50 characters
    std::string tekst;       // ~400 characters
    std::string mertekst;    // ~800 characters
    std::string bildenavn;
    std::string bildelink;
    int status = 0;
};
void MakeNewsRow(std::int64_t id, NewsRow& row);

// The directory that holds the cached table files: $QUORVER_BENCH_DATA, else
// $TMPDIR/quorver-bench-data. Made when missing.
std::string DataDirectory();

// The alias directory of the native table of that size: <data dir>/news-<rows>, holding
// quorv.db. The file is made (in one transaction, through one prepared statement) when it
// is missing or incomplete, and kept for later runs.
std::string NativeTableDir(std::int64_t rows);
// Path of the table file in NativeTableDir(rows).
std::string NativeTableFile(std::int64_t rows);

// The test server from QUORVER_TEST_PG_HOST, _PORT, _DB, _USER, _PASSWORD.
struct PgServer {
    std::string host, port, db, user, password;
};
// false when the variables are not set.
bool TestServer(PgServer& server);
// Schema "news<rows>" on the server with table quorv of that size; made when missing.
// false (with a message on stderr) when the server cannot be reached.
bool EnsurePgTable(const PgServer& server, std::int64_t rows);
std::string PgSchema(std::int64_t rows);

// Writes an engine configuration with one alias per size: "News<rows>" (native) and, when a
// test server is set, "NewsPg<rows>"; points QUORVER_ENGINE_CONFIG at it.
void WriteEngineConfig();
std::string NativeAlias(std::int64_t rows);
std::string PgAlias(std::int64_t rows);

// "1,000" and so on.
std::string Grouped(std::int64_t n);

}  // namespace bench
