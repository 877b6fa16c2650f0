// Two installations of one practice editing one prescription through the detail page against the
// stand-in: fields that held nothing, each filled at one desk and left empty at the other, are both kept.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include "data/crypto/field_crypto.h"
#include "data/database/daos/prescription_dao.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "stand_in.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

struct Desk : SignedInDevice {
    PrescriptionServiceImpl prescriptions{sync.entities, sync.links, details};
    AddressServiceImpl address{[](QString, Json) -> QCoro::Task<Json> { co_return Json{{"ok", true}, {"results", Json::array()}}; }};
    RecordingToasts toasts;
    QObject screen;

    explicit Desk(const QString& email) : SignedInDevice(email, TimerSource::system()) { load(); }
    ~Desk() { spinFor(200); }

    void load() {
        await(sync.office.initialLoadFromRemote());
        for (const QString& table : {u"therapist"_qs, u"treatment"_qs, u"patient"_qs, u"prescription"_qs})
            await(sync.entities.loadTable(table));
    }
    std::optional<Prescription> cached(qint64 id) { return await(sync.entities.getConfig<Prescription>().dao->getById(id)); }
    std::unique_ptr<PrescriptionDetailViewModel> open(qint64 patientId, qint64 prescriptionId) {
        const Patient patient = *await(sync.entities.getConfig<Patient>().dao->getById(patientId));
        auto vm = std::make_unique<PrescriptionDetailViewModel>(
            PatientWithDetails{.patient = patient}, PrescriptionWithDetails{.prescription = *cached(prescriptionId)},
            PrescriptionDetailViewModel::Dependencies{.entities = &sync.entities,
                                                      .links = &sync.links,
                                                      .office = &sync.office,
                                                      .prescriptions = &prescriptions,
                                                      .appointments = &appointments,
                                                      .address = &address,
                                                      .backend = &*client,
                                                      .toast = &toasts});
        vm->attachContext(&screen);
        return vm;
    }
};

TEST(PrescriptionDetailTwoDesksITest, TwoDesksFillingDifferentEmptyFieldsKeepBoth) {
    const Practice practice = createPractice(u"Praxis Zwei Rezepte"_qs);
    TestClient admin = signedIn(practice.adminEmail);
    const qint64 patientId = addPatientRow(*admin, practice.officeId, "Ida", "Brandt");
    for (const bool doctorFirst : {true, false}) {
        SCOPED_TRACE(doctorFirst ? "doctor saved first" : "diagnosis saved first");
        const qint64 id = await(admin->from(u"prescription"_qs)
                                    .insert({{"office_id", practice.officeId},
                                             {"patient_id", patientId},
                                             {"number_of_appointments", 6},
                                             {"created_at", "2027-01-01T08:00:00Z"}})
                                    .select()
                                    .single()
                                    .rows())["id"]
                              .get<qint64>();
        ASSERT_TRUE(readRow("prescription", id)["doctor"].is_null());
        ASSERT_TRUE(readRow("prescription", id)["diagnosis"].is_null());
        Desk front(practice.adminEmail), back(practice.adminEmail);
        auto a = front.open(patientId, id), b = back.open(patientId, id);
        a->editPrescription(), b->editPrescription();
        EXPECT_EQ(b->doctorController.text(), QString());
        a->doctorController.setText(u"Dr. Weiß"_qs);
        b->diagnosisController.setText(u"Lumbago"_qs);
        for (PrescriptionDetailViewModel* vm : doctorFirst ? std::vector{a.get(), b.get()} : std::vector{b.get(), a.get()})
            EXPECT_TRUE(await(vm->savePrescription()));
        const Prescription row = Prescription::fromJson(readRow("prescription", id));
        EXPECT_EQ(row.doctor, u"Dr. Weiß"_qs) << "desk A's doctor was overwritten";
        EXPECT_EQ(row.diagnosis, u"Lumbago"_qs) << "desk B's diagnosis was overwritten";
        for (Desk* d : {&front, &back}) {
            d->load();
            const std::optional<Prescription> cached = d->cached(id);
            ASSERT_TRUE(cached);
            EXPECT_EQ(cached->doctor, row.doctor) << (d == &front ? "desk A" : "desk B");
            EXPECT_EQ(cached->diagnosis, row.diagnosis) << (d == &front ? "desk A" : "desk B");
            EXPECT_TRUE(d->toasts.has(u"info"_qs, u"Rezept erfolgreich aktualisiert."_qs));
            EXPECT_TRUE(d->toasts.of(u"error"_qs).isEmpty());
        }
        a->dispose(), b->dispose();
    }
}

}  // namespace
}  // namespace halvex
