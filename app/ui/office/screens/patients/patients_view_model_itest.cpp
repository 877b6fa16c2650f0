// The patient list of a second device of the demo practice: a questionnaire proposal another device
// writes at the stand-in reaches the cache over realtime and badges its patient, who moves to the top
// while no column is sorted; a proposal equal to the stored data badges nobody.
#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/services/backend/realtime_client.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/di/service_registry.h"
#include "data/services/patient/patient_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "demo_practice_device.h"
#include "stand_in.h"
#include "test_support/recording_toasts.h"
#include "ui/office/screens/patients/patients_view_model.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace halvex {
namespace {

using namespace halvex::test;

TEST(PatientsViewModelITest, AProposalWrittenAtTheBackendBadgesItsPatientLive) {
    DemoPracticeDevice demo(u"Praxis Vorschlag Live"_qs);
    ServiceRegistry& registry = demo.registry;
    auto& entities = registry.get<UniversalEntityService>();
    ASSERT_TRUE(await(entities.initialLoadFromRemote<Therapist>()));
    ASSERT_TRUE(await(entities.initialLoadFromRemote<Patient>()));
    ASSERT_TRUE(await(entities.initialLoadFromRemote<Appointment>()));
    ASSERT_TRUE(await(entities.initialLoadFromRemote<PatientSignature>()));
    entities.startSubscription<PatientSignature>();
    RealtimeChannel* channel = entities.channelSupervisor().channel(u"patient_signature"_qs);
    ASSERT_TRUE(channel);
    ASSERT_TRUE(spinUntil([&] { return channel->isJoined(); }, 10000));

    RecordingToasts toasts;
    PatientsViewModel vm{{.patients = registry.get<PatientService>().observePatientsWithDetails(),
                          .therapists = entities.observe<Therapist>(),
                          .signatures = registry.get<db::PatientSignatureDao>().observeAll(),
                          .toast = &toasts},
                         nullptr};
    ASSERT_TRUE(spinUntil([&] { return vm.state().allCount() == 50; }, 15000));
    ASSERT_TRUE(spinUntil([&] { return vm.state().therapistCount() == 2; }));
    const std::set<qint64> before = vm.state().patientsWithPendingProposals;
    // The last patient in the list without a proposal.
    std::optional<Patient> target;
    for (auto it = vm.state().filteredPatients.items().rbegin(); it != vm.state().filteredPatients.items().rend(); ++it)
        if (!before.count(*it->patient.id)) {
            target = it->patient;
            break;
        }
    ASSERT_TRUE(target);
    ASSERT_NE(vm.state().filteredPatients[0].patient.id, target->id);

    TestClient other = signedIn(demo.practice.adminEmail);
    const auto propose = [&](Json data) {
        const Json row = FieldCrypto::instance().encryptEntityJson(
            u"patient_signature"_qs, Json{{"office_id", demo.practice.officeId}, {"patient_id", *target->id},
                                          {"document_type", "questionnaire"}, {"proposed_data", std::move(data)},
                                          {"review_status", "pending"}});
        await(other->from(u"patient_signature"_qs).insert(row).execute());
    };
    std::optional<std::size_t> arrived;
    Subscription rows = registry.get<db::PatientSignatureDao>().observeAll().listen([&](const std::vector<PatientSignature>& all) {
        arrived = std::size_t(std::count_if(all.begin(), all.end(), [&](const auto& s) { return s.patientId == *target->id; }));
    });
    // The target's rows already in the cache: reviewed proposals, or ones equal to the stored data.
    ASSERT_TRUE(spinUntil([&] { return arrived.has_value(); }));
    const std::size_t baseline = *arrived;
    propose({{"first_name", target->firstName.toStdString()}});
    ASSERT_TRUE(spinUntil([&] { return arrived == baseline + 1; }, 10000));
    EXPECT_EQ(vm.state().patientsWithPendingProposals, before);

    propose({{"phone_number", "0171 99887766"}});
    ASSERT_TRUE(spinUntil([&] { return vm.state().patientsWithPendingProposals.count(*target->id) == 1; }, 10000));
    EXPECT_EQ(vm.rowAt(0)[u"id"_qs].toLongLong(), *target->id);
    EXPECT_TRUE(vm.rowAt(0)[u"pending"_qs].toBool());

    rows.cancel();
    vm.dispose();
    await(registry.reset());
}

}  // namespace
}  // namespace halvex
