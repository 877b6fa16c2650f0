#pragma once

#include "core/date_time_range.h"
#include "core/timestamp.h"
#include "data/database/converters.h"

#include <QDate>
#include <QTime>

#include <vector>

namespace halvex {

// Wall-clock helpers of the scheduling rules. Days are calendar days: the next day of a date is
// its year, month and day + 1, so a day with a clock change is 23 or 25 hours long.

// The calendar date of an instant in local time.
inline QDate localDate(const Timestamp& t) { return t.toLocal().date(); }

// Local 00:00 of a date.
inline Timestamp localMidnight(const QDate& d) { return Timestamp::localMidnight(d); }

// Local 23:59:59.999 of a date.
inline Timestamp localEndOfDay(const QDate& d) { return Timestamp::localFromParts(d, QTime(23, 59, 59, 999)); }

// A time of day on a date in local time; hours past 23 run into the following days.
inline Timestamp localAt(const QDate& d, const db::TimeOfDay& t) {
    const int minutes = t.hour * 60 + t.minute;
    const int days = minutes >= 0 ? minutes / 1440 : -((-minutes + 1439) / 1440);
    const int rest = minutes - days * 1440;
    return Timestamp::localFromParts(d.addDays(days), QTime(rest / 60, rest % 60));
}

constexpr qint64 kMicrosPerMinute = 60LL * 1000 * 1000;

inline Timestamp addMinutes(const Timestamp& t, qint64 minutes) { return t.addMicros(minutes * kMicrosPerMinute); }

// The elapsed whole minutes between two instants, rounded toward zero.
inline qint64 wholeMinutesBetween(const Timestamp& from, const Timestamp& to) {
    return (to.micros() - from.micros()) / kMicrosPerMinute;
}
inline qint64 wholeMinutes(const DateTimeRange& r) { return wholeMinutesBetween(r.start, r.end); }

// Ranges overlap when each starts before the other ends; touching ranges do not.
inline bool rangesOverlap(const DateTimeRange& a, const DateTimeRange& b) { return a.start < b.end && b.start < a.end; }

// The outer range starts no later and ends no earlier than the inner one.
inline bool rangeCovers(const DateTimeRange& outer, const DateTimeRange& inner) {
    return outer.start <= inner.start && outer.end >= inner.end;
}

// The calendar days of a span (and one day either side) with their local midnights, so that the
// date of an instant and the times on a day are looked up instead of converted. Outside the span it
// converts as the free functions above do.
class LocalDays {
public:
    LocalDays(const Timestamp& from, const Timestamp& to);

    QDate dateOf(const Timestamp& t) const;
    Timestamp midnight(const QDate& d) const;
    Timestamp endOfDay(const QDate& d) const;
    Timestamp at(const QDate& d, const db::TimeOfDay& t) const;

private:
    qint64 indexOf(const QDate& d) const;  // -1 outside the table

    QDate m_first;
    std::vector<Timestamp> m_midnights;  // one more than days
    std::vector<char> m_plain;           // 24 hours long: no clock change that day
};

}  // namespace halvex
