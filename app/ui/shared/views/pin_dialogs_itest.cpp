#include "ui/shared/views/pin_dialogs.h"

#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// An existing PIN reaches the screen only through the backend's administrator check, and every
// reveal is in the audit log.
TEST(PinReveal, OnlyAdministratorsGetTheStoredPinAndEachRevealIsAudited) {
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

    EXPECT_EQ(await(revealStoredPin(*admin, PinHolderKind::therapist, therapist)), u"582039"_qs);
    EXPECT_EQ(StandIn::instance().psql(audited), u"1"_qs);

    try {
        await(revealStoredPin(*desk, PinHolderKind::therapist, therapist));
        ADD_FAILURE() << "a receptionist got the PIN";
    } catch (const BackendException& e) {
        EXPECT_EQ(e.status, 403);
    }
    // The dialog function shows nothing then (and no dialog host is needed to learn that).
    EXPECT_FALSE(await(showGeneratedPinDialog(*desk, PinHolderKind::therapist, therapist, u"PIN"_qs, u"PIN"_qs)));
    EXPECT_EQ(StandIn::instance().psql(audited), u"1"_qs);
}

}  // namespace
}  // namespace halvex
