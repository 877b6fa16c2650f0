#pragma once

#include "data/services/app_context/app_context.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace halvex {

// The outcome of a server function call whose refusals come as another status than 200.
struct FunctionAnswer {
    // False when no answer came (network, no invoker, or the call threw something else).
    bool answered = false;
    // The answer's body; a refusal's is its JSON object (or {"error": its code}) with "ok" false.
    // Always an object when answered.
    Json body = Json::object();
    // Why no answer came.
    QString failure;

    // Answered with "ok" true.
    bool ok() const;
    // The body's "error" as text (a non-string one as its JSON), or "Unbekannter Fehler".
    QString reason() const;
};

// Calls the server function `name` through `invoke`: a BackendException with a status is a refusal
// (answered, not ok), any other exception a failure.
QCoro::Task<FunctionAnswer> callFunctionForAnswer(FunctionInvoker invoke, QString name, Json body);

}  // namespace halvex
