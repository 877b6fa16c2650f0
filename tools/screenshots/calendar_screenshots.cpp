#include "calendar_screenshots.h"

#include "calendar_samples.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace halvex::screenshots {

namespace {

// Tuesday, 2 June 2026, 12:30: the Monday before lies in the past with statuses still open, Thursday
// is Corpus Christi in Baden-Württemberg, Tuesday has a two-line day note.
void setUpCalendar(QQuickItem* root, const QString& kind) {
    auto* calendar = qobject_cast<tools::SampleCalendar*>(root->property("calendar").value<QObject*>());
    if (!calendar) return;
    const QDate monday(2026, 6, 1);
    calendar->fixClock(QDateTime(QDate(2026, 6, 2), QTime(12, 30)));
    calendar->setPractice(2, 30, u"always_half_hour"_qs, false);
    calendar->fillDemoWeek(QDateTime(monday, QTime(0, 0)));
    calendar->setDayNote(QDateTime(QDate(2026, 6, 2), QTime(0, 0)), u"Teambesprechung um 13 Uhr\nRaum 2 bitte freihalten"_qs);
    calendar->setDayNote(QDateTime(QDate(2026, 6, 5), QTime(0, 0)), u"Frau Hoffmann vertritt am Empfang"_qs);
    calendar->open();
    settle(100);
    CalendarViewModel* vm = calendar->viewModel();
    if (kind == u"weeks") vm->setCalendarViewMode(CalendarViewMode::weeks);
    if (kind == u"day") vm->setCalendarViewMode(CalendarViewMode::day);
    settle(100);
    root->setProperty("kind", kind);
    root->setProperty("ready", true);
    // The offscreen window counts the pointer as resting at its corner, where it would open the day
    // head's hover menu: move it out.
    if (QQuickWindow* w = root->window()) {
        QMouseEvent away(QEvent::MouseMove, QPointF(-50, -50), QPointF(-50, -50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &away);
    }
}

}  // namespace

std::vector<ScreenshotView> calendarScreenshotViews() {
    static const bool registered = [] {
        tools::registerCalendarSamples();
        return true;
    }();
    (void)registered;
    const QUrl page(u"qrc:/screenshots/pages/CalendarViewsPage.qml"_qs);
    return {
        {u"calendar_day_view"_qs, page, [](QQuickItem* r) { setUpCalendar(r, u"day"_qs); }},
        {u"calendar_week_view"_qs, page, [](QQuickItem* r) { setUpCalendar(r, u"week"_qs); }},
        {u"calendar_weeks_view"_qs, page, [](QQuickItem* r) { setUpCalendar(r, u"weeks"_qs); }},
    };
}

}  // namespace halvex::screenshots
