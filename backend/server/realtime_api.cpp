/*
 * Serves realtime subscriptions over WebSockets, fed by rows in a change table. A LISTEN
 * connection on the network thread wakes a reader thread, which deletes rows in batches and posts
 * them back to the network thread's outbox. From there they go out in short slices to the channels
 * whose role, office and filters match. Connections, channels and the outbox belong to the network
 * thread; the reader shares only the flags and the undelivered count, under m_readerMutex. Clients
 * first pass the key check in accept, then join topics, and only joined topics receive changes.
 */
#include "realtime_api.h"

#include "crypto.h"
#include "gateway.h"
#include "http_types.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocketServer>
#include <QUrlQuery>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace halvex::backend {

namespace {

// Rows taken per transaction. The reader's limit on undelivered changes is a multiple of it.
constexpr int kDrainBatch = 2000;
// The network thread hands out changes for at most this long before it serves its sockets again.
constexpr qint64 kDeliverSliceMs = 2;

// Wall-clock seconds since the epoch, the unit of a token's exp claim.
long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Json parseOrNull(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    // Exceptions are off, so broken text gives a discarded value, while SQL NULL gives JSON null
    // above.
    return Json::parse(*text, nullptr, false);
}

// A JSON value as a filter compares it: texts bare, everything else in its JSON form.
std::string filterText(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

}  // namespace

RealtimeApi::RealtimeApi(const Settings& settings, Pg& pg, QObject* parent)
    : QObject(parent), m_settings(settings), m_pg(pg) {
    m_server = new QWebSocketServer(QStringLiteral("localbackend"), QWebSocketServer::NonSecureMode, this);
    connect(m_server, &QWebSocketServer::newConnection, this, [this] {
        while (m_server->hasPendingConnections()) accept(std::unique_ptr<QWebSocket>(m_server->nextPendingConnection()));
    });
    // Listening is tried before the reader starts. A failed attempt only schedules a retry, so
    // construction goes on without the database.
    listen();
    m_reader = std::thread([this] { readChanges(); });
}

void RealtimeApi::takeSocket(QTcpSocket* socket) {
    m_server->handleConnection(socket);
    // The bytes of the upgrade request have already arrived and were only peeked at, so the socket
    // may not signal them again. The queued call makes the WebSocket server read them on the next
    // turn of the event loop.
    QMetaObject::invokeMethod(socket, "readyRead", Qt::QueuedConnection);
}

RealtimeApi::~RealtimeApi() {
    {
        // The flag is set under the mutex so that the reader cannot miss it between testing its
        // condition and going to sleep. The join must finish before the members the reader uses
        // are destroyed.
        std::lock_guard lock(m_readerMutex);
        m_readerStopping = true;
    }
    m_readerWake.notify_all();
    if (m_reader.joinable()) m_reader.join();
    // The sockets are children of this object and are deleted by the QObject destructor, after
    // m_connections is gone. Without the disconnect, their disconnected handler would then erase
    // from a destroyed map.
    for (auto& [socket, connection] : m_connections)
        if (connection.socket) connection.socket->disconnect(this);
    if (m_listener) PQfinish(m_listener);
}

void RealtimeApi::listen() {
    m_listener = PQconnectdb(m_settings.database.c_str());
    if (PQstatus(m_listener) != CONNECTION_OK) {
        std::fprintf(stderr, "❌ realtime: %s\n", PQerrorMessage(m_listener));
        PQfinish(m_listener);
        m_listener = nullptr;
        scheduleListen();
        return;
    }
    PGresult* listening = PQexec(m_listener, "LISTEN stand_in_realtime");
    const bool ok = PQresultStatus(listening) == PGRES_COMMAND_OK;
    PQclear(listening);
    if (!ok) {
        std::fprintf(stderr, "❌ realtime: %s\n", PQerrorMessage(m_listener));
        PQfinish(m_listener);
        m_listener = nullptr;
        scheduleListen();
        return;
    }
    // Success resets the backoff, so the next loss starts again at the shortest delay.
    m_listenDelayMs = 0;
    if (!m_listenedBefore) {
        m_listenedBefore = true;
        // Changes from before this gateway started have no subscribers.
        try {
            m_pg.transaction([&] {
                // The role holds for this transaction only; the connection returns to its own role
                // for later statements on this thread.
                m_pg.exec("SELECT set_config('role', 'service_role', true)");
                m_pg.exec("DELETE FROM stand_in.realtime_change");
            });
        } catch (const std::exception& e) {
            std::fprintf(stderr, "❌ realtime: %s\n", e.what());
        }
    } else {
        std::fprintf(stderr, "📡 realtime: change feed connected again\n");
        // What was logged while the listener was away.
        requestRead();
    }
    m_notifier = new QSocketNotifier(PQsocket(m_listener), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        if (!m_listener) return;
        // Readable can also mean that the server closed the connection; consuming the input is
        // what brings this to light.
        if (!PQconsumeInput(m_listener) || PQstatus(m_listener) != CONNECTION_OK) {
            std::fprintf(stderr, "❌ realtime: %s\n", PQerrorMessage(m_listener));
            listenerLost();
            return;
        }
        bool notified = false;
        // Notifications serve only as a wake-up, so the queue is emptied and a burst of them leads
        // to one read request. The changes themselves come from the table.
        while (PGnotify* n = PQnotifies(m_listener)) {
            notified = true;
            PQfreemem(n);
        }
        if (notified) requestRead();
    });
}

