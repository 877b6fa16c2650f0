// The demo practice's prescriptions reach a second device through the registered prescription read
// service: seeded at the stand-in, loaded into this device's encrypted cache by the sync services.
#include "core/clock.h"
#include "data/di/service_registry.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "demo_practice_device.h"
#include "stand_in.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The backend's default catalogue while the test runs; emptied again at its end (other tests read it).
struct DefaultCatalogue {
    DefaultCatalogue() {
        clear();
        await(serviceClient()
                  ->from(u"default_treatment"_qs)
                  .insert(Json::array(
                      {{{"name", "Krankengymnastik"}, {"short_name", "KG"}, {"duration", 20}, {"price_cents", 2800}},
                       {{"name", "Manuelle Therapie"}, {"short_name", "MT"}, {"duration", 25}, {"price_cents", 3400}}}))
                  .execute());
    }
    ~DefaultCatalogue() { clear(); }
    static void clear() { await(serviceClient()->from(u"default_treatment"_qs).remove().gte(u"id"_qs, 0).execute()); }
};

TEST(PrescriptionServiceITest, TheDemoPracticesPrescriptionsArriveThroughTheRegisteredService) {
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 3, 13), QTime(12, 30)));
    DefaultCatalogue catalogue;
    DemoPracticeDevice demo(u"Praxis am Stadtpark"_qs);
    const Practice& practice = demo.practice;
    ServiceRegistry& registry = demo.registry;
    auto& entities = registry.get<UniversalEntityService>();
    ASSERT_TRUE(await(entities.initialLoadFromRemote<Treatment>()));
    ASSERT_TRUE(await(entities.initialLoadFromRemote<Prescription>()));
    ASSERT_TRUE(await(entities.initialLoadFromRemote<Appointment>()));
    ASSERT_TRUE(await(registry.get<UniversalAssociationService>().initialLoadFromRemote<PrescriptionTreatment>()));

    auto stream = registry.get<PrescriptionService>().observePrescriptionsWithDetails();
    // One per patient and the two finished statutory series.
    ASSERT_TRUE(spinUntil([&] { return stream.lastValue() && stream.lastValue()->size() == 52; }, 15000));
    const auto list = *stream.lastValue();
    std::size_t appointments = 0, linked = 0;
    for (const auto& p : list) {
        EXPECT_EQ(p.prescription.officeId, practice.officeId);
        for (const auto& a : p.appointments) EXPECT_EQ(a.prescriptionId, p.prescription.id);
        appointments += p.appointments.size();
        if (!p.treatments.empty()) {
            ++linked;
            EXPECT_EQ(p.treatmentCounts.size(), 1u);
            EXPECT_GT(p.treatmentCounts.begin()->second, 0);
        }
    }
    EXPECT_EQ(linked, 52u);      // one prescribed treatment each
    EXPECT_GT(appointments, 0u);  // the seeded weeks' appointments with a prescription

    // One of them through its own stream, joined the same way.
    const qint64 id = *list.front().prescription.id;
    auto one = registry.get<PrescriptionService>().observePrescriptionWithDetailsById(id);
    std::optional<PrescriptionWithDetails> got;
    Subscription sub = one.listen([&](const auto& v) { got = v; });
    ASSERT_TRUE(spinUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->appointments.size(), list.front().appointments.size());
    EXPECT_EQ(got->treatmentCounts, list.front().treatmentCounts);
    sub.cancel();
    await(registry.reset());
}

}  // namespace
}  // namespace halvex
