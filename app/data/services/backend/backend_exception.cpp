/*
 * Turns failed HTTP answers, and calls that got none, into one BackendException; its kind decides
 * which JSON members supply code and message. A body that does not parse still gives an exception,
 * with the raw text as its message. The two helpers at the end take an exception_ptr and rethrow
 * it inside to recover its type.
 */
#include "data/services/backend/backend_exception.h"

#include "core/debug_log.h"
#include "core/safe_json.h"

namespace halvex {

namespace {

// The code wins over the status: "Conflict" with code "not_pending" and status 409 gives "Conflict
// (not_pending)", without a code "Conflict (HTTP 409)"; status 0 adds nothing.
std::string describe(const std::optional<QString>& code, const QString& message, int status) {
    QString s = message;
    if (code) s += u" ("_qs + *code + u')';
    else if (status) s += u" (HTTP "_qs + QString::number(status) + u')';
    return s.toStdString();
}

// Null counts as absent, so callers can fall through to the next member; the integer 42 becomes
// "42", an object its JSON text.
std::optional<QString> text(const Json& j, const char* key) {
    if (!j.is_object() || !j.contains(key)) return std::nullopt;
    const Json& v = j[key];
    if (v.is_string()) return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer()) return QString::number(v.get<qint64>());
    if (v.is_null()) return std::nullopt;
    return QString::fromStdString(v.dump());
}

}  // namespace

// The base class is initialised first, so describe reads c and m before they are moved from.
BackendException::BackendException(Kind k, int s, std::optional<QString> c, QString m, std::optional<QString> d,
                                   std::optional<QString> h, Json b)
    : std::runtime_error(describe(c, m, s)), kind(k), status(s), code(std::move(c)), message(std::move(m)),
      details(std::move(d)), hint(std::move(h)), body(std::move(b)) {}

BackendException BackendException::fromResponse(Kind kind, int status, const QByteArray& raw) {
    const Json j = parseJsonLimited<Json>(raw.toStdString(), kMaxJsonReplyBytes);
    const Json body = j.is_discarded() ? Json(nullptr) : j;
    switch (kind) {
    case Kind::Auth: {
        auto code = text(body, "error_code");
        if (!code) code = text(body, "error");
        auto message = text(body, "msg");
        if (!message) message = text(body, "error_description");
        if (!message) message = text(body, "message");
        return BackendException(kind, status, code, message.value_or(QString::fromUtf8(raw)), std::nullopt, std::nullopt, body);
    }
    case Kind::Function: {
        const auto code = text(body, "error");
        // Falls back from "message" to the error code, then to the raw body: {"error":
        // "not_pending"} alone fills both code and message.
        return BackendException(kind, status, code, text(body, "message").value_or(code.value_or(QString::fromUtf8(raw))),
                                text(body, "detail"), std::nullopt, body);
    }
    default:
        return BackendException(kind, status, text(body, "code"), text(body, "message").value_or(QString::fromUtf8(raw)),
                                text(body, "details"), text(body, "hint"), body);
    }
}

BackendException BackendException::network(const QString& message) {
    return BackendException(Kind::Network, 0, std::nullopt, message);
}

QString failureMessage(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const BackendException& e) {
        // The bare message, without the suffix that describe adds to what().
        return e.message;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("unbekannter Fehler");
}

void logFailure(const QString& prefix, const std::exception_ptr& error) {
    debugLog(prefix + failureMessage(error));
    try {
        if (error) std::rethrow_exception(error);
    } catch (const BackendException& e) {
        if (e.kind == BackendException::Kind::Auth)
            debugLog(u"   code: "_qs + e.code.value_or(u"-"_qs) + u", status: "_qs + QString::number(e.status) + u", message: "_qs + e.message);
    } catch (...) {
    }
}

}  // namespace halvex
