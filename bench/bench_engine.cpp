// The engine's cursor on a news table of 1,000 and of 1,000,000 rows, each figure beside a
// bare SQLite statement (and a bare libpq fetch on the server) reading the same rows.
#include <map>
#include <memory>

#include "baselines.h"
#include "bench_common.h"

namespace bench {
namespace {

using engine::Cursor;
using engine::Database;
using engine::Engine;
using engine::Row;
using engine::Status;

constexpr int kSpan = 64;  // steps between two repositionings

// ---- the engine -----------------------------------------------------------------------------

struct Opened {
    std::unique_ptr<Database> db;
    std::unique_ptr<Cursor> cursor;
};

std::string PgPassword() {
    PgServer server;
    return TestServer(server) ? server.password : std::string();
}

Status OpenDatabase(const std::string& alias, std::unique_ptr<Database>& db) {
    Engine& eng = Engine::instance();
    if (Status s = eng.start()) return s;
    return eng.openDatabase(alias, engine::OpenMode::ReadWrite, engine::ShareMode::Shared,
                            PgPassword(), std::nullopt, db);
}

Status OpenCursor(Database& db, std::unique_ptr<Cursor>& cursor) {
    return db.openTable("quorv", "", 0, engine::OpenMode::ReadWrite, engine::ShareMode::Shared,
                        cursor);
}

// One open cursor per alias, kept for the run.
Opened* Table(benchmark::State& state, const std::string& alias) {
    static std::map<std::string, Opened> opened;
    Opened& o = opened[alias];
    if (!o.cursor) {
        if (Failed(state, OpenDatabase(alias, o.db), "open database")) return nullptr;
        if (Failed(state, OpenCursor(*o.db, o.cursor), "open table")) return nullptr;
    }
    return &o;
}

// The bookmark of the row at fraction permille/1000 of the table; found once per alias
// (walking from the nearer end when the cursor does not number its rows).
std::string BookmarkAt(benchmark::State& state, Cursor& cursor, const std::string& alias,
                       std::int64_t rows, int permille) {
    static std::map<std::pair<std::string, int>, std::string> found;
    auto& bookmark = found[{alias, permille}];
    if (!bookmark.empty()) return bookmark;
    const std::int64_t seq = std::max<std::int64_t>(1, rows * permille / 1000);
    Row row;
    if (cursor.props().numbering == engine::Numbering::Sequence) {
        if (Failed(state, cursor.setToSeqNo(seq), "jump") ||
            Failed(state, cursor.getRecord(row), "read"))
            return {};
    } else if (seq <= rows / 2) {
        cursor.setToBegin();
        for (std::int64_t i = 0; i < seq; ++i)
            if (Failed(state, cursor.getNext(row), "walk")) return {};
    } else {
        cursor.setToEnd();
        for (std::int64_t i = rows; i >= seq; --i)
            if (Failed(state, cursor.getPrior(row), "walk")) return {};
    }
    bookmark = row.bookmark;
    return bookmark;
}

// Steps forward (or backward) from the row at permille of the table; every kSpan steps the
// cursor goes back to that row, outside the timing.
void Steps(benchmark::State& state, const std::string& alias, std::int64_t rows, int permille,
           bool forward) {
    Opened* t = Table(state, alias);
    if (!t) return;
    Cursor& c = *t->cursor;
    const std::string bookmark = BookmarkAt(state, c, alias, rows, permille);
    if (bookmark.empty()) return;
    Row row;
    int left = 0;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            c.setToBookmark(bookmark);
            c.getRecord(row);
            left = kSpan;
            state.ResumeTiming();
        }
        if (Failed(state, forward ? c.getNext(row) : c.getPrior(row), "step")) break;
        --left;
    }
}

void Open(benchmark::State& state, const std::string& alias) {
    std::unique_ptr<Database> db;
    if (Failed(state, OpenDatabase(alias, db), "open database")) return;
    for (auto _ : state) {
        std::unique_ptr<Cursor> cursor;
        if (Failed(state, OpenCursor(*db, cursor), "open table")) break;
        Row row;
        if (Failed(state, cursor->getNext(row), "first row")) break;
    }
}

// Opening and reading the last row, as a program does that starts at the end.
void OpenLast(benchmark::State& state, const std::string& alias) {
    std::unique_ptr<Database> db;
    if (Failed(state, OpenDatabase(alias, db), "open database")) return;
    for (auto _ : state) {
        std::unique_ptr<Cursor> cursor;
        if (Failed(state, OpenCursor(*db, cursor), "open table")) break;
        Row row;
        if (Failed(state, cursor->setToEnd(), "end") ||
            Failed(state, cursor->getPrior(row), "last row"))
            break;
    }
}

