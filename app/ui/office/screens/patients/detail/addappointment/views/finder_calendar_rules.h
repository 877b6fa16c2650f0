#pragma once

#include "core/date_time_range.h"
#include "data/entities/db/preview_calendar_event.h"
#include "data/entities/db/therapist.h"
#include "data/services/appointmentfinder/finder_priority_utils.h"
#include "data/services/appointments/timeline_event_store.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace halvex::finder {

using PreviewEvent = TimelineEvent<PreviewCalendarEvent>;

// ---- The grid of week boxes

// 60 / d for a slot length d of 1 to 59 minutes, else 1: short slots stretch the hours.
double weekScale(int durationMinutes);
// 0.42 px per minute at scale 1 (25.2 px per hour).
double weekHeightPerMinute(int durationMinutes);

struct WeekGrid {
    int perRow = 1;
    double boxWidth = 0;
    double boxHeight = 0;
    int rows = 0;
    // All rows with the 16 px gaps between them.
    double height = 0;
    friend bool operator==(const WeekGrid&, const WeekGrid&) = default;
};
inline constexpr double kWeekGap = 16;
// Week boxes of a view `width` wide: as many as fit side by side (at least one), 16 px apart. The box
// height counts 25 px per hour (the content itself 25.2) and 53 px for the header.
WeekGrid weekGrid(double width, bool showWeekends, int openingHour, int closingHour, int durationMinutes, int weekCount);
// Week i begins today plus 7 × i days, whatever weekday today is.
QDate weekFirstDay(const QDate& today, int index);

// ---- Control bar

// 1 column below 500 px, 2 below 800, 4 below 1100, else 5.
int controlBarColumns(double width);
double controlBarFieldWidth(double width);
// 15 … 180 minutes, the slot length and its multiples up to 6, the chosen and the extra value; distinct,
// ascending.
std::vector<int> durationOptions(int slotLength, std::optional<int> selected, std::optional<int> extra = std::nullopt);

// ---- One column of the finder's calendar layer

// Keeps the entries of one plan's column: those without payload or prescription id, and the plan's.
struct ColumnFilter {
    std::optional<qint64> prescriptionId;
    bool keeps(const PreviewEvent& e) const;
};
std::vector<PreviewEvent> applyFilter(const std::vector<PreviewEvent>& events, const std::optional<ColumnFilter>& filter);

// The status texts of a slot.
inline const QString kStatusBusy = u"Belegt"_qs;
inline const QString kStatusHoliday = u"Feiertag"_qs;
inline const QString kStatusTherapistBlocked = u"Therapeut nicht verfügbar"_qs;
inline const QString kStatusAvailable = u"Patient verfügbar"_qs;
inline const QString kStatusUnavailable = u"Patient nicht verfügbar"_qs;

// The toast after a click on a blocked time, by its status text.
QString blockedToastText(const QString& status);
// Hour and minute, two digits each: 08:05.
QString hhmm(const QDateTime& t);

// One day column (or one plan's part of it): what a pointer position means and what a slot there is.
// Every test looks at the half-open slot from t to t + durationMinutes.
struct FinderColumn {
    QDate date;
    double height = 0;
    double width = 0;
    double heightPerMinute = 1;
    int startHour = 0;
    int stepMinutes = 15;
    int durationMinutes = 60;
    Therapist therapist;
    std::vector<Therapist> otherTherapists;
    // The day's entries that count for this column (filter applied).
    std::vector<PreviewEvent> events;
    bool isHoliday = false;

    std::vector<Therapist> orderedTherapists() const;
    // The step under a vertical offset, rounded down (a boundary belongs to the later step); none
    // outside 0:00 … 23:59.
    std::optional<QDateTime> timeAt(double y) const;
    int calendarEndMinutes() const;
    bool fitsInVisibleDay(const QDateTime& t) const;
    bool isWithinThisDay(const QPointF& p) const;
    DateTimeRange slotAt(const QDateTime& t) const;

