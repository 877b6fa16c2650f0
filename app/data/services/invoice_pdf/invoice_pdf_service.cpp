/*
 * Hands out invoice PDFs, either from storage or freshly rendered, and builds reminders, dunning
 * notices, partial-payment invoices and birthday letters on demand. Requests for the invoice
 * itself go through resolve, which loads the data, looks for a stored copy, renders if needed and
 * decides whether the result is stored. An office with its own letter paper has two stored copies,
 * one with stationery and one without. The variants and the letter bypass storage and are rendered
 * anew on each call.
 */
#include "data/services/invoice_pdf/invoice_pdf_service.h"

#include "data/entities/email_templates/email_template_defaults.h"
#include "data/services/backend/storage_client.h"
#include "data/services/messages/placeholders.h"
#include "utils/document_file_name.h"
#include "utils/document_output.h"
#include "utils/pdf_print_utils.h"

namespace halvex {

namespace {

const QString kBucket = QStringLiteral("documents");

}  // namespace

// The suffix keeps the variants apart from the invoice: number R2403-00042 with "_mahnung" gives
// "R2403-00042_mahnung.pdf" before documentFileName is applied.
QString invoiceDocumentFileName(const Invoice& invoice, const QString& suffix) {
    return documentFileName(resolveInvoiceNumber(invoice) + suffix + u".pdf"_qs);
}

// ---- Storage

bool InvoicePdfStorage::isPersisted(const QString& status) {
    // Blanks and case do not matter, so " Paid " counts as "paid".
    const QString s = status.trimmed().toLower();
    // A cancelled invoice stays on record: its copy is still read and never rendered over.
    return s == u"issued" || s == u"paid" || s == u"cancelled";
}

// Built from ids alone, so a later render of the same invoice lands on the same object. Invoice 42
// of office 7 without stationery is "7/invoices/invoice_42_no_stationery.pdf". An invoice without
// an id counts as 0.
QString InvoicePdfStorage::path(const Invoice& invoice, bool noStationery) {
    return QString::number(invoice.officeId) + u"/invoices/invoice_"_qs + QString::number(invoice.id.value_or(0)) +
           (noStationery ? u"_no_stationery"_qs : QString()) + u".pdf"_qs;
}

// Invoice and document are taken by value because the coroutine may be suspended during the
// upload, when a caller's reference could already be gone. upsert replaces an existing copy, and
// an exception from the upload reaches the caller.
QCoro::Task<void> InvoicePdfStorage::store(Invoice invoice, InvoicePdfDocument document, bool noStationery) const {
    StorageClient storage(m_client);
    // The client enciphers the bytes: the path lies under the file cipher's policy.
    co_await storage.upload(kBucket, path(invoice, noStationery), document.bytes,
                            StorageUploadOptions{.contentType = u"application/pdf"_qs,
                                                 .cacheControl = u"3600"_qs,
                                                 .upsert = true});
}

QCoro::Task<std::optional<InvoicePdfDocument>> InvoicePdfStorage::load(Invoice invoice, bool noStationery) const {
    // Other states, such as a draft, can still change, so a copy of them is not read even if one
    // was stored.
    if (!isPersisted(invoice.status)) co_return std::nullopt;
    // An exception from the download ends as nullopt, so to resolve a failed read looks like a
    // missing copy.
    try {
        StorageClient storage(m_client);
        QByteArray bytes = co_await storage.download(kBucket, path(invoice, noStationery));
        co_return InvoicePdfDocument{.bytes = std::move(bytes), .pdfFilename = invoiceDocumentFileName(invoice)};
    } catch (...) {
    }
    co_return std::nullopt;
}

// ---- Service

QCoro::Task<std::optional<InvoicePdfDocument>> InvoicePdfServiceImpl::resolve(qint64 invoiceId, ResolveOptions options) {
    // Comes first because the office's setting and the invoice's status steer all later steps.
    const std::optional<InvoicePdfData> data = co_await m_loader.loadForInvoiceId(invoiceId);
    if (!data) co_return std::nullopt;
    const bool ownStationery = data->office.usesOwnLetterStationery;
    // Stationery is left out only where the page ends on the practice's own paper, by post or on
    // the local printer. Other requests get it even in such an office.
    const bool hideStationery = (options.forLetterDispatch || options.forLocalPrint) && ownStationery;

    // A local print can use the stored copy without stationery. Letter dispatch skips it, since
    // its address has to be placed for the window envelope and that layout is not stored.
    if (hideStationery && !options.forLetterDispatch) {
        if (auto plain = co_await m_storage.load(data->invoice, true)) co_return plain;
    }
    std::optional<InvoicePdfDocument> stored = co_await m_storage.load(data->invoice, false);
    // The stored copy carries the stationery. When that has to be hidden, the copy only shows that
    // the document exists, and a new one is rendered below even without mayRender.
    if (stored && !hideStationery) co_return stored;
    if (!stored && !options.mayRender) co_return std::nullopt;

    InvoicePdfDocument rendered{
        .bytes = m_renderer.buildPdf(*data, {.hideStationery = hideStationery, .letterWindowAddress = options.forLetterDispatch}),
        .pdfFilename = invoiceDocumentFileName(data->invoice)};
    // These layouts serve one purpose only. Storing them at the normal path would replace the copy
    // that other requests read.
    if (hideStationery || options.forLetterDispatch) co_return rendered;
    // A document in another state is stored only on explicit request; otherwise it is just
    // returned.
    if (!options.persistGenerated && !InvoicePdfStorage::isPersisted(data->invoice.status)) co_return rendered;

    co_await m_storage.store(data->invoice, rendered, false);
    // Stores the second copy for the practice's own paper from the same data, so that a later
    // local print finds it. The caller still gets the one with stationery.
    if (ownStationery) {
        InvoicePdfDocument plain{.bytes = m_renderer.buildPdf(*data, {.hideStationery = true}),
                                 .pdfFilename = rendered.pdfFilename};
        co_await m_storage.store(data->invoice, plain, true);
    }
    co_return rendered;
}

QCoro::Task<std::optional<InvoicePdfDocument>> InvoicePdfServiceImpl::buildDocumentForInvoiceId(qint64 invoiceId,
                                                                                             bool forLetterDispatch) {
    co_return co_await resolve(invoiceId, {.forLetterDispatch = forLetterDispatch});
}

QCoro::Task<std::optional<InvoicePdfDocument>> InvoicePdfServiceImpl::createAndStoreDocumentForInvoiceId(qint64 invoiceId) {
    // persistGenerated stores a draft as well. As load skips drafts, each further call renders the
    // draft again and replaces its copy.
    co_return co_await resolve(invoiceId, {.mayRender = true, .persistGenerated = true});
}

QCoro::Task<bool> InvoicePdfServiceImpl::savePdfForInvoiceId(qint64 invoiceId) {
    const std::optional<InvoicePdfDocument> document = co_await buildDocumentForInvoiceId(invoiceId);
    if (!document) co_return false;
    co_return co_await DocumentOutput::shared()->save(u"Rechnung speichern"_qs, document->pdfFilename, u"pdf"_qs,
                                                      document->bytes);
}

QCoro::Task<bool> InvoicePdfServiceImpl::printPdfForInvoiceId(qint64 invoiceId) {
    // Differs from saving only by forLocalPrint, which leaves out the stationery if the practice
    // prints on its own paper.
    const std::optional<InvoicePdfDocument> document = co_await resolve(invoiceId, {.forLocalPrint = true});
    if (!document) co_return false;
    co_return co_await printOrSharePdf(document->bytes, document->pdfFilename);
}

QCoro::Task<bool> InvoicePdfServiceImpl::hasStoredDocument(qint64 invoiceId) {
    const std::optional<InvoicePdfData> data = co_await m_loader.loadForInvoiceId(invoiceId);
    if (!data) co_return false;
    // Downloads the whole copy to answer. Only the one with stationery counts, and an invoice
    // whose status is not persisted gives false.
    co_return (co_await m_storage.load(data->invoice, false)).has_value();
}

QCoro::Task<std::optional<InvoicePdfDocument>> InvoicePdfServiceImpl::renderVariant(qint64 invoiceId,
                                                                                 InvoiceDocumentType type,
                                                                                 QString suffix, qint64 paidCents) {
    // Neither reads nor writes storage: the paid amount can differ from call to call, and the path
    // has no place for a variant.
    const std::optional<InvoicePdfData> data = co_await m_loader.loadForInvoiceId(invoiceId);
    if (!data) co_return std::nullopt;
    co_return InvoicePdfDocument{.bytes = m_renderer.buildPdf(data->copyWith(type, paidCents)),
                                 .pdfFilename = invoiceDocumentFileName(data->invoice, suffix)};
}

QCoro::Task<std::optional<InvoicePdfDocument>> InvoicePdfServiceImpl::buildPaymentReminderForInvoiceId(qint64 invoiceId,
                                                                                                    qint64 paidCents) {
    co_return co_await renderVariant(invoiceId, InvoiceDocumentType::paymentReminder, u"_zahlungserinnerung"_qs,
                                     paidCents);
}

QCoro::Task<std::optional<InvoicePdfDocument>> InvoicePdfServiceImpl::buildDunningNoticeForInvoiceId(qint64 invoiceId,
                                                                                                  qint64 paidCents) {
    co_return co_await renderVariant(invoiceId, InvoiceDocumentType::dunningNotice, u"_mahnung"_qs, paidCents);
}

QCoro::Task<std::optional<InvoicePdfDocument>> InvoicePdfServiceImpl::buildPartialPaymentForInvoiceId(qint64 invoiceId,
                                                                                                   qint64 paidCents) {
    co_return co_await renderVariant(invoiceId, InvoiceDocumentType::partialPayment, u"_restzahlung"_qs, paidCents);
}

QCoro::Task<std::optional<InvoicePdfDocument>> InvoicePdfServiceImpl::buildBirthdayLetterForPatientId(qint64 patientId) {
    const std::optional<LetterPdfContext> context = co_await m_loader.loadLetterContext(patientId);
    if (!context) co_return std::nullopt;
    // The practice's own policy; the patient's preference is not asked here.
    const bool formal = salutationFromString(context->office.patientSalutation) == Salutation::formal;
    QString body;
    // A template of the practice wins even if its text is empty. The built-in text, formal or not,
    // is used only when there is no template.
    if (context->templateBody) {
        body = *context->templateBody;
    } else if (const auto definition = EmailTemplateDefaults::byIdentifier(u"birthday"_qs)) {
        body = definition->body(formal);
    }
    // A missing or blank name becomes "Ihre Praxis". In the other branch the name surely has a
    // value, so it can be read directly.
    const QString practiceName = context->office.name.value_or(QString()).trimmed().isEmpty()
                                     ? u"Ihre Praxis"_qs
                                     : context->office.name->trimmed();
    // Runs after the text is chosen, so placeholders are filled in the same way for the practice's
    // template and the built-in text.
    const QString letter = renderPatientPlaceholders(context->patient, practiceName, body);
    co_return InvoicePdfDocument{
        .bytes = m_renderer.buildLetterPdf(letter, context->office.usesOwnLetterStationery, context->logoBytes,
                                           context->office, context->patient),
        .pdfFilename = documentFileName(u"geburtstagsgruss_"_qs + QString::number(patientId) + u".pdf"_qs)};
}

}  // namespace halvex
