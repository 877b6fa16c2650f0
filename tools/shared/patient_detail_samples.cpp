#include "patient_detail_samples.h"

#include "core/clock.h"
#include "patient_samples.h"

namespace halvex::samples {

namespace {

PatientSignature anamnesisRow(qint64 id, const Timestamp& signedAt, Json data) {
    PatientSignature s;
    s.id = id;
    s.documentType = u"anamnese"_qs;
    s.proposedData = std::move(data);
    s.signedAt = signedAt;
    s.createdAt = signedAt;
    return s;
}

}  // namespace

void fillPatientDetailPage(PatientDetailPage& page, const QString& kind) {
    const QDate today = Clock::now().toLocal().date();
    auto therapists = sampleTherapists();
    therapists[0].gender = u"female"_qs, therapists[1].gender = u"male"_qs, therapists[2].gender = u"female"_qs;
    if (kind == u"single") therapists.resize(1);
    std::optional<PatientWithDetails> patient;
    if (kind != u"new") {
        PatientWithDetails p = samplePatients(today).front();  // Lena Wagner
        p.therapist = therapists[0];
        p.patient.therapistId = therapists[0].id;
        p.patient.title = u"frau"_qs;
        p.patient.gender = u"female"_qs;
        p.patient.email = u"lena.wagner@example.de"_qs;
        p.patient.insuranceType = u"law"_qs;
        p.patient.insuranceCompany = u"AOK Bayern"_qs;
        p.patient.insuranceNumber = u"A123456789"_qs;
        p.patient.doctor = u"Dr. med. Andreas Huber"_qs;
        p.patient.availability = u"Dienstags und donnerstags ab 16 Uhr"_qs;
        p.patient.notes = u"Kommt mit dem Fahrrad, bevorzugt frühe Termine."_qs;
        p.patient.previousNames = u"[{\"first_name\":\"Lena\",\"last_name\":\"Berg\"}]"_qs;
        if (kind == u"incomplete" || kind == u"highlight") {
            p.patient.email.reset();
            p.patient.phoneNumber.reset();
            p.patient.houseNumber.reset();
            p.patient.insuranceNumber.reset();
            p.patient.notes.reset();
        }
        if (kind == u"private") {
            p.patient.insuranceType = u"private"_qs;
            p.patient.insuranceCompany = u"Allianz Private Krankenversicherung"_qs;
            p.patient.insuranceNumber.reset();
            p.patient.beihilfe = true;
        }
        patient = p;
    }
    PatientDetailViewModel::Dependencies deps;
    deps.navigate = [](QObject*, const RouteValue&) {};
    deps.popPage = [](QObject*) {};
    auto vm = std::make_unique<PatientDetailViewModel>(patient, false, std::nullopt, std::nullopt, deps);
    vm->isTherapistRole = kind == u"therapist";
    vm->canDeleteRecords = kind != u"therapist";
    std::vector<PatientSignature> signatures;
    const Timestamp now = Clock::now();
    if (kind == u"anamnesis") {
        signatures.push_back(anamnesisRow(
            901, now.addMicros(-qint64(86400) * 20 * 1000000),
            Json{{"form_name", "Rücken"},
                 {"custom_fields",
                  Json::array({Json{{"id", "pain"}, {"label", "Schmerzen beim Sitzen?"}, {"type", "yesno"}, {"value", true}},
                               Json{{"id", "since"}, {"label", "Beschwerden seit"}, {"type", "date"}, {"value", "2026-01-15"}},
                               Json{{"label", "Hinweis: Bitte vollständig ausfüllen."}, {"type", "info"}},
                               Json{{"id", "sport"}, {"label", "Sportarten"}, {"type", "multiselect"},
                                    {"options", Json::array({"Laufen", "Schwimmen", "Yoga"})},
                                    {"value", Json::array({"Laufen", "Yoga"})}}})}}));
    } else if (patient) {
        signatures.push_back(anamnesisRow(900, now.addMicros(-qint64(86400) * 40 * 1000000),
                                          Json{{"occupation", "Grafikdesignerin"},
                                               {"activity_level", "Überwiegend sitzend"},
                                               {"sport", "Radfahren, Yoga"},
                                               {"conditions", Json::array({"Bandscheibenvorfall L5/S1", "Migräne"})},
                                               {"medications", "Ibuprofen 400 bei Bedarf"}}));
    }
    std::vector<PatientReferral> referrals;
    if (patient && kind == u"read") {
        referrals.push_back(PatientReferral{.id = 71, .officeId = 1, .patientId = *patient->patient.id,
                                            .name = u"Tobias Wagner"_qs, .phone = u"0171 9876543"_qs});
        referrals.push_back(PatientReferral{.id = 72, .officeId = 1, .patientId = *patient->patient.id,
                                            .name = u"Clara Jung"_qs, .email = u"clara.jung@example.de"_qs,
                                            .contacted = true});
    }
    AnamnesisForm form;
    form.id = 31, form.officeId = 1, form.name = u"Rücken"_qs;
    vm->setState(vm->state().copyWith({.therapists = therapists,
                                       .referrals = referrals,
                                       .signatures = signatures,
                                       .anamnesisForms = std::vector<AnamnesisForm>{form}}));
    if (kind == u"edit") vm->editPatient(false);
    if (kind == u"highlight") vm->editPatient(true);
    page.open(std::move(vm));
    page.refresh();
}

}  // namespace halvex::samples
