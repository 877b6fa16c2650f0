/*
 * Each view pairs a page with a setup closure from plannerSetup, which pins the clock, finds the
 * page's view model, opens a sample planner of the given kind and lets the event loop run. An
 * optional last step then scrolls the list or drags a slot. The clock source and the drag flag are
 * process-wide, so both are reset once the page's root item is destroyed.
 */
#include "planner_screenshots.h"

#include "planner_samples.h"

#include "core/clock.h"
#include "ui/shared/views/event/appointment_tile_values.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

// A Wednesday morning in March.
void fixClock(QQuickItem* root) {
    Clock::setSource([] { return Timestamp::localFromParts(QDate(2026, 3, 11), QTime(7, 30)); });
    QObject::connect(root, &QObject::destroyed, [] {
        Clock::setSource({});
        plannerSlotDragging().set(false);
    });
}

// Pages without the named screen item offer the model on their root instead. Null when neither
// holds an AddAppointmentFinderPage, and the setup then ends with only the clock set.
AddAppointmentFinderPage* plannerOf(QQuickItem* root) {
    auto* screen = root->findChild<QQuickItem*>(u"addAppointmentFinderScreen"_qs);
    QObject* model = screen ? screen->property("model").value<QObject*>() : root->property("model").value<QObject*>();
    return qobject_cast<AddAppointmentFinderPage*>(model);
}

std::function<void(QQuickItem*)> plannerSetup(QString kind, std::function<void(QQuickItem*, AddAppointmentFinderPage&)> then = {}) {
    return [kind, then](QQuickItem* root) {
        fixClock(root);
        auto* page = plannerOf(root);
        if (!page) return;
        samples::openSamplePlanner(*page, kind);
        settle(600);
        if (then) then(root, *page);
        settle(400);
    };
}

// The list scrolled so that the first row of weeks stands at the top.
void scrollToWeeks(QQuickItem* root, AddAppointmentFinderPage&) {
    auto* list = root->findChild<QQuickItem*>(u"multiWeekList"_qs);
    if (!list) return;
    list->setProperty("userMoved", true);
    QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 0), Q_ARG(int, 1));
    settle(200);
}

// A confirmed slot dragged over the day after it: the drop zones are out, the ghost shows where it lands.
void dragFirstSlot(QQuickItem* root, AddAppointmentFinderPage& page) {
    auto* vm = page.viewModel();
    if (!vm || vm->state().confirmedSlots().empty()) return;
    // Taken as a copy, because the settling below runs events that may change the state.
    const DateTimeRange slot = vm->state().confirmedSlots()[0].range;
    scrollToWeeks(root, page);
    plannerSlotDragging().set(true);
    settle(400);
    const QDate target = slot.start.toLocal().date().addDays(1);
    for (auto* model : root->findChildren<FinderCalendarDetectorModel*>()) {
        if (model->date().date() != target || model->columnIndex() != 0) continue;
        // Pixels from the top of the column to 11:00. With a start hour of 7 and 1.5 pixels per
        // minute this is (660 - 420) * 1.5 = 360.
        const double y = (11 * 60 - model->startHour() * 60) * model->heightPerMinute();
        model->dragMove(slot.start.toQDateTime(), slot.end.toQDateTime(), 4, y);
        break;
    }
    // Set by hand, since no real pointer moves over the zone.
    if (auto* zone = findItem(root, u"finderDropZoneDelete"_qs)) zone->setProperty("_hovering", true);
}

}  // namespace

std::vector<ScreenshotView> plannerScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/AddAppointmentFinderScreenPage.qml"_qs);
    std::vector<ScreenshotView> out;
    for (const char* kind : {"suggestions", "columns", "banner", "created", "noTherapist", "waitlist", "single"})
        out.push_back({u"planner_"_qs + QString::fromLatin1(kind), page, plannerSetup(QString::fromLatin1(kind))});
    out.push_back({u"planner_columns_weeks"_qs, page, plannerSetup(u"columns"_qs, scrollToWeeks)});
    out.push_back({u"planner_drag"_qs, page, plannerSetup(u"columns"_qs, dragFirstSlot)});
    out.push_back({u"planner_backgrounds"_qs, QUrl(u"qrc:/screenshots/pages/FinderBackgroundsPage.qml"_qs),
                   plannerSetup(u"columns"_qs)});
    return out;
}

}  // namespace halvex::screenshots
