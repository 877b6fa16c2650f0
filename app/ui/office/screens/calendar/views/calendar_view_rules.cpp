/*
 * Supplies the calendar views with laid-out events and with small date and text rules. The store
 * facade reads a day from the current event store, derives the therapist columns, runs the
 * timeline layout and adds resize bounds to the resulting maps. Its setters return early on an
 * unchanged value and otherwise emit layoutChanged, as each of them affects what positionedEvents
 * returns. The rules object mostly converts its arguments to local time and takes the present from
 * the application clock. The hint day is not held in that object but in a shared value, to which
 * the constructor subscribes.
 */
#include "ui/office/screens/calendar/views/calendar_view_rules.h"

#include "core/clock.h"
#include "ui/office/screens/calendar/calendar_view_model.h"
#include "ui/shared/views/calendar/timeline_event_layout.h"
#include "ui/shared/views/event/calendar_globals.h"
#include "utils/calendar_scale_utils.h"
#include "utils/date_time_formatting.h"

#include <algorithm>

namespace halvex {

std::vector<qint64> calendarColumnIdsFor(const std::vector<qint64>& therapistIds,
                                         const std::vector<TimelineEvent<AppointmentWithDetails>>& events) {
    std::vector<qint64> ids = therapistIds;
    // The events are consulted only when no ids are given; otherwise an appointment of an unlisted
    // therapist adds no column.
    if (ids.empty())
        for (const auto& e : events)
            if (const auto id = calendarColumnIdOf(e)) ids.push_back(*id);
    // Sorting must come first, because std::unique removes only adjacent duplicates: 7, 3, 7
    // becomes 3, 7, 7 and then 3, 7.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// The id is read from the payload's therapist, not from the appointment's therapistId, so a
// payload needs its therapist filled in to count towards a column. An event without a payload has
// none.
std::optional<qint64> calendarColumnIdOf(const TimelineEvent<AppointmentWithDetails>& event) {
    if (!event.payload) return std::nullopt;
    return event.payload->therapist.id;
}

CalendarTimelineStore::CalendarTimelineStore(QObject* parent) : TimelineStoreFacade(parent) {}

// A new view model changes what store() returns, hence the layout signal as well. A subscription
// made earlier by listenDay was taken on the previous store, and this setter does not move it.
void CalendarTimelineStore::setViewModel(CalendarViewModel* vm) {
    if (vm == m_viewModel) return;
    m_viewModel = vm;
    Q_EMIT viewModelChanged();
    Q_EMIT layoutChanged();
}

void CalendarTimelineStore::setTherapistIds(const QVariantList& ids) {
    std::vector<qint64> next;
    next.reserve(std::size_t(ids.size()));
    // Null entries are skipped because toLongLong would turn them into 0 and so into a column for
    // id 0.
    for (const QVariant& v : ids)
        if (v.isValid() && !v.isNull()) next.push_back(v.toLongLong());
    // Comparing sorted ids makes the order irrelevant: {3, 7, 9} after {9, 7, 3} emits nothing,
    // and the property keeps returning the earlier list. Duplicates remain here and are removed in
    // calendarColumnIdsFor.
    std::sort(next.begin(), next.end());
    if (next == m_therapistIds) return;
    m_therapistIds = std::move(next);
    m_therapistIdsVariant = ids;
    Q_EMIT therapistIdsChanged();
    Q_EMIT layoutChanged();
}

void CalendarTimelineStore::setEdgeInset(double inset) {
    if (inset == m_edgeInset) return;
    m_edgeInset = inset;
    Q_EMIT edgeInsetChanged();
    Q_EMIT layoutChanged();
}

// The view model is held in a QPointer, so once it is destroyed this falls back to the main store
// instead of following a dangling pointer.
AppointmentEventStore& CalendarTimelineStore::store() const {
    return m_viewModel ? m_viewModel->eventStore() : mainEventStore();
}

Subscription CalendarTimelineStore::listenDay(const QDate& day, QObject* context, std::function<void()> onChange) {
    return store().listenableForDay(day).addListener(context, std::move(onChange));
}

int CalendarTimelineStore::eventCount(const QDate& day) const { return int(store().eventsOnDay(day).size()); }

QVariantList CalendarTimelineStore::positionedEvents(const QDate& day, const TimelineColumnGeometry& g) const {
    // One read of the day supplies both the events and the column ids, so the layout's columns
    // match the events it places.
    const DayEvents<AppointmentWithDetails> events = store().eventsOnDay(day);
    const auto placed = layoutTimelineEvents<AppointmentWithDetails, qint64>(
        {.edgeInset = m_edgeInset,
         .endHour = g.endHour,
         .events = events.list(),
         .heightPerMinute = g.heightPerMinute,
         .startHour = g.startHour,
         .width = g.width,
         .columnIds = calendarColumnIdsFor(m_therapistIds, events.list()),
         .columnIdOf = calendarColumnIdOf});
    // The loop below pairs out and placed by index, so this list must keep the order and length of
    // placed.
    QVariantList out =
        positionedEventsForQml(placed, [](const AppointmentWithDetails& a) { return QVariant::fromValue(a); });
    // The bounds of a resize: the same therapist's neighbours that day, filtered out or not.
    for (std::size_t i = 0; i < placed.size(); ++i) {
        if (!placed[i].event.payload) continue;
        const ResizeNeighbors n = resizeNeighborsFor(*placed[i].event.payload, store());
        if (!n.nextStart && !n.previousEnd) continue;
        // toMap returns a copy, so the extended map has to be written back into the list. A bound
        // that does not exist is left out of the map.
        QVariantMap map = out[qsizetype(i)].toMap();
        if (n.nextStart) map.insert(u"nextStart"_qs, n.nextStart->toQDateTime());
        if (n.previousEnd) map.insert(u"previousEnd"_qs, n.previousEnd->toQDateTime());
        out[qsizetype(i)] = map;
    }
    return out;
}

CalendarViewRules::CalendarViewRules(QObject* parent) : QObject(parent) {
    // Passes each change of the shared day on as this object's notify signal, whoever made it. The
    // namespace qualifier is needed because the member function of the same name hides the free
    // one.
    m_hint = halvex::bulkStatusHintDay().addListener(this, [this] { Q_EMIT bulkStatusHintDayChanged(); });
}

double CalendarViewRules::heightPerMinute(double availableHeight, double reserved, int openingHour, int closingHour,
                                          int appointmentDurationMinutes) const {
    return calendarHeightPerMinute(availableHeight, reserved, openingHour, closingHour, appointmentDurationMinutes);
}

double CalendarViewRules::zoom(int appointmentDurationMinutes) const { return calendarZoom(appointmentDurationMinutes); }

int CalendarViewRules::linesPerHour(int slotLength) const { return calendarLinesPerHour(slotLength); }

double CalendarViewRules::initialScrollOffset(int endHour, int startHour, double heightPerMinute, double zoom) const {
    return calendarInitialScrollOffset(endHour, Clock::now().toLocal().toQDateTime().time(), startHour, heightPerMinute,
                                       zoom);
}

QDateTime CalendarViewRules::pastFloor() const { return calendarPastFloor().toQDateTime(); }

QString CalendarViewRules::weekBlockTitle(const QDateTime& monday, bool includeWeekends) const {
    // The conversion to local time must precede date(): in a zone one hour ahead of UTC, Sunday
    // 23:00 UTC is already Monday's midnight.
    return calendarWeekBlockTitle(monday.toLocalTime().date(), includeWeekends);
}

// Entries that are not maps or have no id are skipped, while duplicate ids are kept.
QVariantList CalendarViewRules::sortedTherapistIds(const QVariantList& therapists) const {
    std::vector<qint64> ids;
    for (const QVariant& t : therapists) {
        const QVariant id = t.toMap().value(u"id"_qs);
        if (id.isValid() && !id.isNull()) ids.push_back(id.toLongLong());
    }
    std::sort(ids.begin(), ids.end());
    QVariantList out;
    for (qint64 id : ids) out.push_back(id);
    return out;
}

QString CalendarViewRules::weekdayLabel(const QDateTime& day) const {
    return DateTimeFormatting::formattedShortWeekday(day.toLocalTime());
}

bool CalendarViewRules::isBeforeToday(const QDateTime& day) const {
    // The comparison is strict, so today's midnight is not before today, but yesterday 23:59 is.
    return day.toLocalTime() < QDateTime(Clock::now().toLocal().toQDateTime().date(), QTime(0, 0));
}

bool CalendarViewRules::isToday(const QDateTime& day) const {
    return day.toLocalTime().date() == Clock::now().toLocal().toQDateTime().date();
}

bool CalendarViewRules::startsBeforeNow(const QDateTime& start) const {
    // QDateTime compares moments in time, so start may be in any time zone and needs no
    // conversion.
    return start < Clock::now().toQDateTime();
}

QString CalendarViewRules::noteLabel(const QString& note) const {
    const QString trimmed = note.trimmed();
    const qsizetype lineBreak = trimmed.indexOf(u'\n');
    if (lineBreak < 0) return trimmed;
    // The text was trimmed before the search, so something always follows the line break. The
    // second trim removes blanks before the break, so that the ellipsis is preceded by a single
    // space.
    return trimmed.left(lineBreak).trimmed() + u" …"_qs;
}

bool CalendarViewRules::noteHasMoreLines(const QString& note) const { return note.trimmed().contains(u'\n'); }

QString CalendarViewRules::pendingStatusTooltip(int count) const {
    const QString hint = u"Klicke einfach auf den Kreis im Termin, um den Status direkt zu setzen."_qs;
    // Only 1 takes the singular; 0 reads "Es gibt 0 Termine" like any plural.
    if (count == 1) return u"Es gibt 1 Termin, der in der Vergangenheit liegt und noch keinen Status hat. "_qs + hint;
    return u"Es gibt "_qs + QString::number(count) +
           u" Termine, die in der Vergangenheit liegen und noch keinen Status haben. "_qs + hint;
}

QVariant CalendarViewRules::bulkStatusHintDay() const {
    const auto& day = halvex::bulkStatusHintDay().value();
    return day ? QVariant(QDateTime(*day, QTime(0, 0))) : QVariant();
}

void CalendarViewRules::clearBulkStatusHintDay() { halvex::bulkStatusHintDay().set(std::nullopt); }

bool CalendarViewRules::isBulkStatusHintDay(const QDateTime& day) const {
    const auto& hint = halvex::bulkStatusHintDay().value();
    // An unset hint or an invalid day never matches, and the time of day plays no part.
    return hint && day.isValid() && *hint == day.toLocalTime().date();
}

void CalendarViewRules::setBulkStatusHintDay(const QDateTime& day) {
    // An invalid day clears the hint, just as clearBulkStatusHintDay does.
    halvex::bulkStatusHintDay().set(day.isValid() ? std::optional<QDate>(day.toLocalTime().date()) : std::nullopt);
}

}  // namespace halvex
