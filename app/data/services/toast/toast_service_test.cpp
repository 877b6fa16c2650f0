/*
 * Checks the toast service through what it leaves behind: the request stored in the overlay, the
 * lines in the debug log and the messages at the crash reporter. A fixture wires all three to one
 * service, so a test calls the service and then reads them back. Where the receiving page matters,
 * an overlay that only records contexts takes the model's place, and a separate test follows a
 * ToastRef past the end of its service. The two table-driven tests clear overlay and log before
 * each case, because both collect over the whole test body.
 */
#include "data/services/toast/toast_service_impl.h"

#include "core/debug_log.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

using namespace halvex;

namespace {

// A shown view: an item inside a window.
struct ShownView {
    // The window comes first because the item's initializer reads its content item. That content
    // item becomes the item's parent, so the window deletes the item and nobody else may.
    QQuickWindow window;
    QQuickItem* item = new QQuickItem(window.contentItem());
};

// Member order matters: the service keeps pointers to the overlay and the crash reporter, so both
// are built before it and destroyed after it. Each test gets a fresh set.
struct ToastFixture : ::testing::Test {
    ToastOverlayModel overlay{nullptr};
    test::RecordingCrashReporter crash;
    ToastServiceImpl service{&overlay, &crash};
    ShownView view;
    DebugLogCapture log;

    // Expects exactly one toast and gives its request by reference, so callers read it before they
    // clear or change the overlay again.
    const ToastRequest& only() {
        EXPECT_EQ(overlay.count(), 1);
        return *overlay.request(overlay.handles().front());
    }
};

}  // namespace

// The message is the same in each case, so the table holds only what differs by kind: log line,
// role, accent and icons. The look shared by the kinds is checked once in the loop.
TEST_F(ToastFixture, EachKindHasItsDebugLineRoleIconAndTime) {
    const QString message = u"Der Termin wurde gespeichert."_qs;  // 4 words: 1 s + 1.2 s, raised to 4 s
    struct Case {
        std::function<void()> call;
        QString line;
        ToastRole role;
        std::optional<QColor> accent;
        char32_t icon;
        std::optional<char32_t> explicitIcon;
    };
    // An empty accent or explicit icon means that none may be set. Blocked is the one kind that
    // expects its icon twice, as the type's icon and as the explicit one.
    const std::vector<Case> cases = {
        {[&] { service.logInfo(view.item, message); }, u"show info toast: "_qs + message, ToastRole::Info, {}, 0xE668, {}},
        {[&] { service.logInfo(view.item, message, QColor(0xFF3366AAu)); },
         u"show info toast: "_qs + message,
         ToastRole::Info,
         QColor(0xFF3366AAu),
         0xE668,
         {}},
        {[&] { service.logWarning(view.item, message); }, u"show warning toast: "_qs + message, ToastRole::Warning, {}, 0xF083, {}},
        {[&] { service.logError(view.item, message); }, u"❌ "_qs + message, ToastRole::Error, {}, 0xF8B6, {}},
        {[&] { service.logErrorUnreported(view.item, message); }, u"❌ "_qs + message, ToastRole::Error, {}, 0xF8B6, {}},
        {[&] { service.logBlocked(view.item, message); }, u"🚫 "_qs + message, ToastRole::Blocked, {}, 0xE615, 0xE615},
    };
    for (const auto& c : cases) {
        // Without clearing, the second case would find two toasts in only() and two lines in the
        // log.
        overlay.clear();
        log.clear();
        c.call();
        // Comparing the whole list also proves that a call writes exactly one line; reporting an
        // error to the crash reporter adds none.
        EXPECT_EQ(log.lines(), QStringList{c.line});
        const ToastRequest& r = only();
        EXPECT_EQ(r.title, message);
        EXPECT_EQ(r.titleMaxLines, 4);
        // The role is the same for several cases, so the expected log line is printed to tell
        // which case failed.
        EXPECT_EQ(r.role, c.role) << c.line.toStdString();
        EXPECT_EQ(r.accentColor, c.accent) << c.line.toStdString();
        EXPECT_EQ(r.type.name, QString());
        EXPECT_EQ(r.type.icon, c.icon);
        EXPECT_EQ(r.explicitIcon, c.explicitIcon);
        EXPECT_EQ(r.borderRadius, 12);
        EXPECT_EQ(r.alignment, Qt::AlignBottom | Qt::AlignHCenter);
        EXPECT_EQ(r.style, u"flat"_qs);
        EXPECT_TRUE(r.closeButtonAlways);
        EXPECT_FALSE(r.showProgressBar);
        EXPECT_EQ(r.autoCloseMs, 4000);
        EXPECT_TRUE(r.actions.empty());
    }
}

