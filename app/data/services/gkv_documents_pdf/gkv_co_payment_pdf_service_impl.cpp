/*
 * Turns an amount, a patient and a prescription into a finished letter, prints or shares it and
 * files it with the patient. Each print method settles the document's date and its own extras,
 * then awaits buildData(), which loads the office and logo. Without an office the method returns
 * false before anything is rendered. Otherwise the rendered bytes go to printAndArchive() with the
 * title, note and file name of that letter.
 */
#include "data/services/gkv_documents_pdf/gkv_co_payment_pdf_service_impl.h"

#include "core/clock.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_data.h"
#include "utils/document_file_name.h"
#include "utils/pdf_print_utils.h"

namespace halvex {

namespace {

QString shownDate(const QDate& d) { return d.toString(u"dd.MM.yyyy"_qs); }

// No timestamp gives a null date, which the renderer reads as "leave the row out". The change to
// local time comes before the day is taken: a midnight east of Greenwich still lies on the
// previous day in UTC.
QDate localDate(const std::optional<Timestamp>& t) { return t ? t->toLocal().date() : QDate(); }

}  // namespace

// The days are added to the calendar date and not to the timestamp, so a clock change in between
// can't shift the result: 20 October plus 14 days is 3 November, though one of those days may have
// 25 hours.
QDate gkvCoPaymentDeadline(const Timestamp& requestDate) { return requestDate.toLocal().date().addDays(14); }

// The references must stay valid while this coroutine is suspended. The print methods ensure that
// by awaiting it at once, with both objects held in their own frames.
QCoro::Task<std::optional<GkvCoPaymentPdfData>> GkvCoPaymentPdfServiceImpl::buildData(qint64 cents, QDate documentDate,
                                                                                       const Patient& patient,
                                                                                       const Prescription& prescription,
                                                                                       Extras extras) {
    std::optional<Office> office = co_await m_office();
    if (!office) co_return std::nullopt;
    // Has to run before the office is moved into the result, since it reads the logo's address
    // from it.
    std::optional<QByteArray> logo = co_await downloadPdfLogoBytes(office->invoiceLogoUrl, m_download);
    // Names may be stored with blanks around them; " Greta" gives "Hallo Greta,".
    const QString informal = u"Hallo "_qs + patient.firstName.trimmed() + u',';
    const QString formal =
        QString(u"Guten Tag "_qs + patient.firstName.trimmed() + u' ' + patient.lastName.trimmed() + u',').trimmed();
    // Initialisers run in the order written and the first one moves the office away, so no later
    // one may read it. The informal greeting is used when no salutation function was handed in.
    co_return GkvCoPaymentPdfData{
        .office = std::move(*office),
        .logoBytes = std::move(logo),
        .recipientName = QString(patient.firstName + u' ' + patient.lastName).trimmed(),
        .recipientStreetLine = joinedAddressParts(patient.street, patient.houseNumber),
        .recipientCityLine = joinedAddressParts(patient.zip, patient.city),
        .prescriptionDate = localDate(prescription.issueDate ? prescription.issueDate : prescription.date),
        .amountCents = cents,
        .documentDate = documentDate,
        .receiptNumber = std::move(extras.receiptNumber),
        .paymentDeadline = extras.paymentDeadline,
        .salutation = m_salutation ? m_salutation(informal, formal) : informal,
        .attempts = std::move(extras.attempts),
        .insurerName = std::move(extras.insurerName),
    };
}

QCoro::Task<bool> GkvCoPaymentPdfServiceImpl::printAndArchive(QByteArray pdf, QString note, QString title,
                                                              QString fileName, Patient patient) {
    // Printing comes first and still needs the bytes; they are moved away only in the filing step
    // below. If printing throws, nothing is filed.
    co_await printOrSharePdf(pdf, documentFileName(fileName));
    // Filing needs a patient id. Without one the letter is still printed and the result is still
    // true.
    if (patient.id) co_await m_images().createDocument(std::move(pdf), *patient.id, std::move(title), std::move(note));
    co_return true;
}

QCoro::Task<bool> GkvCoPaymentPdfServiceImpl::printReceipt(qint64 cents, Timestamp paidAt, Patient patient,
                                                           Prescription prescription, QString receiptNumber) {
    // The receipt bears the local day of the payment, not the day of printing. The number is
    // copied into the extras because the title and file name need it again.
    std::optional<GkvCoPaymentPdfData> data =
        co_await buildData(cents, paidAt.toLocal().date(), patient, prescription, Extras{.receiptNumber = receiptNumber});
    if (!data) co_return false;
    co_return co_await printAndArchive(m_renderer.buildReceipt(*data), u"Automatisch abgelegt beim Kassieren der Zuzahlung."_qs,
                                       u"Zuzahlungs-Quittung "_qs + receiptNumber,
                                       u"Zuzahlung_Quittung_"_qs + receiptNumber + u".pdf"_qs, std::move(patient));
}

QCoro::Task<bool> GkvCoPaymentPdfServiceImpl::printReminder(qint64 cents, Patient patient, Prescription prescription,
                                                            Timestamp requestDate) {
    // The letter's date, the title and the file name share this day, and the deadline is counted
    // from the same timestamp.
    const QDate day = requestDate.toLocal().date();
    std::optional<GkvCoPaymentPdfData> data =
        co_await buildData(cents, day, patient, prescription, Extras{.paymentDeadline = gkvCoPaymentDeadline(requestDate)});
    if (!data) co_return false;
    // Dots in the date become hyphens in the file name, so 03.02.2027 gives "03-02-2027" and the
    // one dot left is that of ".pdf".
    co_return co_await printAndArchive(m_renderer.buildReminder(*data),
                                       u"Automatisch abgelegt beim Erstellen der Zahlungsaufforderung."_qs,
                                       u"Zahlungsaufforderung Zuzahlung vom "_qs + shownDate(day),
                                       u"Zuzahlung_Aufforderung_"_qs + shownDate(day).replace(u'.', u'-') + u".pdf"_qs,
                                       std::move(patient));
}

QCoro::Task<bool> GkvCoPaymentPdfServiceImpl::printFailedCollectionForm(qint64 cents, Patient patient,
                                                                        Prescription prescription) {
    // Read once, before the first wait, so the form and its title show the same day even if
    // loading runs past midnight.
    const QDate today = Clock::now().toLocal().date();
    // The insurer on the prescription goes before the patient's; whether it is set decides, not
    // what it contains.
    std::optional<QString> insurer = prescription.insuranceCompany ? prescription.insuranceCompany : patient.insuranceCompany;
    const OptText stored = prescription.coPaymentAttempts ? OptText(*prescription.coPaymentAttempts) : std::nullopt;
    std::optional<GkvCoPaymentPdfData> data =
        co_await buildData(cents, today, patient, prescription,
                           Extras{.attempts = parseCoPaymentAttempts(stored), .insurerName = std::move(insurer)});
    if (!data) co_return false;
    co_return co_await printAndArchive(m_renderer.buildFailedCollectionForm(*data),
                                       u"Automatisch abgelegt beim Drucken des Vordrucks (§ 43c SGB V)."_qs,
                                       u"Erfolgloser Einzug der Zuzahlung ("_qs + shownDate(today) + u')',
                                       u"Zuzahlung_Erfolgloser_Einzug.pdf"_qs, std::move(patient));
}

}  // namespace halvex
