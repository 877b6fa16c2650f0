/*
 * Runs the two AI text helpers end to end against a scripted AI function and checks what comes
 * back, what was sent and what was logged. Each test scripts an answer for one input, calls the
 * helper as the practice's admin, and then reads the recorded request from the call log table. A
 * fresh random marker starts each scripted input, so scripts and log rows of different tests stay
 * apart though they share one backend. The sanitiser tests at the end need no backend and call the
 * static cleaning methods directly.
 */
#include "data/services/messages/ai_text_helpers.h"

#include "core/debug_log.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Scripts the next answer of the AI text function to requests that contain `matcher`.
void script(const Json& matcher, int status, const Json& body) {
    // Both helpers go through this one function; the "operation" key in the matcher tells a footer
    // request from a report request.
    scriptFunction("gemini_text", matcher, status, body);
}

// The body of the newest call of the AI text function whose input starts with the marker.
nlohmann::json lastRequest(const QString& marker) {
    // arg() fills the first "%1", so the pattern becomes the marker followed by "%", a prefix
    // match. The text goes into the SQL as it stands and must hold no quote, "%" or "_".
    const QString out = StandIn::instance()
                            .psql(
                                u"SELECT request FROM stand_in.function_call_log WHERE name = 'gemini_text' "
                                "AND request->>'input' LIKE '%1%' ORDER BY id DESC LIMIT 1"_qs.arg(marker))
                            .trimmed();
    // No matching row gives a null JSON value, so a comparison fails with a readable message where
    // parsing an empty string would throw.
    return out.isEmpty() ? nlohmann::json() : nlohmann::json::parse(out.toStdString());
}

// Id128 writes the UUID as 32 hex digits without braces or hyphens, so a marker has 33 characters
// and can go into the LIKE pattern unescaped.
QString marker() { return u"m"_qs + QUuid::createUuid().toString(QUuid::Id128); }

// The practice and its signed-in admin are created once and shared by the tests of this suite; the
// tests must leave both usable for the next one.
class AiTextHelpersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The practice comes first because the sign-in on the next line needs its admin address.
        practice = new Practice(createPractice(u"Praxis KI-Texte"_qs));
        admin = new TestClient(signedIn(practice->adminEmail));
    }
    static void TearDownTestSuite() {
        // Released in reverse order of creation, the client before the practice it is signed in
        // to.
        delete admin;
        delete practice;
    }
    static inline Practice* practice = nullptr;
    static inline TestClient* admin = nullptr;
};

TEST_F(AiTextHelpersTest, FooterFromADescription) {
    EmailFooterAiHelper helper(**admin);
    // A long description: its first 600 characters go out, trimmed.
    const QString m = marker();
    // Trimmed this has 33 + 900 = 933 characters, so the 600 sent are the marker and 567 times
    // "x". Trimming has to come before the cut, or the two leading blanks would use up two of the
    // 600.
    const QString description = u"  "_qs + m + QString(900, u'x') + u"  "_qs;
    const QString sent = description.trimmed().left(600);
    script({{"operation", "email_footer"}, {"input", sent.toStdString()}}, 200,
           {{"text",
             "```html\n<p onclick=\"x()\"><b>Praxis am Markt</b><br>Tel. <a href=\"tel:089123\">089 123</a> "
             "<a href=\"javascript:alert(1)\">mehr</a></p><script>steal()</script>"
             "<table><tr><td>Montag</td><td>8–18 Uhr</td></tr></table><img src=\"https://evil.example/p.gif\">\n```"}});
    // The fence, script element, event handler and image go; the javascript link keeps its text
    // but loses its href. Table tags are removed and their text stays, so the two cells run
    // together as "Montag8–18 Uhr".
    EXPECT_EQ(await(helper.generateFooter(description)),
              u"<p><b>Praxis am Markt</b><br>Tel. <a href=\"tel:089123\">089 123</a> <a>mehr</a></p>Montag8–18 Uhr"_qs);
    // Equality of the whole object also proves that no further key was sent.
    EXPECT_EQ(lastRequest(m), nlohmann::json({{"input", sent.toStdString()}, {"operation", "email_footer"}}));

    // A blank description makes no call (an unreachable backend would fail it).
    BackendConfig offline = (*admin)->config();
    offline.url = u"http://127.0.0.1:1"_qs;
    InMemorySecureStorage storage;
    BackendClient unreachable(offline, storage);
    // The result is none and not an exception, which shows that the blank check comes before any
    // network access.
    EXPECT_EQ(await(EmailFooterAiHelper(unreachable).generateFooter(u"  \n "_qs)), std::nullopt);

    // An answer without text gives none; a long answer is cut to 1,500 characters without splitting a tag.
    const QString m2 = marker();
    script({{"input", m2.toStdString()}}, 200, {{"text", nullptr}});
    EXPECT_EQ(await(helper.generateFooter(m2)), std::nullopt);
    const QString m3 = marker();
    std::string longAnswer;
    for (int i = 0; i < 200; ++i) longAnswer += "<b>Praxis</b> ";  // 14 characters each
    script({{"input", m3.toStdString()}}, 200, {{"text", longAnswer}});
    // Dereferencing requires a value; the script above supplies text, so none is not expected
    // here.
    const QString cut = *await(helper.generateFooter(m3));
    // 107 units of 14 characters make 1,498, which leaves room for just "<b" of unit 108. The
    // trailing blank of the last whole unit is trimmed too.
    EXPECT_EQ(cut, QString::fromStdString(longAnswer).left(1498).trimmed());  // "<b" of the next unit dropped
}

