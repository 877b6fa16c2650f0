#include "patient_detail_samples.h"

#include "core/clock.h"
#include "data/services/documents/practice_documents.h"
#include "patient_samples.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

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

Appointment visit(const QDate& day, const char16_t* status) {
    Appointment a;
    a.start = Timestamp::localFromParts(day, QTime(9, 0));
    a.end = Timestamp::localFromParts(day, QTime(9, 30));
    a.status = QString::fromUtf16(status);
    return a;
}

// A private prescription with every billing item filled in.
PrescriptionWithDetails prescription(qint64 id, const QDate& date, qint64 count, const QString& doctor) {
    PrescriptionWithDetails p;
    Prescription& r = p.prescription;
    r.id = id, r.officeId = 1, r.patientId = 1, r.date = Timestamp::localMidnight(date), r.numberOfAppointments = count;
    r.createdAt = r.date.value();
    r.therapyType = u"physiotherapie"_qs, r.formType = u"private"_qs, r.insuredType = u"private"_qs;
    r.scanImagePath = u"scan.jpg"_qs, r.insuranceCompany = u"AOK Bayern"_qs, r.diagnosis = u"Lumbalgie"_qs;
    r.firstName = u"Lena"_qs, r.lastName = u"Wagner"_qs, r.birthDate = Timestamp::localMidnight(QDate(1985, 4, 2));
    r.patientStreet = u"Leopoldstraße"_qs, r.patientHouseNumber = u"14"_qs, r.patientZipCode = u"80802"_qs,
    r.patientCity = u"München"_qs;
    r.doctor = doctor, r.officePhone = u"089 1234567"_qs, r.officeStreet = u"Marienplatz"_qs,
    r.officeHouseNumber = u"1"_qs, r.officeZipCode = u"80331"_qs, r.officeCity = u"München"_qs;
    Treatment kg, mt;
    kg.id = 1, kg.shortName = u"KG"_qs;
    mt.id = 2, mt.shortName = u"MT"_qs;
    p.treatments = {kg, mt};
    return p;
}

SentEmail mail(qint64 id, const Timestamp& when, const char16_t* subject, const char16_t* templateTitle,
               const char16_t* status, std::optional<QString> error = {}) {
    SentEmail m;
    m.id = id, m.officeId = 1, m.patientId = 1, m.createdAt = when, m.sentAt = when;
    m.recipientEmail = u"lena.wagner@example.de"_qs, m.subject = QString::fromUtf16(subject);
    m.templateIdentifier = u"appointment_reminder"_qs, m.templateTitle = QString::fromUtf16(templateTitle);
    m.status = QString::fromUtf16(status), m.errorMessage = std::move(error);
    return m;
}

PatientSignature proposalRow(qint64 id, const char16_t* type, Json data, int minutesAgo) {
    PatientSignature s;
    s.id = id, s.officeId = 1, s.patientId = 1, s.documentType = QString::fromUtf16(type);
    s.reviewStatus = u"pending"_qs;
    s.proposedData = std::move(data);
    s.signedAt = Clock::now().addMicros(-qint64(minutesAgo) * 60'000'000);
    s.createdAt = s.signedAt;
    return s;
}

QString pictureAddress(QColor from, QColor to, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    painter.fillRect(image.rect(), g);
    painter.setPen(QPen(QColor(255, 255, 255, 180), 6));
    painter.drawEllipse(QPoint(w / 2, h / 2), w / 5, h / 4);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return u"data:image/png;base64,"_qs + QString::fromLatin1(png.toBase64());
}

PatientImage sampleMedium(qint64 id, const QDate& day, QString path, QString type, std::optional<QString> title,
                          std::optional<QString> url) {
    PatientImage m;
    m.id = id, m.officeId = 1, m.patientId = 1;
    m.createdAt = Timestamp::localFromParts(day, QTime(10, 30));
    m.imagePath = std::move(path), m.mediaType = std::move(type);
    m.title = std::move(title), m.imageUrl = std::move(url);
    return m;
}

}  // namespace

QString sampleVideoAddress() {
    return u"https://backend.example/storage/v1/object/public/images/patients/1/1/gangbild.mov"_qs;
}

