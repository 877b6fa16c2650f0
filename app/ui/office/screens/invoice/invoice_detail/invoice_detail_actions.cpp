// The actions of the invoice detail: receipts, partial-payment notice, manual payment, refund,
// resending, PDF and print, lawyer file and bank fetch. Each runs once at a time under its busy flag,
// which is set before the first wait and cleared on every way out, and reports with a toast.
#include "core/clock.h"
#include "core/confirmed_writes.h"
#include "core/debug_log.h"
#include "core/exception_text.h"
#include "core/owner_guard.h"
#include "data/billing/bank_api_debug_service.h"
#include "data/billing/bank_transaction_service.h"
#include "data/billing/manual_payment.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/functions_client.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/lawyer_export/lawyer_export_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_view_model.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_send_answer.h"
#include "utils/document_output.h"

#include <QScopeGuard>

#include <cmath>
#include <exception>

namespace halvex {

namespace {

// {"ok": true, …}
bool answeredOk(const Json& answer) { return answer.is_object() && answer.value("ok", Json()) == Json(true); }

// Rounds to the nearest cent instead of cutting off. 19.99 * 100.0 is slightly below 1999 as a
// double, and a plain cast would make it 1998.
qint64 roundedCents(double euros) { return qint64(std::llround(euros * 100.0)); }

using ServerFunctions = std::function<QCoro::Task<Json>(QString, Json)>;

// The notice of the amount still missing, as the confirmed writes hold it: its PDF, the mail and the message.
struct PartialNotice {
    // The job holds its own copies of these values, so it needs nothing from the view model once
    // it has started. The missing amount goes to the server function, the paid amount into the
    // PDF.
    qint64 invoiceId = 0;
    qint64 missingCents = 0;
    qint64 paidCents = 0;
    // Not owned. Null is allowed and means that the notice goes out without an attachment.
    InvoicePdfService* pdf = nullptr;
    ServerFunctions functions;
    ToastRef toasts{static_cast<ToastService*>(nullptr)};
    // Becomes null when the page is destroyed, so a late message never holds a dangling page.
    QPointer<QObject> where;
};

// The invoice must have an id, which the callers check first. With a total of 10000 cents and
// 25.50 euros missing, missingCents is 2550 and paidCents 7450. If more is missing than the total,
// the paid amount stops at 0 while the missing amount is passed on unchanged.
PartialNotice partialNotice(const Invoice& invoice, double missingEuros, InvoicePdfService* pdf, ServerFunctions functions,
                            ToastRef toasts, QPointer<QObject> where) {
    const qint64 missingCents = roundedCents(missingEuros);
    // What the invoice received once the assignment is counted, whether or not its receipt arrived yet.
    const qint64 paidCents = std::max<qint64>(0, invoice.totalCents - missingCents);
    return PartialNotice{.invoiceId = *invoice.id,
                         .missingCents = missingCents,
                         .paidCents = paidCents,
                         .pdf = pdf,
                         .functions = std::move(functions),
                         .toasts = toasts,
                         .where = std::move(where)};
}

// Builds the PDF, calls the server function and reports once. The two steps have separate try
// blocks because the PDF is optional: when it fails, the error is logged and the notice is still
// sent without it. A failure of the second step decides the message.
QCoro::Task<void> sendPartialNotice(PartialNotice notice) {
    const ToastRef toasts = notice.toasts;
    Json body{{"invoice_id", notice.invoiceId}, {"missing_cents", notice.missingCents}};
    try {
        if (!notice.pdf) throw std::logic_error("no invoice PDF service");
        // An empty result is no error here: the two PDF keys are then simply left out of the
        // request.
        if (const auto pdf = co_await notice.pdf->buildPartialPaymentForInvoiceId(notice.invoiceId, notice.paidCents)) {
            body["pdf_base64"] = pdf->bytes.toBase64().toStdString();
            body["pdf_filename"] = pdf->pdfFilename.toStdString();
        }
    } catch (...) {
        debugLog(u"⚠️ Restzahlungs-PDF fehlgeschlagen: "_qs + exceptionText(std::current_exception()));
    }
    bool sent = false;
    try {
        if (!notice.functions) throw std::logic_error("no server functions");
        // Only an object whose "ok" is the boolean true counts as sent. Any other answer, like an
        // exception, leads to the error message.
        sent = answeredOk(co_await notice.functions(u"send_partial_payment_notice"_qs, std::move(body)));
    } catch (...) {
        debugLog(u"❌ notifyPartialPayment failed: "_qs + exceptionText(std::current_exception()));
    }
    if (sent)
        toasts->logInfo(notice.where, u"Patient wurde über offenen Betrag benachrichtigt."_qs);
    else
        toasts->logError(notice.where, u"Benachrichtigung konnte nicht versendet werden."_qs);
}

// A receipt assigned to the invoice, told; true when assigned.
QCoro::Task<bool> assignReceipt(BankTransactionService* bank, BankTransaction receipt, Invoice invoice, ToastRef toasts,
                                QPointer<QObject> where) {
    // The receipt moves to the linked list when the receipt feed delivers it.
    const bool assigned = bank && co_await bank->assignInvoice(std::move(receipt), std::move(invoice));
    // Without a bank service the assignment counts as failed, because the && above stops before
    // the call.
    if (assigned)
        toasts->logInfo(where, u"Kontoeingang wurde der Rechnung zugewiesen."_qs);
    else
        toasts->logError(where, u"Kontoeingang konnte nicht zugewiesen werden."_qs);
    // The result decides in assignAndSendPartialNotice() whether the patient is notified at all.
    co_return assigned;
}

// "Zuweisen + Patient benachrichtigen": the assignment, then the notice once it is assigned.
QCoro::Task<void> assignAndSendPartialNotice(BankTransactionService* bank, BankTransaction receipt, Invoice invoice,
                                             PartialNotice notice, ConfirmedJob* job) {
    // The assignment has to come first: the notice states an amount that counts this receipt as
    // paid.
    const bool assigned = co_await assignReceipt(bank, std::move(receipt), std::move(invoice), notice.toasts, notice.where);
    // The job's success is that of the assignment alone and is set before the notice goes out. A
    // notice that fails afterwards shows its own error toast but does not turn the job into a
    // failed one.
    job->setSucceeded(assigned);
    if (assigned) co_await sendPartialNotice(std::move(notice));
}

// The invoice mailed again with its stored PDF, as the confirmed writes hold it.
struct InvoiceResend {
    qint64 invoiceId = 0;
    InvoicePdfService* pdf = nullptr;
    ServerFunctions functions;
    ToastRef toasts{static_cast<ToastService*>(nullptr)};
    QPointer<QObject> where;
};

// Unlike the partial-payment notice, this mail is not sent without its PDF. A missing service, a
// missing document and an exception all leave `answer` empty, which ends in the error message.
QCoro::Task<void> resendInvoice(InvoiceResend resend) {
    const ToastRef toasts = resend.toasts;
    std::optional<invoice_editor::SendInvoiceAnswer> answer;
    try {
        if (!resend.pdf || !resend.functions) throw std::logic_error("invoice sending services missing");
        const std::optional<InvoicePdfDocument> pdf = co_await resend.pdf->buildDocumentForInvoiceId(resend.invoiceId);
        if (pdf) {
            // The server function takes a list of invoices; this request names just the one whose
            // PDF it carries.
            const Json response = co_await resend.functions(u"send_invoice_email"_qs,
                                                            Json{{"invoice_ids", Json::array({resend.invoiceId})},
                                                                 {"pdf_base64", pdf->bytes.toBase64().toStdString()},
                                                                 {"pdf_filename", pdf->pdfFilename.toStdString()}});
            answer = invoice_editor::SendInvoiceAnswer::read(response);
        }
    } catch (...) {
        debugLog(u"❌ sendInvoiceManually failed: "_qs + exceptionText(std::current_exception()));
    }
    // The order matters: a mail that was sent wins over a letter. An ok answer with sent 0 and
    // letters 1 tells of the letter; an ok answer with both at 0 is reported as a failure, since
    // nothing went out.
    if (answer && answer->ok && answer->sent > 0)
        toasts->logInfo(resend.where, u"Rechnung erneut versendet."_qs);
    else if (answer && answer->ok && answer->letters > 0)
        toasts->logInfo(resend.where, u"Der Patient bekommt Post statt E-Mail — die Rechnung liegt jetzt im Briefversand."_qs);
    else
        toasts->logError(resend.where, u"Rechnung konnte nicht versendet werden."_qs);
}

}  // namespace

// ---- Busy flags

void InvoiceDetailViewModel::setFlag(bool& flag, bool on) {
    // These flags are members outside the state object, so a change has to be announced by hand.
    // Setting the same value again announces nothing.
    if (flag == on) return;
    flag = on;
    notifyStateChanged();
}

// Copies the current state at the moment of the call and changes one field, so whatever arrived
// during a wait is kept. Receipt assignment and removal, manual payment and refund share isSaving
// and therefore exclude one another.
void InvoiceDetailViewModel::setSaving(bool on) {
    InvoiceDetailState next = state();
    next.isSaving = on;
    setState(std::move(next));
}

void InvoiceDetailViewModel::setDownloadingPdf(bool on) {
    InvoiceDetailState next = state();
    next.isDownloadingPdf = on;
    setState(std::move(next));
}

void InvoiceDetailViewModel::setExportingLawyerPdf(bool on) {
    InvoiceDetailState next = state();
    next.isExportingLawyerPdf = on;
    setState(std::move(next));
}

// ---- Receipts

QCoro::Task<bool> InvoiceDetailViewModel::assignBankTransaction(BankTransaction receipt) {
    // A refused call returns false without a toast, so the caller cannot tell it from a failed
    // assignment by the result alone.
    if (!state().invoice || !state().invoice->id || state().isSaving) co_return false;
    // A copy, because the feeds may replace the state while the assignment is awaited.
    const Invoice invoice = *state().invoice;
    setSaving(true);
    OwnerGuard<InvoiceDetailViewModel> self(this);
    // Runs on return and on an exception alike, so the flag cannot stay set. The check of `self`
    // is needed because the coroutine may resume after the view model was destroyed.
    const auto done = qScopeGuard([self] {
        if (self) self->setSaving(false);
    });
    // The service, the toasts and the context are read from the view model before the wait begins;
    // nothing of it is used afterwards except through `self`.
    co_return co_await assignReceipt(m_deps.bank, std::move(receipt), invoice, ToastRef(toast()), context());
}

QCoro::Task<void> InvoiceDetailViewModel::assignAndNotifyPartialPayment(BankTransaction receipt, double missingEuros) {
    // Takes both flags, because it does the work of assignBankTransaction() and of
    // notifyPartialPayment(). Either of them still running refuses this call.
    if (!state().invoice || !state().invoice->id || state().isSaving || m_isSendingPartialNotice) co_return;
    const Invoice invoice = *state().invoice;
    // Built before the first wait, while the view model is certain to exist.
    PartialNotice notice =
        partialNotice(invoice, missingEuros, m_deps.invoicePdf, m_deps.functions, ToastRef(toast()), context());
    setSaving(true);
    setFlag(m_isSendingPartialNotice, true);
    OwnerGuard<InvoiceDetailViewModel> self(this);
    const auto done = qScopeGuard([self] {
        if (!self) return;
        self->setSaving(false);
        self->setFlag(self->m_isSendingPartialNotice, false);
    });
    // The notice the person chose goes with the assignment also when the page goes meanwhile.
    ConfirmedJob* job = startConfirmed(
        u"Kontoeingang zuweisen und Patient benachrichtigen"_qs,
        [bank = m_deps.bank, receipt = std::move(receipt), invoice, notice = std::move(notice)](ConfirmedJob* j) {
            // The captures are handed over by value, so the coroutine owns its arguments. A
            // coroutine does not keep the captures of the lambda that started it alive.
            return assignAndSendPartialNotice(bank, receipt, invoice, notice, j);
        });
    // Waiting here only keeps the two flags set until the job is done; the job does not depend on
    // this wait.
    co_await job->untilEnded();
}

QCoro::Task<void> InvoiceDetailViewModel::unassignBankTransaction(BankTransaction receipt) {
    // No invoice is required, since the receipt is all that the service is given.
    if (state().isSaving) co_return;
    setSaving(true);
    OwnerGuard<InvoiceDetailViewModel> self(this);
    // The toasts and the page are fetched before the wait, so the message below can be sent
    // without touching a view model that may be gone.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const auto done = qScopeGuard([self] {
        if (self) self->setSaving(false);
    });
    bool unassigned = false;
    // Without a bank service `unassigned` stays false and the person gets the error message.
    if (m_deps.bank) unassigned = co_await m_deps.bank->unassignInvoice(std::move(receipt));
    if (unassigned)
        toasts->logInfo(where, u"Zuordnung des Kontoeingangs wurde aufgehoben."_qs);
    else
        toasts->logError(where, u"Zuordnung konnte nicht aufgehoben werden."_qs);
}

