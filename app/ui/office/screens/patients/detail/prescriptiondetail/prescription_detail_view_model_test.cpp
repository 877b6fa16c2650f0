// The prescription detail view model's start-up from a patient or a stored prescription, the callbacks
// after the first frame, its feeds, the derived values and the state's text form.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_test_harness.h"

#include "test_support/failing_reads.h"

#include <gtest/gtest.h>

namespace halvex::prescription_detail_test {
namespace {

TEST(PrescriptionDetailViewModelTest, ANewPrescriptionStartsFromThePatient) {
    Harness h;
    auto vm = h.openNew();
    const auto& s = vm->state();
    EXPECT_TRUE(s.prescriptionEditMode);
    EXPECT_FALSE(s.stored());
    EXPECT_EQ(s.therapyType, AppointmentType::physiotherapie);
    EXPECT_EQ(vm->numberOfAppointmentsController.text(), u"10"_qs);
    EXPECT_EQ(s.birthDate, patientRecord().birthDate);
    EXPECT_FALSE(s.date);
    EXPECT_FALSE(s.insuranceType);
    EXPECT_EQ(vm->patientStreetController.text(), u"Hauptstraße"_qs);
    EXPECT_EQ(vm->insuranceCompanyController.text(), u"Barmer"_qs);
    // The text listeners came last: the texts set at start asked for nothing.
    EXPECT_FALSE(s.firstNameSuggestion);
    EXPECT_TRUE(s.insuranceSuggestions.empty());
    EXPECT_TRUE(h.lookups.isEmpty());
    EXPECT_EQ(s.allTreatments.size(), 3u);
    EXPECT_EQ(vm->offeredTherapyTypes, std::vector<AppointmentType>{AppointmentType::physiotherapie});
    EXPECT_TRUE(spinUntil([&] { return vm->isSingleTherapistPractice; }, 20000));

    // The focus moves to "Anzahl Termine" once the first frame is drawn.
    EXPECT_EQ(vm->numberOfAppointmentsFocus.count(), 0);
    vm->firstFrameDrawn();
    EXPECT_EQ(vm->numberOfAppointmentsFocus.count(), 1);
    vm->firstFrameDrawn();
    EXPECT_EQ(vm->numberOfAppointmentsFocus.count(), 1);

    // Typing now reaches the listeners.
    vm->firstNameController.setText(u"Joh"_qs);
    EXPECT_EQ(vm->state().firstNameSuggestion, vm->nameService().getAutocompleteSuggestion(u"Joh"_qs));
    EXPECT_TRUE(vm->state().firstNameSuggestion);
}

TEST(PrescriptionDetailViewModelTest, TheTherapyTypeFollowsTheFirstRoleOfThePatientsTherapist) {
    Harness h;
    struct Case {
        std::vector<TherapistRole> roles;
        AppointmentType expected;
    };
    const Case cases[] = {{{TherapistRole::sportTherapist, TherapistRole::physiotherapist}, AppointmentType::sporttherapie},
                          {{TherapistRole::physiotherapist, TherapistRole::sportTherapist}, AppointmentType::physiotherapie},
                          {{}, AppointmentType::physiotherapie}};
    for (const Case& c : cases) {
        auto vm = h.open({.patient = patientRecord(), .therapist = therapist(2, c.roles)});
        EXPECT_EQ(vm->state().therapyType, c.expected);
    }
}

TEST(PrescriptionDetailViewModelTest, CallbacksAfterTheFirstFrameRunInRegistrationOrder) {
    Harness h;
    QStringList calls;
    const Json scan{{"date", "2026-03-05"}};
    // A stored prescription with carried-over scan data and the start in edit mode.
    PrescriptionWithDetails stored{.prescription = storedRow(50)};
    PrescriptionDetailViewModel vm({.patient = patientRecord()}, stored, h.deps(),
                                   {.carryoverFromScan = true, .prefilledScanData = scan, .startInEditMode = true});
    QObject::connect(&vm, &StateViewModelBase::stateChanged, &vm, [&] {
        if (vm.state().date == Timestamp::localMidnight(QDate(2026, 3, 5)) && calls.indexOf(u"prefill"_qs) < 0) {
            calls << u"prefill"_qs;
            EXPECT_TRUE(vm.state().prescriptionEditMode);
        }
    });
    QObject::connect(&vm.numberOfAppointmentsFocus, &FocusRequest::requested, &vm, [&] { calls << u"focus"_qs; });
    EXPECT_TRUE(vm.state().prescriptionEditMode);
    EXPECT_TRUE(vm.state().showScanCarryoverBanner);
    EXPECT_FALSE(vm.isNewFromScan);
    EXPECT_EQ(vm.pendingFirstFrameCallbacks(), 2u);
    vm.firstFrameDrawn();
    EXPECT_EQ(calls, (QStringList{u"focus"_qs, u"prefill"_qs}));  // edit mode (with its focus), then the scan

    // Without scan data no banner; a new prescription from a scan has no banner but is new from scan.
    PrescriptionDetailViewModel plain({.patient = patientRecord()}, stored, h.deps(), {.carryoverFromScan = true});
    EXPECT_TRUE(plain.state().prescriptionEditMode);
    EXPECT_FALSE(plain.state().showScanCarryoverBanner);
    EXPECT_EQ(plain.pendingFirstFrameCallbacks(), 0u);
    PrescriptionDetailViewModel fromScan({.patient = patientRecord()}, std::nullopt, h.deps(), {.prefilledScanData = scan});
    EXPECT_TRUE(fromScan.isNewFromScan);
    EXPECT_FALSE(fromScan.state().showScanCarryoverBanner);
    EXPECT_EQ(fromScan.pendingFirstFrameCallbacks(), 2u);  // focus, then the scan
}

TEST(PrescriptionDetailViewModelTest, AStoredPrescriptionLoadsIntoTheFormAndItsAppointmentsSplit) {
    Harness h;
    Prescription row = storedRow(50);
    row.therapyType = u"sporttherapie"_qs;  // no sport therapist any more
    await(h.db->prescriptionDao().insertOrUpdate(row));
    Appointment a;
    a.officeId = 1, a.patientId = 7, a.therapistId = 1, a.prescriptionId = 50, a.status = u"planned"_qs;
    a.id = 1, a.start = day(20, 9), a.end = day(20, 10);
    await(h.db->appointmentDao().insertOrUpdate(a));
    a.id = 2, a.start = day(21, 9), a.end = day(21, 10);
    await(h.db->appointmentDao().insertOrUpdate(a));
    auto vm = h.openStored(row);
    EXPECT_FALSE(vm->state().prescriptionEditMode);
    EXPECT_EQ(vm->numberOfAppointmentsController.text(), u"6"_qs);
    EXPECT_EQ(vm->state().insuranceType, InsuranceType::law);
    EXPECT_EQ(vm->state().formType, PrescriptionFormType::statutory);
    EXPECT_EQ(vm->state().date, row.date);
    EXPECT_TRUE(vm->state().date->isUtc());
    EXPECT_EQ(vm->availableTherapyTypes(),
              (std::vector<AppointmentType>{AppointmentType::physiotherapie, AppointmentType::sporttherapie}));
    ASSERT_TRUE(spinUntil([&] { return vm->state().appointments.size() == 2; }, 20000));
    EXPECT_FALSE(vm->hasUnsavedChanges());

    // A cancellation moves the appointment to the cancelled ones, a deletion takes it away.
    a.status = u"canceledByPatient"_qs;
    await(h.db->appointmentDao().insertOrUpdate(a));
    ASSERT_TRUE(spinUntil([&] { return vm->state().canceledAppointments.size() == 1; }, 20000));
    EXPECT_EQ(vm->state().appointments.size(), 1u);
    a.deleted = true;
    await(h.db->appointmentDao().insertOrUpdate(a));
    ASSERT_TRUE(spinUntil([&] { return vm->state().canceledAppointments.empty(); }, 20000));
    EXPECT_EQ(vm->state().appointments.size(), 1u);
    EXPECT_EQ(vm->distinctTherapists().size(), 1u);
}

TEST(PrescriptionDetailViewModelTest, DerivedValues) {
    Harness h;
    auto vm = h.openNew();
    // showGkvSection: off with GKV disabled; with a form, statutory forms; without, the insurance type.
    struct Case {
        bool gkv;
        std::optional<PrescriptionFormType> form;
        std::optional<InsuranceType> insurance;
        bool shown;
    };
    const Case cases[] = {{false, PrescriptionFormType::statutory, InsuranceType::law, false},
                          {true, PrescriptionFormType::dentist, InsuranceType::private_, true},
                          {true, PrescriptionFormType::private_, InsuranceType::law, false},
                          {true, std::nullopt, InsuranceType::law, true},
                          {true, std::nullopt, InsuranceType::selfPayer, false}};
    for (const Case& c : cases) {
        vm->gkvEnabled = c.gkv;
        vm->setState(vm->state().copyWith({.insuranceType = c.insurance, .formType = c.form}));
        EXPECT_EQ(vm->showGkvSection(), c.shown);
    }
    // The practice switches GKV off.
    Office office;
    office.gkvEnabled = false;
    office.insuranceScope = u"statutory_only"_qs;
    h.office.office.add(office);
    EXPECT_FALSE(vm->gkvEnabled);

    EXPECT_FALSE(vm->hasPrescriptionImage());
    vm->pendingScanImage = QByteArray("jpg");
    EXPECT_TRUE(vm->hasPrescriptionImage());
    EXPECT_FALSE(vm->hasSavedScan());

    // The other prescriptions: newest first, undated last, without orphans, deleted ones and the open one.
    auto make = [](qint64 id, std::optional<Timestamp> date, bool orphan = false, bool deleted = false) {
        PrescriptionWithDetails p;
        p.prescription.id = id, p.prescription.patientId = 7, p.prescription.date = date;
        if (orphan) p.prescription.type = u" Orphan "_qs;
        p.prescription.deleted = deleted;
        return p;
    };
    vm->patientPrescriptions = {make(1, day(3)), make(2, std::nullopt), make(3, day(9)), make(4, day(10), true),
                                make(5, day(11), false, true)};
    std::vector<qint64> ids;
    for (const auto& p : vm->otherPatientPrescriptions()) ids.push_back(*p.prescription.id);
    EXPECT_EQ(ids, (std::vector<qint64>{3, 1, 2}));
}

TEST(PrescriptionDetailViewModelTest, TheTextFormAndEquality) {
    Harness h;
    auto vm = h.openNew();
    const PrescriptionDetailState s = vm->state();
    EXPECT_TRUE(s.toString().startsWith(u"PrescriptionDetailState(patient: PatientWithDetails(7), prescription: null, prescriptionEditMode: true"_qs));
    EXPECT_TRUE(s.toString().endsWith(u"editWarning: false, showScanCarryoverBanner: false)"_qs));
    // The same patient as another object is another state; explicit none clears, omission keeps.
    EXPECT_FALSE(s.copyWith({.patient = std::make_shared<const PatientWithDetails>(*s.patient)}) == s);
    EXPECT_EQ(s.copyWith({}), s);
    EXPECT_FALSE(s.copyWith({.birthDate = std::nullopt}).birthDate);
    EXPECT_EQ(s.copyWith({.date = day(3)}).birthDate, s.birthDate);
    EXPECT_FALSE(s.copyWith({.therapyType = std::nullopt}).therapyType);
}

// A failed read of the treatment catalogue shows the toast once per failure; the catalogue stays.
TEST(PrescriptionDetailViewModelTest, AFailingTreatmentFeedShowsItsToastOncePerFailure) {
    Harness h;
    auto vm = h.openNew();
    ASSERT_EQ(vm->state().allTreatments.size(), 3u);
    UnreadableRow row(h, u"treatment"_qs, 11, u"duration"_qs);
    expectToastOncePerFailure(row, h.entities.observe<Treatment>(), h.toasts, u"Laden der Behandlungen fehlgeschlagen."_qs);
    EXPECT_EQ(vm->state().allTreatments.size(), 3u);
}

}  // namespace
}  // namespace halvex::prescription_detail_test
