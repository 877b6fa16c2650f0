#include "ui/shared/help/help_chat.h"
#include "ui/shared/help/help_chat_session.h"
#include "ui/shared/help/help_links.h"

#include "core/debug_log.h"
#include "data/services/feedback/feedback_service.h"
#include "data/services/help_assistant/help_assistant_service.h"
#include "stand_in.h"
#include "test_support/png_images.h"
#include "test_support/test_util.h"
#include "ui/shared/navigation/help_tab_request.h"
#include "ui/shared/views/dialog_host.h"

#include <QBuffer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Scripts the next answers of the help function for one screen label.
void script(const QString& screen, int status, const Json& body, int uses = 1) {
    scriptFunction("help_assistant", Json{{"screen", screen.toStdString()}}, status, body, uses);
}

// Counts the logged requests by screen label, so the number is exact only for a label that no
// other test uses; freshScreen provides one.
int helpCalls(const QString& screen) {
    return StandIn::instance()
        .psql(u"SELECT count(*) FROM stand_in.function_call_log WHERE name = 'help_assistant' AND request->>'screen' = '%1'"_qs
                  .arg(screen))
        .trimmed()
        .toInt();
}

Json feedbackRows(const QString& message) {
    TestClient service = serviceClient();
    return await(service->from(u"feedback"_qs).select().eq(u"message"_qs, message.toStdString()).rows());
}

QByteArray png() {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return encodePng(image);
}

// Holds the backend objects that are set up once for all tests. Sessions are not part of it, as
// their conversation and switches must start fresh in each test.
class HelpChatTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Hilfe-Chat"_qs));
        admin = new TestClient(signedIn(practice->adminEmail));
        assistant = new HelpAssistantServiceImpl(**admin, [] { return true; });
        // The office id is copied into the lambda, so the service does not depend on the practice
        // object when it asks for the id.
        feedback = new FeedbackServiceImpl(**admin, [id = practice->officeId]() -> QCoro::Task<qint64> { co_return id; });
    }
    static void TearDownTestSuite() {
        // Deleted in the reverse order of creation, because both services were built on the admin
        // client and must go before it.
        delete feedback;
        delete assistant;
        delete admin;
        delete practice;
    }
    static QString freshScreen() { return u"Abrechnung "_qs + QUuid::createUuid().toString(QUuid::WithoutBraces); }

    static inline Practice* practice = nullptr;
    static inline TestClient* admin = nullptr;
    static inline HelpAssistantServiceImpl* assistant = nullptr;
    static inline FeedbackServiceImpl* feedback = nullptr;
};

