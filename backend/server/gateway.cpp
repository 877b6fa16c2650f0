/*
 * Takes each HTTP request from the network thread, queues it per connection and writes its answer
 * back to the socket in arrival order. handleRequest() checks the peer and the size limits, then
 * runNext() takes one job at a time. A job is answered on the spot, parked by a hold rule or run
 * on a WorkerPool thread through safeDispatch(), and comes back to the network thread for
 * finish(). Queues, hold rules and parked jobs are touched on the network thread alone, so they
 * carry no lock. start() must have succeeded before requests can be dispatched.
 */
#include "gateway.h"

#include "crash_api.h"
#include "crypto.h"
#include "jwt.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <exception>

namespace halvex::backend {

namespace {

// Methods outside the list become "UNKNOWN", which matches no method test in dispatch().
std::string methodName(QHttpServerRequest::Method m) {
    switch (m) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "UNKNOWN";
    }
}

// The path is decoded here, so routes, limits and hold rules all match decoded text. The query
// stays encoded until parseQueryString() has split it; otherwise an encoded '&' or '=' inside a
// value would cut it in two.
Request toRequest(const QHttpServerRequest& q) {
    Request r;
    r.method = methodName(q.method());
    r.path = q.url().path(QUrl::FullyDecoded).toStdString();
    r.query = parseQueryString(q.url().query(QUrl::FullyEncoded).toStdString());
    for (const auto& [name, value] : q.headers()) {
        // Request::header() looks names up exactly as given, so they are stored in lower case.
        const std::string key = name.toLower().toStdString();
        auto it = r.headers.find(key);
        // A repeated header is joined into one value: "a" and then "b" read as "a, b".
        if (it == r.headers.end()) r.headers.emplace(key, value.toStdString());
        else it->second += ", " + value.toStdString();
    }
    r.body = q.body().toStdString();
    return r;
}

// The hint key is left out of the body when there is no hint.
Response kongError(int status, const std::string& message, const std::string& hint = {}) {
    Json j = Json::object();
    j["message"] = message;
    if (!hint.empty()) j["hint"] = hint;
    return Response::json(status, j);
}

// Wall clock in Unix seconds, the unit in which a JWT states its expiry.
long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Steady clock, so a change of the system time can't distort a duration. Only the difference of
// two values means anything.
long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const char* reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 302: return "Found";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// A request the network thread answers itself: it touches no database or only the realtime state,
// which lives on that thread.
const std::string kHoldsPath = "/stand-in/v1/holds";

bool servedOnNetworkThread(const Request& r) {
    return r.path == "/auth/v1/health" || r.path == "/realtime/v1/api/test" || r.path == kHoldsPath;
}

// Bounds for handleHolds(): a 17th rule is refused, and a delay can be ten minutes at most.
constexpr std::size_t kMaxHoldRules = 16;
constexpr int kMaxHoldDelayMs = 600000;

}  // namespace

// Builds the whole answer in memory. An empty content type, as Response::empty() leaves it, drops
// that header line, and a status missing from reasonPhrase() gets the phrase "Status".
QByteArray httpResponseBytes(const Response& response, bool head, bool close) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.empty()) out += "Content-Type: " + QByteArray::fromStdString(response.contentType) + "\r\n";
    // A HEAD answer carries GET's headers, its length among them, without the body.
    out += "Content-Length: " + QByteArray::number(qsizetype(response.body.size())) + "\r\n";
    for (const auto& [k, v] : response.headers) {
        // Header values never carry line breaks into the answer.
        if (k.find_first_of("\r\n") != std::string::npos || v.find_first_of("\r\n") != std::string::npos) continue;
        out += QByteArray::fromStdString(k) + ": " + QByteArray::fromStdString(v) + "\r\n";
    }
    // Tells the client about the close that finish() carries out after writing.
    if (close) out += "Connection: close\r\n";
    out += "\r\n";
    if (!head) out += QByteArray::fromStdString(response.body);
    return out;
}

WorkerPool::WorkerPool(Pg& pg, int threads) : m_pg(pg) {
    for (int i = 0; i < threads; ++i) {
        m_threads.emplace_back([this] {
            // Each thread loops until the pool stops. The job is moved out under the lock but run
            // after the lock is gone, so a long job blocks neither post() nor the other threads.
            for (;;) {
                std::function<void()> job;
                {
                    std::unique_lock lock(m_mutex);
                    m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                    // Stopping comes before the queue: jobs still waiting are dropped, and just
                    // the ones already running are completed.
                    if (m_stopping) break;
                    job = std::move(m_jobs.front());
                    m_jobs.pop_front();
                }
                job();
            }
            // Must run on the worker itself, since the connection belongs to the calling thread.
            m_pg.closeThreadConnection();
        });
    }
}

