// The AI path of the availability parser against the stand-in's gemini_text function with scripted answers.
#include "core/clock.h"
#include "core/debug_log.h"
#include "data/services/availability/availability_service.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Scripts one answer of gemini_text for requests with this input.
void script(const QString& input, int status, const Json& body) {
    // The answer is tied to the exact input text. Several answers scripted for one input are given
    // in the order they were added, which the retry test relies on.
    scriptFunction("gemini_text", Json{{"operation", "fetch_availability"}, {"input", input.toStdString()}}, status, body);
}

int callsWith(const QString& input) {
    return StandIn::instance()
        .psql(
            u"SELECT count(*) FROM stand_in.function_call_log WHERE name = 'gemini_text' AND request->>'input' = '%1'"_qs
                .arg(input))
        .trimmed()
        .toInt();
}

// Bundles a new practice, its signed-in client and the suggestions service with its two parsers.
// The order of the members matters: ai uses client and waits, and suggestions uses local and ai,
// so each must be built after what it refers to.
struct AiHarness {
    Practice practice = createPractice(u"Praxis Verfügbarkeit"_qs);
    TestClient client = signedIn(practice.adminEmail);
    std::vector<std::chrono::milliseconds> waits;
    // Replaces the real wait: it records the requested time and returns at once, so retries cost
    // the test no time. It captures this, so the harness has to stay where it was built.
    AvailabilityServiceGemini ai{*client, [this](std::chrono::milliseconds d) -> QCoro::Task<void> {
                                     waits.push_back(d);
                                     co_return;
                                 }};
    AvailabilityService local;
    AppointmentSuggestionsServiceImpl suggestions{local, ai};
    // A text that needs the AI, unique per test run.
    QString text(const char* words) {
        // Scripted answers and the call log are both looked up by input, so the random suffix
        // keeps answers and counts of other runs out.
        return QString::fromUtf8(words) + u' ' + QUuid::createUuid().toString(QUuid::Id128);
    }
};

TEST(AvailabilityGeminiITest, FencedAnswerIsDecodedWithTheRequestBodyAsAgreed) {
    AiHarness h;
    const QString input = h.text("nicht montags");
    // The answer is wrapped in a json code fence and holds the ranges under "slots"; the list
    // further down comes bare, and both forms must be read.
    script(input, 200,
           {{"text",
             "```json\n{\"slots\": [{\"start\": \"2027-01-15T09:00:00\", \"end\": \"2027-01-15T10:00:00\"},"
             " {\"start\": \"2027-01-18T14:00:00\", \"end\": \"2027-01-18T15:30:00\"}]}\n```"}});
    std::optional<std::vector<DateTimeRange>> ranges;
    {
        // Fixes the time only for this call, because the request carries it as "now": 08:05:09
        // plus 123456 microseconds becomes "2027-01-14 08:05:09.123456".
        ScopedFixedClock clock(Timestamp::localFromParts(QDate(2027, 1, 14), QTime(8, 5, 9), 123456));
        ranges = await(h.suggestions.fetchAndParseAvailability(input, 3));
    }
    ASSERT_TRUE(ranges);
    ASSERT_EQ(ranges->size(), 2u);
    EXPECT_EQ((*ranges)[1], (DateTimeRange{Timestamp::localFromParts(QDate(2027, 1, 18), QTime(14, 0)),
                                           Timestamp::localFromParts(QDate(2027, 1, 18), QTime(15, 30))}));
    // The first attempt succeeded, so no wait was asked for.
    EXPECT_TRUE(h.waits.empty());
    const Json request = Json::parse(
        StandIn::instance()
            .psql(
                u"SELECT request FROM stand_in.function_call_log WHERE name = 'gemini_text' AND request->>'input' = '%1'"_qs
                    .arg(input))
            .trimmed()
            .toStdString());
    // Both sides become nlohmann::json, which sorts its keys, so the order of the fields in the
    // request does not matter.
    EXPECT_EQ(nlohmann::json::parse(request.dump()), nlohmann::json({{"operation", "fetch_availability"},
                                                                     {"input", input.toStdString()},
                                                                     {"now", "2027-01-14 08:05:09.123456"}}));

    // A plain list, and the local parser for a simple text (no call).
    const QString list = h.text("außer freitags");
    script(list, 200, {{"text", "[{\"start\":\"2027-01-15T09:00:00Z\",\"end\":\"2027-01-15T10:00:00Z\"}]"}});
    EXPECT_EQ(await(h.suggestions.fetchAndParseAvailability(list))->size(), 1u);
    // A null text gives none rather than an empty list.
    EXPECT_EQ(await(h.suggestions.fetchAndParseAvailability(QString())), std::nullopt);
    const auto simple = await(h.suggestions.fetchAndParseAvailability(u"Mo-Fr vormittags"_qs, 1));
    ASSERT_TRUE(simple);
    EXPECT_LE(simple->size(), 5u);
    // This text has no random suffix, which is fine here because the expected count is zero.
    EXPECT_EQ(callsWith(u"Mo-Fr vormittags"_qs), 0);
}

