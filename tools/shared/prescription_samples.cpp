/*
 * Builds a prescription detail page from invented records, with the dates counted from the clock's
 * today. A stored kind starts from one statutory row with id 500, which the kind may alter, then
 * gets its appointments and treatments; the two new kinds skip this and leave the stored
 * prescription empty. The records reach the view model twice, as the stored prescription and as
 * copies in its state, and the two have to agree. The view model is complete before the page takes
 * it over, and the refresh comes last.
 */
#include "prescription_samples.h"

#include "core/clock.h"
#include "data/entities/enums/gkv_enums.h"
#include "patient_samples.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTime>

namespace halvex::samples {

namespace {

Timestamp at(const QDate& day, int hour, int minute = 0) { return Timestamp::localFromParts(day, QTime(hour, minute)); }

Treatment treatment(qint64 id, const QString& name, const QString& shortName, qint64 priceCents,
                    const QString& therapy = u"physiotherapie"_qs) {
    Treatment t;
    t.id = id, t.officeId = 1, t.name = name, t.shortName = shortName, t.therapyType = therapy, t.priceCents = priceCents;
    return t;
}

// The order matters: the page builder picks entries 0 and 2 by position, which gives ids 11 and
// 13, and keys the treatment counts by those two ids. New entries belong at the end.
std::vector<Treatment> sampleTreatments() {
    return {treatment(11, u"Krankengymnastik"_qs, u"KG"_qs, 2552), treatment(12, u"Manuelle Lymphdrainage 45 Min."_qs, u"MLD45"_qs, 5163),
            treatment(13, u"Wärmetherapie"_qs, u"WT"_qs, 1120), treatment(14, u"Manuelle Therapie"_qs, u"MT"_qs, 3046),
            treatment(21, u"Gerätetraining"_qs, u"KGG"_qs, 4822, u"sporttherapie"_qs)};
}

// Makes a 30-minute appointment tied to prescription 500, so it fits the stored kinds and not the
// older prescriptions. A patient or therapist without an id is recorded as 0.
AppointmentWithDetails appointment(qint64 id, const Patient& patient, const Therapist& therapist, Timestamp start,
                                   QString status, std::optional<QString> report = {}, std::optional<QString> note = {}) {
    AppointmentWithDetails a;
    a.appointment.id = id;
    a.appointment.patientId = patient.id.value_or(0);
    a.appointment.therapistId = therapist.id.value_or(0);
    a.appointment.prescriptionId = 500;
    a.appointment.officeId = 1;
    a.appointment.start = start;
    a.appointment.end = start.addMicros(qint64(30 * 60) * 1000000);
    a.appointment.status = std::move(status);
    a.appointment.report = std::move(report);
    // Asks the stored field, since the parameter was moved from just above. The qint64 is needed:
    // 3 hours are 10,800,000,000 microseconds, which no longer fits a 32-bit int.
    if (a.appointment.report) a.appointment.reportUpdatedAt = start.addMicros(qint64(3 * 3600) * 1000000);
    a.appointment.note = std::move(note);
    a.therapist = therapist;
    a.patient = patient;
    return a;
}

// Name, birth date and address are copied from the patient, so the form and the patient record
// agree until a kind overwrites a field. The one date given serves as creation, prescription and
// issue date.
Prescription statutoryRow(qint64 id, const Patient& p, const QDate& date) {
    Prescription r;
    r.id = id, r.officeId = 1, r.patientId = p.id, r.createdAt = Timestamp::localMidnight(date);
    r.date = Timestamp::localMidnight(date);
    r.issueDate = r.date;
    r.numberOfAppointments = 6;
    r.insuredType = u"law"_qs;
    r.insuranceCompany = u"AOK Bayern"_qs;
    r.diagnosis = u"Lumbalgie, Bewegungseinschränkung LWS"_qs;
    r.firstName = p.firstName, r.lastName = p.lastName, r.birthDate = p.birthDate;
    r.patientStreet = p.street, r.patientHouseNumber = p.houseNumber, r.patientZipCode = p.zip, r.patientCity = p.city;
    r.doctor = u"Dr. med. Andreas Huber"_qs;
    r.officeName = u"Hausarztpraxis am Sendlinger Tor"_qs;
    r.officeStreet = u"Sonnenstraße"_qs, r.officeHouseNumber = u"12"_qs, r.officeZipCode = u"80331"_qs;
    r.officeCity = u"München"_qs, r.officePhone = u"089 2603311"_qs;
    r.formType = u"statutory"_qs;
    r.therapyType = u"physiotherapie"_qs;
    r.doctorBsnr = u"631234500"_qs, r.doctorLanr = u"123456701"_qs, r.icd10Code = u"M54.5"_qs;
    r.coPaymentStatus = u"liable"_qs;
    r.prescriptionCategory = u"initial"_qs;
    r.indicationKey = u"WS1a"_qs;
    r.frequencyPerWeekMin = 1, r.frequencyPerWeekMax = 2;
    return r;
}

}  // namespace

// Draws the form in memory and encodes it as JPEG, so no image file is needed. Drawing text needs
// a running QGuiApplication for the fonts.
QByteArray samplePrescriptionScan() {
    QImage image(900, 640, QImage::Format_RGB32);
    image.fill(QColor(0xFFF6E7EC));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0xFFC0506E), 3));
    painter.drawRect(20, 20, 860, 600);
    painter.setFont(QFont(u"Roboto"_qs, 22, QFont::Bold));
    painter.drawText(QRect(40, 36, 820, 40), u"Heilmittelverordnung 13"_qs);
    painter.setFont(QFont(u"Roboto"_qs, 14));
    painter.setPen(QColor(0xFF333333));
    const QStringList lines{u"Krankenkasse: AOK Bayern"_qs, u"Name: Wagner, Lena"_qs, u"Heilmittel: KG 6x"_qs,
                            u"ICD-10: M54.5"_qs, u"Dr. med. Andreas Huber, München"_qs};
    for (int i = 0; i < lines.size(); ++i) painter.drawText(QPoint(48, 120 + 56 * i), lines[i]);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

