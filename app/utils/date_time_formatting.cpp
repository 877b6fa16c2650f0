/*
 * Builds German texts from date-times and answers calendar questions about them. Patterns made of
 * digits go through QDateTime's own toString, patterns with weekday or month names through
 * germanLocale, so that the names do not depend on the system language. Whatever depends on the
 * current moment reads it through localNow and so through Clock, which lets a fixed clock govern
 * all of it. The calendar helpers count in calendar dates, whereas formatDuration between two
 * date-times counts elapsed time.
 */
#include "utils/date_time_formatting.h"

#include "core/clock.h"
#include "core/timestamp.h"

#include <algorithm>

namespace halvex {

namespace {

// For patterns without names only: no locale is passed here, so "ddd" or "MMMM" would not be
// certain to come out in German.
QString digits(const QDateTime& dt, const QString& pattern) { return dt.toString(pattern); }

QString german(const QDateTime& dt, const QString& pattern) { return germanLocale().toString(dt, pattern); }

QDateTime localNow() { return Clock::now().toQDateTime(); }

}  // namespace

QLocale germanLocale() { return QLocale(QLocale::German, QLocale::Germany); }

QString DateTimeFormatting::formattedDate(const QDateTime& dt) { return digits(dt, u"dd.MM.yyyy"_qs); }
QString DateTimeFormatting::formattedTime(const QDateTime& dt) { return digits(dt, u"HH:mm"_qs); }
QString DateTimeFormatting::formattedDateTime(const QDateTime& dt) { return digits(dt, u"dd.MM.yyyy HH:mm"_qs); }
QString DateTimeFormatting::formattedShortDate(const QDateTime& dt) { return digits(dt, u"dd.MM."_qs); }
QString DateTimeFormatting::formattedTimeShort(const QDateTime& dt) { return digits(dt, u"HH"_qs); }
QString DateTimeFormatting::formattedTimeCompact(const QDateTime& dt) {
    return digits(dt, dt.time().minute() == 0 ? u"H"_qs : u"H:mm"_qs);
}
QString DateTimeFormatting::formattedDayOfMonth(const QDateTime& dt) { return digits(dt, u"d"_qs); }
QString DateTimeFormatting::formattedFullWeekday(const QDateTime& dt) { return german(dt, u"dddd"_qs); }
// The abbreviation brings its own dot from the locale data: "Mi." becomes "MI.".
QString DateTimeFormatting::formattedShortWeekday(const QDateTime& dt) { return german(dt, u"ddd"_qs).toUpper(); }
QString DateTimeFormatting::formattedDateLong(const QDateTime& dt) { return german(dt, u"d. MMMM yyyy"_qs); }
QString DateTimeFormatting::formattedMonthAndYear(const QDateTime& dt) { return german(dt, u"MMMM yyyy"_qs); }
QString DateTimeFormatting::formattedMonthShort(const QDateTime& dt) { return german(dt, u"MMM"_qs); }
QString DateTimeFormatting::formattedWeekdayWithDateTime(const QDateTime& dt) {
    return german(dt, u"ddd, dd.MM. HH:mm"_qs);
}
QString DateTimeFormatting::formattedShortWeekdayWithDateTime(const QDateTime& dt) {
    return german(dt, u"ddd, dd.MM. HH:mm"_qs);
}

QString TimeOfDayFormatting::formattedTime(int hour, int minute) {
    return u"%1:%2"_qs.arg(hour, 2, 10, QChar(u'0')).arg(minute, 2, 10, QChar(u'0'));
}

QString formattedWeekDayLong(int weekdayIndex) {
    // 1 January 2024 was a Monday, so adding the index gives a date with the wanted weekday.
    return germanLocale().toString(QDate(2024, 1, 1).addDays(weekdayIndex), u"dddd"_qs);
}

QString weekdayShortName(const QLocale& locale, int weekdayIndex) {
    return locale.toString(QDate(2024, 1, 1).addDays(weekdayIndex), u"ddd"_qs).toUpper();
}

namespace {

// Both arguments describe the whole duration: totalMinutes is not the remainder, which is taken
// here. 605 minutes arrive as 10 and 605 and give "10 Std. 5 Min.".
QString durationText(qint64 hours, qint64 totalMinutes) {
    const qint64 rest = floorMod(totalMinutes, 60);
    if (hours < 1) return QString::number(rest) + u" Min."_qs;
    if (rest == 0) return QString::number(hours) + u" Std."_qs;
    return QString::number(hours) + u" Std. "_qs + QString::number(rest) + u" Min."_qs;
}

}  // namespace

QString formatDuration(const QDateTime& start, const QDateTime& end) {
    const qint64 ms = start.msecsTo(end);
    // C++ division cuts toward zero.
    return durationText(ms / 3'600'000, ms / 60'000);
}

QString formatDuration(qint64 minutes) { return durationText(minutes / 60, minutes); }

// Each date is read in its own date-time's zone; nothing is converted before the comparison.
bool isSameDayAs(const QDateTime& a, const QDateTime& b) { return a.date() == b.date(); }

bool isToday(const QDateTime& dt) { return isSameDayAs(dt, localNow()); }

bool isWeekend() { return localNow().date().dayOfWeek() >= 6; }

QDateTime monthsAgoClamped(const QDateTime& dt, int months) {
    const QDate d = dt.date();
    // Counts months from year 0 with January as 0, so going back over a year's start needs no
    // special case: January 2025 less 1 is 24299, which splits into year 2024 and rest 11,
    // December.
    const qint64 m = qint64(d.year()) * 12 + (d.month() - 1) - months;
    const int year = int(floorDiv(m, 12));
    const int month = int(floorMod(m, 12)) + 1;
    // 31 March 2024 less one month becomes 29 February; without the limit the date would be
    // invalid.
    const int day = std::min(d.day(), QDate(year, month, 1).daysInMonth());
    return QDate(year, month, day).startOfDay();
}

QDateTime nowOrMonday() {
    const QDateTime now = localNow();
    const int dow = now.date().dayOfWeek();
    if (dow < 6) return now;
    // Qt numbers Saturday 6 and Sunday 7.
    const QDate monday = now.date().addDays(dow == 6 ? 2 : 1);
    // Put together from date and wall-clock time, so a clock change during the weekend does not
    // shift the hour. Seconds are dropped here, but kept when now is returned unchanged.
    return QDateTime(monday, QTime(now.time().hour(), now.time().minute()));
}

int getIsoWeekNumber(const QDate& date) {
    // An ISO week belongs to the year that holds its Thursday. For Friday, 1 January 2021, that is
    // 31 December 2020, 365 days after 1 January 2020: 365 / 7 + 1 = 53.
    const QDate thursday = date.addDays(4 - date.dayOfWeek());
    return int(QDate(thursday.year(), 1, 1).daysTo(thursday) / 7) + 1;
}

int getIsoWeekNumber(const QDateTime& dt) { return getIsoWeekNumber(dt.date()); }

}  // namespace halvex
