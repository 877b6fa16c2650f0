/*
 * Runs the help service against scripted answers of the server function and checks both the
 * request that arrives and the reply that is handed on. A successful exchange comes first, then a
 * blank answer, error statuses and an unreachable backend, which must all end without a text. The
 * failures are told apart by their log lines, since the caller gets the same empty result for
 * each.
 */
#include "data/services/help_assistant/help_assistant_service.h"

#include "core/debug_log.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Scripts the next answer of the help function for requests from one screen.
void script(const QString& screen, int status, const Json& body) {
    // The answer is tied to the screen label in the request, so the test needs a label of its own.
    scriptFunction("help_assistant", Json{{"screen", screen.toStdString()}}, status, body);
}

TEST(HelpAssistantTest, OneExchangeWithTheServerFunction) {
    const Practice practice = createPractice(u"Praxis Hilfe"_qs);
    TestClient admin = signedIn(practice.adminEmail);
    bool formal = true;
    // The callback captures the flag by reference, so changing it later affects the next request
    // without building a new service.
    HelpAssistantServiceImpl service(*admin, [&] { return formal; });
    const QList<HelpChatMessage> conversation = {{.isUser = true, .text = u"Wie lege ich einen Termin an?"_qs},
                                                 {.isUser = false, .text = u"Im Kalender."_qs},
                                                 {.isUser = true, .text = u"Und eine Serie?"_qs}};
    // The random part keeps scripted answers and logged requests of other runs apart from this
    // one.
    const QString screen = u"Kalender "_qs + QUuid::createUuid().toString();

    // The blanks around the text must be gone from the result.
    script(screen, 200, {{"text", "  Über den Serien-Dialog.  "}});
    EXPECT_EQ(await(service.sendMessage(u"help_assistant"_qs, conversation, u"Praxisleitung"_qs, screen)),
              u"Über den Serien-Dialog."_qs);
    // Fetches the newest logged request for this screen, which is the one just sent.
    const Json request =
        Json::parse(StandIn::instance()
                        .psql(u"SELECT request FROM stand_in.function_call_log WHERE name = 'help_assistant' "
                              "AND request->>'screen' = '%1' ORDER BY id DESC LIMIT 1"_qs.arg(screen))
                        .trimmed()
                        .toStdString());
    // Compared without key order (the log keeps the body as jsonb).
    EXPECT_EQ(nlohmann::json::parse(request.dump()),
              nlohmann::json({{"messages",
                               {{{"role", "user"}, {"text", "Wie lege ich einen Termin an?"}},
                                {{"role", "assistant"}, {"text", "Im Kalender."}},
                                {{"role", "user"}, {"text", "Und eine Serie?"}}}},
                              {"role", "Praxisleitung"},
                              {"salutation", "formal"},
                              {"screen", screen.toStdString()}}));

    // A blank answer, another status and the unconfigured function give nothing.
    formal = false;
    // Capturing starts after the successful exchange, so the lines checked below stem from the
    // failing calls.
    DebugLogCapture log;
    script(screen, 200, {{"text", "   "}});
    EXPECT_EQ(await(service.sendMessage(u"help_assistant"_qs, conversation, u"Therapeut"_qs, screen)), std::nullopt);
    // The scripted blank answer was used up by the call before; this one finds no script and gets
    // the 503 checked next.
    EXPECT_EQ(await(service.sendMessage(u"help_assistant"_qs, conversation, u"Therapeut"_qs, screen)), std::nullopt);
    // The filters are chained, so status and reason must stand in the same log line.
    EXPECT_FALSE(log.lines().filter(u"help_assistant failed: 503 "_qs).filter(u"not_configured"_qs).isEmpty())
        << log.lines().join(u'\n').toStdString();
    script(screen, 429, {{"error", "rate_limited"}});
    EXPECT_EQ(await(service.sendMessage(u"help_assistant"_qs, conversation, u"Therapeut"_qs, screen)), std::nullopt);
    // The body is expected in compact form, exactly as the service dumps the received JSON.
    EXPECT_TRUE(log.contains(uR"(help_assistant failed: 429 {"error":"rate_limited"})"_qs))
        << log.lines().join(u'\n').toStdString();
    // The flag was set to false after the service was built, so "informal" shows that it is asked
    // again for each message.
    EXPECT_TRUE(
        StandIn::instance()
            .psql(
                u"SELECT request->>'salutation' FROM stand_in.function_call_log WHERE name = 'help_assistant' ORDER BY id DESC LIMIT 1"_qs)
            .contains(u"informal"_qs));

    // No backend at all.
    BackendConfig offline = admin->config();
    // No server is expected on this port, so the connection itself fails and no function status
    // exists. That leads to the other log wording, with "invoke failed".
    offline.url = u"http://127.0.0.1:1"_qs;
    // Declared before the client that refers to it, so it is destroyed after it.
    InMemorySecureStorage storage;
    BackendClient unreachable(offline, storage);
    HelpAssistantServiceImpl offlineService(unreachable, [] { return false; });
    EXPECT_EQ(await(offlineService.sendMessage(u"help_assistant"_qs, conversation, u"Therapeut"_qs, screen)),
              std::nullopt);
    EXPECT_FALSE(log.lines().filter(u"❌ help_assistant invoke failed: "_qs).isEmpty());
}

}  // namespace
}  // namespace halvex
