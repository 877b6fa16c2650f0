// The practice screen's bank account: connecting through the bank's web form, the receipts fetch after
// the return, and removing the connection.
#include "ui/office/screens/office/office_view_model.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_exception.h"
#include "data/utils/office_setup_badge_utils.h"

#include <QDesktopServices>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace halvex {

namespace {

// Builds the part of a log line that the bank calls share: the status and the whole error body as
// JSON. The exception's own message is not included, so callers that want it put it in front.
QString describe(const BackendException& e) {
    return u"status="_qs + QString::number(e.status) + u", details="_qs + QString::fromStdString(e.body.dump());
}

}  // namespace

// Adds the practice's id to the body and invokes the server function. It uses no member and takes
// both callables by value, so the call can finish after the view model has gone. A missing
// callable throws when the task is awaited, which lands in the callers' catch for std::exception.
QCoro::Task<Json> OfficeViewModel::callForOffice(FunctionInvoker invoke, std::function<QCoro::Task<qint64>()> officeId,
                                                 QString function, Json body) {
    if (!invoke || !officeId) throw std::runtime_error("no backend");
    // Overwrites an "office_id" that is already there, so the nullptr callers may pass is only a
    // placeholder; an empty object gains the key.
    body["office_id"] = co_await officeId();
    co_return co_await invoke(std::move(function), std::move(body));
}

void OfficeViewModel::setBankConnecting(bool on) {
    OfficeState next = state();
    next.bankConnecting = on;
    setState(std::move(next));
}

