/*
 * Calculates what the finder calendar shows and allows: the size of the week boxes, the time under
 * a pointer, whether a slot is blocked, and the coloured shapes behind a column. FinderColumn
 * answers questions about a single slot by comparing its range with the day's events. For the
 * backgrounds, events are split into free and own ranges per therapist, earlier therapists claim
 * time first, and buildBackgrounds() turns the result into boxes whose corners depend on the
 * adjoining ranges and columns. The functions keep no state between calls. Ranges are half-open
 * throughout, and positions are measured in pixels from startHour.
 */
#include "ui/office/screens/patients/detail/addappointment/views/finder_calendar_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace halvex::finder {

namespace {

constexpr qint64 kMicrosPerMinute = 60LL * 1000 * 1000;
constexpr qint64 kMicrosPerSecond = 1000LL * 1000;

// Strict comparisons let ranges touch: 9:00–9:30 and 9:30–10:00 do not overlap, so appointments
// can follow each other directly.
bool overlaps(const DateTimeRange& a, const DateTimeRange& b) { return a.start < b.end && a.end > b.start; }
bool sameRange(const DateTimeRange& a, const DateTimeRange& b) {
    return a.start.isSameInstant(b.start) && a.end.isSameInstant(b.end);
}
DateTimeRange rangeOf(const PreviewEvent& e) { return {e.start, e.end}; }
std::optional<CalendarEntryType> typeOf(const PreviewEvent& e) {
    // Without a payload there is no type, and comparing the result with any type is false.
    return e.payload ? std::optional(e.payload->type) : std::nullopt;
}
std::optional<qint64> therapistOf(const PreviewEvent& e) { return e.payload ? e.payload->therapistId : std::nullopt; }
// Therapists without an id share the key 0 in the maps below.
qint64 idOf(const Therapist& t) { return t.id.value_or(0); }

int minuteOfDay(const QDateTime& t) { return t.time().hour() * 60 + t.time().minute(); }
int startMinute(const Timestamp& t) { return minuteOfDay(t.toLocal().toQDateTime()); }
// An end on a later day (the midnight after a day's last entry) counts as 24:00.
int endMinute(const Timestamp& start, const Timestamp& end) {
    const QDateTime s = start.toLocal().toQDateTime();
    const QDateTime e = end.toLocal().toQDateTime();
    // Without this, an entry from 23:00 to midnight would end at minute 0, before its own start,
    // and would not be painted.
    if (e.date() > s.date()) return 1440;
    return minuteOfDay(e);
}

Timestamp localAt(const QDateTime& t) { return Timestamp::fromQDateTime(t).toLocal(); }

}  // namespace

double weekScale(int durationMinutes) {
    // Shorter slots stretch the calendar: 30 minutes give 2, 15 give 4. From an hour upwards, and
    // for zero or negative lengths, the scale stays 1.
    return durationMinutes >= 1 && durationMinutes <= 59 ? 60.0 / durationMinutes : 1.0;
}

// With the scale, each slot length from 1 to 59 minutes comes out at 0.42 * 60 = 25.2 px high.
double weekHeightPerMinute(int durationMinutes) { return 0.42 * weekScale(durationMinutes); }

WeekGrid weekGrid(double width, bool showWeekends, int openingHour, int closingHour, int durationMinutes, int weekCount) {
    WeekGrid g;
    const double w0 = showWeekends ? 476 : 340;
    // The gaps are not counted here; they are taken from the box width afterwards. A width of 1000
    // with weekends gives floor(1000 / 476) = 2 boxes, and a width below one box still gives 1.
    g.perRow = std::max(1, int(std::floor(std::max(0.0, width) / w0)));
    g.boxWidth = std::max(0.0, (width - kWeekGap * (g.perRow - 1)) / g.perRow);
    // Opening from 8 to 18 with 30-minute slots gives 10 * 25 * 2 + 53 = 553 px.
    g.boxHeight = (closingHour - openingHour) * 25 * weekScale(durationMinutes) + 53;
    const int count = std::max(0, weekCount);
    // Rounds up in integers: 5 weeks at 2 per row make (5 + 1) / 2 = 3 rows, and 0 weeks make
    // none.
    g.rows = (count + g.perRow - 1) / g.perRow;
    g.height = g.rows > 0 ? g.rows * g.boxHeight + (g.rows - 1) * kWeekGap : 0;
    return g;
}

