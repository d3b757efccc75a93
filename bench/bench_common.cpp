/*
 * Registers one benchmark per table size and turns engine statuses into benchmark errors.
 */
#include "bench_common.h"

namespace bench {

void RegisterSized(const std::string& group, const std::string& figure,
                   const std::function<void(benchmark::State&, std::int64_t)>& body) {
    for (std::int64_t rows : kSizes) {
        const std::string name = group + "/" + figure + "/" + std::to_string(rows);
        // body and rows are captured by value, because the lambda runs after this function has
        // returned.
        benchmark::RegisterBenchmark(name.c_str(), [body, rows](benchmark::State& state) {
            body(state, rows);
        });
    }
}

std::string EngineError(engine::Status status) {
    auto& eng = engine::Engine::instance();
    std::string text = eng.statusText(status);
    engine::ErrorEntry entry = eng.errorEntry(1);
    if (entry.status) text += " (" + entry.context + ")";
    return text;
}

bool Failed(benchmark::State& state, engine::Status status, const char* what) {
    if (!status) return false;
    // SkipWithError does not leave the caller's loop, so callers break or return when this gives
    // true.
    state.SkipWithError((std::string(what) + ": " + EngineError(status)).c_str());
    return true;
}

}  // namespace bench