std::vector<PatientImage> sampleMedia(const QDate& today) {
    return {sampleMedium(501, today.addDays(-2), u"patients/1/1/a.jpg"_qs, u"image"_qs, u"Knie links"_qs,
                         pictureAddress(QColor(40, 110, 150), QColor(220, 190, 120), 480, 360)),
            sampleMedium(502, today.addDays(-9), u"patients/1/1/b.jpg"_qs, u"image"_qs, std::nullopt,
                         pictureAddress(QColor(150, 60, 90), QColor(240, 210, 170), 360, 480)),
            sampleMedium(503, today.addDays(-16), u"patients/1/1/gangbild.mov"_qs, u"video"_qs, u"Gangbild"_qs,
                         sampleVideoAddress()),
            sampleMedium(504, today.addDays(-30), u"patients/1/1/befund.PDF"_qs, u"image"_qs, u"Befund Knie"_qs,
                         u"https://backend.example/storage/v1/object/public/images/patients/1/1/befund.PDF"_qs),
            sampleMedium(505, today.addDays(-44), u"patients/1/1/c.jpg"_qs, u"image"_qs, u"Ohne Adresse"_qs, std::nullopt),
            sampleMedium(506, today.addDays(-60), u"patients/1/1/brief.pdf"_qs, u"document"_qs, std::nullopt,
                         u"https://backend.example/storage/v1/object/public/images/patients/1/1/brief.pdf"_qs)};
}

void fillPatientImageViewerPage(PatientImageViewerPage& page, const QString& kind) {
    std::vector<PatientImage> media = kind == u"empty" ? std::vector<PatientImage>{} : sampleMedia(QDate(2026, 3, 13));
    const int index = kind == u"video" ? 2 : kind == u"last" ? int(media.size()) - 1 : 0;
    PatientImageViewerViewModel::Dependencies deps;
    deps.popPage = [](QObject*) {};
    page.open(std::make_unique<PatientImageViewerViewModel>(std::move(media), index, 1, std::move(deps)));
}

