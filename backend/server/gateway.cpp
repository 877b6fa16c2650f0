#include "gateway.h"

#include "crash_api.h"
#include "crypto.h"
#include "jwt.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QUrl>

#include <chrono>
#include <cstdio>

namespace halvex::backend {

namespace {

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

std::string decode(const QByteArray& part) { return QByteArray::fromPercentEncoding(part).toStdString(); }

Request toRequest(const QHttpServerRequest& q) {
    Request r;
    r.method = methodName(q.method());
    r.path = q.url().path(QUrl::FullyDecoded).toStdString();
    const QByteArray query = q.url().query(QUrl::FullyEncoded).toUtf8();
    if (!query.isEmpty()) {
        for (const QByteArray& item : query.split('&')) {
            if (item.isEmpty()) continue;
            const int eq = item.indexOf('=');
            if (eq < 0) r.query.emplace_back(decode(item), std::string());
            else r.query.emplace_back(decode(item.left(eq)), decode(item.mid(eq + 1)));
        }
    }
    for (const auto& [name, value] : q.headers()) {
        const std::string key = name.toLower().toStdString();
        auto it = r.headers.find(key);
        if (it == r.headers.end()) r.headers.emplace(key, value.toStdString());
        else it->second += ", " + value.toStdString();
    }
    r.body = q.body().toStdString();
    return r;
}

Response kongError(int status, const std::string& message, const std::string& hint = {}) {
    Json j = Json::object();
    j["message"] = message;
    if (!hint.empty()) j["hint"] = hint;
    return Response::json(status, j);
}

long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

Gateway::Gateway(const Settings& settings, Pg& pg, QObject* parent)
    : QAbstractHttpServer(parent), m_settings(settings), m_pg(pg) {
    m_catalogue.load(m_pg, {"public", "stand_in"});
    m_rest = std::make_unique<RestApi>(m_pg, m_catalogue);
    m_realtime = std::make_unique<RealtimeApi>(m_settings, m_pg);
}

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
    return bound;
}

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

std::optional<Caller> Gateway::resolveCaller(const Request& request, Response& refusal) const {
    bool serviceKey = false;
    if (!validApiKey(request, refusal, &serviceKey)) return std::nullopt;
    std::string bearer;
    const std::string auth = request.header("authorization");
    if (auth.empty()) {
        bearer = serviceKey ? m_settings.serviceKey : m_settings.publishableKey;
    } else if (auth.size() > 7 && (auth.compare(0, 7, "Bearer ") == 0 || auth.compare(0, 7, "bearer ") == 0)) {
        bearer = auth.substr(7);
    } else {
        refusal = Response::json(401, ApiError::postgrest(401, "PGRST301", "Expected a Bearer token").body);
        return std::nullopt;
    }
    if (constantTimeEquals(bearer, m_settings.publishableKey)) return Caller{"anon", Json{{"role", "anon"}}};
    if (constantTimeEquals(bearer, m_settings.serviceKey)) return Caller{"service_role", Json{{"role", "service_role"}}};
    const JwtResult v = verifyJwt(bearer, m_settings.jwtSecret, nowSeconds());
    if (v.error == JwtError::Expired) {
        refusal = Response::json(401, ApiError::postgrest(401, "PGRST303", "JWT expired").body);
        return std::nullopt;
    }
    const std::string role = v.error == JwtError::None ? v.claims.value("role", "") : "";
    if (role != "authenticated" && role != "anon" && role != "service_role") {
        refusal = Response::json(401, ApiError::postgrest(401, "PGRST301", "JWSError JWSInvalidSignature").body);
        return std::nullopt;
    }
    return Caller{role, v.claims};
}

Response Gateway::dispatch(const Request& request) {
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
        const bool plain = (request.method == "GET" || request.method == "HEAD") &&
                           (path.rfind("object/public/", 0) == 0 || path.rfind("object/sign/", 0) == 0);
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
        if (!caller) return Response::json(401, Json{{"error", "unauthorized"}});
        return m_functions->handle(request, *caller, path);
    }
    if (request.path == "/realtime/v1/api/test" && request.method == "POST") {
        Response refusal;
        const auto caller = resolveCaller(request, refusal);
        if (!caller) return refusal;
        return m_realtime->handleTestHook(request, caller->role == "service_role");
    }
    if (request.path.rfind("/api/", 0) == 0) return handleCrashEvent(request, m_settings);
    return kongError(404, "no Route matched with those values");
}

bool Gateway::handleRequest(const QHttpServerRequest& q, QTcpSocket* socket) {
    const auto started = std::chrono::steady_clock::now();
    Response response;
    Request request;
    if (!q.remoteAddress().isLoopback()) {
        response = kongError(403, "loopback only");
    } else {
        request = toRequest(q);
        try {
            response = dispatch(request);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "❌ %s %s: %s\n", request.method.c_str(), request.path.c_str(), e.what());
            response = kongError(500, "An unexpected error occurred");
        }
    }
    QHttpServerResponder responder = makeResponder(q, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    if (!response.contentType.empty()) responder.writeHeader("Content-Type", QByteArray::fromStdString(response.contentType));
    const QByteArray body = request.method == "HEAD" ? QByteArray() : QByteArray::fromStdString(response.body);
    responder.writeHeader("Content-Length", QByteArray::number(body.size()));
    for (const auto& [k, v] : response.headers) responder.writeHeader(QByteArray::fromStdString(k), QByteArray::fromStdString(v));
    responder.writeBody(body);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s %s %d %lldms\n", request.method.c_str(), request.path.c_str(), response.status, (long long)ms);
    std::fflush(stdout);
    return true;
}

void Gateway::missingHandler(const QHttpServerRequest& q, QTcpSocket* socket) {
    makeResponder(q, socket).write(QByteArray(R"({"message":"no Route matched with those values"})"), "application/json",
                                   QHttpServerResponder::StatusCode::NotFound);
}

}  // namespace halvex::backend