TEST_F(HelpChatTest, TheConversationGoesToTheAssistantWithRoleAndScreen) {
    const QString screen = freshScreen();
    HelpChatSession session;
    session.setServices(assistant, feedback);
    session.setInputs(screen, u"receptionist"_qs);
    ASSERT_EQ(session.conversation().size(), 1);
    EXPECT_EQ(session.conversation()[0].text, HelpChatSession::kGreeting);

    // Blank input appends and sends nothing.
    EXPECT_FALSE(session.send(u"   "_qs));
    EXPECT_EQ(session.conversation().size(), 1);

    script(screen, 200, {{"text", "Offene Rechnungen stehen unter **Offen**. [[GOTO:Abrechnung:Offen|Zu den offenen Rechnungen]]"}});
    // Two quick presses: one request.
    EXPECT_TRUE(session.send(u"  Wo sehe ich offene Rechnungen? "_qs));
    // Refused because the first send has already set the sending flag by the time it returns: the
    // coroutine runs at once up to its first suspension. A second request would show up as a count
    // of 2 below.
    EXPECT_FALSE(session.send(u"Wo sehe ich offene Rechnungen?"_qs));
    ASSERT_TRUE(spinUntil([&] { return !session.sending(); }, 10000));
    EXPECT_EQ(helpCalls(screen), 1);
    // Greeting, question and answer make 3. The refused press and the blank input have added
    // nothing.
    ASSERT_EQ(session.conversation().size(), 3);
    EXPECT_EQ(session.conversation()[1].text, u"Wo sehe ich offene Rechnungen?"_qs);
    // The raw answer text is split for display: the ** pair becomes a bold tag, and the GOTO
    // marker leaves the text and turns into a lower-case key and a label.
    const QVariantMap answer = session.messages()[2].toMap();
    EXPECT_EQ(answer[u"richText"_qs].toString(), u"Offene Rechnungen stehen unter <b>Offen</b>."_qs);
    EXPECT_EQ(answer[u"linkKey"_qs].toString(), u"abrechnung:offen"_qs);
    EXPECT_EQ(answer[u"linkLabel"_qs].toString(), u"Zu den offenen Rechnungen"_qs);

    // Parsing works on a single logged row, so this has to come before the second question, which
    // is logged under the same screen label.
    const Json request = Json::parse(
        StandIn::instance()
            .psql(u"SELECT request FROM stand_in.function_call_log WHERE name = 'help_assistant' AND request->>'screen' = '%1'"_qs
                      .arg(screen))
            .trimmed()
            .toStdString());
    EXPECT_EQ(request["role"], "receptionist");
    EXPECT_EQ(request["salutation"], "formal");
    ASSERT_EQ(request["messages"].size(), 2u);  // greeting and question, oldest first
    EXPECT_EQ(request["messages"][0]["role"], "assistant");
    EXPECT_EQ(request["messages"][1]["text"], "Wo sehe ich offene Rechnungen?");

    // A failure becomes the apology; the user can send again.
    script(screen, 502, {{"error", "upstream"}});
    // Awaiting the coroutine itself means that the reply has been appended when the checks run, so
    // no polling is needed as it is after send.
    await(session.sendNow(u"Und die bezahlten?"_qs));
    EXPECT_EQ(session.conversation().back().text, HelpChatSession::kNoAnswer);
    EXPECT_FALSE(session.sending());
}

TEST_F(HelpChatTest, AnAnswerAfterTheDialogClosedIsDropped) {
    const QString screen = freshScreen();
    auto session = std::make_unique<HelpChatSession>();
    session->setServices(assistant, feedback);
    session->setInputs(screen, u"admin"_qs);
    script(screen, 200, {{"text", "Zu spät."}});
    // The task starts running right away and is kept, so that it is still waiting for the reply
    // when the session is destroyed on the next line.
    auto pending = session->sendNow(u"Frage"_qs);
    session.reset();
    await(std::move(pending));  // resumes without touching the closed session
    // One logged call shows that the request really went out, so the answer was dropped on return
    // and not merely never asked for.
    EXPECT_EQ(helpCalls(screen), 1);
}

TEST_F(HelpChatTest, FeedbackIsStoredWithTheScreenshotOnlyWhenAttached) {
    const QString screen = freshScreen();
    struct Case {
        const char* name;
        bool attach;
        bool withImage;
    };
    for (const Case c : {Case{"switch off", false, false}, Case{"switch on", true, true}}) {
        SCOPED_TRACE(c.name);
        HelpChatSession session;
        session.setServices(assistant, feedback);
        session.setInputs(screen, u"admin"_qs);
        // Both cases hold a screenshot and differ only in the switch, so a stored image can only
        // result from the switch.
        session.setScreenshot(png());
        EXPECT_FALSE(session.attachScreenshot());  // off until the user switches it on
        session.setAttachScreenshot(c.attach);
        const QString message = u"Der Knopf fehlt "_qs + QString::fromLatin1(c.name) + QUuid::createUuid().toString();
        EXPECT_FALSE(await(session.submitNow(u"  "_qs)));
        // The padding must be gone in the stored row: feedbackRows compares for equality with the
        // unpadded message and would otherwise find nothing.
        EXPECT_TRUE(await(session.submitNow(u"  "_qs + message + u"  "_qs)));
        const Json rows = feedbackRows(message);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["screen"], screen.toStdString());
        EXPECT_EQ(rows[0]["office_id"], practice->officeId);
        // A missing image_url and a null one both count as no image.
        EXPECT_EQ(rows[0].contains("image_url") && !rows[0]["image_url"].is_null(), c.withImage) << rows.dump();
    }
}

}  // namespace
}  // namespace halvex
