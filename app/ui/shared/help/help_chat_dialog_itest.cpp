// The help chat as a user meets it: opened from the rail's help button of the signed-in shell, a
// question typed and sent to the stand-in's help function, the answer shown, its link followed, and
// feedback stored from the dialog.
#include "test_support/signed_in_app_fixture.h"
#include "ui/shared/navigation/help_tab_request.h"

#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextDocument>
#include <QUuid>

namespace halvex {
namespace {

using namespace halvex::test;

const QString kCalendarLabel = u"Kalender / Termine"_qs;

QString unique(const QString& text) {
    return text + u" "_qs + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
}

// The next answer of the help function to a conversation whose messages hold this question.
void scriptAnswer(const QString& question, int status, const Json& body) {
    scriptFunction("help_assistant", Json{{"messages", Json::array({{{"text", question.toStdString()}}})}}, status, body);
}

// The requests that reached the help function with this question as the latest message.
std::vector<Json> helpRequests(const QString& question) {
    const QString rows = StandIn::instance().psql(
        u"SELECT request FROM stand_in.function_call_log WHERE name = 'help_assistant' "
        "AND request->'messages'->-1->>'text' = '%1' ORDER BY id"_qs.arg(question));
    std::vector<Json> out;
    for (const QString& line : rows.split(u'\n', Qt::SkipEmptyParts)) out.push_back(Json::parse(line.toStdString()));
    return out;
}

class HelpChatDialogITest : public SignedInAppTest {
protected:
    void SetUp() override {
        SignedInAppTest::SetUp();
        if (HasFatalFailure()) return;
        practice = createPractice(u"Praxis Hilfe im Fenster"_qs);
        finishOnboarding(practice.officeId, {{"patient_salutation", "formal"}});
        signIn(addPracticeUser(practice.officeId, u"receptionist"_qs));
        if (HasFatalFailure()) return;
        // Nothing covers the shell of an account without a PIN: the help button's hint shows after the load.
        dismissHelpHint();
        if (HasFatalFailure()) return;
        setUpPin(u"2859"_qs);
    }
    void TearDown() override {
        HelpTabRequest::instance().clear();
        SignedInAppTest::TearDown();
    }

    // Opens the chat with the rail's help button; the dialog.
    QQuickItem* openChat() {
        click(waitFor(u"helpIcon"_qs, find(u"navigationRail"_qs)));
        QQuickItem* dialog = nullptr;
        spinUntil([&] { return (dialog = find(u"helpChatDialog"_qs)) != nullptr; }, 5000);
        return dialog;
    }
    // The text of the newest assistant bubble once the answer to the question just sent has arrived.
    QQuickItem* newestAnswer(QQuickItem* dialog, int messagesBefore) {
        QQuickItem* list = find(u"helpMessages"_qs, dialog);
        if (!list) return nullptr;
        if (!spinUntil(
                [&] {
                    return list->property("count").toInt() == messagesBefore + 2 &&
                           !dialog->property("session").value<QObject*>()->property("sending").toBool();
                },
                10000))
            return nullptr;
        spinFor(50);
        QQuickItem* newest = nullptr;
        for (QQuickItem* bubble : findAll(u"assistantBubble"_qs, list))
            if (!newest || bubble->mapToScene({0, 0}).y() > newest->mapToScene({0, 0}).y()) newest = bubble;
        return newest ? find(u"bubbleText"_qs, newest) : nullptr;
    }

    Practice practice;
};

TEST_F(HelpChatDialogITest, AQuestionReachesTheAssistantAndTheAnswersLinkOpensItsScreen) {
    QQuickItem* dialog = openChat();
    ASSERT_TRUE(dialog);
    QQuickItem* input = find(u"helpInput"_qs, dialog);
    ASSERT_TRUE(input);
    ASSERT_TRUE(spinUntil([&] { return input->hasActiveFocus(); }));  // focused when the dialog opens
    QQuickItem* list = find(u"helpMessages"_qs, dialog);
    ASSERT_EQ(list->property("count").toInt(), 1);  // the greeting

    // A failing answer shows the apology; the user can ask again.
    const QString failing = unique(u"Wie lege ich einen Patienten an"_qs);
    scriptAnswer(failing, 502, {{"error", "upstream"}});
    typeText(failing);
    pressKey(Qt::Key_Return);
    QQuickItem* apology = newestAnswer(dialog, 1);
    ASSERT_TRUE(apology);
    EXPECT_TRUE(apology->property("text").toString().contains(u"Entschuldigung, das hat gerade nicht geklappt."_qs));
    EXPECT_TRUE(input->property("text").toString().isEmpty());

    const QString question = unique(u"Wo sehe ich offene Rechnungen"_qs);
    scriptAnswer(
        question, 200,
        {{"text", "Offene Rechnungen stehen unter **Offen**. [[GOTO:Abrechnung:Offen|Zu den offenen Rechnungen]]"}});
    typeInto(input, question);
    click(find(u"sendButton"_qs, dialog));
    QQuickItem* answer = newestAnswer(dialog, 3);
    ASSERT_TRUE(answer);

    // What reached the function: the role of who is signed in, the practice's form of address, the
    // current screen and the conversation so far.
    const std::vector<Json> requests = helpRequests(question);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["role"], "receptionist");
    EXPECT_EQ(requests[0]["salutation"], "formal");
    EXPECT_EQ(requests[0]["screen"], kCalendarLabel.toStdString());
    ASSERT_EQ(requests[0]["messages"].size(), 4u);
    EXPECT_EQ(requests[0]["messages"][2]["role"], "assistant");