void setSampleProposals(PatientDetailPage& page, bool present) {
    PatientDetailViewModel* vm = page.viewModel();
    if (!vm) return;
    std::vector<PatientSignature> master, complaints;
    if (present) {
        master.push_back(proposalRow(951, u"questionnaire",
                                     {{"title", "Frau"},
                                      {"street", "Theresienstraße"},
                                      {"house_number", "22"},
                                      {"phone_number", "0176 5550123"},
                                      {"email", "lena.wagner@posteo.de"},
                                      {"insurance_type", "private"},
                                      {"beihilfe", true},
                                      {"insured_person", "Michael Wagner"}},
                                     95));
        complaints.push_back(proposalRow(
            952, u"complaint_proposal",
            {{"complaints", Json::array({Json{{"description", "Stechen im rechten Knie beim Treppensteigen"},
                                              {"duration", "seit 3 Wochen"},
                                              {"pain_level", 6},
                                              {"pain_character", Json::array({"stechend", "ziehend"})}},
                                         Json{{"duration", "seit dem Winter"}, {"pain_level", 3}}})}},
            90));
    }
    vm->setState(vm->state().copyWith({.pendingProposals = master, .pendingComplaintProposals = complaints}));
    page.refresh();
}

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
        // Stored before addresses were checked: the mail field would refuse it.
        if (kind == u"storedInvalidEmail") p.patient.email = u"juergen@oeztuerk"_qs;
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
    // Prescriptions, mails and consents of the saved patient.
    std::vector<PrescriptionWithDetails> prescriptions;
    std::vector<Invoice> invoices;
    std::vector<SentEmail> mails;
    std::vector<OfficeDocument> documents;
    if (patient && kind != u"empty") {
        auto paid = prescription(41, today.addDays(-150), 6, u"Dr. med. Andreas Huber"_qs);
        for (int i = 0; i < 6; ++i) paid.appointments.push_back(visit(today.addDays(-140 + 7 * i), u"completed"));
        auto current = prescription(42, today.addDays(-20), 10, u"Dr. Sabine Keller"_qs);
        for (int i = 0; i < 6; ++i) current.appointments.push_back(visit(today.addDays(-14 + 7 * i), u"planned"));
        current.appointments.push_back(visit(today.addDays(-10), u"canceledByPatient"));
        auto incomplete = prescription(43, today.addDays(-3), 6, u"Dr. Sabine Keller"_qs);
        incomplete.prescription.therapyType = u"sporttherapie"_qs;
        incomplete.prescription.scanImagePath.reset();
        incomplete.prescription.diagnosis.reset();
        incomplete.treatments.clear();
        PrescriptionWithDetails orphan;
        orphan.prescription.id = 44, orphan.prescription.officeId = 1, orphan.prescription.patientId = 1;
        orphan.prescription.type = u"orphan"_qs;
        for (int i = 0; i < 2; ++i) orphan.appointments.push_back(visit(today.addDays(-30 + 7 * i), u"completed"));
        prescriptions = {paid, current, incomplete, orphan};
        Invoice invoice;
        invoice.id = 61, invoice.officeId = 1, invoice.prescriptionId = 41, invoice.status = u"paid"_qs;
        invoice.type = u"invoice"_qs, invoice.createdAt = Timestamp::localMidnight(today.addDays(-90));
        invoices = {invoice};
        const auto day = [&](int back, int hour) { return Timestamp::localFromParts(today.addDays(-back), QTime(hour, 15)); };
        mails = {mail(81, day(1, 8), u"Erinnerung an Ihren Termin", u"Terminerinnerung", u"failed",
                      u"Mailbox nicht erreichbar"_qs),
                 mail(82, day(6, 18), u"Ihre Termine in der Übersicht", u"Neue Termine", u"sent"),
                 mail(83, day(30, 9), u"Alles Gute zum Geburtstag", u" ", u"skipped", u"unsubscribed_all"_qs),
                 mail(84, day(45, 11), u"Ihre Rechnung", u"Rechnung", u"sent")};
        mails[2].templateIdentifier = u"birthday_greeting"_qs;
        Office office;
        office.id = 1, office.name = u"Physio am Marienplatz"_qs;
        vm->office = office;
        // The privacy statement agreed to in its current version; the consent declaration not yet.
        PatientSignature privacy;
        privacy.id = 902, privacy.documentType = u"datenschutz"_qs, privacy.signedAt = day(40, 10);
        privacy.documentVersion = practiceDocumentVersionFor(u"datenschutz"_qs, documents, office);
        signatures.push_back(privacy);
    }
    // The appointments of the prescriptions, the older ones with their reports.
    std::vector<AppointmentWithDetails> appointments;
    qint64 nextId = 700;
    for (const PrescriptionWithDetails& p : prescriptions)
        for (Appointment a : p.appointments) {
            a.id = nextId++, a.officeId = 1, a.patientId = 1, a.prescriptionId = p.prescription.id;
            if (a.status == u"completed" && nextId % 3 != 0)
                a.report = u"Mobilisation LWS, Übungen für zu Hause besprochen."_qs, a.reportUpdatedAt = a.end;
            AppointmentWithDetails row;
            row.appointment = a;
            if (!therapists.empty()) row.therapist = therapists.front();
            appointments.push_back(row);
        }
    AnamnesisForm form;
    form.id = 31, form.officeId = 1, form.name = u"Rücken"_qs;
    vm->setState(vm->state().copyWith({.therapists = therapists,
                                       .prescriptions = prescriptions,
                                       .invoices = invoices,
                                       .sentEmails = mails,
                                       .referrals = referrals,
                                       .allAppointments = appointments,
                                       .signatures = signatures,
                                       .anamnesisForms = std::vector<AnamnesisForm>{form}}));
    if (kind == u"edit") vm->editPatient(false);
    if (kind == u"highlight") vm->editPatient(true);
    if (kind == u"media" || kind == u"mediaEmpty") {
        vm->initialTabIndex = vm->activeTab = 4;
        if (kind == u"media") vm->patientImages = sampleMedia(today);
    }
    if (kind == u"rezepte" || kind == u"nachrichten") vm->initialTabIndex = vm->activeTab = kind == u"rezepte" ? 1 : 5;
    if (kind == u"berichte") vm->initialTabIndex = vm->activeTab = 2;
    page.open(std::move(vm));
    page.refresh();
    if (kind == u"proposals") setSampleProposals(page, true);
}

}  // namespace halvex::samples
