/*
 * Runs Phoenix channels over one shared web socket. A channel goes from Closed to Joining in
 * subscribe() and to Joined when the matching reply arrives; a refusal, time-out, leave or lost
 * socket takes it back to Closed with a status report. Outgoing messages pass through push(),
 * incoming text through onText() and handleText() to the channel registered for the topic. Refs
 * come from one counter of the client, and the ref of the current join ties replies and later
 * messages to that join. Nothing here rejoins by itself: after a loss, subscribe() has to be
 * called again.
 */
#include "data/services/backend/realtime_client.h"

#include "core/debug_log.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"

#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>

namespace halvex {

namespace {

// Missing keys and values of another type read as an empty string; find() on a JSON value that is
// no object yields end(), so such a payload is handled too.
QString text(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Refs are sent as strings but may come back as numbers: both "7" and 7 give the text 7, so they
// compare equal to the stored ref.
QString refText(const Json& ref) {
    if (ref.is_string()) return QString::fromStdString(ref.get<std::string>());
    if (ref.is_null()) return {};
    return QString::fromStdString(ref.dump());
}

}  // namespace

const char* realtimeStatusName(RealtimeStatus status) {
    switch (status) {
    case RealtimeStatus::Subscribed: return "subscribed";
    case RealtimeStatus::Closed: return "closed";
    case RealtimeStatus::TimedOut: return "timedOut";
    case RealtimeStatus::ChannelError: return "channelError";
    }
    return "";
}

// ---- RealtimeChannel

RealtimeChannel::RealtimeChannel(RealtimeClient& client, QString name, std::vector<PostgresChangesConfig> configs)
    : m_client(client), m_name(std::move(name)), m_configs(std::move(configs)) {
    m_joinTimer.setSingleShot(true);
    connect(&m_joinTimer, &QTimer::timeout, this, [this] {
        // Acts only on a join still waiting for its answer. A reply that arrives after the
        // time-out finds the channel Closed and is ignored by handle().
        if (m_state != State::Joining) return;
        m_state = State::Closed;
        m_joinRef.clear();
        report(RealtimeStatus::TimedOut);
    });
}

void RealtimeChannel::report(RealtimeStatus status) {
    // Stored before listeners are told, so status() already gives the new value inside a listener.
    m_lastStatus = status;
    m_status.add(status);
}

void RealtimeChannel::subscribe() {
    if (m_state != State::Closed) return;
    // The state and ref must be set before the socket is opened, because onConnected() sends the
    // join of each channel it finds Joining. The timer starts here as well, so the time-out covers
    // opening the socket plus waiting for the reply.
    m_state = State::Joining;
    m_joinRef = m_client.nextRef();
    m_joinTimer.start(m_client.joinTimeoutMs());
    if (m_client.isConnected()) sendJoin();
    else m_client.connectSocket();
}

void RealtimeChannel::sendJoin() {
    Json changes = Json::array();
    for (const auto& c : m_configs) {
        Json j = Json::object();
        j["event"] = c.event.toStdString();
        j["schema"] = c.schema.toStdString();
        j["table"] = c.table.toStdString();
        if (!c.filter.isEmpty()) j["filter"] = c.filter.toStdString();
        changes.push_back(j);
    }
    Json config = Json::object();
    config["broadcast"] = {{"ack", false}, {"self", false}};
    config["presence"] = {{"key", ""}};
    config["postgres_changes"] = changes;
    config["private"] = false;
    Json payload = Json::object();
    payload["config"] = config;
    // The token is read when the join is sent, so a join that waited for the socket carries the
    // token current at that moment.
    payload["access_token"] = m_client.accessToken().toStdString();
    // The join's ref serves as both ref and join ref: the reply is matched by the first, later
    // messages of this join by the second.
    m_client.push(topic(), QStringLiteral("phx_join"), payload, m_joinRef, m_joinRef);
}

void RealtimeChannel::unsubscribe() {
    if (m_state == State::Closed) return;
    m_joinTimer.stop();
    // Must come before m_joinRef is cleared, since the leave message names the join it ends. The
    // channel closes without waiting for an answer; handle() ignores the reply because the state
    // is no longer Joining.
    if (m_client.isConnected()) m_client.push(topic(), QStringLiteral("phx_leave"), Json::object(), m_client.nextRef(), m_joinRef);
    m_state = State::Closed;
    m_joinRef.clear();
    report(RealtimeStatus::Closed);
}

void RealtimeChannel::sendAccessToken(const QString& token) {
    if (m_state != State::Joined) return;
    m_client.push(topic(), QStringLiteral("access_token"), {{"access_token", token.toStdString()}}, m_client.nextRef(), m_joinRef);
}

void RealtimeChannel::socketLost(bool expected) {
    // Keeps a loss from being reported twice: after disconnect() has closed the channels, the
    // later onDisconnected() finds them Closed and passes over them.
    if (m_state == State::Closed) return;
    m_joinTimer.stop();
    m_state = State::Closed;
    m_joinRef.clear();
    report(expected ? RealtimeStatus::Closed : RealtimeStatus::ChannelError);
}

void RealtimeChannel::handle(const QString& event, const Json& payload, const Json& ref) {
    if (event == u"phx_reply") {
        // Replies to leave and token messages also arrive as phx_reply. Their refs differ from the
        // join's, so they cannot complete or fail a join.
        if (m_state != State::Joining || refText(ref) != m_joinRef) return;
        m_joinTimer.stop();
        if (text(payload, "status") == u"ok") {
            m_state = State::Joined;
            report(RealtimeStatus::Subscribed);
        } else {
            m_state = State::Closed;
            const auto found = payload.is_object() ? payload.find("response") : payload.end();
            const Json response = found != payload.end() ? *found : Json::object();
            debugLog(QStringLiteral("Realtime: Beitritt zu %1 abgelehnt: %2").arg(m_name, text(response, "reason")));
            // Cleared before the report, because a listener may call subscribe() from it; clearing
            // afterwards would erase the ref of the new join.
            m_joinRef.clear();
            report(RealtimeStatus::ChannelError);
        }
    } else if (event == u"postgres_changes") {
        if (m_state != State::Joined) return;
        m_changes.add(realtimeChangeOf(payload));
    } else if (event == u"phx_error") {
        if (m_state == State::Closed) return;
        m_joinTimer.stop();
        m_state = State::Closed;
        m_joinRef.clear();
        report(RealtimeStatus::ChannelError);
    } else if (event == u"phx_close") {
        if (m_state == State::Closed) return;
        m_joinTimer.stop();
        m_state = State::Closed;
        m_joinRef.clear();
        report(RealtimeStatus::Closed);
    } else if (event == u"system") {
        if (text(payload, "status") == u"error")
            debugLog(QStringLiteral("Realtime: %1: %2").arg(m_name, text(payload, "message")));
    }
}

// ---- RealtimeClient

RealtimeClient::RealtimeClient(BackendClient& backend, QObject* parent) : QObject(parent), m_backend(backend) {
    const auto session = backend.auth().currentSession();
    m_token = session ? session->accessToken : backend.config().publishableKey;
    // Signing out falls back to the publishable key, the same token used when there is no session
    // at construction.
    m_authEvents = backend.auth().onAuthStateChange().listen(this, [this](const AuthState& state) {
        setAccessToken(state.session ? state.session->accessToken : m_backend.config().publishableKey);
    });
    // 25 seconds between ticks. An unanswered heartbeat is noticed at the following tick, so a
    // dead connection is dropped one interval after that heartbeat was sent.
    m_heartbeat.setInterval(25000);
    connect(&m_heartbeat, &QTimer::timeout, this, &RealtimeClient::sendHeartbeat);
    connect(&m_socket, &QWebSocket::connected, this, &RealtimeClient::onConnected);
    connect(&m_socket, &QWebSocket::disconnected, this, &RealtimeClient::onDisconnected);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &RealtimeClient::onText);
    connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this] {
        debugLog(QStringLiteral("Realtime: Verbindungsfehler: %1").arg(m_socket.errorString()));
    });
}

