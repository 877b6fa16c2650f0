// The prescription detail view model over a real encrypted cache (no backend): start-up from a patient or
// a stored prescription, the callbacks after the first frame, the derived values, the editing operations
// as tables, the address suggestions from a scripted "lookup_address", the unsaved-changes test and the
// billed guard.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include "core/clock.h"
#include "data/billing/bank_transaction_service.h"
#include "data/database/daos/accident_insurer_dao.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/sent_email_dao.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/office/office_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/salutation/name_service.h"
#include "data/services/tracking/tracking_service.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/patient_diff.h"
#include "ui/shared/views/standard_dialogs.h"
#include "test_support/failing_reads.h"
#include "test_support/local_sync_services.h"
#include "test_support/recording_toasts.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_gkv_sections.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

Timestamp day(int d, int hour = 0) { return Timestamp::localFromParts(QDate(2026, 3, d), QTime(hour, 0)); }

struct ObservedOffice : OfficeService {
    Stream<std::optional<Office>> office = Stream<std::optional<Office>>::replaying();
    std::optional<Office> read;  // what getOffice answers
    QCoro::Task<qint64> getOfficeId() override { co_return 1; }
    QCoro::Task<std::optional<Office>> getOffice() override { co_return std::optional<Office>(read); }
    Stream<std::optional<Office>> observeOffice() override { return office; }
};

Therapist therapist(qint64 id, std::vector<TherapistRole> roles) {
    Therapist t;
    t.id = id, t.officeId = 1, t.firstName = u"Katrin"_qs, t.lastName = u"Engel"_qs + QString::number(id);
    t.roles = encodeTherapistRoleList(roles);
    return t;
}

Treatment treatment(qint64 id, QStringView name, QStringView therapy = u"physiotherapie", bool initial = false) {
    Treatment t;
    t.id = id, t.officeId = 1, t.name = name.toString(), t.therapyType = therapy.toString(), t.initialConsultation = initial;
    return t;
}

Patient patientRecord() {
    Patient p;
    p.id = 7, p.officeId = 1, p.firstName = u"Jo"_qs, p.lastName = u"Weiss"_qs;
    p.zip = u"79098"_qs, p.city = u"Freiburg"_qs, p.street = u"Hauptstraße"_qs, p.houseNumber = u"3"_qs;
    p.insuranceCompany = u"Barmer"_qs;
    p.birthDate = Timestamp::localMidnight(QDate(1980, 5, 4));
    return p;
}

Prescription storedRow(qint64 id) {
    Prescription r;
    r.id = id, r.officeId = 1, r.patientId = 7, r.createdAt = day(1);
    r.date = day(2).toUtc();  // as a backend row reads: UTC
    r.numberOfAppointments = 6;
    r.insuredType = u"law"_qs;
    r.insuranceCompany = u"Barmer"_qs;
    r.firstName = u"Jo"_qs, r.lastName = u"Weiss"_qs;
    r.doctorBsnr = u"123456789"_qs;
    r.formType = u"statutory"_qs;
    r.therapyType = u"physiotherapie"_qs;
    r.accidentInsurerId = 4;
    r.birthDate = Timestamp::localMidnight(QDate(1980, 5, 4));
    return r;
}

// Recognition with scripted answers; records what it was asked.
struct ScriptedScanner : PrescriptionScanService {
    PrescriptionScanOutcome ocr;
    std::optional<Json> ai;
    QList<QByteArray> aiImages, ocrImages;
    QCoro::Task<std::optional<Json>> scanWithAi(QByteArray image) override {
        aiImages << image;
        co_return std::optional<Json>(ai);
    }
    QCoro::Task<PrescriptionScanOutcome> scanWithOcr(QByteArray image) override {
        ocrImages << image;
        PrescriptionScanOutcome out = ocr;
        if (out.image.isEmpty()) out.image = image;
        co_return out;
    }
};

struct RecordingTracking : TrackingService {
    std::vector<std::pair<QString, std::optional<Json>>> events;
    QCoro::Task<void> init() override { co_return; }
    void track(QString event, std::optional<Json> properties) override { events.emplace_back(event, properties); }
    void trackAppointmentCreated(int) override {}
    void setPendingAppointmentSource(std::optional<QString>) override {}
    std::optional<QString> pendingAppointmentSource() const override { return std::nullopt; }
};

struct Harness : LocalSyncServices {
    ObservedOffice office;
    AppointmentEventStore store;
    AppointmentServiceImpl appointments{entities, links, details, db->appointmentDao(), store};
    PrescriptionServiceImpl prescriptions{entities, links, details};
    BankTransactionServiceImpl bank{entities};
    QStringList lookups;
    AddressServiceImpl address{[this](QString, Json body) -> QCoro::Task<Json> {
        lookups << QString::fromStdString(body["type"].get<std::string>());
        if (body["type"] == "locality") {
            if (body["postal_code"].get<std::string>().rfind("101", 0) == 0)
                co_return Json{{"ok", true},
                               {"results", Json::array({{{"postalCode", "10115"}, {"name", "Berlin"}, {"municipality", {{"key", "11"}}}},
                                                        {{"postalCode", "10115"}, {"name", "Mitte"}, {"municipality", {{"key", "11"}}}}})}};
            co_return Json{{"ok", true}, {"results", Json::array()}};
        }
        co_return Json{{"ok", true},
                       {"results", Json::array({{{"name", "Invalidenstraße"}}, {{"name", "Chausseestraße"}}, {{"name", "Invalidenstraße"}}})}};
    }};
    Stream<OfficePermissions> permissions = Stream<OfficePermissions>::replaying();
    RecordingToasts toasts;
    QObject screen;
    ScriptedScanner scanner;
    RecordingTracking tracking;
    std::vector<DialogAlertArgs> alerts;
    std::optional<bool> alertAnswer = false;

    // Without the treatment catalogue, a test adds it when it wants it to arrive.
    explicit Harness(bool withTreatments = true) {
        await(db->patientsDao().insertOrUpdate(patientRecord()));
        await(db->therapistDao().insertOrUpdate(therapist(1, {TherapistRole::physiotherapist})));
        if (withTreatments) addTreatments();
        office.office.add(Office{});
    }
    void addTreatments() {
        await(db->treatmentDao().insertOrUpdate(treatment(11, u"Krankengymnastik")));
        await(db->treatmentDao().insertOrUpdate(treatment(12, u"Befund", u"physiotherapie", true)));
        await(db->treatmentDao().insertOrUpdate(treatment(13, u"Gerätetraining", u"sporttherapie")));
    }

    PrescriptionDetailViewModel::Dependencies deps() {
        return {.entities = &entities,
                .links = &links,
                .office = &office,
                .prescriptions = &prescriptions,
                .appointments = &appointments,
                .address = &address,
                .permissions = permissions,
                .toast = &toasts,
                .confirmSaveWithoutTreatments = [](QObject*) -> QCoro::Task<bool> { co_return true; },
                .scanner = &scanner,
                .tracking = &tracking,
                .alert = [this](const DialogAlertArgs& args) -> QCoro::Task<std::optional<bool>> {
                    alerts.push_back(args);
                    co_return std::optional<bool>(alertAnswer);
                },
                .bankTransactions = &bank};
    }
    std::unique_ptr<PrescriptionDetailViewModel> open(PatientWithDetails patient,
                                                      std::optional<PrescriptionWithDetails> p = std::nullopt,
                                                      PrescriptionDetailViewModel::Options options = {}) {
        auto vm = std::make_unique<PrescriptionDetailViewModel>(std::move(patient), std::move(p), deps(), std::move(options));
        vm->attachContext(&screen);
        spinUntil([&] { return !vm->state().allTreatments.empty() && vm->gkvLoads() == 1; }, 3000);
        return vm;
    }
    std::unique_ptr<PrescriptionDetailViewModel> openNew() { return open({.patient = patientRecord()}); }
    std::unique_ptr<PrescriptionDetailViewModel> openStored(Prescription row = storedRow(50)) {
        PrescriptionWithDetails p{.prescription = row,
                                  .treatments = {treatment(11, u"Krankengymnastik")},
                                  .treatmentCounts = {{11, 6}}};
        return open({.patient = patientRecord()}, p);
    }
};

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
    EXPECT_TRUE(spinUntil([&] { return vm->isSingleTherapistPractice; }, 3000));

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
    ASSERT_TRUE(spinUntil([&] { return vm->state().appointments.size() == 2; }, 3000));
    EXPECT_FALSE(vm->hasUnsavedChanges());

    // A cancellation moves the appointment to the cancelled ones, a deletion takes it away.
    a.status = u"canceledByPatient"_qs;
    await(h.db->appointmentDao().insertOrUpdate(a));
    ASSERT_TRUE(spinUntil([&] { return vm->state().canceledAppointments.size() == 1; }, 3000));
    EXPECT_EQ(vm->state().appointments.size(), 1u);
    a.deleted = true;
    await(h.db->appointmentDao().insertOrUpdate(a));
    ASSERT_TRUE(spinUntil([&] { return vm->state().canceledAppointments.empty(); }, 3000));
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