QCoro::Task<void> InvoiceDetailViewModel::notifyPartialPayment(double missingEuros) {
    // isSaving is not checked: a notice alone changes no receipt and may go out while something is
    // being saved. A notice already on its way, also one started together with an assignment, does
    // refuse it.
    if (!state().invoice || !state().invoice->id || m_isSendingPartialNotice) co_return;
    PartialNotice notice =
        partialNotice(*state().invoice, missingEuros, m_deps.invoicePdf, m_deps.functions, ToastRef(toast()), context());
    setFlag(m_isSendingPartialNotice, true);
    OwnerGuard<InvoiceDetailViewModel> self(this);
    const auto done = qScopeGuard([self] {
        if (self) self->setFlag(self->m_isSendingPartialNotice, false);
    });
    // From its PDF to its message the notice runs to its end also when the page goes.
    ConfirmedJob* job = startConfirmed(u"Patient über offenen Betrag benachrichtigen"_qs,
                                       [notice = std::move(notice)](ConfirmedJob*) { return sendPartialNotice(notice); });
    co_await job->untilEnded();
}

// ---- Manual payment and refund

QCoro::Task<bool> InvoiceDetailViewModel::markAsPaidManually(QString reason) {
    // As with the assignment, a refused call returns false and shows nothing.
    if (!state().invoice || !state().invoice->id || state().isSaving) co_return false;
    const qint64 id = *state().invoice->id;
    setSaving(true);
    OwnerGuard<InvoiceDetailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const auto done = qScopeGuard([self] {
        if (self) self->setSaving(false);
    });
    bool paid = false;
    try {
        // Thrown so that a missing service takes the same way as a failed request: logged below,
        // `paid` still false, error toast.
        if (!m_deps.functions) throw std::logic_error("no server functions");
        // The state is not changed here even on success, so the page shows the old status until
        // the feed delivers the new one.
        paid = co_await markInvoicePaidAtBackend(m_deps.functions, id, reason);
    } catch (...) {
        debugLog(u"❌ markAsPaidManually failed: "_qs + exceptionText(std::current_exception()));
    }
    // The new status arrives through the invoice feed.
    if (paid)
        toasts->logInfo(where, u"Rechnung wurde manuell als bezahlt markiert."_qs);
    else
        toasts->logError(where, u"Rechnung konnte nicht manuell als bezahlt markiert werden."_qs);
    co_return paid;
}