    // The answer without its markers and link, "Offen" set in bold.
    QTextDocument* document = answer->property("textDocument").value<QQuickTextDocument*>()->textDocument();
    EXPECT_EQ(document->toPlainText(), u"Offene Rechnungen stehen unter Offen."_qs);
    bool boldOffen = false, boldElsewhere = false;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const bool bold = it.fragment().charFormat().fontWeight() >= QFont::Bold;
            if (it.fragment().text() == u"Offen"_qs)
                boldOffen = bold;
            else if (bold)
                boldElsewhere = true;
        }
    EXPECT_TRUE(boldOffen);
    EXPECT_FALSE(boldElsewhere);

    // The link closes the chat, asks for the tab and opens the invoices.
    QQuickItem* link = nullptr;
    for (QQuickItem* candidate : findAll(u"linkButton"_qs, list))
        if (candidate->property("label").toString() == u"Zu den offenen Rechnungen"_qs) link = candidate;
    ASSERT_TRUE(link);
    click(link);
    ASSERT_TRUE(spinUntil([&] { return !find(u"helpChatDialog"_qs); }));
    ASSERT_TRUE(spinUntil([] { return router().selectedTab() == u"InvoiceRoute"_qs; }));
    EXPECT_EQ(HelpTabRequest::instance().pending(), (HelpTabTarget{u"abrechnung"_qs, u"offen"_qs}));
    EXPECT_TRUE(
        spinUntil([&] { return find(u"mainScaffold"_qs)->property("activeType").toString() == u"invoice"_qs; }));
}

TEST_F(HelpChatDialogITest, FeedbackIsStoredWithTheScreenshotOnlyWhenSwitchedOn) {
    struct Case {
        const char* name;
        bool switchOn;
    };
    for (const Case c : {Case{"switch left off", false}, Case{"switch turned on", true}}) {
        SCOPED_TRACE(c.name);
        QQuickItem* dialog = openChat();
        ASSERT_TRUE(dialog);
        click(find(u"feedbackEntry"_qs, dialog));
        ASSERT_TRUE(spinUntil([&] { return find(u"feedbackForm"_qs, dialog); }));
        EXPECT_EQ(find(u"helpChatTitle"_qs, dialog)->property("text").toString(), u"Feedback / Fehler melden"_qs);
        EXPECT_TRUE(find(u"feedbackPrompt"_qs, dialog)->property("text").toString().contains(kCalendarLabel));

        // The screen was captured, the switch starts off and nothing is previewed.
        QQuickItem* attach = find(u"attachScreenshot"_qs, dialog);
        ASSERT_TRUE(attach);
        EXPECT_FALSE(attach->property("checked").toBool());
        EXPECT_FALSE(find(u"screenshotPreview"_qs, dialog));
        if (c.switchOn) {
            click(attach);
            ASSERT_TRUE(spinUntil([&] { return attach->property("checked").toBool(); }));
            EXPECT_TRUE(waitFor(u"screenshotPreview"_qs, dialog));
        }

        const QString message = unique(u"Der Knopf zum Drucken fehlt"_qs);
        typeInto(find(u"feedbackText"_qs, dialog), message);
        click(find(u"submitFeedback"_qs, dialog));
        ASSERT_TRUE(spinUntil([] { return toastShown(u"Danke! Dein Feedback wurde gesendet."_qs); }, 10000));
        EXPECT_TRUE(spinUntil([&] { return !find(u"helpChatDialog"_qs); }));

        TestClient service = serviceClient();
        const Json rows = await(service->from(u"feedback"_qs).select().eq(u"message"_qs, message.toStdString()).rows());
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0]["screen"], kCalendarLabel.toStdString());
        EXPECT_EQ(rows[0]["office_id"], practice.officeId);
        EXPECT_EQ(rows[0].contains("image_url") && !rows[0]["image_url"].is_null(), c.switchOn) << rows.dump();
    }
}

}  // namespace
}  // namespace halvex
