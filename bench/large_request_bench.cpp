// Other callers' latency at the backend stand-in while one large request runs: 16 clients of another
// practice read a page of rooms over and over while one client sends either an insert of 40,000 rows or
// a remote procedure call with a 2 MB argument of 80,000 keys, and a realtime subscriber of the large
// practice's rooms receives the insert's changes. Percentiles over the small requests that ran while the
// large one and the delivery of its changes did, and the large request's own time.
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "bench_stand_in.h"
#include "test_support/test_util.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

#include <atomic>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace halvex;
using namespace halvex::test;

constexpr int kReaders = 16;

// A realtime subscriber on a thread of its own that only counts the changes it receives, so that the
// benchmark's event loop stays free for the measured clients.
class ChangeCounter : public QThread {
public:
    ChangeCounter(QString token, QString topic) : m_token(std::move(token)), m_topic(std::move(topic)) {}
    std::atomic<int> changes{0};
    std::atomic<bool> joined{false};

protected:
    void run() override {
        QWebSocket socket;
        QObject::connect(&socket, &QWebSocket::connected, &socket, [&] {
            const Json join = {{"topic", m_topic.toStdString()},
                               {"event", "phx_join"},
                               {"payload", {{"config", {{"postgres_changes", Json::array({{{"event", "*"}, {"schema", "public"}, {"table", "room"}}})}}},
                                            {"access_token", m_token.toStdString()}}},
                               {"ref", "1"},
                               {"join_ref", "1"}};
            socket.sendTextMessage(QString::fromStdString(join.dump()));
        });
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [&](const QString& text) {
            if (text.contains(u"\"event\":\"postgres_changes\"")) ++changes;
            else if (text.contains(u"Subscribed to PostgreSQL")) joined = true;
        });
        QUrl url(StandIn::instance().url());
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/realtime/v1/websocket"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("apikey"), StandIn::instance().publishableKey());
        query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
        url.setQuery(query);
        socket.open(url);
        exec();
    }

private:
    QString m_token, m_topic;
};

struct Readings {
    std::vector<double> duringMs;  // requests that began while the large one ran
    bool largeRunning = false;
    bool stop = false;
    int finished = 0;
    int errors = 0;
};

QCoro::Task<void> readLoop(BackendClient* c, qint64 officeId, Readings* r) {
    while (!r->stop) {
        const bool during = r->largeRunning;
        QElapsedTimer t;
        t.start();
        try {
            co_await c->from(QStringLiteral("room"))
                .select(QStringLiteral("id,name"))
                .eq(QStringLiteral("office_id"), officeId)
                .order(QStringLiteral("id"), false)
                .limit(20)
                .rows();
            if (during && r->largeRunning) r->duringMs.push_back(double(t.nsecsElapsed()) / 1e6);
        } catch (const std::exception&) {
            ++r->errors;
        }
    }
    ++r->finished;
}

QCoro::Task<void> largeRequest(BackendClient* c, HttpRequest request, int* status, bool* done) {
    const HttpResponse answer = co_await c->send(std::move(request));
    *status = answer.status;
    *done = true;
}

HttpRequest largeInsert(qint64 officeId) {
    Json rows = Json::array();
    for (int i = 0; i < 40000; ++i) rows.push_back({{"office_id", officeId}, {"name", "Massenraum " + std::to_string(i)}});
    HttpRequest r;
    r.method = "POST";
    r.path = QStringLiteral("/rest/v1/room");
    r.headers = {{"Content-Type", "application/json"}};
    r.body = QByteArray::fromStdString(rows.dump());
    return r;
}

HttpRequest largeArgument() {
    QByteArray body = R"({"p_invoice_id": 1, "p_storno_id": 1, "p_storno_notes": null, "p_target_notes": null, "p_descriptions": {)";
    for (int i = 0; i < 80000; ++i) body += (i ? ",\"" : "\"") + QByteArray::number(i) + "\": \"Beschreibung einer Zeile\"";
    body += "}}";
    HttpRequest r;
    r.method = "POST";
    r.path = QStringLiteral("/rest/v1/rpc/cancel_invoice");
    r.headers = {{"Content-Type", "application/json"}};
    r.body = body;
    return r;
}

void BM_GatewayLatencyBesideALargeRequest(benchmark::State& state) {
    bench::sharedStandIn();
    const bool insert = state.range(0) == 0;
    const Practice large = createPractice(QStringLiteral("Praxis Grosse Anfrage"));
    const Practice small = createPractice(QStringLiteral("Praxis Kleine Anfragen"));
    TestClient sender = signedIn(large.adminEmail);
    ChangeCounter subscriber(await(sender->auth().accessToken()), QStringLiteral("realtime:grosse-anfrage"));
    subscriber.start();
    if (!spinUntil([&] { return subscriber.joined.load(); }, 10000)) {
        subscriber.quit();
        subscriber.wait();
        state.SkipWithError("the realtime subscriber did not join");
        return;
    }
    std::vector<TestClient> readers;
    for (int i = 0; i < kReaders; ++i) readers.push_back(signedIn(small.adminEmail));
    for (int i = 0; i < 20; ++i)
        await(readers[0]->from(QStringLiteral("room")).insert({{"office_id", small.officeId}, {"name", "Raum " + std::to_string(i)}}).execute());
    for (auto _ : state) {
        Readings readings;
        std::vector<QCoro::Task<void>> loops;
        for (TestClient& reader : readers) loops.push_back(readLoop(reader.client.get(), small.officeId, &readings));
        spinFor(1000);  // connections open and warm

        HttpRequest big = insert ? largeInsert(large.officeId) : largeArgument();
        int status = 0;
        bool done = false;
        QElapsedTimer t;
        t.start();
        readings.largeRunning = true;
        auto request = largeRequest(sender.client.get(), std::move(big), &status, &done);
        spinUntil([&] { return done; }, 120000);
        const double largeMs = double(t.elapsed());
        // The insert's changes reach the subscriber after it.
        if (insert) spinUntil([&] { return subscriber.changes.load() >= 40000; }, 120000);
        readings.largeRunning = false;
        const int delivered = subscriber.changes.load();
        readings.stop = true;
        spinUntil([&] { return readings.finished == kReaders; }, 30000);

        auto& ms = readings.duringMs;
        std::sort(ms.begin(), ms.end());
        const auto at = [&](double q) { return ms.empty() ? 0.0 : ms[std::min(ms.size() - 1, std::size_t(double(ms.size()) * q))]; };
        state.counters["large_ms"] = largeMs;
        state.counters["large_status"] = status;
        state.counters["others"] = double(ms.size());
        state.counters["others_median_ms"] = at(0.5);
        state.counters["others_p99_ms"] = at(0.99);
        state.counters["others_max_ms"] = ms.empty() ? 0.0 : ms.back();
        state.counters["errors"] = readings.errors;
        state.counters["changes_delivered"] = delivered;
        std::fprintf(stderr,
                     "%s: %d in %.0f ms, %d changes delivered; %zu other requests meanwhile: median %.1f ms, p99 %.1f ms, max %.1f ms, "
                     "%d errors\n",
                     insert ? "insert of 40,000 rows" : "call with a 2 MB argument", status, largeMs, delivered, ms.size(), at(0.5),
                     at(0.99), ms.empty() ? 0.0 : ms.back(), readings.errors);
    }
    subscriber.quit();
    subscriber.wait();
}
BENCHMARK(BM_GatewayLatencyBesideALargeRequest)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
