// Reading a backend reply whose object has many keys (a wide row, a map of settings): the application's
// reader against the ordered container's own reading, which searches the keys read so far on every insert.
#include "core/safe_json.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace halvex;

std::string objectOfKeys(int n) {
    std::string text = "{";
    for (int i = 0; i < n; ++i) text += (i ? ",\"key" : "\"key") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

void JsonReplyManyKeys(benchmark::State& state) {
    const std::string text = objectOfKeys(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(parseJsonLimited(text, kMaxJsonReplyBytes));
    state.SetLabel("parseJsonLimited");
}
BENCHMARK(JsonReplyManyKeys)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void JsonReplyManyKeysContainerReading(benchmark::State& state) {
    const std::string text = objectOfKeys(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
    state.SetLabel("ordered_json::parse");
}
BENCHMARK(JsonReplyManyKeysContainerReading)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
