#pragma once

#include "auth_api.h"
#include "catalogue.h"
#include "pg.h"
#include "realtime_api.h"
#include "rest_api.h"
#include "settings.h"
#include "functions_api.h"
#include "storage_api.h"

#include <QAbstractHttpServer>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace halvex::backend {

// Threads that run jobs in order of arrival; each thread keeps its own database connection.
class WorkerPool {
public:
    WorkerPool(Pg& pg, int threads);
    ~WorkerPool();
    void post(std::function<void()> job);

private:
    Pg& m_pg;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// The stand-in's HTTP front: checks the API key, resolves the caller from the bearer token and hands
// /auth/v1 and /rest/v1 to their services. Serves loopback peers only. The network thread only reads
// requests and writes answers; requests run on a pool of workers, so a slow one never holds up
// another. The requests of one connection are answered in their order.
class Gateway : public QAbstractHttpServer {
    Q_OBJECT
public:
    Gateway(const Settings& settings, Pg& pg, QObject* parent = nullptr);
    ~Gateway() override;
    // Starts listening on 127.0.0.1; returns the port, 0 on failure.
    quint16 start(quint16 port);
    // Runs a request on the calling thread.
    Response dispatch(const Request& request);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    // The requests of one connection, answered in order.
    struct Pending {
        struct Job {
            Request request;
            std::optional<Response> answer;  // set for a refusal before any work
            long long startedMs = 0;
        };
        std::deque<Job> jobs;
        bool running = false;
    };
    void runNext(QTcpSocket* socket);
    void runOnPool(QTcpSocket* socket, std::shared_ptr<Pending::Job> job);
    // Answers held back for tests and walks: POST /stand-in/v1/holds with the service key. None by default.
    struct HoldRule {
        std::string method;  // empty: any
        std::string path;    // exact, or a prefix when it ends in '*'
        int delayMs = 0;     // 0: held until released
    };
    struct Held {
        long long id = 0;
        QPointer<QTcpSocket> guard;
        QTcpSocket* socket = nullptr;
        std::shared_ptr<Pending::Job> job;
    };
    Response handleHolds(const Request& request);
    bool holdIfMatching(QTcpSocket* socket, const std::shared_ptr<Pending::Job>& job);
    void releaseHeld(long long id);
    Response safeDispatch(const Request& request);
    void finish(QTcpSocket* socket, const Request& request, const Response& response, long long startedMs);
    // The caller of a REST request, or a refusal.
    std::optional<Caller> resolveCaller(const Request& request, Response& refusal) const;
    bool validApiKey(const Request& request, Response& refusal, bool* service) const;

    const Settings& m_settings;
    Pg& m_pg;
    Catalogue m_catalogue;
    std::unique_ptr<AuthApi> m_auth;
    std::unique_ptr<RestApi> m_rest;
    std::unique_ptr<StorageApi> m_storage;
    std::unique_ptr<FunctionsApi> m_functions;
    std::unique_ptr<RealtimeApi> m_realtime;
    std::map<QTcpSocket*, Pending> m_pending;
    std::vector<HoldRule> m_holdRules;  // network thread only, as m_held
    std::vector<Held> m_held;
    long long m_lastHeld = 0;
    std::unique_ptr<WorkerPool> m_pool;  // last: its threads end before the services they use
};

// An HTTP answer as written to the socket.
QByteArray httpResponseBytes(const Response& response, bool head, bool close);

}  // namespace halvex::backend