// Weeks are counted from today and not from a Monday; index 1 is the same weekday seven days
// later.
QDate weekFirstDay(const QDate& today, int index) { return today.addDays(7LL * index); }

int controlBarColumns(double width) {
    if (width < 500) return 1;
    // Each limit belongs to the wider layout: 800 already gives 4 columns. There is no layout with
    // 3.
    if (width < 800) return 2;
    if (width < 1100) return 4;
    return 5;
}

double controlBarFieldWidth(double width) {
    const int columns = controlBarColumns(width);
    // The 8 px gaps lie between the fields only: a width of 516 has 2 columns of (516 - 8) / 2 =
    // 254 px.
    return std::max(0.0, (width - 8.0 * (columns - 1)) / columns);
}

std::vector<int> durationOptions(int slotLength, std::optional<int> selected, std::optional<int> extra) {
    // The set both sorts the options and drops duplicates. A slot length of 25 adds 25, 50, 75,
    // 100, 125 and 150, and 150 still appears once.
    std::set<int> values{15, 20, 30, 60, 90, 120, 150, 180};
    if (slotLength > 0)
        for (int k = 1; k <= 6; ++k) values.insert(slotLength * k);
    if (selected && *selected > 0) values.insert(*selected);
    if (extra && *extra > 0) values.insert(*extra);
    return {values.begin(), values.end()};
}

bool ColumnFilter::keeps(const PreviewEvent& e) const {
    // Entries that name no prescription pass every filter and so show in each of the day's
    // columns.
    if (!e.payload || !e.payload->prescriptionId) return true;
    // A filter whose own id is null keeps no entry that names a prescription.
    return prescriptionId && *e.payload->prescriptionId == *prescriptionId;
}

std::vector<PreviewEvent> applyFilter(const std::vector<PreviewEvent>& events, const std::optional<ColumnFilter>& filter) {
    if (!filter) return events;
    std::vector<PreviewEvent> out;
    for (const auto& e : events)
        if (filter->keeps(e)) out.push_back(e);
    return out;
}

QString blockedToastText(const QString& status) {
    // Comparing the whole text works because statusText() returns the busy and holiday texts
    // without a therapist's name. Any other status gets the last message.
    if (status == kStatusBusy) return u"Hier liegt bereits ein Termin — bitte eine freie Zeit wählen."_qs;
    if (status == kStatusHoliday) return u"An Feiertagen kann kein Termin angelegt werden."_qs;
    return u"Der Therapeut ist zu dieser Zeit nicht verfügbar."_qs;
}

QString hhmm(const QDateTime& t) {
    return u"%1:%2"_qs.arg(t.time().hour(), 2, 10, QLatin1Char('0')).arg(t.time().minute(), 2, 10, QLatin1Char('0'));
}

// ---- FinderColumn

std::vector<Therapist> FinderColumn::orderedTherapists() const {
    // The main therapist comes first. The splitting below relies on this order, since earlier
    // therapists claim time before later ones.
    std::vector<Therapist> out{therapist};
    out.insert(out.end(), otherTherapists.begin(), otherTherapists.end());
    return out;
}

std::optional<QDateTime> FinderColumn::timeAt(double y) const {
    // Written as a negated comparison so that NaN is refused along with zero and negative scales.
    if (!(heightPerMinute > 0) || stepMinutes <= 0 || !date.isValid()) return std::nullopt;
    // A tiny allowance so that a position on a boundary lands in the later step despite rounding.
    const double k = std::floor(y / heightPerMinute / stepMinutes + 1e-9);
    // At 0.84 px per minute, 15-minute steps and a start at 8, y = 30 is 35.7 minutes down, which
    // is step 2 and gives 480 + 30 = 510, or 8:30.
    const double m = stepMinutes * k + startHour * 60.0;
    // Only the limits of the day are checked. A y just above the column still gives a time before
    // startHour, and one below its end a later time, so callers test the visible area themselves.
    if (m < 0 || m > 1439) return std::nullopt;
    return QDateTime(date, QTime(0, 0)).addSecs(qint64(m) * 60);
}