// Blocks until every running job has ended. The flag is set under the mutex so that a thread
// between its check and its wait can't miss the wake-up.
WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads) t.join();
}

void WorkerPool::post(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

// The catalogue is loaded before RestApi receives it. The auth, storage and function services and
// the pool stay null until start().
Gateway::Gateway(const Settings& settings, Pg& pg, QObject* parent)
    : QAbstractHttpServer(parent), m_settings(settings), m_pg(pg) {
    m_catalogue.load(m_pg, {"public", "stand_in"});
    m_rest = std::make_unique<RestApi>(m_pg, m_catalogue, m_settings);
    m_realtime = std::make_unique<RealtimeApi>(m_settings, m_pg);
}

// Ends the workers while every member is still alive, as their jobs use the services and this
// object.
Gateway::~Gateway() { m_pool.reset(); }

// With port 0 the system picks a free port, so the base address is built from the bound port and
// not from the argument. When listening fails, 0 is returned before any service is made.
quint16 Gateway::start(quint16 port) {
    // Websocket upgrades are split off before the HTTP server reads the connection.
    auto* tcp = new RealtimeTcpServer(*m_realtime, this);
    if (!tcp->listen(QHostAddress::LocalHost, port)) return 0;
    bind(tcp);
    const quint16 bound = tcp->serverPort();
    const std::string base = m_settings.publicUrl.empty() ? "http://127.0.0.1:" + std::to_string(bound) : m_settings.publicUrl;
    m_auth = std::make_unique<AuthApi>(m_pg, m_settings, base);
    m_storage = std::make_unique<StorageApi>(m_pg, m_settings);
    m_functions = std::make_unique<FunctionsApi>(m_pg, m_settings, base);
    // Created after the services, so no worker can run against a null one.
    m_pool = std::make_unique<WorkerPool>(m_pg, m_settings.workers);
    return bound;
}

// Fills refusal only when it returns false. The header wins over the query parameter. service
// tells which of the two keys was sent; it is left untouched when there is no key at all.
bool Gateway::validApiKey(const Request& request, Response& refusal, bool* service) const {
    std::string key = request.header("apikey");
    if (key.empty()) key = request.queryValue("apikey");
    if (key.empty()) {
        refusal = kongError(401, "No API key found in request", "No `apikey` request header or url param was found.");
        return false;
    }
    *service = constantTimeEquals(key, m_settings.serviceKey);
    if (!*service && !constantTimeEquals(key, m_settings.publishableKey)) {
        refusal = kongError(401, "Invalid API key", "Double check your `apikey` header.");
        return false;
    }
    return true;
}

// Two checks in a row: the API key admits the request, the bearer token decides the role. A caller
// with the publishable key and a user's token therefore acts as that user.
std::optional<Caller> Gateway::resolveCaller(const Request& request, Response& refusal) const {
    bool serviceKey = false;
    if (!validApiKey(request, refusal, &serviceKey)) return std::nullopt;
    std::string bearer;
    const std::string auth = request.header("authorization");
    if (auth.empty()) {
        // Without an Authorization header the API key stands in as the token, giving
        // "service_role" or "anon" below.
        bearer = serviceKey ? m_settings.serviceKey : m_settings.publishableKey;
    } else if (auth.size() > 7 && (auth.compare(0, 7, "Bearer ") == 0 || auth.compare(0, 7, "bearer ") == 0)) {
        bearer = auth.substr(7);
    } else {
        refusal = Response::json(401, ApiError::postgrest(401, "PGRST301", "Expected a Bearer token").body);
        return std::nullopt;
    }
    // The two configured keys are compared as plain strings before any JWT check, so they work
    // even when they are not JWTs.
    if (constantTimeEquals(bearer, m_settings.publishableKey)) return Caller{"anon", Json{{"role", "anon"}}};
    if (constantTimeEquals(bearer, m_settings.serviceKey)) return Caller{"service_role", Json{{"role", "service_role"}}};
    const JwtResult v = verifyJwt(bearer, m_settings.jwtSecret, nowSeconds());
    // Expiry has its own code, so a client can tell a token to be renewed from one that is
    // invalid.
    if (v.error == JwtError::Expired) {
        refusal = Response::json(401, ApiError::postgrest(401, "PGRST303", "JWT expired").body);
        return std::nullopt;
    }
    // Any other verification error leaves the role empty, so a bad signature, a missing role and
    // an unlisted role all end in the refusal below.
    const std::string role = v.error == JwtError::None ? v.claims.value("role", "") : "";
    if (role != "authenticated" && role != "anon" && role != "service_role") {
        refusal = Response::json(401, ApiError::postgrest(401, "PGRST301", "JWSError JWSInvalidSignature").body);
        return std::nullopt;
    }
    return Caller{role, v.claims};
}

// Routes by path prefix; the first match answers. Runs on a worker for most requests and on the
// network thread for the paths of servedOnNetworkThread(). May throw, which safeDispatch()
// catches.
Response Gateway::dispatch(const Request& request) {
    // A HEAD is answered as its GET, whose body finish() leaves out. The one GET that writes, the sign-in
    // link (it uses the link up), a HEAD does not run.
    if (request.method == "HEAD") {
        if (request.path == "/auth/v1/verify") {
            Response refusal = kongError(405, "Method not allowed");
            refusal.headers.emplace_back("Allow", "GET, POST");
            return refusal;
        }
        Request get = request;
        get.method = "GET";
        // Goes one level deep at most, as the copy is a GET. The original request keeps its
        // method, by which finish() knows to leave out the body.
        return dispatch(get);
    }
    static const std::string authPrefix = "/auth/v1/";
    static const std::string restPrefix = "/rest/v1/";
    if (request.path.rfind(authPrefix, 0) == 0) {
        const std::string path = request.path.substr(authPrefix.size());
        bool service = false;
        Response refusal;
        // Mail links are opened without an API key.
        const bool open = (path == "verify" && request.method == "GET") || path == "health";
        if (!open && !validApiKey(request, refusal, &service)) return refusal;
        const std::string auth = request.header("authorization");
        // The service key as API key is not enough when a different token comes with it: with a
        // user's token in Authorization, the request is handled without service rights.
        service = service && (auth.empty() || constantTimeEquals(auth, "Bearer " + m_settings.serviceKey));
        return m_auth->handle(request, path, service);
    }
    if (request.path.rfind(restPrefix, 0) == 0) {
        Response refusal;
        const auto caller = resolveCaller(request, refusal);
        if (!caller) return refusal;
        return m_rest->handle(request, *caller, request.path.substr(restPrefix.size()));
    }
    static const std::string storagePrefix = "/storage/v1/";
    if (request.path.rfind(storagePrefix, 0) == 0) {
        const std::string path = request.path.substr(storagePrefix.size());
        // Public and signed addresses are fetched plainly, without a key.
        const bool plain =
            request.method == "GET" && (path.rfind("object/public/", 0) == 0 || path.rfind("object/sign/", 0) == 0);
        // std::nullopt tells the storage service that no caller was resolved.
        if (plain) return m_storage->handle(request, std::nullopt, path);
        Response refusal;
        const auto caller = resolveCaller(request, refusal);
        if (!caller) return refusal;
        return m_storage->handle(request, *caller, path);
    }
    static const std::string functionsPrefix = "/functions/v1/";
    if (request.path.rfind(functionsPrefix, 0) == 0) {
        const std::string path = request.path.substr(functionsPrefix.size());
        // Calendar applications poll the feed without a key or session.
        if (path.rfind("calendar_feed", 0) == 0 && (path.size() == 13 || path[13] == '/'))
            return m_functions->calendarFeed(request);
        Response refusal;
        const auto caller = resolveCaller(request, refusal);
        // Replaces the refusal of resolveCaller(), so function clients get one "error" body for a
        // missing key, a wrong key and an expired token alike.
        if (!caller) return Response::json(401, Json{{"error", "unauthorized"}});
        return m_functions->handle(request, *caller, path);
    }
    // Another method on this path matches nothing further down and ends in the 404.
    if (request.path == "/realtime/v1/api/test" && request.method == "POST") {
        Response refusal;
        const auto caller = resolveCaller(request, refusal);
        if (!caller) return refusal;
        return m_realtime->handleTestHook(request, caller->role == "service_role");
    }
    if (request.path == kHoldsPath && request.method == "POST") {
        Response refusal;
        const auto caller = resolveCaller(request, refusal);
        if (!caller) return refusal;
        if (caller->role != "service_role") return Response::json(403, {{"message", "service role required"}});
        return handleHolds(request);
    }
    if (request.path.rfind("/api/", 0) == 0) return handleCrashEvent(request, m_settings);
    return kongError(404, "no Route matched with those values");
}

// Called on the network thread. Returns true for every request, so the server never looks for
// another handler. Refused requests are queued like the rest, or their answer could overtake that
// of an earlier request on the same connection.
bool Gateway::handleRequest(const QHttpServerRequest& q, QTcpSocket* socket) {
    Pending::Job job;
    job.startedMs = nowMs();
    if (!q.remoteAddress().isLoopback()) {
        job.answer = kongError(403, "loopback only");
    } else {
        job.request = toRequest(q);
        // The first head of a connection was measured before the HTTP server read it; later ones of a
        // kept-alive connection, and chunked bodies, only now.
        std::size_t head = std::size_t(q.url().toEncoded().size());
        // The 4 stands for the colon, the space and the line break of a header line: "Host: a"
        // counts 4 + 1 + 4 = 9 bytes.
        for (const auto& [name, value] : q.headers()) head += std::size_t(name.size() + value.size()) + 4;
        // A size equal to its limit still passes. The checks go from address to head to body, and
        // the first one broken sets the status.
        if (std::size_t(q.url().toEncoded().size()) > kMaxRequestLineBytes) job.answer = kongError(414, "Request-URI Too Large");
        else if (head > kMaxRequestHeadBytes) job.answer = kongError(431, "Request Header Fields Too Large");
        else if (job.request.body.size() > bodyLimitFor(job.request.path)) job.answer = kongError(413, "Payload too large");
        // Overwrites what the client sent, so that finish() closes the connection after the
        // refusal.
        if (job.answer) job.request.headers["connection"] = "close";
    }
    auto [it, fresh] = m_pending.try_emplace(socket);
    // Connected once per socket, at its first request. Erasing the entry drops the jobs still
    // queued and keeps a later socket at the same address from inheriting them.
    if (fresh) connect(socket, &QObject::destroyed, this, [this, socket] { m_pending.erase(socket); });
    it->second.jobs.push_back(std::move(job));
    // While a job is on a worker or held, running is true and the new one just waits; runNext()
    // gets to it after the earlier answer.
    if (!it->second.running) runNext(socket);
    return true;
}

// Works through the queue until it is empty or a job leaves the network thread. In the second case
// running stays true, and the callback in runOnPool() calls this again.
void Gateway::runNext(QTcpSocket* socket) {
    for (;;) {
        // Looked up anew in each round, because the entry disappears with its socket.
        auto it = m_pending.find(socket);
        if (it == m_pending.end()) return;
        Pending& pending = it->second;
        if (pending.jobs.empty()) {
            pending.running = false;
            return;
        }
        pending.running = true;
        auto job = std::make_shared<Pending::Job>(std::move(pending.jobs.front()));
        pending.jobs.pop_front();
        if (!job->answer && !servedOnNetworkThread(job->request)) {
            // A held request keeps the later ones of its connection waiting behind it.
            if (!holdIfMatching(socket, job)) runOnPool(socket, job);
            return;
        }
        // Refusals and the requests of the network thread's own state, in their turn.
        if (!job->answer) job->answer = safeDispatch(job->request);
        finish(socket, job->request, *job->answer, job->startedMs);
    }
}

// The worker never touches the socket: it fills job->answer, and the queued call writes it on the
// network thread. The job is shared because both lambdas need it after this method has returned.
void Gateway::runOnPool(QTcpSocket* socket, std::shared_ptr<Pending::Job> job) {
    QPointer<QTcpSocket> guard(socket);
    m_pool->post([this, job, guard, socket] {
        // Stamped here and not on arrival, so waiting in the queue or behind a hold doesn't use up
        // the request's time limits.
        job->request.started = std::chrono::steady_clock::now();
        job->answer = safeDispatch(job->request);
        QMetaObject::invokeMethod(
            this,
            [this, job, guard, socket] {
                // The socket was destroyed while the worker ran; its queue has gone with it, so
                // there is nothing to write or continue.
                if (!guard) return;
                finish(socket, job->request, *job->answer, job->startedMs);
                runNext(socket);
            },
            Qt::QueuedConnection);
    });
}

bool Gateway::holdIfMatching(QTcpSocket* socket, const std::shared_ptr<Pending::Job>& job) {
    const Request& r = job->request;
    const auto rule = std::find_if(m_holdRules.begin(), m_holdRules.end(), [&r](const HoldRule& h) {
        if (!h.method.empty() && h.method != r.method) return false;
        if (!h.path.empty() && h.path.back() == '*') return r.path.rfind(h.path.substr(0, h.path.size() - 1), 0) == 0;
        return r.path == h.path;
    });
    if (rule == m_holdRules.end()) return false;
    const long long id = ++m_lastHeld;
    m_held.push_back(Held{id, QPointer<QTcpSocket>(socket), socket, job});
    // The timer keeps the id, not a position in m_held, which shifts as others are released. If
    // "release" came first, the id is no longer found and the timer does nothing.
    if (rule->delayMs > 0) QTimer::singleShot(rule->delayMs, this, [this, id] { releaseHeld(id); });
    return true;
}

void Gateway::releaseHeld(long long id) {
    const auto it = std::find_if(m_held.begin(), m_held.end(), [id](const Held& h) { return h.id == id; });
    if (it == m_held.end()) return;
    // Copied out before the erase invalidates the iterator. The job goes straight to the pool,
    // past the rules, so it can't be held a second time.
    const Held held = *it;
    m_held.erase(it);
    // A connection closed meanwhile has nobody to answer.
    if (held.guard) runOnPool(held.socket, held.job);
}

// {"action": "hold", "path": "/functions/v1/x" or "/rest/v1/*", "method": "POST" (optional), "delay_ms": n
// (optional; without it the requests wait for "release")}, {"action": "held"}: the requests waiting, oldest
// first; {"action": "release"}: answers every waiting request and drops the rules.
Response Gateway::handleHolds(const Request& request) {
    const Json body = parseRequestJson(request.body);
    // A body that is no JSON object, or has no text as its action, gives an empty action and ends
    // in "unknown action".
    const std::string action = body.is_object() && body.contains("action") && body["action"].is_string()
                                   ? body["action"].get<std::string>()
                                   : std::string();
    if (action == "hold") {
        const auto text = [&body](const char* key) {
            return body.contains(key) && body[key].is_string() ? body[key].get<std::string>() : std::string();
        };
        HoldRule rule{text("method"), text("path"), 0};
        if (body.contains("delay_ms")) {
            if (!body["delay_ms"].is_number_integer()) return Response::json(400, {{"message", "delay_ms must be an integer"}});
            const long long ms = body["delay_ms"].get<long long>();
            // An explicit 0 is refused, since 0 is the stored sign for waiting until "release";
            // that is asked for by leaving delay_ms out.
            if (ms < 1 || ms > kMaxHoldDelayMs) return Response::json(400, {{"message", "delay_ms must be 1..600000"}});
            rule.delayMs = int(ms);
        }
        if (rule.path.empty() || rule.path.front() != '/') return Response::json(400, {{"message", "path must start with /"}});
        if (m_holdRules.size() >= kMaxHoldRules) return Response::json(400, {{"message", "too many holds"}});
        m_holdRules.push_back(std::move(rule));
        return Response::json(200, {{"holds", m_holdRules.size()}});
    }
    if (action == "held") {
        Json held = Json::array();
        for (const Held& h : m_held)
            if (h.guard) held.push_back({{"method", h.job->request.method}, {"path", h.job->request.path}});
        return Response::json(200, {{"held", held}});
    }
    if (action == "release") {
        m_holdRules.clear();
        // The ids are collected first because releaseHeld() erases from m_held, which would break
        // a loop over it. The count returned includes requests whose connection has closed, which
        // "held" doesn't list.
        std::vector<long long> ids;
        for (const Held& h : m_held) ids.push_back(h.id);
        for (long long id : ids) releaseHeld(id);
        return Response::json(200, {{"released", ids.size()}});
    }
    return Response::json(400, {{"message", "unknown action"}});
}

// An exception escaping a worker's job would end the whole process. The details go to stderr,
// while the client gets a general 500.
Response Gateway::safeDispatch(const Request& request) {
    try {
        return dispatch(request);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "❌ %s %s: %s\n", request.method.c_str(), request.path.c_str(), e.what());
        return kongError(500, "An unexpected error occurred");
    }
}

// Network thread only. The close is asked for after the write, and Qt sends the buffered bytes
// before it disconnects.
void Gateway::finish(QTcpSocket* socket, const Request& request, const Response& response, long long startedMs) {
    const bool close = QByteArray::fromStdString(request.header("connection")).toLower().contains("close");
    socket->write(httpResponseBytes(response, request.method == "HEAD", close));
    if (close) socket->disconnectFromHost();
    // The time runs from arrival, so it includes waiting and holds. The query is not logged; it
    // can carry an apikey.
    std::printf("%s %s %d %lldms\n", request.method.c_str(), request.path.c_str(), response.status, nowMs() - startedMs);
    std::fflush(stdout);
}

// Required by QAbstractHttpServer. As handleRequest() accepts every request, unknown routes
// normally get their 404 from dispatch().
void Gateway::missingHandler(const QHttpServerRequest& q, QTcpSocket* socket) {
    makeResponder(q, socket).write(QByteArray(R"({"message":"no Route matched with those values"})"), "application/json",
                                   QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace halvex::backend