QCoro::Task<void> InvoiceDetailViewModel::confirmRefund() {
    if (!state().invoice || !state().invoice->id || state().isSaving) co_return;
    // Taken in cents from the figures on the page. An overpayment of 1250 cents becomes a receipt
    // of -12.5 euros, negative because the money leaves the account. With nothing overpaid the
    // call ends silently, before any flag is set.
    const qint64 overpaid = figures().overpaymentCents();
    if (overpaid <= 0) co_return;
    const Invoice invoice = *state().invoice;
    const Timestamp now = Clock::now();
    // The invoice id and the time in microseconds keep the keys of repeated refunds apart, for one
    // invoice as well as for several. An invoice with id 42 gives "manual_refund_42_" followed by
    // the microseconds.
    const QString key = u"manual_refund_"_qs + QString::number(*invoice.id) + u'_' + QString::number(now.micros());
    BankTransaction refund;
    // One reading of the clock serves all four fields and the key, so they agree exactly.
    refund.createdAt = refund.updatedAt = refund.bookingDate = refund.valueDate = now;
    // The loaded office comes first; the invoice's own office fills in while none is loaded or it
    // has no id.
    refund.officeId = state().office && state().office->id ? *state().office->id : invoice.officeId;
    refund.externalId = refund.hash = key;
    // The refund is created already linked to its invoice, so no separate assignment follows.
    refund.matchedInvoiceId = invoice.id;
    refund.matchedPublicInvoiceNumber = invoice.publicInvoiceNumber;
    refund.matchingStatus = u"matched"_qs;
    // Whole cents written as euros with two decimals.
    refund.amount = -double(overpaid) / 100.0;
    refund.currency = u"EUR"_qs;
    refund.purpose = u"Rücküberweisung Überzahlung Rechnung "_qs + formatInvoiceNumber(invoice);
    refund.bookingText = u"Rücküberweisung"_qs;
    setSaving(true);
    OwnerGuard<InvoiceDetailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const auto done = qScopeGuard([self] {
        if (self) self->setSaving(false);
    });
    bool recorded = false;
    try {
        if (!m_deps.entities) throw std::logic_error("no entity service");
        // An empty result means that nothing was stored and counts as a failure, just as an
        // exception does.
        recorded = !(co_await m_deps.entities->addAll(std::vector<BankTransaction>{refund})).empty();
    } catch (...) {
        debugLog(u"❌ confirmRefund failed: "_qs + exceptionText(std::current_exception()));
    }
    if (recorded)
        toasts->logInfo(where, u"Rücküberweisung erfasst — der Betrag geht jetzt auf."_qs);
    else
        toasts->logError(where, u"Rücküberweisung konnte nicht erfasst werden."_qs);
}

