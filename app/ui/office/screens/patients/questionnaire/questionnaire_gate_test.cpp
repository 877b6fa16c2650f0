// The questionnaire PIN prompt in a real window with the dialog layer: asked twice, weak PINs refused,
// stored through the app lock and told on the screen that asked; a dismissed dialog or a screen gone before
// the PIN was given stores and tells nothing, a refusal after it went is told in the shell.
#include "ui/office/screens/patients/questionnaire/questionnaire_gate.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_mode_state.h"

#include "core/debug_log.h"
#include "data/services/app_lock/app_lock_service.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/freed_memory.h"
#include "data/services/toast/toast_service_impl.h"
#include "test_support/recording_toasts.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// The app lock's part here: it stores a PIN for an admin only, and then the practice has one; the
// signed-in account has its own unlock PIN unless a test takes it away.
struct QuestionnaireLock : AppLockService {
    bool admin = true;
    QStringList stored;
    QStringList ownPins;
    AppLockState state = [] {
        AppLockState s;
        UserProfile me;
        me.id = 4;
        me.unlockPinHash = u"own-hash"_qs;
        me.unlockPinSalt = u"own-salt"_qs;
        s.authenticatedUser = me;
        s.activeAccessType = ActiveAccessType::authenticatedUser;
        s.activeUserProfileId = 4;
        return s;
    }();
    Stream<AppLockState> observeState() const override { return {}; }
    AppLockState currentState() const override {
        AppLockState s = state;
        s.effectiveRole = admin ? UserRole::admin : UserRole::therapist;
        return s;
    }
    void lock() override {}
    // While set, a store waits for it.
    std::optional<Stream<bool>> gate;
    QCoro::Task<bool> setQuestionnairePin(QString pin) override {
        if (gate) co_await gate->first();
        if (!admin) co_return false;
        stored << pin;
        state.questionnairePinHash = u"hash"_qs;
        state.questionnairePinSalt = u"salt"_qs;
        co_return true;
    }
    QCoro::Task<bool> setOwnPin(QString pin) override {
        ownPins << pin;
        state.authenticatedUser->unlockPinHash = u"own-hash"_qs;
        state.authenticatedUser->unlockPinSalt = u"own-salt"_qs;
        co_return true;
    }
};

class QuestionnairePinPrompt : public test::DialogWindowTest {
protected:
    QuestionnaireLock lock;
    test::RecordingToasts toasts;

    static void type(const QString& pin) {
        QQuickItem* view = topView();
        ASSERT_TRUE(view);
        auto* field = view->property("pinField").value<QQuickItem*>();
        ASSERT_TRUE(field);
        field->setProperty("text", pin);
        test::spinUntil([] { return false; }, 30);  // the deferred submit
    }
};

TEST_F(QuestionnairePinPrompt, AnAdminsPinIsAskedTwiceStoredAndTold) {
    QObject screen;
    auto prompt = promptForQuestionnairePin(&screen, &lock, ToastRef(&toasts));
    QQuickItem* view = topView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->property("title").toString(), u"Fragebogen-PIN"_qs);
    EXPECT_EQ(view->property("message").toString(),
              u"Wähle einen 4-stelligen PIN — keine drei gleichen Ziffern, keine Folge, keine Jahreszahl."_qs);
    EXPECT_EQ(view->property("pinLength").toInt(), 4);
    type(u"1234"_qs);
    EXPECT_EQ(view->property("ownError").toString(), u"PIN zu einfach. Keine fortlaufende Zahlenfolge."_qs);
    type(u"5820"_qs);
    type(u"5820"_qs);
    EXPECT_TRUE(test::await(std::move(prompt)));
    EXPECT_EQ(lock.stored, QStringList{u"5820"_qs});
    EXPECT_EQ(toasts.shown, (std::vector<test::RecordedToast>{{u"info"_qs, u"Fragebogen-PIN gespeichert."_qs}}));
}

