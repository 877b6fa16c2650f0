/*
 * Builds the view models of the four questionnaire pages for one invented patient with id 7, fed
 * from fixed streams and small coroutines that answer in place of storage. Each builder fills the
 * route arguments, then the dependencies, and creates the view model last, because the
 * dependencies are moved into it. Whether a sample signature is current depends on its document
 * version, which is computed from the same practice that the view model gets. The caller receives
 * a plain QObject pointer that belongs to the parent passed in.
 */
#include "questionnaire_samples.h"

#include "data/services/documents/practice_documents.h"
#include "sample_streams.h"
#include "anamnesis_samples.h"
#include "ui/office/screens/patients/questionnaire/anamnese/patient_anamnese_view_model.h"
#include "ui/office/screens/patients/questionnaire/documents/patient_documents_view_model.h"
#include "ui/office/screens/patients/questionnaire/masterdata/patient_questionnaire_view_model.h"
#include "ui/office/screens/patients/questionnaire/overview/patient_form_overview_view_model.h"

namespace halvex::samples {

namespace {

// Must stay the single source of the practice: its data goes into the document versions of the
// signatures as well as into the office stream.
Office sampleOffice() {
    Office office;
    office.id = 1, office.name = u"Physiotherapie am Stadtpark"_qs, office.invoiceOwnerName = u"Katrin Brandt"_qs;
    office.street = u"Parkstraße"_qs, office.houseNumber = u"12"_qs, office.zip = u"79098"_qs;
    office.city = u"Freiburg im Breisgau"_qs, office.phoneNumber = u"0761 2345670"_qs;
    office.email = u"praxis@physio-stadtpark.de"_qs, office.website = u"www.physio-stadtpark.de"_qs;
    return office;
}

Treatment treatment(qint64 id, const char* name, qint64 price, bool initial = false) {
    Treatment t;
    t.id = id, t.officeId = 1, t.name = QString::fromUtf8(name), t.priceCents = price, t.initialConsultation = initial;
    return t;
}

}  // namespace

QObject* samplePatientDocumentsViewModel(const QString& variant, QObject* parent) {
    const Office office = sampleOffice();
    const std::vector<Treatment> catalogue{treatment(1, "Befundaufnahme", 4000, true), treatment(2, "KG – Krankengymnastik", 2800),
                                           treatment(3, "MT – Manuelle Therapie", 3400)};
    PrescriptionWithDetails rx;
    rx.prescription.id = 42, rx.prescription.officeId = 1, rx.prescription.insuredType = u"private"_qs;
    rx.prescription.diagnosis = u"Lumbalgie"_qs;
    rx.treatments = {catalogue[1], catalogue[2]};
    // Keyed by treatment id: catalogue entries 1 and 2 carry ids 2 and 3.
    rx.treatmentCounts = {{2, 6}, {3, 6}};

    PatientDocumentsRouteArgs args;
    args.patientId = 7;
    args.patientWithDetails.patient.id = 7;
    args.patientWithDetails.patient.officeId = 1;
    args.patientWithDetails.patient.firstName = u"Ida"_qs;
    args.patientWithDetails.patient.lastName = u"Brandt"_qs;
    args.patientWithDetails.patient.insuranceType = u"private"_qs;
    args.prescriptionId = 42;
    // Offset and pages after add up to 3 here, on the master-data page (2 + 1) and on the
    // anamnesis page (3 + 0), so together with the page itself they describe the same run of four.
    args.pageOffset = 1;
    args.pagesAfter = 2;

    std::vector<PatientSignature> signatures;
    // Takes the id from the list before the row is added, so the rows get 1 and 2. It has to run
    // before the signature stream is set up, which copies the list.
    auto signedNow = [&](const QString& type, const QString& version) {
        PatientSignature s;
        s.id = qint64(signatures.size() + 1), s.officeId = 1, s.patientId = 7, s.documentType = type, s.documentVersion = version;
        s.signedAt = Timestamp::localFromParts(QDate(2026, 3, 2), QTime(9, 0));
        signatures.push_back(s);
    };
    if (variant == u"consent" || variant == u"signed") {
        signedNow(u"datenschutz"_qs, practiceDocumentVersionFor(u"datenschutz"_qs, {}, office));
        // For "consent" the declaration is signed with a fixed version text instead of the
        // computed one, so it is out of date and has to be signed again.
        signedNow(u"einwilligung"_qs, variant == u"signed" ? practiceDocumentVersionFor(u"einwilligung"_qs, {}, office)
                                                           : u"ew-00000000"_qs);
        // No signature for the fee agreement is made above, so the prescription that calls for it
        // is taken away.
        args.prescriptionId.reset();
    }

    PatientDocumentsViewModel::Dependencies d;
    d.documents = holding(std::vector<OfficeDocument>{});
    // Captured by value, since it may be called after this function has returned and its local
    // list is gone.
    d.signatures = [signatures](qint64) { return holding(signatures); };
    d.treatments = holding(catalogue);
    d.prescriptions = holding(std::vector<PrescriptionWithDetails>{rx});
    d.patient = [p = args.patientWithDetails](qint64) { return holding(std::optional<PatientWithDetails>(p)); };
    d.office = holding(std::optional<Office>(office));
    const bool slow = variant == u"slow";
    // The captured flag lives in the closure, not in the coroutine, and is read before the first
    // suspension. The image is taken by value and so stays valid while the check waits.
    d.verify = [slow](QByteArray png) -> QCoro::Task<SignatureVerdict> {
        if (slow) {
            // A stream that nobody feeds: the wait for its first value does not end, which keeps
            // the check pending.
            const Stream<SignatureVerdict> never;
            const auto v = co_await never.first();
            co_return v.value_or(SignatureVerdict::unknown);
        }
        // The limit is by size alone: 2047 bytes are a scribble, 2048 a signature.
        co_return png.size() < 2048 ? SignatureVerdict::scribble : SignatureVerdict::signature;
    };
    d.getOfficeId = []() -> QCoro::Task<qint64> { co_return 1; };
    d.upload = [](QString bucket, QString path, QByteArray, StorageUploadOptions) -> QCoro::Task<QString> {
        co_return bucket + u'/' + path;
    };
    d.addAll = [](std::vector<PatientSignature> rows) -> QCoro::Task<std::vector<PatientSignature>> { co_return rows; };
    d.setQuestionnaireMode = [](bool) {};
    const bool formal = variant == u"formal";
    d.formal = [formal] { return formal; };
    // Answers true at once and opens nothing, as if the next page had been completed.
    d.push = [](QObject*, RouteValue) -> QCoro::Task<QVariant> { co_return QVariant(true); };
    return new PatientDocumentsViewModel(args, std::move(d), parent);
}

namespace {

Patient samplePatient() {
    Patient p;
    p.id = 7, p.officeId = 1, p.firstName = u"Ida"_qs, p.lastName = u"Brandt"_qs;
    p.title = u"frau"_qs, p.gender = u"female"_qs, p.insuranceType = u"law"_qs;
    p.birthDate = Timestamp::localMidnight(QDate(1984, 5, 17));
    return p;
}

}  // namespace

// Just "short" has signatures, and it alone needs no anamnesis; other variants leave both
// documents unsigned.
QObject* samplePatientFormOverviewViewModel(const QString& variant, QObject* parent) {
    const Office office = sampleOffice();
    PatientFormOverviewRouteArgs args;
    args.patientWithDetails.patient = samplePatient();
    args.needsAnamnese = variant != u"short";
    std::vector<PatientSignature> signatures;
    if (variant == u"short")
        for (const QString type : {u"datenschutz"_qs, u"einwilligung"_qs}) {
            PatientSignature s;
            s.id = qint64(signatures.size() + 1), s.officeId = 1, s.patientId = 7, s.documentType = type;
            s.documentVersion = practiceDocumentVersionFor(type, {}, office);
            s.signedAt = Timestamp::localFromParts(QDate(2026, 3, 2), QTime(9, 0));
            signatures.push_back(s);
        }
    PatientFormOverviewViewModel::Dependencies d;
    d.documents = holding(std::vector<OfficeDocument>{});
    d.signatures = [signatures](qint64) { return holding(signatures); };
    d.treatments = holding(std::vector<Treatment>{});
    d.office = holding(std::optional<Office>(office));
    d.prescriptions = holding(std::vector<PrescriptionWithDetails>{});
    // PIN requests are answered with false, and leaving does nothing.
    d.ensurePin = [](QObject*) -> QCoro::Task<bool> { co_return false; };
    d.setQuestionnaireMode = [](bool) {};
    const bool formal = variant == u"formal";
    d.formal = [formal] { return formal; };
    d.leave = [](QObject*, bool) {};
    return new PatientFormOverviewViewModel(args, std::move(d), parent);
}

QObject* samplePatientQuestionnaireViewModel(const QString& variant, QObject* parent) {
    PatientQuestionnaireRouteArgs args;
    Patient p = samplePatient();
    // "new" keeps ids and name and clears what samplePatient had set beyond that.
    if (variant != u"new") {
        p.street = u"Kaiser-Joseph-Straße"_qs, p.houseNumber = u"12"_qs, p.zip = u"79098"_qs;
        p.city = u"Freiburg im Breisgau"_qs, p.phoneNumber = u"0761 4567890"_qs, p.email = u"ida.brandt@example.de"_qs;
        p.doctor = u"Dr. Anne Hahn"_qs, p.availability = u"Dienstags und donnerstags ab 16 Uhr"_qs;
        p.insuranceCompany = u"AOK Baden-Württemberg"_qs, p.insuranceNumber = u"A123456789"_qs;
    } else {
        p.title.reset(), p.gender.reset(), p.birthDate.reset(), p.insuranceType.reset();
    }
    // Comes after the filled data, so it replaces the statutory insurance; the insurance number
    // stays as set above.
    if (variant == u"private") p.insuranceType = u"private"_qs, p.insuranceCompany = u"Debeka"_qs, p.beihilfe = true;
    args.patientWithDetails.patient = p;
    args.pageOffset = 2;
    args.pagesAfter = 1;
    PatientQuestionnaireViewModel::Dependencies d;
    d.office = holding(std::optional<Office>(sampleOffice()));
    d.therapists = holding(std::vector<Therapist>{});
    d.getOfficeId = []() -> QCoro::Task<qint64> { co_return 1; };
    d.addSignatures = [](std::vector<PatientSignature> rows) -> QCoro::Task<std::vector<PatientSignature>> { co_return rows; };
    d.addReferral = [](PatientReferral row) -> QCoro::Task<std::optional<PatientReferral>> {
        // The row comes back with an id, as a stored one would.
        row.id = 1;
        co_return std::optional<PatientReferral>(row);
    };
    d.setQuestionnaireMode = [](bool) {};
    d.formal = [] { return false; };
    d.push = [](QObject*, RouteValue) -> QCoro::Task<QVariant> { co_return QVariant(true); };
    return new PatientQuestionnaireViewModel(args, std::move(d), parent);
}

QObject* samplePatientAnamneseViewModel(const QString& variant, QObject* parent) {
    PatientAnamneseRouteArgs args;
    args.patientWithDetails.patient = samplePatient();
    args.pageOffset = 3;
    args.pagesAfter = 0;
    args.appointmentType = u"physiotherapie"_qs;
    PatientAnamneseViewModel::Dependencies d;
    d.forms = holding(variant == u"form" ? std::vector<AnamnesisForm>{sampleAnamnesisForm()} : std::vector<AnamnesisForm>{});
    d.getOfficeId = []() -> QCoro::Task<qint64> { co_return 1; };
    // The rows are a copy owned by the coroutine, so they can be numbered in place. Numbering
    // starts at 1 on every call, so ids repeat across calls.
    d.addAll = [](std::vector<PatientSignature> rows) -> QCoro::Task<std::vector<PatientSignature>> {
        qint64 id = 1;
        for (PatientSignature& r : rows) r.id = id++;
        co_return rows;
    };
    d.updatePrescription = [](qint64, Json) -> QCoro::Task<bool> { co_return true; };
    d.setQuestionnaireMode = [](bool) {};
    d.formal = [] { return false; };
    auto* vm = new PatientAnamneseViewModel(args, std::move(d), parent);
    if (variant == u"answered") {
        // Complaint 0 has to exist once the view model is built: the answers below address it by
        // index and do not add one.
        vm->descriptionAt(0)->setText(u"Schmerzen im unteren Rücken"_qs);
        vm->updateComplaintDuration(0, u"1–4 Wochen"_qs);
        vm->updatePainLevel(0, 6);
        vm->togglePainCharacter(0, u"ziehend"_qs);
        vm->togglePainCharacter(0, u"dumpf"_qs);
        for (const QPointF& pt : {QPointF(0.25, 0.44), QPointF(0.28, 0.46), QPointF(0.31, 0.44)})
            vm->addBodyPoint(0, QVariantMap{{u"x"_qs, pt.x()}, {u"y"_qs, pt.y()}});
        // An invalid QVariant instead of a map: it follows the three points and carries no
        // coordinates.
        vm->addBodyPoint(0, QVariant());
        vm->toggleCondition(u"Bluthochdruck"_qs);
        vm->toggleCondition(u"Arthrose"_qs);
        vm->medications()->setText(u"Ramipril 5 mg"_qs);
        vm->occupation()->setText(u"Grundschullehrerin"_qs);
        vm->updateActivityLevel(u"Wechselnd"_qs);
        vm->sport()->setText(u"Schwimmen, Yoga"_qs);
    }
    return vm;
}

}  // namespace halvex::samples
