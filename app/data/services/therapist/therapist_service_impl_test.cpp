// The therapist streams over the encrypted local cache.
#include "data/services/therapist/therapist_service_impl.h"

#include "data/database/daos/therapist_absence_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/therapist_meeting_dao.h"
#include "data/database/daos/therapist_shift_dao.h"
#include "data/database/daos/therapist_treatment_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "test_support/local_sync_services.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The defaults give an active therapist that is not deleted. Inserting the same id again replaces
// the row, which the tests use to delete or rename one.
Therapist therapist(qint64 id, bool active = true, bool deleted = false) {
    Therapist t;
    t.id = id, t.firstName = u"T"_qs + QString::number(id), t.officeId = 1, t.active = active, t.deleted = deleted;
    return t;
}

// Keeps order and repeats, so that a comparison covers both. The id is read unchecked, so the
// treatments need one.
std::vector<qint64> treatmentIds(const TherapistWithDetails& d) {
    std::vector<qint64> out;
    for (const Treatment& t : d.treatments) out.push_back(*t.id);
    return out;
}

// Two therapists (the second inactive, a third deleted) with a request and an absence in force, two
// rotation weeks, shifts, meetings of the practice and links to a live, a deleted and a missing
// treatment, one of them twice.
struct TherapistRows : LocalSyncServices {
    // Made after the base whose services it refers to and before the constructor body, so the rows
    // are inserted while nothing is listening yet.
    TherapistServiceImpl service{entities, children, links, details};

    TherapistRows() {
        await(db->therapistDao().insertAll({therapist(1), therapist(2, false), therapist(3, true, true)}));
        // Massage is inserted first but has the higher id. Catalogue order therefore gives 10, 20,
        // which differs from both the insertion order and the order of the links.
        Treatment massage, fango;
        massage.id = 20, massage.name = u"Massage"_qs, massage.officeId = 1;
        fango.id = 10, fango.name = u"Fango"_qs, fango.officeId = 1, fango.deleted = true;
        await(db->treatmentDao().insertAll({massage, fango}));
        std::vector<TherapistTreatment> linked;
        // Pairs of link id and treatment id: 20 is linked by 1, 2 and 5, 10 is the deleted entry
        // and 99 exists nowhere. The list join makes 20, 20, 10, 20 of them. The first pair is
        // spelled out because the bare braces after it give no type.
        for (auto [id, treatment] : {std::pair{1, 20}, {2, 20}, {3, 10}, {4, 99}, {5, 20}}) {
            TherapistTreatment l;
            l.id = id, l.therapistId = 1, l.treatmentId = treatment, l.officeId = 1;
            linked.push_back(l);
        }
        await(db->therapistTreatmentDao().insertAll(linked));
        std::vector<TherapistWorkingHour> hours;
        // Same weekday and times, apart in the week index alone: both rows have to reach the
        // details, as no week is picked in the join.
        for (int week : {0, 1}) {
            TherapistWorkingHour h;
            h.id = 30 + week, h.therapistId = 1, h.officeId = 1, h.weekday = 0, h.weekIndex = week;
            h.startTime = {8, 0}, h.endTime = {12, 0};
            hours.push_back(h);
        }
        await(db->therapistWorkingHoursDao().insertAll(hours));
        // One differs by its status and one by its deleted flag; the flag is what keeps an absence
        // out, so two of the three are expected.
        TherapistAbsence requested, effective, withdrawn;
        requested.id = 40, requested.therapistId = 1, requested.officeId = 1, requested.status = u"requested"_qs;
        effective.id = 41, effective.therapistId = 1, effective.officeId = 1;
        withdrawn.id = 42, withdrawn.therapistId = 1, withdrawn.officeId = 1, withdrawn.deleted = true;
        // Goes over pointers so that the dates land in the three absences themselves and not in
        // copies.
        for (auto* a : {&requested, &effective, &withdrawn}) {
            a->startDate = Timestamp::localMidnight(QDate(2026, 4, 6));
            a->endDate = Timestamp::localMidnight(QDate(2026, 4, 8));
            a->reason = u"Urlaub"_qs;
        }
        await(db->therapistAbsenceDao().insertAll({requested, effective, withdrawn}));
        TherapistShift shift;
        // Belongs to therapist 2, while absences, hours and links belong to therapist 1. A join
        // that mixed the two up would show on either side.
        shift.id = 50, shift.therapistId = 2, shift.officeId = 1, shift.date = Timestamp::localMidnight(QDate(2026, 4, 7));
        shift.startTime = {9, 0}, shift.endTime = {13, 0};
        await(db->therapistShiftDao().insertAll({shift}));
        TherapistMeeting mine, practice;
        mine.id = 60, mine.therapistId = 1, mine.officeId = 1, mine.title = u"Teambesprechung"_qs, mine.weekday = 2;
        // No therapist is set here, which makes it a meeting of the practice as a whole.
        practice.id = 61, practice.officeId = 1, practice.title = u"Praxisrunde"_qs, practice.weekday = 4;
        await(db->therapistMeetingDao().insertAll({mine, practice}));
    }
};

