// The editor's operations that change data beside the draft save: the create-and-send run (draft save,
// number, PDF, mail, issue), closing a prescription without invoice, adding lines and service blocks.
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
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_draft_save.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_labels.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_lines.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_send_answer.h"

#include <QPointer>
#include <QSet>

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

namespace {

// One "Erstellen & Senden" as the confirmed writes hold it, from the draft save to its message: the draft
// save, the services the send writes through and the editor's toast context. `outcome` is what the editor
// takes over while it is there.
struct InvoiceSendOutcome {
    std::optional<Invoice> invoice;  // numbered, then issued
};
struct InvoiceSendRun {
    DraftSave draft;
    std::optional<qint64> prescriptionId;
    QString patientName;
    InvoicePdfService* pdf = nullptr;
    InvoiceNumberService* numbers = nullptr;
    BackendClient* backend = nullptr;
    UniversalEntityService* entities = nullptr;
    TrackingService* tracking = nullptr;
    ToastRef toasts{static_cast<ToastService*>(nullptr)};
    QPointer<QObject> where;
    std::shared_ptr<InvoiceSendOutcome> outcome;
};

// The invoice with its public number, assigning one when it has none; none when that failed.
QCoro::Task<std::optional<Invoice>> withPublicNumber(InvoiceNumberService* numbers, Invoice invoice) {
    if (!invoice.publicInvoiceNumber.value_or(QString()).trimmed().isEmpty()) co_return invoice;
    if (!invoice.id || !numbers) co_return std::nullopt;
    const std::optional<QString> number = co_await numbers->assign(*invoice.id);
    if (!number) co_return std::nullopt;
    invoice.publicInvoiceNumber = *number;
    co_return invoice;
}

// Whether the backend already mailed (or posted) the invoice: a sent mail of the template "invoice"
// names it in its metadata.
QCoro::Task<bool> alreadySent(BackendClient* backend, Invoice invoice) {
    const Json rows = co_await backend->from(u"sent_email"_qs)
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

// Status "issued" and the issue time (its own kept), tried twice; the issued invoice, none when it was not
// written.
QCoro::Task<std::optional<Invoice>> writeIssued(UniversalEntityService* entities, Invoice invoice) {
    invoice.status = u"issued"_qs;
    if (!invoice.issuedAt) invoice.issuedAt = Clock::now();
    const Json fields{{"status", "issued"}, {"issued_at", invoice.issuedAt->toIsoUtc().toStdString()}};
    for (int attempt = 0; attempt < 2; ++attempt)
        if (co_await entities->updateFields<Invoice>(*invoice.id, fields)) co_return invoice;
    co_return std::nullopt;
}

// The invoices whose send runs on this device. A second send of one while the first runs is refused: both
// would find no sent mail yet and mail the invoice twice.
class SendClaim {
public:
    // Claims the invoice; false when its send already runs.
    bool claim(qint64 invoiceId) {
        if (running().contains(invoiceId)) return false;
        running().insert(invoiceId);
        m_id = invoiceId;
        return true;
    }
    ~SendClaim() {
        if (m_id) running().remove(*m_id);
    }

private:
    static QSet<qint64>& running() {
        static QSet<qint64> ids;
        return ids;
    }
    std::optional<qint64> m_id;
};

const QString kAlreadySending = u"Diese Rechnung wird bereits versendet."_qs;

// The draft save, the total check, the number, the PDF, the mail, the issue and the message, held by the
// confirmed writes: once begun it runs to its message also when the editor went (a stored draft is sent, a
// mailed invoice is issued). Succeeds when issued.
QCoro::Task<void> runInvoiceSend(InvoiceSendRun run, ConfirmedJob* job) {
    const ToastRef toasts = run.toasts;
    SendClaim claim;
    if (const std::optional<Invoice>& opened = run.draft.start.invoice; opened && opened->id && !claim.claim(*opened->id)) {
        toasts->logBlocked(run.where, kAlreadySending);
        co_return;
    }
    if (!co_await storeDraft(run.draft)) co_return;
    const DraftSaveOutcome& stored = *run.draft.outcome;
    if (!stored.invoice || !stored.invoice->id) {
        toasts->logError(run.where, u"Rechnung konnte nicht finalisiert werden."_qs);
        co_return;
    }
    // A new draft is claimed once it has its id (another editor may have opened it meanwhile).
    if (!run.draft.start.invoice && !claim.claim(*stored.invoice->id)) {
        toasts->logBlocked(run.where, kAlreadySending);
        co_return;
    }
    const std::vector<InvoiceLineDraft> lines = stored.lines.value_or(std::vector<InvoiceLineDraft>{});
    if (const std::optional<QString> reason = invoiceTotalMismatchReason(stored.invoice->totalCents, qint64(lines.size()),
                                                                         invoice_editor::subtotalCents(lines))) {
        toasts->logBlocked(run.where, *reason + u" Die Rechnung wurde nicht versendet."_qs);
        co_return;
    }
    const qint64 invoiceId = *stored.invoice->id;
    std::exception_ptr error;
    try {
        if (!run.pdf || !run.backend || !run.entities) throw std::logic_error("invoice sending services missing");
        std::optional<SendInvoiceAnswer> answer;
        Invoice invoice = *stored.invoice;
        if (!co_await alreadySent(run.backend, invoice)) {
            const std::optional<Invoice> numbered = co_await withPublicNumber(run.numbers, invoice);
            if (!numbered) {
                toasts->logError(run.where, u"Rechnungsnummer konnte nicht vergeben werden."_qs);
                co_return;
            }
            invoice = *numbered;
            run.outcome->invoice = invoice;

            const std::optional<InvoicePdfDocument> pdf = co_await run.pdf->createAndStoreDocumentForInvoiceId(invoiceId);
            if (!pdf) {
                toasts->logError(run.where, u"PDF konnte nicht erstellt werden."_qs);
                co_return;
            }

            Json body = Json::object();
            if (run.prescriptionId)
                body["prescription_ids"] = Json::array({*run.prescriptionId});
            else
                body["invoice_ids"] = Json::array({invoiceId});
            body["pdf_base64"] = pdf->bytes.toBase64().toStdString();
            body["pdf_filename"] = pdf->pdfFilename.toStdString();
            const Json response = co_await invokeFunction(*run.backend, u"send_invoice_email"_qs, std::move(body));
            answer = SendInvoiceAnswer::read(response);
            if (!answer->ok) {
                debugLog(u"⚠️ send_invoice_email returned unexpected payload: "_qs +
                         (response.is_object() ? u"ok is not true"_qs : u"no object"_qs));
                toasts->logError(run.where, kNotSent);
                co_return;
            }
            if (answer->failed > 0) {
                const QString why = answer->firstFailure.value_or(QString());
                toasts->logErrorWithLogText(
                    run.where, why.isEmpty() ? kNotSent : u"Rechnung konnte nicht versendet werden: "_qs + why,
                    u"Rechnung konnte nicht versendet werden ("_qs + QString::number(answer->failed) +
                        u" fehlgeschlagen)."_qs);
                co_return;
            }
            if (run.tracking) {
                if (answer->created > 0) run.tracking->track(u"invoice_created"_qs, Json{{"count", answer->created}});
                if (answer->sent > 0) run.tracking->track(u"invoice_sent"_qs, Json{{"count", answer->sent}});
            }
        }

        const std::optional<Invoice> issued = co_await writeIssued(run.entities, invoice);
        if (!issued) {
            toasts->logError(run.where, u"Rechnungsstatus konnte nicht aktualisiert werden."_qs);
            co_return;
        }
        run.outcome->invoice = *issued;
        toasts->logInfo(run.where, sendSuccessMessage(answer.value_or(SendInvoiceAnswer{.ok = true}), run.patientName));
        job->setSucceeded(true);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ createAndSendInvoice failed: "_qs + failureLogText(error));
        toasts->logError(run.where, kNotSent);
    }
}

}  // namespace

QCoro::Task<void> InvoiceEditorViewModel::createAndSendInvoice() {
    if (state().isSaving || !draftIsComplete()) co_return;
    OwnerGuard<InvoiceEditorViewModel> self(this);
    // Set for the whole run: no second run or save starts in between.
    setSaving(true);
    const auto clearSaving = savingScope();
    // The whole action belongs to the confirmed writes from its first write, the draft save, on; the editor
    // shows it while it exists.
    InvoiceSendRun run{.draft = draftSave(),
                       .prescriptionId = m_prescriptionId,
                       .patientName = state().patient ? state().patient->formattedName() : QString(),
                       .pdf = m_deps.invoicePdf,
                       .numbers = m_deps.numbers,
                       .backend = m_deps.backend,
                       .entities = m_deps.entities,
                       .tracking = m_deps.tracking,
                       .toasts = ToastRef(toast()),
                       .where = context(),
                       .outcome = std::make_shared<InvoiceSendOutcome>()};
    const std::shared_ptr<const DraftSaveOutcome> draft = run.draft.outcome;
    const std::shared_ptr<const InvoiceSendOutcome> outcome = run.outcome;
    ConfirmedJob* job = startConfirmed(u"Rechnung versenden"_qs,
                                       [run = std::move(run)](ConfirmedJob* j) { return runInvoiceSend(run, j); });
    co_await job->untilEnded();
    const bool sent = job->succeeded();
    if (!self) co_return;
    takeDraftSave(*draft);
    if (outcome->invoice) setState(state().copyWith({.invoice = *outcome->invoice}));
    // The screen may have gone during the run.
    if (sent && !isDisposed() && isContextMounted(context())) Q_EMIT closeRequested();
}

}  // namespace halvex
