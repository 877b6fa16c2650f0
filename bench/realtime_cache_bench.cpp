// Latency from a backend commit to the row being readable in another device's cache, through the
// realtime channel and its batched write, over 1,000 inserts made back to back by one device. The
// commit is the change's commit_timestamp; "readable" is the moment an observing query of the cache
// first returns the row. Run with the batch window of the application (300 ms) and with none.
#include "core/timestamp.h"
#include "data/entities/configs/sync_tables.h"
#include "data/entities/db/room.h"
#include "data/services/backend/realtime_client.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "bench_stand_in.h"
#include "test_support/db_fixture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace {

using namespace halvex;
using namespace halvex::test;

// Gives the association service its office id without asking a backend. The id stays 0 until the
// benchmark sets it from the practice it created.
struct BenchOffice : OfficeService {
    qint64 id = 0;
    QCoro::Task<qint64> getOfficeId() override { co_return qint64(id); }
};

// Wall-clock time since the epoch, because a steady clock would share no origin with the commit
// timestamps it is compared with.
qint64 wallMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Two listeners record a commit time and a first-readable time per room id, and the latencies are
// the differences between the two maps. They go out as counters, since the time the library itself
// reports covers the inserts and the waits.
void BM_RealtimeCommitToCache(benchmark::State& state) {
    const int windowMs = int(state.range(0));
    bench::sharedStandIn();
    {
        const Practice practice = createPractice(QStringLiteral("Praxis Cache-Messung"));
        TestClient writer = signedIn(practice.adminEmail);
        TestClient reader = signedIn(practice.adminEmail);
        DatabaseFixture local;
        SyncStateServiceImpl syncState{local.db->syncStateDao()};
        BenchOffice office;
        office.id = practice.officeId;
        std::function<SyncStateService&()> lookup = [&]() -> SyncStateService& { return syncState; };
        UniversalEntityService entities{*reader, lookup};
        UniversalAssociationService links{*reader, lookup, [&]() -> OfficeService& { return office; }};
        UniversalOneToManyService children{*reader, lookup};
        registerSyncTables(entities, links, children, *local.db);
        entities.setRealtimeTiming({.batchWindowMs = windowMs});
        entities.startSubscription<Room>();
        RealtimeChannel* channel = entities.channelSupervisor().channel(QStringLiteral("room"));
        // Inserting starts only once the channel is joined; a change committed earlier might not
        // be reported, and its row would then have no commit time.
        if (!spinUntil([&] { return channel->isJoined(); }, 10000)) {
            state.SkipWithError("channel not joined");
            return;
        }
        std::map<qint64, qint64> committedUs;  // by room id
        auto commits = channel->changes().listen(nullptr, [&](const RealtimeChange& c) {
            const auto committed = Timestamp::parseIso(c.commitTimestamp);
            if (c.type == u"INSERT" && committed) committedUs[c.record.value("id", qint64(0))] = committed->micros();
        });
        std::map<qint64, qint64> readableUs;
        auto readable = entities.observe<Room>().listen(nullptr, [&](const std::vector<Room>& rooms) {
            const qint64 now = wallMicros();
            for (const auto& r : rooms)
                if (r.id) readableUs.emplace(*r.id, now);
        });

        std::vector<double> latenciesMs;
        int n = 0;
        for (auto _ : state) {
            std::vector<qint64> ids;
            for (int i = 0; i < 1000; ++i) {
                const Json row = await(writer->from(QStringLiteral("room"))
                                           .insert({{"office_id", practice.officeId}, {"name", "Raum " + std::to_string(++n)}})
                                           .select()
                                           .single()
                                           .rows());
                ids.push_back(row["id"].get<qint64>());
            }
            // Both maps are asked because the listeners fire independently of each other. Only the
            // last id is awaited, for up to 30 s; the extra 100 ms lets stragglers arrive, and
            // after a timeout the rows known to both maps still count.
            spinUntil([&] { return readableUs.count(ids.back()) > 0 && committedUs.count(ids.back()) > 0; }, 30000);
            spinFor(100);
            for (qint64 id : ids)
                if (readableUs.count(id) && committedUs.count(id))
                    latenciesMs.push_back(double(readableUs[id] - committedUs[id]) / 1000.0);
        }
        std::sort(latenciesMs.begin(), latenciesMs.end());
        if (!latenciesMs.empty()) {
            const double median = latenciesMs[latenciesMs.size() / 2];
            // With 1,000 latencies the index is 990, the 991st smallest; the median above takes
            // index 500, the upper of the two middle values.
            const double p99 = latenciesMs[std::min(latenciesMs.size() - 1, latenciesMs.size() * 99 / 100)];
            state.counters["median_ms"] = median;
            state.counters["p99_ms"] = p99;
            state.counters["changes"] = double(latenciesMs.size());
            std::fprintf(stderr, "commit to readable in the cache, batch window %d ms, over %zu changes: median %.1f ms, p99 %.1f ms\n",
                        windowMs, latenciesMs.size(), median, p99);
        }
    }
}
// One iteration per window is fixed here; otherwise the library could repeat the 1,000 inserts to
// reach its minimum running time.
BENCHMARK(BM_RealtimeCommitToCache)->Arg(300)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