TEST(PrescriptionDetailViewModelTest, TheDefaultNumberOfAppointmentsFollowsTheInsuranceUntilTyped) {
    Harness h;
    auto vm = h.openNew();
    struct Step {
        std::function<void()> act;
        QString expected;
    };
    const Step steps[] = {
        {[&] { vm->updateInsuranceType(InsuranceType::law); }, u"6"_qs},
        {[&] { vm->updateInsuranceType(InsuranceType::private_); }, u"10"_qs},
        {[&] { vm->setFormType(PrescriptionFormType::statutoryBlanko); }, u"6"_qs},
        {[&] { vm->numberOfAppointmentsController.setText(u"8"_qs); }, u"8"_qs},
        {[&] { vm->updateInsuranceType(InsuranceType::other); }, u"8"_qs},
        {[&] { vm->numberOfAppointmentsController.setText(u""_qs); }, u""_qs},
        {[&] { vm->updateInsuranceType(InsuranceType::law); }, u"6"_qs},
        {[&] {
             vm->appointmentCountFromScan = true;
             vm->numberOfAppointmentsController.setText(u"12"_qs);
             vm->updateInsuranceType(std::nullopt);
             vm->setFormType(PrescriptionFormType::statutory);
         },
         u"12"_qs},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(vm->numberOfAppointmentsController.text(), s.expected);
    }
    // A stored prescription keeps its number.
    auto stored = h.openStored();
    stored->updateInsuranceType(InsuranceType::private_);
    EXPECT_EQ(stored->numberOfAppointmentsController.text(), u"6"_qs);
}

TEST(PrescriptionDetailViewModelTest, TheFormTypeSetsTheInsuranceType) {
    Harness h;
    auto vm = h.openNew();
    struct Case {
        std::optional<InsuranceType> before;
        std::optional<PrescriptionFormType> form;
        std::optional<InsuranceType> after;
    };
    const Case cases[] = {{InsuranceType::private_, PrescriptionFormType::statutoryBlanko, InsuranceType::law},
                          {InsuranceType::law, PrescriptionFormType::private_, InsuranceType::private_},
                          {InsuranceType::selfPayer, PrescriptionFormType::other, InsuranceType::selfPayer},
                          {InsuranceType::law, PrescriptionFormType::professionalAssociation,
                           InsuranceType::professionalAssociation},
                          {InsuranceType::private_, std::nullopt, InsuranceType::private_}};
    for (const Case& c : cases) {
        vm->setState(vm->state().copyWith({.insuranceType = c.before, .formType = PrescriptionFormType::dentist}));
        vm->setFormType(c.form);
        EXPECT_EQ(vm->state().formType, c.form);
        EXPECT_EQ(vm->state().insuranceType, c.after);
    }
}

TEST(PrescriptionDetailViewModelTest, TreatmentsTheirCountsAndTheTherapyType) {
    Harness h;
    auto vm = h.openNew();
    const Treatment kg = treatment(11, u"Krankengymnastik"), first = treatment(12, u"Befund", u"physiotherapie", true),
                    sport = treatment(13, u"Gerätetraining", u"sporttherapie");
    vm->updateTreatments({kg, first});
    EXPECT_EQ(vm->state().selectedTreatmentCounts, (std::map<qint64, qint64>{{11, 10}, {12, 1}}));
    vm->numberOfAppointmentsController.setText(u"6"_qs);
    vm->updateTreatments({kg, first, sport});
    EXPECT_EQ(vm->state().selectedTreatmentCounts, (std::map<qint64, qint64>{{11, 10}, {12, 1}, {13, 6}}));
    vm->numberOfAppointmentsController.setText(u"x"_qs);
    vm->updateTreatments({kg, sport, treatment(14, u"MT")});
    EXPECT_EQ(vm->state().selectedTreatmentCounts, (std::map<qint64, qint64>{{11, 10}, {13, 6}, {14, 1}}));

    vm->updateTreatments({kg, first});
    struct Case {
        qint64 id, count, expected;
    };
    for (const Case& c : {Case{12, 5, 1}, Case{11, 0, 1}, Case{11, -3, 1}, Case{11, 4, 4}, Case{99, 2, 2}}) {
        vm->updateTreatmentCount(c.id, c.count);
        EXPECT_EQ(vm->state().selectedTreatmentCounts.at(c.id), c.expected);
    }

    // The therapy type narrows the selection; the same type again changes nothing.
    vm->updateTreatments({kg, sport});
    vm->setTherapyType(AppointmentType::sporttherapie);
    ASSERT_EQ(vm->state().selectedTreatments.size(), 1u);
    EXPECT_EQ(vm->state().selectedTreatments[0].id, 13);
    EXPECT_FALSE(vm->state().selectedTreatmentCounts.count(11));
    const auto before = vm->state();
    vm->setTherapyType(AppointmentType::sporttherapie);
    EXPECT_EQ(vm->state(), before);
    vm->setTherapyType(AppointmentType::physiotherapie);
    EXPECT_TRUE(vm->state().selectedTreatments.empty());
}

TEST(PrescriptionDetailViewModelTest, InsurerSuggestions) {
    Harness h;
    auto vm = h.openNew();
    struct Case {
        std::optional<InsuranceType> type;
        QString text;
        std::vector<QString> expected;
        std::size_t count = 0;
    };
    const Case cases[] = {
        {InsuranceType::law, u"tech"_qs, {u"Techniker"_qs, u"Die Techniker"_qs, u"BKK Technoform"_qs}},
        {InsuranceType::other, u" IKK "_qs,
         {u"IKK classic"_qs, u"IKK gesund plus"_qs, u"IKK Südwest"_qs, u"IKK Brandenburg und Berlin"_qs}},
        {InsuranceType::private_, u""_qs, {}, 26},
        {std::nullopt, u""_qs, {}, 96},
        {InsuranceType::private_, u"universa"_qs, {u"Universa"_qs, u"uniVersa"_qs}},
    };
    for (const Case& c : cases) {
        vm->updateInsuranceType(c.type);
        vm->insuranceCompanyController.setText(c.text);
        if (c.count)
            EXPECT_EQ(vm->state().insuranceSuggestions.size(), c.count);
        else
            EXPECT_EQ(vm->state().insuranceSuggestions, c.expected);
    }
    // A change of the insurance type recomputes the list for the text in the field.
    vm->insuranceCompanyController.setText(u"bar"_qs);
    vm->updateInsuranceType(InsuranceType::private_);
    EXPECT_EQ(vm->state().insuranceSuggestions, (std::vector<QString>{u"Barmenia"_qs}));
    vm->updateInsuranceType(InsuranceType::law);
    EXPECT_EQ(vm->state().insuranceSuggestions, (std::vector<QString>{u"Barmer"_qs}));
}

TEST(PrescriptionDetailViewModelTest, AddressSuggestionsFillTheSectionThatAsked) {
    Harness h;
    auto vm = h.openNew();
    vm->officeZipCodeController.setText(u"10115"_qs);
    ASSERT_TRUE(spinUntil([&] { return vm->officeCityController.text() == u"Berlin"; }, 3000));
    EXPECT_FALSE(vm->addressSuggestionsForPatient);
    EXPECT_EQ(vm->officeStreetFocus.count(), 1);
    EXPECT_EQ(vm->officeStreetFocus.lastTiming(), FocusRequest::AfterFrame);
    EXPECT_EQ(vm->patientCityController.text(), u"Freiburg"_qs);
    EXPECT_TRUE(vm->state().localitySuggestions.empty());

    vm->officeStreetController.setText(u"Inv"_qs);
    ASSERT_TRUE(spinUntil([&] { return !vm->state().streetSuggestions.empty(); }, 3000));
    QStringList streets;
    for (const Street& s : vm->state().streetSuggestions) streets << s.name;
    EXPECT_EQ(streets, (QStringList{u"Invalidenstraße"_qs, u"Chausseestraße"_qs}));
    vm->selectOfficeStreet(vm->state().streetSuggestions[0]);
    EXPECT_EQ(vm->officeStreetController.text(), u"Invalidenstraße"_qs);
    EXPECT_EQ(vm->officeHouseNumberFocus.count(), 1);

    // The patient's postal code: the patient's city, and the patient's street gets the focus.
    vm->patientZipCodeController.setText(u"10117"_qs);
    ASSERT_TRUE(spinUntil([&] { return vm->patientCityController.text() == u"Berlin"; }, 3000));
    EXPECT_TRUE(vm->addressSuggestionsForPatient);
    EXPECT_EQ(vm->patientStreetFocus.count(), 1);
    vm->selectPatientStreet({u"Chausseestraße"_qs});
    EXPECT_EQ(vm->patientHouseNumberFocus.count(), 1);
    vm->selectName(u"Johanna"_qs);
    EXPECT_EQ(vm->lastNameFocus.lastTiming(), FocusRequest::AfterFrame);

    // A code that finds nothing is stored as an empty list; the city stays.
    vm->patientZipCodeController.setText(u"99999"_qs);
    ASSERT_TRUE(spinUntil([&] { return h.lookups.count(u"locality"_qs) == 3; }, 3000));
    EXPECT_EQ(vm->patientCityController.text(), u"Berlin"_qs);

    // Disposing keeps the shared address service working for the next screen.
    vm->dispose();
    EXPECT_EQ(vm->subscriptionCount(), 0u);
    auto next = h.openNew();
    next->officeZipCodeController.setText(u"10115"_qs);
    EXPECT_TRUE(spinUntil([&] { return next->officeCityController.text() == u"Berlin"; }, 3000));
}

