/*
 * Builds the texts and amounts of the invoice paper from an InvoiceEditorState without changing
 * it, so each call reflects the state as it stands. Display labels replace blank practice fields
 * with samples, and the recipient texts try the patient first and the prescription second. The
 * payment code takes another path: it reads the practice's IBAN and BIC straight from the office,
 * so that a sample account can't get into it. Dates go through one local-time formatter, and the
 * public number goes through one helper that both the labels and the payment code use.
 */
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_labels.h"

#include "core/clock.h"
#include "data/billing/money/money_format.h"
#include "data/billing/money/payment_qr.h"
#include "data/services/invoice_pdf/invoice_pdf_renderer.h"
#include "data/services/pdf/branded_pdf.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_lines.h"
#include "utils/date_time_formatting.h"

namespace halvex::invoice_editor {

namespace {

// Returns a reference in both cases: to the state's own office, or to one shared empty office when
// none is loaded. Callers can read fields without a null check, but must not keep the reference
// longer than the state holds its office.
const Office& officeOrEmpty(const InvoiceEditorState& s) {
    static const Office none;
    return s.office ? *s.office : none;
}

// The member pointer selects the field, so the labels below differ only in field and sample. A
// field that is unset or holds only blanks gives the fallback, as does a missing office.
QString officeField(const InvoiceEditorState& s, std::optional<QString> Office::*field, const QString& fallback) {
    return pdfFallback(officeOrEmpty(s).*field, fallback);
}

// The parts trimmed, empty ones left out, joined by a blank.
QString joinedLine(std::initializer_list<std::optional<QString>> parts) {
    QStringList out;
    for (const std::optional<QString>& p : parts) {
        const QString t = p.value_or(QString()).trimmed();
        // Skipping empty parts keeps stray blanks out: no zip and the city "Basel" give "Basel",
        // not " Basel".
        if (!t.isEmpty()) out << t;
    }
    return out.join(u' ');
}

// The patient's line, else the prescription's, else the sample.
QString addressLine(const InvoiceEditorState& s, std::initializer_list<std::optional<QString>> patientParts,
                    std::initializer_list<std::optional<QString>> prescriptionParts, const QString& sample) {
    // A line comes whole from one source. A patient with a street but no house number keeps just
    // the street; the prescription's number is not added, since it may belong to another address.
    if (s.patient) {
        const QString line = joinedLine(patientParts);
        if (!line.isEmpty()) return line;
    }
    if (s.prescription) {
        const QString line = joinedLine(prescriptionParts);
        if (!line.isEmpty()) return line;
    }
    return sample;
}

// Stored times may be in UTC, so the conversion to local time has to come before formatting.
// Otherwise a time shortly after local midnight could print as the neighbouring day.
QString germanDate(const Timestamp& t) { return DateTimeFormatting::formattedDate(t.toLocal().toQDateTime()); }

}  // namespace

QString officeName(const InvoiceEditorState& s) { return invoice_pdf::officeName(officeOrEmpty(s)); }
QString officeStreetLine(const InvoiceEditorState& s) { return invoice_pdf::officeStreetLine(officeOrEmpty(s)); }
QString officeCityLine(const InvoiceEditorState& s) { return invoice_pdf::officeCityLine(officeOrEmpty(s)); }
QString invoiceOwnerLabel(const InvoiceEditorState& s) {
    return officeField(s, &Office::invoiceOwnerName, u"Max Mustermann"_qs);
}
QString invoiceIbanLabel(const InvoiceEditorState& s) {
    return officeField(s, &Office::invoiceIban, u"DE12 3456 7890 1234 5678 90"_qs);
}
QString invoiceBicLabel(const InvoiceEditorState& s) { return officeField(s, &Office::invoiceBic, u"GENODEF1XXX"_qs); }
QString invoiceBankNameLabel(const InvoiceEditorState& s) {
    return officeField(s, &Office::invoiceBankName, u"Musterbank Musterstadt"_qs);
}
QString invoiceTaxNumberLabel(const InvoiceEditorState& s) {
    return officeField(s, &Office::invoiceTaxNumber, u"00000/00000"_qs);
}

QString patientName(const InvoiceEditorState& s) {
    if (s.patient) {
        // The outer trim removes the joining blank when one of the names is empty, so two empty
        // names give an empty string and the prescription gets its turn.
        const QString name = QString(s.patient->firstName.trimmed() + u' ' + s.patient->lastName.trimmed()).trimmed();
        if (!name.isEmpty()) return name;
    }
    if (s.prescription) {
        const Prescription& p = s.prescription->prescription;
        const QString name = joinedLine({p.firstName, p.lastName});
        if (!name.isEmpty()) return name;
    }
    return u"-"_qs;
}

QString patientSalutation(const InvoiceEditorState& s) { return invoice_pdf::patientSalutation(s.patient); }

QString patientStreetLine(const InvoiceEditorState& s) {
    const Patient patient = s.patient.value_or(Patient{});
    const Prescription prescription = s.prescription ? s.prescription->prescription : Prescription{};
    return addressLine(s, {patient.street, patient.houseNumber},
                       {prescription.patientStreet, prescription.patientHouseNumber}, u"Musterstraße 9"_qs);
}

QString patientCityLine(const InvoiceEditorState& s) {
    const Patient patient = s.patient.value_or(Patient{});
    const Prescription prescription = s.prescription ? s.prescription->prescription : Prescription{};
    return addressLine(s, {patient.zip, patient.city}, {prescription.patientZipCode, prescription.patientCity},
                       u"12345 Musterstadt"_qs);
}

InvoiceRecipient recipient(const InvoiceEditorState& s) {
    // The patient's texts are worked out even when an insurer is set; invoiceRecipientFor makes
    // the choice. The pointer refers into the state and is null without an insurer.
    return invoiceRecipientFor(s.accidentInsurer ? &*s.accidentInsurer : nullptr, {.name = patientName(s),
                                                                                   .salutation = patientSalutation(s),
                                                                                   .streetLine = patientStreetLine(s),
                                                                                   .cityLine = patientCityLine(s)});
}

// Without a stored invoice each call reads the clock anew, so the date label and the payment term
// of an open draft move on with the day.
Timestamp invoiceDate(const InvoiceEditorState& s) { return s.invoice ? s.invoice->createdAt : Clock::now(); }

QString invoiceDateLabel(const InvoiceEditorState& s) { return germanDate(invoiceDate(s)); }

// A draft has no number of its own until it is created: one made up from its id would read like a real
// one, and staff could hand it on.
namespace {
// The invoice's own number; empty until it is created.
QString publicNumber(const InvoiceEditorState& s) {
    // Trimming makes a number of blanks count as not assigned, for the labels and for the payment
    // reference alike.
    return s.invoice ? s.invoice->publicInvoiceNumber.value_or(QString()).trimmed() : QString();
}
}  // namespace

QString invoiceNumberLabel(const InvoiceEditorState& s) {
    const QString number = publicNumber(s);
    return number.isEmpty() ? u"Wird beim Erstellen vergeben"_qs : number;
}

QString invoiceNumberTitle(const InvoiceEditorState& s) {
    const QString number = publicNumber(s);
    return u"Nr. "_qs + (number.isEmpty() ? u"wird beim Erstellen vergeben"_qs : number);
}

QString paymentTermLabel(const InvoiceEditorState& s) {
    // The term is counted from the same date that the paper shows. A missing office passes no day
    // count, which differs from a count of 0: that one means payable at once.
    return formatInvoicePaymentTerm(invoiceDate(s), s.office ? s.office->paymentReminderAfterDays : std::nullopt);
}

QString prescriptionDateLabel(const InvoiceEditorState& s) {
    if (!s.prescription || !s.prescription->prescription.date) return u"-"_qs;
    return germanDate(*s.prescription->prescription.date);
}

// Billable and took place are separate tests: a late cancellation can be billed, yet it gives no
// service date here.
std::vector<Timestamp> appointmentStarts(const InvoiceEditorState& s) {
    std::vector<Timestamp> starts;
    for (const AppointmentWithDetails& a : s.billableAppointments)
        if (tookPlace(a.appointment)) starts.push_back(a.appointment.start);
    return starts;
}

std::vector<Timestamp> resolveServiceDates(const std::vector<Timestamp>& starts,
                                           const std::optional<std::vector<Timestamp>>& chosen) {
    // Chosen dates belong to the starts by position, so they are used only as a full set. With two
    // starts and one chosen date the choice is dropped whole, not padded.
    return chosen && chosen->size() == starts.size() ? *chosen : starts;
}

std::vector<Timestamp> serviceDates(const InvoiceEditorState& s) {
    return resolveServiceDates(appointmentStarts(s), s.serviceDates);
}

QStringList appointmentDateLines(const InvoiceEditorState& s) {
    QStringList out;
    for (const Timestamp& d : serviceDates(s)) out << germanDate(d);
    return out;
}

qint64 subtotalCents(const std::vector<InvoiceLineDraft>& lines) {
    // Summed in 64-bit cents, without floating point. Lines with a negative price lower the sum.
    qint64 sum = 0;
    for (const InvoiceLineDraft& l : lines) sum += l.amountCents();
    return sum;
}

QString paymentQrPayload(const InvoiceEditorState& s) {
    // Read from the field and not through invoiceIbanLabel, which would return the sample IBAN for
    // a blank field.
    const QString iban = officeOrEmpty(s).invoiceIban.value_or(QString()).trimmed();
    const qint64 cents = subtotalCents(s.items);
    // The sum can be zero or negative through free or negative lines, and a transfer can ask for
    // neither. Euros are formed only in the call below: 8000 cents become 80.0.
    if (iban.isEmpty() || cents < 1) return {};
    // The practice's own BIC, possibly none (the bank derives it from the IBAN), never the sample. The
    // reference is the invoice's number only: a draft's code carries none (the sheet's placeholder would
    // send a transfer no receipt can be matched by).
    return buildSepaPaymentQrPayload(officeOrEmpty(s).invoiceBic.value_or(QString()).trimmed(), iban, officeName(s),
                                     publicNumber(s), double(cents) / 100.0);
}

QString formatMoney(qint64 cents) { return formatCentsEuro(cents); }

}  // namespace halvex::invoice_editor
