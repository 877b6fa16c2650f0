#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <optional>


namespace halvex {

// The calendar rules of the date field and the date-picker dialog. Days travel between QML and
// C++ as Julian day numbers (0: none), which avoids time-zone shifts of JavaScript dates.
namespace date_picking {

inline constexpr int kBirthdayStartDaysBack = 12775;  // 35 years of 365 days
inline QDate earliestFieldDate() { return QDate(1900, 1, 1); }
inline QDate latestPickerDate() { return QDate(2100, 1, 1); }

// Where the picker starts without a value: 12,775 days before now for a birth date, else today.
QDate startDate(const std::optional<QDate>& value, bool isBirthday, const QDateTime& now);
// Monday-first month grid: the month's days as Julian day numbers, 0 for the blank cells before
// the first and after the last day, in whole weeks.
QVariantList monthCells(int year, int month);
// A typed German date ("13.03.2026", "1.3.2026"): its day, or an error text.
struct TypedDate {
    QDate date;
    QString error;
};
// A date before `first` gets `beforeFirst` when given (what the earliest day stands for), else the
// general "Außerhalb des Zeitraums.".
TypedDate parseTypedDate(const QString& text, const QDate& first, const QDate& last,
                         const QString& beforeFirst = QString());
// "dd.MM.yyyy" and, for a birth date, the age suffix; "-" without a date.
QString readText(const std::optional<QDate>& value, bool isBirthday, const QDate& today);
QDate clampDate(const QDate& date, const QDate& first, const QDate& last);

}  // namespace date_picking

// QML singleton DatePicking.
class DatePicking : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int earliestFieldDay READ earliestFieldDay CONSTANT)
    Q_PROPERTY(int latestPickerDay READ latestPickerDay CONSTANT)
public:
    using QObject::QObject;

    int earliestFieldDay() const { return int(date_picking::earliestFieldDate().toJulianDay()); }
    int latestPickerDay() const { return int(date_picking::latestPickerDate().toJulianDay()); }

    // Today of the application clock.
    Q_INVOKABLE int today() const;
    // The local day of a date-time (a JavaScript Date); 0 for none or an invalid value.
    Q_INVOKABLE int dayOf(const QVariant& value) const;
    // Local midnight of a day.
    Q_INVOKABLE QDateTime atDay(int day) const;
    Q_INVOKABLE int dayFor(int year, int month, int dayOfMonth) const;
    Q_INVOKABLE int year(int day) const { return QDate::fromJulianDay(day).year(); }
    Q_INVOKABLE int month(int day) const { return QDate::fromJulianDay(day).month(); }
    Q_INVOKABLE int dayOfMonth(int day) const { return QDate::fromJulianDay(day).day(); }
    Q_INVOKABLE int clamp(int day, int first, int last) const;
    Q_INVOKABLE int startDay(const QVariant& value, bool isBirthday) const;
    Q_INVOKABLE QVariantList monthCells(int year, int month) const { return date_picking::monthCells(year, month); }
    // "März 2026".
    Q_INVOKABLE QString monthTitle(int year, int month) const;
    // "Fr., 13. März" for the dialog's header.
    Q_INVOKABLE QString headerText(int day) const;
    Q_INVOKABLE QStringList weekdayLetters() const;
    Q_INVOKABLE QString formatDay(int day) const;
    // {day, error}: day 0 with the error text when the text is no date in the range.
    Q_INVOKABLE QVariantMap parseTyped(const QString& text, int first, int last,
                                       const QString& beforeFirst = QString()) const;
    Q_INVOKABLE QString readText(const QVariant& value, bool isBirthday) const;
    Q_INVOKABLE bool isBirthdayToday(const QVariant& value) const;

};

// Opens the themed date picker (German, typed entry first, the day view as calendar) above the
// application's dialog host; none when cancelled or when no host exists. The initial date is
// kept inside the range.
QCoro::Task<std::optional<QDate>> showThemedDatePicker(QDate initialDate, QDate firstDate = QDate(1900, 1, 1),
                                                       QDate lastDate = QDate(2100, 1, 1));

}  // namespace halvex
