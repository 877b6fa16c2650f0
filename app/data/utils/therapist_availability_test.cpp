/*
 * Checks the count on one small team under both scheduling modes, and on a single therapist with
 * and without an office.
 */
#include "data/utils/therapist_availability.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(TherapistAvailability, CountsActiveTherapistsWithoutWorkingTime) {
    auto therapist = [](bool active, bool hours, bool shifts) {
        TherapistWithDetails t;
        t.therapist.active = active;
        if (hours) t.workingHours.push_back(TherapistWorkingHour{});
        if (shifts) t.shifts.push_back(TherapistShift{});
        return t;
    };
    const std::vector<TherapistWithDetails> team = {
        therapist(true, true, false), therapist(true, false, true), therapist(true, false, false), therapist(false, false, false)};
    Office fixed;
    Office roster;
    roster.schedulingMode = u"roster"_qs;
    // Weekly hours decide here: the second and third therapist have none. The inactive fourth has
    // none either but does not count.
    EXPECT_EQ(therapistsWithoutAvailabilityCount(team, fixed), 2);
    // Also 2, but for other people: now the first and third lack shifts. The next check tells the
    // modes apart, since weekly hours do not help under a roster.
    EXPECT_EQ(therapistsWithoutAvailabilityCount(team, roster), 2);
    EXPECT_EQ(therapistsWithoutAvailabilityCount({therapist(true, true, false)}, roster), 1);
    EXPECT_EQ(therapistsWithoutAvailabilityCount({therapist(true, true, false)}, std::nullopt), 0);
}

}  // namespace
}  // namespace halvex