TEST(PrescriptionDetailViewModelTest, UnsavedChangesOfANewPrescription) {
    Harness h;
    auto vm = h.openNew();
    // The patient's data alone counts: a new form is never untouched once the patient filled it.
    EXPECT_TRUE(vm->hasUnsavedChanges());
    for (TextController* c : {&vm->numberOfAppointmentsController, &vm->insuranceCompanyController, &vm->firstNameController,
                              &vm->lastNameController, &vm->patientZipCodeController, &vm->patientCityController,
                              &vm->patientStreetController, &vm->patientHouseNumberController})
        c->setText({});
    vm->setState(vm->state().copyWith({.birthDate = std::nullopt}));
    EXPECT_FALSE(vm->hasUnsavedChanges());
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a space in Befund", [&] { vm->diagnosisController.setText(u" "_qs); }},
        {"the case number", [&] { vm->caseNumberController.setText(u"A-1"_qs); }},
        {"urgent", [&] { vm->gkvUrgent = true; }},
        {"the insurance type", [&] { vm->setState(vm->state().copyWith({.insuranceType = InsuranceType::law})); }},
        {"a treatment", [&] { vm->updateTreatments({treatment(11, u"KG")}); }},
        {"a pending image", [&] { vm->pendingScanImage = QByteArray("x"); }},
    };
    for (const Case& c : cases) {
        auto fresh = h.openNew();
        for (TextController* t : {&fresh->numberOfAppointmentsController, &fresh->insuranceCompanyController,
                                  &fresh->firstNameController, &fresh->lastNameController, &fresh->patientZipCodeController,
                                  &fresh->patientCityController, &fresh->patientStreetController,
                                  &fresh->patientHouseNumberController})
            t->setText({});
        fresh->setState(fresh->state().copyWith({.birthDate = std::nullopt}));
        std::swap(vm, fresh);
        c.change();
        EXPECT_TRUE(vm->hasUnsavedChanges()) << c.name;
        std::swap(vm, fresh);
    }
    // The therapy type and the accident insurer are not looked at.
    vm->setTherapyType(AppointmentType::sporttherapie);
    vm->updateAccidentInsurer(3);
    EXPECT_FALSE(vm->hasUnsavedChanges());
}

TEST(PrescriptionDetailViewModelTest, UnsavedChangesOfAStoredPrescription) {
    Harness h;
    struct Case {
        const char* name;
        std::function<void(PrescriptionDetailViewModel&)> change;
        bool changed;
    };
    const Case cases[] = {
        {"nothing", [](auto&) {}, false},
        {"a space behind the first name", [](auto& vm) { vm.firstNameController.setText(u"Jo "_qs); }, true},
        {"a space behind the BSNR", [](auto& vm) { vm.doctorBsnrController.setText(u"123456789 "_qs); }, false},
        {"the accident insurer only", [](auto& vm) { vm.updateAccidentInsurer(9); }, false},
        {"the same date in local time",
         [](auto& vm) { vm.updateDate(vm.state().date->toLocal()); }, true},
        {"the number as text with blanks", [](auto& vm) { vm.numberOfAppointmentsController.setText(u" 6 "_qs); }, false},
        {"another count", [](auto& vm) { vm.updateTreatmentCount(11, 5); }, true},
        {"another treatment", [](auto& vm) { vm.updateTreatments({treatment(14, u"MT")}); }, true},
        {"the therapy type", [](auto& vm) { vm.setTherapyType(AppointmentType::heilpraktiker); }, true},
        {"an empty ICD-10 field as before", [](auto& vm) { vm.icd10CodeController.setText(u"  "_qs); }, false},
        {"the co-payment status", [](auto& vm) { vm.gkvCoPaymentStatus = u"exempt"_qs; }, true},
    };
    for (const Case& c : cases) {
        auto vm = h.openStored();
        c.change(*vm);
        EXPECT_EQ(vm->hasUnsavedChanges(), c.changed) << c.name;
    }
}

TEST(PrescriptionDetailViewModelTest, EditModeTransitions) {
    Harness h;
    await(h.db->prescriptionDao().insertOrUpdate(storedRow(50)));
    auto vm = h.openStored();
    const std::optional<qint64> storedInsurer = vm->state().accidentInsurerId;

    // Only the accident insurer changed: "Abbrechen" leaves edit mode and reloads it.
    vm->editPrescription(true);
    EXPECT_TRUE(vm->state().prescriptionEditMode);
    EXPECT_TRUE(vm->highlightMissing);
    EXPECT_EQ(vm->numberOfAppointmentsFocus.count(), 1);
    vm->updateAccidentInsurer(99);
    vm->cancelEditPrescription();
    EXPECT_FALSE(vm->state().prescriptionEditMode);
    EXPECT_EQ(vm->state().accidentInsurerId, storedInsurer);
    EXPECT_TRUE(vm->highlightMissing);  // kept until the next edit or a discard

    // With changes: the warning, kept by "Abbrechen" in the dialog, discarded by "Verwerfen".
    vm->editPrescription();
    EXPECT_FALSE(vm->highlightMissing);
    vm->diagnosisController.setText(u"Lumbago"_qs);
    vm->cancelEditPrescription();
    EXPECT_TRUE(vm->state().editWarning);
    EXPECT_TRUE(vm->state().prescriptionEditMode);
    vm->clearDiscardWarning();
    EXPECT_FALSE(vm->state().editWarning);
    EXPECT_EQ(vm->diagnosisController.text(), u"Lumbago"_qs);
    vm->cancelEditPrescription();
    vm->pendingScanImage = QByteArray("x");
    vm->confirmDiscardUnsavedChanges();
    vm->clearDiscardWarning();
    EXPECT_FALSE(vm->state().prescriptionEditMode);
    EXPECT_EQ(vm->diagnosisController.text(), u""_qs);
    EXPECT_FALSE(vm->pendingScanImage);
    EXPECT_TRUE(h.toasts.has(u"info"_qs, u"Änderungen verworfen"_qs));

    // A new prescription is never left by "Abbrechen".
    auto fresh = h.openNew();
    fresh->cancelEditPrescription();
    EXPECT_TRUE(fresh->state().prescriptionEditMode);
    EXPECT_FALSE(fresh->state().editWarning);

    // An issued invoice locks it: no edit mode, the billed toast.
    Invoice invoice;
    invoice.id = 5, invoice.officeId = 1, invoice.patientId = 7, invoice.prescriptionId = 50;
    invoice.type = u"prescription"_qs, invoice.status = u"issued"_qs, invoice.createdAt = day(3);
    await(h.db->invoiceDao().insertOrUpdate(invoice));
    ASSERT_TRUE(spinUntil([&] { return vm->isBilled; }, 3000));
    vm->editPrescription();
    EXPECT_FALSE(vm->state().prescriptionEditMode);
    EXPECT_TRUE(h.toasts.has(u"info"_qs, u"Das Rezept wurde bereits abgerechnet – es kann nicht mehr geändert werden."_qs));
    const QString lockedEdit = u"Das Rezept wurde bereits abgerechnet – es kann nicht mehr geändert werden."_qs;
    EXPECT_EQ(h.toasts.of(u"info"_qs).count(lockedEdit), 1);
    EXPECT_FALSE(await(vm->savePrescription()));
    EXPECT_EQ(h.toasts.of(u"info"_qs).count(lockedEdit), 2);  // saving is refused with the same text
    EXPECT_FALSE(await(vm->deletePrescription()));
    EXPECT_TRUE(h.toasts.has(u"info"_qs, u"Das Rezept wurde bereits abgerechnet – es kann nicht gelöscht werden."_qs));
    EXPECT_EQ(vm->statusPill()->label, u"Warten auf Geldeingang"_qs);
    EXPECT_TRUE(vm->statusPill()->opensInvoice);
}