TEST_F(QuestionnairePinPrompt, ARefusedPinIsToldAndADismissedOrAbandonedPromptSaysNothing) {
    QObject screen;
    lock.admin = false;
    auto refused = promptForQuestionnairePin(&screen, &lock, ToastRef(&toasts));
    type(u"5820"_qs);
    type(u"5820"_qs);
    EXPECT_FALSE(test::await(std::move(refused)));
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList{u"Fragebogen-PIN konnte nicht gespeichert werden."_qs});

    lock.admin = true;
    toasts.shown.clear();
    auto dismissed = promptForQuestionnairePin(&screen, &lock, ToastRef(&toasts));
    ASSERT_TRUE(topView());
    EXPECT_TRUE(DialogHost::shared().dismissTop());
    EXPECT_FALSE(test::await(std::move(dismissed)));

    auto gone = std::make_unique<QObject>();
    auto abandoned = promptForQuestionnairePin(gone.get(), &lock, ToastRef(&toasts));
    ASSERT_TRUE(topView());
    gone.reset();
    type(u"5820"_qs);
    type(u"5820"_qs);
    EXPECT_FALSE(test::await(std::move(abandoned)));
    EXPECT_TRUE(lock.stored.isEmpty());
    EXPECT_TRUE(toasts.shown.empty());
}

// The screen goes and a registry reset ends the toast service while the PIN is stored: the refusal is told
// through the process-wide service, in the shell.
TEST_F(QuestionnairePinPrompt, ARefusalAfterTheScreenAndItsToastServiceWentIsToldThroughTheProcessWideOne) {
    lock.admin = false;
    lock.gate = Stream<bool>();
    auto ended = std::make_unique<test::RecordingToasts>();
    auto gone = std::make_unique<QObject>();
    auto storing = promptForQuestionnairePin(gone.get(), &lock, ToastRef(*ended));
    type(u"5820"_qs);
    type(u"5820"_qs);
    ASSERT_TRUE(test::spinUntil([&] { return !lock.gate->state()->listeners.empty(); }));
    test::FreedMemory freed;
    freed.destroy(ended);
    freed.destroy(gone);
    ToastService::setShared(&toasts);
    lock.gate->add(true);
    EXPECT_FALSE(test::await(std::move(storing)));
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList{u"Fragebogen-PIN konnte nicht gespeichert werden."_qs});
}

// Before a questionnaire opens: with a PIN at once; without one an admin sets it there and then,
// anyone else is told and nothing opens.
TEST_F(QuestionnairePinPrompt, AQuestionnaireOpensOnlyWithAQuestionnairePin) {
    QObject screen;
    lock.admin = false;
    EXPECT_FALSE(test::await(ensureQuestionnairePin(&screen, &lock, ToastRef(&toasts))));
    EXPECT_TRUE(DialogHost::shared().openViews().isEmpty()) << "no dialog for someone who may not set the PIN";
    EXPECT_EQ(toasts.of(u"blocked"_qs), QStringList{kQuestionnairePinMissingMessage.toString()});

    lock.admin = true;
    toasts.shown.clear();
    auto dismissed = ensureQuestionnairePin(&screen, &lock, ToastRef(&toasts));
    ASSERT_TRUE(topView());
    EXPECT_TRUE(DialogHost::shared().dismissTop());
    EXPECT_FALSE(test::await(std::move(dismissed)));

    auto asked = ensureQuestionnairePin(&screen, &lock, ToastRef(&toasts));
    type(u"5820"_qs);
    type(u"5820"_qs);
    EXPECT_TRUE(test::await(std::move(asked)));
    EXPECT_EQ(lock.stored, QStringList{u"5820"_qs});

    EXPECT_TRUE(test::await(ensureQuestionnairePin(&screen, &lock, ToastRef(&toasts))));
    EXPECT_TRUE(DialogHost::shared().openViews().isEmpty()) << "a practice with a PIN is not asked again";
    EXPECT_EQ(lock.stored.size(), 1);
}