int FinderColumn::calendarEndMinutes() const {
    // A height of 504 px at 0.84 px per minute covers 600 minutes; with a start at 8 the column
    // ends at 1080, or 18:00. Without a positive scale the end equals the start.
    return startHour * 60 + int(std::round(heightPerMinute > 0 ? height / heightPerMinute : 0));
}

bool FinderColumn::fitsInVisibleDay(const QDateTime& t) const {
    // Counted in minutes instead of clock times, so a slot running past midnight does not wrap
    // round to a small value. With an end at 18:00, a 30-minute slot fits at 17:30 but not at
    // 17:45.
    return minuteOfDay(t) + durationMinutes <= calendarEndMinutes();
}

bool FinderColumn::isWithinThisDay(const QPointF& p) const {
    return p.y() >= 0 && p.y() <= height && p.x() >= 0 && p.x() <= width;
}

DateTimeRange FinderColumn::slotAt(const QDateTime& t) const {
    const Timestamp start = localAt(t);
    return {start, start.addMicros(durationMinutes * kMicrosPerMinute)};
}

std::vector<DateTimeRange> FinderColumn::rangesOfType(CalendarEntryType type) const {
    std::vector<DateTimeRange> out;
    for (const auto& e : events)
        if (typeOf(e) == type) out.push_back(rangeOf(e));
    return out;
}

bool FinderColumn::overlapsBlocking(const QDateTime& t, const std::optional<DateTimeRange>& dragIgnore) const {
    const DateTimeRange slot = slotAt(t);
    for (const auto& e : events) {
        const auto type = typeOf(e);
        // Only these two types occupy a slot; availability, suggestions and blocked times are
        // judged elsewhere.
        if (type != CalendarEntryType::patientOld && type != CalendarEntryType::patientNew) continue;
        const DateTimeRange r = rangeOf(e);
        // The dragged entry is recognised by its exact range, so another entry with the same start
        // and end is passed over too.
        if (dragIgnore && sameRange(r, *dragIgnore)) continue;
        if (overlaps(slot, r)) return true;
    }
    return false;
}

BlockedMap FinderColumn::blockedByTherapist() const {
    BlockedMap out;
    for (const auto& e : events)
        if (typeOf(e) == CalendarEntryType::therapistBlocked)
            out[therapistOf(e).value_or(idOf(therapist))].push_back(rangeOf(e));
    return out;
}

bool FinderColumn::overlapsTherapistBlocked(const QDateTime& t) const {
    const DateTimeRange slot = slotAt(t);
    const BlockedMap blocked = blockedByTherapist();
    for (const Therapist& th : orderedTherapists()) {
        const auto it = blocked.find(idOf(th));
        // One therapist without blocked times is enough to keep the slot open. The result is true
        // only if each therapist has a blocked range touching the slot.
        if (it == blocked.end()) return false;
        if (std::none_of(it->second.begin(), it->second.end(), [&](const auto& r) { return overlaps(slot, r); }))
            return false;
    }
    return true;
}

bool FinderColumn::isHardBlocked(const QDateTime& t, const std::optional<DateTimeRange>& dragIgnore) const {
    // True exactly when statusText() gives the busy, holiday or therapist-blocked text for the
    // same arguments, which tap() relies on for its message. Keep both in step when adding a
    // reason.
    return overlapsBlocking(t, dragIgnore) || overlapsTherapistBlocked(t) || isHoliday;
}

bool FinderColumn::isInsideAvailable(const QDateTime& t) const {
    const DateTimeRange slot = slotAt(t);
    const auto inside = [&](CalendarEntryType type) {
        for (const auto& r : rangesOfType(type))
            if (r.start <= slot.start && slot.end <= r.end) return true;
        return false;
    };
    return inside(CalendarEntryType::patientAvailable) || inside(CalendarEntryType::appointmentSuggestion);
}

