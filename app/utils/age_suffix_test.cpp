#include "utils/age_suffix.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(AgeSuffixTest, WholeYearsAndTheirText) {
    const QDate today(2026, 3, 13);
    struct Case {
        QDate birth;
        QString suffix;
    };
    const Case cases[] = {
        {QDate(1990, 3, 13), u" (36 Jahre)"_qs},  // birthday today counts
        {QDate(1990, 3, 14), u" (35 Jahre)"_qs},  // tomorrow: not yet
        {QDate(1990, 2, 28), u" (36 Jahre)"_qs},  // earlier month
        {QDate(1990, 4, 1), u" (35 Jahre)"_qs},   // later month
        {QDate(2025, 3, 13), u" (1 Jahr)"_qs},
        {QDate(2025, 3, 14), u" (0 Jahre)"_qs},
        {QDate(2026, 3, 13), u" (0 Jahre)"_qs},
        {QDate(2026, 3, 14), QString()},  // in the future
        {QDate(), QString()},
    };
    for (const Case& c : cases) EXPECT_EQ(ageSuffix(c.birth, today), c.suffix) << c.birth.toString(Qt::ISODate).toStdString();
}

TEST(AgeSuffixTest, LeapDayBirthdays) {
    const QDate leap(2000, 2, 29);
    EXPECT_EQ(ageSuffix(leap, QDate(2025, 2, 28)), u" (24 Jahre)"_qs);
    EXPECT_EQ(ageSuffix(leap, QDate(2025, 3, 1)), u" (25 Jahre)"_qs);
    EXPECT_FALSE(isBirthdayOn(leap, QDate(2025, 2, 28)));
    EXPECT_FALSE(isBirthdayOn(leap, QDate(2025, 3, 1)));
    EXPECT_TRUE(isBirthdayOn(leap, QDate(2028, 2, 29)));
    EXPECT_TRUE(isBirthdayOn(QDate(1980, 7, 4), QDate(2026, 7, 4)));
    EXPECT_FALSE(isBirthdayOn(QDate(1980, 7, 4), QDate(2026, 7, 5)));
}

}  // namespace
}  // namespace halvex