TEST(PrescriptionDetailViewModelTest, SavingStopsEarlyWithoutWriting) {
    Harness h;
    // No backend answers here: any write would end in an error toast.
    auto vm = h.openNew();
    int asked = 0;
    bool answer = false;
    auto deps = h.deps();
    deps.confirmSaveWithoutTreatments = [&](QObject*) -> QCoro::Task<bool> {
        ++asked;
        co_return bool(answer);
    };
    PrescriptionDetailViewModel asking({.patient = patientRecord()}, std::nullopt, deps);
    asking.attachContext(&h.screen);
    EXPECT_FALSE(await(asking.savePrescription()));  // "Zurück"
    EXPECT_EQ(asked, 1);
    asking.updateInsuranceType(InsuranceType::law);  // statutory: no question
    for (const QString& bad : {u"0"_qs, u""_qs, u"abc"_qs}) {
        asking.numberOfAppointmentsController.setText(bad);
        EXPECT_FALSE(await(asking.savePrescription())) << bad.toStdString();
    }
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(asking.isSaving);
    EXPECT_TRUE(h.toasts.shown.empty());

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

// ---- Completing and scanning

TEST(PrescriptionDetailViewModelTest, CompletenessReadsTheFormBeingEdited) {
    Harness h;
    auto vm = h.openStored();
    // The stored row lacks most fields; the form's texts count, untrimmed blanks as missing.
    vm->editPrescription(true);
    vm->diagnosisController.setText(u"  "_qs);
    vm->doctorController.setText(u"Dr. Roth"_qs);
    const PrescriptionCompletenessInput in = vm->completenessInput();
    EXPECT_EQ(in.diagnosis, u"  "_qs);
    EXPECT_EQ(in.numberOfAppointments, 6);
    EXPECT_TRUE(in.isGkv);  // statutory form
    const auto missing = vm->missingRequiredFields();
    EXPECT_NE(std::find(missing.begin(), missing.end(), PrescriptionRequiredField::diagnosis), missing.end());
    EXPECT_EQ(std::find(missing.begin(), missing.end(), PrescriptionRequiredField::doctor), missing.end());
    EXPECT_EQ(std::find(missing.begin(), missing.end(), PrescriptionRequiredField::gkvBsnr), missing.end());
    EXPECT_EQ(missing.front(), PrescriptionRequiredField::scan);
    vm->numberOfAppointmentsController.setText(u"sechs"_qs);
    EXPECT_FALSE(vm->completenessInput().numberOfAppointments);
    EXPECT_EQ(vm->missingRequiredFields()[1], PrescriptionRequiredField::numberOfAppointments);
    // A pending image counts as the scan.
    vm->pendingScanImage = QByteArray("jpeg");
    EXPECT_TRUE(vm->completenessInput().hasScan);
}

TEST(PrescriptionDetailViewModelTest, ScanDataFillsTheFormInItsOrder) {
    Harness h;
    AccidentInsurer bg;
    bg.id = 40, bg.officeId = 1, bg.name = u"BG Bau"_qs, bg.ik = u"120391234"_qs;
    await(h.db->accidentInsurerDao().insertOrUpdate(bg));
    auto vm = h.openNew();
    ASSERT_TRUE(spinUntil([&] { return !vm->state().accidentInsurers.empty(); }, 3000));
    vm->gkvUrgent = true;
    const Json scan{
        {"date", "kaputt"},
        {"prescription_form_type", "statutory"},
        {"insurance_type", "Privat"},
        {"accident_date", " 2026-02-30 "},
        {"case_number", " AZ-7 "},
        {"insurance_company", "BG Bau Berlin"},
        {"treatments", "Krankengymnastik: 10, Befund=3, Massage"},
        {"diagnosis", "Lumbalgie"},
        {"first_name", "Johanna"},
        {"last_name", ""},
        {"birth_date", "04.05.0085"},
        {"patient_zip_code", "79100"},
        {"office_phone", "0761 / 123456"},
        {"office_city", "Freiburg"},
        {"number_of_appointments", " 8 "},
        {"icd10_code", " M54.5 "},
        {"indication_key", " ws1a "},
        {"doctor_lanr", "1 2 3 4 5 6 7 8 9"},
        {"doctor_bsnr", "12345678"},
        {"frequency_per_week_min", "2"},
        {"frequency_per_week_max", "0"},
        {"urgent", false},
    };
    vm->prefillFromPrescriptionScanData(scan);
    const auto& s = vm->state();
    EXPECT_EQ(s.formType, PrescriptionFormType::statutory);
    // "Privat" replaced the statutory default of the form; the matched accident insurer came after it.
    EXPECT_EQ(s.insuranceType, InsuranceType::professionalAssociation);
    EXPECT_EQ(s.accidentInsurerId, 40);
    EXPECT_FALSE(s.date);
    EXPECT_FALSE(s.accidentDate);
    EXPECT_EQ(vm->caseNumberController.text(), u"AZ-7"_qs);
    EXPECT_EQ(vm->insuranceCompanyController.text(), u"BG Bau Berlin"_qs);
    ASSERT_EQ(s.selectedTreatments.size(), 2u);
    EXPECT_EQ(s.selectedTreatmentCounts, (std::map<qint64, qint64>{{11, 10}, {12, 1}}));  // the initial consultation once
    EXPECT_EQ(vm->diagnosisController.text(), u"Lumbalgie"_qs);
    EXPECT_EQ(vm->firstNameController.text(), u"Johanna"_qs);
    EXPECT_EQ(vm->lastNameController.text(), u"Weiss"_qs);  // an empty value keeps the form's
    EXPECT_EQ(s.birthDate, Timestamp::localMidnight(QDate(1985, 5, 4)));
    EXPECT_EQ(vm->patientZipCodeController.text(), u"79100"_qs);
    EXPECT_EQ(vm->patientCityController.text(), u"Freiburg"_qs);  // not in the scan
    EXPECT_EQ(vm->officePhoneController.text(), u"0761  123456"_qs);
    EXPECT_EQ(vm->officeCityController.text(), u"Freiburg"_qs);
    EXPECT_EQ(vm->numberOfAppointmentsController.text(), u"8"_qs);
    EXPECT_TRUE(vm->appointmentCountFromScan);
    EXPECT_EQ(vm->icd10CodeController.text(), u"M54.5"_qs);
    EXPECT_EQ(vm->indicationKeyController.text(), u"WS1A"_qs);
    EXPECT_EQ(vm->doctorLanrController.text(), u"123456789"_qs);
    EXPECT_EQ(vm->doctorBsnrController.text(), QString());
    EXPECT_EQ(vm->frequencyPerWeekMinController.text(), u"2"_qs);
    EXPECT_EQ(vm->frequencyPerWeekMaxController.text(), QString());
    EXPECT_FALSE(vm->gkvUrgent);
    EXPECT_EQ(h.toasts.of(u"error"_qs), (QStringList{u"Ungültiges Datum gescannt."_qs, u"Ungültiger Unfalltag gescannt."_qs}));
    EXPECT_EQ(h.toasts.of(u"warning"_qs), (QStringList{u"Nicht gefundene Behandlungen: massage"_qs}));

    // The scanned count stays when the insurance type changes later.
    vm->updateInsuranceType(InsuranceType::law);
    EXPECT_EQ(vm->numberOfAppointmentsController.text(), u"8"_qs);
    // "nein" leaves the urgent flag; a text "ja" sets it; the scan's birth date that cannot be read warns.
    vm->prefillFromPrescriptionScanData(Json{{"urgent", "nein"}, {"birth_date", "04/05/85"}});
    EXPECT_FALSE(vm->gkvUrgent);
    EXPECT_TRUE(h.toasts.has(u"warning"_qs, u"Ungültiges Geburtsdatum gescannt."_qs));
    vm->prefillFromPrescriptionScanData(Json{{"urgent", " Ja "}, {"date", "03.03.2026"}});
    EXPECT_TRUE(vm->gkvUrgent);
    EXPECT_EQ(vm->state().date, Timestamp::localMidnight(QDate(2026, 3, 3)));
}

TEST(PrescriptionDetailViewModelTest, ScannedTreatmentsWaitForTheCatalogue) {
    Harness h(false);
    auto vm = std::make_unique<PrescriptionDetailViewModel>(PatientWithDetails{.patient = patientRecord()}, std::nullopt,
                                                            h.deps());
    vm->attachContext(&h.screen);
    spinFor(50);
    ASSERT_TRUE(vm->state().allTreatments.empty());
    vm->prefillFromPrescriptionScanData(Json{{"treatments", Json::array({Json{{"short_name", "Krankengymnastik"}, {"count", 9}}})}});
    EXPECT_EQ(vm->pendingScannedTreatments.size(), 1u);
    EXPECT_TRUE(vm->state().selectedTreatments.empty());
    // The catalogue arrives afterwards.
    h.addTreatments();
    ASSERT_TRUE(spinUntil([&] { return !vm->state().selectedTreatments.empty(); }, 3000));
    EXPECT_EQ(vm->state().selectedTreatmentCounts, (std::map<qint64, qint64>{{11, 9}}));
    EXPECT_TRUE(vm->pendingScannedTreatments.empty());
}

TEST(PrescriptionDetailViewModelTest, TheSignatureWarningWhenTheScanSawNone) {
    Harness h;
    auto vm = h.openNew();
    vm->warnIfDoctorSignatureMissing(Json{{"date", "2026-03-02"}});
    vm->warnIfDoctorSignatureMissing(Json{{"doctor_signature_present", true}});
    EXPECT_TRUE(h.alerts.empty());
    vm->warnIfDoctorSignatureMissing(Json{{"doctor_signature_present", "Nein"}});
    ASSERT_EQ(h.alerts.size(), 1u);
    EXPECT_EQ(h.alerts[0].title, u"Unterschrift fehlt"_qs);
    EXPECT_EQ(h.alerts[0].message,
              u"Auf dem Rezept ist keine Unterschrift des Arztes zu erkennen. Ohne Unterschrift ist die Verordnung nicht gültig — bitte beim Arzt nachfordern."_qs);
    EXPECT_EQ(h.alerts[0].confirmLabel, u"Verstanden"_qs);
    EXPECT_TRUE(h.alerts[0].cancelLabel.isEmpty());
    EXPECT_EQ(h.alerts[0].maximumWidth, 380);
}

// Without a backend the save fails (the image cannot be stored): each engine's way to the form, then edit
// mode with the hint to check and save.
TEST(PrescriptionDetailViewModelTest, EachScanEngineReadsTheImageItsWay) {
    const QString aiQuestion = u"Auf diesem Gerät gibt es keine Texterkennung. Soll die KI das Rezept auslesen? Dabei wird das Rezeptbild an den Server übertragen."_qs;
    const QString noText = u"Die Texterkennung hat auf dem Rezept nichts Brauchbares gefunden — auch nicht gespiegelt. Soll die KI es auslesen? Dabei wird das Rezeptbild an den Server übertragen."_qs;
    const QString scanFailed = u"Fehler beim Scannen des Bildes. Das Bild wird trotzdem übernommen."_qs;
    struct Case {
        const char* name;
        PrescriptionScanEngine engine;
        PrescriptionScanStatus ocrStatus;
        std::optional<bool> answer;
        QString question;      // empty: none asked
        bool aiRuns;
        QString diagnosis;     // what the form holds after
    };
    const Case cases[] = {
        {"ai", PrescriptionScanEngine::ai, PrescriptionScanStatus::failed, false, QString(), true, u"Aus KI"_qs},
        {"ocr recognised", PrescriptionScanEngine::ocr, PrescriptionScanStatus::recognized, false, QString(), false, u"Aus OCR"_qs},
        {"ocr unsupported, image only", PrescriptionScanEngine::ocr, PrescriptionScanStatus::ocrUnsupported, false, aiQuestion, false, QString()},
        {"ocr implausible, AI yes", PrescriptionScanEngine::ocr, PrescriptionScanStatus::ocrImplausible, true, noText, true, u"Aus KI"_qs},
        {"ocr failed, dismissed", PrescriptionScanEngine::ocr, PrescriptionScanStatus::failed, std::nullopt, noText, false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.scanner.ai = Json{{"diagnosis", "Aus KI"}};
        h.scanner.ocr = {.status = c.ocrStatus, .data = Json{{"diagnosis", "Aus OCR"}}, .image = QByteArray("mirrored")};
        h.alertAnswer = c.answer;
        auto vm = h.openNew();
        vm->scanEngine = c.engine;
        int closed = 0;
        const bool saved = await(vm->processPrescriptionImage(QByteArray("photo"), &h.screen, [&] { ++closed; }));
        EXPECT_FALSE(saved);
        EXPECT_EQ(closed, 1);
        ASSERT_EQ(h.tracking.events.size(), 1u);
        EXPECT_EQ(h.tracking.events[0].first, u"scanner_used"_qs);
        EXPECT_EQ(h.tracking.events[0].second, Json({{"type", "prescription"}}));
        EXPECT_EQ(h.alerts.size(), c.question.isEmpty() ? 0u : 1u);
        if (!c.question.isEmpty()) {
            EXPECT_EQ(h.alerts[0].title, u"Mit KI auswerten?"_qs);
            EXPECT_EQ(h.alerts[0].message, c.question);
            EXPECT_EQ(h.alerts[0].confirmLabel, u"Mit KI auswerten"_qs);
            EXPECT_EQ(h.alerts[0].cancelLabel, u"Nur Bild übernehmen"_qs);
        }
        EXPECT_EQ(h.scanner.aiImages.size(), c.aiRuns ? 1 : 0);
        if (c.engine == PrescriptionScanEngine::ocr && c.aiRuns) EXPECT_EQ(h.scanner.aiImages[0], QByteArray("mirrored"));
        EXPECT_EQ(vm->diagnosisController.text(), c.diagnosis);
        // The image is kept (the recognition's when it worked on another one).
        EXPECT_EQ(vm->pendingScanImage, c.engine == PrescriptionScanEngine::ocr ? QByteArray("mirrored") : QByteArray("photo"));
        EXPECT_EQ(h.toasts.has(u"error"_qs, scanFailed), c.diagnosis.isEmpty());
        EXPECT_TRUE(vm->state().prescriptionEditMode);
        EXPECT_TRUE(h.toasts.has(u"info"_qs, u"Rezept gescannt — bitte Daten prüfen und speichern."_qs));
    }
}


Invoice invoiceOf(qint64 id, QStringView status, int createdDay, qint64 totalCents = 10000, QStringView type = u"prescription",
                  qint64 prescriptionId = 50) {
    Invoice i;
    i.id = id, i.officeId = 1, i.patientId = 7, i.prescriptionId = prescriptionId;
    i.type = type.toString(), i.status = status.toString(), i.totalCents = totalCents, i.createdAt = day(createdDay);
    return i;
}

BankTransaction receipt(qint64 id, qint64 invoiceId, double euros, QStringView status = u"matched") {
    BankTransaction t;
    t.id = id, t.officeId = 1, t.matchedInvoiceId = invoiceId, t.amount = euros, t.matchingStatus = status.toString();
    t.externalId = u"ext-"_qs + QString::number(id), t.hash = u"h"_qs + QString::number(id);
    return t;
}

SentEmail mail(qint64 id, QStringView identifier, Json metadata, std::optional<Timestamp> sentAt,
               std::optional<qint64> prescriptionId = std::nullopt) {
    SentEmail m;
    m.id = id, m.officeId = 1, m.patientId = 7, m.templateIdentifier = identifier.toString();
    m.metadata = std::move(metadata), m.sentAt = sentAt, m.createdAt = day(1), m.prescriptionId = prescriptionId;
    return m;
}

TEST(PrescriptionDetailViewModelTest, TheInvoiceListenerDerivesBillingStateAndThePill) {
    ScopedFixedClock clock(day(30, 12));
    struct Case {
        const char* name;
        std::vector<Invoice> invoices;
        std::vector<BankTransaction> receipts;
        std::vector<SentEmail> mails;
        std::optional<qint64> practiceDunningDays;
        bool billed;
        std::optional<qint64> primary;
        std::optional<qint64> assigned;
        bool reminder;
        bool openReminded;
        QString label;
        quint32 color;
    };
    const quint32 teal = kPrescriptionTeal, red = kPrescriptionRed, green = kPrescriptionGreen;
    const Timestamp tenDaysAgo = day(20, 12), twentyDaysAgo = day(10, 12);
    const Case cases[] = {
        {"no invoice", {}, {}, {}, {}, false, {}, {}, false, false, u""_qs, 0},
        {"issued, nothing received", {invoiceOf(5, u"issued", 3)}, {}, {}, {}, true, 5, {}, false, false,
         u"Warten auf Geldeingang"_qs, teal},
        {"paid wins over a newer issued one", {invoiceOf(5, u" Paid ", 3), invoiceOf(6, u"issued", 4)}, {}, {}, {}, true, 5,
         {}, false, false, u"Abgerechnet"_qs, green},
        {"newest first without a paid one", {invoiceOf(5, u"draft", 3), invoiceOf(6, u"draft", 9)}, {}, {}, {}, false, 6,
         {}, false, false, u"Entwurf"_qs, teal},
        {"cancelled does not count", {invoiceOf(5, u"cancelled", 3)}, {}, {}, {}, false, 5, {}, false, false,
         u"Warten auf Geldeingang"_qs, teal},
        {"storno does not count", {invoiceOf(5, u"issued", 3, 10000, u"storno")}, {}, {}, {}, false, 5, {}, false, false,
         u"Warten auf Geldeingang"_qs, teal},
        {"another prescription's and deleted invoices are not ours",
         {invoiceOf(5, u"issued", 3, 10000, u"prescription", 51), [] { auto i = invoiceOf(6, u"issued", 3); i.deleted = true; return i; }()},
         {}, {}, {}, false, {}, {}, false, false, u""_qs, 0},
        {"partial payment, other income left out",
         {invoiceOf(5, u"issued", 3)},
         {receipt(1, 5, 50.0), receipt(2, 5, 30.0), receipt(3, 5, 15.0, u"other_output"), receipt(4, 9, 20.0)},
         {}, {}, true, 5, 8000, false, false, u"Teilzahlung"_qs, 0},
        {"half a cent rounds away from zero", {invoiceOf(5, u"issued", 3)}, {receipt(1, 5, 0.005)}, {}, {}, true, 5, 1,
         false, false, u"Teilzahlung"_qs, 0},
        {"overpaid", {invoiceOf(5, u"issued", 3)}, {receipt(1, 5, 120.0)}, {}, {}, true, 5, 12000, false, false,
         u"Überzahlt"_qs, red},
        {"a reminder by its text id", {invoiceOf(5, u"issued", 3)}, {}, {mail(1, u" Invoice_Reminder ", {{"invoice_id", "5"}}, day(25))},
         {}, true, 5, {}, true, false, u"Erinnerung gesendet"_qs, teal},
        {"a reminder of another invoice", {invoiceOf(5, u"issued", 3)}, {}, {mail(1, u"invoice_reminder", {{"invoice_id", 6}}, day(25))},
         {}, true, 5, {}, false, false, u"Warten auf Geldeingang"_qs, teal},
        {"dunning 10 days ago, 14 days allowed", {invoiceOf(5, u"issued", 3)}, {},
         {mail(1, u"invoice_dunning", {{"invoice_id", 5}}, tenDaysAgo)}, 14, true, 5, {}, false, false, u"Mahnung gesendet"_qs, teal},
        {"dunning 20 days ago, 14 days allowed", {invoiceOf(5, u"issued", 3)}, {},
         {mail(1, u"invoice_dunning", {{"invoice_id", 5}}, twentyDaysAgo)}, 14, true, 5, {}, false, false, u"Überfällig"_qs, red},
        {"the latest dunning counts", {invoiceOf(5, u"issued", 3)}, {},
         {mail(1, u"invoice_dunning", {{"invoice_id", 5}}, twentyDaysAgo), mail(2, u"invoice_dunning", {{"invoice_id", 5}}, tenDaysAgo)},
         14, true, 5, {}, false, false, u"Mahnung gesendet"_qs, teal},
        {"20 days without the practice's value: 30 allowed", {invoiceOf(5, u"issued", 3)}, {},
         {mail(1, u"invoice_dunning", {{"invoice_id", 5}}, twentyDaysAgo)}, {}, true, 5, {}, false, false, u"Mahnung gesendet"_qs, teal},
        {"open appointments reminded, for nothing else", {}, {},
         {mail(1, u"open_appointments_reminder", {{"invoice_id", 5}}, day(25), 50)}, {}, false, {}, {}, false, true, u""_qs, 0},
    };
    for (const Case& c : cases) {
        Harness h;
        h.office.read = Office{};
        h.office.read->invoiceDunningAfterDays = c.practiceDunningDays;
        for (const Invoice& i : c.invoices) await(h.db->invoiceDao().insertOrUpdate(i));
        for (const BankTransaction& t : c.receipts) await(h.db->bankTransactionDao().insertOrUpdate(t));
        for (const SentEmail& m : c.mails) await(h.db->sentEmailDao().insertOrUpdate(m));
        auto vm = h.openStored();
        const std::size_t expectedMails = c.mails.size();
        const auto liveInvoices = std::size_t(std::count_if(c.invoices.begin(), c.invoices.end(), [](const Invoice& i) { return !i.deleted; }));
        ASSERT_TRUE(spinUntil([&] {
            return vm->allInvoices.size() == liveInvoices && vm->allSentEmails.size() == expectedMails &&
                   vm->allBankTransactions.size() == c.receipts.size() &&
                   vm->dunningAfterDays == c.practiceDunningDays.value_or(30);
        }, 3000)) << c.name;
        EXPECT_EQ(vm->isBilled, c.billed) << c.name;
        EXPECT_EQ(vm->primaryInvoice ? vm->primaryInvoice->id : std::nullopt, c.primary) << c.name;
        EXPECT_EQ(vm->assignedCents, c.assigned) << c.name;
        EXPECT_EQ(vm->reminderSent, c.reminder) << c.name;
        EXPECT_EQ(vm->openAppointmentsReminded, c.openReminded) << c.name;
        const auto info = vm->invoiceStatusInfo();
        EXPECT_EQ(info ? info->label : QString(), c.label) << c.name;
        if (info && c.color) EXPECT_EQ(info->color, c.color) << c.name;
        if (info) EXPECT_NE(info->icon, 0) << c.name;
    }
}

TEST(PrescriptionDetailViewModelTest, ABilledPrescriptionRefusesTheCancellationAndIsNotOfferedForBilling) {
    ScopedFixedClock clock(day(10, 12));
    Harness h;
    Appointment a;
    a.id = 1, a.officeId = 1, a.patientId = 7, a.therapistId = 1, a.prescriptionId = 50, a.status = u"planned"_qs;
    a.start = day(20, 9), a.end = day(20, 10);
    await(h.db->appointmentDao().insertOrUpdate(a));
    auto vm = h.openStored();
    ASSERT_TRUE(spinUntil([&] { return vm->futureCancelableAppointments().size() == 1; }, 3000));
    await(h.db->invoiceDao().insertOrUpdate(invoiceOf(5, u"issued", 3)));
    ASSERT_TRUE(spinUntil([&] { return vm->isBilled; }, 3000));
    EXPECT_TRUE(vm->futureCancelableAppointments().empty());
    EXPECT_FALSE(vm->canMarkAsBillable());
    await(vm->cancelAllFutureAppointments());
    EXPECT_EQ(h.toasts.of(u"info"_qs),
              QStringList{u"Das Rezept wurde bereits abgerechnet – die Termine können nicht mehr abgesagt werden."_qs});
}

TEST(PrescriptionDetailViewModelTest, MarkingAsBillableChecksTheProblemsThenAsksWhatFits) {
    ScopedFixedClock clock(day(25, 12));
    struct Case {
        const char* name;
        std::optional<qint64> prescribed;
        std::vector<std::pair<int, QString>> appointments;  // day, status; reports of completed ones filled
        bool withoutReport = false;
        bool withoutCity = false;
        bool offered;
        QString title;      // empty: no dialog
        QString message;
    };
    const Case cases[] = {
        {"8 of 10 held", 10, {{2, u"completed"_qs}, {3, u"completed"_qs}, {4, u"completed"_qs}, {5, u"completed"_qs},
                              {6, u"completed"_qs}, {7, u"completed"_qs}, {8, u"completed"_qs}, {9, u"completed"_qs}},
         false, false, true, u"Rezept noch nicht vollständig"_qs,
         u"Es wurden erst 8 von 10 Terminen angelegt. Wenn du das Rezept jetzt als abrechenbar setzt, wird es trotz fehlender Termine abgerechnet."_qs},
        {"2 of 10 with a future one", 10, {{2, u"completed"_qs}, {28, u"planned"_qs}}, false, false, false,
         u"Rezept noch nicht vollständig"_qs,
         u"Es wurden erst 2 von 10 Terminen angelegt. Wenn du das Rezept jetzt als abrechenbar setzt, wird es trotz fehlender Termine abgerechnet. Die 1 zukünftigen Termine werden abgesagt."_qs},
        {"no prescribed count, all over", std::nullopt, {{2, u"completed"_qs}}, false, false, true, u""_qs, u""_qs},
        {"no prescribed count, two to come", std::nullopt, {{2, u"completed"_qs}, {27, u"planned"_qs}, {28, u"planned"_qs}},
         false, false, false, u"Als abrechenbar setzen"_qs,
         u"Es gibt 2 zukünftige Termine zu diesem Rezept. Diese werden abgesagt und das Rezept wird als abrechenbar gesetzt."_qs},
        {"a completed one without report and no city", 10, {{2, u"completed"_qs}}, true, true, true,
         u"Abrechnen noch nicht möglich"_qs,
         u"Bitte korrigiere zuerst folgende Punkte:\n•  Bei mindestens einem Termin fehlt der Bericht.\n•  Die Adresse des Patienten ist unvollständig."_qs},
        {"a past planned one", 10, {{2, u"planned"_qs}}, false, false, true, u"Abrechnen noch nicht möglich"_qs,
         u"Bitte korrigiere zuerst folgende Punkte:\n•  Bei mindestens einem Termin fehlt der Status.\n•  Bei mindestens einem Termin fehlt der Bericht."_qs},
    };
    for (const Case& c : cases) {
        Harness h;
        if (c.withoutCity) {
            Patient p = patientRecord();
            p.city = u"  "_qs;
            await(h.db->patientsDao().insertOrUpdate(p));
        }
        qint64 id = 1;
        for (const auto& [d, status] : c.appointments) {
            Appointment a;
            a.id = id++, a.officeId = 1, a.patientId = 7, a.therapistId = 1, a.prescriptionId = 50, a.status = status;
            a.start = day(d, 9), a.end = day(d, 10);
            if (status == u"completed" && !c.withoutReport) a.report = u"Gut mobilisiert."_qs;
            await(h.db->appointmentDao().insertOrUpdate(a));
        }
        Prescription row = storedRow(50);
        row.numberOfAppointments = c.prescribed;
        Patient patient = patientRecord();
        if (c.withoutCity) patient.city = u"  "_qs;
        auto vm = h.open({.patient = patient}, PrescriptionWithDetails{.prescription = row});
        ASSERT_TRUE(spinUntil([&] { return vm->state().appointments.size() == c.appointments.size(); }, 3000)) << c.name;
        EXPECT_EQ(vm->canMarkAsBillable(), c.offered) << c.name;
        h.alertAnswer = false;
        await(vm->markAsBillableAction());
        if (c.title.isEmpty()) {
            EXPECT_TRUE(h.alerts.empty()) << c.name;
            // Started at once; no backend answers here.
            EXPECT_EQ(h.toasts.of(u"error"_qs), QStringList{u"Fehler beim Aktualisieren des Rezepts"_qs}) << c.name;
            continue;
        }
        ASSERT_EQ(h.alerts.size(), 1u) << c.name;
        EXPECT_EQ(h.alerts[0].title, c.title) << c.name;
        EXPECT_EQ(h.alerts[0].message, c.message) << c.name;
        EXPECT_TRUE(h.toasts.shown.empty()) << c.name;  // declined: nothing written
        if (c.title == u"Abrechnen noch nicht möglich") {
            EXPECT_EQ(h.alerts[0].confirmLabel, u"Verstanden"_qs);
            EXPECT_TRUE(h.alerts[0].cancelLabel.isEmpty());
        }
    }
}

TEST(PrescriptionDetailViewModelTest, TheDifferencesToThePatientRecord) {
    Patient patient = patientRecord();
    patient.houseNumber = u"12a"_qs;
    patient.street.reset();
    patient.birthDate = Timestamp::localFromParts(QDate(1980, 5, 4), QTime(0, 0));
    struct Case {
        const char* name;
        std::function<void(Prescription&)> change;
        std::vector<QString> keys;
        std::vector<QString> patientVals;
    };
    const Case cases[] = {
        {"trimmed equal texts", [](Prescription& r) { r.patientHouseNumber = u" 12a "_qs; }, {}, {}},
        {"letter case counts", [](Prescription& r) { r.patientHouseNumber = u"12A"_qs; }, {u"house_number"_qs}, {u"12a"_qs}},
        {"an empty prescription value is never offered",
         [](Prescription& r) { r.firstName = u"  "_qs, r.lastName.reset(), r.patientCity = QString(); }, {}, {}},
        {"the patient lacks the street", [](Prescription& r) { r.patientStreet = u"Lindenweg"_qs; }, {u"street"_qs}, {u"–"_qs}},
        {"same birth date at another time of day",
         [](Prescription& r) { r.birthDate = Timestamp::localFromParts(QDate(1980, 5, 4), QTime(13, 30)); }, {}, {}},
        {"another birth date", [](Prescription& r) { r.birthDate = Timestamp::localMidnight(QDate(1980, 5, 5)); },
         {u"birth_date"_qs}, {u"04.05.1980"_qs}},
        {"dismissed keys stay hidden",
         [](Prescription& r) { r.lastName = u"Weiß"_qs, r.patientZipCode = u"10115"_qs, r.dismissedPatientDiffKeys = {u"last_name"_qs}; },
         {u"zip"_qs}, {u"79098"_qs}},
        {"all in table order",
         [](Prescription& r) {
             r.patientCity = u"Berlin"_qs, r.firstName = u"Johanna"_qs, r.patientZipCode = u"10115"_qs;
         },
         {u"first_name"_qs, u"zip"_qs, u"city"_qs}, {u"Jo"_qs, u"79098"_qs, u"Freiburg"_qs}},
    };
    for (const Case& c : cases) {
        Prescription r = storedRow(50);
        r.firstName = patient.firstName, r.lastName = patient.lastName, r.patientHouseNumber = u"12a"_qs;
        c.change(r);
        const auto diffs = patientDiffs(patient, r);
        std::vector<QString> keys, vals;
        for (const auto& d : diffs) keys.push_back(d.key), vals.push_back(d.patientVal);
        EXPECT_EQ(keys, c.keys) << c.name;
        EXPECT_EQ(vals, c.patientVals) << c.name;
        EXPECT_EQ(patientDiffCount(patient, r), int(c.keys.size())) << c.name;
        EXPECT_EQ(hasPatientDiffs(patient, r), !c.keys.empty()) << c.name;
    }

    // What a take-over writes, and the patient it gives.
    Prescription r = storedRow(50);
    r.birthDate = Timestamp::localMidnight(QDate(1979, 12, 31));
    r.patientStreet = u" Lindenweg "_qs;
    EXPECT_EQ(prescriptionValueForKey(u"birth_date"_qs, r), u"1979-12-31T00:00:00.000"_qs);
    EXPECT_EQ(prescriptionValueForKey(u"street"_qs, r), u" Lindenweg "_qs);  // untrimmed
    EXPECT_EQ(prescriptionValueForKey(u"city"_qs, r), std::nullopt);
    EXPECT_EQ(prescriptionValueForKey(u"email"_qs, r), std::nullopt);
    const Patient born = patientWithField(patient, u"birth_date"_qs, u"1979-12-31T00:00:00.000"_qs);
    EXPECT_EQ(born.birthDate, Timestamp::localMidnight(QDate(1979, 12, 31)));
    EXPECT_EQ(patientWithField(patient, u"email"_qs, u"x"_qs), patient);
    EXPECT_EQ(withLocationFromFields(patient, Json{{"zip", "10115"}, {"location", "52.53,13.38"}}).location, u"52.53,13.38"_qs);
    EXPECT_EQ(withLocationFromFields(patient, Json{{"zip", "10115"}}), patient);
    EXPECT_EQ(mergedDismissedKeys({u"zip"_qs, u"city"_qs}, {u"city"_qs, u"street"_qs, u"street"_qs}),
              (QStringList{u"zip"_qs, u"city"_qs, u"street"_qs}));
}

TEST(PrescriptionDetailViewModelTest, TheWriteQueueRunsOperationsOneAfterAnother) {
    WriteQueue queue;
    QStringList log;
    // Each operation waits for its own gate; the gates open in another order than the queue's.
    std::map<QString, Stream<int>> gates{{u"a"_qs, {}}, {u"b"_qs, {}}, {u"c"_qs, {}}};
    const auto op = [&](QString name) {
        return [&, name]() -> QCoro::Task<void> {
            log << name + u" start"_qs;
            co_await gates[name].first();
            log << name + u" end"_qs;
            if (name == u"b") throw std::runtime_error("b failed");
        };
    };
    auto a = queue.run(op(u"a"_qs));
    auto b = queue.run(op(u"b"_qs));
    auto c = queue.run(op(u"c"_qs));
    EXPECT_EQ(queue.pending(), 3);
    EXPECT_EQ(log, QStringList{u"a start"_qs});
    gates[u"c"_qs].add(1);  // nobody listens yet: c has not started
    EXPECT_EQ(log, QStringList{u"a start"_qs});
    gates[u"a"_qs].add(1);
    ASSERT_TRUE(spinUntil([&] { return log.size() == 3; }, 3000));
    EXPECT_EQ(log, (QStringList{u"a start"_qs, u"a end"_qs, u"b start"_qs}));
    gates[u"b"_qs].add(1);
    ASSERT_TRUE(spinUntil([&] { return log.size() == 5; }, 3000));
    gates[u"c"_qs].add(1);
    ASSERT_TRUE(spinUntil([&] { return queue.pending() == 0; }, 3000));
    EXPECT_EQ(log, (QStringList{u"a start"_qs, u"a end"_qs, u"b start"_qs, u"b end"_qs, u"c start"_qs, u"c end"_qs}));
    await(std::move(a));
    EXPECT_THROW(await(std::move(b)), std::runtime_error);  // its own caller sees the failure; c ran all the same
    await(std::move(c));
}

TEST(PrescriptionDetailViewModelTest, TheExpectedCoPaymentFollowsTariffsExemptionAndAge) {
    Harness h;
    auto vm = h.openStored();
    Treatment kg = treatment(11, u"Krankengymnastik");
    kg.priceCents = 2000, kg.positionNumber = u" X0501 "_qs;
    Treatment mld = treatment(14, u"Lymphdrainage");
    mld.priceCents = 4000, mld.positionNumber = u"X0201"_qs;
    const auto tariff = [](QString position, std::optional<QString> ik, qint64 cents) {
        GkvTariff t;
        t.positionNumber = std::move(position), t.insurerIk = std::move(ik), t.priceCents = cents;
        return t;
    };
    HealthInsurer barmer;
    barmer.name = u"Barmer"_qs, barmer.ik = u"104940005"_qs;
    vm->healthInsurers = {barmer};
    vm->gkvCoPaymentStatus = u"liable"_qs;
    struct Case {
        const char* name;
        std::vector<Treatment> treatments;
        std::map<qint64, qint64> counts;
        std::vector<GkvTariff> tariffs;
        std::optional<QString> status;
        std::optional<QDate> birth;
        std::optional<qint64> expected;
    };
    const QDate adult(1980, 5, 4), minor(2008, 6, 1), turns18OnIssue(2008, 3, 2);
    const std::vector<GkvTariff> both{tariff(u"X0501"_qs, u"104940005"_qs, 2500), tariff(u"X0501"_qs, std::nullopt, 2200),
                                      tariff(u"X0201"_qs, std::nullopt, 4000)};
    const Case cases[] = {
        {"insurer tariff wins, 6 x 25 + 1 x 40", {kg, mld}, {{11, 6}}, both, u"liable"_qs, adult, 2900},
        {"general tariff without the insurer's", {kg}, {{11, 6}}, {tariff(u"X0501"_qs, std::nullopt, 2200)}, u"liable"_qs, adult, 2320},
        {"no tariff: own price, count 1 without entry", {kg}, {}, {}, u"liable"_qs, adult, 1200},
        {"the cap: at most the total", {mld}, {}, {tariff(u"X0201"_qs, std::nullopt, 500)}, u"liable"_qs, adult, 500},
        {"exempt status", {kg, mld}, {{11, 6}}, both, u"exempt"_qs, adult, 0},
        {"seventeen at the issue date", {kg}, {{11, 6}}, both, u"liable"_qs, minor, 0},
        {"eighteen on the issue date", {kg}, {{11, 6}}, both, u"liable"_qs, turns18OnIssue, 2500},
        {"nothing chosen", {}, {}, both, u"liable"_qs, adult, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PatientWithDetails patient{.patient = patientRecord()};
        patient.patient.birthDate = c.birth ? std::optional(Timestamp::localMidnight(*c.birth)) : std::nullopt;
        Prescription row = vm->state().prescription->prescription;
        row.issueDate = Timestamp::localMidnight(QDate(2026, 3, 2));
        vm->applyCoPaymentUpdate(row);
        vm->gkvTariffs = c.tariffs;
        vm->gkvCoPaymentStatus = c.status;
        vm->setState(vm->state().copyWith({.patient = std::make_shared<const PatientWithDetails>(patient),
                                           .selectedTreatments = c.treatments,
                                           .selectedTreatmentCounts = c.counts}));
        EXPECT_EQ(vm->expectedCoPaymentCents(), c.expected);
        // The section is shown for a liable patient while something (or nothing known) is due.
        EXPECT_EQ(vm->showCoPaymentCollection(), c.status == u"liable"_qs && c.expected != 0);
    }
    // The patient's own exemption counts as well.
    PatientWithDetails exempt{.patient = patientRecord()};
    exempt.patient.coPaymentExempt = true;
    vm->gkvTariffs = both;
    vm->gkvCoPaymentStatus = u"liable"_qs;
    vm->setState(vm->state().copyWith({.patient = std::make_shared<const PatientWithDetails>(exempt),
                                       .selectedTreatments = std::vector<Treatment>{kg}}));
    EXPECT_EQ(vm->expectedCoPaymentCents(), 0);
    EXPECT_FALSE(vm->showCoPaymentCollection());
}

TEST(PrescriptionDetailViewModelTest, TheStatutorySectionsShowWhatTheRecordHolds) {
    EXPECT_EQ(gkvFrequencyLabel(u" 2 "_qs, u""_qs), u"2×"_qs);
    EXPECT_EQ(gkvFrequencyLabel(u"1"_qs, u"2"_qs), u"1–2×"_qs);
    EXPECT_EQ(gkvFrequencyLabel(u"2"_qs, u"2"_qs), u"2×"_qs);
    EXPECT_EQ(gkvFrequencyLabel(u""_qs, u"3"_qs), QString());

    Harness h;
    Prescription row = storedRow(812);
    row.coPaymentStatus = u"liable"_qs;
    row.prescriptionCategory = u"follow_up"_qs;
    row.interruptionMark = u" k "_qs;
    row.coPaymentReceiptNumber = u"Z812-1"_qs;
    row.coPaymentReminderSentAt = Timestamp::localFromParts(QDate(2026, 10, 20), QTime(9, 0)).toUtc();
    row.coPaymentAttempts = uR"([{"date":"2026-10-27T00:00:00.000","note":" Telefonisch erinnert "},{"date":"2026-11-02T00:00:00.000","note":""}])"_qs;
    row.treatmentAbortedAt = Timestamp::localFromParts(QDate(2026, 11, 5), QTime(8, 0)).toUtc();
    row.abortReason = u" Patient verzogen "_qs;
    auto vm = h.openStored(row);
    const auto rowsOf = [](const QVariantMap& g) {
        QStringList out;
        for (const QVariant& v : g[u"coPaymentRows"_qs].toList())
            out << v.toMap()[u"label"_qs].toString() + u": "_qs + v.toMap()[u"value"_qs].toString();
        return out;
    };
    const Timestamp day14 = row.coPaymentReminderSentAt->addMicros(14LL * 24 * 3600 * 1000000);
    QVariantMap g = gkvSectionValues(*vm, day14);
    EXPECT_EQ(g[u"categoryLabel"_qs], u"Folgeverordnung"_qs);
    EXPECT_EQ(g[u"interruptionMarkLabel"_qs], u"K — Krankheit"_qs);
    EXPECT_EQ(g[u"interruptionMark"_qs], u"K"_qs);
    EXPECT_EQ(g[u"coPaymentStatusLabel"_qs], u"Zuzahlungspflichtig"_qs);
    EXPECT_EQ(g[u"doctorNumberLabel"_qs], u"LANR (Arztnummer)"_qs);
    EXPECT_TRUE(g[u"showIcd10"_qs].toBool());
    // Across the end of daylight saving time the deadline is 14 calendar days later.
    EXPECT_EQ(rowsOf(g), (QStringList{u"Kassiert: Noch offen"_qs, u"Quittung: Z812-1"_qs,
                                      u"Zahlungsaufforderung: vom 20.10.2026 — Frist bis 03.11.2026"_qs,
                                      u"Einzugsversuch 1: 27.10.2026 — Telefonisch erinnert"_qs,
                                      u"Einzugsversuch 2: 02.11.2026"_qs}));
    EXPECT_EQ(g[u"reminderLabel"_qs], u"Aufforderung erneut drucken"_qs);
    EXPECT_TRUE(g[u"showAttempt"_qs].toBool());
    EXPECT_FALSE(g[u"showFailedForm"_qs].toBool()) << "not before 14 × 24 hours have passed";
    EXPECT_TRUE(gkvSectionValues(*vm, day14.addMicros(1000000))[u"showFailedForm"_qs].toBool());
    EXPECT_EQ(g[u"abortText"_qs], u"am 05.11.2026 — Patient verzogen"_qs);
    EXPECT_TRUE(g[u"showBackSide"_qs].toBool());

    // Collected: the amount with its date, no request buttons, the correction label.
    row.coPaymentCollectedCents = 2900;
    row.coPaymentCollectedAt = Timestamp::localFromParts(QDate(2026, 11, 6), QTime(10, 0)).toUtc();
    row.abortReason = std::nullopt;
    vm->applyCoPaymentUpdate(row);
    g = gkvSectionValues(*vm, day14.addMicros(1000000));
    EXPECT_TRUE(rowsOf(g).contains(u"Kassiert: 29,00 € am 06.11.2026"_qs)) << rowsOf(g).join(u" | ").toStdString();
    EXPECT_EQ(g[u"collectLabel"_qs], u"Neu kassieren (Korrektur)"_qs);
    EXPECT_FALSE(g[u"showReminder"_qs].toBool());
    EXPECT_FALSE(g[u"showFailedForm"_qs].toBool());
    EXPECT_EQ(g[u"abortText"_qs], u"am 05.11.2026"_qs);

    // A dentist's form: the dentist number and no ICD-10 field.
    vm->setFormType(PrescriptionFormType::dentist);
    g = gkvSectionValues(*vm, day14);
    EXPECT_EQ(g[u"doctorNumberLabel"_qs], u"Zahnarztnummer"_qs);
    EXPECT_FALSE(g[u"showIcd10"_qs].toBool());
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
}  // namespace halvex
