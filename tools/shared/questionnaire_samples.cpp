#include "questionnaire_samples.h"

#include "data/services/documents/practice_documents.h"
#include "sample_streams.h"
#include "ui/office/screens/patients/questionnaire/documents/patient_documents_view_model.h"

namespace halvex::samples {

namespace {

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
    rx.treatmentCounts = {{2, 6}, {3, 6}};

    PatientDocumentsRouteArgs args;
    args.patientId = 7;
    args.patientWithDetails.patient.id = 7;
    args.patientWithDetails.patient.officeId = 1;
    args.patientWithDetails.patient.firstName = u"Ida"_qs;
    args.patientWithDetails.patient.lastName = u"Brandt"_qs;
    args.patientWithDetails.patient.insuranceType = u"private"_qs;
    args.prescriptionId = 42;
    args.pageOffset = 1;
    args.pagesAfter = 2;

    std::vector<PatientSignature> signatures;
    auto signedNow = [&](const QString& type, const QString& version) {
        PatientSignature s;
        s.id = qint64(signatures.size() + 1), s.officeId = 1, s.patientId = 7, s.documentType = type, s.documentVersion = version;
        s.signedAt = Timestamp::localFromParts(QDate(2026, 3, 2), QTime(9, 0));
        signatures.push_back(s);
    };
    if (variant == u"consent" || variant == u"signed") {
        signedNow(u"datenschutz"_qs, practiceDocumentVersionFor(u"datenschutz"_qs, {}, office));
        signedNow(u"einwilligung"_qs, variant == u"signed" ? practiceDocumentVersionFor(u"einwilligung"_qs, {}, office)
                                                           : u"ew-00000000"_qs);
        args.prescriptionId.reset();
    }

    PatientDocumentsViewModel::Dependencies d;
    d.documents = holding(std::vector<OfficeDocument>{});
    d.signatures = [signatures](qint64) { return holding(signatures); };
    d.treatments = holding(catalogue);
    d.prescriptions = holding(std::vector<PrescriptionWithDetails>{rx});
    d.patient = [p = args.patientWithDetails](qint64) { return holding(std::optional<PatientWithDetails>(p)); };
    d.office = holding(std::optional<Office>(office));
    const bool slow = variant == u"slow";
    d.verify = [slow](QByteArray png) -> QCoro::Task<SignatureVerdict> {
        if (slow) {
            const Stream<SignatureVerdict> never;
            const auto v = co_await never.first();
            co_return v.value_or(SignatureVerdict::unknown);
        }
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
    d.push = [](QObject*, RouteValue) -> QCoro::Task<QVariant> { co_return QVariant(true); };
    return new PatientDocumentsViewModel(args, std::move(d), parent);
}

}  // namespace halvex::samples