// An unknown kind is not refused: it yields the stored prescription with the default appointments,
// out of edit mode and without older prescriptions.
void fillPrescriptionPage(PrescriptionDetailPage& page, const QString& kind) {
    const QDate today = Clock::now().toLocal().date();
    const auto patients = samplePatients(today);
    PatientWithDetails patient = patients.front();  // Lena Wagner
    if (kind == u"history" || kind == u"mixedHistory") patient = patients[2];  // Marie-Luise Hoffmann
    const auto therapists = sampleTherapists();
    // Refers into the local copy of the patient, which must therefore not be moved from: the older
    // prescriptions still read it near the end.
    const Patient& pr = patient.patient;

    std::optional<PrescriptionWithDetails> stored;
    PrescriptionBookingFallback fallback;
    if (kind == u"newBooking") fallback = {.enabled = true, .preSelectedStart = at(today.addDays(2), 10).toQDateTime(), .therapistId = 1};
    std::vector<AppointmentWithDetails> active, canceled;
    if (kind != u"new" && kind != u"newBooking") {
        Prescription r = statutoryRow(500, pr, today.addDays(-20));
        // Drops the whole statutory row and keeps little more than ids and the type. The default
        // appointments are still added below, but no treatments.
        if (kind == u"orphan") {
            r = Prescription{};
            r.id = 500, r.officeId = 1, r.patientId = pr.id, r.createdAt = at(today.addDays(-40), 8);
            r.type = u"orphan"_qs;
        }
        if (kind == u"emptyFields") {
            r.firstName.reset(), r.lastName.reset(), r.birthDate.reset(), r.patientStreet.reset();
            r.patientHouseNumber.reset(), r.patientZipCode.reset(), r.patientCity.reset(), r.officePhone = u"   "_qs;
        }
        if (kind == u"patientDiffs") {
            // Read off the paper form: a new surname, another house number and a move to Berlin.
            r.lastName = u"Wagner-Roth"_qs;
            r.patientHouseNumber = u"14b"_qs;
            r.patientZipCode = u"10115"_qs;
            r.patientCity = u"Berlin"_qs;
        }
        if (kind == u"completeBanner") {
            // Only the findings missing; the scan lies on the form and the statutory data are given.
            r.diagnosis.reset();
            r.prescriptionCategory = u"initial"_qs;
        }
        if (kind == u"coPayment") {
            // Asked in writing 16 days ago, one attempt since; the treatment was broken off.
            r.coPaymentReminderSentAt = at(today.addDays(-16), 11);
            r.coPaymentAttempts = encodeCoPaymentAttempts({{today.addDays(-9), u"Telefonisch erinnert, Zahlung zugesagt"_qs}});
            r.treatmentAbortedAt = at(today.addDays(-1), 12);
            r.abortReason = u"Patient verzogen"_qs;
        }
        if (kind == u"coPaymentCollected") {
            r.coPaymentCollectedCents = 3203;
            // Ten minutes after the start of appointment 601, which the default set below puts at
            // 8:30 on the same day.
            r.coPaymentCollectedAt = at(today.addDays(-14), 8, 40);
            r.coPaymentReceiptNumber = u"Z500-1"_qs;
        }
        // The creation date stays 20 days back while the issue date moves to 26. With the one
        // treatment 4 days ago, treatment began 22 days after the issue date.
        if (kind == u"deadlines") {
            r.date = Timestamp::localMidnight(today.addDays(-26));
            r.issueDate = r.date;
            r.numberOfAppointments = 10;
        }
        const Therapist& eva = therapists[0];
        const Therapist& jonas = therapists[1];
        // Six completed appointments, as many as prescribed, at days -18, -15, -12, -9, -6 and -3.
        // The hours run 9, 10, 11, 9, 10, 11 and the two therapists alternate.
        if (kind == u"billable" || kind == u"invoiced") {
            for (int i = 0; i < 6; ++i)
                active.push_back(appointment(600 + i, pr, i % 2 ? jonas : eva, at(today.addDays(-18 + 3 * i), 9 + i % 3),
                                             u"completed"_qs, u"Behandlung nach Plan, Beweglichkeit verbessert."_qs));
        } else if (kind == u"upcoming") {
            active.push_back(appointment(611, pr, eva, at(today.addDays(2), 10), u"planned"_qs));
            active.push_back(appointment(612, pr, jonas, at(today.addDays(6), 10), u"planned"_qs));
        } else if (kind == u"noAppointments") {
        } else if (kind == u"deadlines") {
            active.push_back(appointment(601, pr, eva, at(today.addDays(-4), 10), u"completed"_qs, u"Erstbefund erhoben."_qs));
        } else {
            // The default set, for the kinds without a branch of their own; "noAppointments" has
            // an empty branch to stay out of it. It mixes a full record, a missing report, a
            // planned appointment already past, one ahead and a cancellation.
            active.push_back(appointment(601, pr, eva, at(today.addDays(-14), 8, 30), u"completed"_qs,
                                         u"Befundaufnahme, Schmerz 6/10 bei Rumpfbeuge. Mobilisation LWS, Hausaufgaben erklärt."_qs,
                                         u"Bringt beim nächsten Mal das MRT mit."_qs));
            active.push_back(appointment(602, pr, jonas, at(today.addDays(-10), 9), u"completed"_qs, std::nullopt,
                                         u"Parkt lieber im Hof."_qs));
            active.push_back(appointment(603, pr, eva, at(today.addDays(-3), 11), u"planned"_qs));
            active.push_back(appointment(604, pr, eva, at(today.addDays(4), 8, 30), u"planned"_qs));
            canceled.push_back(appointment(605, pr, jonas, at(today.addDays(-7), 14), u"canceledByPatient"_qs));
        }
        PrescriptionWithDetails pwd;
        pwd.prescription = r;
        for (const auto& a : active) pwd.appointments.push_back(a.appointment);
        for (const auto& a : canceled) pwd.appointments.push_back(a.appointment);
        if (kind != u"orphan") {
            pwd.treatments = {sampleTreatments()[0], sampleTreatments()[2]};
            // Keyed by treatment id, 11 and 13, matching the two treatments chosen above; 6 each
            // equals the prescribed number.
            pwd.treatmentCounts = {{11, 6}, {13, 6}};
        }
        stored = pwd;
    }

    // Only "edit" starts in edit mode through the options; the other kinds that edit are switched
    // over in the state below. The dependencies are left empty, so the data has to be set by hand.
    auto vm = std::make_unique<PrescriptionDetailViewModel>(patient, stored, PrescriptionDetailViewModel::Dependencies{},
                                                            PrescriptionDetailOptions{.startInEditMode = kind == u"edit"});
    vm->isSingleTherapistPractice = false;
    vm->canDeleteRecords = stored.has_value();
    vm->isBilled = kind == u"billed";
    if (kind == u"invoiced") {
        // Billed last week; the first half of the amount has come in.
        Invoice invoice;
        invoice.id = 910, invoice.officeId = 1, invoice.patientId = pr.id.value_or(0), invoice.prescriptionId = 500;
        invoice.type = u"prescription"_qs, invoice.status = u"issued"_qs, invoice.totalCents = 15420;
        invoice.publicInvoiceNumber = u"RE-2026-0142"_qs, invoice.payerType = u"self_pay"_qs, invoice.currency = u"EUR"_qs;
        invoice.createdAt = at(today.addDays(-6), 10);
        vm->allInvoices = {invoice};
        vm->primaryInvoice = invoice;
        vm->isBilled = true;
        vm->assignedCents = 7710;
    }
    // A copy: the edits below take effect when setState puts it back as a whole.
    auto state = vm->state();
    state.appointments = active;
    state.canceledAppointments = canceled;
    state.allTreatments = sampleTreatments();
    if (stored) {
        state.selectedTreatments = stored->treatments;
        state.selectedTreatmentCounts = stored->treatmentCounts;
    }
    if (kind == u"edit" || kind == u"new" || kind == u"newBooking" || kind == u"completeBanner")
        state.prescriptionEditMode = true;
    if (kind == u"completeBanner") vm->pendingScanImage = samplePrescriptionScan();
    if (kind == u"new" || kind == u"newBooking") {
        // With no stored row to read them from, insurance and form type are set here to the values
        // statutoryRow uses.
        state.insuranceType = InsuranceType::law;
        state.formType = PrescriptionFormType::statutory;
    }
    state.streetSuggestions = {Street{u"Lindenstraße"_qs}, Street{u"Lindwurmstraße"_qs}};
    vm->setState(state);

    std::vector<PrescriptionWithDetails> all;
    if (stored) all.push_back(*stored);
    if (kind == u"history" || kind == u"mixedHistory" || kind == u"read" || kind == u"billed") {
        // Adds an earlier prescription whose treatments start 3 days after its date and follow
        // every 4 days: for 120 days back, at days -117, -113 and so on to -97. Appointment ids
        // are id * 10 + i, so 402 uses 4020 to 4029; more than ten would run into the ids of 403.
        const auto older = [&](qint64 id, int daysBack, int count, int done, const QString& therapy) {
            PrescriptionWithDetails p;
            p.prescription = statutoryRow(id, pr, today.addDays(-daysBack));
            p.prescription.numberOfAppointments = count;
            p.prescription.therapyType = therapy;
            for (int i = 0; i < done; ++i) {
                Appointment a;
                a.id = id * 10 + i, a.patientId = pr.id.value_or(0), a.prescriptionId = id, a.status = u"completed"_qs;
                a.start = at(today.addDays(-daysBack + 3 + 4 * i), 9), a.end = a.start.addMicros(qint64(1800) * 1000000);
                p.appointments.push_back(a);
            }
            all.push_back(p);
        };
        older(401, 120, 6, 6, u"physiotherapie"_qs);
        older(402, 260, 10, 10, kind == u"mixedHistory" ? u"sporttherapie"_qs : u"physiotherapie"_qs);
        if (kind != u"read" && kind != u"billed") older(403, 420, 6, 6, u"physiotherapie"_qs);
    }
    vm->patientPrescriptions = all;
    // Hands the view model over, so vm is null from here on and its fields had to be set before.
    page.open(std::move(vm), fallback);
    if (kind == u"edit") page.firstFrameDrawn();
    page.refresh();
}

}  // namespace halvex::samples