// The first four calls cover the kinds that must not reach the crash reporter, three of them
// without a view, so a report triggered by the lack of a view would show up here too.
TEST_F(ToastFixture, OnlyErrorToastsAreReportedAlsoWithoutAView) {
    service.logInfo(view.item, u"Gespeichert."_qs);
    service.logWarning(nullptr, u"Langsam."_qs);
    service.logBlocked(nullptr, u"Gesperrt."_qs);
    service.logErrorUnreported(nullptr, u"Zeile unlesbar."_qs);
    EXPECT_TRUE(crash.messages.empty());
    // Being unreported affects the crash reporter alone: the error line is still written to the
    // log.
    EXPECT_TRUE(log.contains(u"❌ Zeile unlesbar."_qs));

    service.logError(nullptr, u"Die Rechnung konnte nicht gespeichert werden."_qs);
    ASSERT_EQ(crash.messages.size(), 1u);
    EXPECT_EQ(crash.messages[0].message, u"Die Rechnung konnte nicht gespeichert werden."_qs);
    EXPECT_EQ(crash.messages[0].level, CrashLevel::Error);
    // The tag marks the report as coming from an error toast. It is sent as a message and not as
    // an exception, hence the empty exceptions list below.
    EXPECT_EQ(crash.messages[0].scope.tags, (QMap<QString, QString>{{u"source"_qs, u"error_toast"_qs}}));
    EXPECT_TRUE(crash.messages[0].scope.contexts.empty());
    EXPECT_TRUE(crash.exceptions.empty());
    EXPECT_TRUE(log.contains(u"❌ Die Rechnung konnte nicht gespeichert werden."_qs));

    // A failing crash reporter, throwing or failing its task, does not disturb the caller.
    crash.throwing = true;
    EXPECT_NO_THROW(service.logError(view.item, u"Noch ein Fehler."_qs));
    crash.throwing = false;
    crash.failingTask = true;
    EXPECT_NO_THROW(service.logError(view.item, u"Und noch einer."_qs));
    // One report from before plus the two here: the recorder counts a message even when it then
    // throws or fails its task.
    EXPECT_EQ(crash.messages.size(), 3u);
    // Three on the view, and the four failures without one in the shell.
    EXPECT_EQ(overlay.count(), 7);
}

// An overlay that keeps the context each toast was shown for.
struct ContextOverlay : ToastOverlay {
    struct Shown {
        QObject* context;
        ToastRole role;
        QString title;
    };
    std::vector<Shown> shown;
    // Records the call instead of drawing. The handle is the position counted from 1, so the first
    // toast gets 1 and no toast gets 0.
    int show(QObject* context, ToastRequest request) override {
        shown.push_back({context, request.role, request.title});
        return int(shown.size());
    }
    // Does nothing, so the shown list keeps its entries until a test clears it.
    void dismiss(int) override {}
};

