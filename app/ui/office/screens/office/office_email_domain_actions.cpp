// The practice screen's sender domain: connecting the own domain, the choice how its DNS records are
// set (by hand, or through Cloudflare with the user's token), showing the records, the one automatic
// verification per screen and removing the domain.
#include "ui/office/screens/office/office_view_model.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_exception.h"
#include "ui/office/screens/office/email_domain_rules.h"
#include "ui/shared/views/dns/email_domain_dns_dialog.h"

#include <QPointer>

namespace halvex {

namespace {

// The code of a server function's error answer; none for any other failure.
std::optional<QString> functionErrorCode(const BackendException& e) {
    // An empty code counts as none, so a caller that appends the code to its message never ends it
    // with a bare colon.
    if (e.kind != BackendException::Kind::Function || !e.code || e.code->isEmpty()) return std::nullopt;
    return e.code;
}

}  // namespace

// Applies the change to a copy and publishes it once, so several fields set in one call become
// visible together. The change runs before this returns, which lets callers capture their locals
// by reference.
void OfficeViewModel::setDomainState(std::function<void(OfficeState&)> change) {
    OfficeState next = state();
    change(next);
    setState(std::move(next));
}

// Connects the domain derived from the form, stores the DNS records from the answer and then asks
// how to set them. The outcome's toast is shown even when the screen has gone; state and dialogs
// are touched only while the view model lives.
QCoro::Task<void> OfficeViewModel::connectEmailDomain() {
    if (state().emailDomainConnecting || !canEditDetails()) co_return;
    OwnerGuard<OfficeViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // Uses the text now in the fields, not the stored record, so unsaved input counts.
    const std::optional<QString> domain =
        deriveOwnEmailDomain(m_details.field(OfficeDetailField::email).text(), m_details.field(OfficeDetailField::website).text());
    if (!domain) {
        // Missing input is the user's to correct, so this toast takes the unreported way, like a
        // domain claimed by another practice below.
        toasts->logErrorUnreported(where, u"Bitte zuerst eine Webseite oder E-Mail mit eigener Domain hinterlegen."_qs);
        co_return;
    }
    if (isFreeMailDomain(*domain)) {
        if (context())
            co_await alert(DialogAlertArgs{
                .title = u"Eigene Domain nötig"_qs,
                .message = u"Die Domain-Anbindung funktioniert nur mit einer eigenen Praxis-Domain (z. B. "
                           u"praxis-mueller.de) — nicht mit Adressen wie Gmail, Outlook, GMX oder Web.de. Bitte "
                           u"hinterlege eine Webseite oder E-Mail mit deiner eigenen Domain."_qs,
                .maximumWidth = 380,
                .confirmLabel = u"Verstanden"_qs,
                .cancelLabel = u"Schließen"_qs});
        co_return;
    }
    // Raised only after the refusals above, which therefore have nothing to reset. No path
    // suspends between the guard at the top and this line.
    setDomainState([](OfficeState& s) { s.emailDomainConnecting = true; });
    std::optional<QVariantList> received;
    QString failure;
    bool claimed = false;  // another practice's domain: no fault for crash reporting
    try {
        const Json answer = co_await callForOffice(m_deps.invokeFunction, m_deps.getOfficeId, u"connect_email_domain"_qs,
                                                   Json{{"office_id", nullptr}, {"domain", domain->toStdString()}});
        // An object without "dns_records" is still a success and is parsed from a null value. Any
        // other answer leaves "received" unset, so the records already in the state stay.
        if (answer.is_object())
            received = parseDnsRecords(answer.contains("dns_records") ? answer["dns_records"] : Json());
        else
            failure = u"Domain-Anbindung fehlgeschlagen."_qs;
    } catch (const BackendException& e) {
        debugLog(u"❌ connect_email_domain fehlgeschlagen: "_qs + e.message);
        // A failure without a code compares unequal here and gets the general text.
        claimed = functionErrorCode(e) == u"domain_claimed_by_other_office"_qs;
        failure = claimed ? u"Diese Domain ist bereits von einer anderen Praxis verbunden."_qs
                          : u"Domain-Anbindung fehlgeschlagen. Bitte erneut versuchen."_qs;
    } catch (const std::exception& e) {
        debugLog(u"❌ connect_email_domain fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
        failure = u"Domain-Anbindung fehlgeschlagen. Bitte erneut versuchen."_qs;
    }
    if (!failure.isEmpty()) {
        if (claimed)
            toasts->logErrorUnreported(where, failure);
        else
            toasts->logError(where, failure);
    }
    if (!self || isDisposed()) co_return;
    // The flag must be down before the question below: its Cloudflare branch calls
    // setupEmailDomainViaCloudflare, which returns at once while the flag is up.
    setDomainState([&](OfficeState& s) {
        s.emailDomainConnecting = false;
        if (received) s.emailDomainDnsRecords = received;
    });
    if (!failure.isEmpty()) co_return;
    // An empty record list asks nothing, since there would be nothing to enter.
    if (received && !received->isEmpty() && context()) co_await askDnsSetupMethod(*received);
}

// The dialog has three outcomes: true shows the records for manual entry, the extra action goes on
// to Cloudflare, and anything else leaves the records in the state for later.
QCoro::Task<void> OfficeViewModel::askDnsSetupMethod(QVariantList records) {
    if (!context()) co_return;
    OwnerGuard<OfficeViewModel> self(this);
    // Captured by reference in the dialog's extra action. This works because the variable lives in
    // the coroutine's frame, which stays until the dialog has answered.
    bool cloudflare = false;
    const std::optional<bool> answer = co_await alert(DialogAlertArgs{
        .title = u"DNS-Einträge setzen"_qs,
        .message = u"Die Domain ist vorbereitet. Wie möchtest du die nötigen DNS-Einträge setzen?\n\nLäuft deine Domain "
                   u"über Cloudflare, kann halvex das automatisch erledigen. Andernfalls trägst du die Einträge manuell "
                   u"bei deinem DNS-Anbieter ein."_qs,
        .maximumWidth = 380,
        .confirmLabel = u"Manuell eintragen"_qs,
        .cancelLabel = u"Später"_qs,
        .extra = DialogExtraAction{.label = u"Über Cloudflare"_qs, .action = [&cloudflare] { cloudflare = true; }}});
    if (!self || isDisposed()) co_return;
    if (answer == true) {
        setDomainState([](OfficeState& s) { s.emailDomainCloudflareUsed = false; });
        co_await showDnsRecords(std::move(records));
    } else if (cloudflare) {
        // Set before the set-up runs, so the choice stays recorded even if the token dialog is
        // cancelled or the call fails.
        setDomainState([](OfficeState& s) { s.emailDomainCloudflareUsed = true; });
        co_await setupEmailDomainViaCloudflare();
    }
}

QCoro::Task<void> OfficeViewModel::showDnsRecords(QVariantList records) {
    // The dialog outlives this view model when the screen goes while it is open.
    auto show = m_deps.showDnsRecords;
    if (show)
        co_await show(std::move(records));
    else
        co_await showEmailDomainDnsDialog(std::move(records));
}

// Reached from the set-up question and also callable directly, so it checks flag, context and
// right itself. It asks for the token, sends it to the backend and turns each kind of answer into
// its own message.
QCoro::Task<void> OfficeViewModel::setupEmailDomainViaCloudflare() {
    if (state().emailDomainConnecting || !context() || !canEditDetails()) co_return;
    OwnerGuard<OfficeViewModel> self(this);
    auto ask = m_deps.askCloudflareToken;
    const std::optional<QString> token = ask ? co_await ask() : co_await showCloudflareTokenDialog();
    // A token of blanks counts as cancelled: no call and no toast.
    if (!self || isDisposed() || !token || token->trimmed().isEmpty()) co_return;
    setDomainState([](OfficeState& s) { s.emailDomainConnecting = true; });
    // The set-up's outcome is told also when the screen has gone meanwhile.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    bool error = false;
    QString message;
    try {
        // The token goes to the backend only: neither kept nor logged.
        const Json answer =
            co_await callForOffice(m_deps.invokeFunction, m_deps.getOfficeId, u"setup_email_domain_cloudflare"_qs,
                                   Json{{"office_id", nullptr}, {"cloudflare_token", token->trimmed().toStdString()}});
        // Everything but the string "connected" counts as records set with verification still to
        // come; a missing status or an answer that is no object lands there too.
        const bool connected = answer.is_object() && answer.contains("status") && answer["status"] == Json("connected");
        message = connected ? u"Domain über Cloudflare eingerichtet und verifiziert."_qs
                            : u"DNS-Einträge in Cloudflare gesetzt — die Domain wird automatisch verifiziert."_qs;
    } catch (const BackendException& e) {
        error = true;
        const std::optional<QString> code = functionErrorCode(e);
        debugLog(u"❌ setup_email_domain_cloudflare fehlgeschlagen: status="_qs + QString::number(e.status) +
                 u", code="_qs + code.value_or(QString()));
        // Goes from the specific to the general: two known codes with their own text, any other
        // code, a function error without a code, then all other failures. A 400 with the plain
        // body "invalid token" has no code and so gets the hint about the token's template.
        if (code == u"cloudflare_zone_not_found"_qs)
            message = u"Domain in Cloudflare nicht gefunden. Läuft sie wirklich über Cloudflare und hat der Token "
                      u"Zugriff auf diese Zone?"_qs;
        else if (code == u"resend_not_configured"_qs)
            message = u"E-Mail-Versand (Resend) ist noch nicht konfiguriert."_qs;
        else if (code)
            message = u"Die Domain konnte nicht eingerichtet werden. Bitte prüfe die DNS-Einträge."_qs;
        else if (e.kind == BackendException::Kind::Function)
            message = u"Cloudflare-Einrichtung fehlgeschlagen. Verwende die Vorlage \"Edit zone DNS\" (Zone lesen + DNS "
                      u"bearbeiten)."_qs;
        else
            message = u"Cloudflare-Einrichtung fehlgeschlagen. Bitte erneut versuchen."_qs;
    } catch (const std::exception& e) {
        error = true;
        debugLog(u"❌ setup_email_domain_cloudflare fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
        message = u"Cloudflare-Einrichtung fehlgeschlagen. Bitte erneut versuchen."_qs;
    }
    // Reset after success and failure alike, because the raised flag blocks connecting, set-up and
    // removal.
    if (self && !isDisposed()) setDomainState([](OfficeState& s) { s.emailDomainConnecting = false; });
    if (error)
        toasts->logError(where, message);
    else
        toasts->logInfo(where, message);
}

QCoro::Task<void> OfficeViewModel::showEmailDomainDns() {
    // The check also protects the dereference below, as the records are optional. They come from
    // the state, so no server call is made.
    if (!context() || !state().hasDnsRecords()) co_return;
    co_await showDnsRecords(*state().emailDomainDnsRecords);
}

QCoro::Task<void> OfficeViewModel::disconnectEmailDomain() {
    if (state().emailDomainConnecting || !context() || !canEditDetails()) co_return;
    OwnerGuard<OfficeViewModel> self(this);
    const auto answer = co_await alert(DialogAlertArgs{
        .title = u"Domain entfernen?"_qs,
        .message = u"Die eigene Absender-Domain wird entfernt und aus Resend gelöscht. E-Mails gehen danach wieder "
                   u"über die Standard-Absenderadresse."_qs,
        .maximumWidth = 380,
        .confirmLabel = u"Entfernen"_qs,
        .destructive = true});
    // Both false and a dialog closed without an answer stop here, before the flag is raised.
    if (answer != true || !self || isDisposed()) co_return;
    setDomainState([](OfficeState& s) { s.emailDomainConnecting = true; });
    // The removal's outcome is told also when the screen has gone meanwhile.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    std::optional<QString> failure;
    try {
        co_await callForOffice(m_deps.invokeFunction, m_deps.getOfficeId, u"disconnect_email_domain"_qs, Json::object());
    } catch (const BackendException& e) {
        const std::optional<QString> code = functionErrorCode(e);
        debugLog(u"❌ disconnect_email_domain fehlgeschlagen: "_qs + e.message);
        // The server's code is appended to the text, for example "Domain konnte nicht entfernt
        // werden: resend_delete_failed".
        failure = code ? u"Domain konnte nicht entfernt werden: "_qs + *code
                       : u"Domain konnte nicht entfernt werden. Bitte erneut versuchen."_qs;
    } catch (const std::exception& e) {
        debugLog(u"❌ disconnect_email_domain fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
        failure = u"Domain konnte nicht entfernt werden. Bitte erneut versuchen."_qs;
    }
    if (self && !isDisposed())
        setDomainState([&](OfficeState& s) {
            s.emailDomainConnecting = false;
            // The records are dropped only after a successful removal; after a failure they can
            // still be shown.
            if (!failure) s.emailDomainDnsRecords = QVariantList();
        });
    if (failure)
        toasts->logError(where, *failure);
    else
        toasts->logInfo(where, u"Domain entfernt."_qs);
}

// Asks the backend once per view model to verify a pending domain. The early returns above the
// flag leave the attempt unused, so a record that turns pending later still starts it.
void OfficeViewModel::maybeAutoVerifyEmailDomain() {
    if (m_domainVerifyAsked || !canEditDetails()) return;
    const auto record = state().officeRecord();
    if (!record || record->emailDomainStatus != u"pending"_qs) return;
    // Set before the call: records arriving while it runs start no second one.
    m_domainVerifyAsked = true;
    // The flag is already up here, so missing callables use up the one attempt as well.
    if (!m_deps.invokeFunction || !m_deps.getOfficeId) return;
    // The coroutine captures nothing and gets the callables as parameters, which live in its
    // frame. It can therefore run on after this statement and after the view model. The user sees
    // nothing of a failure, which is only logged.
    [](FunctionInvoker invoke, std::function<QCoro::Task<qint64>()> officeId) -> QCoro::Task<void> {
        try {
            co_await callForOffice(std::move(invoke), std::move(officeId), u"verify_email_domain"_qs, Json::object());
        } catch (const std::exception& e) {
            debugLog(u"ℹ️ verify_email_domain: "_qs + QString::fromUtf8(e.what()));
        }
    }(m_deps.invokeFunction, m_deps.getOfficeId);
}

}  // namespace halvex