std::optional<Therapist> FinderColumn::therapistForSlot(const QDateTime& t) const {
    // With a single therapist there is no choice to report, so the status text carries no name.
    if (otherTherapists.empty()) return std::nullopt;
    AvailabilityMap available;
    for (const auto& e : events) {
        const auto type = typeOf(e);
        if (type == CalendarEntryType::patientAvailable || type == CalendarEntryType::appointmentSuggestion)
            available[therapistOf(e).value_or(idOf(therapist))].push_back(rangeOf(e));
    }
    return resolveTherapistForSlot(slotAt(t), orderedTherapists(), available, blockedByTherapist());
}

QString FinderColumn::statusText(const QDateTime& t, const std::optional<DateTimeRange>& dragIgnore) const {
    // The first match decides: an existing appointment is reported before a holiday, and a holiday
    // before a blocked therapist.
    if (overlapsBlocking(t, dragIgnore)) return kStatusBusy;
    if (isHoliday) return kStatusHoliday;
    if (overlapsTherapistBlocked(t)) return kStatusTherapistBlocked;
    QString text = isInsideAvailable(t) ? kStatusAvailable : kStatusUnavailable;
    if (const auto who = therapistForSlot(t)) text += u" · "_qs + who->formattedName();
    return text;
}

double FinderColumn::ghostTop(const QDateTime& t) const { return (minuteOfDay(t) - startHour * 60) * heightPerMinute; }

double FinderColumn::ghostHeight() const { return durationMinutes * heightPerMinute - 2; }

double FinderColumn::bubbleOffset(const std::optional<QDateTime>& t) const {
    if (!t) return 0;
    // Uses the full slot height, not the ghost's shortened one, so the bubble sits 4 px below the
    // ghost's lower edge.
    return ghostTop(*t) + durationMinutes * heightPerMinute + 2;
}

// ---- Backgrounds

std::vector<DateTimeRange> subtractRanges(const std::vector<DateTimeRange>& ranges, const std::vector<DateTimeRange>& cuts) {
    std::vector<DateTimeRange> out = ranges;
    for (const DateTimeRange& cut : cuts) {
        std::vector<DateTimeRange> next;
        next.reserve(out.size() + 1);
        for (const DateTimeRange& r : out) {
            // Each cut works on what the previous ones left. Cutting 12–13 out of 8–18 leaves 8–12
            // and 13–18; a cut 17–19 then shortens the second part to 13–17. A range that lies
            // wholly inside a cut vanishes, and one that merely touches it stays whole.
            if (!(r.start < cut.end && cut.start < r.end)) {
                next.push_back(r);
                continue;
            }
            if (r.start < cut.start) next.push_back({r.start, cut.start});
            if (cut.end < r.end) next.push_back({cut.end, r.end});
        }
        out = std::move(next);
    }
    return out;
}

SplitRanges splitDayRanges(const std::vector<PreviewEvent>& events, const Therapist& therapist,
                           const std::vector<Therapist>& ordered, int startHour, const QDate& date) {
    const bool isMain = !ordered.empty() && ordered.front().id == therapist.id;
    const auto known = [&](qint64 id) {
        return std::any_of(ordered.begin(), ordered.end(), [&](const Therapist& t) { return t.id == id; });
    };
    const auto belongs = [&](const PreviewEvent& e) {
        const auto id = therapistOf(e);
        if (id && therapist.id && *id == *therapist.id) return true;
        // The main therapist also takes entries with no therapist and those whose therapist is not
        // in the list; otherwise they would show up nowhere.
        return isMain && (!id || !known(*id));
    };
    // The first event decides the day; the date passed in serves only when there are no events.
    const QDate day = events.empty() ? date : events.front().start.toLocal().date();
    const DateTimeRange dayRange{Timestamp::localFromParts(day, QTime(startHour, 0)),
                                 Timestamp::localFromParts(day, QTime(23, 59, 59))};
    std::vector<DateTimeRange> blocked, own;
    for (const auto& e : events) {
        if (!belongs(e)) continue;
        switch (typeOf(e).value_or(CalendarEntryType::therapistBlocked)) {
        case CalendarEntryType::therapistBlocked:
            // An entry without payload is sent to this case by the value_or above and then left
            // out, so it neither blocks nor colours anything.
            if (e.payload) blocked.push_back(rangeOf(e));
            break;
        case CalendarEntryType::patientAvailable:
        case CalendarEntryType::appointmentSuggestion:
        case CalendarEntryType::patientOld:
        case CalendarEntryType::patientNew: own.push_back(rangeOf(e)); break;
        }
    }
    SplitRanges out;
    // Starting at 8, with 12–13 blocked and an own entry 9–10, the free time is 8–9, 10–12 and
    // 13–23:59:59. Own ranges are not cut by blocked ones.
    out.free = finder::subtractRanges(finder::subtractRanges({dayRange}, blocked), own);
    out.own = std::move(own);
    return out;
}

