// The editor's operations that change data beside the draft save: the create-and-send run (number,
// PDF, mail, issue), closing a prescription without invoice, adding lines and service blocks.
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/billing/invoice_number_service.h"
#include "data/entities/db/sent_email.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/functions_client.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_draft.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_labels.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_lines.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_send_answer.h"

#include <QPointer>

#include <algorithm>
#include <stdexcept>

namespace halvex {

using namespace invoice_editor;

namespace {

const QString kNotSent = u"Rechnung konnte nicht versendet werden."_qs;

// A sent mail that stands for the invoice having gone out: mailed, or waiting in the letter dispatch.
bool sentMailCounts(const Json& row) {
    const auto status = row.find("status");
    if (status == row.end() || !status->is_string()) return false;
    const std::string s = status->get<std::string>();
    return s == "sent" || s == "pending";
}

}  // namespace

// ---- Lines

void InvoiceEditorViewModel::upsertItem(const QString& description, qint64 quantity, qint64 unitPriceCents,
                                        std::optional<int> index) {
    const QString text = description.trimmed();
    if (text.isEmpty()) return;
    std::vector<InvoiceLineDraft> items = state().items;
    const bool replacing = index && *index >= 0 && std::size_t(*index) < items.size();
    if (index && !replacing) return;
    if (replacing && items[std::size_t(*index)].isServerBooked()) {
        toast().logBlocked(context(),
                           u"Die Mahngebühr wurde beim Mahnversand gebucht und kann hier nicht geändert werden."_qs);
        return;
    }
    InvoiceLineDraft line{
        .description = text, .quantity = std::max<qint64>(quantity, 1), .unitPriceCents = unitPriceCents};
    if (replacing) {
        const InvoiceLineDraft& old = items[std::size_t(*index)];
        line.itemId = old.itemId;
        line.appointmentId = old.appointmentId;
        items[std::size_t(*index)] = std::move(line);
    } else {
        items.push_back(std::move(line));
    }
    setState(state().copyWith({.items = std::move(items)}));
}

QCoro::Task<void> InvoiceEditorViewModel::insertServiceBlock(qint64 blockId) {
    OwnerGuard<InvoiceEditorViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    std::exception_ptr error;
    try {
        if (!m_deps.children) throw std::logic_error("invoice editor services missing");
        std::vector<HeilpraktikerServiceBlockItem> items =
            co_await m_deps.children->getAllForParent<HeilpraktikerServiceBlockItem>(blockId);
        if (!self) co_return;
        std::erase_if(items, [](const HeilpraktikerServiceBlockItem& i) { return i.deleted; });
        std::stable_sort(items.begin(), items.end(),
                         [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
        if (items.empty()) {
            toasts->logInfo(where, u"Der Block enthält keine Positionen."_qs);
            co_return;
        }
        for (const HeilpraktikerServiceBlockItem& item : items)
            upsertItem(heilpraktikerItemDescription(item.isAnalog, item.type, item.code, item.name), 1,
                       item.priceCents);
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) co_return;
    debugLog(u"❌ insertServiceBlock failed: "_qs + failureLogText(error));
    toasts->logError(where, u"Leistungsblock konnte nicht eingefügt werden."_qs);
}

// ---- Closing without invoice

QCoro::Task<bool> InvoiceEditorViewModel::closeWithoutInvoice() {
    const std::optional<PrescriptionWithDetails>& prescription = state().prescription;
    if (!prescription || !prescription->prescription.id || state().isSaving || !m_deps.entities) co_return false;
    const qint64 id = *prescription->prescription.id;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    setSaving(true);
    const auto clearSaving = savingScope();
    // The one column alone: the rest of the prescription may have changed since the editor read it.
    const bool closed = co_await m_deps.entities->updateFields<Prescription>(
        id, Json{{"billing_closed_at", Clock::now().toIsoUtc().toStdString()}});
    if (closed)
        toasts->logInfo(where, u"Rezept ohne Rechnung abgeschlossen."_qs);
    else
        toasts->logError(where, u"Rezept konnte nicht abgeschlossen werden."_qs);
    co_return closed;
}

// ---- Create and send

QCoro::Task<void> InvoiceEditorViewModel::createAndSendInvoice() {
    if (state().isSaving || !draftIsComplete()) co_return;
    OwnerGuard<InvoiceEditorViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // Set from the draft save to the end of the run: no second run or save starts in between.
    setSaving(true);
    const auto clearSaving = savingScope();
    if (!co_await storeDraft()) co_return;

    // A page gone after its draft was stored sends nothing: that is told.
    const std::optional<Invoice> draft = self ? state().invoice : std::nullopt;
    if (!draft || !draft->id) {
        toasts->logError(where, u"Rechnung konnte nicht finalisiert werden."_qs);
        co_return;
    }
    const std::vector<InvoiceLineDraft> lines = self ? state().items : std::vector<InvoiceLineDraft>{};
    if (const std::optional<QString> reason =
            invoiceTotalMismatchReason(draft->totalCents, qint64(lines.size()), invoice_editor::subtotalCents(lines))) {
        toasts->logBlocked(where, *reason + u" Die Rechnung wurde nicht versendet."_qs);
        co_return;
    }
    if (!self) co_return;

    const qint64 invoiceId = *draft->id;
    std::exception_ptr error;
    bool close = false;
    try {
        if (!m_deps.invoicePdf || !m_deps.backend || !m_deps.entities)
            throw std::logic_error("invoice sending services missing");
        const bool alreadySent = co_await invoiceAlreadySent(*draft);
        if (!self) co_return;
        std::optional<SendInvoiceAnswer> answer;
        if (!alreadySent) {
            const std::optional<Invoice> numbered = co_await ensurePublicInvoiceNumber(*draft);
            if (!numbered) {
                toasts->logError(where, u"Rechnungsnummer konnte nicht vergeben werden."_qs);
                co_return;
            }
            if (!self) co_return;
            setState(state().copyWith({.invoice = *numbered}));

            const std::optional<InvoicePdfDocument> pdf =
                co_await m_deps.invoicePdf->createAndStoreDocumentForInvoiceId(invoiceId);
            if (!pdf) {
                toasts->logError(where, u"PDF konnte nicht erstellt werden."_qs);
                co_return;
            }
            if (!self) co_return;

            Json body = Json::object();
            if (m_prescriptionId)
                body["prescription_ids"] = Json::array({*m_prescriptionId});
            else
                body["invoice_ids"] = Json::array({invoiceId});
            body["pdf_base64"] = pdf->bytes.toBase64().toStdString();
            body["pdf_filename"] = pdf->pdfFilename.toStdString();
            const Json response = co_await invokeFunction(*m_deps.backend, u"send_invoice_email"_qs, std::move(body));
            answer = SendInvoiceAnswer::read(response);
            if (!answer->ok) {
                debugLog(u"⚠️ send_invoice_email returned unexpected payload: "_qs +
                         (response.is_object() ? u"ok is not true"_qs : u"no object"_qs));
                toasts->logError(where, kNotSent);
                co_return;
            }
            if (answer->failed > 0) {
                const QString why = answer->firstFailure.value_or(QString());
                toasts->logErrorWithLogText(
                    where, why.isEmpty() ? kNotSent : u"Rechnung konnte nicht versendet werden: "_qs + why,
                    u"Rechnung konnte nicht versendet werden ("_qs + QString::number(answer->failed) +
                        u" fehlgeschlagen)."_qs);
                co_return;
            }
            if (!self) co_return;
            if (m_deps.tracking) {
                if (answer->created > 0)
                    m_deps.tracking->track(u"invoice_created"_qs, Json{{"count", answer->created}});
                if (answer->sent > 0) m_deps.tracking->track(u"invoice_sent"_qs, Json{{"count", answer->sent}});
            }
        }

        const bool issued = co_await issueInvoice();
        if (!issued) {
            toasts->logError(where, u"Rechnungsstatus konnte nicht aktualisiert werden."_qs);
            co_return;
        }
        if (!self) co_return;
        const QString name = state().patient ? state().patient->formattedName() : QString();
        toasts->logInfo(where, sendSuccessMessage(answer.value_or(SendInvoiceAnswer{.ok = true}), name));
        close = true;
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ createAndSendInvoice failed: "_qs + failureLogText(error));
        toasts->logError(where, kNotSent);
        co_return;
    }
    if (!self) co_return;
    // The screen may have gone during the run.
    if (close && !isDisposed() && isContextMounted(context())) Q_EMIT closeRequested();
}

QCoro::Task<std::optional<Invoice>> InvoiceEditorViewModel::ensurePublicInvoiceNumber(Invoice invoice) {
    if (!invoice.publicInvoiceNumber.value_or(QString()).trimmed().isEmpty()) co_return invoice;
    if (!invoice.id || !m_deps.numbers) co_return std::nullopt;
    const std::optional<QString> number = co_await m_deps.numbers->assign(*invoice.id);
    if (!number) co_return std::nullopt;
    invoice.publicInvoiceNumber = *number;
    co_return invoice;
}

QCoro::Task<bool> InvoiceEditorViewModel::invoiceAlreadySent(Invoice invoice) {
    const Json rows = co_await m_deps.backend->from(u"sent_email"_qs)
                          .select()
                          .eq(u"template_identifier"_qs, "invoice")
                          .eq(u"patient_id"_qs, invoice.patientId)
                          .eq(u"deleted"_qs, false)
                          .rows();
    if (!rows.is_array()) co_return false;
    for (const Json& row : rows) {
        if (!row.is_object() || !sentMailCounts(row)) continue;
        std::optional<SentEmail> mail;
        try {
            mail = SentEmail::fromJson(row);
        } catch (const std::exception&) {
            continue;  // another mail's damaged row
        }
        const auto it = mail->metadata.find("invoice_id");
        if (it != mail->metadata.end() && asInt(&*it) == invoice.id) co_return true;
    }
    co_return false;
}

namespace {

// The issue written, once more when the first attempt fails; held by the confirmed writes, so that the
// retry is made also when the editor went meanwhile. Succeeds when written.
QCoro::Task<void> writeIssued(UniversalEntityService* entities, qint64 id, Json fields, ConfirmedJob* job) {
    bool written = false;
    for (int attempt = 0; attempt < 2 && !written; ++attempt) written = co_await entities->updateFields<Invoice>(id, fields);
    job->setSucceeded(written);
}

}  // namespace

QCoro::Task<bool> InvoiceEditorViewModel::issueInvoice() {
    std::optional<Invoice> invoice = state().invoice;
    if (!invoice || !invoice->id) co_return false;
    invoice->status = u"issued"_qs;
    if (!invoice->issuedAt) invoice->issuedAt = Clock::now();
    const Json fields{{"status", "issued"}, {"issued_at", invoice->issuedAt->toIsoUtc().toStdString()}};
    ConfirmedJob* job = startConfirmed(u"Rechnung ausstellen"_qs, [entities = m_deps.entities, id = *invoice->id, fields](ConfirmedJob* j) {
        return writeIssued(entities, id, fields, j);
    });
    OwnerGuard<InvoiceEditorViewModel> self(this);
    co_await job->untilEnded();
    const bool written = job->succeeded();
    if (!self) co_return written;
    if (written) setState(state().copyWith({.invoice = *invoice}));
    co_return written;
}

}  // namespace halvex
