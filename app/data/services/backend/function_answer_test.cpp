// A server function call's answer: a status other than 200 is a refusal with the body's reason, and only
// a call that got no answer is a failure.
#include "data/services/backend/function_answer.h"

#include "data/services/backend/backend_exception.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

#include <functional>

namespace halvex {
namespace {

// Wraps a plain function as an invoker, so that an exception thrown by answer travels through the
// task to the code awaiting it. The coroutine reads answer from the lambda object, which therefore
// has to outlive it; callFunctionForAnswer holds its own copy of the invoker while it waits.
FunctionInvoker answering(std::function<Json()> answer) {
    return [answer](QString, Json) -> QCoro::Task<Json> { co_return answer(); };
}

// Runs each outcome of an invoker through the same call. Answered rows compare reason() and the
// others failure, so a row fills in just the text that applies to it.
TEST(FunctionAnswerTest, RefusalsAreAnswersAndOnlyAMissingAnswerIsAFailure) {
    struct Case {
        const char* name;
        FunctionInvoker invoke;
        bool answered;
        bool ok;
        QString reason;
        QString failure;
    };
    const auto fn = BackendException::Kind::Function;
    const std::vector<Case> cases{
        {"ok", answering([] { return Json{{"ok", true}, {"skipped", "placeholder"}}; }), true, true, u"Unbekannter Fehler"_qs, {}},
        {"ok false", answering([] { return Json{{"ok", false}, {"error", "not_pending"}}; }), true, false, u"not_pending"_qs, {}},
        {"not an object", answering([] { return Json(nullptr); }), true, false, u"Unbekannter Fehler"_qs, {}},
        {"refusal with body", answering([=]() -> Json {
             // The body claims "ok" true beside status 409; the row expects ok() to be false,
             // because the status decides.
             throw BackendException(fn, 409, u"not_pending"_qs, u"Conflict"_qs, std::nullopt, std::nullopt,
                                    Json{{"error", "not_pending"}, {"ok", true}});
         }),
         true, false, u"not_pending"_qs, {}},
        {"refusal without body", answering([=]() -> Json {
             // Without a body the exception carries null, so the answer is built from the code as
             // {"error": "boom"}.
             throw BackendException(fn, 500, u"boom"_qs, u"Internal"_qs);
         }),
         true, false, u"boom"_qs, {}},
        {"structured error", answering([=]() -> Json {
             throw BackendException(fn, 400, std::nullopt, u"Bad"_qs, std::nullopt, std::nullopt,
                                    Json{{"error", {{"field", "to"}}}});
         }),
         true, false, u"{\"field\":\"to\"}"_qs, {}},
        {"network", answering([]() -> Json { throw BackendException::network(u"Keine Verbindung"_qs); }), false, false, {},
         u"Keine Verbindung"_qs},
        {"other exception", answering([]() -> Json { throw std::runtime_error("kaputt"); }), false, false, {}, u"kaputt"_qs},
        {"no invoker", FunctionInvoker(), false, false, {}, u"no backend"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FunctionAnswer a = test::await(callFunctionForAnswer(c.invoke, u"send_pending_email"_qs, Json::object()));
        EXPECT_EQ(a.answered, c.answered);
        EXPECT_EQ(a.ok(), c.ok);
        // Holds for failures too: body starts as an empty object and the failure paths leave it
        // alone.
        EXPECT_TRUE(a.body.is_object());
        if (c.answered) EXPECT_EQ(a.reason(), c.reason);
        if (!c.answered) EXPECT_TRUE(a.failure.contains(c.failure)) << a.failure.toStdString();
    }
}

}  // namespace
}  // namespace halvex
