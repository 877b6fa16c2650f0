// The mail settings model over a store in memory: nothing is written before the values are read or after
// a failed read, and a write without a practice or without the right is taken back with the error toast.
#include "ui/office/screens/communication/mail_automation_model.h"

#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <qcoro/qcorotimer.h>

#include <chrono>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Reads wait for release(); every write is recorded.
struct HeldStore : MailSettingsStore {
    // Left empty it plays the account without a practice, since getOffice hands it out unchanged
    // and without waiting.
    std::optional<Office> office;
    bool failReads = false;
    bool released = false;
    QStringList writes;

    // Polls every 5 ms until released is set and only then throws if failReads is set, so the
    // failing variant also passes through the state in which nothing has been read yet. One getter
    // of each group waits here, the messaging switch and the patient mail settings, which is
    // enough to hold back both groups while the other getters answer at once.
    QCoro::Task<void> gate() {
        while (!released) co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (failReads) throw std::runtime_error("offline");
    }
    QCoro::Task<std::optional<Office>> getOffice() override { co_return std::optional<Office>(office); }
    QCoro::Task<bool> getMessagingEnabled() override {
        co_await gate();
        co_return true;
    }
    QCoro::Task<void> setMessagingEnabled(bool) override {
        writes << u"messaging"_qs;
        co_return;
    }
    QCoro::Task<PatientMailAutomationSettings> getPatientMailAutomationSettings() override {
        co_await gate();
        // The recall fields keep their defaults, which show up in the recorded writes as off and
        // 14 days.
        co_return PatientMailAutomationSettings{.reviewRequestEnabled = true, .reviewRequestAfterDays = 9};
    }
    QCoro::Task<void> setPatientMailAutomationSettings(PatientMailAutomationSettings s) override {
        // Records all four fields, so a test can tell a changed switch from a group overwritten
        // with defaults: review request on after 9 days with recall off gives "automation 1 9 0
        // 14".
        writes << u"automation %1 %2 %3 %4"_qs.arg(s.reviewRequestEnabled).arg(s.reviewRequestAfterDays).arg(s.recallEnabled).arg(
                      s.recallAfterDays);
        co_return;
    }
    QCoro::Task<bool> getOpenAppointmentsReminderEnabled() override { co_return false; }
    QCoro::Task<void> setOpenAppointmentsReminderEnabled(bool) override {
        writes << u"open"_qs;
        co_return;
    }
    QCoro::Task<AlwaysOnMailSettings> getAlwaysOnMailSettings() override { co_return AlwaysOnMailSettings{}; }
    QCoro::Task<void> setAlwaysOnMail(QString kind, bool) override {
        writes << kind;
        co_return;
    }
    QCoro::Task<AutoSendMailSettings> getAutoSendMailSettings() override { co_return AutoSendMailSettings{}; }
    QCoro::Task<void> setAutoSendMail(QString kind, bool) override {
        writes << u"auto "_qs + kind;
        co_return;
    }
};

Office practice() {
    Office o;
    o.id = 1;
    return o;
}

// One key for each setter of the store, with two for the patient settings because review request
// and recall are written together as one group. The order matters, as the recorded writes are
// compared as a list.
const QStringList kEverySwitch{u"messaging"_qs,         u"review_request"_qs,    u"recall"_qs,
                               u"open_appointments"_qs, u"birthday_greeting"_qs, u"auto:dunning"_qs};

TEST(MailAutomationModelTest, NothingIsWrittenBeforeTheValuesAreReadOrAfterAFailedRead) {
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "failed read" : "read");
        auto store = std::make_shared<HeldStore>();
        store->office = practice();
        store->failReads = fail;
        test::RecordingToasts toasts;
        MailAutomationModel m({.store = store, .canChangeSettings = [] { return true; }, .toast = &toasts});
        QObject view;
        m.attach(&view);
        // Both groups are still held at the gate here, so these switches and the day field below
        // must be ignored rather than queued. A queued one would turn up in the writes after the
        // release.
        for (const QString& key : kEverySwitch) m.setSwitch(key, false);
        m.submitDays(u"review"_qs, u"20"_qs);
        // Gives a write that was started by mistake time to reach the store before the list is
        // checked.
        test::spinFor(30);
        EXPECT_TRUE(store->writes.isEmpty());
        store->released = true;
        ASSERT_TRUE(test::spinUntil([&] { return m.loaded() || m.loadFailed(); }));
        EXPECT_EQ(m.loadFailed(), fail);
        EXPECT_EQ(m.messagingFailed(), fail);
        for (const QString& key : kEverySwitch) m.setSwitch(key, true);
        test::spinFor(30);
        // Read: each switch writes its own value, the review group the values read with the change.
        const QStringList written{u"messaging"_qs, u"automation 1 9 0 14"_qs, u"automation 1 9 1 14"_qs,
                                  u"open"_qs,      u"birthday_greeting"_qs,  u"auto dunning"_qs};
        // The second automation entry carries recall as 1 and still review request 1 and 9 days,
        // which shows that each change builds on the values read and on the change before it.
        EXPECT_EQ(store->writes, fail ? QStringList{} : written);
        // A switch ignored after a failed read stays silent, unlike a refused write, which shows
        // the error toast.
        EXPECT_TRUE(toasts.of(u"error"_qs).isEmpty());
    }
}

TEST(MailAutomationModelTest, WithoutAPracticeOrWithoutTheRightAChangeIsTakenBackWithTheErrorToast) {
    struct Case {
        const char* name;
        bool practice;
        bool right;
    };
    for (const Case& c : {Case{"no practice", false, true}, Case{"no right", true, false}}) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<HeldStore>();
        if (c.practice) store->office = practice();
        // Opens the gate before attaching, because this test needs read values: a switch is
        // ignored while its group is not read.
        store->released = true;
        test::RecordingToasts toasts;
        bool right = true;
        MailAutomationModel m({.store = store, .canChangeSettings = [&right] { return right; }, .toast = &toasts});
        QObject view;
        m.attach(&view);
        ASSERT_TRUE(test::spinUntil([&] { return m.loaded() && m.messagingLoaded(); }));
        right = c.right;  // the right is asked again before each write
        m.setSwitch(u"recall"_qs, true);
        m.setSwitch(u"auto:birthday"_qs, true);
        m.setSwitch(u"messaging"_qs, false);
        // The three switches belong to three different setters and each refused change brings its
        // own toast, so three toasts mean that all of them have been undone.
        ASSERT_TRUE(test::spinUntil([&] { return toasts.of(u"error"_qs).size() == 3; }));
        EXPECT_FALSE(m.settings()->recallEnabled);
        EXPECT_FALSE(m.autoSend().isAutoSend(u"birthday"_qs));
        // The store reads true and the switch was set to false, so true here is the undone value.
        EXPECT_TRUE(m.messagingEnabled());
        EXPECT_TRUE(store->writes.isEmpty());
        EXPECT_TRUE(toasts.of(u"info"_qs).isEmpty());
        EXPECT_EQ(toasts.of(u"error"_qs).front(), u"Einstellung konnte nicht gespeichert werden.");
    }
}

}  // namespace
}  // namespace halvex
