/*
 * Builds news rows from their row numbers alone and stores them in a cached SQLite file and in a
 * PostgreSQL schema. MakeNewsRow is the one source of the values, so both stores hold the same
 * rows for the same size. Each store is made only when missing and appears complete or not at all:
 * the file through a rename, the schema through one transaction. WriteEngineConfig ties both to
 * alias names in a configuration file; it makes missing SQLite files on the way, while the server
 * tables need a call to EnsurePgTable.
 */
#include "news_data.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace bench {

namespace fs = std::filesystem;

namespace {

// Keeps the same eight columns in the same order as kCreatePg: the INSERT and the COPY name no
// columns, so values go in by position.
const char* const kCreateNative =
    "CREATE TABLE quorv (id INTEGER PRIMARY KEY, dato DATE, overskrift VARCHAR(80), "
    "tekst MEMO, mertekst MEMO, bildenavn VARCHAR(60), bildelink VARCHAR(120), "
    "status SMALLINT)";

const char* const kCreatePg =
    "CREATE TABLE quorv (id integer PRIMARY KEY, dato date, overskrift varchar(80), "
    "tekst text, mertekst text, bildenavn varchar(60), bildelink varchar(120), "
    "status smallint)";

// Adding, removing or moving a word changes the generated rows. Words such as "møtet" hold
// two-byte letters, which is why Words has to look where it cuts.
const char* const kWords[] = {
    "avis",    "byen",     "regjeringen", "kommunen", "i dag",   "nye",     "tall",
    "viser",   "at",       "det",         "er",       "flere",   "enn",     "ventet",
    "Oslo",    "Bergen",   "Trondheim",   "valget",   "budsjett", "skolen", "sykehuset",
    "brannen", "politiet", "meldte",      "om",       "en",      "ulykke",  "langs",
    "veien",   "onsdag",   "torsdag",     "fredag",   "styret",  "vedtok",  "planen",
    "for",     "det nye",  "biblioteket", "og",       "havnen",  "sier",    "lederen",
    "til",     "avisen",   "etter",       "møtet",    "med",     "ordføreren", "i kveld",
};
constexpr int kWordCount = sizeof kWords / sizeof kWords[0];

// A small fast generator; the seed is the row number, so rows are the same on every run.
struct Random {
    std::uint64_t state;
    // The shift-and-xor steps can never leave a state of zero; the + 1 gives seed 0 the state 1.
    explicit Random(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint32_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<std::uint32_t>(state >> 11);
    }
};

// Fills out with random words up to length, counted in bytes; length must be at least 1 because
// the first byte is rewritten. With length 40 and an "ø" in bytes 39 and 40, out[40] is a
// continuation byte, so cut steps back to 39 and the whole letter goes.
void Words(Random& rnd, std::size_t length, std::string& out) {
    out.clear();
    while (out.size() < length) {
        if (!out.empty()) out += ' ';
        out += kWords[rnd.next() % kWordCount];
    }
    // Cut at a character boundary: a UTF-8 continuation byte never ends the text.
    std::size_t cut = length;
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
}

std::string IsoDate(std::int64_t offset) {
    // 2000-01-01 plus offset % 9000 days, by the civil-from-days rule.
    std::int64_t z = 10957 + offset % 9000 + 719468;
    // Years are counted from 1 March, which puts the leap day last, in eras of 400 years or 146097
    // days. For offset 1: z = 730426, era = 4, doe = 146038, yoe = 399, doy = 307, mp = 10, so day
    // 2 of month 1; January and February belong to the next calendar year, 399 + 1600 + 1 = 2000,
    // giving 2000-01-02.
    std::int64_t era = z / 146097, doe = z - era * 146097;
    std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    int d = int(doy - (153 * mp + 2) / 5 + 1), m = int(mp < 10 ? mp + 3 : mp - 9);
    int y = int(yoe + era * 400 + (m <= 2));
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

struct Sqlite {
    sqlite3* db = nullptr;
    explicit Sqlite(const std::string& path) {
        if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
    }
    // MakeNativeTable relies on this close coming at the end of its inner block, before the file
    // is synced and renamed. Statements must be finalized by then, or sqlite3_close refuses to
    // close.
    ~Sqlite() { sqlite3_close(db); }
    void exec(const char* sql) const {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db)) + " in: " + sql);
    }
};

