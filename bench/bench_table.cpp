// The data layer's table (row window of a screenful, notices to a data link) on news tables
// of 1,000 and 1,000,000 rows, beside a bare SQLite statement reading the same rows; and the
// peak memory of a process that walks the whole table.
#include <map>

#include "baselines.h"
#include "bench_common.h"
#include "data/field.h"
#include "peak_memory.h"
#include "table_setup.h"

namespace bench {
namespace {

constexpr int kSpan = 64;  // steps between two repositionings

// Tables kept open for the run; freed before the data layer finalises.
std::map<std::string, std::unique_ptr<OpenTable>> g_tables;

OpenTable* Table(benchmark::State& state, const std::string& alias) {
    auto& t = g_tables[alias];
    if (!t) {
        try {
            t = MakeTable(alias);
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            t.reset();
            return nullptr;
        }
    }
    return t.get();
}

// Runs body, ending the benchmark with the message of an exception.
template <typename F>
bool Guarded(benchmark::State& state, F&& body) {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
}

// Puts the current row at permille of the table, on the window's last line (forward) or
// its first line (backward), so that every further step reads one row.
void PlaceAtEdge(data::TTable& table, std::int64_t rows, int permille, bool forward) {
    if (table.IsSequenced()) {
        table.MoveToRecNo(int(std::max<std::int64_t>(1, rows * permille / 1000)));
    } else if (permille < 500) {
        table.First();
        table.MoveBy(int(rows * permille / 1000));
    } else {
        table.Last();
        table.MoveBy(-int(rows - rows * permille / 1000));
    }
    table.MoveBy(forward ? kScreenRows : -kScreenRows);
}

void StepPastWindow(benchmark::State& state, const std::string& alias, std::int64_t rows,
                    int permille, bool forward) {
    OpenTable* t = Table(state, alias);
    if (!t) return;
    data::TTable& table = *t->table;
    // A table that does not number its rows is placed by walking, so it is placed again
    // only at the end of the rows ahead.
    const bool numbered = table.IsSequenced();
    bool placed = false;
    int left = 0;
    for (auto _ : state) {
        if (!placed || (numbered && left == 0) || (forward ? table.Eof() : table.Bof())) {
            state.PauseTiming();
            PlaceAtEdge(table, rows, permille, forward);
            placed = true;
            left = kSpan;
            state.ResumeTiming();
        }
        if (!Guarded(state, [&] { table.MoveBy(forward ? 1 : -1); })) break;
        --left;
    }
}

// Moves between two lines of the window: nothing is read from the engine.
void StepInsideWindow(benchmark::State& state, const std::string& alias) {
    OpenTable* t = Table(state, alias);
    if (!t) return;
    data::TTable& table = *t->table;
    table.First();
    int direction = 1;
    for (auto _ : state) {
        if (!Guarded(state, [&] { table.MoveBy(direction); })) break;
        direction = -direction;
    }
}

void Open(benchmark::State& state, const std::string& alias) {
    for (auto _ : state) {
        if (!Guarded(state, [&] { MakeTable(alias); })) break;
    }
}

void OpenLast(benchmark::State& state, const std::string& alias) {
    for (auto _ : state) {
        if (!Guarded(state, [&] { MakeTable(alias)->table->Last(); })) break;
    }
}

void First(benchmark::State& state, const std::string& alias) {
    OpenTable* t = Table(state, alias);
    if (!t) return;
    for (auto _ : state)
        if (!Guarded(state, [&] { t->table->First(); })) break;
}

// Last once the count is known (the first last after opening counts the rows: OpenLast).
void Last(benchmark::State& state, const std::string& alias) {
    OpenTable* t = Table(state, alias);
    if (!t || !Guarded(state, [&] { t->table->Last(); })) return;
    for (auto _ : state)
        if (!Guarded(state, [&] { t->table->Last(); })) break;
}

void JumpMiddle(benchmark::State& state, const std::string& alias, std::int64_t rows) {
    OpenTable* t = Table(state, alias);
    if (!t) return;
    if (!t->table->IsSequenced()) {
        state.SkipWithError("the table does not number its rows");
        return;
    }
    int target = int(rows / 2);
    for (auto _ : state) {
        if (!Guarded(state, [&] { t->table->MoveToRecNo(target); })) break;
        target = target == int(rows / 2) ? target + 1 : int(rows / 2);
    }
}

void Count(benchmark::State& state, const std::string& alias) {
    OpenTable* t = Table(state, alias);
    if (!t) return;
    int count = 0;
    for (auto _ : state)
        if (!Guarded(state, [&] { count = t->table->RecordCount(); })) break;
    state.counters["rows"] = count;
}

// Edit, write one field, post, in the middle of the table.
void Post(benchmark::State& state, const std::string& alias, std::int64_t rows) {
    OpenTable* t = Table(state, alias);
    if (!t) return;
    data::TTable& table = *t->table;
    if (!Guarded(state, [&] { PlaceAtEdge(table, rows, 500, true); })) return;
    for (auto _ : state) {
        bool ok = Guarded(state, [&] {
            table.Edit();
            data::TField& status = table.FieldByName("status");
            status.SetAsString(status.AsString() == "1" ? "0" : "1");
            table.Post();
        });
        if (!ok) break;
    }
}

// The peak memory of walking the whole table in a process of its own; one run.
void Walk(benchmark::State& state, const std::string& alias) {
    long peak = 0;
    std::int64_t walked = 0;
    for (auto _ : state) {
        if (!MeasureWalk(alias, peak, walked)) {
            state.SkipWithError("the walk failed");
            break;
        }
    }
    state.counters["peak_rss_kib"] = double(peak);
    state.counters["rows"] = double(walked);
}

void RegisterDriver(const std::string& group, bool numbered,
                    const std::function<std::string(std::int64_t)>& alias) {
    auto with = [&](const std::string& figure, auto body, int iterations = 0) {
        for (std::int64_t rows : kSizes) {
            const std::string name = group + "/" + figure + "/" + std::to_string(rows);
            auto* b = benchmark::RegisterBenchmark(
                name.c_str(), [a = alias(rows), rows, body](benchmark::State& st) {
                    body(st, a, rows);
                });
            if (iterations) b->Iterations(iterations);
        }
    };
    using S = benchmark::State;
    using A = const std::string&;
    with("open", [](S& st, A a, std::int64_t) { Open(st, a); });
    with("open+last", [](S& st, A a, std::int64_t) { OpenLast(st, a); });
    with("first", [](S& st, A a, std::int64_t) { First(st, a); });
    with("last", [](S& st, A a, std::int64_t) { Last(st, a); });
    with("step-inside", [](S& st, A a, std::int64_t) { StepInsideWindow(st, a); });
    with("next-past@1%", [](S& st, A a, std::int64_t r) { StepPastWindow(st, a, r, 10, true); });
    with("next-past@90%", [](S& st, A a, std::int64_t r) { StepPastWindow(st, a, r, 900, true); });
    with("prior-past@90%",
         [](S& st, A a, std::int64_t r) { StepPastWindow(st, a, r, 900, false); });
    if (numbered) with("jump-middle", [](S& st, A a, std::int64_t r) { JumpMiddle(st, a, r); });
    with("count", [](S& st, A a, std::int64_t) { Count(st, a); });
    with("post", [](S& st, A a, std::int64_t r) { Post(st, a, r); });
    with("walk-peak-rss", [](S& st, A a, std::int64_t) { Walk(st, a); }, 1);
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
    using namespace bench;
    int code = 0;
    if (RunWalkHelper(argc, argv, code)) return code;
    WriteEngineConfig();
    RegisterSized("bare.sqlite", "keyed-step", BareKeyedStep);
    RegisterDriver("table.native", true, NativeAlias);
    PgServer server;
    if (TestServer(server)) {
        bool ready = true;
        for (std::int64_t rows : kSizes) ready = ready && EnsurePgTable(server, rows);
        if (ready) {
            RegisterSized("bare.libpq", "fetch", BareLibpqFetch);
            RegisterDriver("table.pg", false, PgAlias);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_tables.clear();
    data::FinalizeSessions();
    return 0;
}