// Drops the listener and every joined channel. Each channel gets phx_error first, and clients have
// to join again because their subscriptions are cleared. The sockets themselves stay connected.
void RealtimeApi::listenerLost() {
    if (m_notifier) {
        // The notifier is switched off before PQfinish closes the descriptor it watches. It is
        // deleted later because this method runs inside its own activated signal.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_listener) PQfinish(m_listener);
    m_listener = nullptr;
    for (auto& [socket, connection] : m_connections) {
        if (!connection.socket) continue;
        for (const auto& [topic, channel] : connection.channels)
            send(socket, topic, "phx_error", Json::object(), channel.joinRef, channel.joinRef);
        connection.channels.clear();
    }
    scheduleListen();
}

void RealtimeApi::scheduleListen() {
    if (!m_listenRetry) {
        m_listenRetry = new QTimer(this);
        m_listenRetry->setSingleShot(true);
        connect(m_listenRetry, &QTimer::timeout, this, [this] { listen(); });
    }
    // A retry already waiting keeps its time; starting the timer again would push it back.
    if (m_listenRetry->isActive()) return;
    // The delay doubles from 100 ms up to a ceiling: 100, 200, 400, 800, 1600, 3200, then 5000
    // from there on.
    m_listenDelayMs = m_listenDelayMs == 0 ? 100 : std::min(m_listenDelayMs * 2, 5000);
    m_listenRetry->start(m_listenDelayMs);
}

// Admits a socket only from loopback, on the realtime path, with one of the two configured keys
// and a known serializer version. The ones refused are closed without an entry in m_connections.
void RealtimeApi::accept(std::unique_ptr<QWebSocket> owned) {
    QWebSocket* socket = owned.release();
    socket->setParent(this);
    const QUrl url = socket->requestUrl();
    const QUrlQuery query(url);
    const std::string key = query.queryItemValue(QStringLiteral("apikey")).toStdString();
    const bool keyOk = !key.empty() && (constantTimeEquals(key, m_settings.publishableKey) ||
                                        constantTimeEquals(key, m_settings.serviceKey));
    auto refuse = [&](const QString& reason) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, reason);
        socket->deleteLater();
    };
    if (!socket->peerAddress().isLoopback() || url.path() != QLatin1String("/realtime/v1/websocket") || !keyOk)
        return refuse(keyOk ? QStringLiteral("not found") : QStringLiteral("Invalid API key"));
    // The reason for a bad key wins over the one for a bad path: a valid key on another path reads
    // "not found", an invalid key reads "Invalid API key" wherever it was sent.
    const QString vsn = query.queryItemValue(QStringLiteral("vsn"), QUrl::FullyDecoded);
    const auto serializer = realtimeSerializerOf(vsn.toStdString());
    if (!serializer)
        return refuse(QStringLiteral("unsupported serializer version vsn=%1; supported: 1.0.0, 2.0.0").arg(vsn.left(32)));
    socket->setMaxAllowedIncomingMessageSize(kMaxFrameBytes);
    socket->setMaxAllowedIncomingFrameSize(kMaxFrameBytes);
    // The entry has to exist before frames arrive, because onMessage ignores sockets that are not
    // in the map. The disconnected handler below removes it again.
    Connection& connection = m_connections[socket];
    connection.socket = socket;
    connection.serializer = *serializer;
    // Kept as the token for joins that bring no access_token of their own.
    connection.apiKey = key;
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
        // A value of the wrong kind in a frame ends that frame, never the gateway.
        try {
            onMessage(socket, text);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "❌ realtime frame: %s\n", e.what());
        }
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        m_connections.erase(socket);
        socket->deleteLater();
    });
}

