/*
 * Builds crash events as JSON and posts them to the address derived from the DSN. Exceptions and
 * messages pass through a common base event, which adds the breadcrumbs collected so far, then
 * through an envelope and a single send routine. Until start has parsed a DSN, nothing is sent,
 * though breadcrumbs are already collected. Native crashes take a longer way: their report files
 * stay on disk, and a later run turns them into events and deletes each one after a successful
 * send.
 */
#include "data/services/crash_report/crash_report_client.h"

#include "core/debug_log.h"
#include "data/database/sqlite_connection.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/crash_report/native_crash_handler.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUuid>

#include <qcoro/qcoronetworkreply.h>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace halvex {

namespace {

constexpr const char* kClientName = "halvex.crash/1.0";

QString demangledName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates the result with malloc, so it is released with std::free after the
    // copy into QString. If demangling fails, the mangled name is used.
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && d ? d : type.name());
    std::free(d);
    return name;
}

std::string s(const QString& text) { return text.toStdString(); }

double nowSeconds() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// Type and value of an exception as reported: no free text that could hold patient data.
std::pair<QString, QString> describe(const std::exception_ptr& error) {
    // The handlers are tried from top to bottom, so std::logic_error must stand before
    // std::exception, which would match it too and withhold its text. The pointer must not be
    // null; captureException checks that beforehand.
    try {
        std::rethrow_exception(error);
    } catch (const BackendException& e) {
        // Indexed by the numeric value of the kind, so the order here must follow the enumerators.
        // A Rest error with status 409 and code 23505 becomes "rest status 409 code 23505".
        static const char* kinds[] = {"network", "auth", "rest", "function"};
        QString value = QString::fromLatin1(kinds[int(e.kind)]) + u" status "_qs + QString::number(e.status);
        if (e.code) value += u" code "_qs + *e.code;
        return {u"BackendException"_qs, value};
    } catch (const db::SqliteError& e) {
        // SQLite's own messages name tables and columns, never values.
        return {u"SqliteError"_qs, QString::fromUtf8(e.what())};
    } catch (const std::logic_error& e) {
        // Programming errors carry the program's fixed texts.
        return {demangledName(typeid(e)), QString::fromUtf8(e.what())};
    } catch (const std::exception& e) {
        // Foreign exception texts may contain anything, so only their length is sent. The typeid
        // of a polymorphic reference yields the thrown class, not std::exception.
        return {demangledName(typeid(e)), u"(Text nicht übertragen, "_qs + QString::number(std::strlen(e.what())) + u" Zeichen)"_qs};
    } catch (...) {
        return {u"unknown"_qs, QString()};
    }
}

Json framesOf(const QStringList& lines) {
    // The protocol lists frames oldest first.
    Json frames = Json::array();
    // Stack text comes with the newest frame first, so it is walked backwards: "frame b", "frame
    // a" becomes "frame a", "frame b". Blank lines are skipped and long ones cut to 300
    // characters.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty()) frames.push_back({{"function", s(line.left(300))}, {"in_app", true}});
    }
    return frames;
}

}  // namespace

QString crashLevelName(CrashLevel level) {
    switch (level) {
    case CrashLevel::Debug: return u"debug"_qs;
    case CrashLevel::Info: return u"info"_qs;
    case CrashLevel::Warning: return u"warning"_qs;
    case CrashLevel::Error: return u"error"_qs;
    case CrashLevel::Fatal: return u"fatal"_qs;
    }
    // Reached only by a value outside the enumerators.
    return u"error"_qs;
}

