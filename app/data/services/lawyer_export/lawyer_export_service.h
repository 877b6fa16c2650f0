#pragma once

#include "data/entities/db/bank_transaction.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/patient_signature.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/sent_email.h"
#include "data/services/pdf/pdf_layout.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class BackendClient;
class InvoicePdfService;
class ServiceRegistry;

// The lawyer's file of an unpaid invoice ("Anwalts-Akte"): a cover page, the related e-mails, the
// invoice with its reminder and dunning notice (when they were sent), the signed practice documents
// and the prescription scan. Embedded PDFs are rasterised page by page at 144 dpi.
class LawyerExportService {
public:
    // Where the file's parts come from: the practice, patients, prescriptions, e-mails, signatures and
    // bank receipts of the local cache; stored files through the backend's storage.
    struct Sources {
        std::function<QCoro::Task<std::optional<Office>>()> office;
        std::function<QCoro::Task<std::vector<Patient>>()> patients;
        std::function<QCoro::Task<std::vector<PrescriptionWithDetails>>()> prescriptions;
        std::function<QCoro::Task<std::vector<SentEmail>>()> sentEmails;
        std::function<QCoro::Task<std::vector<PatientSignature>>(qint64 patientId)> signatures;
        std::function<QCoro::Task<std::vector<BankTransaction>>()> bankTransactions;
        std::function<InvoicePdfService&()> invoicePdf;
        // Downloads an object of a bucket, deciphered as the path policy says (throws on failure).
        std::function<QCoro::Task<QByteArray>(QString bucket, QString path)> download;
    };

    explicit LawyerExportService(Sources sources) : m_sources(std::move(sources)) {}
    // Everything from the registry's services and the backend client's storage.
    static Sources registrySources(ServiceRegistry& registry);

    // The PDF. An invoice without id, failing loads, fonts or layout reach the caller.
    QCoro::Task<QByteArray> buildExport(Invoice invoice);

    // The e-mails of the invoice's patient that carry the invoice id as a number in their metadata or
    // belong to the invoice's prescription, by sending (else creation) time.
    static std::vector<SentEmail> relatedEmails(const Invoice& invoice, std::vector<SentEmail> emails);
    // Whether one of the e-mails has the template (trimmed, lower-cased).
    static bool containsTemplate(const std::vector<SentEmail>& emails, const QString& identifier);
    // Plain text of an e-mail body: styles and scripts dropped, breaks as line feeds, tags removed, the
    // common entities decoded once, runs of blank lines shortened.
    static QString htmlToText(const QString& html);
    static QString patientAddress(const std::optional<Patient>& patient);
    // "123.45 EUR": a decimal point and the currency code.
    static QString amountText(qint64 cents, const QString& currency);

private:
    struct SignedDocument {
        QByteArray bytes;
        QString title;
    };
    QCoro::Task<std::vector<SignedDocument>> loadSignedDocuments(qint64 patientId);
    QCoro::Task<std::optional<QByteArray>> loadPrescriptionScan(const std::optional<PrescriptionWithDetails>& rx);

    Sources m_sources;
};

// "Anwalts-Akte_" + the trimmed public number (the id without one) + ".pdf", made safe for a file name.
QString lawyerExportFileName(const Invoice& invoice);

// Appends the PDF's pages as pictures, the title above the first; a PDF that cannot be rasterised
// adds one page with the title + "-PDF konnte nicht eingebettet werden." (pages added before stay).
QCoro::Task<void> appendRasterizedPdf(pdf::Document& document, QByteArray pdf, QString title);

}  // namespace halvex