void RealtimeApi::send(QWebSocket* socket, const std::string& topic, const std::string& event, const Json& payload,
                       const Json& ref, const Json& joinRef) {
    auto it = m_connections.find(socket);
    // The serializer was chosen when the socket connected; a socket that is no longer in the map
    // gets the v1 form.
    const RealtimeSerializer serializer = it == m_connections.end() ? RealtimeSerializer::v1 : it->second.serializer;
    socket->sendTextMessage(QString::fromStdString(encodeRealtimeFrame({joinRef, ref, topic, event, payload}, serializer)));
}

void RealtimeApi::onMessage(QWebSocket* socket, const QString& text) {
    auto it = m_connections.find(socket);
    if (it == m_connections.end()) return;
    const std::string raw = text.toStdString();
    // The size is measured in UTF-8 bytes after conversion, and nesting is checked before the
    // frame decoder sees the text.
    if (raw.size() > kMaxFrameBytes || jsonNestsDeeper(raw)) {
        // As the platform's socket does with a message it cannot decode: the connection ends.
        socket->close(QWebSocketProtocol::CloseCodeWrongDatatype,
                      QStringLiteral("message nests deeper than %1 levels").arg(kMaxJsonDepth));
        return;
    }
    const auto frame = decodeRealtimeFrame(raw, it->second.serializer, kMaxFrameBytes);
    if (!frame) return;
    const std::string& topic = frame->topic;
    const std::string& event = frame->event;
    const Json& ref = frame->ref;
    const Json& payload = frame->payload;
    // Heartbeats and joins are handled before the channel lookup, since neither needs a joined
    // topic. Other events on an unjoined topic get an "unmatched topic" error.
    if (topic == "phoenix" && event == "heartbeat") {
        send(socket, topic, "phx_reply", {{"status", "ok"}, {"response", Json::object()}}, ref);
        return;
    }
    if (event == "phx_join") {
        handleJoin(socket, *frame);
        return;
    }
    auto channel = it->second.channels.find(topic);
    if (channel == it->second.channels.end()) {
        send(socket, topic, "phx_reply", {{"status", "error"}, {"response", {{"reason", "unmatched topic"}}}}, ref);
        return;
    }
    // A copy, because the channel it comes from may be erased further down.
    const Json joinRef = channel->second.joinRef;
    if (event == "phx_leave") {
        send(socket, topic, "phx_reply", {{"status", "ok"}, {"response", Json::object()}}, ref, joinRef);
        send(socket, topic, "phx_close", Json::object(), ref, joinRef);
        it->second.channels.erase(channel);
    } else if (event == "access_token") {
        std::string reason;
        const std::string token = payload.is_object() ? payload.value("access_token", "") : "";
        // A refreshed token updates the role, user, office and expiry of the channel in place, and
        // its subscriptions go on. Success sends no reply; a refused token closes this one channel
        // and leaves the socket open.
        if (!authorize(channel->second, token, reason)) {
            // Only topics starting with "realtime:" can be joined, so skipping 9 characters leaves
            // the name after the prefix: "realtime:abc" gives "abc".
            send(socket, topic, "system", {{"status", "error"}, {"extension", "system"}, {"message", reason}, {"channel", topic.substr(9)}}, nullptr, joinRef);
            send(socket, topic, "phx_close", Json::object(), nullptr, joinRef);
            it->second.channels.erase(channel);
        }
    }
}

