#pragma once

#include "data/services/invoice_pdf/invoice_pdf_data.h"
#include "data/services/invoice_pdf/invoice_pdf_renderer.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;

// The invoice PDFs kept enciphered in the storage bucket "documents": one copy with letterhead and
// footer, and for practices on their own letter paper one without.
class InvoicePdfStorage {
public:
    explicit InvoicePdfStorage(BackendClient& client) : m_client(client) {}

    // Uploads (replacing) the copy; a failed upload throws.
    QCoro::Task<void> store(Invoice invoice, InvoicePdfDocument document, bool noStationery = false) const;
    // The stored copy under the invoice's file name; none while the status keeps no copy, and on any
    // failure (a missing object included).
    QCoro::Task<std::optional<InvoicePdfDocument>> load(Invoice invoice, bool noStationery = false) const;
    // Issued, paid and cancelled invoices keep their copy (status trimmed, lower-cased).
    static bool isPersisted(const QString& status);
    // officeId + "/invoices/invoice_" + id (+ "_no_stationery") + ".pdf".
    static QString path(const Invoice& invoice, bool noStationery);

private:
    BackendClient& m_client;
};

// The file name of an invoice document: number + suffix + ".pdf", made safe for a file name.
QString invoiceDocumentFileName(const Invoice& invoice, const QString& suffix = {});

// The one entry point of the invoice PDF family: the stored copy or a fresh rendering, storing, the
// variants and the birthday letter, saving and printing. Backend and rendering failures reach the caller;
// a failing download of a stored copy counts as none.
class InvoicePdfService {
public:
    virtual ~InvoicePdfService() = default;

    virtual QCoro::Task<std::optional<InvoicePdfDocument>> buildDocumentForInvoiceId(qint64 invoiceId,
                                                                                     bool forLetterDispatch = false) = 0;
    virtual QCoro::Task<std::optional<InvoicePdfDocument>> createAndStoreDocumentForInvoiceId(qint64 invoiceId) = 0;
    // True when the user saved the stored copy.
    virtual QCoro::Task<bool> savePdfForInvoiceId(qint64 invoiceId) = 0;
    // True when the document went to printing or sharing.
    virtual QCoro::Task<bool> printPdfForInvoiceId(qint64 invoiceId) = 0;
    // Whether the copy with stationery can be loaded.
    virtual QCoro::Task<bool> hasStoredDocument(qint64 invoiceId) = 0;
    // The variants, never stored; `paidCents` is what the invoice has received already.
    virtual QCoro::Task<std::optional<InvoicePdfDocument>> buildPaymentReminderForInvoiceId(qint64 invoiceId,
                                                                                            qint64 paidCents = 0) = 0;
    virtual QCoro::Task<std::optional<InvoicePdfDocument>> buildDunningNoticeForInvoiceId(qint64 invoiceId,
                                                                                          qint64 paidCents = 0) = 0;
    virtual QCoro::Task<std::optional<InvoicePdfDocument>> buildPartialPaymentForInvoiceId(qint64 invoiceId,
                                                                                           qint64 paidCents) = 0;
    virtual QCoro::Task<std::optional<InvoicePdfDocument>> buildBirthdayLetterForPatientId(qint64 patientId) = 0;
};

class InvoicePdfServiceImpl final : public InvoicePdfService {
public:
    explicit InvoicePdfServiceImpl(BackendClient& client) : m_loader(client), m_storage(client) {}

    QCoro::Task<std::optional<InvoicePdfDocument>> buildDocumentForInvoiceId(qint64 invoiceId,
                                                                             bool forLetterDispatch = false) override;
    QCoro::Task<std::optional<InvoicePdfDocument>> createAndStoreDocumentForInvoiceId(qint64 invoiceId) override;
    QCoro::Task<bool> savePdfForInvoiceId(qint64 invoiceId) override;
    QCoro::Task<bool> printPdfForInvoiceId(qint64 invoiceId) override;
    QCoro::Task<bool> hasStoredDocument(qint64 invoiceId) override;
    QCoro::Task<std::optional<InvoicePdfDocument>> buildPaymentReminderForInvoiceId(qint64 invoiceId,
                                                                                    qint64 paidCents = 0) override;
    QCoro::Task<std::optional<InvoicePdfDocument>> buildDunningNoticeForInvoiceId(qint64 invoiceId,
                                                                                  qint64 paidCents = 0) override;
    QCoro::Task<std::optional<InvoicePdfDocument>> buildPartialPaymentForInvoiceId(qint64 invoiceId,
                                                                                   qint64 paidCents) override;
    QCoro::Task<std::optional<InvoicePdfDocument>> buildBirthdayLetterForPatientId(qint64 patientId) override;

    struct ResolveOptions {
        bool forLetterDispatch = false;
        bool forLocalPrint = false;
        bool mayRender = false;
        bool persistGenerated = false;
    };
    // The stored copy or a fresh rendering, by the options and the practice's stationery.
    QCoro::Task<std::optional<InvoicePdfDocument>> resolve(qint64 invoiceId, ResolveOptions options);

private:
    QCoro::Task<std::optional<InvoicePdfDocument>> renderVariant(qint64 invoiceId, InvoiceDocumentType type,
                                                                 QString suffix, qint64 paidCents);

    InvoicePdfDataLoader m_loader;
    InvoicePdfStorage m_storage;
    InvoicePdfRenderer m_renderer;
};

}  // namespace halvex
