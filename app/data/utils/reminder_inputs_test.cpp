/*
 * Feeds the same typed texts to the parse and the message functions and checks that values and
 * refusals fit together.
 */
#include "data/utils/reminder_inputs.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(ReminderInputsTest, DaysAndFeeAreReadAndCheckedAsTyped) {
    struct Case {
        const char16_t* text;
        qint64 days;  // with the fallback 14
        bool daysRefused;
        qint64 cents;
        bool feeRefused;
    };
    // One text can suit one field and not the other: "7,5" is no whole number of days, so the
    // fallback 14 applies with a message, but as a fee it is 750 cents. The empty text gives 14
    // and 0 without a message.
    const std::vector<Case> cases{
        {u"0", 0, false, 0, false},       {u"21", 21, false, 2100, false}, {u" 7 ", 7, false, 700, false},
        {u"", 14, false, 0, false},       {u"-5", 14, true, 0, true},      {u"-5x", 14, true, 0, true},
        {u"abc", 14, true, 0, true},      {u"7,5", 14, true, 750, false},  {u"0,5", 14, true, 50, false},
    };
    for (const Case& c : cases) {
        const QString t = QString::fromUtf16(c.text);
        EXPECT_EQ(parseReminderDays(t, 14), c.days) << t.toStdString();
        EXPECT_EQ(reminderDaysIssue(t).has_value(), c.daysRefused) << t.toStdString();
        EXPECT_EQ(parseDunningFeeCents(t), c.cents) << t.toStdString();
        EXPECT_EQ(dunningFeeIssue(t).has_value(), c.feeRefused) << t.toStdString();
    }
    EXPECT_EQ(dunningFeeIssue(u"-5x"_qs), u"Ungültiger Betrag"_qs);
}

}  // namespace
}  // namespace halvex