// ---- Documents

QCoro::Task<void> InvoiceDetailViewModel::sendInvoiceManually() {
    if (!state().invoice || !state().invoice->id || m_isSendingInvoice) co_return;
    const qint64 id = *state().invoice->id;
    const InvoiceDetailFigures f = figures();
    // Compares the stored total with the sum of the loaded items before anything is sent. On a
    // mismatch the reason is shown and the call ends; the busy flag is not set yet, so there is
    // nothing to clear.
    if (const auto reason = invoiceTotalMismatchReason(state().invoice->totalCents, qint64(state().items.size()),
                                                       f.subtotalCents())) {
        toast().logBlocked(context(), *reason + u" Die Rechnung wurde nicht versendet."_qs);
        co_return;
    }
    setFlag(m_isSendingInvoice, true);
    OwnerGuard<InvoiceDetailViewModel> self(this);
    const auto done = qScopeGuard([self] {
        if (self) self->setFlag(self->m_isSendingInvoice, false);
    });
    // From its PDF to its message the send runs to its end also when the page goes.
    InvoiceResend resend{
        .invoiceId = id, .pdf = m_deps.invoicePdf, .functions = m_deps.functions, .toasts = ToastRef(toast()), .where = context()};
    // The job carries its own copy of all it needs, including the page for the message, and does
    // not refer to the view model.
    ConfirmedJob* job = startConfirmed(u"Rechnung erneut senden"_qs,
                                       [resend = std::move(resend)](ConfirmedJob*) { return resendInvoice(resend); });
    co_await job->untilEnded();
}