// Applies the join mode set through handleTestHook: refuse at once, answer after a delay, or
// answer directly.
void RealtimeApi::handleJoin(QWebSocket* socket, const RealtimeFrame& msg) {
    if (m_joinMode == "refuse") {
        send(socket, msg.topic, "phx_reply", {{"status", "error"}, {"response", {{"reason", "join refused"}}}}, msg.ref, msg.joinRef);
        return;
    }
    if (m_joinMode == "delay") {
        QPointer<QWebSocket> guard(socket);
        // The frame is captured by value because the caller's copy is gone when the timer fires.
        // The socket may be gone too: the QPointer notices deletion, and the map lookup notices a
        // disconnect whose deletion is still pending.
        QTimer::singleShot(m_joinDelayMs, this, [this, guard, msg] {
            if (!guard || !m_connections.count(guard.data())) return;
            // The timer runs outside the try block around onMessage, so it needs its own to keep
            // an exception out of the event loop.
            try {
                replyJoin(guard.data(), msg);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "❌ realtime join: %s\n", e.what());
            }
        });
        return;
    }
    replyJoin(socket, msg);
}

// Checks a join completely on a local Channel and stores it only at the end, so a refusal at any
// step leaves nothing half joined. Joining a topic again replaces its earlier channel.
void RealtimeApi::replyJoin(QWebSocket* socket, const RealtimeFrame& msg) {
    const std::string& topic = msg.topic;
    const Json& ref = msg.ref;
    // A frame without a join ref uses its own ref, which later pushes then carry as the join ref.
    const Json joinRef = msg.joinRef.is_null() ? ref : msg.joinRef;
    const Json& payload = msg.payload;
    auto refuse = [&](const std::string& reason) {
        send(socket, topic, "phx_reply", {{"status", "error"}, {"response", {{"reason", reason}}}}, ref, joinRef);
    };
    if (topic.rfind("realtime:", 0) != 0 || !payload.is_object()) return refuse("invalid topic");
    Channel channel;
    channel.topic = topic;
    channel.joinRef = joinRef.is_string() ? joinRef.get<std::string>() : joinRef.dump();
    std::string reason;
    const auto connection = m_connections.find(socket);
    // The token is the join's own access_token if that is a string, otherwise the key the socket
    // connected with. A client holding only the publishable key therefore joins as anon.
    const std::string token = payload.value("access_token", Json()).is_string() ? payload["access_token"].get<std::string>()
                              : connection != m_connections.end()              ? connection->second.apiKey
                                                                                : m_settings.publishableKey;
    if (!authorize(channel, token, reason)) return refuse(reason);
    const Json config = payload.value("config", Json::object());
    const Json changes = config.is_object() ? config.value("postgres_changes", Json::array()) : Json::array();
    if (!changes.is_array()) return refuse("invalid postgres_changes");
    Json accepted = Json::array();
    for (const Json& c : changes) {
        if (!c.is_object()) return refuse("invalid postgres_changes");
        Subscription s;
        s.event = c.value("event", "*");
        s.table = c.value("table", "");
        const std::string schema = c.value("schema", "public");
        const std::string filter = c.value("filter", Json()).is_string() ? c["filter"].get<std::string>() : "";
        // An empty column list stands for an unknown table. A failed catalog query also gives an
        // empty list, so it is refused with the same text.
        if (schema != "public" || s.table.empty() || columnsOf(s.table).empty())
            return refuse("Unable to subscribe to changes with given parameters: table " + s.table + " not found");
        if (s.event != "*" && s.event != "INSERT" && s.event != "UPDATE" && s.event != "DELETE")
            return refuse("invalid event " + s.event);
        if (!filter.empty()) {
            // Only equality filters are accepted. In "office_id=eq.7" the marker is at index 9,
            // giving column "office_id" and value "7" from index 13; a marker at index 0 would
            // leave no column name and is refused.
            const auto eq = filter.find("=eq.");
            if (eq == std::string::npos || eq == 0) return refuse("invalid filter " + filter);
            s.filterColumn = filter.substr(0, eq);
            s.filterValue = filter.substr(eq + 4);
        }
        // Ids count up across all channels, so no two subscriptions share one. Deliveries name
        // these ids, and the reply lists them in the order the client asked.
        s.id = m_nextSubscriptionId++;
        channel.subscriptions.push_back(s);
        Json a = Json::object();
        a["id"] = s.id;
        a["event"] = s.event;
        a["schema"] = schema;
        a["table"] = s.table;
        if (!filter.empty()) a["filter"] = filter;
        accepted.push_back(a);
    }
    // The channel is stored before the replies go out. The phx_reply comes first and the system
    // message then confirms the database subscription.
    m_connections[socket].channels[topic] = channel;
    send(socket, topic, "phx_reply", {{"status", "ok"}, {"response", {{"postgres_changes", accepted}}}}, ref, joinRef);
    send(socket, topic, "system",
         {{"status", "ok"}, {"extension", "postgres_changes"}, {"message", "Subscribed to PostgreSQL"}, {"channel", topic.substr(9)}},
         nullptr, joinRef);
}