RealtimeClient::~RealtimeClient() {
    // Cuts the signals to this object first, as abort() can emit disconnected and would otherwise
    // run onDisconnected() and its reports during destruction.
    m_socket.disconnect(this);
    m_socket.abort();
}

RealtimeChannel* RealtimeClient::tableChannel(const QString& table) {
    // Table room gives the name public:room and the topic realtime:public:room.
    return channel(QStringLiteral("public:") + table, {PostgresChangesConfig{.table = table}});
}

RealtimeChannel* RealtimeClient::channel(const QString& name, std::vector<PostgresChangesConfig> configs) {
    const QString topic = QStringLiteral("realtime:") + name;
    auto it = m_channels.find(topic);
    if (it != m_channels.end()) return it->second.get();
    auto* ch = new RealtimeChannel(*this, name, std::move(configs));
    m_channels.emplace(topic, std::unique_ptr<RealtimeChannel>(ch));
    return ch;
}

void RealtimeClient::removeChannel(RealtimeChannel* channel) {
    if (!channel) return;
    auto it = m_channels.find(channel->topic());
    // The pointer is compared as well as the topic, so a channel already replaced under the same
    // name cannot remove its successor.
    if (it == m_channels.end() || it->second.get() != channel) return;
    std::unique_ptr<RealtimeChannel> owned = std::move(it->second);
    // The entry goes before unsubscribe() reports Closed, so a listener asking for the same name
    // gets a new channel instead of this one.
    m_channels.erase(it);
    owned->unsubscribe();
    owned.release()->deleteLater();
}

std::vector<QPointer<RealtimeChannel>> RealtimeClient::channelList() const {
    std::vector<QPointer<RealtimeChannel>> out;
    out.reserve(m_channels.size());
    // A QPointer turns null when its channel is deleted, which is why the loops over this list
    // test each entry.
    for (const auto& [topic, ch] : m_channels) out.emplace_back(ch.get());
    return out;
}

