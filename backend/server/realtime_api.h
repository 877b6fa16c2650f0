#pragma once

#include "data/services/backend/realtime_frame.h"
#include "jwt.h"
#include "pg.h"
#include "settings.h"

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QWebSocket>

#include <libpq-fe.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

class QSocketNotifier;
class QTimer;
class QTcpSocket;
class QWebSocketServer;

namespace halvex::backend {

struct Request;
struct Response;

// /realtime/v1/websocket: Phoenix channels with postgres_changes. Changes are read from the change log
// that the published tables' triggers fill; each channel receives the rows its caller's practice may
// see. Test hooks (service key only) drop sockets and delay or refuse joins.
class RealtimeApi : public QObject {
    Q_OBJECT
public:
    RealtimeApi(const Settings& settings, Pg& pg, QObject* parent = nullptr);
    ~RealtimeApi() override;

    // Takes the connection of an upgrade request whose handshake is still unread.
    void takeSocket(QTcpSocket* socket);
    // Takes an upgraded socket; closes it unless its path and API key are valid.
    void accept(std::unique_ptr<QWebSocket> socket);
    // POST /realtime/v1/api/test with {"action": "drop_sockets"} or
    // {"action": "joins", "mode": "normal"|"delay"|"refuse", "delay_ms": n}.
    Response handleTestHook(const Request& request, bool service);

private:
    struct Subscription {
        long long id = 0;
        std::string event;   // *, INSERT, UPDATE, DELETE
        std::string table;
        std::string filterColumn, filterValue;  // eq filter, empty for none
    };
    struct Channel {
        std::string topic;
        std::string joinRef;
        std::vector<Subscription> subscriptions;
        std::string role = "anon";  // anon, authenticated, service_role
        std::string userId;
        std::optional<long long> officeId;
        long long expiresAt = 0;  // 0: never
    };
    struct Connection {
        QPointer<QWebSocket> socket;
        RealtimeSerializer serializer = RealtimeSerializer::v1;
        std::string apiKey;  // the key the socket connected with: a join's token when it names none
        std::map<std::string, Channel> channels;  // by topic
    };
    struct Change {
        long long seq = 0;
        std::string table, kind;
        std::optional<long long> officeId;
        std::string ownerUuid;
        bool shared = false;
        Json record, oldRecord;
        std::string commitTimestamp;
    };

    void onMessage(QWebSocket* socket, const QString& text);
    void handleJoin(QWebSocket* socket, const RealtimeFrame& msg);
    void replyJoin(QWebSocket* socket, const RealtimeFrame& msg);
    // Sets the channel's identity from an access token; false with a reason when the token is not valid.
    bool authorize(Channel& channel, const std::string& token, std::string& reason);
    void send(QWebSocket* socket, const std::string& topic, const std::string& event, const Json& payload,
              const Json& ref = nullptr, const Json& joinRef = nullptr);
    // Connects the change feed's listener; without the database it tries again with a growing delay.
    void listen();
    // The listener's connection broke (the database restarted): every joined channel is told with a
    // channel error, as the platform does, so that its client joins again and catches up; the listener
    // connects again.
    void listenerLost();
    void scheduleListen();
    // The change log is read on a thread of its own and its changes handed out on the network thread in
    // short slices, so that a large write never holds up the gateway's answers.
    void requestRead();
    void readChanges();
    std::vector<Change> takeChanges();
    void deliver();
    void deliver(const Change& change, long long now);
    bool visible(const Channel& channel, const Change& change) const;
    Json columnsOf(const std::string& table);

    const Settings& m_settings;
    Pg& m_pg;
    PGconn* m_listener = nullptr;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_listenRetry = nullptr;
    int m_listenDelayMs = 0;       // the wait before the next attempt; 0 after a success
    bool m_listenedBefore = false;  // the change log is emptied only at the first connection
    QWebSocketServer* m_server = nullptr;
    std::map<QWebSocket*, Connection> m_connections;
    std::map<std::string, Json> m_columns;
    long long m_nextSubscriptionId = 1;
    std::thread m_reader;
    std::mutex m_readerMutex;
    std::condition_variable m_readerWake;
    bool m_readRequested = false;
    bool m_readerStopping = false;
    int m_undelivered = 0;       // changes taken from the log and not handed out yet
    std::deque<Change> m_outbox;  // network thread only
    bool m_delivering = false;
    std::string m_joinMode = "normal";
    int m_joinDelayMs = 0;
};

// The gateway's listening socket: a connection whose first request is a websocket upgrade of the realtime
// path goes to the realtime endpoint, every other one to the HTTP server, its bytes unread.
class RealtimeTcpServer : public QTcpServer {
    Q_OBJECT
public:
    RealtimeTcpServer(RealtimeApi& realtime, QObject* parent) : QTcpServer(parent), m_realtime(realtime) {}

protected:
    void incomingConnection(qintptr handle) override;

private:
    RealtimeApi& m_realtime;
};

}  // namespace halvex::backend