// Reads the same rows through both streams, then deletes therapist 1 and expects both to follow.
TEST(TherapistService, ListAndSingleStreamsJoinTheSameRows) {
    TherapistRows f;
    std::vector<std::vector<TherapistWithDetails>> lists;
    Subscription all = f.service.observeTherapistsWithDetails().listen([&](const auto& l) { lists.push_back(l); });
    std::vector<std::optional<TherapistWithDetails>> ones;
    Subscription one = f.service.observeTherapistWithDetailsById(1).listen([&](const auto& d) { ones.push_back(d); });
    // Waits for both streams, because `back()` on an empty vector is undefined.
    ASSERT_TRUE(spinUntil([&] { return !lists.empty() && !ones.empty(); }));

    // `list`, like `single` below, refers into a vector that grows with the next emission and may
    // then move its elements. They are used before the event loop runs again; after that `back()`
    // is asked anew.
    const auto& list = lists.back();
    ASSERT_EQ(list.size(), 2u);  // the deleted one left out, the inactive one kept, table order
    EXPECT_EQ(list[0].therapist.id, 1);
    EXPECT_FALSE(list[1].therapist.active);
    // In link order, the deleted catalogue entry kept, the missing one skipped, the repeated link twice.
    EXPECT_EQ(treatmentIds(list[0]), (std::vector<qint64>{20, 20, 10, 20}));
    ASSERT_EQ(list[0].absences.size(), 2u);  // the request included, the withdrawn one not
    EXPECT_EQ(list[0].workingHours.size(), 2u);
    EXPECT_TRUE(list[0].shifts.empty());
    EXPECT_EQ(list[1].shifts.size(), 1u);
    EXPECT_TRUE(list[1].absences.empty() && list[1].workingHours.empty() && list[1].treatments.empty());
    EXPECT_EQ(list[1].meetings.size(), 2u);  // every meeting of the practice for each therapist

    // Stops the test here if there is no value, as the next line dereferences it.
    ASSERT_TRUE(ones.back().has_value());
    const TherapistWithDetails& single = *ones.back();
    // In catalogue order, each once.
    EXPECT_EQ(treatmentIds(single), (std::vector<qint64>{10, 20}));
    EXPECT_EQ(single.absences.size(), 2u);
    EXPECT_EQ(single.workingHours.size(), 2u);
    EXPECT_EQ(single.meetings.size(), 2u);

    // A missing therapist and a deleted one give none.
    std::vector<std::optional<TherapistWithDetails>> missing;
    // No row has this id. The stream has to emit a value that holds none; staying silent would
    // fail the wait.
    Subscription none = f.service.observeTherapistWithDetailsById(77).listen([&](const auto& d) { missing.push_back(d); });
    ASSERT_TRUE(spinUntil([&] { return !missing.empty(); }));
    EXPECT_FALSE(missing.back().has_value());
    // Replaces row 1 by a deleted one: the single stream turns to none and the list shrinks from
    // two to one, leaving the inactive therapist 2.
    await(f.db->therapistDao().insertAll({therapist(1, true, true)}));
    ASSERT_TRUE(spinUntil([&] { return !ones.back().has_value(); }));
    // Looks at the latest value and not at the number of emissions, which the pacing leaves open.
    ASSERT_TRUE(spinUntil([&] { return lists.back().size() == 1; }));
    EXPECT_EQ(lists.back()[0].therapist.id, 2);
}

