#include "ui/shared/views/date_picking.h"

#include "core/clock.h"
#include "ui/shared/views/dialog_host.h"
#include "utils/age_suffix.h"

#include <QLocale>
#include <QRegularExpression>

namespace halvex {

namespace date_picking {

namespace {
const QLocale& german() {
    static const QLocale locale(QLocale::German, QLocale::Germany);
    return locale;
}
}  // namespace

QDate startDate(const std::optional<QDate>& value, bool isBirthday, const QDateTime& now) {
    if (value && value->isValid()) return *value;
    return isBirthday ? now.addDays(-kBirthdayStartDaysBack).date() : now.date();
}

QVariantList monthCells(int year, int month) {
    const QDate first(year, month, 1);
    if (!first.isValid()) return {};
    QVariantList cells;
    for (int i = 1; i < first.dayOfWeek(); ++i) cells.append(0);
    for (int d = 0; d < first.daysInMonth(); ++d) cells.append(qint64(first.addDays(d).toJulianDay()));
    while (cells.size() % 7 != 0) cells.append(0);
    return cells;
}

TypedDate parseTypedDate(const QString& text, const QDate& first, const QDate& last, const QString& beforeFirst) {
    static const QRegularExpression pattern(uR"(^\s*(\d{1,2})\.(\d{1,2})\.(\d{4})\s*$)"_qs);
    const auto m = pattern.match(text);
    if (!m.hasMatch()) return {.date = {}, .error = u"Ungültiges Format."_qs};
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // Written right, but no day of the calendar (31.02., 00.01., month 13).
    if (!date.isValid()) return {.date = {}, .error = u"Dieses Datum gibt es nicht."_qs};
    if (date < first && !beforeFirst.isEmpty()) return {.date = {}, .error = beforeFirst};
    if (date < first || date > last) return {.date = {}, .error = u"Außerhalb des Zeitraums."_qs};
    return {.date = date, .error = {}};
}

QString readText(const std::optional<QDate>& value, bool isBirthday, const QDate& today) {
    if (!value || !value->isValid()) return u"-"_qs;
    QString text = value->toString(u"dd.MM.yyyy"_qs);
    if (isBirthday) text += ageSuffix(*value, today);
    return text;
}

QDate clampDate(const QDate& date, const QDate& first, const QDate& last) {
    if (date < first) return first;
    if (date > last) return last;
    return date;
}

}  // namespace date_picking

namespace {

std::optional<QDate> dateOf(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    QDate d;
    if (value.metaType().id() == QMetaType::QDate) d = value.toDate();
    else if (value.canConvert<QDateTime>()) d = value.toDateTime().toLocalTime().date();
    if (!d.isValid()) return std::nullopt;
    return d;
}

QDate todayDate() { return Clock::now().toQDateTime().toLocalTime().date(); }

}  // namespace

int DatePicking::today() const { return int(todayDate().toJulianDay()); }

int DatePicking::dayOf(const QVariant& value) const {
    const auto d = dateOf(value);
    return d ? int(d->toJulianDay()) : 0;
}

QDateTime DatePicking::atDay(int day) const {
    return QDate::fromJulianDay(day).startOfDay();
}

int DatePicking::dayFor(int year, int month, int dayOfMonth) const {
    const QDate first(year, month, 1);
    if (!first.isValid()) return 0;
    return int(QDate(year, month, qBound(1, dayOfMonth, first.daysInMonth())).toJulianDay());
}

int DatePicking::clamp(int day, int first, int last) const { return qBound(first, day, last); }

int DatePicking::startDay(const QVariant& value, bool isBirthday) const {
    const QDateTime now = Clock::now().toQDateTime().toLocalTime();
    return int(date_picking::startDate(dateOf(value), isBirthday, now).toJulianDay());
}

QString DatePicking::monthTitle(int year, int month) const {
    return QLocale(QLocale::German, QLocale::Germany).standaloneMonthName(month) + u' ' + QString::number(year);
}

QString DatePicking::headerText(int day) const {
    const QDate d = QDate::fromJulianDay(day);
    return QLocale(QLocale::German, QLocale::Germany).toString(d, u"ddd, d. MMM"_qs);
}

QStringList DatePicking::weekdayLetters() const { return {u"M"_qs, u"D"_qs, u"M"_qs, u"D"_qs, u"F"_qs, u"S"_qs, u"S"_qs}; }

QString DatePicking::formatDay(int day) const {
    return day > 0 ? QDate::fromJulianDay(day).toString(u"dd.MM.yyyy"_qs) : QString();
}

QVariantMap DatePicking::parseTyped(const QString& text, int first, int last, const QString& beforeFirst) const {
    const auto r =
        date_picking::parseTypedDate(text, QDate::fromJulianDay(first), QDate::fromJulianDay(last), beforeFirst);
    return {{u"day"_qs, r.date.isValid() ? qint64(r.date.toJulianDay()) : qint64(0)}, {u"error"_qs, r.error}};
}

QString DatePicking::readText(const QVariant& value, bool isBirthday) const {
    return date_picking::readText(dateOf(value), isBirthday, todayDate());
}

bool DatePicking::isBirthdayToday(const QVariant& value) const {
    const auto d = dateOf(value);
    return d && isBirthdayOn(*d, todayDate());
}

QCoro::Task<std::optional<QDate>> showThemedDatePicker(QDate initialDate, QDate firstDate, QDate lastDate) {
    if (!initialDate.isValid()) initialDate = todayDate();
    const QDate start = date_picking::clampDate(initialDate, firstDate, lastDate);
    const DialogResult r = co_await DialogHost::shared().show(
        u"ThemedDatePickerDialog"_qs, {{u"initialDay"_qs, qint64(start.toJulianDay())},
                                       {u"firstDay"_qs, qint64(firstDate.toJulianDay())},
                                       {u"lastDay"_qs, qint64(lastDate.toJulianDay())},
                                       {u"startInYearView"_qs, false}});
    if (!r || !r->isValid()) co_return std::nullopt;
    const qint64 day = r->toLongLong();
    if (day <= 0) co_return std::nullopt;
    co_return QDate::fromJulianDay(day);
}

}  // namespace halvex