// Runs all eight toast calls for three contexts without a shown view: null, an item outside any
// window, and an item already deleted. Info toasts must vanish from the screen but not from the
// log, while the other kinds must arrive with a null context.
TEST_F(ToastFixture, WithoutAShownViewOnlyFailuresAreToldAndTheyAreToldInTheShell) {
    ContextOverlay shell;
    ToastServiceImpl toasts(&shell, &crash);
    auto* detached = new QQuickItem;  // never placed in a window
    // The detached item has no parent that would delete it, so this pointer owns it.
    std::unique_ptr<QQuickItem> owner(detached);
    // The guarded pointer turns null when the item is deleted on the next line, so the loop gets a
    // null context from it and not a dangling one.
    QPointer<QQuickItem> closed = new QQuickItem(view.window.contentItem());
    delete closed.data();

    // The element type is spelled out because a bare null pointer and an item pointer give no
    // common type to deduce.
    for (QObject* context : std::initializer_list<QObject*>{nullptr, detached, closed.data()}) {
        toasts.logInfo(context, u"Gespeichert."_qs);
        toasts.logInfoWithAction(context, u"Verschoben."_qs, u"Rückgängig"_qs, [] {});
        toasts.logWarning(context, u"Langsam."_qs);
        toasts.logError(context, u"Fehler."_qs);
        toasts.logErrorUnreported(context, u"Ungültig."_qs);
        // Shown text and log text differ here and in logBlockedWithLogText, so the title list
        // below proves that the user sees the shorter message and not the log text.
        toasts.logErrorWithLogText(context, u"Nicht gesendet."_qs, u"Nicht gesendet an a@b.de."_qs);
        toasts.logBlocked(context, u"Gesperrt."_qs);
        toasts.logBlockedWithLogText(context, u"Gesperrt für A."_qs, u"Gesperrt für Anna."_qs);
    }
    // Success stays quiet; each failure is shown once per call, with no page (the shell's toast).
    ASSERT_EQ(shell.shown.size(), 18u);
    // The 18 toasts are 3 contexts times 6 calls; the two info calls of each round leave nothing.
    QStringList titles;
    for (const auto& t : shell.shown) {
        EXPECT_EQ(t.context, nullptr) << t.title.toStdString();
        EXPECT_NE(t.role, ToastRole::Info);
        titles << t.title;
    }
    // The first six titles are the round for the null context, in the order of the calls.
    EXPECT_EQ(titles.mid(0, 6), (QStringList{u"Langsam."_qs, u"Fehler."_qs, u"Ungültig."_qs, u"Nicht gesendet."_qs,
                                             u"Gesperrt."_qs, u"Gesperrt für A."_qs}));
    // 3 contexts times 8 calls: the info toasts that were not shown still write their line.
    EXPECT_EQ(log.lines().size(), 24);
    EXPECT_TRUE(log.contains(u"show info toast with action: Verschoben."_qs));
    EXPECT_EQ(crash.messages.size(), 6u);  // logError and logErrorWithLogText, three times each

    // A shown view keeps its own toasts, success included.
    shell.shown.clear();
    // The view's window is never made visible in this test; for the service it is enough that the
    // item sits in one.
    toasts.logInfo(view.item, u"Gespeichert."_qs);
    toasts.logError(view.item, u"Fehler."_qs);
    ASSERT_EQ(shell.shown.size(), 2u);
    EXPECT_EQ(shell.shown[0].context, view.item);
    EXPECT_EQ(shell.shown[1].context, view.item);
}

// The toast service a page's coroutine takes before its first wait may end during the wait (a registry
// reset ends the registered one): what is told through it afterwards goes to the process-wide service.
TEST(ToastRefTest, TellsThroughTheProcessWideServiceOnceItsServiceHasGone) {
    test::RecordingToasts shell;  // the process-wide one while it lives
    ToastOverlayModel overlay{nullptr};
    // No crash reporter here, so the errors told through this service are checked by overlay and
    // shell alone.
    auto registered = std::make_unique<ToastServiceImpl>(&overlay, nullptr);
    const ToastRef taken(*registered);
    taken->logError(nullptr, u"Erster Fehler."_qs);
    EXPECT_EQ(overlay.count(), 1);
    EXPECT_TRUE(shell.shown.empty());
    // From here on the reference outlives the service it was made from, which is the situation
    // under test.
    registered.reset();
    taken->logError(nullptr, u"Zweiter Fehler."_qs);
    tellDeletedElsewhere(*taken, nullptr, u"Der Termin"_qs);
    // A reference made from no service at all must behave like one whose service has ended. The
    // cast gives the null its pointer type.
    const ToastRef none(static_cast<ToastService*>(nullptr));
    none->logWarning(nullptr, u"Ohne Dienst."_qs);
    // The first error is absent because it went to the overlay while the registered service lived.
    // The three others stand in the order in which they were told.
    EXPECT_EQ(shell.shown, (std::vector<test::RecordedToast>{{u"error"_qs, u"Zweiter Fehler."_qs},
                                                           {u"blocked"_qs, u"Der Termin wurde inzwischen gelöscht."_qs},
                                                           {u"warning"_qs, u"Ohne Dienst."_qs}}));
}

