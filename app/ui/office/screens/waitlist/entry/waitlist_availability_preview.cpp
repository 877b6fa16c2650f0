/*
 * Turns a waitlist entry's availability text into timeline blocks for a small calendar preview,
 * and derives the hours and weekend columns to show from the therapists' working time. The free
 * functions are given their inputs, today's date included, so they need neither clock nor store.
 * The model holds the raw inputs: a changed setter goes through inputChanged to rebuild, which
 * clamps the hours, parses the text, cuts the blocks and replaces the content of its store.
 * Nothing is built until componentComplete has run, so the initial QML bindings cost one rebuild
 * together.
 */
#include "ui/office/screens/waitlist/entry/waitlist_availability_preview.h"

#include "core/clock.h"
#include "utils/date_time_formatting.h"

#include <algorithm>

namespace halvex {

namespace {

int minutesOf(const db::TimeOfDay& t) { return t.hour * 60 + t.minute; }

QDate localToday() { return Clock::now().toLocal().date(); }

// The local date-time `minutes` after the start of the day (1440: the next midnight).
QDateTime atMinute(const QDate& day, int minutes) {
    // QTime has no 24:00, so a block that lasts to the end of the day gets the next day's start
    // instead of an invalid time.
    if (minutes >= 24 * 60) return day.addDays(1).startOfDay();
    // Built from hour and minute rather than by adding minutes to midnight, so 08:00 stays 08:00
    // on a day when the clocks change.
    return QDateTime(day, QTime(minutes / 60, minutes % 60));
}

// Qt counts Monday as 1 and Sunday as 7: a Wednesday (3) moves back two days, a Monday stays.
QDate mondayOf(const QDate& d) { return d.addDays(1 - d.dayOfWeek()); }

}  // namespace

std::vector<TherapistWithDetails> previewTherapists(const std::vector<TherapistWithDetails>& all,
                                                    std::optional<qint64> preferredTherapistId) {
    std::vector<TherapistWithDetails> out;
    for (const TherapistWithDetails& t : all) {
        // A preferred therapist is taken by id even when inactive; the active flag counts only
        // without a preference.
        if (preferredTherapistId ? t.therapist.id == preferredTherapistId : t.therapist.active) out.push_back(t);
        if (preferredTherapistId && !out.empty()) break;
    }
    return out;
}

PreviewHourWindow previewHourWindow(const std::vector<TherapistWithDetails>& therapists) {
    std::optional<int> earliest, latest;
    const auto take = [&](const db::TimeOfDay& start, const db::TimeOfDay& end) {
        earliest = std::min(earliest.value_or(minutesOf(start)), minutesOf(start));
        latest = std::max(latest.value_or(minutesOf(end)), minutesOf(end));
    };
    for (const TherapistWithDetails& t : therapists) {
        for (const TherapistWorkingHour& h : t.workingHours) take(h.startTime, h.endTime);
        for (const TherapistShift& s : t.shifts) take(s.startTime, s.endTime);
    }
    // earliest and latest are set together, so testing one covers both.
    if (!earliest) return {};
    const int start = *earliest / 60;
    // An end of 18:15 is minute 1095: 18 full hours with 15 left over, so 19. Exactly 18:00 stays
    // 18.
    const int end = *latest / 60 + (*latest % 60 > 0 ? 1 : 0);
    // The upper bound grows with the start because std::clamp needs its lower bound not to exceed
    // the upper one. A shift from 22 to 23 gives 22 to 24.
    return {start, std::clamp(end, start + 2, std::max(start + 2, 24))};
}

bool previewShowsWeekends(const std::vector<TherapistWithDetails>& therapists, const QDate& today) {
    const QDate horizon = today.addDays(14);
    for (const TherapistWithDetails& t : therapists) {
        // Working hours count weekdays from Monday as 0, while dayOfWeek below starts at 1; hence
        // 5 and 6 here but 6 and 7 there.
        for (const TherapistWorkingHour& h : t.workingHours)
            if (h.weekday == 5 || h.weekday == 6) return true;
        for (const TherapistShift& s : t.shifts) {
            const QDate day = s.date.date();
            if (day.dayOfWeek() >= 6 && day >= today && day < horizon) return true;
        }
    }
    return false;
}

PreviewHourWindow clampedPreviewHours(int startHour, int endHour) {
    // Capping the start at 22 leaves room for the two-hour minimum before 24. Hours 17 to 18
    // become 17 to 19.
    const int start = std::clamp(startHour, 0, 22);
    return {start, std::clamp(endHour, start + 2, 24)};
}

bool previewSpansTwoWeeks(const QDate& today, int validityDays) {
    const QDate sunday = today.addDays(7 - today.dayOfWeek());
    // Today counts as the first valid day, hence the minus one. Wednesday the 11th with 7 days
    // ends on the 17th, past Sunday the 15th.
    return today.addDays(validityDays - 1) > sunday;
}

std::vector<PreviewBlock> previewBlocks(const WeekdayAvailability& parsed, const QDate& today, int validityDays,
                                        int startHour, int endHour) {
    const int days = std::clamp(validityDays, 1, 14);
    const int windowStart = startHour * 60, windowEnd = endHour * 60;
    std::vector<PreviewBlock> out;
    for (int i = 0; i < days; ++i) {
        const QDate day = today.addDays(i);
        std::vector<std::pair<int, int>> ranges;
        // An empty map means no restriction. A map that has weekdays with empty lists is
        // different: it yields no blocks.
        if (parsed.empty()) {
            ranges.emplace_back(windowStart, windowEnd);
        } else if (const auto it = parsed.find(day.dayOfWeek() - 1); it != parsed.end()) {
            for (const TimeRange& r : it->second) ranges.emplace_back(minutesOf(r.start), minutesOf(r.end));
        }
        for (const auto& [from, to] : ranges) {
            const int start = std::max(from, windowStart), end = std::min(to, windowEnd);
            // Drops ranges outside the window: 05:00 to 07:00 against 08:00 to 20:00 becomes 08:00
            // to 07:00.
            if (start >= end) continue;
            out.push_back({day, atMinute(day, start), atMinute(day, end)});
        }
    }
    return out;
}

WaitlistAvailabilityPreviewModel::WaitlistAvailabilityPreviewModel(QObject* parent)
    : QObject(parent),
      m_facade(std::make_unique<TimelineStoreFacadeOf<QVariant>>(m_store, [](const QVariant& v) { return v; })) {}

// The store is disposed while the facade built on it still exists, since members are destroyed
// after this body.
WaitlistAvailabilityPreviewModel::~WaitlistAvailabilityPreviewModel() { m_store.dispose(); }

void WaitlistAvailabilityPreviewModel::setAvailabilityText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    inputChanged();
}

