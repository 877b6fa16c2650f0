// Latency from a REST write's commit to the subscriber's change callback, over loopback against a
// throwaway backend stand-in. The commit is taken as the event's commit_timestamp (the write
// transaction's time, so the figure includes the insert itself), the callback as the wall clock there.
#include "core/timestamp.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/realtime_client.h"
#include "bench_stand_in.h"
#include "test_support/test_util.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using namespace halvex;
using namespace halvex::test;

void BM_RealtimeCommitToCallback(benchmark::State& state) {
    bench::sharedStandIn();
    {
        const Practice practice = createPractice(QStringLiteral("Praxis Messung"));
        TestClient writer = signedIn(practice.adminEmail);
        TestClient reader = signedIn(practice.adminEmail);
        RealtimeClient rt(*reader);
        RealtimeChannel* channel = rt.tableChannel(QStringLiteral("room"));
        std::map<qint64, double> latencyUs;  // by room id
        auto changes = channel->changes().listen(nullptr, [&](const RealtimeChange& c) {
            const qint64 now = std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::system_clock::now().time_since_epoch()).count();
            const auto committed = Timestamp::parseIso(c.commitTimestamp);
            if (c.type == u"INSERT" && committed) latencyUs[c.record.value("id", qint64(0))] = double(now - committed->micros());
        });
        channel->subscribe();
        if (!spinUntil([&] { return channel->isJoined(); }, 10000)) {
            state.SkipWithError("channel not joined");
            return;
        }
        std::vector<double> latenciesUs;
        int n = 0;
        for (auto _ : state) {
            for (int i = 0; i < 1000; ++i) {
                const Json row = await(writer->from(QStringLiteral("room"))
                                           .insert({{"office_id", practice.officeId}, {"name", "Raum " + std::to_string(++n)}})
                                           .select()
                                           .single()
                                           .rows());
                const qint64 id = row["id"].get<qint64>();
                spinUntil([&] { return latencyUs.count(id) > 0; }, 5000);
                if (latencyUs.count(id)) latenciesUs.push_back(latencyUs[id]);
            }
        }
        std::sort(latenciesUs.begin(), latenciesUs.end());
        if (!latenciesUs.empty()) {
            const double median = latenciesUs[latenciesUs.size() / 2];
            const double p99 = latenciesUs[std::min(latenciesUs.size() - 1, latenciesUs.size() * 99 / 100)];
            state.counters["median_us"] = median;
            state.counters["p99_us"] = p99;
            state.counters["events"] = double(latenciesUs.size());
            std::fprintf(stderr, "realtime commit-to-callback over %zu changes: median %.0f µs, p99 %.0f µs\n", latenciesUs.size(), median, p99);
        }
    }
}
BENCHMARK(BM_RealtimeCommitToCallback)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
