// Cancelling the invoice by a storno invoice: the texts by state, the confirmation and the run.
#include "core/confirmed_writes.h"
#include "core/owner_guard.h"
#include "data/billing/invoice_cancellation_service.h"
#include "data/billing/invoice_rules.h"
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_view_model.h"

#include <QScopeGuard>

namespace halvex {

// Without a loaded invoice the loading text itself acts as the block, so callers get a reason and
// no separate state. An empty result means nothing stands in the way. cancelInvoice asks the same
// service rule again before it starts.
std::optional<QString> InvoiceDetailViewModel::cancellationBlockedReason() const {
    if (!state().invoice) return u"Die Rechnung wird noch geladen."_qs;
    return InvoiceCancellationService::blockedReason(*state().invoice);
}

bool InvoiceDetailViewModel::isCancelled() const { return state().invoice && isInvoiceCancelled(*state().invoice); }

// False while no invoice is loaded, when no details are found for its prescription id, and for an
// orphan prescription. The explanation and the confirmation both choose their wording by this, so
// they promise the same thing.
bool InvoiceDetailViewModel::prescriptionEditableAfterCancel() const {
    if (!state().invoice) return false;
    const PrescriptionWithDetails* details = detailsForPrescriptionId(state().invoice->prescriptionId);
    return details && !details->prescription.isOrphan();
}

QString InvoiceDetailViewModel::cancellationExplanation() const {
    // The cancelled state is tested first, then the storno type; only an ordinary invoice gets the
    // text that offers the cancellation.
    if (isCancelled())
        return u"Diese Rechnung wurde storniert. Sie bleibt als Beleg stehen; der Betrag ist durch die Stornorechnung "
               u"aufgehoben."_qs;
    if (isCancellationInvoice()) return u"Diese Stornorechnung hebt eine früher gestellte Rechnung auf."_qs;
    return u"Eine gestellte Rechnung wird nicht gelöscht und nicht geändert. Für eine Korrektur erstellst du eine "
           u"Stornorechnung — sie hebt diese Rechnung mit denselben Positionen wieder auf. "_qs +
           (prescriptionEditableAfterCancel() ? u"Danach ist das Rezept wieder bearbeitbar und kann neu abgerechnet werden."_qs
                                              : u"Danach lassen sich die Termine neu abrechnen."_qs);
}

QString InvoiceDetailViewModel::cancelButtonLabel() const {
    return m_isCancelling ? u"Storniert …"_qs : u"Rechnung stornieren"_qs;
}

DialogAlertArgs InvoiceDetailViewModel::cancellationConfirmation() const {
    QString message =
        u"Es entsteht eine Stornorechnung mit eigener Nummer, die diese Rechnung betragsmäßig aufhebt. Beide Belege "
        u"bleiben erhalten — so verlangt es die Buchführung."_qs;
    if (prescriptionEditableAfterCancel()) message += u" Das Rezept ist danach wieder bearbeitbar."_qs;
    return {.title = u"Rechnung stornieren?"_qs,
            .message = message,
            .maximumWidth = 380,
            .confirmLabel = u"Stornorechnung erstellen"_qs,
            .cancelLabel = u"Abbrechen"_qs,
            .destructive = true};
}

void InvoiceDetailViewModel::confirmCancellation() {
    if (!state().invoice || !canCancelInvoice() || m_isCancelling) return;
    OwnerGuard<InvoiceDetailViewModel> self(this);
    // The lambda captures nothing and takes everything as parameters, because parameters are
    // copied into the coroutine frame. Captures would live in the temporary lambda object, which
    // is gone once this statement ends while the dialog is still open.
    [](OwnerGuard<InvoiceDetailViewModel> self, DialogAlertArgs args,
       std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert) -> QCoro::Task<void> {
        const std::optional<bool> answer = co_await alert(std::move(args));
        // The view model may have been destroyed or disposed while the dialog was open, so it is
        // tested before any use. An answer without a value counts as no.
        if (!self || self->isDisposed() || !answer.value_or(false)) co_return;
        co_await self->cancelInvoice();
    }(self, cancellationConfirmation(), m_deps.alert);
}

namespace {

// The storno and its message, held by the confirmed writes: the quit waits for it and names it.
QCoro::Task<void> cancelAndTell(InvoiceCancellationService* cancellation, Invoice invoice, ToastRef toasts,
                                QPointer<QObject> where, ConfirmedJob* job) {
    InvoiceCancellationResult result;
    if (cancellation) result = co_await cancellation->cancel(std::move(invoice));
    // The changed rows arrive through the feeds.
    if (!result.stornoInvoice) {
        // Leaves before setSucceeded(true), and a failure without its own error text gets the
        // general one.
        toasts->logError(where, result.error.value_or(u"Die Rechnung konnte nicht storniert werden."_qs));
        co_return;
    }
    job->setSucceeded(true);
    // A missing or blank number must not leave a gap in the sentence, so the toast then uses the
    // short form.
    const QString number = result.stornoInvoice->publicInvoiceNumber.value_or(QString()).trimmed();
    toasts->logInfo(where, number.isEmpty() ? u"Rechnung storniert."_qs
                                            : u"Rechnung storniert — Stornorechnung "_qs + number + u" angelegt."_qs);
}

}  // namespace

QCoro::Task<bool> InvoiceDetailViewModel::cancelInvoice() {
    // Checked again although confirmCancellation did so: the state can change while the dialog is
    // open, and this method can be called without it.
    if (!state().invoice || m_isCancelling) co_return false;
    const Invoice invoice = *state().invoice;
    if (const auto reason = InvoiceCancellationService::blockedReason(invoice)) {
        toast().logInfo(context(), *reason);
        co_return false;
    }
    // Set before the first suspension, so a second call during the run returns false at the top.
    setFlag(m_isCancelling, true);
    OwnerGuard<InvoiceDetailViewModel> self(this);
    // Clears the flag on every way out of the coroutine. It goes through the guard because the
    // view model may be gone by the time the job ends.
    const auto done = qScopeGuard([self] {
        if (self) self->setFlag(self->m_isCancelling, false);
    });
    // The job gets copies of all it needs and no pointer to the view model, so the storno and its
    // toast do not depend on this screen staying open.
    ConfirmedJob* job = startConfirmed(u"Rechnung stornieren"_qs,
                                       [cancellation = m_deps.cancellation, invoice, toasts = ToastRef(toast()),
                                        where = QPointer<QObject>(context())](ConfirmedJob* j) {
                                           return cancelAndTell(cancellation, invoice, toasts, where, j);
                                       });
    co_await job->untilEnded();
    co_return job->succeeded();
}

}  // namespace halvex