std::vector<std::pair<qint64, SplitRanges>> splitDayRangesPerTherapist(const std::vector<PreviewEvent>& events,
                                                                       const std::vector<Therapist>& ordered,
                                                                       int startHour, const QDate& date) {
    std::vector<std::pair<qint64, SplitRanges>> out;
    std::vector<DateTimeRange> claimed;
    for (const Therapist& t : ordered) {
        SplitRanges s = splitDayRanges(events, t, ordered, startHour, date);
        // Time claimed by earlier therapists is removed, so no minute is coloured twice. A second
        // therapist gets free time mainly where the first one is blocked.
        s.free = finder::subtractRanges(s.free, claimed);
        s.own = finder::subtractRanges(s.own, claimed);
        claimed.insert(claimed.end(), s.free.begin(), s.free.end());
        claimed.insert(claimed.end(), s.own.begin(), s.own.end());
        const qint64 id = idOf(t);
        const auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == id; });
        if (it == out.end())
            out.emplace_back(id, std::move(s));
        else
            it->second = std::move(s);
    }
    return out;
}

std::vector<DateTimeRange> coloredRanges(const std::vector<std::pair<qint64, SplitRanges>>& split) {
    std::vector<DateTimeRange> out;
    for (const auto& [id, s] : split) out.insert(out.end(), s.free.begin(), s.free.end());
    for (const auto& [id, s] : split) out.insert(out.end(), s.own.begin(), s.own.end());
    return out;
}

bool isColoredAtMinute(const std::vector<DateTimeRange>& ranges, int minute) {
    // The end minute is excluded, so a range 9:00–10:00 colours minutes 540 to 599.
    return std::any_of(ranges.begin(), ranges.end(), [&](const DateTimeRange& r) {
        return startMinute(r.start) <= minute && minute < endMinute(r.start, r.end);
    });
}

NeighbourColumn neighbourColumn(bool left, int columnIndex, int columnCount) {
    // With one column per day the neighbours are the same column of the previous and next day.
    // With several, stepping past the first or last one leads into the adjoining day's last or
    // first column.
    if (columnCount <= 1) return {left ? -1 : 1, columnIndex};
    if (left) return columnIndex == 0 ? NeighbourColumn{-1, columnCount - 1} : NeighbourColumn{0, columnIndex - 1};
    return columnIndex >= columnCount - 1 ? NeighbourColumn{1, 0} : NeighbourColumn{0, columnIndex + 1};
}

QColor therapistColor(const Therapist& t, int alpha) {
    QColor c = QColor::fromRgba(t.getColor());
    c.setAlpha(alpha);
    return c;
}