// At its end the questionnaire falls back to the staff lock, where the person who started it unlocks with
// an own PIN: someone without one sets it before the questionnaire opens (a test practice unlocks with its
// test PIN).
TEST_F(QuestionnairePinPrompt, AQuestionnaireOpensOnlyForSomeoneWhoCanUnlockAfterwards) {
    QObject screen;
    lock.state.questionnairePinHash = u"hash"_qs;
    lock.state.questionnairePinSalt = u"salt"_qs;
    lock.state.authenticatedUser->unlockPinHash.reset();
    lock.state.authenticatedUser->unlockPinSalt.reset();

    auto dismissed = ensureQuestionnairePin(&screen, &lock, ToastRef(&toasts));
    QQuickItem* view = topView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->property("title").toString(), u"Eigenen PIN vergeben"_qs);
    EXPECT_EQ(view->property("message").toString(), kOwnPinForQuestionnaireHint.toString().arg(6));
    EXPECT_EQ(view->property("pinLength").toInt(), 6);
    EXPECT_TRUE(DialogHost::shared().dismissTop());
    EXPECT_FALSE(test::await(std::move(dismissed)));
    EXPECT_TRUE(lock.ownPins.isEmpty());

    auto asked = ensureQuestionnairePin(&screen, &lock, ToastRef(&toasts));
    type(u"739162"_qs);
    type(u"739162"_qs);
    EXPECT_TRUE(test::await(std::move(asked)));
    EXPECT_EQ(lock.ownPins, QStringList{u"739162"_qs});
    EXPECT_EQ(toasts.of(u"info"_qs), QStringList{u"PIN wurde gespeichert."_qs});

    EXPECT_TRUE(test::await(ensureQuestionnairePin(&screen, &lock, ToastRef(&toasts))));
    EXPECT_TRUE(DialogHost::shared().openViews().isEmpty()) << "someone with an own PIN is not asked";

    lock.state.authenticatedUser->unlockPinHash.reset();
    lock.state.isTestPractice = true;
    EXPECT_TRUE(test::await(ensureQuestionnairePin(&screen, &lock, ToastRef(&toasts))));
    EXPECT_TRUE(DialogHost::shared().openViews().isEmpty()) << "a test practice unlocks with its test PIN";
    EXPECT_EQ(lock.ownPins.size(), 1);
}

// Questionnaire mode: only toasts of an item on a questionnaire page show; the debug line stays.
TEST(QuestionnaireToasts, OnlyTheQuestionnairesOwnPagesTellAnything) {
    ToastOverlayModel overlay{nullptr};
    ToastServiceImpl service{&overlay, nullptr};
    QQuickWindow window;
    auto* staffPage = new QQuickItem(window.contentItem());
    auto* page = new QQuickItem(window.contentItem());
    page->setProperty("questionnairePage", true);
    auto* field = new QQuickItem(page);
    bool modeOn = true;
    setToastContextFilter([&](QObject* context) { return !modeOn || isInsideQuestionnairePage(context); });
    DebugLogCapture log;
    service.logInfo(staffPage, u"Termin für Max Mustermann gespeichert."_qs);
    service.logInfoWithAction(staffPage, u"Neue Anfrage von Erika Muster"_qs, u"Öffnen"_qs, [] {});
    EXPECT_EQ(overlay.count(), 0);
    EXPECT_TRUE(log.lines().contains(u"show info toast: Termin für Max Mustermann gespeichert."_qs));
    service.logError(field, u"Unterschrift konnte nicht gespeichert werden. Bitte erneut versuchen."_qs);
    EXPECT_EQ(overlay.count(), 1);
    modeOn = false;
    service.logInfo(staffPage, u"Wieder sichtbar."_qs);
    EXPECT_EQ(overlay.count(), 2);
    setToastContextFilter({});
}

// The shell's view of the mode follows the app lock's state.
TEST(QuestionnaireModeStateTest, FollowsTheLocksState) {
    struct Lock : AppLockService {
        Stream<AppLockState> states = Stream<AppLockState>::replaying();
        AppLockState now;
        Stream<AppLockState> observeState() const override { return states; }
        AppLockState currentState() const override { return now; }
        void lock() override {}
        void set(bool active) {
            now.questionnaireActive = active;
            states.add(now);
        }
    } lock;
    lock.set(true);
    QuestionnaireModeState mode(&lock, nullptr);
    EXPECT_TRUE(mode.active());
    int changes = 0;
    QObject::connect(&mode, &QuestionnaireModeState::activeChanged, [&] { ++changes; });
    lock.set(true);
    lock.set(false);
    EXPECT_FALSE(mode.active());
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(QuestionnaireModeState(nullptr, nullptr).active());
}

}  // namespace
}  // namespace halvex
