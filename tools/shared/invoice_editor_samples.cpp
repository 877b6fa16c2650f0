/*
 * Builds an invoice editor view model from a complete hand-made state, with default-constructed
 * dependencies. The kind selects the address, the prescription, the number of appointments and the
 * invoice lines, and small builders supply the records. Records refer to each other by fixed ids,
 * which the route arguments repeat, so a changed id must be changed in both places.
 */
#include "invoice_editor_samples.h"

#include "ui/office/screens/invoice/invoice_editor/invoice_editor_view_model.h"

#include <QTime>

namespace halvex::samples {

namespace {

// The year is fixed, so the dates shown do not move with the day of the run.
Timestamp day(int month, int d, int hour = 9) { return Timestamp::localFromParts(QDate(2026, month, d), QTime(hour, 0)); }

std::shared_ptr<const Office> practice() {
    Office o;
    o.id = 1, o.name = u"Physiotherapie am Lindenplatz"_qs, o.street = u"Lindenplatz"_qs, o.houseNumber = u"4"_qs,
    o.zip = u"79098"_qs, o.city = u"Freiburg im Breisgau"_qs, o.phoneNumber = u"0761 204455"_qs,
    o.email = u"praxis@lindenplatz-physio.de"_qs, o.website = u"www.lindenplatz-physio.de"_qs,
    o.invoiceOwnerName = u"Katrin Engel"_qs, o.invoiceTaxNumber = u"06/123/45678"_qs,
    o.invoiceBankName = u"Sparkasse Freiburg"_qs, o.invoiceIban = u"DE89 3704 0044 0532 0130 00"_qs,
    o.invoiceBic = u"COBADEFFXXX"_qs, o.brandColor = u"#2E7D6B"_qs, o.patientSalutation = u"formal"_qs;
    return std::make_shared<const Office>(std::move(o));
}

Patient patient(bool withAddress) {
    Patient p;
    p.id = 7, p.officeId = 1, p.firstName = u"Ida"_qs, p.lastName = u"Voss"_qs, p.gender = u"female"_qs,
    p.insuranceType = u"selfPayer"_qs;
    // Without an address the four fields keep their defaults; the rest of the patient is the same.
    if (withAddress) p.street = u"Lindenweg"_qs, p.houseNumber = u"2"_qs, p.zip = u"79100"_qs, p.city = u"Freiburg"_qs;
    return p;
}

Therapist therapist() {
    Therapist t;
    t.id = 3, t.officeId = 1, t.firstName = u"Jonas"_qs, t.lastName = u"Berger"_qs, t.gender = u"male"_qs;
    return t;
}

Treatment treatment(qint64 id, const char16_t* name, qint64 price) {
    Treatment t;
    t.id = id, t.officeId = 1, t.name = QString::fromUtf16(name), t.priceCents = price;
    return t;
}

// Visits fall every third day from 2 March, so ten end on 29 March. An eleventh would ask for 32
// March, which is no valid date, so count must not exceed 10. The patient needs an id, as it is
// dereferenced here.
std::vector<AppointmentWithDetails> appointments(const Patient& p, int count) {
    std::vector<AppointmentWithDetails> out;
    for (int i = 0; i < count; ++i) {
        AppointmentWithDetails a;
        a.appointment.id = 100 + i, a.appointment.patientId = *p.id, a.appointment.prescriptionId = 50,
        a.appointment.therapistId = 3, a.appointment.start = day(3, 2 + 3 * i), a.appointment.end = day(3, 2 + 3 * i, 10),
        a.appointment.status = u"completed"_qs;
        a.patient = p, a.therapist = therapist();
        out.push_back(a);
    }
    return out;
}

InvoiceLineDraft line(const char16_t* text, qint64 quantity, qint64 price) {
    return {.description = QString::fromUtf16(text), .quantity = quantity, .unitPriceCents = price};
}

std::vector<InvoiceLineDraft> manyLines(int count) {
    const char16_t* names[] = {u"Krankengymnastik", u"Manuelle Therapie", u"Manuelle Lymphdrainage 45 Min.",
                               u"Wärmetherapie (Fango)", u"Klassische Massage", u"Hausbesuch"};
    const qint64 prices[] = {2850, 3400, 4200, 1250, 2300, 1500};
    std::vector<InvoiceLineDraft> out;
    for (int i = 0; i < count; ++i) out.push_back(line(names[i % 6], 1 + (i % 3 == 0), prices[i % 6]));
    return out;
}

InvoiceEditorState draft(const QString& kind) {
    const bool withAddress = kind != u"noAddress";
    const Patient p = patient(withAddress);
    InvoiceEditorState s;
    s.office = practice();
    s.patient = p;
    PatientWithDetails details;
    details.patient = p, details.therapist = therapist();
    s.patientWithDetails = details;
    s.treatments = {treatment(11, u"Krankengymnastik", 2850), treatment(12, u"Manuelle Therapie", 3400),
                    treatment(13, u"Manuelle Lymphdrainage 45 Min.", 4200), treatment(14, u"Klassische Massage", 2300),
                    treatment(15, u"Wärmetherapie (Fango)", 1250), treatment(16, u"Kiefergelenksbehandlung (CMD)", 3900)};
    HeilpraktikerServiceBlock block;
    block.id = 21, block.officeId = 1, block.name = u"Rückenpaket"_qs;
    s.serviceBlocks = {block};
    // A manual invoice has neither prescription nor billable appointments, matching the route
    // arguments that carry only a patient id.
    if (kind != u"manual") {
        PrescriptionWithDetails rx;
        rx.prescription.id = 50, rx.prescription.officeId = 1, rx.prescription.patientId = 7,
        rx.prescription.doctor = u"Dr. med. Clara Hofmann"_qs, rx.prescription.date = day(2, 24).toUtc(),
        rx.prescription.insuredType = u"private"_qs;
        s.prescription = rx;
        s.billableAppointments = appointments(p, kind == u"three" ? 10 : 6);
    }
    // The first set comes to 6 × 2850 + 6 × 3400 + 1500 = 39000 cents. Kinds not listed here,
    // "loading" among them, keep an empty item list.
    if (kind == u"one" || kind == u"noAddress" || kind == u"manual")
        s.items = {line(u"Krankengymnastik", 6, 2850), line(u"Manuelle Therapie", 6, 3400), line(u"Hausbesuch", 1, 1500)};
    else if (kind == u"three")
        s.items = manyLines(35);
    else if (kind == u"dunning")
        s.items = {line(u"Krankengymnastik", 6, 2850), line(u"Mahngebühr", 1, 500)};
    // Only the flag differs: office, patient and treatments are already filled in while loading
    // shows.
    s.isLoading = kind == u"loading";
    return s;
}

}  // namespace

// The parent owns the returned object; with a null parent the caller has to delete it.
QObject* sampleInvoiceEditorViewModel(const QString& kind, QObject* parent) {
    InvoiceEditorRouteArgs args;
    if (kind != u"manual") args.prescriptionId = 50;
    else args.manualPatientId = 7;
    auto* vm = new InvoiceEditorViewModel(args, InvoiceEditorViewModel::Dependencies{}, parent);
    const InvoiceEditorState s = draft(kind);
    vm->setState(s);
    // Uses the same items as the state just set, so the lines marked as saved equal those in the
    // editor. The draft is needed twice and must not be moved into setState.
    vm->markItemsSaved(s.items);
    return vm;
}

}  // namespace halvex::samples