TEST(AvailabilityGeminiITest, OneRetryAfterOneSecond) {
    AiHarness h;
    DebugLogCapture log;
    // The first attempt fails, the retry answers.
    const QString flaky = h.text("nicht dienstags");
    // The first attempt takes the 500 and the retry the 200.
    script(flaky, 500, {{"error", "internal_error"}});
    script(flaky, 200, {{"text", "[]"}});
    const auto ranges = await(h.suggestions.fetchAndParseAvailability(flaky));
    ASSERT_TRUE(ranges);
    // An empty list is a valid answer and differs from none, which stands for no usable answer.
    EXPECT_TRUE(ranges->empty());
    EXPECT_EQ(h.waits, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1000)});
    EXPECT_EQ(callsWith(flaky), 2);
    // The log line keeps the status and the body of the failed attempt.
    EXPECT_TRUE(log.contains(uR"(gemini_text fetch_availability failed: 500 {"error":"internal_error"})"_qs))
        << log.lines().join(u'\n').toStdString();

    // Both attempts fail (the function is not configured): none after exactly one retry.
    h.waits.clear();
    // Nothing is scripted for this text, so both attempts fail: two calls with one wait between
    // them.
    const QString down = h.text("2 Wochen");
    EXPECT_EQ(await(h.suggestions.fetchAndParseAvailability(down)), std::nullopt);
    EXPECT_EQ(h.waits.size(), 1u);
    EXPECT_EQ(callsWith(down), 2);

    // Status 200 without a text: none, no retry.
    h.waits.clear();
    const QString noText = h.text("im Mai");
    script(noText, 200, {{"answer", "[]"}});
    // Asks the AI service directly, so the missing text is shown to be handled there and not in
    // the later decoding of the ranges.
    EXPECT_EQ(await(h.ai.fetchAvailability(noText)), std::nullopt);
    EXPECT_TRUE(h.waits.empty());

    // An answer of another form.
    const QString odd = h.text("sonst egal");
    // The JSON is valid, but the list is under "termine" instead of "slots", so no ranges can be
    // taken from it.
    script(odd, 200, {{"text", "```json\n{\"termine\": []}\n```"}});
    EXPECT_EQ(await(h.suggestions.fetchAndParseAvailability(odd)), std::nullopt);
    EXPECT_TRUE(log.contains(u"Terminfinder-KI antwortet nicht."_qs));
    // The logged text has lost its code fence but kept the line breaks around the JSON.
    EXPECT_TRUE(log.contains(u"Received availability response from Gemini: \n{\"termine\": []}\n"_qs))
        << log.lines().join(u'\n').toStdString();

    // No backend at all: the exception is logged, one retry, none.
    h.waits.clear();
    BackendConfig offline = h.client->config();
    offline.url = u"http://127.0.0.1:1"_qs;
    InMemorySecureStorage storage;
    BackendClient unreachable(offline, storage);
    // This service is separate from the harness, so it counts its waits here. The counter is
    // captured by reference and must outlive the service.
    int waited = 0;
    AvailabilityServiceGemini offlineAi(unreachable, [&](std::chrono::milliseconds) -> QCoro::Task<void> {
        ++waited;
        co_return;
    });
    // No status comes back in this case. The exception must not reach the caller: it ends as none,
    // after the same single retry.
    EXPECT_EQ(await(offlineAi.fetchAvailability(u"nicht heute"_qs)), std::nullopt);
    EXPECT_EQ(waited, 1);
    EXPECT_FALSE(log.lines().filter(u"Error invoking gemini_text"_qs).isEmpty());
}

}  // namespace
}  // namespace halvex