void MakeNativeTable(const std::string& path, std::int64_t rows) {
    const auto started = std::chrono::steady_clock::now();
    std::fprintf(stderr, "bench: making %s news rows in %s ...\n", Grouped(rows).c_str(),
                 path.c_str());
    // NativeTableDir checks only whether the final name exists, so an unfinished build must not
    // carry it. What a broken run left behind is removed here and built afresh.
    const std::string building = path + ".building";
    fs::remove(building);
    {
        Sqlite file(building);
        // Without a journal or syncing the load is fast, but a crash can ruin the file. That is
        // bearable only because it still has its temporary name.
        file.exec("PRAGMA journal_mode=OFF");
        file.exec("PRAGMA synchronous=OFF");
        file.exec(kCreateNative);
        // One transaction for the whole load; otherwise each INSERT would commit by itself.
        file.exec("BEGIN");
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(file.db, "INSERT INTO quorv VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1,
                           &insert, nullptr);
        NewsRow row;
        for (std::int64_t i = 1; i <= rows; ++i) {
            MakeNewsRow(i, row);
            sqlite3_bind_int64(insert, 1, row.id);
            // SQLITE_STATIC makes SQLite read the string in place, so row must stay unchanged
            // until the step is done. The next MakeNewsRow call comes only after the reset.
            sqlite3_bind_text(insert, 2, row.dato.data(), int(row.dato.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, row.overskrift.data(), int(row.overskrift.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, row.tekst.data(), int(row.tekst.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, row.mertekst.data(), int(row.mertekst.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(insert, 6, row.bildenavn.data(), int(row.bildenavn.size()),
                              SQLITE_STATIC);
            sqlite3_bind_text(insert, 7, row.bildelink.data(), int(row.bildelink.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int(insert, 8, row.status);
            if (sqlite3_step(insert) != SQLITE_DONE) {
                // The message is copied first, since finalizing the statement may replace it.
                std::string error = sqlite3_errmsg(file.db);
                sqlite3_finalize(insert);
                throw std::runtime_error("insert failed: " + error);
            }
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        file.exec("COMMIT");
    }
    // On disk before first use, so that the first post does not pay for writing the file.
    if (int fd = ::open(building.c_str(), O_RDONLY); fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    fs::rename(building, path);  // a file under the final name is always complete
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::fprintf(stderr, "bench: made in %.1f s\n", seconds);
}

struct PgConn {
    PGconn* conn = nullptr;
    // Does not throw on failure: callers must ask ok() first, and conn stays usable for
    // PQerrorMessage. The two arrays run in parallel up to their null ends, and an empty value,
    // such as an unset port, makes libpq use its default.
    explicit PgConn(const PgServer& s) {
        const char* keys[] = {"host", "port", "dbname", "user", "password", "client_encoding",
                              nullptr};
        const char* vals[] = {s.host.c_str(), s.port.c_str(), s.db.c_str(), s.user.c_str(),
                              s.password.c_str(), "UTF8", nullptr};
        conn = PQconnectdbParams(keys, vals, 0);
    }
    ~PgConn() { PQfinish(conn); }
    bool ok() const { return PQstatus(conn) == CONNECTION_OK; }
    // want is the status that counts as success; COPY ... FROM STDIN answers PGRES_COPY_IN instead
    // of PGRES_COMMAND_OK.
    bool exec(const std::string& sql, ExecStatusType want = PGRES_COMMAND_OK) const {
        PGresult* r = PQexec(conn, sql.c_str());
        bool good = PQresultStatus(r) == want;
        if (!good) std::fprintf(stderr, "bench: %s in: %s\n", PQerrorMessage(conn), sql.c_str());
        PQclear(r);
        return good;
    }
};

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

// Lengths and words come from one generator, so the order of these calls is part of the result:
// swapping two of them changes the texts of every row. The headline gets 40 to 60 bytes, which
// fits its 80-character column.
void MakeNewsRow(std::int64_t id, NewsRow& row) {
    Random rnd(static_cast<std::uint64_t>(id));
    row.id = id;
    row.dato = IsoDate(id);
    Words(rnd, 40 + rnd.next() % 21, row.overskrift);
    Words(rnd, 350 + rnd.next() % 101, row.tekst);
    Words(rnd, 700 + rnd.next() % 201, row.mertekst);
    row.bildenavn = "bilde" + std::to_string(id) + ".jpg";
    // Spreads the links over 97 directories; row 98 lands in directory 1.
    row.bildelink = "https://bilder.example.org/arkiv/" + std::to_string(id % 97) + "/" +
                    row.bildenavn;
    row.status = int(id % 2);
}

std::string Grouped(std::int64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the number of digits still to come is a multiple of three: for
        // 1234567 at i = 1 (six left) and i = 4 (three left).
        if (i && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string DataDirectory() {
    std::string dir = Env("QUORVER_BENCH_DATA");
    if (dir.empty()) dir = (fs::temp_directory_path() / "quorver-bench-data").string();
    fs::create_directories(dir);
    return dir;
}

std::string NativeTableDir(std::int64_t rows) {
    // The version in the name changes whenever the generated rows change.
    const std::string dir = DataDirectory() + "/news-v2-" + std::to_string(rows);
    fs::create_directories(dir);
    const std::string file = dir + "/quorv.db";
    // Only the first call for a size pays for the build; later calls and later runs find the file.
    if (!fs::exists(file)) MakeNativeTable(file, rows);
    return dir;
}

std::string NativeTableFile(std::int64_t rows) { return NativeTableDir(rows) + "/quorv.db"; }

bool TestServer(PgServer& server) {
    server = {Env("QUORVER_TEST_PG_HOST"), Env("QUORVER_TEST_PG_PORT"), Env("QUORVER_TEST_PG_DB"),
              Env("QUORVER_TEST_PG_USER"), Env("QUORVER_TEST_PG_PASSWORD")};
    // Port and password may stay empty; the other three are required.
    return !server.host.empty() && !server.db.empty() && !server.user.empty();
}

std::string PgSchema(std::int64_t rows) { return "news" + std::to_string(rows); }

// On an early return the PgConn destructor closes the connection, and the server rolls back the
// open transaction, so no half-filled schema stays behind.
bool EnsurePgTable(const PgServer& server, std::int64_t rows) {
    PgConn pg(server);
    if (!pg.ok()) {
        std::fprintf(stderr, "bench: no server: %s\n", PQerrorMessage(pg.conn));
        return false;
    }
    const std::string schema = PgSchema(rows);
    {
        const char* params[] = {schema.c_str()};
        PGresult* r = PQexecParams(pg.conn, "SELECT 1 FROM pg_namespace WHERE nspname = $1", 1,
                                   nullptr, params, nullptr, nullptr, 0);
        const bool exists = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1;
        PQclear(r);
        // The schema, its table and the rows are committed together, so finding the schema is
        // enough to know that the rows are there.
        if (exists) return true;
    }
    std::fprintf(stderr, "bench: making %s news rows on the server ...\n", Grouped(rows).c_str());
    // schema is made of digits and letters only, so it can stand in the statement text.
    if (!pg.exec("BEGIN") || !pg.exec("CREATE SCHEMA " + schema) ||
        !pg.exec("SET LOCAL search_path = " + schema) || !pg.exec(kCreatePg) ||
        !pg.exec("COPY quorv FROM STDIN", PGRES_COPY_IN))
        return false;
    NewsRow row;
    std::string buffer;
    for (std::int64_t i = 1; i <= rows; ++i) {
        MakeNewsRow(i, row);
        // The generated texts hold no tab, newline or backslash.
        buffer += std::to_string(row.id) + '\t' + row.dato + '\t' + row.overskrift + '\t' +
                  row.tekst + '\t' + row.mertekst + '\t' + row.bildenavn + '\t' + row.bildelink +
                  '\t' + std::to_string(row.status) + '\n';
        // Sends in pieces of about 1 MiB to bound the memory used; the last row sends whatever is
        // left.
        if (buffer.size() > (1 << 20) || i == rows) {
            if (PQputCopyData(pg.conn, buffer.data(), int(buffer.size())) != 1) return false;
            buffer.clear();
        }
    }
    if (PQputCopyEnd(pg.conn, nullptr) != 1) return false;
    // The outcome of the COPY arrives as a separate result. The results must then be read until
    // null, or libpq would not accept the COMMIT.
    PGresult* r = PQgetResult(pg.conn);
    const bool copied = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!copied) std::fprintf(stderr, "bench: copy failed: %s\n", PQerrorMessage(pg.conn));
    PQclear(r);
    while ((r = PQgetResult(pg.conn))) PQclear(r);
    // SET LOCAL ended with the transaction, so ANALYZE has to name the schema itself.
    return copied && pg.exec("COMMIT") && pg.exec("ANALYZE " + schema + ".quorv");
}

std::string NativeAlias(std::int64_t rows) { return "News" + std::to_string(rows); }
std::string PgAlias(std::int64_t rows) { return "NewsPg" + std::to_string(rows); }

void WriteEngineConfig() {
    // A filled path marks the work as done, so repeated calls in one process keep the same file.
    static std::string path;
    if (!path.empty()) return;
    std::string dir = (fs::temp_directory_path() / "quorver-bench-XXXXXX").string();
    // mkdtemp replaces the X characters inside dir itself, so the path is put together only
    // afterwards.
    if (!mkdtemp(dir.data())) throw std::runtime_error("mkdtemp failed");
    path = dir + "/engine.ini";
    std::ofstream ini(path);
    // NativeTableDir makes missing tables, so the first call can take as long as building every
    // size.
    for (std::int64_t rows : kSizes)
        ini << "[" << NativeAlias(rows) << "]\nTYPE=STANDARD\nPATH=" << NativeTableDir(rows)
            << "\n\n";
    PgServer server;
    if (TestServer(server)) {
        for (std::int64_t rows : kSizes)
            ini << "[" << PgAlias(rows) << "]\nTYPE=POSTGRES\nHOST=" << server.host
                << "\nPORT=" << server.port << "\nDATABASE NAME=" << server.db
                << "\nSCHEMA=" << PgSchema(rows) << "\nUSER NAME=" << server.user << "\n\n";
    }
    // Closing flushes the text, so the file is whole before the variable points to it.
    ini.close();
    setenv("QUORVER_ENGINE_CONFIG", path.c_str(), 1);
    // Registered after path was constructed, so it runs before path is destroyed and can still
    // read it.
    std::atexit([] {
        std::error_code ignored;
        fs::remove_all(fs::path(path).parent_path(), ignored);
    });
}

}  // namespace bench