TEST(TherapistService, SingleTherapistFlagWithoutRepeats) {
    LocalSyncServices f;
    TherapistServiceImpl service(f.entities, f.children, f.links, f.details);
    // Inserted before anyone listens: an empty list counts as no sole therapist and could put a
    // false in front of the expected true.
    await(f.db->therapistDao().insertAll({therapist(1)}));
    std::vector<bool> flags;
    Subscription sub = service.observeIsSingleTherapistPractice().listen([&](bool b) { flags.push_back(b); });
    ASSERT_TRUE(spinUntil([&] { return !flags.empty(); }));
    EXPECT_EQ(flags, std::vector<bool>{true});
    // An inactive colleague counts; renaming the first changes nothing the flag shows.
    await(f.db->therapistDao().insertAll({therapist(2, false)}));
    ASSERT_TRUE(spinUntil([&] { return flags.size() == 2; }));
    // Changes the rows but not the count. The flag is worked out again as false and dropped as a
    // repeat, so no entry is waited for here.
    Therapist renamed = therapist(1);
    renamed.lastName = u"Neu"_qs;
    await(f.db->therapistDao().insertAll({renamed}));
    // With the colleague deleted, one therapist is left and the flag returns to true as the third
    // entry.
    await(f.db->therapistDao().insertAll({therapist(2, false, true)}));
    ASSERT_TRUE(spinUntil([&] { return flags.size() == 3; }));
    // Runs on for a while after the third value, so that a late repeat would still be recorded and
    // fail the comparison.
    spinFor(100);
    EXPECT_EQ(flags, (std::vector<bool>{true, false, true}));
}

// Runs both helpers over the same lists, since they look at different flags.
TEST(TherapistService, SelectionHelpers) {
    struct Case {
        const char* name;
        std::vector<Therapist> list;
        std::optional<qint64> keep;
        std::vector<qint64> selectable;
        std::optional<qint64> sole;
    };
    // In the case of one live and one deleted the helpers part ways: therapist 1 is active but
    // deleted and therapist 2 inactive but not deleted, so 1 is selectable while 2 is the sole
    // one.
    const std::vector<Case> cases{
        {"none", {}, std::nullopt, {}, std::nullopt},
        {"an inactive one to keep stays, in list order", {therapist(1), therapist(2, false), therapist(3)}, 2, {1, 2, 3},
         std::nullopt},
        {"without an id to keep only the active ones", {therapist(1), therapist(2, false), therapist(3)}, std::nullopt, {1, 3},
         std::nullopt},
        {"one live and one deleted", {therapist(1, true, true), therapist(2, false)}, std::nullopt, {1}, 2},
        {"exactly one", {therapist(1)}, std::nullopt, {1}, 1},
    };
    for (const auto& c : cases) {
        std::vector<qint64> got;
        for (const Therapist& t : TherapistService::selectableTherapists(c.list, c.keep)) got.push_back(*t.id);
        EXPECT_EQ(got, c.selectable) << c.name;
        const auto sole = TherapistService::soleActiveTherapist(c.list);
        // Turns no therapist into an empty id, so that both outcomes compare with the one expected
        // optional.
        EXPECT_EQ(sole ? sole->id : std::nullopt, c.sole) << c.name;
    }
}

}  // namespace
}  // namespace halvex
