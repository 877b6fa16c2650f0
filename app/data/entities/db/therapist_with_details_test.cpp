/*
 * Checks the joining of therapists with their records on one small practice built by sources().
 * The records are compared by id, which shows both the selection and the order. The second test
 * covers therapists that own no rows, with and without an id.
 */
#include "data/entities/db/therapist_with_details.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {

// A record without an id shows up as -1, so it cannot pass for one of the expected rows.
template <typename T>
std::vector<qint64> ids(const std::vector<T>& v) {
    std::vector<qint64> out;
    for (const auto& x : v) out.push_back(x.id.value_or(-1));
    return out;
}

// Therapist 3 is deleted but still has absence 13, and therapist 4 has no rows. Anna's links name
// 102 before 101, the reverse of the catalogue, which makes link order visible. Entry 103 is
// linked by nobody.
TherapistWithDetails::Sources sources() {
    const Timestamp t0 = Timestamp::localMidnight(QDate(2025, 3, 30));
    return {
        .therapists = {{.id = 1, .firstName = u"Anna"_qs},
                       {.id = 2, .firstName = u"Ben"_qs},
                       {.id = 3, .firstName = u"Gelöscht"_qs, .deleted = true},
                       {.id = 4, .firstName = u"Neu"_qs}},
        .absences = {{.id = 10, .therapistId = 1, .createdAt = t0, .startDate = t0, .endDate = t0},
                     {.id = 11, .therapistId = 2, .createdAt = t0, .startDate = t0, .endDate = t0},
                     {.id = 12, .therapistId = 1, .createdAt = t0, .startDate = t0, .endDate = t0},
                     {.id = 13, .therapistId = 3, .createdAt = t0, .startDate = t0, .endDate = t0}},
        .links = {{.id = 20, .therapistId = 1, .treatmentId = 102},
                  {.id = 21, .therapistId = 1, .treatmentId = 101},
                  {.id = 22, .therapistId = 1, .treatmentId = 999},  // not in the catalogue
                  {.id = 23, .therapistId = 2, .treatmentId = 101}},
        .workingHours = {{.id = 30, .therapistId = 2, .weekIndex = 1},
                         {.id = 31, .therapistId = 1},
                         {.id = 32, .therapistId = 2}},
        .catalogue = {{.id = 101, .name = u"KG"_qs},
                      {.id = 102, .name = u"MT"_qs, .deleted = true},
                      {.id = 103, .name = u"ML"_qs}},
        .shifts = {{.id = 40, .therapistId = 2, .date = t0}},
        .meetings = {{.id = 50, .createdAt = t0, .title = u"Team"_qs}, {.id = 51, .createdAt = t0, .therapistId = 2}},
    };
}

TEST(TherapistWithDetailsTest, JoinsEachLiveTherapistWithItsRecords) {
    const auto all = TherapistWithDetails::join(sources());
    ASSERT_EQ(all.size(), 3u);  // the deleted therapist has no read model
    EXPECT_EQ(all[0].therapist.id, 1);
    EXPECT_EQ(all[1].therapist.id, 2);
    // The deleted therapist leaves no gap, so id 4 follows directly at index 2.
    EXPECT_EQ(all[2].therapist.id, 4);

    const auto& anna = all[0];
    // A deleted catalogue entry stays; a link to a missing id is left out.
    EXPECT_EQ(ids(anna.treatments), (std::vector<qint64>{102, 101}));
    EXPECT_TRUE(anna.treatments[0].deleted);
    // Absence 11 lies between these two in the source and belongs to Ben; the remaining order is
    // unchanged.
    EXPECT_EQ(ids(anna.absences), (std::vector<qint64>{10, 12}));
    EXPECT_EQ(ids(anna.workingHours), (std::vector<qint64>{31}));
    EXPECT_TRUE(anna.shifts.empty());

    const auto& ben = all[1];
    EXPECT_EQ(ids(ben.treatments), (std::vector<qint64>{101}));
    EXPECT_EQ(ids(ben.absences), (std::vector<qint64>{11}));
    // Slot 30 is for rotation week 1 and still appears: the join does not filter by week, which is
    // left to workingHoursOn.
    EXPECT_EQ(ids(ben.workingHours), (std::vector<qint64>{30, 32}));
    EXPECT_EQ(ids(ben.shifts), (std::vector<qint64>{40}));

    // Every therapist gets all meetings of the practice, the practice-wide one included.
    for (const auto& d : all) EXPECT_EQ(ids(d.meetings), (std::vector<qint64>{50, 51}));
    // Meeting 50 names no therapist. Meeting 51 names therapist 2 and is in Anna's list all the
    // same, so readers of the list must look at therapistId themselves.
    EXPECT_FALSE(all[0].meetings[0].therapistId);
}

TEST(TherapistWithDetailsTest, TherapistWithoutRelatedRowsHasEmptyLists) {
    const auto all = TherapistWithDetails::join(sources());
    const auto& fresh = all[2];
    EXPECT_TRUE(fresh.treatments.empty());
    EXPECT_TRUE(fresh.absences.empty());
    EXPECT_TRUE(fresh.workingHours.empty());
    EXPECT_TRUE(fresh.shifts.empty());
    // Meetings are the exception to the empty lists, as they are not matched by therapist.
    EXPECT_EQ(fresh.meetings.size(), 2u);

    // Built directly, as for a therapist just created (no id yet).
    const TherapistWithDetails created{.therapist = {.firstName = u"Clara"_qs}};
    EXPECT_TRUE(created.treatments.empty() && created.absences.empty() && created.workingHours.empty() &&
                created.shifts.empty() && created.meetings.empty());
    auto s = sources();
    // Only the therapist list is replaced. The other rows remain, and none of them may be attached
    // to a therapist without an id.
    s.therapists = {{.firstName = u"Clara"_qs}};
    const auto unsaved = TherapistWithDetails::join(s);
    ASSERT_EQ(unsaved.size(), 1u);
    EXPECT_TRUE(unsaved[0].absences.empty());
    EXPECT_TRUE(unsaved[0].treatments.empty());
    // Empty sources give an empty result, not an error.
    EXPECT_TRUE(TherapistWithDetails::join({}).empty());
}

}  // namespace
