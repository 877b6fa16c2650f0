// The joined therapist stream over the encrypted local cache.
#include "data/services/therapist/therapist_service_impl.h"

#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/therapist_meeting_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "test_support/local_sync_services.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

Therapist therapist(qint64 id, bool active = true, bool deleted = false) {
    Therapist t;
    t.id = id, t.firstName = u"T"_qs + QString::number(id), t.officeId = 1, t.active = active, t.deleted = deleted;
    return t;
}

TEST(TherapistService, JoinsLiveTherapistsActiveOrNotWithTheirRowsAndAllMeetings) {
    LocalSyncServices f;
    TherapistServiceImpl service(f.entities, f.children, f.links, f.details);

    await(f.db->therapistDao().insertAll({therapist(1), therapist(2, false), therapist(3, true, true)}));
    TherapistWorkingHour h;
    h.id = 5, h.therapistId = 2, h.officeId = 1, h.weekday = 5, h.startTime = {9, 0}, h.endTime = {13, 0};
    await(f.db->therapistWorkingHoursDao().insertAll({h}));
    TherapistMeeting m;
    m.id = 7, m.therapistId = 1, m.officeId = 1, m.title = u"Teambesprechung"_qs, m.weekday = 2;
    m.startTime = {12, 0}, m.endTime = {13, 0};
    await(f.db->therapistMeetingDao().insertAll({m}));

    std::vector<std::vector<TherapistWithDetails>> lists;
    Subscription sub = service.observeTherapistsWithDetails().listen([&](const auto& l) { lists.push_back(l); });
    ASSERT_TRUE(spinUntil([&] { return !lists.empty(); }));
    const auto& all = lists.back();
    ASSERT_EQ(all.size(), 2u);  // the deleted one left out, the inactive one kept
    EXPECT_EQ(all[1].therapist.id, 2);
    EXPECT_FALSE(all[1].therapist.active);
    ASSERT_EQ(all[1].workingHours.size(), 1u);
    EXPECT_TRUE(all[0].workingHours.empty());
    // Meetings belong to the practice: every therapist gets the whole list.
    EXPECT_EQ(all[0].meetings.size(), 1u);
    EXPECT_EQ(all[1].meetings.size(), 1u);

    // A change of a joined table gives a new list.
    await(f.db->therapistDao().insertAll({therapist(2, false, true)}));
    ASSERT_TRUE(spinUntil([&] { return lists.back().size() == 1; }));

    struct Case {
        std::vector<Therapist> list;
        std::optional<qint64> sole;
    };
    const std::vector<Case> cases = {{{}, std::nullopt},
                                     {{therapist(1), therapist(2, false)}, std::nullopt},
                                     {{therapist(1, true, true), therapist(2, false)}, 2},
                                     {{therapist(1)}, 1}};
    for (const auto& c : cases) {
        const auto sole = TherapistService::soleActiveTherapist(c.list);
        EXPECT_EQ(sole ? sole->id : std::nullopt, c.sole);
    }
}

}  // namespace
}  // namespace halvex