void WaitlistAvailabilityPreviewModel::setValidityDays(int days) {
    if (days == m_days) return;
    m_days = days;
    inputChanged();
}

void WaitlistAvailabilityPreviewModel::setStartHour(int hour) {
    if (hour == m_startHour) return;
    m_startHour = hour;
    inputChanged();
}

void WaitlistAvailabilityPreviewModel::setEndHour(int hour) {
    if (hour == m_endHour) return;
    m_endHour = hour;
    inputChanged();
}

// Before completion the inputs are just stored and announced; componentComplete then builds from
// their final values.
void WaitlistAvailabilityPreviewModel::inputChanged() {
    Q_EMIT inputsChanged();
    if (m_complete) rebuild();
}

void WaitlistAvailabilityPreviewModel::componentComplete() {
    m_complete = true;
    rebuild();
}

void WaitlistAvailabilityPreviewModel::rebuild() {
    // The clamped hours are kept apart from the inputs, so startHour and endHour still return what
    // was set.
    m_shown = clampedPreviewHours(m_startHour, m_endHour);
    const auto blocks = previewBlocks(m_parser.parseAvailability(m_text), localToday(), m_days, m_shown.startHour,
                                      m_shown.endHour);
    std::vector<TimelineEvent<QVariant>> events;
    events.reserve(blocks.size());
    for (const PreviewBlock& b : blocks)
        events.push_back({.day = Timestamp::localMidnight(b.day),
                          .start = Timestamp::fromQDateTime(b.start),
                          .end = Timestamp::fromQDateTime(b.end),
                          .title = u"Verfügbar"_qs});
    // The store and the counter are updated before rebuilt is emitted, because bindings read both
    // when they react to it.
    m_store.replaceAll(std::move(events));
    ++m_rebuilds;
    Q_EMIT rebuilt();
}

// Uses the same 1 to 14 limit as previewBlocks, so the number of grids fits the days that have
// blocks.
bool WaitlistAvailabilityPreviewModel::twoWeeks() const { return previewSpansTwoWeeks(localToday(), std::clamp(m_days, 1, 14)); }

QDateTime WaitlistAvailabilityPreviewModel::thisWeek() const { return mondayOf(localToday()).startOfDay(); }

QDateTime WaitlistAvailabilityPreviewModel::nextWeek() const { return mondayOf(localToday().addDays(7)).startOfDay(); }

QString WaitlistAvailabilityPreviewModel::weekLabel(const QDateTime& day) const {
    return u"KW "_qs + QString::number(getIsoWeekNumber(day.date()));
}

QStringList WaitlistAvailabilityPreviewModel::blocksOn(const QDateTime& day) const {
    QStringList out;
    for (const auto& e : m_store.eventsOnDay(day.date()))
        out << e.start.toQDateTime().toString(u"HH:mm"_qs) + u'–' + e.end.toQDateTime().toString(u"HH:mm"_qs);
    return out;
}

bool WaitlistAvailabilityPreviewModel::isToday(const QDateTime& day) const { return day.date() == localToday(); }

}  // namespace halvex
