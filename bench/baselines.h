// The baselines every figure is set against, measured in the same run: bare SQLite and
// libpq reading the same rows as the engine, with nothing of ours in between.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

namespace bench {

// One running statement stepping through the table in key order (it holds a read lock on
// the file while it runs).
void BareSequentialStep(benchmark::State& state, std::int64_t rows);
// One keyed statement per row from 90% of the table on: a read of its own per step, as a
// cursor that holds no lock between steps must make.
void BareKeyedStep(benchmark::State& state, std::int64_t rows);
// Rows in key order from the server, 64 per round trip; the figure is per row.
void BareLibpqFetch(benchmark::State& state, std::int64_t rows);

}  // namespace bench