// Asks the backend for the web form and opens it in the browser. For a connection that is pending
// or connected, a failure shows no toast and leads to a receipts fetch instead.
QCoro::Task<void> OfficeViewModel::connectBankAccount() {
    // Nothing suspends between this check and setBankConnecting(true), so a second tap cannot
    // start a parallel call.
    if (state().bankConnecting || !canEditDetails()) co_return;
    OwnerGuard<OfficeViewModel> self(this);
    // The toast handle and the context are taken before the first suspension, because a failure is
    // told before the check whether the view model still exists.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const auto record = state().officeRecord();
    // Read before the call, since the record in the state may change while it runs.
    const bool alreadyConnected = (record && record->bankConnectionStatus == u"connected"_qs) ||
                                  isBankConnectionPending(record);
    setBankConnecting(true);
    QString failure;
    try {
        const Json answer =
            co_await callForOffice(m_deps.invokeFunction, m_deps.getOfficeId, u"connect_bank_account"_qs,
                                   Json{{"office_id", nullptr}, {"callback_url", m_deps.bankCallbackUrl.toStdString()}});
        // Must come before m_deps is used again below; with the view model gone there is no flag
        // left to reset.
        if (!self || isDisposed()) co_return;
        const QUrl address = answer.is_object() && answer.contains("webform_url") && answer["webform_url"].is_string()
                                 ? QUrl(QString::fromStdString(answer["webform_url"].get<std::string>()), QUrl::StrictMode)
                                 : QUrl();
        // Only the bank's own secure page goes to the browser.
        if (address.isValid() && address.scheme() == u"https"_qs && !address.host().isEmpty()) {
            const auto open = m_deps.openUrl ? m_deps.openUrl : [](const QUrl& u) { return QDesktopServices::openUrl(u); };
            open(address);
        } else {
            debugLog(u"❌ connect_bank_account: keine webform_url in der Antwort (data="_qs +
                     QString::fromStdString(answer.dump()) + u")"_qs);
            failure = u"Bankanbindung konnte nicht gestartet werden."_qs;
        }
    } catch (const BackendException& e) {
        debugLog(u"❌ connect_bank_account fehlgeschlagen: "_qs + describe(e));
        // Only a server function's own code selects the configuration text; the same code on
        // another kind of failure gets the general one.
        failure = e.kind == BackendException::Kind::Function && e.code == u"bank_api_not_configured"_qs
                      ? u"Die Bank-Schnittstelle ist serverseitig nicht konfiguriert."_qs
                      : u"Bankanbindung fehlgeschlagen. Bitte erneut versuchen."_qs;
    } catch (const std::exception& e) {
        debugLog(u"❌ connect_bank_account fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
        failure = u"Bankanbindung fehlgeschlagen. Bitte erneut versuchen."_qs;
    }
    // A connection that stands already is only read again.
    if (!failure.isEmpty() && !alreadyConnected) toasts->logError(where, failure);
    if (!self || isDisposed()) co_return;
    setBankConnecting(false);
    if (!failure.isEmpty() && alreadyConnected) co_await fetchBankTransactions();
}

QCoro::Task<void> OfficeViewModel::fetchBankTransactions() {
    // Counted before the call, so failed attempts count too.
    ++m_bankFetches;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    try {
        co_await callForOffice(m_deps.invokeFunction, m_deps.getOfficeId, u"fetch_bank_transactions"_qs, Json::object());
        toasts->logInfo(where, u"Bankkonto wird geprüft – Umsätze werden importiert."_qs);
    } catch (const BackendException& e) {
        // Failures of the fetch are only logged; the user sees a toast on success alone.
        debugLog(u"❌ fetch_bank_transactions fehlgeschlagen: "_qs + e.message + u" ("_qs + describe(e) + u")"_qs);
    } catch (const std::exception& e) {
        debugLog(u"❌ fetch_bank_transactions fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
    }
}

// Starts one fetch per view model, either because the app was started by the bank's return or
// because the record is pending. The handled flag stays down until one of these holds, so the
// method can be called again for each new record.
void OfficeViewModel::maybeHandleBankReturn() {
    if (m_bankReturnHandled) return;
    const bool returned = m_deps.startedFromBankReturn && m_deps.startedFromBankReturn();
    if (!returned && !isBankConnectionPending(state().officeRecord())) return;
    m_bankReturnHandled = true;
    OwnerGuard<OfficeViewModel> self(this);
    // Defers the fetch to the next turn of the event loop. Qt drops the timer if this object is
    // destroyed first; the check inside also covers one that is disposed but still exists.
    QTimer::singleShot(0, this, [this, self] {
        if (self && !isDisposed()) (void)fetchBankTransactions();
    });
}

QCoro::Task<void> OfficeViewModel::disconnectBankAccount() {
    if (state().bankConnecting || !context() || !canEditDetails()) co_return;
    OwnerGuard<OfficeViewModel> self(this);
    const auto answer = co_await alert(DialogAlertArgs{
        .title = u"Bankverbindung trennen?"_qs,
        .message = u"Die Bank-Anbindung wird entfernt und die Zugangsdaten gelöscht. Kontoumsätze werden danach nicht "
                   u"mehr automatisch importiert."_qs,
        .maximumWidth = 380,
        .confirmLabel = u"Trennen"_qs,
        .destructive = true});
    // A dialog closed without an answer yields no value and counts as a refusal, like false.
    if (answer != true || !self || isDisposed()) co_return;
    setBankConnecting(true);
    // The removal's outcome is told also when the screen has gone meanwhile.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    bool removed = false;
    try {
        co_await callForOffice(m_deps.invokeFunction, m_deps.getOfficeId, u"disconnect_bank_account"_qs, Json::object());
        removed = true;
    } catch (const BackendException& e) {
        debugLog(u"❌ disconnect_bank_account fehlgeschlagen: "_qs + e.message + u" ("_qs + describe(e) + u")"_qs);
    } catch (const std::exception& e) {
        debugLog(u"❌ disconnect_bank_account fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
    }
    // Runs after success and failure alike, otherwise the guard at the top would block every later
    // bank action.
    if (self && !isDisposed()) setBankConnecting(false);
    if (removed)
        toasts->logInfo(where, u"Bank-Anbindung entfernt."_qs);
    else
        toasts->logError(where, u"Konto konnte nicht entfernt werden. Bitte erneut versuchen."_qs);
}

}  // namespace halvex
