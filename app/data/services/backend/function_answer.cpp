/*
 * Separates a server function's refusal from a call that got no answer. callFunctionForAnswer
 * awaits the invoker and turns its exceptions into fields of a FunctionAnswer, which ok and reason
 * then interpret.
 */
#include "data/services/backend/function_answer.h"

#include "data/services/backend/backend_exception.h"

#include <stdexcept>

namespace halvex {

bool FunctionAnswer::ok() const { return answered && body.is_object() && body.value("ok", Json()) == Json(true); }

QString FunctionAnswer::reason() const {
    if (!body.is_object() || !body.contains("error") || body["error"].is_null()) return u"Unbekannter Fehler"_qs;
    const Json& e = body["error"];
    return e.is_string() ? QString::fromStdString(e.get<std::string>()) : QString::fromStdString(e.dump());
}

QCoro::Task<FunctionAnswer> callFunctionForAnswer(FunctionInvoker invoke, QString name, Json body) {
    FunctionAnswer out;
    try {
        if (!invoke) throw std::runtime_error("no backend");
        Json answer = co_await invoke(std::move(name), std::move(body));
        // A null or array answer becomes an empty object, so ok() is false and reason() gives its
        // default text.
        out.body = answer.is_object() ? std::move(answer) : Json::object();
        out.answered = true;
    } catch (const BackendException& e) {
        if (e.status > 0) {
            out.body = e.body.is_object() ? e.body : Json{{"error", e.code.value_or(QString()).toStdString()}};
            // Overwrites an "ok" the body may carry: a 409 with "ok" true still reads as refused.
            out.body["ok"] = false;
            out.answered = true;
        } else {
            out.failure = e.message;
        }
    } catch (const std::exception& e) {
        out.failure = QString::fromUtf8(e.what());
    }
    co_return out;
}

}  // namespace halvex
