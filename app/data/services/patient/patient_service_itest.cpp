// The demo practice's patients reach a second device through the registered patient service, joined
// with their therapists and next appointments; postal codes are geocoded by the stand-in's procedure.
#include "core/clock.h"
#include "data/di/service_registry.h"
#include "data/services/patient/patient_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "demo_practice_device.h"
#include "stand_in.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

TEST(PatientServiceITest, TheDemoPracticesPatientsArriveJoinedAndZipsAreGeocoded) {
    // The join and the check on appointment starts below both measure against Clock::now(), so the
    // clock stays at 12:30 for the whole test.
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 3, 13), QTime(12, 30)));
    DemoPracticeDevice demo(u"Praxis am Isartor"_qs);
    const Practice& practice = demo.practice;
    ServiceRegistry& registry = demo.registry;
    auto& entities = registry.get<UniversalEntityService>();
    // The join draws on all three kinds of rows, so the loads are finished before the stream is
    // opened.
    ASSERT_TRUE(await(entities.initialLoadFromRemote<Therapist>()));
    ASSERT_TRUE(await(entities.initialLoadFromRemote<Patient>()));
    ASSERT_TRUE(await(entities.initialLoadFromRemote<Appointment>()));

    auto& service = registry.get<PatientService>();
    auto stream = service.observePatientsWithDetails();
    EXPECT_EQ(stream.state(), service.observePatientsWithDetails().state());
    std::optional<PatientService::List> list;
    Subscription sub = stream.listen([&](const PatientService::List& l) { list = l; });
    // The list may arrive in stages; the listener keeps the latest one, and the wait ends when it
    // holds 50 patients.
    ASSERT_TRUE(spinUntil([&] { return list && list->size() == 50; }, 15000));
    std::size_t withTherapist = 0, withNext = 0;
    bool nextPhaseOver = false;
    for (const auto& p : *list) {
        EXPECT_EQ(p.patient.officeId, practice.officeId);
        if (p.therapist) {
            ++withTherapist;
            EXPECT_EQ(p.therapist->id, p.patient.therapistId);
        }
        if (p.nextAppointment) {
            ++withNext;
            EXPECT_FALSE(nextPhaseOver) << "patients with a next appointment come first";
            EXPECT_EQ(p.nextAppointment->patientId, p.patient.id);
            EXPECT_EQ(p.nextAppointment->status, u"planned"_qs);
            EXPECT_GT(p.nextAppointment->start, Clock::now());
        } else {
            nextPhaseOver = true;
        }
    }
    // The checks inside the loop's branches would pass unseen if no patient had a therapist or a
    // next appointment; the two counts rule that out.
    EXPECT_GT(withTherapist, 0u);
    EXPECT_GT(withNext, 0u);

    // Postal codes through the stand-in's procedure; an unknown one gives none.
    await(serviceClient()->from(u"plz_geocache"_qs).upsert({{"zip", "80331"}, {"latitude", 48.1372}, {"longitude", 11.5755}}).execute());
    // The blanks around the code must not reach the lookup, and the answer is latitude, comma,
    // longitude.
    EXPECT_EQ(await(service.geocodeZip(u" 80331 "_qs)), u"48.1372,11.5755"_qs);
    EXPECT_EQ(await(service.geocodeZip(u"99999"_qs)), std::nullopt);
    Json fields = {{"zip", "80331"}};
    await(addGeocodedLocationToFields(fields, std::nullopt, registry));
    EXPECT_EQ(fields["location"], "48.1372,11.5755");

    // The listener writes to a local variable, so it is cancelled before the services go.
    sub.cancel();
    await(registry.reset());
}

}  // namespace
}  // namespace halvex