std::optional<CrashDsn> CrashDsn::parse(const QString& dsn) {
    const QUrl url(dsn.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != u"http"_qs && url.scheme() != u"https"_qs) || url.userName().isEmpty() ||
        url.host().isEmpty())
        return std::nullopt;
    // Trailing slashes are removed so that the last segment is the project id. "/sub/7/" becomes
    // "/sub/7", which splits at index 4 into the prefix "/sub" and the id "7". A bare "/" becomes
    // empty, has no slash left and is rejected.
    QString path = url.path();
    while (path.endsWith(u'/')) path.chop(1);
    const int slash = path.lastIndexOf(u'/');
    if (slash < 0) return std::nullopt;
    CrashDsn d;
    d.scheme = url.scheme();
    d.publicKey = url.userName();
    d.host = url.host();
    // Without an explicit port this is -1, which setPort in envelopeUrl takes as "no port".
    d.port = url.port();
    d.pathPrefix = path.left(slash);
    d.projectId = path.mid(slash + 1);
    if (d.projectId.isEmpty()) return std::nullopt;
    for (QChar c : d.projectId)
        if (!c.isDigit()) return std::nullopt;
    return d;
}

QUrl CrashDsn::envelopeUrl() const {
    QUrl url;
    url.setScheme(scheme);
    url.setHost(host);
    url.setPort(port);
    // The prefix has no trailing slash, so the parts join cleanly: "/sub" and "7" give
    // "/sub/api/7/envelope/".
    url.setPath(pathPrefix + u"/api/"_qs + projectId + u"/envelope/"_qs);
    return url;
}

QString CrashDsn::authHeader(const QString& clientName) const {
    return u"Sentry sentry_version=7, sentry_client="_qs + clientName + u", sentry_key="_qs + publicKey;
}

CrashReportClient::CrashReportClient(CrashReportOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)) {}

CrashReportClient::~CrashReportClient() = default;

QCoro::Task<void> CrashReportClient::start() {
    if (m_options.dsn.trimmed().isEmpty()) {
        debugLog(u"ℹ️ Absturzberichte sind aus (keine DSN)."_qs);
        co_return;
    }
    // From here on isEnabled is true if parsing succeeded. An empty DSN has already returned above
    // and is a valid way to switch reporting off, unlike a malformed one.
    m_dsn = CrashDsn::parse(m_options.dsn);
    if (!m_dsn) throw std::invalid_argument("the crash-report address (DSN) is malformed");
    if (!m_options.nativeReportDir.isEmpty()) {
        if (!installNativeCrashHandler(m_options.nativeReportDir))
            debugLog(u"⚠️ Absturz-Handler nicht installiert."_qs);
        // Deferred to the event loop so that start does not wait for uploads. With this as
        // context, the timer does not fire once the client is destroyed.
        QTimer::singleShot(0, this, [this] { auto t = sendPendingNativeReports(); });
    }
    co_return;
}

Json CrashReportClient::baseEvent(CrashLevel level) const {
    Json e = Json::object();
    // Id128 gives 32 hexadecimal digits without braces or dashes.
    e["event_id"] = s(QUuid::createUuid().toString(QUuid::Id128));
    e["timestamp"] = nowSeconds();
    e["platform"] = "native";
    e["level"] = s(crashLevelName(level));
    e["environment"] = s(m_options.environment);
    if (!m_options.release.isEmpty()) e["release"] = s(m_options.release);
    e["sdk"] = {{"name", "halvex.crash"}, {"version", "1.0"}};
    if (!m_breadcrumbs.empty()) {
        Json values = Json::array();
        for (const Json& b : m_breadcrumbs) values.push_back(b);
        e["breadcrumbs"] = {{"values", values}};
    }
    return e;
}

static void applyScope(Json& e, const CrashScope& scope) {
    if (!scope.tags.isEmpty()) {
        Json tags = Json::object();
        for (auto it = scope.tags.cbegin(); it != scope.tags.cend(); ++it) tags[s(it.key())] = s(it.value());
        e["tags"] = tags;
    }
    // Contexts that are not a JSON object, or are empty, are left out.
    if (scope.contexts.is_object() && !scope.contexts.empty()) e["contexts"] = scope.contexts;
}