// Fills the channel's identity from a token. The two configured keys are compared first and give
// fixed roles without expiry; anything else must be a valid JWT. Refusals return before role, user
// and expiry are changed, with the cause in reason.
bool RealtimeApi::authorize(Channel& channel, const std::string& token, std::string& reason) {
    if (token.empty()) {
        reason = "access token missing";
        return false;
    }
    if (constantTimeEquals(token, m_settings.publishableKey)) {
        channel.role = "anon";
        channel.userId.clear();
        channel.officeId.reset();
        channel.expiresAt = 0;
        return true;
    }
    if (constantTimeEquals(token, m_settings.serviceKey)) {
        channel.role = "service_role";
        channel.userId.clear();
        channel.officeId.reset();
        channel.expiresAt = 0;
        return true;
    }
    const JwtResult v = verifyJwt(token, m_settings.jwtSecret, nowSeconds());
    if (v.error == JwtError::Expired) {
        reason = "Token has expired";
        return false;
    }
    // A valid signature is not enough: the role must be "authenticated" and sub must be a string,
    // because userId is read from it below.
    if (v.error != JwtError::None || v.claims.value("role", "") != "authenticated" || !v.claims.value("sub", Json()).is_string()) {
        reason = "Invalid access token";
        return false;
    }
    try {
        const auto office = m_pg.transaction([&] {
            // Role and claims are set for this transaction only, so the office lookup runs as the
            // user and leaves nothing behind on the shared thread connection.
            m_pg.exec("SELECT set_config('role', 'authenticated', true), set_config('request.jwt.claims', $1, true)",
                      {v.claims.dump()});
            return m_pg.exec("SELECT app.current_office_id()::text").value();
        });
        // A NULL office leaves officeId empty, and visible() then matches no change by office.
        channel.officeId = office ? std::optional<long long>(std::stoll(*office)) : std::nullopt;
    } catch (const std::exception& e) {
        reason = std::string("access check failed: ") + e.what();
        return false;
    }
    channel.role = "authenticated";
    channel.userId = v.claims["sub"].get<std::string>();
    // 0 stands for no expiry, which deliver() tests before it compares times.
    channel.expiresAt = v.claims.value("exp", Json()).is_number_integer() ? v.claims["exp"].get<long long>() : 0;
    return true;
}

// Returns the table's column names and types in catalog order, cached by table name. Empty results
// are not cached, so a table created later or a query that failed once is looked up again.
Json RealtimeApi::columnsOf(const std::string& table) {
    auto it = m_columns.find(table);
    if (it != m_columns.end()) return it->second;
    Json columns = Json::array();
    try {
        const auto res = m_pg.exec(
            "SELECT coalesce(json_agg(json_build_object('name', a.attname, 'type', t.typname) ORDER BY a.attnum), '[]')::text "
            "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
            "JOIN pg_type t ON t.oid = a.atttypid "
            "WHERE n.nspname = 'public' AND c.relname = $1 AND a.attnum > 0 AND NOT a.attisdropped",
            {table});
        columns = Json::parse(res.text());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "❌ realtime: %s\n", e.what());
        return columns;
    }
    if (!columns.empty()) m_columns[table] = columns;
    return columns;
}

// Decides whether a channel may see a change. Service channels see all of them and shared changes
// reach every role; beyond that anon sees nothing. An authenticated user sees their own
// user_profile row, or rows whose office is set and equals their own.
bool RealtimeApi::visible(const Channel& channel, const Change& change) const {
    if (channel.role == "service_role" || change.shared) return true;
    if (channel.role != "authenticated") return false;
    if (change.table == "user_profile" && !change.ownerUuid.empty() && change.ownerUuid == channel.userId) return true;
    return change.officeId && channel.officeId && *change.officeId == *channel.officeId;
}