std::vector<BackgroundShape> buildBackgrounds(const BackgroundInputs& in) {
    std::vector<BackgroundShape> out;
    if (!in.column) return out;
    const FinderColumn& col = *in.column;
    if (col.isHoliday) return out;
    const std::vector<Therapist> ordered = col.orderedTherapists();
    const auto split = splitDayRangesPerTherapist(col.events, ordered, col.startHour, col.date);
    const std::vector<DateTimeRange> all = coloredRanges(split);

    const int dow = col.date.dayOfWeek();
    // The outer sides of the week stay square; only Monday's first column and the last column of
    // Friday, or of Sunday with weekends, touch them.
    const bool leftEdge = dow == Qt::Monday && in.columnIndex == 0;
    const bool rightEdge = (in.showWeekends ? dow == Qt::Sunday : dow == Qt::Friday) && in.columnIndex + 1 == in.columnCount;
    const double top0 = col.startHour * 60.0;

    const auto paint = [&](const DateTimeRange& r, const QColor& color) {
        const int s = startMinute(r.start);
        const int e = endMinute(r.start, r.end);
        // Parts outside the visible hours are cut off, and a range wholly outside ends with height
        // 0 and is skipped. With a start at 8 and 0.84 px per minute, 9:00–10:00 runs from 50.4 to
        // 100.8.
        const double top = std::clamp((s - top0) * col.heightPerMinute, 0.0, col.height);
        const double bottom = std::clamp((e - top0) * col.heightPerMinute, 0.0, col.height);
        const double h = bottom - top;
        if (h <= 0) return;
        const auto near = [](const Timestamp& a, const Timestamp& b) {
            // One second of tolerance, because the free day range ends at 23:59:59 and not at
            // midnight.
            return std::abs(a.micros() - b.micros()) <= kMicrosPerSecond;
        };
        bool joinedAbove = false, joinedBelow = false;
        for (const auto& o : all) {
            if (sameRange(o, r)) continue;
            joinedAbove = joinedAbove || near(o.end, r.start);
            joinedBelow = joinedBelow || near(o.start, r.end);
        }
        // The end is exclusive, so e - 1 is the last coloured minute, the one to compare at the
        // lower edge.
        const bool leftAtStart = isColoredAtMinute(in.left, s), leftAtEnd = isColoredAtMinute(in.left, e - 1);
        const bool rightAtStart = isColoredAtMinute(in.right, s), rightAtEnd = isColoredAtMinute(in.right, e - 1);

        BackgroundShape box;
        box.kind = BackgroundShape::Kind::box;
        box.rect = QRectF(0, top, col.width, h);
        box.color = color;
        // A corner is rounded only where the colour really stops: no range directly above, no
        // colour beside it in the neighbouring column, and not on the week's outer edge.
        box.roundTopLeft = !joinedAbove && !leftAtStart && !leftEdge;
        box.roundTopRight = !joinedAbove && !rightAtStart && !rightEdge;
        box.roundBottomLeft = !joinedBelow && !leftAtEnd && !leftEdge;
        box.roundBottomRight = !joinedBelow && !rightAtEnd && !rightEdge;
        out.push_back(box);

        const auto concave = [&](bool above, bool onLeft, Corner cut) {
            BackgroundShape p;
            p.kind = BackgroundShape::Kind::concave;
            const double biteTop = above ? top - 8 : top + h;
            // The piece is 8 px wide and 6 px high and touches the box: above, it spans top - 6 to
            // top; below, it starts at the box's lower edge.
            p.rect = QRectF(onLeft ? 0 : col.width - 8, above ? biteTop + 2 : biteTop, 8, 6);
            p.color = color;
            p.cutCorner = cut;
            out.push_back(p);
        };
        // An inner corner arises where the neighbour is coloured beside the box and also one
        // minute beyond its edge. The fillet fills that angle, so its cut corner is the one
        // nearest both the box and the neighbour.
        if (!joinedAbove && isColoredAtMinute(in.right, s) && isColoredAtMinute(in.right, s - 1) && !rightEdge)
            concave(true, false, Corner::bottomRight);
        if (!joinedAbove && isColoredAtMinute(in.left, s) && isColoredAtMinute(in.left, s - 1) && !leftEdge)
            concave(true, true, Corner::bottomLeft);
        if (!joinedBelow && isColoredAtMinute(in.right, e - 1) && isColoredAtMinute(in.right, e) && !rightEdge)
            concave(false, false, Corner::topRight);
        if (!joinedBelow && isColoredAtMinute(in.left, e - 1) && isColoredAtMinute(in.left, e) && !leftEdge)
            concave(false, true, Corner::topLeft);
    };

    for (const Therapist& t : ordered) {
        const auto it = std::find_if(split.begin(), split.end(), [&](const auto& p) { return p.first == idOf(t); });
        if (it == split.end()) continue;
        // Free time gets the faint tint and own entries the strong one, in the therapists' order.
        for (const auto& r : it->second.free) paint(r, therapistColor(t, 30));
        for (const auto& r : it->second.own) paint(r, therapistColor(t, 120));
    }
    return out;
}

}  // namespace halvex::finder
