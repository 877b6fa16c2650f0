#include "crash_api.h"

#include "crypto.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QSaveFile>
#include <QRegularExpression>
#include <QString>
#include <QUuid>

#include <cstdio>

namespace halvex::backend {

namespace {

Response error(int status, const std::string& detail) { return Response::json(status, Json{{"detail", detail}}); }

// sentry_key from the auth header ("Sentry sentry_key=…, …") or the query.
std::string publicKeyOf(const Request& request) {
    const std::string header = request.header("x-sentry-auth");
    static const QRegularExpression key(QStringLiteral("sentry_key=([^,\\s]+)"));
    const auto m = key.match(QString::fromStdString(header));
    if (m.hasMatch()) return m.captured(1).toStdString();
    return request.queryValue("sentry_key");
}

bool store(const Settings& settings, Json event) {
    static const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    QString id = QString::fromStdString(event.value("event_id", ""));
    if (!hex32.match(id).hasMatch()) {
        id = QUuid::createUuid().toString(QUuid::Id128);
        event["event_id"] = id.toStdString();
    }
    const QString dir = QString::fromStdString(settings.crashDir);
    if (!QDir().mkpath(dir)) return false;
    // Named in the order of arrival.
    static quint64 received = 0;
    const QString seq = QStringLiteral("%1-%2").arg(QDateTime::currentMSecsSinceEpoch(), 14, 10, QChar(u'0')).arg(++received, 8, 10, QChar(u'0'));
    // Written to a temporary file and renamed, so that a reader never sees half an event.
    QSaveFile f(dir + u'/' + seq + u'-' + id + QStringLiteral(".json"));
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(QByteArray::fromStdString(event.dump(2)));
    if (!f.commit()) return false;
    std::printf("crash event %s (%s)\n", id.toStdString().c_str(), event.value("level", "error").c_str());
    return true;
}

}  // namespace

Response handleCrashEvent(const Request& request, const Settings& settings) {
    static const QRegularExpression route(QStringLiteral("^/api/([0-9]+)/(envelope|store)/?$"));
    const auto m = route.match(QString::fromStdString(request.path));
    if (settings.crashPublicKey.empty() || !m.hasMatch()) return error(404, "not found");
    if (request.method != "POST") return error(405, "method not allowed");
    if (!constantTimeEquals(publicKeyOf(request), settings.crashPublicKey)) return error(401, "invalid public key");
    if (request.body.size() > 1024 * 1024) return error(413, "envelope too large");

    // Every JSON text of a body is read by the gateway's bounded parser (size and nesting limits).
    if (m.captured(2) == QStringLiteral("store")) {
        const Json event = parseRequestJson(request.body);
        if (!event.is_object()) return error(400, "invalid event");
        if (!store(settings, event)) return error(500, "not stored");
        return Response::json(200, Json{{"id", event.value("event_id", "")}});
    }

    // Envelope: a header line, then items of a header line and a payload (of "length" bytes, or up to the
    // next line break).
    const std::string& body = request.body;
    std::size_t at = body.find('\n');
    if (at == std::string::npos) return error(400, "invalid envelope");
    const Json header = parseRequestJson(body.substr(0, at));
    if (!header.is_object()) return error(400, "invalid envelope header");
    ++at;
    int stored = 0;
    while (at < body.size()) {
        const std::size_t end = body.find('\n', at);
        const Json item = parseRequestJson(body.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (!item.is_object()) return error(400, "invalid item header");
        at = end == std::string::npos ? body.size() : end + 1;
        std::string payload;
        if (item.contains("length") && item["length"].is_number_unsigned()) {
            const std::size_t n = item["length"].get<std::size_t>();
            // at <= body.size() here; compared without a sum that could wrap around.
            if (n > body.size() - at) return error(400, "item shorter than its length");
            payload = body.substr(at, n);
            at += n;
            if (at < body.size() && body[at] == '\n') ++at;
        } else {
            const std::size_t e = body.find('\n', at);
            payload = body.substr(at, e == std::string::npos ? std::string::npos : e - at);
            at = e == std::string::npos ? body.size() : e + 1;
        }
        if (item.value("type", "") != "event") continue;
        const Json event = parseRequestJson(payload);
        if (!event.is_object()) return error(400, "invalid event");
        if (!store(settings, event)) return error(500, "not stored");
        ++stored;
    }
    return Response::json(200, Json{{"id", header.value("event_id", "")}, {"stored", stored}});
}

}  // namespace halvex::backend
