/*
 * Checks the grid rules and the choice of the current appointment against tables of inputs and
 * expected results. Many cases sit right on a limit, where a changed comparison shows first. The
 * functions depend on their arguments alone, so no event loop or service is set up.
 */
#include "ui/shared/lock/lock_layout.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(LockLayout, RowsAndTileSizesByWindowWidth) {
    // No tiles and no room per row both give an empty list, which also keeps the division by
    // perRow away from zero.
    const struct {
        int total, perRow;
        std::vector<int> rows;
    } rows[] = {{0, 4, {}}, {3, 0, {}}, {1, 4, {1}}, {4, 4, {4}}, {5, 4, {3, 2}}, {7, 4, {4, 3}}, {9, 4, {3, 3, 3}}, {5, 2, {2, 2, 1}}};
    for (const auto& c : rows) EXPECT_EQ(lockTileRowCounts(c.total, c.perRow), c.rows) << c.total << "/" << c.perRow;

    // Each limit is tried from both sides, such as 599 and 600.
    const struct {
        double width;
        int perRow;
        double ratio;
    } widths[] = {{479, 2, 0.8}, {480, 2, 1.0}, {599, 2, 1.0}, {600, 3, 0.8}, {849, 3, 0.8}, {850, 4, 0.8}, {1000, 4, 0.8}, {1001, 4, 0.9}};
    for (const auto& c : widths) {
        EXPECT_EQ(lockTilesPerRow(c.width), c.perRow) << c.width;
        EXPECT_DOUBLE_EQ(lockTileRatio(c.width), c.ratio) << c.width;
    }
}

TEST(LockLayout, TheCurrentAppointmentOfATherapist) {
    const qint64 now = Timestamp::localFromParts(QDate(2026, 3, 13), QTime(10, 0)).micros();
    // Times are minutes relative to now, so -10 and 20 mean begun ten minutes ago and ending in
    // twenty.
    auto at = [&](qint64 id, qint64 therapist, int startMin, int endMin, QString status = u"planned"_qs, bool deleted = false) {
        AppointmentWithDetails a;
        a.appointment.id = id;
        a.appointment.therapistId = therapist;
        a.appointment.start = Timestamp::fromMicros(now + qint64(startMin) * 60'000'000, false);
        a.appointment.end = Timestamp::fromMicros(now + qint64(endMin) * 60'000'000, false);
        a.appointment.status = status;
        a.appointment.deleted = deleted;
        return a;
    };
    // Both limits are exclusive: an end at now and a start at 30 minutes are out. In the last case
    // the starts are +10, -5 and +20, so the choice moves from 1 to 2 and stays.
    const struct {
        const char* what;
        std::vector<AppointmentWithDetails> list;
        std::optional<qint64> expected;
    } cases[] = {
        {"running now", {at(1, 5, -10, 20)}, 1},
        {"ended exactly now", {at(1, 5, -30, 0)}, std::nullopt},
        {"starts in 29 min", {at(1, 5, 29, 60)}, 1},
        {"starts in exactly 30 min", {at(1, 5, 30, 60)}, std::nullopt},
        {"another therapist", {at(1, 6, -10, 20)}, std::nullopt},
        {"cancelled and deleted", {at(1, 5, -10, 20, u"canceledLate"_qs), at(2, 5, -5, 20, u"planned"_qs, true)}, std::nullopt},
        {"earliest start wins", {at(1, 5, 10, 40), at(2, 5, -5, 25), at(3, 5, 20, 50)}, 2},
    };
    for (const auto& c : cases) {
        const auto found = currentAppointmentOf(c.list, 5, now);
        EXPECT_EQ(found ? found->appointment.id : std::nullopt, c.expected) << c.what;
    }
}

}  // namespace
}  // namespace halvex
