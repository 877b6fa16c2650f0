/*
 * Builds the views of three screens by looping over sample kinds, where a kind both ends the
 * picture's name and selects the data. One set-up function serves them all: it fixes the clock,
 * finds the screen and assigns the model that the given factory makes.
 */
#include "waitlist_screenshots.h"

#include "waitlist_samples.h"

#include "core/clock.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

using Factory = QObject* (*)(const QString&, QObject*);

std::function<void(QQuickItem*)> setUp(const char* screenName, Factory factory, QString kind) {
    // The screen name is kept as a raw pointer, so callers must pass text that outlives the
    // function, as the string literals below do.
    return [screenName, factory, kind](QQuickItem* root) {
        // Set before the factory runs, so a model that reads Clock while being built already sees
        // the fixed time.
        Clock::setSource([] { return Timestamp::localFromParts(QDate(2026, 3, 11), QTime(10, 40)); });
        // Clears the fixed time together with the page, so it does not leak into later work.
        QObject::connect(root, &QObject::destroyed, [] { Clock::setSource({}); });
        auto* screen = root->findChild<QQuickItem*>(QString::fromUtf8(screenName));
        if (!screen) return;
        screen->setProperty("model", QVariant::fromValue(factory(kind, screen)));
        settle(600);
    };
}

}  // namespace

std::vector<ScreenshotView> waitlistScreenshotViews() {
    const QUrl list(u"qrc:/screenshots/pages/WaitlistScreenPage.qml"_qs);
    const QUrl editor(u"qrc:/screenshots/pages/WaitlistEntryScreenPage.qml"_qs);
    const QUrl requests(u"qrc:/screenshots/pages/AppointmentRequestsScreenPage.qml"_qs);
    std::vector<ScreenshotView> out;
    for (const char* kind : {"empty", "entries"})
        out.push_back({u"waitlist_"_qs + QString::fromUtf8(kind), list,
                       setUp("waitlistScreen", samples::sampleWaitlistViewModel, QString::fromUtf8(kind))});
    // The prefix differs from that of the list views, which keeps names apart:
    // "waitlist_entry_new" here, "waitlist_entries" above.
    for (const char* kind : {"new", "existing", "short"})
        out.push_back({u"waitlist_entry_"_qs + QString::fromUtf8(kind), editor,
                       setUp("waitlistEntryScreen", samples::sampleWaitlistEntryViewModel, QString::fromUtf8(kind))});
    for (const char* kind : {"empty", "requests"})
        out.push_back({u"appointment_requests_"_qs + QString::fromUtf8(kind), requests,
                       setUp("appointmentRequestsScreen", samples::sampleRequestsViewModel, QString::fromUtf8(kind))});
    return out;
}

}  // namespace halvex::screenshots
