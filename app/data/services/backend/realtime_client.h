#pragma once

#include "core/stream.h"
#include "core/subscription.h"
#include "data/entities/db/base_entity.h"
#include "data/services/backend/realtime_frame.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWebSocket>

#include <map>
#include <memory>
#include <vector>

namespace halvex {

class BackendClient;
class RealtimeClient;

// What a channel reports to its listeners.
enum class RealtimeStatus { Subscribed, Closed, TimedOut, ChannelError };
const char* realtimeStatusName(RealtimeStatus status);

// One postgres_changes subscription of a channel.
struct PostgresChangesConfig {
    QString event = QStringLiteral("*");  // *, INSERT, UPDATE, DELETE
    QString schema = QStringLiteral("public");
    QString table;
    QString filter;  // "<column>=eq.<value>", or empty
};


// A Phoenix channel on the realtime socket, with its postgres_changes subscriptions. subscribe() may be
// called again after an error or time-out to rejoin.
class RealtimeChannel : public QObject {
    Q_OBJECT
public:
    const QString& name() const { return m_name; }
    QString topic() const { return QStringLiteral("realtime:") + m_name; }
    Stream<RealtimeStatus> statusChanges() const { return m_status; }
    Stream<RealtimeChange> changes() const { return m_changes; }
    // The last reported status; Closed before the first join.
    RealtimeStatus status() const { return m_lastStatus; }
    bool isJoined() const { return m_state == State::Joined; }
    bool isJoining() const { return m_state == State::Joining; }

    void subscribe();
    void unsubscribe();

private:
    friend class RealtimeClient;
    enum class State { Closed, Joining, Joined };
    RealtimeChannel(RealtimeClient& client, QString name, std::vector<PostgresChangesConfig> configs);
    void sendJoin();
    void sendAccessToken(const QString& token);
    void handle(const QString& event, const Json& payload, const Json& ref);
    void socketLost(bool expected);
    void report(RealtimeStatus status);

    RealtimeClient& m_client;
    QString m_name;
    std::vector<PostgresChangesConfig> m_configs;
    State m_state = State::Closed;
    RealtimeStatus m_lastStatus = RealtimeStatus::Closed;
    QString m_joinRef;
    QTimer m_joinTimer;
    Stream<RealtimeStatus> m_status;
    Stream<RealtimeChange> m_changes;
};

// The realtime socket of a backend client: channels per table ("public:" + table), joined with the
// session's access token, a heartbeat, the token passed on to every joined channel when the session
// changes. connectionChanges() tells a supervisor when the socket opens (true) or is lost (false), so it
// can rejoin with back-off.
class RealtimeClient : public QObject {
    Q_OBJECT
public:
    explicit RealtimeClient(BackendClient& backend, QObject* parent = nullptr);
    ~RealtimeClient() override;

    // The channel "public:<table>" on every change of the table.
    RealtimeChannel* tableChannel(const QString& table);
    // A channel by name with its subscriptions; an existing channel of that name is returned as is.
    RealtimeChannel* channel(const QString& name, std::vector<PostgresChangesConfig> configs);
    // Leaves the channel and forgets it; the object is deleted later, so this may run inside one of its
    // own status reports, and a new channel of the same name can be created at once.
    void removeChannel(RealtimeChannel* channel);
    const std::map<QString, std::unique_ptr<RealtimeChannel>>& channels() const { return m_channels; }

    // Opens the socket (joins wait for it); disconnect() closes it and reports every channel closed.
    void connectSocket();
    void disconnect();
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    Stream<bool> connectionChanges() const { return m_connection; }

    // The token sent on joins and to joined channels; the session's token by default, followed on
    // every auth event.
    void setAccessToken(const QString& token);
    QString accessToken() const { return m_token; }

    void setHeartbeatIntervalMs(int ms) { m_heartbeat.setInterval(ms); }
    // The socket's serializer (1.0.0 by default); takes effect when the socket next opens.
    void setSerializer(RealtimeSerializer serializer) { m_serializer = serializer; }
    RealtimeSerializer serializer() const { return m_serializer; }
    void setJoinTimeoutMs(int ms) { m_joinTimeoutMs = ms; }
    int joinTimeoutMs() const { return m_joinTimeoutMs; }

private:
    friend class RealtimeChannel;
    QString nextRef() { return QString::number(++m_ref); }
    void push(const QString& topic, const QString& event, const Json& payload, const QString& ref, const QString& joinRef);
    void onText(const QString& text);
    void handleText(const QString& text);
    void onConnected();
    void onDisconnected();
    void sendHeartbeat();
    // The channels at this moment: a listener called in the loop may remove some.
    std::vector<QPointer<RealtimeChannel>> channelList() const;

    BackendClient& m_backend;
    QWebSocket m_socket;
    QTimer m_heartbeat;
    QString m_pendingHeartbeat;
    QString m_token;
    long long m_ref = 0;
    int m_joinTimeoutMs = 10000;
    bool m_closing = false;
    RealtimeSerializer m_serializer = RealtimeSerializer::v1;
    RealtimeSerializer m_socketSerializer = RealtimeSerializer::v1;  // of the open socket
    std::map<QString, std::unique_ptr<RealtimeChannel>> m_channels;  // by topic
    Stream<bool> m_connection;
    Subscription m_authEvents;
};

}  // namespace halvex
