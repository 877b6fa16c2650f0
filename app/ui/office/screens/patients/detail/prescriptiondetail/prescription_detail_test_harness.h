#pragma once

// The prescription detail view model over a real encrypted cache (no backend), for its unit tests: the
// patient, therapist, treatments and stored row the cases start from, a scripted recognition, recorded
// usage events and alerts, and the address lookup answering "lookup_address" from a script.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include "core/clock.h"
#include "data/billing/bank_transaction_service.h"
#include "data/database/daos/appointment_dao.h"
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
#include "test_support/local_sync_services.h"
#include "test_support/recording_toasts.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QTime>

namespace halvex::prescription_detail_test {

using namespace halvex::test;

inline Timestamp day(int d, int hour = 0) { return Timestamp::localFromParts(QDate(2026, 3, d), QTime(hour, 0)); }

struct ObservedOffice : OfficeService {
    Stream<std::optional<Office>> office = Stream<std::optional<Office>>::replaying();
    std::optional<Office> read;  // what getOffice answers
    QCoro::Task<qint64> getOfficeId() override { co_return 1; }
    QCoro::Task<std::optional<Office>> getOffice() override { co_return std::optional<Office>(read); }
    Stream<std::optional<Office>> observeOffice() override { return office; }
};

inline Therapist therapist(qint64 id, std::vector<TherapistRole> roles) {
    Therapist t;
    t.id = id, t.officeId = 1, t.firstName = u"Katrin"_qs, t.lastName = u"Engel"_qs + QString::number(id);
    t.roles = encodeTherapistRoleList(roles);
    return t;
}

inline Treatment treatment(qint64 id, QStringView name, QStringView therapy = u"physiotherapie", bool initial = false) {
    Treatment t;
    t.id = id, t.officeId = 1, t.name = name.toString(), t.therapyType = therapy.toString(), t.initialConsultation = initial;
    return t;
}

inline Patient patientRecord() {
    Patient p;
    p.id = 7, p.officeId = 1, p.firstName = u"Jo"_qs, p.lastName = u"Weiss"_qs;
    p.zip = u"79098"_qs, p.city = u"Freiburg"_qs, p.street = u"Hauptstraße"_qs, p.houseNumber = u"3"_qs;
    p.insuranceCompany = u"Barmer"_qs;
    p.birthDate = Timestamp::localMidnight(QDate(1980, 5, 4));
    return p;
}

inline Prescription storedRow(qint64 id) {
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

}  // namespace halvex::prescription_detail_test