void RealtimeApi::requestRead() {
    {
        std::lock_guard lock(m_readerMutex);
        // Set under the mutex so the request cannot fall between the reader's test and its sleep.
        // Several requests before the reader wakes merge into one.
        m_readRequested = true;
    }
    m_readerWake.notify_all();
}

// Takes the oldest rows out of the change table and returns them by ascending seq. Runs on the
// reader thread and therefore on that thread's own database connection.
std::vector<RealtimeApi::Change> RealtimeApi::takeChanges() {
    std::vector<Change> changes;
    // A connection the database closed (a restart) fails once and is opened anew for the second try.
    for (int attempt = 1; attempt <= 2; ++attempt) try {
        const auto res = m_pg.transaction([&] {
            m_pg.exec("SELECT set_config('role', 'service_role', true)");
            // An array of sequence numbers, so that the plan stays an index lookup whatever the table's
            // statistics say.
            return m_pg.exec(
                "DELETE FROM stand_in.realtime_change WHERE seq = ANY (ARRAY("
                "SELECT seq FROM stand_in.realtime_change ORDER BY seq LIMIT " + std::to_string(kDrainBatch) + ")) "
                "RETURNING seq, table_name, kind, office_id, owner_uuid, shared, record::text, old_record::text, "
                "to_char(commit_timestamp AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.US\"Z\"')");
        });
        for (int r = 0; r < res.rows(); ++r) {
            Change c;
            c.seq = std::stoll(res.text(r, 0));
            c.table = res.text(r, 1);
            c.kind = res.text(r, 2);
            // Changes without an office keep officeId empty, so the office rule in visible()
            // cannot match them.
            if (auto o = res.value(r, 3)) c.officeId = std::stoll(*o);
            c.ownerUuid = res.value(r, 4).value_or("");
            c.shared = res.text(r, 5) == "t";
            c.record = parseOrNull(res.value(r, 6));
            c.oldRecord = parseOrNull(res.value(r, 7));
            c.commitTimestamp = res.text(r, 8);
            changes.push_back(std::move(c));
        }
        break;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "❌ realtime drain: %s\n", e.what());
    }
    // DELETE with RETURNING promises no row order, and subscribers must get changes in the order
    // they were logged.
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.seq < b.seq; });
    return changes;
}

// Body of the reader thread: sleeps until a read is requested, then takes batches until the table
// runs dry. It touches neither sockets nor channels and hands each batch to the network thread
// instead.
void RealtimeApi::readChanges() {
    for (;;) {
        {
            std::unique_lock lock(m_readerMutex);
            m_readerWake.wait(lock, [this] { return m_readerStopping || m_readRequested; });
            if (m_readerStopping) break;
            // Cleared before reading, so a request that arrives during the read sets it again and
            // causes another round.
            m_readRequested = false;
        }
        for (bool more = true; more;) {
            {
                // At most two batches wait for the network thread.
                std::unique_lock lock(m_readerMutex);
                // Holds back while clients are slow; deliver() lowers the count and wakes this
                // wait. The test comes before the batch is added, so with 3990 undelivered another
                // 2000 can still be taken, making 5990.
                m_readerWake.wait(lock, [this] { return m_readerStopping || m_undelivered < 2 * kDrainBatch; });
                // Leaves only the inner loop; the outer one then sees the stop flag and ends.
                if (m_readerStopping) break;
            }
            std::vector<Change> batch = takeChanges();
            // A full batch suggests more rows are waiting. After exactly 2000 rows the next read
            // is empty and ends the loop.
            more = batch.size() == std::size_t(kDrainBatch);
            if (batch.empty()) break;
            {
                std::lock_guard lock(m_readerMutex);
                // Counted before the batch is posted, so the network thread cannot subtract
                // changes that were not yet added.
                m_undelivered += int(batch.size());
            }
            QMetaObject::invokeMethod(
                this,
                [this, batch = std::move(batch)]() mutable {
                    for (Change& c : batch) m_outbox.push_back(std::move(c));
                    // One delivery chain runs at a time. While it is active a new batch only joins
                    // the outbox, which the running chain empties. Both members are used on the
                    // network thread alone and need no lock.
                    if (!m_delivering) {
                        m_delivering = true;
                        QTimer::singleShot(0, this, [this] { deliver(); });
                    }
                },
                Qt::QueuedConnection);
        }
    }
    m_pg.closeThreadConnection();
}