QCoro::Task<void> InvoiceDetailViewModel::downloadPdf() {
    if (!state().invoice || !state().invoice->id || state().isDownloadingPdf) co_return;
    const qint64 id = *state().invoice->id;
    setDownloadingPdf(true);
    OwnerGuard<InvoiceDetailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const auto done = qScopeGuard([self] {
        if (self) self->setDownloadingPdf(false);
    });
    // None: no stored document; false: the user left the dialog.
    std::optional<bool> saved;
    try {
        if (!m_deps.invoicePdf) throw std::logic_error("no invoice PDF service");
        const std::optional<InvoicePdfDocument> pdf = co_await m_deps.invoicePdf->buildDocumentForInvoiceId(id);
        // When the page went while the PDF was being built, no save dialog is opened and no
        // message is shown.
        if (!self) co_return;
        // An exception from the build or from the save also leaves `saved` empty, so it ends in
        // the same error message as a missing document.
        if (pdf)
            saved = co_await DocumentOutput::shared()->save(u"Rechnung speichern"_qs, pdf->pdfFilename, u"pdf"_qs,
                                                            pdf->bytes);
    } catch (...) {
        debugLog(u"❌ downloadPdf failed: "_qs + exceptionText(std::current_exception()));
    }
    // Three outcomes: empty gives the error, true the confirmation, and false, a cancelled dialog,
    // gives no message.
    if (!saved)
        toasts->logError(where, u"PDF konnte nicht gespeichert werden."_qs);
    else if (*saved)
        toasts->logInfo(where, u"PDF wurde gespeichert."_qs);
}

