// Helpers shared by the benchmark programs: registering one figure at every table size,
// and failing a benchmark with the engine's message.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/engine.h"
#include "news_data.h"

namespace bench {

// Registers "<group>/<figure>/<rows>" for every size in kSizes.
void RegisterSized(const std::string& group, const std::string& figure,
                   const std::function<void(benchmark::State&, std::int64_t)>& body);

// The engine's text of the last failure, for SkipWithError.
std::string EngineError(engine::Status status);

// Ends the benchmark with the engine's error when status is not 0; true when it did.
bool Failed(benchmark::State& state, engine::Status status, const char* what);

}  // namespace bench