// Sends queued changes until the time slice is used up or the outbox is empty. The clock is read
// between changes, so one change with many subscribers can run past the slice.
void RealtimeApi::deliver() {
    QElapsedTimer slice;
    slice.start();
    int delivered = 0;
    const long long now = nowSeconds();
    while (!m_outbox.empty() && slice.elapsed() < kDeliverSliceMs) {
        deliver(m_outbox.front(), now);
        m_outbox.pop_front();
        ++delivered;
    }
    {
        std::lock_guard lock(m_readerMutex);
        // Subtracted once per slice to take the lock rarely; the wake-up lets a held-back reader
        // go on.
        m_undelivered -= delivered;
    }
    m_readerWake.notify_all();
    // The rest after the network thread has looked at its sockets again.
    if (m_outbox.empty()) m_delivering = false;
    else QTimer::singleShot(0, this, [this] { deliver(); });
}

// Offers one change to each joined channel. A channel gets at most one message per change, listing
// the ids of all its matching subscriptions.
void RealtimeApi::deliver(const Change& change, long long now) {
    for (auto& [socket, connection] : m_connections) {
        if (!connection.socket) continue;
        for (auto ch = connection.channels.begin(); ch != connection.channels.end();) {
            Channel& channel = ch->second;
            if (channel.expiresAt != 0 && channel.expiresAt <= now) {
                // A session that was not refreshed stops receiving.
                send(socket, channel.topic, "system",
                     {{"status", "error"}, {"extension", "system"}, {"message", "Token has expired"}, {"channel", channel.topic.substr(9)}},
                     nullptr, channel.joinRef);
                send(socket, channel.topic, "phx_close", Json::object(), nullptr, channel.joinRef);
                ch = connection.channels.erase(ch);
                continue;
            }
            // Advanced here so the continue statements below cannot repeat a channel; the channel
            // reference still points at the current entry.
            ++ch;
            if (!visible(channel, change)) continue;
            Json ids = Json::array();
            for (const Subscription& s : channel.subscriptions) {
                if (s.table != change.table || (s.event != "*" && s.event != change.kind)) continue;
                if (!s.filterColumn.empty()) {
                    // A deleted row exists only as its old record, so filters on DELETE look
                    // there; INSERT and UPDATE are matched on the new values.
                    const Json& row = change.kind == "DELETE" ? change.oldRecord : change.record;
                    if (!row.is_object() || !row.contains(s.filterColumn) || filterText(row[s.filterColumn]) != s.filterValue)
                        continue;
                }
                ids.push_back(s.id);
            }
            if (ids.empty()) continue;
            Json data = Json::object();
            data["schema"] = "public";
            data["table"] = change.table;
            data["commit_timestamp"] = change.commitTimestamp;
            data["type"] = change.kind;
            // INSERT carries only record, DELETE only old_record, and UPDATE both.
            if (change.kind != "DELETE") data["record"] = change.record;
            if (change.kind != "INSERT") data["old_record"] = change.oldRecord;
            data["columns"] = columnsOf(change.table);
            data["errors"] = nullptr;
            send(socket, channel.topic, "postgres_changes", {{"ids", ids}, {"data", data}}, nullptr, channel.joinRef);
        }
    }
}