    std::vector<DateTimeRange> rangesOfType(CalendarEntryType type) const;
    // A patient appointment or a confirmed slot overlaps; the dragged slot's own place is skipped.
    bool overlapsBlocking(const QDateTime& t, const std::optional<DateTimeRange>& dragIgnore = std::nullopt) const;
    // Blocked ranges per therapist id; an entry without therapist counts for the main therapist.
    BlockedMap blockedByTherapist() const;
    // Every therapist of the column is blocked during the slot.
    bool overlapsTherapistBlocked(const QDateTime& t) const;
    bool isHardBlocked(const QDateTime& t, const std::optional<DateTimeRange>& dragIgnore = std::nullopt) const;
    // Wholly inside an availability window, or failing that inside a suggestion.
    bool isInsideAvailable(const QDateTime& t) const;
    // The therapist who would take the slot; none when the column has only one.
    std::optional<Therapist> therapistForSlot(const QDateTime& t) const;
    QString statusText(const QDateTime& t, const std::optional<DateTimeRange>& dragIgnore = std::nullopt) const;

    // Ghosts span the column; their top follows the slot's start, their height its length less 2 px.
    double ghostTop(const QDateTime& t) const;
    double ghostHeight() const;
    // The status bubble sits 2 px below the ghost; 0 without a time.
    double bubbleOffset(const std::optional<QDateTime>& t) const;
};

// ---- Backgrounds

struct SplitRanges {
    std::vector<DateTimeRange> free;
    std::vector<DateTimeRange> own;
};
// Each range with every cut taken out, the remaining parts in input order. Touching ranges do not overlap.
std::vector<DateTimeRange> subtractRanges(const std::vector<DateTimeRange>& ranges, const std::vector<DateTimeRange>& cuts);
// One therapist's free and own time of the day from startHour to 23:59:59. Entries without therapist,
// or of a therapist outside `ordered`, belong to the main therapist (ordered's first).
SplitRanges splitDayRanges(const std::vector<PreviewEvent>& events, const Therapist& therapist,
                           const std::vector<Therapist>& ordered, int startHour, const QDate& date);
// Each minute to the first therapist in priority order who has it as free or own time.
std::vector<std::pair<qint64, SplitRanges>> splitDayRangesPerTherapist(const std::vector<PreviewEvent>& events,
                                                                       const std::vector<Therapist>& ordered,
                                                                       int startHour, const QDate& date);
// All free ranges of the split, then all own ranges.
std::vector<DateTimeRange> coloredRanges(const std::vector<std::pair<qint64, SplitRanges>>& split);
// Some range covers the minute of day: start minute ≤ minute < end minute.
bool isColoredAtMinute(const std::vector<DateTimeRange>& ranges, int minute);

// Where a neighbouring column lies: a day offset (−1, 0, +1) and the column index there.
struct NeighbourColumn {
    int dayOffset = 0;
    int columnIndex = 0;
};
NeighbourColumn neighbourColumn(bool left, int columnIndex, int columnCount);

enum class Corner { topLeft, topRight, bottomLeft, bottomRight };

// One painted shape of a background, in paint order: a box over the column's width with its rounded
// corners, or an 8 × 6 px concave fillet at one edge (the area outside a rounded corner).
struct BackgroundShape {
    enum class Kind { box, concave };
    Kind kind = Kind::box;
    QRectF rect;
    QColor color;
    // box: which corners are rounded (8 px).
    bool roundTopLeft = false, roundTopRight = false, roundBottomLeft = false, roundBottomRight = false;
    // concave: the corner whose rounding is cut away.
    Corner cutCorner = Corner::topLeft;
    friend bool operator==(const BackgroundShape&, const BackgroundShape&) = default;
};

struct BackgroundInputs {
    const FinderColumn* column = nullptr;
    int columnIndex = 0;
    int columnCount = 1;
    bool showWeekends = false;
    // The neighbours' coloured ranges.
    std::vector<DateTimeRange> left;
    std::vector<DateTimeRange> right;
};
// The column's background: for each therapist of the split in priority order, its free ranges light
// (alpha 30), then its own ranges strong (alpha 120); rounded outer corners and concave joins where a
// neighbour continues. Nothing on a holiday.
std::vector<BackgroundShape> buildBackgrounds(const BackgroundInputs& in);

// The therapist palette colour with an alpha.
QColor therapistColor(const Therapist& t, int alpha = 255);

}  // namespace halvex::finder
