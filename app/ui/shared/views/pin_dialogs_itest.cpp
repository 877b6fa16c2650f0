#include "data/services/app_lock/unlock_pin_service.h"

#include "data/services/backend/functions_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// A stored PIN copy reaches only an administrator of the practice, each reveal is in the audit log,
// and an administrator reads at most ten PINs an hour.
TEST(PinReveal, OnlyAdministratorsGetTheStoredPinAuditedAndLimited) {
    const Practice practice = createPractice(u"Praxis PIN-Anzeige"_qs);
    TestClient admin = signedIn(practice.adminEmail);
    TestClient desk = signedIn(addPracticeUser(practice.officeId, u"receptionist"_qs));
    const qint64 therapist = await(admin->from(u"therapist"_qs)
                                       .insert({{"office_id", practice.officeId}, {"first_name", "Sophie"}, {"last_name", "Brandt"}})
                                       .select()
                                       .single()
                                       .rows())["id"]
                                 .get<qint64>();
    await(invokeFunction(*admin, u"unlock_pin"_qs, {{"action", "store"}, {"kind", "therapist"}, {"id", therapist}, {"pin", "582039"}}));
    const QString audited =
        u"SELECT count(*) FROM public.audit_log WHERE table_name = 'therapist' AND record_id = %1 AND operation = 'reveal'"_qs.arg(therapist);
    UnlockPinService adminPins(*admin), deskPins(*desk);

    EXPECT_EQ(await(adminPins.reveal(therapist, UnlockPinOwner::therapist)), std::optional<QString>(u"582039"_qs));
    EXPECT_EQ(StandIn::instance().psql(audited), u"1"_qs);
    EXPECT_EQ(await(deskPins.reveal(therapist, UnlockPinOwner::therapist)), std::nullopt);
    EXPECT_EQ(StandIn::instance().psql(audited), u"1"_qs);

    for (int i = 1; i < 10; ++i) EXPECT_TRUE(await(adminPins.reveal(therapist, UnlockPinOwner::therapist)));
    EXPECT_EQ(await(adminPins.reveal(therapist, UnlockPinOwner::therapist)), std::nullopt);
    EXPECT_EQ(StandIn::instance().psql(audited), u"10"_qs);
}

}  // namespace
}  // namespace halvex