// Holds each new connection until its first request head can be judged, then refuses it, hands it
// to the WebSocket server or queues it for the HTTP server.
void RealtimeTcpServer::incomingConnection(qintptr handle) {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        delete socket;
        return;
    }
    // The handler must disconnect itself, but its connection handle exists only after connect
    // returns; the shared pointer lets the lambda see it then.
    auto decided = std::make_shared<QMetaObject::Connection>();
    auto undecided = std::make_shared<bool>(true);
    auto decide = [this, socket, decided, undecided] {
        // Peeking leaves the bytes in the socket for whoever takes it over. The 4 extra bytes make
        // room for the blank line after a head of exactly the allowed size.
        const QByteArray head = socket->peek(qint64(kMaxRequestHeadBytes) + 4);
        const int end = head.indexOf("\r\n\r\n");
        const int lineEnd = head.indexOf("\r\n");
        // Before the first line end has arrived, everything received counts as the request line,
        // so an endless line is caught early.
        const bool lineTooLong = (lineEnd < 0 ? head.size() : lineEnd) > qsizetype(kMaxRequestLineBytes);
        if (end < 0 && !lineTooLong && head.size() <= qsizetype(kMaxRequestHeadBytes)) return;  // the head is not complete yet
        // From here on the socket's new owner handles its data; staying connected would judge
        // later bytes as another head.
        QObject::disconnect(*decided);
        *undecided = false;
        const QByteArray lower = head.left(end < 0 ? head.size() : end).toLower();
        // Over-long heads and bodies are refused before the HTTP server reads them into memory.
        std::optional<Response> refusal;
        if (lineTooLong) refusal = Response::json(414, Json{{"message", "Request-URI Too Large"}});
        else if (end < 0) refusal = Response::json(431, Json{{"message", "Request Header Fields Too Large"}});
        else {
            const int at = lower.indexOf("\r\ncontent-length:");
            if (at >= 0) {
                // Searching from at + 2 skips the line break in front of the header name. A
                // negative result means it is the last header, and the value then runs to the end
                // of the head.
                const int valueEnd = lower.indexOf("\r\n", at + 2);
                bool ok = false;
                // The search text is 17 characters long, so the value starts at at + 17:
                // "content-length: 42" gives 42 after trimming. Text that is not an unsigned
                // number clears ok and gets a 400.
                const qulonglong length = lower.mid(at + 17, valueEnd < 0 ? -1 : valueEnd - at - 17).trimmed().toULongLong(&ok);
                const int space = lower.indexOf(' ');
                const std::string path = lower.mid(space + 1, lower.indexOf(' ', space + 1) - space - 1).toStdString();
                if (!ok) refusal = Response::json(400, Json{{"message", "Invalid Content-Length"}});
                else if (length > bodyLimitFor(path)) refusal = Response::json(413, Json{{"message", "Payload too large"}});
            }
        }
        if (refusal) {
            socket->write(httpResponseBytes(*refusal, false, true));
            // Qt sends the pending bytes before it closes, so the refusal still reaches the
            // client.
            socket->disconnectFromHost();
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            return;
        }
        const bool upgrade = lower.startsWith("get /realtime/v1/websocket") && lower.contains("\r\nupgrade: websocket");
        if (upgrade) {
            m_realtime.takeSocket(socket);
        } else {
            addPendingConnection(socket);
            // The socket joins the queue after incomingConnection has returned, so the signal is
            // raised by hand. The queued readyRead then makes the HTTP server read the bytes that
            // were only peeked at.
            emit newConnection();
            QMetaObject::invokeMethod(socket, "readyRead", Qt::QueuedConnection);
        }
    };
    *decided = connect(socket, &QTcpSocket::readyRead, this, decide);
    // A connection that ends before its first request is complete belongs to no one yet.
    connect(socket, &QTcpSocket::disconnected, socket, [socket, undecided] {
        if (*undecided) socket->deleteLater();
    });
}

// Lets a service caller cut all sockets or change how joins are answered. The join mode stays in
// force for later joins until another call changes it.
Response RealtimeApi::handleTestHook(const Request& request, bool service) {
    if (!service) return Response::json(403, {{"message", "service role required"}});
    const Json body = parseRequestJson(request.body);
    const std::string action = body.is_object() ? body.value("action", "") : "";
    if (action == "drop_sockets") {
        // Sockets are collected first because abort() triggers the disconnected handler, which
        // erases from m_connections and would upset a loop over it.
        std::vector<QPointer<QWebSocket>> sockets;
        for (auto& [socket, connection] : m_connections) sockets.push_back(connection.socket);
        for (auto& s : sockets)
            if (s) s->abort();
        return Response::json(200, {{"dropped", sockets.size()}});
    }
    if (action == "joins") {
        const std::string mode = body.value("mode", "normal");
        if (mode != "normal" && mode != "delay" && mode != "refuse") return Response::json(400, {{"message", "unknown mode"}});
        m_joinMode = mode;
        m_joinDelayMs = body.value("delay_ms", 0);
        return Response::json(200, {{"mode", mode}});
    }
    return Response::json(400, {{"message", "unknown action"}});
}

}  // namespace halvex::backend
