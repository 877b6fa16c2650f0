#pragma once

#include "data/services/appointments/appointment_service.h"
#include "data/services/calendar_preferences/calendar_preferences_service.h"

#include <QDate>
#include <QPointF>
#include <QSet>

#include <optional>
#include <utility>
#include <vector>

namespace halvex {

// A listenable holding one value. Setting a value different from the current one notifies; with
// `AlwaysNotify` every set notifies (sets are replaced as new objects, so their listeners always hear).
template <typename T, bool AlwaysNotify = false>
class ValueNotifier {
public:
    explicit ValueNotifier(T initial = {}) : m_value(std::move(initial)) {}
    const T& value() const { return m_value; }
    void set(T next) {
        if constexpr (!AlwaysNotify) {
            if (next == m_value) return;
        }
        m_value = std::move(next);
        m_changes.notify();
    }
    Subscription addListener(QObject* context, std::function<void()> onChange) const {
        return m_changes.addListener(context, std::move(onChange));
    }

private:
    T m_value;
    ChangeNotifier m_changes;
};

// A slot where a parallel appointment would be created.
struct ParallelHoverSlot {
    Timestamp start;
    Timestamp end;
    qint64 therapistId = 0;
    friend bool operator==(const ParallelHoverSlot&, const ParallelHoverSlot&) = default;
};

// The calendar's values that live for the whole run, made on first use and never reset. The F4
// counter and the held-mail flag are AppValues' (`calendarTodayRequest`, `heldMailTriggeredByUser`).
ValueNotifier<QSet<qint64>, true>& statusBusyAppointmentIds();
ValueNotifier<QSet<qint64>, true>& billedPrescriptionIds();
ValueNotifier<bool>& isDraggingAppointment();
// The grab point of a running drag relative to the dragged tile's top-left corner; zero outside a drag.
// A plain value: writing it tells nobody.
QPointF& appointmentDragGrabOffset();
ValueNotifier<std::optional<QDate>>& bulkStatusHintDay();
ValueNotifier<std::optional<ParallelHoverSlot>>& parallelHoverSlot();
ValueNotifier<bool>& parallelCreateModifierHeld();

// The labels of the view modes, in mode order: "Tag", "Woche", "9 Wochen".
const std::vector<std::pair<CalendarViewMode, QString>>& viewOptions();
QString viewOptionLabel(CalendarViewMode mode);

// A new busy set with the ids added (or taken out); always notifies.
void markStatusBusy(const std::vector<qint64>& appointmentIds);
void unmarkStatusBusy(const std::vector<qint64>& appointmentIds);
// Stores and returns the grab point of a drag that starts at `pointer` on a tile whose top-left corner
// lies at `tileTopLeft` (both in the same coordinates).
QPointF recordAppointmentGrabOffset(const QPointF& tileTopLeft, const QPointF& pointer);

// The earliest date the calendar shows: today's day in the month three months back, as calendar fields
// normalise (31 May gives 3 March, 2 March in a leap year), at local midnight. Computed at every call.
Timestamp calendarPastFloor();

// The day's appointments of all therapists, whatever the search (the store read without its filter), by start.
std::vector<AppointmentWithDetails> appointmentsOnDay(const QDate& day, const AppointmentEventStore& store = mainEventStore());
// A live non-blocker of the day that ended strictly before now and is still planned.
bool hasPlannedAppointmentsForDay(const QDate& day, const AppointmentEventStore& store = mainEventStore());
// How many such appointments the therapists of the set have on the day; 0 for an empty set.
int plannedPastAppointmentsCountForDay(const QDate& day, const QSet<qint64>& therapistIds,
                                       const AppointmentEventStore& store = mainEventStore());
// The resize limits of an appointment: the start of the nearest following and the end of the nearest
// preceding live appointment of its therapist on its day (overlapping ones count as neither).
struct ResizeNeighbors {
    std::optional<Timestamp> nextStart;
    std::optional<Timestamp> previousEnd;
};
ResizeNeighbors resizeNeighborsFor(const AppointmentWithDetails& appointment,
                                   const AppointmentEventStore& store = mainEventStore());

}  // namespace halvex
