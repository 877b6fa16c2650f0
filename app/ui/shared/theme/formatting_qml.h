/*
 * Declares a stateless QObject through which QML gets ready-made display texts, plus a week number
 * and a check for today. The QML engine creates the singleton itself, which works because the
 * class can be constructed without arguments. Q_INVOKABLE is what makes a method callable from
 * QML.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>

namespace halvex {

// The German date, time and name texts for QML (singleton DateTimeFormatting).
class DateTimeFormattingQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DateTimeFormatting)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString formattedDate(const QDateTime& dt) const;
    Q_INVOKABLE QString formattedTime(const QDateTime& dt) const;
    Q_INVOKABLE QString formattedDateTime(const QDateTime& dt) const;
    Q_INVOKABLE QString formattedShortDate(const QDateTime& dt) const;
    Q_INVOKABLE QString formattedTimeShort(const QDateTime& dt) const;
    Q_INVOKABLE QString formattedTimeCompact(const QDateTime& dt) const;
    Q_INVOKABLE QString formattedDayOfMonth(const QDateTime& dt) const;
    Q_INVOKABLE QString formattedFullWeekday(const QDateTime& dt) const;
    Q_INVOKABLE QString formattedShortWeekday(const QDateTime& dt) const;
    Q_INVOKABLE QString formattedDateLong(const QDateTime& dt) const;
    Q_INVOKABLE QString formattedMonthAndYear(const QDateTime& dt) const;
    Q_INVOKABLE QString formattedMonthShort(const QDateTime& dt) const;
    Q_INVOKABLE QString formattedWeekdayWithDateTime(const QDateTime& dt) const;
    Q_INVOKABLE QString formattedShortWeekdayWithDateTime(const QDateTime& dt) const;
    // Takes a bare hour and minute, so a caller with no date need not make up a QDateTime.
    Q_INVOKABLE QString formattedTimeOfDay(int hour, int minute) const;
    Q_INVOKABLE QString formattedWeekDayLong(int weekdayIndex) const;
    Q_INVOKABLE QString weekdayShortName(int weekdayIndex) const;
    Q_INVOKABLE QString formatDuration(const QDateTime& start, const QDateTime& end) const;
    // Has its own name instead of overloading formatDuration, so a QML call with one number cannot
    // be matched against the form with two dates.
    Q_INVOKABLE QString formatDurationMinutes(int minutes) const;
    Q_INVOKABLE QString possessiveName(const QString& name) const;
    Q_INVOKABLE int isoWeekNumber(const QDateTime& dt) const;
    Q_INVOKABLE bool isToday(const QDateTime& dt) const;
};

}  // namespace halvex
