#pragma once

#include "data/entities/db/base_entity.h"

#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace halvex {

// Every failure of a backend call: no connection (status 0), an auth answer ({"error_code", "msg"}),
// a REST or procedure answer ({"code", "message", "details", "hint"}) or a server-function answer
// ({"error", …}, the whole body kept in `body`).
class BackendException : public std::runtime_error {
public:
    enum class Kind { Network, Auth, Rest, Function };

    BackendException(Kind kind, int status, std::optional<QString> code, QString message,
                     std::optional<QString> details = std::nullopt, std::optional<QString> hint = std::nullopt,
                     Json body = nullptr);

    // The failure of an HTTP answer with a non-success status.
    static BackendException fromResponse(Kind kind, int status, const QByteArray& body);
    static BackendException network(const QString& message);

    Kind kind;
    int status;                    // HTTP status; 0 when the backend was not reached
    std::optional<QString> code;   // SQLSTATE, PostgREST code, auth error_code or function error
    QString message;
    std::optional<QString> details;
    std::optional<QString> hint;
    Json body;                     // the parsed answer, when it was JSON

    // The backend could not be reached (offline, refused, timed out): worth retrying later.
    bool isNetworkFailure() const { return kind == Kind::Network; }
};

// The text of a failure for logs and messages: a backend failure's message, else what() of the
// exception, else "unbekannter Fehler".
QString failureMessage(const std::exception_ptr& error);

// Writes prefix + failureMessage to the debug log, and for an auth failure a second line with its code,
// status and message.
void logFailure(const QString& prefix, const std::exception_ptr& error);

}  // namespace halvex