// This call takes no context, since nothing is drawn; it shares the log line and the crash report
// with logError.
TEST_F(ToastFixture, AnErrorNotShownIsWrittenAndReportedOnly) {
    service.logErrorNotShown(u"Laden der Termine fehlgeschlagen."_qs);
    EXPECT_EQ(overlay.count(), 0);
    EXPECT_EQ(log.lines(), QStringList{u"❌ Laden der Termine fehlgeschlagen."_qs});
    ASSERT_EQ(crash.messages.size(), 1u);
    EXPECT_EQ(crash.messages[0].message, u"Laden der Termine fehlgeschlagen."_qs);
}

TEST_F(ToastFixture, ActionToastButtonsRunTheirCallbackOnceAndClose) {
    int undo = 0, mail = 0;
    struct Case {
        std::optional<QString> secondaryLabel;
        bool withSecondaryCallback;
        QStringList labels;
    };
    // A second button needs both its label and its callback; with either one lacking, the toast
    // keeps just the first button.
    const std::vector<Case> cases = {
        {std::nullopt, false, {u"Rückgängig"_qs}},
        {u"Zur E-Mail"_qs, false, {u"Rückgängig"_qs}},  // a label without callback: one button
        {std::nullopt, true, {u"Rückgängig"_qs}},
        {u"Zur E-Mail"_qs, true, {u"Rückgängig"_qs, u"Zur E-Mail"_qs}},
    };
    for (const auto& c : cases) {
        overlay.clear();
        log.clear();
        // The null branch turns into an empty std::function, which stands for no secondary
        // callback.
        service.logInfoWithAction(
            view.item, u"Termin verschoben."_qs, u"Rückgängig"_qs, [&] { ++undo; }, c.secondaryLabel,
            c.withSecondaryCallback ? std::function<void()>([&] { ++mail; }) : nullptr);
        EXPECT_EQ(log.lines(), QStringList{u"show info toast with action: Termin verschoben."_qs});
        const ToastRequest& r = only();
        QStringList labels;
        for (const auto& a : r.actions) labels << a.label;
        EXPECT_EQ(labels, c.labels);
        EXPECT_EQ(r.role, ToastRole::Info);
        EXPECT_FALSE(r.accentColor);
        EXPECT_EQ(r.type.icon, 0xE668);
        EXPECT_FALSE(r.explicitIcon);
        EXPECT_EQ(r.autoCloseMs, 4000);  // 2 words: 3 s + 0.6 s, raised to 4 s
    }
    // Two buttons: the second one runs its own callback and closes the toast.
    const int handle = overlay.handles().front();
    // Action indexes follow the label order: 0 is the first button, 1 the second.
    overlay.triggerAction(handle, 1);
    EXPECT_EQ(mail, 1);
    EXPECT_EQ(undo, 0);
    EXPECT_EQ(overlay.count(), 0);
    overlay.triggerAction(handle, 1);  // gone: nothing runs again
    EXPECT_EQ(mail, 1);

    // Secondary label and callback are left to their defaults, which gives one button at index 0.
    service.logInfoWithAction(view.item, u"Termin verschoben."_qs, u"Rückgängig"_qs, [&] { ++undo; });
    overlay.triggerAction(overlay.handles().front(), 0);
    EXPECT_EQ(undo, 1);
    EXPECT_EQ(overlay.count(), 0);
}

TEST_F(ToastFixture, DisplayTimeCountsEveryWordAndTheToastClosesByItself) {
    QStringList words;
    for (int i = 0; i < 37; ++i) words << u"Wort"_qs;
    service.logWarning(view.item, words.join(u' '));
    // 1 s plus 37 times 0.3 s would be 12.1 s, so the expected 12 s is the upper limit at work.
    // With 36 words the sum is 11.8 s and would stay below it.
    EXPECT_EQ(only().autoCloseMs, 12000);
    EXPECT_EQ(only().titleMaxLines, 4);

    overlay.clear();
    ToastRequest quick;
    quick.autoCloseMs = 50;
    // Goes to the overlay directly, because the service would raise such a short time to 4 s and
    // slow the test down.
    overlay.show(view.item, quick);
    // Waits for the condition and ends as soon as the toast is gone; the large number only bounds
    // a failing run.
    EXPECT_TRUE(test::spinUntil([&] { return overlay.count() == 0; }, 20000));
}