void First(benchmark::State& state, const std::string& alias) {
    Opened* t = Table(state, alias);
    if (!t) return;
    Row row;
    for (auto _ : state) {
        t->cursor->setToBegin();
        if (Failed(state, t->cursor->getNext(row), "first")) break;
    }
}

// Last once the count is known (the first after opening counts the rows: OpenLast).
void Last(benchmark::State& state, const std::string& alias) {
    Opened* t = Table(state, alias);
    if (!t) return;
    Row row;
    t->cursor->setToEnd();
    if (Failed(state, t->cursor->getPrior(row), "last")) return;
    for (auto _ : state) {
        t->cursor->setToEnd();
        if (Failed(state, t->cursor->getPrior(row), "last")) break;
    }
}

void JumpMiddle(benchmark::State& state, const std::string& alias, std::int64_t rows) {
    Opened* t = Table(state, alias);
    if (!t) return;
    Row row;
    for (auto _ : state) {
        if (Failed(state, t->cursor->setToSeqNo(rows / 2), "jump") ||
            Failed(state, t->cursor->getRecord(row), "read"))
            break;
    }
}

// The count as the first caller after a change pays it, and as every later caller gets it.
void Count(benchmark::State& state, const std::string& alias, bool kept) {
    Opened* t = Table(state, alias);
    if (!t) return;
    std::int64_t count = 0;
    for (auto _ : state) {
        if (!kept) t->cursor->forceReread();
        if (Failed(state, t->cursor->recordCount(count), "count")) break;
    }
    state.counters["rows"] = double(count);
}

// Edit and post of one field of the middle row: read under the lock, write back, commit.
void Post(benchmark::State& state, const std::string& alias, std::int64_t rows) {
    Opened* t = Table(state, alias);
    if (!t) return;
    Cursor& c = *t->cursor;
    const std::string bookmark = BookmarkAt(state, c, alias, rows, 500);
    if (bookmark.empty()) return;
    std::size_t statusColumn = 0;
    while (statusColumn < c.columns().size() && c.columns()[statusColumn].name != "status")
        ++statusColumn;
    std::vector<bool> changed(c.columns().size(), false);
    changed[statusColumn] = true;
    Row original, updated;
    for (auto _ : state) {
        if (Failed(state, c.setToBookmark(bookmark), "position") ||
            Failed(state, c.getRecordLocked(original), "edit"))
            break;
        updated = original;
        auto* status = std::get_if<std::int64_t>(&updated.values[statusColumn]);
        updated.values[statusColumn] = std::int64_t(status && *status ? 0 : 1);
        if (Failed(state, c.modifyRecord(original, updated, changed), "post")) break;
    }
}

// ---- registration ---------------------------------------------------------------------------

void RegisterDriver(const std::string& group, bool numbered,
                    const std::function<std::string(std::int64_t)>& alias) {
    auto with = [&](const std::string& figure, auto body) {
        RegisterSized(group, figure, [alias, body](benchmark::State& st, std::int64_t rows) {
            body(st, alias(rows), rows);
        });
    };
    using S = benchmark::State;
    using A = const std::string&;
    with("next@1%", [](S& st, A a, std::int64_t r) { Steps(st, a, r, 10, true); });
    with("next@90%", [](S& st, A a, std::int64_t r) { Steps(st, a, r, 900, true); });
    with("prior@90%", [](S& st, A a, std::int64_t r) { Steps(st, a, r, 900, false); });
    with("open", [](S& st, A a, std::int64_t) { Open(st, a); });
    with("open+last", [](S& st, A a, std::int64_t) { OpenLast(st, a); });
    with("first", [](S& st, A a, std::int64_t) { First(st, a); });
    with("last", [](S& st, A a, std::int64_t) { Last(st, a); });
    if (numbered) with("jump-middle", [](S& st, A a, std::int64_t r) { JumpMiddle(st, a, r); });
    with("count", [](S& st, A a, std::int64_t) { Count(st, a, false); });
    with("count-kept", [](S& st, A a, std::int64_t) { Count(st, a, true); });
    with("post", [](S& st, A a, std::int64_t r) { Post(st, a, r); });
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    WriteEngineConfig();  // makes the native tables when missing
    RegisterSized("bare.sqlite", "step", BareSequentialStep);
    RegisterSized("bare.sqlite", "keyed-step", BareKeyedStep);
    RegisterDriver("engine.native", true, NativeAlias);
    PgServer server;
    if (TestServer(server)) {
        bool ready = true;
        for (std::int64_t rows : kSizes) ready = ready && EnsurePgTable(server, rows);
        if (ready) {
            RegisterSized("bare.libpq", "fetch", BareLibpqFetch);
            RegisterDriver("engine.pg", false, PgAlias);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
