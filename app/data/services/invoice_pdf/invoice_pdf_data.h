#pragma once

#include "data/entities/db/accident_insurer.h"
#include "data/entities/db/appointment.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/invoice_item.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/prescription.h"
#include "utils/salutation.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace halvex {

class BackendClient;

// A rendered PDF and the name it is saved, printed, shared or attached under (always ending in ".pdf").
struct InvoicePdfDocument {
    QByteArray bytes;
    QString pdfFilename;
};

// The documents of the invoice family that are drawn from one invoice.
enum class InvoiceDocumentType { invoice, paymentReminder, dunningNotice, partialPayment };

// "InvoiceDocumentType." and the member name.
QString toString(InvoiceDocumentType type);

// Everything an invoice document shows, read afresh from the backend for one request.
struct InvoicePdfData {
    Invoice invoice;
    Office office;
    std::optional<Patient> patient;            // none when the row is missing or deleted
    std::optional<Prescription> prescription;  // none without one, or when missing or deleted
    std::vector<Appointment> appointments;     // the prescription's appointments that took place, by start
    std::vector<InvoiceItem> items;            // the lines in id order, or the one fallback line
    std::optional<QByteArray> logoBytes;       // PDF-safe
    std::optional<QByteArray> prescriptionImageBytes;  // PDF-safe
    InvoiceDocumentType documentType = InvoiceDocumentType::invoice;
    qint64 paidCents = 0;  // what the patient has paid already
    std::optional<AccidentInsurer> accidentInsurer;

    // The same data for another document of the family.
    InvoicePdfData copyWith(InvoiceDocumentType type, qint64 paid) const;
    // The patient's own form of address when it is set, else the practice's policy.
    Salutation salutation() const;
};

// What the birthday letter needs.
struct LetterPdfContext {
    Office office;
    Patient patient;
    std::optional<QByteArray> logoBytes;
    std::optional<QString> templateBody;  // the practice's own "birthday" body, trimmed; none when blank
};

// The invoice's number on the page, in the payment code and in file names: the public number, else
// "R" + yyMM of the creation + "-0" + the id's last four digits, else "rechnung" without id.
QString resolveInvoiceNumber(const Invoice& invoice);
// The invoice's total when above 0, else the sum of the lines (never below 0).
qint64 resolveInvoiceTotalCents(const Invoice& invoice, const std::vector<InvoiceItem>& items);

// Reads the data of invoice documents and of the birthday letter straight from the backend tables
// (never from the local cache). Failing table reads reach the caller; image problems only leave the
// image out.
class InvoicePdfDataLoader {
public:
    explicit InvoicePdfDataLoader(BackendClient& client) : m_client(client) {}

    // None when the invoice (not deleted) or its practice is missing.
    QCoro::Task<std::optional<InvoicePdfData>> loadForInvoiceId(qint64 invoiceId) const;
    // None when the patient or the practice is missing.
    QCoro::Task<std::optional<LetterPdfContext>> loadLetterContext(qint64 patientId) const;

    // The one line an invoice without stored lines is drawn with (never stored).
    static InvoiceItem buildFallbackItems(const std::vector<Appointment>& appointments, const Invoice& invoice,
                                          const std::optional<Prescription>& prescription);
    // Bucket and object path of a storage address: after the first of "public", "sign", "authenticated"
    // that is followed by at least two segments.
    static std::optional<std::pair<QString, QString>> storageObjectOf(const QString& url);

private:
    // The image an address names, through the storage client, deciphered and made PDF-safe; none on
    // any failure.
    QCoro::Task<std::optional<QByteArray>> downloadImageBytes(std::optional<QString> url) const;

    BackendClient& m_client;
};

}  // namespace halvex
