// Load on the backend stand-in: 50 clients, each with its own session and connection, doing mixed
// reads and writes (70 % page reads, 20 % inserts, 10 % updates) for 30 seconds over loopback against a
// throwaway stand-in. Requests per second and latency percentiles over all requests.
#include "data/services/backend/backend_client.h"
#include "bench_stand_in.h"
#include "test_support/test_util.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace halvex;
using namespace halvex::test;

constexpr int kClients = 50;
constexpr int kPractices = 5;
constexpr qint64 kRunMs = 30000;

struct Tally {
    std::vector<double> latenciesMs;
    int errors = 0;
    int finished = 0;
};

QCoro::Task<void> clientLoop(BackendClient* c, qint64 officeId, int seed, QElapsedTimer* clock, Tally* tally) {
    std::mt19937 random(seed);
    std::vector<qint64> mine;
    int n = 0;
    while (clock->elapsed() < kRunMs) {
        const int pick = int(random() % 10);
        QElapsedTimer t;
        t.start();
        try {
            if (pick < 7 || (pick == 9 && mine.empty())) {
                co_await c->from(QStringLiteral("room"))
                    .select(QStringLiteral("id,name,updated_at"))
                    .eq(QStringLiteral("office_id"), officeId)
                    .order(QStringLiteral("id"), false)
                    .limit(20)
                    .rows();
            } else if (pick < 9) {
                const Json row = co_await c->from(QStringLiteral("room"))
                                     .insert({{"office_id", officeId},
                                              {"name", "Last " + std::to_string(seed) + "-" + std::to_string(++n)}})
                                     .select(QStringLiteral("id"))
                                     .single()
                                     .rows();
                mine.push_back(row["id"].get<qint64>());
            } else {
                co_await c->from(QStringLiteral("room"))
                    .update({{"name", "Umbenannt " + std::to_string(++n)}})
                    .eq(QStringLiteral("id"), mine[random() % mine.size()])
                    .execute();
            }
            tally->latenciesMs.push_back(double(t.nsecsElapsed()) / 1e6);
        } catch (const std::exception&) {
            ++tally->errors;
        }
    }
    ++tally->finished;
}

void BM_GatewayMixedLoad(benchmark::State& state) {
    bench::sharedStandIn();
    {
        std::vector<TestClient> clients;
        std::vector<qint64> offices;
        for (int p = 0; p < kPractices; ++p) {
            const Practice practice = createPractice(QStringLiteral("Praxis Last %1").arg(p));
            for (int i = 0; i < kClients / kPractices; ++i) {
                clients.push_back(signedIn(practice.adminEmail));
                offices.push_back(practice.officeId);
            }
        }
        Tally tally;
        for (auto _ : state) {
            QElapsedTimer clock;
            clock.start();
            std::vector<QCoro::Task<void>> loops;
            for (int i = 0; i < kClients; ++i)
                loops.push_back(clientLoop(clients[i].client.get(), offices[i], i + 1, &clock, &tally));
            spinUntil([&] { return tally.finished == kClients; }, int(kRunMs) + 60000);
            const double seconds = double(clock.elapsed()) / 1000.0;
            std::sort(tally.latenciesMs.begin(), tally.latenciesMs.end());
            const auto at = [&](double q) {
                return tally.latenciesMs.empty()
                           ? 0.0
                           : tally.latenciesMs[std::min(tally.latenciesMs.size() - 1,
                                                        size_t(double(tally.latenciesMs.size()) * q))];
            };
            state.counters["requests_per_s"] = double(tally.latenciesMs.size()) / seconds;
            state.counters["median_ms"] = at(0.5);
            state.counters["p99_ms"] = at(0.99);
            state.counters["errors"] = tally.errors;
            std::fprintf(stderr, 
                "gateway mixed load, %d clients, %.1f s: %zu requests, %.0f/s, median %.1f ms, p99 %.1f ms, %d "
                "errors\n",
                kClients, seconds, tally.latenciesMs.size(), double(tally.latenciesMs.size()) / seconds, at(0.5),
                at(0.99), tally.errors);
        }
    }
}
BENCHMARK(BM_GatewayMixedLoad)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
