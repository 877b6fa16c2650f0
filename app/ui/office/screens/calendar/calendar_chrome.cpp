/*
 * Carries out the rules for the calendar's control bar and sidebar. The free functions take the
 * current time and the weekend setting as arguments, so a test can pass in any day, while the
 * CalendarChrome methods of the same names read the application clock and pass it on.
 * CalendarSideBarCounts listens to two streams and signals a change when one of its numbers
 * differs. Services come from the registry, and the sidebar streams and the tracking mark go
 * without a service that is not registered.
 */
#include "ui/office/screens/calendar/calendar_chrome.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/waitlist/waitlist_matching_service.h"
#include "ui/office/screens/calendar/calendar_view_model.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/views/event/calendar_globals.h"

#include <QVariantMap>

#include <stdexcept>

namespace halvex {

namespace calendar_chrome {

namespace {
// Qt numbers Saturday 6 and Sunday 7, so one comparison covers both. An invalid date has day 0 and
// counts as a weekday.
bool isWeekend(const QDate& d) { return d.dayOfWeek() >= Qt::Saturday; }
}  // namespace

QDateTime todayTarget(bool weekendsShown, const QDateTime& now) {
    if (weekendsShown) return now;
    const int dow = now.date().dayOfWeek();
    // Saturday 6 June 2026, 15:42 becomes Monday 8 June, 15:42; the Sunday needs one day only.
    if (dow == Qt::Saturday) return QDateTime(now.date().addDays(2), now.time());
    if (dow == Qt::Sunday) return QDateTime(now.date().addDays(1), now.time());
    return now;
}

QString todayLabel(bool weekendsShown, const QDate& today) {
    return !weekendsShown && isWeekend(today) ? u"Wochenstart"_qs : u"Heute"_qs;
}

bool isOnToday(const QDateTime& selected, bool weekendsShown, const QDateTime& now) {
    // The selection is compared with the button's target, not with the real date: on a hidden
    // Saturday the coming Monday is "today". Only the selection is converted to local time, so now
    // has to be local already.
    return selected.toLocalTime().date() == todayTarget(weekendsShown, now).date();
}

int openRequestCount(const std::vector<AppointmentWithDetails>& appointments) {
    int n = 0;
    for (const AppointmentWithDetails& a : appointments)
        if (!a.appointment.deleted && a.appointment.appointmentStatus() == AppointmentStatus::requested) ++n;
    return n;
}

QString openRequestText(int count) {
    // Only a count of 1 takes the singular; 0 gives "0 offene Terminanfragen".
    return QString::number(count) + u" offene Terminanfrage"_qs + (count == 1 ? QString() : u"n"_qs);
}

QVariantList viewOptionList(bool compact) {
    QVariantList out;
    for (const auto& [mode, label] : viewOptions()) {
        if (compact && mode == CalendarViewMode::weeks) continue;
        out << QVariantMap{{u"mode"_qs, calendarViewModeName(mode)}, {u"label"_qs, label}};
    }
    return out;
}

}  // namespace calendar_chrome

QString CalendarChrome::todayLabel(bool weekendsShown) const {
    return calendar_chrome::todayLabel(weekendsShown, Clock::now().toQDateTime().date());
}

bool CalendarChrome::isOnToday(const QDateTime& selected, bool weekendsShown) const {
    return calendar_chrome::isOnToday(selected, weekendsShown, Clock::now().toQDateTime());
}

QString CalendarChrome::periodTitle(const QString& modeName, const QDateTime& date) const {
    // An unknown mode name falls back to the week header, so the title is not left empty.
    const CalendarViewMode mode = calendarViewModeFromName(modeName).value_or(CalendarViewMode::week);
    return CalendarViewModel::formatHeader(mode, date.toLocalTime().date());
}

QObject* CalendarChrome::createViewModel(QObject* parent) const {
    try {
        // Only a logic_error turns into null; an exception of another type passes on to the
        // caller.
        return new CalendarViewModel(parent);
    } catch (const std::logic_error& e) {
        debugLog(u"📅 Kalender ohne Dienste: "_qs + QString::fromUtf8(e.what()));
        return nullptr;
    }
}

void CalendarChrome::openPlanner(QObject* context) const {
    ServiceRegistry& r = ServiceRegistry::instance();
    // The mark is set before the navigation so that it is in place when the next screen opens.
    // Without a tracking service the navigation still takes place.
    if (r.isRegistered<TrackingService>()) r.get<TrackingService>().setPendingAppointmentSource(u"calendar_planner"_qs);
    Navigation().navigate(context, u"PatientSelectionRoute"_qs);
}

// The registry is asked once, during construction. A service registered later is not picked up,
// and its count stays 0.
CalendarSideBarCounts::CalendarSideBarCounts(QObject* parent)
    : CalendarSideBarCounts(
          [] {
              ServiceRegistry& r = ServiceRegistry::instance();
              return r.isRegistered<WaitlistMatchingService>() ? r.get<WaitlistMatchingService>().observeMatchedEntryIds()
                                                               : Stream<QSet<qint64>>();
          }(),
          [] {
              ServiceRegistry& r = ServiceRegistry::instance();
              return r.isRegistered<AppointmentService>() ? r.get<AppointmentService>().observeAppointmentsWithDetails()
                                                          : Stream<std::vector<AppointmentWithDetails>>();
          }(),
          parent) {}

CalendarSideBarCounts::CalendarSideBarCounts(Stream<QSet<qint64>> matchedWaitlistEntryIds,
                                             Stream<std::vector<AppointmentWithDetails>> appointments, QObject* parent)
    : QObject(parent) {
    m_waitlist = matchedWaitlistEntryIds.listen(this, [this](const QSet<qint64>& ids) {
        // Sizes are compared, not ids: going from {4, 9, 12} to {1, 2, 3} emits nothing, as the
        // shown number stays 3.
        if (int(ids.size()) == m_waitlistCount) return;
        m_waitlistCount = int(ids.size());
        Q_EMIT changed();
    });
    m_appointments = appointments.listen(this, [this](const std::vector<AppointmentWithDetails>& list) {
        // The whole list is counted again on each delivery, so a request that was answered or
        // deleted lowers the number without any bookkeeping.
        const int n = calendar_chrome::openRequestCount(list);
        if (n == m_openRequestCount) return;
        m_openRequestCount = n;
        Q_EMIT changed();
    });
}

}  // namespace halvex
