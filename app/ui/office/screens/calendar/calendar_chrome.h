#pragma once

#include "core/stream.h"
#include "data/entities/db/appointment_with_details.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QVariantList>

#include <vector>

namespace halvex {

// Rules of the calendar screen's chrome (control bar, sidebar) that hold no state.
namespace calendar_chrome {

// Where the today button jumps: now; with weekends hidden a Saturday or Sunday moves to the coming
// Monday, keeping the time of day.
QDateTime todayTarget(bool weekendsShown, const QDateTime& now);
// "Wochenstart" while weekends are hidden on a Saturday or Sunday, else "Heute".
QString todayLabel(bool weekendsShown, const QDate& today);
// Whether the selected date lies on the today button's target day.
bool isOnToday(const QDateTime& selected, bool weekendsShown, const QDateTime& now);
// The live appointments that wait for the practice's answer to an online request.
int openRequestCount(const std::vector<AppointmentWithDetails>& appointments);
// "1 offene Terminanfrage", "3 offene Terminanfragen".
QString openRequestText(int count);
// [{mode, label}] of the view modes in order; without nine weeks when compact.
QVariantList viewOptionList(bool compact);

}  // namespace calendar_chrome

// QML singleton CalendarChrome: the rules above on the application clock, the period title, the
// creation of the screen's view model and the planner shortcut.
class CalendarChrome : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE QString todayLabel(bool weekendsShown) const;
    Q_INVOKABLE bool isOnToday(const QDateTime& selected, bool weekendsShown) const;
    // The header of a page of the mode ("day", "week", "weeks") for the date.
    Q_INVOKABLE QString periodTitle(const QString& modeName, const QDateTime& date) const;
    Q_INVOKABLE QVariantList viewOptions(bool compact) const { return calendar_chrome::viewOptionList(compact); }
    Q_INVOKABLE QString openRequestText(int count) const { return calendar_chrome::openRequestText(count); }
    // A view model over the registered services, owned by `parent`; null while they are not all there
    // (the screen then shows an empty calendar).
    Q_INVOKABLE QObject* createViewModel(QObject* parent) const;
    // Marks the next appointment creation as started from the calendar's planner shortcut, then opens
    // the patient picker in front of the appointment planner.
    Q_INVOKABLE void openPlanner(QObject* context) const;
};

// The sidebar's two counts: matching waitlist entries and open online requests (QML type
// CalendarSideBarCounts; the registered services' streams unless given).
class CalendarSideBarCounts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int waitlistCount READ waitlistCount NOTIFY changed)
    Q_PROPERTY(int openRequestCount READ openRequestCount NOTIFY changed)
public:
    explicit CalendarSideBarCounts(QObject* parent = nullptr);
    CalendarSideBarCounts(Stream<QSet<qint64>> matchedWaitlistEntryIds,
                          Stream<std::vector<AppointmentWithDetails>> appointments, QObject* parent = nullptr);

    int waitlistCount() const { return m_waitlistCount; }
    int openRequestCount() const { return m_openRequestCount; }

Q_SIGNALS:
    void changed();

private:
    Subscription m_waitlist;
    Subscription m_appointments;
    int m_waitlistCount = 0;
    int m_openRequestCount = 0;
};

}  // namespace halvex
