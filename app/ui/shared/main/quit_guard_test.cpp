#include "ui/shared/main/quit_guard.h"

#include "core/confirmed_writes.h"
#include "core/stream.h"
#include "test_support/dialog_window_fixture.h"

#include <QGuiApplication>
#include <QQmlProperty>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

QCoro::Task<void> untilOpened(Stream<bool> gate, ConfirmedJob*) { co_await gate.first(); }

// Closing the window of the program with confirmed writes running.
class QuitGuardTest : public DialogWindowTest {
protected:
    void SetUp() override {
        DialogWindowTest::SetUp();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        guard = new QuitGuard(*window, &runner);
    }
    void TearDown() override {
        if (!finished) gate.add(true);
        test::await(runner.idle());
        QGuiApplication::setQuitOnLastWindowClosed(true);
        DialogWindowTest::TearDown();
    }
    void startJob(const QString& name) {
        runner.start(name, [gate = gate](ConfirmedJob* j) { return untilOpened(gate, j); });
    }
    void endJobs() {
        finished = true;
        gate.add(true);
    }
    // The message of the dialog shown while the close waits; empty without one.
    static QString waitingMessage() {
        const auto views = DialogHost::shared().openViews();
        return views.isEmpty() ? QString() : QQmlProperty::read(views.last(), u"message"_qs).toString();
    }

    ConfirmedWrites runner;
    Stream<bool> gate;
    bool finished = false;
    QuitGuard* guard = nullptr;
};

TEST_F(QuitGuardTest, WithoutARunningJobTheWindowClosesAtOnce) {
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(DialogHost::shared().openViews().isEmpty());
}

// The close waits and says what runs; the window goes once the last job has ended.
TEST_F(QuitGuardTest, AJobRunningHoldsTheCloseUntilItEndsAndTheDialogNamesIt) {
    startJob(u"DATEV-Export"_qs);
    startJob(u"Rechnung versenden"_qs);
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(guard->waiting());
    ASSERT_TRUE(topView());
    EXPECT_EQ(waitingMessage(), QuitGuard::waitingText({u"DATEV-Export"_qs, u"Rechnung versenden"_qs}));
    EXPECT_TRUE(waitingMessage().contains(u"DATEV-Export, Rechnung versenden"_qs));
    // A second close while waiting opens no second dialog.
    window->close();
    EXPECT_EQ(DialogHost::shared().openViews().size(), 1);

    endJobs();
    ASSERT_TRUE(spinUntil([&] { return !window->isVisible(); }));
    EXPECT_TRUE(spinUntil([] { return DialogHost::shared().openViews().isEmpty(); }));
    EXPECT_EQ(runner.runningCount(), 0);
}

// The dialog's two ways: quit while the job still runs, or stay (a later close asks again).
TEST_F(QuitGuardTest, TheDialogQuitsAnywayOrKeepsTheWindow) {
    for (const bool anyway : {false, true}) {
        SCOPED_TRACE(anyway ? "Trotzdem beenden" : "Nicht beenden");
        startJob(u"DATEV-Export"_qs);
        window->show();
        window->close();
        QQuickItem* dialog = topView();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(QQmlProperty::read(dialog, u"confirmLabel"_qs).toString(), u"Trotzdem beenden"_qs);
        EXPECT_EQ(QQmlProperty::read(dialog, u"cancelLabel"_qs).toString(), u"Nicht beenden"_qs);
        DialogHost::shared().closeDialogOf(dialog, anyway, true);
        ASSERT_TRUE(spinUntil([] { return DialogHost::shared().openViews().isEmpty(); }));
        EXPECT_EQ(window->isVisible(), !anyway);
        EXPECT_EQ(runner.runningCount(), 1);
        EXPECT_FALSE(guard->waiting());
        if (anyway) break;
        // Stayed: the job's end closes nothing.
        gate.add(true);
        ASSERT_TRUE(spinUntil([&] { return runner.runningCount() == 0; }));
        EXPECT_TRUE(window->isVisible());
    }
}

}  // namespace
}  // namespace halvex
