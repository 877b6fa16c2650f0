// The actions of the invoice area, the GKV counter and the practice's bank sync state.
#include "core/clock.h"
#include "core/debug_log.h"
#include "core/exception_text.h"
#include "data/billing/manual_payment.h"
#include "core/owner_guard.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/functions_client.h"
#include "data/services/gkv_billing/gkv_billing_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/invoice/invoice_view_model.h"

#include <algorithm>
#include <exception>

namespace halvex {

namespace {

constexpr int kCheckCircleIcon = 0xE149;

const QString& missingRightText() {
    static const QString text = u"Dafür fehlt die Berechtigung."_qs;
    return text;
}

}  // namespace

// Works as a guard clause: true tells the caller to stop, and the user has then already seen the
// blocked toast. With the right held it has no effect.
bool InvoiceViewModel::refusedWithoutRight(bool held) {
    if (held) return false;
    toast().logBlocked(context(), missingRightText());
    return true;
}

QCoro::Task<bool> InvoiceViewModel::markInvoicePaidManually(Invoice invoice, QString reason) {
    // An invoice without an id ends here without a toast, before the right is even looked at.
    if (!invoice.id) co_return false;
    if (refusedWithoutRight(m_canWorkInvoices)) co_return false;
    // The toasts and the context are taken before the await. The rest of the coroutine uses only
    // locals, so the outcome can still be reported when the view model was destroyed in the
    // meantime.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    bool paid = false;
    std::exception_ptr error;
    try {
        if (!m_deps.backend) throw std::logic_error("no backend client");
        paid = co_await markInvoicePaidAtBackend(
            [backend = m_deps.backend](QString name, Json body) {
                return invokeFunction(*backend, std::move(name), std::move(body));
            },
            *invoice.id, reason);
    } catch (...) {
        // A thrown error leaves paid at false. An exception and a plain refusal by the backend
        // therefore end in the same error toast, and only the log tells them apart.
        error = std::current_exception();
    }
    if (error) debugLog(u"❌ markInvoicePaidManually: "_qs + exceptionText(error));
    // The new status arrives through the invoice table's sync.
    if (paid)
        toasts->logInfo(where, u"Rechnung wurde manuell als bezahlt markiert."_qs);
    else
        toasts->logError(where, u"Rechnung konnte nicht manuell als bezahlt markiert werden."_qs);
    co_return paid;
}

// Asks first and then hands over to closeWithoutInvoice, which does the writing and reports the
// outcome.
QCoro::Task<void> InvoiceViewModel::confirmCloseWithoutInvoice(PrescriptionWithDetails p) {
    if (refusedWithoutRight(m_canWorkInvoices)) co_return;
    const Patient* patient = patientForPrescription(p);
    const QString name = patient ? patient->formattedName() : u"diesen Patienten"_qs;
    OwnerGuard<InvoiceViewModel> self(this);
    const std::optional<bool> answer = co_await m_deps.alert(
        {.title = u"Ohne Rechnung abschließen"_qs,
         .message = u"Das Rezept von "_qs + name +
                    u" wird abgeschlossen und erscheint nicht mehr unter \"Abrechenbar\". Es wird keine Rechnung erstellt."_qs,
         .maximumWidth = 380,
         .confirmLabel = u"Abschließen"_qs,
         .cancelLabel = u"Abbrechen"_qs,
         .confirmIcon = kCheckCircleIcon});
    // The guard comes first because the dialog may outlive the view model, and isDisposed() may be
    // asked only of a living one. A dialog that ends without an answer counts as a no.
    if (!self || self->isDisposed() || !answer.value_or(false)) co_return;
    // The right is tested again in there, so losing it while the dialog was open still stops the
    // closing.
    co_await closeWithoutInvoice(std::move(p));
}

QCoro::Task<void> InvoiceViewModel::closeWithoutInvoice(PrescriptionWithDetails p) {
    if (!p.prescription.id) co_return;
    if (refusedWithoutRight(m_canWorkInvoices)) co_return;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // Stays false when there is no entity service, so that case ends in the error toast as well.
    bool closed = false;
    if (m_deps.entities) {
        const Prescription updated = p.prescription.copyWith({.billingClosedAt = Clock::nowUtc()});
        // Only the closing column: what another desk changed in the prescription since stays.
        closed = co_await m_deps.entities->update(updated, p.prescription);
    }
    // The prescription leaves the billable list when its feed delivers the change.
    if (closed)
        toasts->logInfo(where, u"Rezept ohne Rechnung abgeschlossen."_qs);
    else
        toasts->logError(where, u"Rezept konnte nicht abgeschlossen werden."_qs);
}

// Three outcomes get three toasts: an exception is a failed save, true is a saved number, and
// false without an exception is reported as a number below 1.
QCoro::Task<bool> InvoiceViewModel::saveInvoiceNumberNext(qint64 number) {
    if (refusedWithoutRight(m_canEditSettings)) co_return false;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    bool saved = false;
    std::exception_ptr error;
    try {
        // Thrown rather than returned as false, because a plain false would tell the user that the
        // number is too small.
        if (!m_deps.settings) throw std::logic_error("no practice settings writer");
        saved = co_await m_deps.settings->updateInvoiceNumberNext(number);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) debugLog(u"❌ Failed to save the invoice counter: "_qs + exceptionText(error));
    if (error)
        toasts->logError(where, u"Rechnungsnummer konnte nicht gespeichert werden."_qs);
    else if (saved)
        toasts->logInfo(where, u"Nächste Rechnungsnummer gespeichert."_qs);
    else
        toasts->logBlocked(where, u"Die Rechnungsnummer muss mindestens 1 sein."_qs);
    co_return saved;
}

// Unlike the invoice counter, false and an exception share one error toast here; the log line is
// written only for the exception.
QCoro::Task<bool> InvoiceViewModel::saveAutoReminderSettings(AutoReminderSettings settings) {
    if (refusedWithoutRight(m_canEditSettings)) co_return false;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    bool saved = false;
    std::exception_ptr error;
    try {
        if (!m_deps.settings) throw std::logic_error("no practice settings writer");
        saved = co_await m_deps.settings->updateAutoReminderSettings(settings);
    } catch (...) {
        error = std::current_exception();
    }
    if (error) debugLog(u"❌ Failed to save auto-reminder settings: "_qs + exceptionText(error));
    // Without a practice record nothing was written.
    if (saved)
        toasts->logInfo(where, u"Einstellungen gespeichert."_qs);
    else
        toasts->logError(where, u"Einstellungen konnten nicht gespeichert werden."_qs);
    co_return saved;
}

// Starts the task and gives QML an object for its result, since a view cannot await a coroutine
// itself.
QmlAnswer* InvoiceViewModel::saveInvoiceNumberNextFromView(qint64 number) {
    return QmlAnswer::of(saveInvoiceNumberNext(number));
}

// Builds the settings from a loosely typed map. The three numbers of the initializer are set in
// any case, while the three entries below are taken over only when the view sent them.
QmlAnswer* InvoiceViewModel::saveAutoReminderSettingsFromView(const QVariantMap& values) {
    // Converts any entry to a whole number, the fee in cents included. A missing key or a text
    // that is not a number gives 0.
    const auto days = [&values](const char16_t* key) { return values.value(QString::fromUtf16(key)).toLongLong(); };
    AutoReminderSettings settings{.dunningAfterReminderDays = days(u"dunningAfterReminderDays"),
                                  .dunningFeeCents = days(u"dunningFeeCents"),
                                  .paymentReminderAfterDays = days(u"paymentReminderAfterDays")};
    // Without this test a missing key would read as false and overwrite the default of the
    // settings struct.
    if (values.contains(u"autoSendPaymentReminders"_qs))
        settings.autoSendPaymentReminders = values.value(u"autoSendPaymentReminders"_qs).toBool();
    if (values.contains(u"invoiceDunningAfterDays"_qs)) settings.invoiceDunningAfterDays = days(u"invoiceDunningAfterDays");
    if (values.contains(u"autoSendDunning"_qs)) settings.autoSendDunning = values.value(u"autoSendDunning"_qs).toBool();
    return QmlAnswer::of(saveAutoReminderSettings(settings));
}

// ---- GKV counter

void InvoiceViewModel::refreshGkvBillable() { scheduleGkvRefresh(); }

// Merges a burst of changes into one calculation: the first call starts the timer, and further
// calls return until it has fired.
void InvoiceViewModel::scheduleGkvRefresh() {
    if (m_gkvRefreshPending || isDisposed()) return;
    m_gkvRefreshPending = true;
    m_gkvTimer = timers().singleShot(std::chrono::milliseconds(kRefreshDelayMs), [this] { (void)recomputeGkvCounter(); });
}

QCoro::Task<void> InvoiceViewModel::recomputeGkvCounter() {
    // Cleared before the calculation starts, so a change that arrives while it runs schedules
    // another one instead of being lost.
    m_gkvRefreshPending = false;
    if (isDisposed()) co_return;
    // Only the newest computation's count is taken: an older one may answer later, from the cache as
    // it was before a billing run.
    const quint64 generation = ++m_gkvGeneration;
    // The generation has already been raised, so a calculation still under way when GKV is
    // switched off cannot bring its old count back after this reset to 0.
    if (!gkvEnabled()) {
        if (m_gkvReadyCount != 0) {
            m_gkvReadyCount = 0;
            notifyStateChanged();
        }
        co_return;
    }
    if (!m_deps.gkvBilling) co_return;
    OwnerGuard<InvoiceViewModel> self(this);
    // Empty means that the calculation failed, which differs from a count of 0: a failure keeps
    // the last count on display.
    std::optional<int> ready;
    std::exception_ptr error;
    try {
        const std::vector<GkvBillablePrescription> billable = co_await m_deps.gkvBilling->computeBillable();
        ready = int(std::count_if(billable.begin(), billable.end(), [](const GkvBillablePrescription& b) { return b.isReady(); }));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) debugLog(u"❌ GKV-Banner-Berechnung fehlgeschlagen: "_qs + exceptionText(error));
    // The guard must be tested before any member is read. If run 3 answers after run 4 has
    // started, its generation 3 no longer equals 4 and its count is dropped. An unchanged count
    // sends no signal.
    if (!self || self->isDisposed() || !ready || generation != m_gkvGeneration || *ready == m_gkvReadyCount) co_return;
    m_gkvReadyCount = *ready;
    notifyStateChanged();
}

// ---- Bank sync state

QCoro::Task<void> InvoiceViewModel::loadBankSyncState(std::optional<qint64> officeId) {
    // Asks once per practice: a repeated call with the same id returns here, and another id starts
    // a new request.
    if (!officeId || m_bankSyncOfficeId == officeId) co_return;
    // Set before the request: a failed one is not repeated for the same practice.
    m_bankSyncOfficeId = officeId;
    OwnerGuard<InvoiceViewModel> self(this);
    Json row;
    std::exception_ptr error;
    try {
        if (!m_deps.backend) throw std::logic_error("no backend client");
        row = co_await m_deps.backend->from(u"bank_sync_state"_qs)
                  .select(u"last_fetched_at,last_error"_qs)
                  .eq(u"office_id"_qs, *officeId)
                  .maybeSingle()
                  .rows();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || self->isDisposed()) co_return;
    // After a failed request the previous time and error flag stay as they are, but the rows are
    // still invalidated and the change is announced below.
    if (error) {
        debugLog(u"⚠️ Bank sync state not loaded: "_qs + exceptionText(error));
    } else {
        std::optional<Timestamp> fetched;
        bool failed = false;
        // A practice without a sync row gives no object. Both values are then reset to no time and
        // no error, so nothing is left over from the practice before.
        if (row.is_object()) {
            const Json at = row.value("last_fetched_at", Json());
            if (at.is_string())
                if (const auto t = Timestamp::parseIso(QString::fromStdString(at.get<std::string>()))) fetched = t->toLocal();
            const Json lastError = row.value("last_error", Json());
            // The column may hold text or structured JSON. A blank string is no error, an object
            // such as {"code":5} is dumped to text and counts as one, and null is ruled out
            // separately because its dump would be the word null.
            const std::string text = lastError.is_string() ? lastError.get<std::string>() : lastError.dump();
            failed = !lastError.is_null() && !QString::fromStdString(text).trimmed().isEmpty();
        }
        m_bankLastFetchedAt = fetched;
        m_bankSyncHasError = failed;
    }
    invalidateInvoiceRows();
    notifyStateChanged();
}

}  // namespace halvex