QCoro::Task<void> InvoiceDetailViewModel::printPdf() {
    // Printing has a flag of its own, so it does not block a download of the same invoice, nor the
    // other way round.
    if (!state().invoice || !state().invoice->id || m_isPrinting) co_return;
    const qint64 id = *state().invoice->id;
    setFlag(m_isPrinting, true);
    OwnerGuard<InvoiceDetailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const auto done = qScopeGuard([self] {
        if (self) self->setFlag(self->m_isPrinting, false);
    });
    bool printed = false;
    try {
        if (!m_deps.invoicePdf) throw std::logic_error("no invoice PDF service");
        printed = co_await m_deps.invoicePdf->printPdfForInvoiceId(id);
    } catch (...) {
        debugLog(u"❌ printPdf failed: "_qs + exceptionText(std::current_exception()));
    }
    // Only a failure is told; a successful print shows no toast.
    if (!printed) toasts->logError(where, u"Rechnung konnte nicht gedruckt werden."_qs);
}

QCoro::Task<void> InvoiceDetailViewModel::exportLawyerPdf() {
    if (!state().invoice || !state().invoice->id || state().isExportingLawyerPdf) co_return;
    // Copied because it is needed again after the wait, for the name of the file.
    const Invoice invoice = *state().invoice;
    setExportingLawyerPdf(true);
    OwnerGuard<InvoiceDetailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const auto done = qScopeGuard([self] {
        if (self) self->setExportingLawyerPdf(false);
    });
    // Holds an error text only. It stays empty when the file was saved, when the dialog was
    // cancelled and when the page went before the dialog.
    std::optional<QString> message;
    try {
        if (!m_deps.lawyerExport) throw std::logic_error("no lawyer export");
        const QByteArray pdf = co_await m_deps.lawyerExport(invoice);
        // Empty bytes are the export's way of saying that no file could be made, and are checked
        // before a dialog is offered.
        if (pdf.isEmpty()) {
            // `self` is tested first in the branch below, so a page that is gone gets no save
            // dialog. The finished PDF is then dropped without a message.
            message = u"Anwalts-Export konnte nicht erstellt werden."_qs;
        } else if (self && co_await DocumentOutput::shared()->save(u"Anwalts-Akte speichern"_qs,
                                                                   lawyerExportFileName(invoice), u"pdf"_qs, pdf)) {
            toasts->logInfo(where, u"Anwalts-Akte gespeichert."_qs);
        }
    } catch (...) {
        debugLog(u"❌ exportLawyerPdf failed: "_qs + exceptionText(std::current_exception()));
        message = u"Anwalts-Export fehlgeschlagen."_qs;
    }
    if (message) toasts->logError(where, *message);
}

// ---- Bank fetch

QCoro::Task<void> InvoiceDetailViewModel::fetchBankDataManually() {
    // Works on the office, not on the invoice, so it can run before an invoice is loaded.
    if (!state().office || !state().office->id || m_isFetchingBankData) co_return;
    const qint64 officeId = *state().office->id;
    setFlag(m_isFetchingBankData, true);
    OwnerGuard<InvoiceDetailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const auto done = qScopeGuard([self] {
        if (self) self->setFlag(self->m_isFetchingBankData, false);
    });
    bool fetched = false;
    try {
        if (!m_deps.bankApi) throw std::logic_error("no bank service");
        (void)co_await m_deps.bankApi->triggerFetch(officeId);
        // Reached only when the call did not throw. What triggerFetch() returns is not looked at,
        // so success here means that the request went through.
        fetched = true;
    } catch (...) {
        debugLog(u"❌ fetchBankDataManually failed: "_qs + exceptionText(std::current_exception()));
    }
    // What follows uses members of the view model, so a page that is gone ends here, without a
    // message.
    if (!self) co_return;
    // The practice's state is read again either way: a failed fetch records its error there.
    m_bankSyncOfficeId.reset();
    // The busy flag stays set during this reload, and the toast comes after it, so the bank state
    // has been read again by the time the person sees the message.
    co_await loadBankSyncState(officeId);
    if (fetched)
        toasts->logInfo(where, u"Kontodaten wurden abgerufen."_qs);
    else
        toasts->logError(where, u"Kontodaten konnten nicht abgerufen werden."_qs);
}

}  // namespace halvex
