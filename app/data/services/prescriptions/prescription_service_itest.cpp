// The demo practice's prescriptions reach a second device through the registered prescription read
// service: seeded at the stand-in, loaded into this device's encrypted cache by the sync services.
#include "core/clock.h"
#include "data/di/service_registry.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "default_catalogue.h"
#include "demo_practice_device.h"
#include "stand_in.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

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
