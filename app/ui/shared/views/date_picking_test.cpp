#include "ui/shared/views/date_picking.h"

#include "ui/shared/views/dialog_host.h"

#include "core/clock.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/test_util.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <memory>

namespace halvex {
namespace {

using namespace date_picking;

TEST(DatePickingTest, StartDate) {
    const QDateTime now(QDate(2026, 3, 13), QTime(10, 30));
    EXPECT_EQ(startDate(std::nullopt, false, now), QDate(2026, 3, 13));
    EXPECT_EQ(startDate(std::nullopt, true, now), QDate(2026, 3, 13).addDays(-12775));
    EXPECT_EQ(startDate(std::nullopt, true, now), QDate(1991, 3, 22));
    EXPECT_EQ(startDate(QDate(1970, 5, 1), true, now), QDate(1970, 5, 1));
}

TEST(DatePickingTest, MonthGridStartsOnMonday) {
    struct Case {
        int year, month;
        int leadingBlanks, cells;
    };
    const Case cases[] = {
        {2026, 3, 6, 42},  // 1 March 2026 is a Sunday
        {2026, 6, 0, 35},  // 1 June 2026 is a Monday
        {2021, 2, 0, 28},  // four whole weeks
        {2024, 2, 3, 35},  // leap year: 29 days from a Thursday
    };
    for (const Case& c : cases) {
        const QVariantList cells = monthCells(c.year, c.month);
        ASSERT_EQ(cells.size(), c.cells) << c.year << "-" << c.month;
        for (int i = 0; i < c.leadingBlanks; ++i) EXPECT_EQ(cells[i].toLongLong(), 0);
        EXPECT_EQ(cells[c.leadingBlanks].toLongLong(), QDate(c.year, c.month, 1).toJulianDay());
    }
}

TEST(DatePickingTest, TypedDates) {
    const QDate first(1900, 1, 1), last(2026, 3, 13);
    struct Case {
        const char* text;
        QDate date;
        const char* error;
    };
    const Case cases[] = {
        {"13.03.2026", QDate(2026, 3, 13), ""},
        {" 1.3.1990 ", QDate(1990, 3, 1), ""},
        {"01.01.1900", QDate(1900, 1, 1), ""},
        {"14.03.2026", {}, "Außerhalb des Zeitraums."},
        {"31.12.1899", {}, "Außerhalb des Zeitraums."},
        {"29.02.2025", {}, "Dieses Datum gibt es nicht."},
        {"31.02.2027", {}, "Dieses Datum gibt es nicht."},
        {"10.13.2020", {}, "Dieses Datum gibt es nicht."},
        {"2026-03-13", {}, "Ungültiges Format."},
        {"13.03.26", {}, "Ungültiges Format."},
        {"", {}, "Ungültiges Format."},
    };
    for (const Case& c : cases) {
        const TypedDate r = parseTypedDate(QString::fromUtf8(c.text), first, last);
        EXPECT_EQ(r.date, c.date) << c.text;
        EXPECT_EQ(r.error, QString::fromUtf8(c.error)) << c.text;
    }
    // What the earliest day stands for names a day before it; a day after the last stays general.
    const QString beforeStart = u"Das Ende darf nicht vor dem Beginn (14.02.2028) liegen."_qs;
    EXPECT_EQ(parseTypedDate(u"10.02.2028"_qs, QDate(2028, 2, 14), QDate(2030, 1, 1), beforeStart).error, beforeStart);
    EXPECT_EQ(parseTypedDate(u"02.01.2030"_qs, QDate(2028, 2, 14), QDate(2030, 1, 1), beforeStart).error,
              u"Außerhalb des Zeitraums."_qs);
    EXPECT_EQ(parseTypedDate(u"14.02.2028"_qs, QDate(2028, 2, 14), QDate(2030, 1, 1), beforeStart).date, QDate(2028, 2, 14));
}

TEST(DatePickingTest, ReadText) {
    const QDate today(2026, 3, 13);
    EXPECT_EQ(readText(std::nullopt, true, today), u"-"_qs);
    EXPECT_EQ(readText(QDate(1990, 3, 14), true, today), u"14.03.1990 (35 Jahre)"_qs);
    EXPECT_EQ(readText(QDate(1990, 3, 14), false, today), u"14.03.1990"_qs);
    EXPECT_EQ(readText(QDate(2027, 1, 1), true, today), u"01.01.2027"_qs);  // no age for the future
}

// The themed picker opened from C++ in a real window with the dialog layer.
class ThemedDatePickerTest : public test::DialogWindowTest {};

TEST_F(ThemedDatePickerTest, ReachesYear2100AndClampsItsStart) {
    auto picked = showThemedDatePicker(QDate(2150, 6, 1));
    QQuickItem* view = topView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->property("lastDay").toLongLong(), QDate(2100, 1, 1).toJulianDay());
    EXPECT_EQ(view->property("selectedDay").toLongLong(), QDate(2100, 1, 1).toJulianDay());
    EXPECT_EQ(view->property("calendarView").toString(), u"day"_qs);
    view->property("input").value<QObject*>()->setProperty("text", u"24.12.2099"_qs);
    QMetaObject::invokeMethod(view, "confirm");
    EXPECT_EQ(test::await(std::move(picked)), std::optional<QDate>(QDate(2099, 12, 24)));
}

TEST_F(ThemedDatePickerTest, CancelAndLimitsOfTheCaller) {
    auto cancelled = showThemedDatePicker(QDate(2026, 3, 13));
    ASSERT_TRUE(topView());
    QMetaObject::invokeMethod(topView(), "cancel");
    EXPECT_EQ(test::await(std::move(cancelled)), std::nullopt);

    auto limited = showThemedDatePicker(QDate(2026, 3, 13), QDate(2026, 1, 1), QDate(2026, 12, 31));
    QQuickItem* view = topView();
    ASSERT_TRUE(view);
    view->property("input").value<QObject*>()->setProperty("text", u"01.01.2027"_qs);
    QMetaObject::invokeMethod(view, "confirm");
    EXPECT_EQ(view->property("errorText").toString(), u"Außerhalb des Zeitraums."_qs);
    EXPECT_TRUE(DialogHost::shared().dismissTop());
    EXPECT_EQ(test::await(std::move(limited)), std::nullopt);
}

}  // namespace
}  // namespace halvex
