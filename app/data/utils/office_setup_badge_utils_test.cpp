/*
 * Checks the badge rules against a fixed reference time instead of the running clock. Each table
 * row becomes a record through withStatuses, and that record goes through both the pending test
 * and the issue count. The absent record is checked separately after the table.
 */
#include "data/utils/office_setup_badge_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace halvex {
namespace {

const Timestamp kNow = Timestamp::utcFromParts(QDate(2026, 3, 20), QTime(12, 0));

// Places the start relative to kNow: 47 becomes 169,200,000,000 microseconds before it, a negative
// number lies after it, and nullopt leaves the start unset.
Office withStatuses(std::optional<QString> bank, std::optional<QString> domain, std::optional<qint64> startedHoursAgo) {
    Office o;
    o.id = 1;
    o.bankConnectionStatus = std::move(bank);
    o.emailDomainStatus = std::move(domain);
    if (startedHoursAgo) o.bankConnectionStartedAt = Timestamp::fromMicros(kNow.micros() - *startedHoursAgo * 3600LL * 1000000, true);
    return o;
}

TEST(OfficeSetupBadgeUtilsTest, StatusesCompareExactlyAndAPendingStartCountsFor48Hours) {
    struct Case {
        std::optional<QString> bank, domain;
        std::optional<qint64> startedHoursAgo;
        bool pending;
        int issues;
    };
    // The rows with 47, 48 and 49 hours bracket the limit, which is itself outside. Case and a
    // leading blank make a status differ, so "Connected" and " connected" give two issues.
    const std::vector<Case> cases{
        {u"connected"_qs, u"connected"_qs, std::nullopt, false, 0},
        {std::nullopt, std::nullopt, std::nullopt, false, 2},
        {u"Connected"_qs, u" connected"_qs, std::nullopt, false, 2},
        {u"pending"_qs, u"connected"_qs, 47, true, 1},
        {u"pending"_qs, u"connected"_qs, 48, false, 1},
        {u"pending"_qs, u"connected"_qs, 49, false, 1},
        {u"pending"_qs, u"connected"_qs, -5, true, 1},  // a start in the future
        {u"pending"_qs, u"connected"_qs, std::nullopt, false, 1},
        {u"Pending"_qs, u"connected"_qs, 1, false, 1},
        {u"error"_qs, u"pending"_qs, 1, false, 2},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Office o = withStatuses(cases[i].bank, cases[i].domain, cases[i].startedHoursAgo);
        EXPECT_EQ(isBankConnectionPending(o, kNow), cases[i].pending) << "case " << i;
        EXPECT_EQ(officeSetupIssueCount(o), cases[i].issues) << "case " << i;
    }
    // Without a record there is nothing to set up, so no check may report an issue.
    EXPECT_FALSE(isBankConnectionPending(std::nullopt, kNow));
    EXPECT_EQ(officeSetupIssueCount(std::nullopt), 0);
    EXPECT_FALSE(officeBankNeedsConnection(std::nullopt));
    EXPECT_FALSE(officeEmailDomainNeedsConnection(std::nullopt));
}

}  // namespace
}  // namespace halvex