Json CrashReportClient::exceptionEvent(const std::exception_ptr& error, const QString& stack, const CrashScope& scope) const {
    Json e = baseEvent(CrashLevel::Error);
    const auto [type, value] = describe(error);
    Json ex = {{"type", s(type)}, {"value", s(value)}, {"mechanism", {{"type", "generic"}, {"handled", true}}}};
    const QStringList lines = stack.split(u'\n', Qt::SkipEmptyParts);
    if (!lines.isEmpty()) ex["stacktrace"] = {{"frames", framesOf(lines)}};
    // The explicit array matters: a bare {ex} can be read as a copy of ex instead of a list with
    // one element, depending on the compiler.
    e["exception"] = {{"values", Json::array({ex})}};
    applyScope(e, scope);
    return e;
}

Json CrashReportClient::messageEvent(const QString& message, CrashLevel level, const CrashScope& scope) const {
    Json e = baseEvent(level);
    e["message"] = {{"formatted", s(message)}};
    applyScope(e, scope);
    return e;
}

std::optional<Json> CrashReportClient::nativeCrashEvent(const QByteArray& reportFile) const {
    const QStringList lines = QString::fromUtf8(reportFile).split(u'\n');
    // The expected text is "signal 11", "name SIGSEGV", "frames" and then one frame per line. The
    // offsets 7 and 5 used below skip "signal " and "name ".
    if (lines.size() < 3 || !lines[0].startsWith(u"signal "_qs) || !lines[1].startsWith(u"name "_qs)) return std::nullopt;
    bool ok = false;
    const int sig = lines[0].mid(7).toInt(&ok);
    if (!ok) return std::nullopt;
    // Matches a whole line. Without it the index is -1 and the event goes out without a stack
    // trace.
    const int framesAt = lines.indexOf(u"frames"_qs);
    Json e = baseEvent(CrashLevel::Fatal);
    e.erase("breadcrumbs");  // those of this run, not of the one that crashed
    Json ex = {{"type", s(lines[1].mid(5))},
               {"value", s(u"Programm durch Signal "_qs + QString::number(sig) + u" beendet"_qs)},
               {"mechanism", {{"type", "signalhandler"}, {"handled", false}, {"meta", {{"signal", {{"number", sig}}}}}}}};
    if (framesAt >= 0) ex["stacktrace"] = {{"frames", framesOf(lines.mid(framesAt + 1))}};
    e["exception"] = {{"values", Json::array({ex})}};
    return e;
}

QByteArray CrashReportClient::envelope(const Json& event, const QString& dsn) {
    // Serialised once, so that the length in the item header is the byte count of exactly the
    // bytes that follow. dump() without indentation escapes line breaks inside strings, which
    // keeps the payload on one line.
    const QByteArray payload = QByteArray::fromStdString(event.dump());
    Json header = {{"event_id", event.value("event_id", "")}, {"dsn", s(dsn)},
                   {"sent_at", s(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))}};
    Json item = {{"type", "event"}, {"length", payload.size()}, {"content_type", "application/json"}};
    return QByteArray::fromStdString(header.dump()) + '\n' + QByteArray::fromStdString(item.dump()) + '\n' + payload + '\n';
}

// The event is taken by value because the coroutine's frame must own it across the wait.
QCoro::Task<bool> CrashReportClient::send(Json event) {
    if (!m_dsn) co_return false;
    QNetworkRequest req(m_dsn->envelopeUrl());
    req.setHeader(QNetworkRequest::ContentTypeHeader, u"application/x-sentry-envelope"_qs);
    req.setRawHeader("X-Sentry-Auth", m_dsn->authHeader(QString::fromLatin1(kClientName)).toUtf8());
    req.setTransferTimeout(m_options.sendTimeoutMs);
    QPointer<CrashReportClient> self(this);
    std::unique_ptr<QNetworkReply> reply(m_network.post(req, envelope(event, m_options.dsn)));
    co_await reply.get();
    if (!self) co_return false;
    // Without an HTTP response the attribute is empty and the status 0, so connection failures and
    // timeouts count as not sent.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status >= 300) {
        debugLog(u"⚠️ Absturzbericht nicht gesendet (Status "_qs + QString::number(status) + u")."_qs);
        co_return false;
    }
    co_return true;
}

