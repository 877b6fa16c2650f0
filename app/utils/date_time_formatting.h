#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

namespace halvex {

// German texts of a date-time by fixed patterns. Patterns without names use digits and
// separators only; names of weekdays and months come from the German locale data.
struct DateTimeFormatting {
    static QString formattedDate(const QDateTime& dt);                      // 05.03.2025
    static QString formattedTime(const QDateTime& dt);                      // 08:05
    static QString formattedDateTime(const QDateTime& dt);                  // 05.03.2025 08:05
    static QString formattedShortDate(const QDateTime& dt);                 // 05.03.
    static QString formattedTimeShort(const QDateTime& dt);                 // 08
    static QString formattedTimeCompact(const QDateTime& dt);               // 8 or 8:05
    static QString formattedDayOfMonth(const QDateTime& dt);                // 5
    static QString formattedFullWeekday(const QDateTime& dt);               // Mittwoch
    static QString formattedShortWeekday(const QDateTime& dt);              // MI.
    static QString formattedDateLong(const QDateTime& dt);                  // 5. März 2025
    static QString formattedMonthAndYear(const QDateTime& dt);              // März 2025
    static QString formattedMonthShort(const QDateTime& dt);                // Jan., März, Sept.
    static QString formattedWeekdayWithDateTime(const QDateTime& dt);       // Mi., 05.03. 08:05
    static QString formattedShortWeekdayWithDateTime(const QDateTime& dt);  // Mi., 05.03. 08:05
};

struct TimeOfDayFormatting {
    // Hour and minute, two digits each, joined by ":".
    static QString formattedTime(int hour, int minute);
    static QString formattedTime(const QTime& t) { return formattedTime(t.hour(), t.minute()); }
};

// The German locale of every displayed date.
QLocale germanLocale();

// Full German weekday name of index 0 (Monday) … 6 (Sunday).
QString formattedWeekDayLong(int weekdayIndex);
// Abbreviated weekday name of index 0 (Monday) … 6 in the given locale, upper-cased.
QString weekdayShortName(const QLocale& locale, int weekdayIndex);

// "45 Min.", "2 Std.", "1 Std. 30 Min."
QString formatDuration(const QDateTime& start, const QDateTime& end);
QString formatDuration(qint64 minutes);

bool isSameDayAs(const QDateTime& a, const QDateTime& b);
bool isToday(const QDateTime& dt);
// The current local day is a Saturday or a Sunday.
bool isWeekend();

// The date n months before dt, its day limited to the last day of the target month, at local midnight.
QDateTime monthsAgoClamped(const QDateTime& dt, int months);
// On a Saturday or Sunday the following Monday at the current hour and minute; else now.
QDateTime nowOrMonday();
// The ISO-8601 week number of dt's calendar date.
int getIsoWeekNumber(const QDateTime& dt);
int getIsoWeekNumber(const QDate& date);

}  // namespace halvex
