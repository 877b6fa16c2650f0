/*
 * Drives the shared dialogs from C++ the way callers do and checks what each awaited task yields.
 * Each dialog test starts a dialog, fetches its view with topView, acts on it through properties
 * or methods, and only then awaits the moved task. This order works because a QCoro task runs at
 * once up to its first wait, so the view is already there. The last test needs no window: it
 * checks the status rules with plain values.
 */
#include "ui/shared/views/appointment_status_dialog.h"
#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/pin_dialogs.h"
#include "ui/shared/views/standard_dialogs.h"

#include "core/clock.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/test_util.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace halvex {
namespace {

// A window with the dialog layer, as the root view has it.
class DialogHostTest : public test::DialogWindowTest {
protected:
    // Calls the button's JavaScript function directly, so no mouse event or layout is involved. A
    // failed ASSERT here leaves only this helper, and the calling test goes on.
    static void pressConfirm(QQuickItem* view) {
        auto* button = view->property("confirmButton").value<QQuickItem*>();
        ASSERT_TRUE(button);
        button->property("pressAction").value<QJSValue>().call();
    }
    // The predicate is never true, so the event loop runs until the limit of 30 and work queued by
    // the text change is done before the caller looks at the view.
    static void typeInto(QQuickItem* field, const QString& text) {
        field->setProperty("text", text);
        test::spinUntil([] { return false; }, 30);  // the deferred submit
    }
};

// The three ways out of a confirm dialog stay distinct: true for confirmed, false for cancelled,
// none for dismissed.
TEST_F(DialogHostTest, AlertIsAwaitableFromCpp) {
    int confirmed = 0;
    auto confirm = showDialogAlert({.title = u"Termin absagen?"_qs, .confirmLabel = u"Absagen"_qs, .onConfirm = [&] { ++confirmed; }});
    QQuickItem* view = topView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->property("title").toString(), u"Termin absagen?"_qs);
    QMetaObject::invokeMethod(view, "confirm");
    EXPECT_EQ(test::await(std::move(confirm)), std::optional<bool>(true));
    EXPECT_EQ(confirmed, 1);

    auto cancel = showDialogAlert({.title = u"Abmelden?"_qs, .confirmLabel = u"Abmelden"_qs});
    QMetaObject::invokeMethod(topView(), "cancel");
    EXPECT_EQ(test::await(std::move(cancel)), std::optional<bool>(false));

    // This dialog shares the counter with the first one, so a count still at 1 afterwards shows
    // that dismissing ran no confirm action.
    auto dismissed = showDiscardChangesDialog([&] { ++confirmed; });
    ASSERT_TRUE(topView());
    EXPECT_TRUE(DialogHost::shared().dismissTop());
    EXPECT_EQ(test::await(std::move(dismissed)), std::nullopt);
    EXPECT_EQ(confirmed, 1);
}

TEST_F(DialogHostTest, ClosingTheHostEndsOpenDialogsWithoutResult) {
    auto open = showDialogAlert({.title = u"Rechnung stornieren?"_qs, .confirmLabel = u"Stornieren"_qs});
    ASSERT_TRUE(topView());
    // Destroying the window takes the host item and the open dialog with it; the waiting task must
    // then still complete instead of hanging.
    window.reset();
    EXPECT_EQ(test::await(std::move(open)), std::nullopt);
    EXPECT_EQ(DialogHost::shared().host(), nullptr);
    // Without a host nothing opens and the answer is none at once.
    EXPECT_EQ(test::await(showDialogAlert({.title = u"X"_qs, .confirmLabel = u"OK"_qs})), std::nullopt);
}

TEST_F(DialogHostTest, NewPinFromCpp) {
    auto prompt = promptForNewPin(4, u"Lege einen PIN fest."_qs, u"Neuer PIN"_qs);
    QQuickItem* view = topView();
    ASSERT_TRUE(view);
    auto* field = view->property("pinField").value<QQuickItem*>();
    ASSERT_TRUE(field);
    // Three equal digits in a row are refused, so the view stays at the first entry and the same
    // field takes the next attempt.
    typeInto(field, u"7770"_qs);
    EXPECT_EQ(view->property("ownError").toString(), u"PIN zu einfach. Keine drei gleichen Ziffern hintereinander."_qs);
    typeInto(field, u"5820"_qs);
    EXPECT_TRUE(view->property("confirming").toBool());
    // The second entry must equal the first; only then does the task complete with the PIN.
    typeInto(field, u"5820"_qs);
    EXPECT_EQ(test::await(std::move(prompt)), std::optional<QString>(u"5820"_qs));
}

TEST_F(DialogHostTest, StatusDialogFromCpp) {
    // Noon is fixed so that the appointment at 9:00 has already started, which is what makes
    // completed a status on offer.
    Clock::setSource([] { return Timestamp::localFromParts(QDate(2026, 3, 10), QTime(12, 0)); });
    Appointment a;
    a.start = Timestamp::localFromParts(QDate(2026, 3, 10), QTime(9, 0));
    a.status = u"canceledLate"_qs;
    a.statusReason = u"Stau auf der A100"_qs;

    std::vector<std::pair<AppointmentStatus, std::optional<QString>>> saved;
    auto save = [&](AppointmentStatus s, std::optional<QString> r) { saved.emplace_back(s, r); };

    auto oneTap = showAppointmentStatusDialog(a, save);
    QQuickItem* view = topView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->property("selectedStatus").toString(), u"canceledLate"_qs);
    // Choosing completed saves and closes in one step, and the old reason is not passed on with
    // it.
    QMetaObject::invokeMethod(view, "choose", Q_ARG(QVariant, u"completed"_qs));
    EXPECT_EQ(test::await(std::move(oneTap)), std::optional(AppointmentStatus::completed));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], std::make_pair(AppointmentStatus::completed, std::optional<QString>()));

    // The save callback only records, so the appointment still says canceledLate; the third
    // argument overrides that as the preselected status.
    auto withReason = showAppointmentStatusDialog(a, save, AppointmentStatus::didNotShowUp);
    view = topView();
    EXPECT_EQ(view->property("selectedStatus").toString(), u"didNotShowUp"_qs);
    pressConfirm(view);  // "Speichern"
    // Confirming saves through the callback, with the reason kept, yet the task itself yields
    // none: the saved list is what tells the outcome here.
    EXPECT_EQ(test::await(std::move(withReason)), std::nullopt);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1], std::make_pair(AppointmentStatus::didNotShowUp, std::optional<QString>(u"Stau auf der A100"_qs)));
    Clock::setSource({});
}

TEST(AppointmentStatusRules, OfferedStatusesAndBodyHeight) {
    const Timestamp now = Timestamp::localFromParts(QDate(2026, 3, 10), QTime(12, 0));
    using S = AppointmentStatus;
    // The start comes first, then the present time. One microsecond ahead still counts as future
    // and offers four statuses; a start equal to now adds completed and didNotShowUp.
    EXPECT_EQ(offeredAppointmentStatuses(now.addMicros(1), now),
              (std::vector{S::planned, S::canceledByOffice, S::canceledByPatient, S::canceledLate}));
    EXPECT_EQ(offeredAppointmentStatuses(now, now),
              (std::vector{S::planned, S::completed, S::canceledByOffice, S::canceledByPatient, S::canceledLate, S::didNotShowUp}));
    EXPECT_EQ(appointmentStatusBodyHeight(600, 0), 340);
    EXPECT_EQ(appointmentStatusBodyHeight(700, 300), 160);
    EXPECT_EQ(appointmentStatusBodyHeight(1000, 0), 560);
}

}  // namespace
}  // namespace halvex