QCoro::Task<void> CrashReportClient::captureException(std::exception_ptr error, QString stack, CrashScope scope) {
    if (!m_dsn || !error) co_return;
    // The filter applies to exceptions only; messages are sent unfiltered. An unset filter lets
    // every error pass.
    if (m_options.beforeSend && !m_options.beforeSend(error)) co_return;
    co_await send(exceptionEvent(error, stack, scope));
}

QCoro::Task<void> CrashReportClient::captureMessage(QString message, CrashLevel level, CrashScope scope) {
    if (!m_dsn) co_return;
    co_await send(messageEvent(message, level, scope));
}

void CrashReportClient::addBreadcrumb(CrashBreadcrumb breadcrumb) {
    if (m_options.beforeBreadcrumb && !m_options.beforeBreadcrumb(breadcrumb)) return;
    // Strings and nested values in the data are dropped, since they could hold patient data:
    // {"patient_id": 17, "name": "..."} keeps only patient_id.
    Json data = Json::object();
    if (breadcrumb.data.is_object())
        for (const auto& [k, v] : breadcrumb.data.items())
            if (v.is_number() || v.is_boolean()) data[k] = v;  // ids, status codes, lengths
    Json b = {{"timestamp", nowSeconds()}, {"type", s(breadcrumb.type)}, {"level", s(crashLevelName(breadcrumb.level))}};
    if (!breadcrumb.category.isEmpty()) b["category"] = s(breadcrumb.category);
    if (!breadcrumb.message.isEmpty()) b["message"] = s(breadcrumb.message);
    if (!data.empty()) b["data"] = data;
    // The newest entry goes to the back and the oldest leave from the front, so with a limit of 2
    // a third breadcrumb pushes out the first.
    m_breadcrumbs.push_back(std::move(b));
    while (int(m_breadcrumbs.size()) > m_options.maxBreadcrumbs) m_breadcrumbs.pop_front();
}

QCoro::Task<int> CrashReportClient::sendPendingNativeReports() {
    if (!m_dsn || m_options.nativeReportDir.isEmpty()) co_return 0;
    QPointer<CrashReportClient> self(this);
    const QDir dir(m_options.nativeReportDir);
    // The name carrying the current process id belongs to this run and is skipped in the loop.
    const QString own = QString::fromLatin1(kNativeCrashFilePrefix) + QString::number(QCoreApplication::applicationPid()) + u".txt"_qs;
    int sent = 0;
    for (const QFileInfo& info : dir.entryInfoList({QString::fromLatin1(kNativeCrashFilePrefix) + u"*.txt"_qs}, QDir::Files)) {
        if (info.fileName() == own) continue;
        QFile f(info.filePath());
        if (!f.open(QIODevice::ReadOnly)) continue;
        // Reads at most 256 KiB, which bounds the memory used for one file.
        const QByteArray text = f.read(256 * 1024);
        f.close();
        auto event = nativeCrashEvent(text);
        if (!event) {
            // A file that does not parse is deleted, otherwise each start would read it again in
            // vain.
            QFile::remove(info.filePath());
            continue;
        }
        (*event)["timestamp"] = double(info.lastModified().toMSecsSinceEpoch()) / 1000.0;
        // The line above replaced the build time by the file's modification time, so the event is
        // dated to the crash. A failed send keeps the file for another attempt, and the loop goes
        // on to the next one.
        const bool ok = co_await send(*event);
        // The client may have been destroyed during the wait; another round would use its members.
        if (!self) co_return sent;
        if (ok) {
            QFile::remove(info.filePath());
            ++sent;
        }
    }
    co_return sent;
}

}  // namespace halvex