void RealtimeClient::connectSocket() {
    // While the socket is opening, open or closing this does nothing, so several channels
    // subscribing together share one connection attempt.
    if (m_socket.state() != QAbstractSocket::UnconnectedState) return;
    m_closing = false;
    QUrl url(m_backend.config().url + QStringLiteral("/realtime/v1/websocket"));
    url.setScheme(url.scheme() == u"https" ? QStringLiteral("wss") : QStringLiteral("ws"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("apikey"), m_backend.config().publishableKey);
    // Fixed for the life of this connection: a later setSerializer() must not change how frames
    // are written or read on a socket that announced another version.
    m_socketSerializer = m_serializer;
    query.addQueryItem(QStringLiteral("vsn"), QString::fromLatin1(realtimeVsn(m_socketSerializer)));
    url.setQuery(query);
    QNetworkRequest request(url);
    for (const auto& [name, value] : m_backend.providedHeaders()) request.setRawHeader(name, value);
    m_socket.open(request);
}

void RealtimeClient::disconnect() {
    // Set before closing so that onDisconnected() treats the loss as expected; the channels are
    // reported Closed right away, without waiting for the socket.
    m_closing = true;
    for (const auto& ch : channelList())
        if (ch) ch->socketLost(true);
    m_socket.close();
}

void RealtimeClient::setAccessToken(const QString& token) {
    if (token == m_token) return;
    // Stored before it is passed on, because channels not yet joined read it through accessToken()
    // when they send their join.
    m_token = token;
    for (const auto& ch : channelList())
        if (ch) ch->sendAccessToken(token);
}

void RealtimeClient::push(const QString& topic, const QString& event, const Json& payload, const QString& ref,
                          const QString& joinRef) {
    RealtimeFrame frame;
    frame.topic = topic.toStdString();
    frame.event = event.toStdString();
    frame.payload = payload;
    // An empty ref is sent as JSON null, as for the join ref of a heartbeat, which belongs to no
    // channel.
    frame.ref = ref.isEmpty() ? Json() : Json(ref.toStdString());
    frame.joinRef = joinRef.isEmpty() ? Json() : Json(joinRef.toStdString());
    m_socket.sendTextMessage(QString::fromStdString(encodeRealtimeFrame(frame, m_socketSerializer)));
}

void RealtimeClient::onConnected() {
    // A heartbeat left unanswered on the previous connection would make the first tick abort this
    // new one.
    m_pendingHeartbeat.clear();
    m_heartbeat.start();
    m_connection.add(true);
    for (const auto& ch : channelList())
        if (ch && ch->m_state == RealtimeChannel::State::Joining) ch->sendJoin();
}

void RealtimeClient::onDisconnected() {
    m_heartbeat.stop();
    // Copied and reset before the reports, so the flag covers this loss alone and a later
    // unexpected one is reported as ChannelError.
    const bool expected = m_closing;
    m_closing = false;
    for (const auto& ch : channelList())
        if (ch) ch->socketLost(expected);
    // Comes last, so whoever reacts to the lost connection finds the channels already closed and
    // ready for subscribe().
    m_connection.add(false);
}

void RealtimeClient::sendHeartbeat() {
    if (!isConnected()) return;
    if (!m_pendingHeartbeat.isEmpty()) {
        // The previous heartbeat went unanswered: the connection is dead.
        debugLog(QStringLiteral("Realtime: Heartbeat ohne Antwort, Verbindung wird getrennt"));
        m_socket.abort();
        return;
    }
    m_pendingHeartbeat = nextRef();
    push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), Json::object(), m_pendingHeartbeat, {});
}

void RealtimeClient::onText(const QString& raw) {
    // A frame of the wrong shape never ends the program.
    try {
        handleText(raw);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("Realtime: unlesbare Nachricht verworfen: %1").arg(QString::fromUtf8(e.what())));
    }
}

void RealtimeClient::handleText(const QString& raw) {
    // A frame that is too large, too deep or malformed is dropped.
    const auto frame = decodeRealtimeFrame(raw.toStdString(), m_socketSerializer);
    if (!frame) return;
    const QString topic = QString::fromStdString(frame->topic);
    const QString event = QString::fromStdString(frame->event);
    const Json& ref = frame->ref;
    if (topic == u"phoenix") {
        // Only the answer to the latest heartbeat clears the mark; sendHeartbeat() aborts the
        // socket if it is still set at the next tick.
        if (event == u"phx_reply" && refText(ref) == m_pendingHeartbeat) m_pendingHeartbeat.clear();
        return;
    }
    auto it = m_channels.find(topic);
    if (it == m_channels.end()) return;
    // If a channel first joined with ref 2 and rejoined with ref 5, a change still carrying join
    // ref 2 is dropped. Replies skip this test because handle() compares their own ref, and a
    // message without a join ref is let through.
    const QString joinRef = refText(frame->joinRef);
    // Messages of an earlier join of the same topic are stale.
    if (event != u"phx_reply" && !joinRef.isEmpty() && joinRef != it->second->m_joinRef) return;
    it->second->handle(event, frame->payload, ref);
}

}  // namespace halvex
