#pragma once

// New-patient wizards of the sample practice for QML tests and screenshots: fed by fixed streams, with
// a practice whose id never arrives, so that a started finish stays running.
#include "data/services/office/office_service.h"
#include "patient_samples.h"
#include "ui/office/screens/patients/wizard/patient_wizard_view_model.h"

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace halvex::samples {

// Counts the finishes that asked for the practice; none of them gets an answer.
struct PendingOffice : OfficeService {
    int calls = 0;
    QCoro::Task<qint64> getOfficeId() override {
        ++calls;
        co_await QCoro::sleepFor(std::chrono::hours(1));
        throw std::runtime_error("Keine Praxis.");
    }
};

// The sample lookup: Köln for "50674", the streets of Köln that start with the typed text.
struct SampleAddresses : AddressService {
    Stream<QList<Locality>> localities = Stream<QList<Locality>>::replaying();
    Stream<QList<Street>> streets = Stream<QList<Street>>::replaying();
    void setPostalCodeInput(const QString& text) override {
        localities.add(text == u"50674" ? QList<Locality>{{text, u"Köln"_qs}} : QList<Locality>{});
    }
    void setStreetQueryInput(const QString& text) override {
        QList<Street> found;
        if (text.trimmed().size() >= 3)
            for (const char16_t* name : {u"Lindenstraße", u"Lindenallee", u"Lindenthalgürtel", u"Luxemburger Straße"})
                if (QString::fromUtf16(name).startsWith(text.trimmed(), Qt::CaseInsensitive))
                    found.append(Street{QString::fromUtf16(name)});
        streets.add(found);
    }
    void setSelectedLocalityObject(LocalityRef) override {}
    Stream<QList<Locality>> localityResults() const override { return localities; }
    Stream<QList<Street>> streetResults() const override { return streets; }
};

// One lookup per wizard, deleted with it.
struct SampleAddressHolder : QObject {
    SampleAddresses addresses;
};

// Kinds: "new" from the patient list, "newSlot" from a slot of Eva Schäfer, "given" for a patient without
// prescription, "ready" for a patient at Eva's slot whose prescription needs nothing more.
inline PatientWizardViewModel* sampleWizard(const QString& kind, PendingOffice& office, QObject* parent) {
    std::vector<Therapist> therapists = sampleTherapists();
    therapists[0].roles = u"physiotherapist"_qs;
    therapists[1].roles = u"sport_therapist"_qs;
    therapists[2].roles = u"physiotherapist"_qs;
    const auto treatment = [](qint64 id, const char16_t* name, const char16_t* shortName) {
        Treatment t;
        t.id = id, t.officeId = 1, t.name = QString::fromUtf16(name), t.duration = 30, t.priceCents = 2800;
        t.shortName = QString::fromUtf16(shortName);
        return t;
    };
    const std::vector<Treatment> treatments = {treatment(11, u"Krankengymnastik", u"KG"),
                                               treatment(12, u"Manuelle Therapie", u"MT"),
                                               treatment(13, u"Lymphdrainage 45 min", u"MLD45")};
    auto therapistStream = Stream<std::vector<Therapist>>::replaying();
    auto treatmentStream = Stream<std::vector<Treatment>>::replaying();
    auto practice = Stream<std::optional<Office>>::replaying();
    therapistStream.add(therapists);
    treatmentStream.add(treatments);
    Office o;
    o.id = 1;
    o.gkvEnabled = true;
    practice.add(o);

    PatientWithDetails greta;
    greta.patient.id = 41, greta.patient.officeId = 1, greta.patient.firstName = u"Greta"_qs;
    greta.patient.lastName = u"Sommer"_qs, greta.patient.insuranceType = u"law"_qs;
    greta.patient.email = u"greta.sommer@example.de"_qs;
    const QDateTime slot(Clock::now().toLocal().date().addDays(2), QTime(10, 0));

    PatientWizardViewModel::Arguments args;
    if (kind == u"new") args.initialName = u"Lea Brandt"_qs;
    if (kind == u"newSlot") args = {.initialName = u"Paul Winter"_qs, .preSelectedStart = slot, .preSelectedTherapistId = 1};
    if (kind == u"given") args = {.patient = greta};
    if (kind == u"ready") {
        PrescriptionWithDetails rx;
        rx.prescription.id = 5, rx.prescription.patientId = 41, rx.prescription.numberOfAppointments = 10;
        rx.prescription.therapyType = u"physiotherapie"_qs;
        rx.treatments = {treatments[0]};
        args = {.patient = greta, .activePrescriptions = {rx}, .preSelectedStart = slot, .preSelectedTherapistId = 1};
    }
    auto* addresses = new SampleAddressHolder;
    auto* vm = new PatientWizardViewModel(std::move(args),
                                      PatientWizardViewModel::Dependencies{.office = &office,
                                                                           .address = &addresses->addresses,
                                                                           .therapists = therapistStream,
                                                                           .treatments = treatmentStream,
                                                                           .practice = practice},
                                      parent);
    addresses->setParent(vm);
    return vm;
}

// Fills the new patient's pages and goes on to the last one.
inline void walkToLastStep(PatientWizardViewModel& vm) {
    vm.firstName()->setText(u"Lea"_qs);
    vm.lastName()->setText(u"Brandt"_qs);
    vm.next();
    vm.email()->setText(u"lea.brandt@example.de"_qs);
    vm.next();
    vm.selectPrescriptionFormType(PrescriptionFormType::statutory);
    for (int i = 0; i < 8 && !vm.isLastStep(); ++i) vm.next();
}

}  // namespace halvex::samples