TEST_F(AiTextHelpersTest, FooterFailuresReachTheCaller) {
    EmailFooterAiHelper helper(**admin);
    // Capturing starts before the first call, since the checks at the end cover the log lines of
    // all three failures.
    DebugLogCapture log;
    const QString m = marker();
    script({{"input", m.toStdString()}}, 502, {{"error", "upstream"}});
    try {
        (void)await(helper.generateFooter(m));
        // Without this line the test would pass if the call returned normally and the catch block
        // never ran.
        ADD_FAILURE() << "no failure";
    } catch (const AiTextError& e) {
        EXPECT_EQ(e.status, 502);
        EXPECT_STREQ(e.what(), "email_footer failed: 502");
    }
    EXPECT_TRUE(log.contains(u"email_footer failed: 502"_qs)) << log.lines().join(u'\n').toStdString();
    EXPECT_FALSE(log.lines().filter(u"Error invoking email_footer"_qs).isEmpty());

    // Not configured at the stand-in: a failure too.
    EXPECT_THROW((void)await(helper.generateFooter(marker())), AiTextError);

    // No backend at all: the network failure is passed on.
    BackendConfig offline = (*admin)->config();
    offline.url = u"http://127.0.0.1:1"_qs;
    InMemorySecureStorage storage;
    BackendClient unreachable(offline, storage);
    EmailFooterAiHelper offlineHelper(unreachable);
    // A different exception type from the one above: AiTextError needs a status, and here no
    // answer arrived that could carry one.
    EXPECT_THROW((void)await(offlineHelper.generateFooter(u"Fußzeile"_qs)), BackendException);
    // No line carries the description or an answer.
    EXPECT_TRUE(log.lines().filter(m).isEmpty());
    EXPECT_TRUE(log.lines().filter(u"upstream"_qs).isEmpty());
}

TEST_F(AiTextHelpersTest, ImprovesAReport) {
    ReportImproverHelper helper(**admin);
    const QString input = marker() + u" Patient klagt über Schmerzen im Knie."_qs;
    script({{"operation", "improve_report"}, {"input", input.toStdString()}}, 200,
           {{"text",
             "```markdown\n# PhysioTherapieBericht vom 3.3.\n**Physiotherapiebericht**\n"
             "Physiotherapiebericht:\n  Befund: Knie links gereizt.\n\n[FREIRAUM für Notizen]\n"
             "Therapie: KG 6×\n```"}});
    // The "#" heading, the bold heading and the bracketed placeholder line go, in whatever letter
    // case. The heading that ends in a colon stays, and so does the indentation of the line below
    // it.
    EXPECT_EQ(await(helper.improveReport(input, u"  Gonarthrose  "_qs)),
              u"Physiotherapiebericht:\n  Befund: Knie links gereizt.\n\nTherapie: KG 6×"_qs);
    // The finding arrives trimmed.
    EXPECT_EQ(
        lastRequest(input),
        nlohmann::json({{"finding", "Gonarthrose"}, {"input", input.toStdString()}, {"operation", "improve_report"}}));

    // A blank finding sends no key; an answer without text gives none.
    const QString input2 = marker() + u" Bericht"_qs;
    // A number under "text" is treated like a missing text, not converted to "42".
    script({{"input", input2.toStdString()}}, 200, {{"text", 42}});
    EXPECT_EQ(await(helper.improveReport(input2, u"   "_qs)), std::nullopt);
    // The comparison would fail on an empty "finding" key as well, so the key must be absent.
    EXPECT_EQ(lastRequest(input2), nlohmann::json({{"input", input2.toStdString()}, {"operation", "improve_report"}}));

    DebugLogCapture log;
    const QString input3 = marker() + u" Geheim"_qs;
    // The error body repeats the input, so the last check of this test catches a log line that
    // carries either the request or the answer.
    script({{"input", input3.toStdString()}}, 429, {{"error", "rate_limited"}, {"detail", input3.toStdString()}});
    try {
        (void)await(helper.improveReport(input3, QString()));
        ADD_FAILURE() << "no failure";
    } catch (const AiTextError& e) {
        // Reports are named after the function in the message, footers after their operation.
        EXPECT_STREQ(e.what(), "gemini_text failed: 429");
    }
    EXPECT_FALSE(log.lines().filter(u"gemini_text failed: 429"_qs).isEmpty());
    EXPECT_FALSE(log.lines().filter(u"Error invoking gemini_text"_qs).isEmpty());
    EXPECT_TRUE(log.lines().filter(u"Geheim"_qs).isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST(AiTextSanitizers, ReportLines) {
    // Headings and placeholder lines are dropped whole, while blanks and empty lines around the
    // remaining text stay. A fence loses its language word only in lower case: "MARKDOWN" remains
    // as text.
    const std::vector<std::pair<QString, QString>> cases = {
        {u"```text\nphysiotherapiebericht\nA\n```"_qs, u"A"_qs},
        {u"```MARKDOWN\nA"_qs, u"MARKDOWN\nA"_qs},  // letter case as written
        {u"A\n  # Physiotherapiebericht – Knie\n  B  \n\n\nC\nFreiraum"_qs, u"A\n  B  \n\n\nC"_qs},
        {u"Physiotherapiebericht:\nA"_qs, u"Physiotherapiebericht:\nA"_qs},
    };
    for (const auto& [answer, cleaned] : cases)
        EXPECT_EQ(ReportImproverHelper::sanitizeOutput(answer), cleaned) << answer.toStdString();
    // The footer cleaner, unlike the report cleaner, drops the language word in upper case too.
    EXPECT_EQ(EmailFooterAiHelper::clientSanitize(u"```HTML <p>x</p> ```"_qs), u"<p>x</p>"_qs);
}

}  // namespace
}  // namespace halvex
