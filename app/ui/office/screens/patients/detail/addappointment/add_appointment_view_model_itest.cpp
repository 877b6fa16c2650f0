// The planner's view model over the demo practice in a real encrypted cache: seeded through the
// stand-in, then read by the registered kinds of services; plans for a patient with open
// prescriptions, their defaults, the selectable therapists and the visible hours.
#include "ui/office/screens/patients/detail/addappointment/add_appointment_view_model.h"

#include "core/clock.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/user_profile_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/app_context/app_context.h"
#include "data/services/demo_data/demo_practice_setup.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/office/local_office_service.h"
#include "data/services/preferences/preferences.h"
#include "data/services/prescriptions/orphan_prescription.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/prescriptions/prescription_status.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/recording_toasts.h"

#include <gtest/gtest.h>

#include <set>

namespace halvex {
namespace {

using namespace halvex::test;

TEST(AddAppointmentViewModelITest, PlansTheDemoPatientsOpenPrescriptions) {
    const QDate today(2026, 3, 11);
    ScopedFixedClock clock(Timestamp::localFromParts(today, QTime(12, 30)));
    Practice practice = createPractice(u"Praxis Lerchenfeld"_qs);
    TestClient device = signedIn(practice.adminEmail);
    DatabaseFixture local;
    await(seedDemoPractice(*device, *local.db));

    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    std::function<SyncStateService&()> lookup = [&syncState]() -> SyncStateService& { return syncState; };
    LocalOfficeService office(localOfficeId(*local.db, *device), *device, local.db->officeDao());
    office.setUserProfiles(&local.db->userProfileDao());
    UniversalEntityService entities(*device, lookup);
    UniversalAssociationService links(*device, lookup, [&office]() -> OfficeService& { return office; });
    UniversalOneToManyService children(*device, lookup);
    registerSyncTables(entities, links, children, *local.db);
    DisabledCrashReporter quiet;
    UniversalDetailsService details(quiet);
    TherapistServiceImpl therapists(entities, children, links, details);
    PrescriptionServiceImpl prescriptions(entities, links, details);
    InMemoryPreferences preferences;
    RecordingToasts toasts;

    // A demo patient with open prescriptions, as the planner's feed will judge them.
    auto allPrescriptions = prescriptions.observePrescriptionsWithDetails();
    ASSERT_TRUE(spinUntil([&] { return allPrescriptions.lastValue() && !allPrescriptions.lastValue()->empty(); }, 15000));
    const std::vector<Invoice> invoices = await(entities.getAll<Invoice>());
    const std::vector<Patient> patients = await(entities.getAll<Patient>());
    const std::vector<PrescriptionWithDetails> all = *allPrescriptions.lastValue();
    std::optional<Patient> patient;
    std::vector<PrescriptionWithDetails> open;
    for (const Patient& p : patients) {
        std::vector<PrescriptionWithDetails> own;
        for (const PrescriptionWithDetails& rx : all)
            if (rx.prescription.patientId == p.id) own.push_back(rx);
        open = findOpenPrescriptions(invoices, own);
        if (!open.empty()) {
            patient = p;
            break;
        }
    }
    ASSERT_TRUE(patient);

    UniversalEntityService* store = &entities;
    AddAppointmentViewModel vm({.patient = PatientWithDetails{.patient = *patient}},
                               {.therapists = therapists.observeTherapistsWithDetails(),
                                .office = office.observeOffice(),
                                .treatments = entities.observe<Treatment>(),
                                .prescriptions = allPrescriptions,
                                .invoices = entities.observe<Invoice>(),
                                .preferences = &preferences,
                                .toast = &toasts,
                                .orphanPrescription = [store](qint64 officeId, qint64 patientId) {
                                    return findOrCreateOrphanPrescription(*store, officeId, patientId);
                                },
                                .entities = store,
                                .database = local.db.get()});
    ASSERT_TRUE(spinUntil([&] { return vm.therapistsLoaded() && vm.officeLoaded() && !vm.state().plans().empty(); }, 15000));
    const AddAppointmentState& s = vm.state();

    // The first open prescription is the active plan, with its defaults in the active fields.
    ASSERT_TRUE(s.selectedPrescription());
    EXPECT_EQ(s.selectedPrescription()->prescription.id, open.front().prescription.id);
    EXPECT_EQ(s.plans()[0].prescriptionId(), open.front().prescription.id);
    EXPECT_EQ(s.activePlanIndex(), 0);
    EXPECT_EQ(s.selectedAmount(), s.plans()[0].selectedAmount());
    EXPECT_EQ(s.selectedDuration(), s.plans()[0].selectedDuration());
    EXPECT_EQ(s.selectedTreatments().size(), open.front().treatments.size());
    EXPECT_GT(*s.selectedDuration(), 0);
    EXPECT_EQ(*s.selectedDuration() % s.slotLength(), 0);
    // One plan per therapy type, each an open prescription of the patient.
    std::set<AppointmentType> types;
    for (const FinderPlan& plan : s.plans()) {
        EXPECT_TRUE(types.insert(plan.prescription().prescription.appointmentType()).second);
        EXPECT_TRUE(std::any_of(open.begin(), open.end(), [&](const auto& p) { return p.prescription.id == plan.prescriptionId(); }));
    }
    // The demo's therapists: selectable ones are active and of the plan's type; one is selected; the
    // hours come from the working time.
    ASSERT_FALSE(s.therapists().empty());
    ASSERT_TRUE(s.selectedTherapist());
    for (const Therapist& t : s.therapists()) EXPECT_TRUE(t.active);
    EXPECT_EQ(s.selectedTherapist()->id, s.selectedTherapists()[0].id);
    EXPECT_LT(s.openingHour(), s.closingHour());
    EXPECT_LE(s.openingHour(), 9);
    EXPECT_GE(s.closingHour(), 16);
    EXPECT_EQ(s.selectedFrequency(), AppointmentFrequency::weeklyOnce);
    EXPECT_EQ(s.treatments().size(), await(entities.getAll<Treatment>()).size());
    EXPECT_TRUE(toasts.shown.empty());
    vm.dispose();
}

}  // namespace
}  // namespace halvex
