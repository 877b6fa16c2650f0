#pragma once

#include "data/services/appointments/appointment_service.h"
#include "ui/office/screens/calendar/calendar_view_model.h"
#include "ui/shared/views/calendar/timeline_store_facade.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

namespace halvex {


// The therapist columns of a day: the given therapist ids sorted ascending, or without any, the
// distinct therapist ids of the day's appointments, sorted ascending.
std::vector<qint64> calendarColumnIdsFor(const std::vector<qint64>& therapistIds,
                                         const std::vector<TimelineEvent<AppointmentWithDetails>>& events);
std::optional<qint64> calendarColumnIdOf(const TimelineEvent<AppointmentWithDetails>& event);

// The calendar's event store as the day, week and nine-week views draw it (QML type
// CalendarTimelineStore): the view model's store under its filter, each day laid out in therapist
// columns. Payloads reach QML as AppointmentWithDetails values; an event with a neighbour of the same
// therapist that day also has nextStart (the next one's start) and previousEnd (the last earlier one's end).
class CalendarTimelineStore : public TimelineStoreFacade {
    Q_OBJECT
    QML_ELEMENT
    // Set once, before the timeline reads the store; unset means the main store.
    Q_PROPERTY(halvex::CalendarViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    // The ids of the view's therapists, in any order; empty: the columns come from the day's events.
    Q_PROPERTY(QVariantList therapistIds READ therapistIds WRITE setTherapistIds NOTIFY therapistIdsChanged)
    Q_PROPERTY(double edgeInset READ edgeInset WRITE setEdgeInset NOTIFY edgeInsetChanged)
public:
    explicit CalendarTimelineStore(QObject* parent = nullptr);

    CalendarViewModel* viewModel() const { return m_viewModel; }
    void setViewModel(CalendarViewModel* vm);
    QVariantList therapistIds() const { return m_therapistIdsVariant; }
    void setTherapistIds(const QVariantList& ids);
    double edgeInset() const { return m_edgeInset; }
    void setEdgeInset(double inset);
    AppointmentEventStore& store() const;

    Subscription listenDay(const QDate& day, QObject* context, std::function<void()> onChange) override;
    QVariantList positionedEvents(const QDate& day, const TimelineColumnGeometry& geometry) const override;
    int eventCount(const QDate& day) const override;

Q_SIGNALS:
    void viewModelChanged();
    void therapistIdsChanged();
    void edgeInsetChanged();

private:
    QPointer<CalendarViewModel> m_viewModel;
    QVariantList m_therapistIdsVariant;
    std::vector<qint64> m_therapistIds;
    double m_edgeInset = 1;
};

// The rules of the calendar's time-grid views for QML (singleton CalendarViewRules), and the
// calendar-wide day of the bulk-status hint.
class CalendarViewRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // A local midnight, or undefined while no day is set.
    Q_PROPERTY(QVariant bulkStatusHintDay READ bulkStatusHintDay NOTIFY bulkStatusHintDayChanged)
public:
    explicit CalendarViewRules(QObject* parent = nullptr);

    Q_INVOKABLE double heightPerMinute(double availableHeight, double reserved, int openingHour, int closingHour,
                                       int appointmentDurationMinutes) const;
    Q_INVOKABLE double zoom(int appointmentDurationMinutes) const;
    Q_INVOKABLE int linesPerHour(int slotLength) const;
    // From the application clock's time of day.
    Q_INVOKABLE double initialScrollOffset(int endHour, int startHour, double heightPerMinute, double zoom) const;
    // The calendar's earliest date (local midnight, computed at every call).
    Q_INVOKABLE QDateTime pastFloor() const;
    Q_INVOKABLE QString weekBlockTitle(const QDateTime& monday, bool includeWeekends) const;
    // The ids of the given therapists (maps with id) sorted ascending, as numbers.
    Q_INVOKABLE QVariantList sortedTherapistIds(const QVariantList& therapists) const;
    // The head's weekday: the German abbreviation, upper-cased ("MO.").
    Q_INVOKABLE QString weekdayLabel(const QDateTime& day) const;
    // Before the start of today by the application clock.
    Q_INVOKABLE bool isBeforeToday(const QDateTime& day) const;
    Q_INVOKABLE bool isToday(const QDateTime& day) const;
    Q_INVOKABLE bool startsBeforeNow(const QDateTime& start) const;
    // The head's note label: the trimmed note, or its first line and " …" when it has more lines.
    Q_INVOKABLE QString noteLabel(const QString& note) const;
    Q_INVOKABLE bool noteHasMoreLines(const QString& note) const;
    Q_INVOKABLE QString pendingStatusTooltip(int count) const;

    QVariant bulkStatusHintDay() const;
    Q_INVOKABLE void clearBulkStatusHintDay();
    Q_INVOKABLE bool isBulkStatusHintDay(const QDateTime& day) const;
    // Tests and fixtures set the hint day here.
    Q_INVOKABLE void setBulkStatusHintDay(const QDateTime& day);

Q_SIGNALS:
    void bulkStatusHintDayChanged();

private:
    Subscription m_hint;
};

}  // namespace halvex
