#pragma once

#include <QString>

#include <string>

#include <benchmark/benchmark.h>

namespace halvex::bench {

// A keystroke in a list's search over 20,000 rows against the same over 200, each timed by the helper
// program at `helperPath` (a GUI application of its own, given the row count and the rounds; it prints
// "keystroke_ms" and "first_keystroke_ms"). Counters: `rows`_200_ms, `rows`_20000_ms, ratio, first_200_ms
// and first_20000_ms; `failure` when a run of the helper failed.
void measureListSearch(benchmark::State& state, const QString& helperPath, const std::string& rows,
                       const char* failure);

}  // namespace halvex::bench
