/*
 * Runs two wizard steps against the backend: fetching a bank web form and opening it in the
 * browser, and registering a sender domain. Results and errors are written to the wizard's state
 * through update, and the getters read them back from there; only the flag for a running bank
 * request is held here. Each task marks itself as running before its first wait, works on copies
 * while it waits, and touches the wizard afterwards only if it still exists. The suggestion,
 * prefill and chips need no backend and work on the wizard's text fields.
 */
#include "ui/office/screens/onboarding/connect/onboarding_connect_model.h"

#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/office/detail/office_detail_rules.h"
#include "ui/office/screens/office/email_domain_rules.h"
#include "ui/office/screens/onboarding/connect/sender_domain_rules.h"
#include "ui/office/screens/onboarding/onboarding_view_model.h"
#include "utils/bank_callback_address.h"

#include <QDesktopServices>
#include <QPointer>

namespace halvex {

OnboardingConnectModel::Dependencies OnboardingConnectModel::registryDependencies() {
    Dependencies d;
    ServiceRegistry& registry = ServiceRegistry::instance();
    // Without the service getOfficeId stays empty, and both tasks then end in their error branch
    // before any call. The lambda holds a reference, so the service has to outlive these
    // dependencies.
    if (registry.isRegistered<OfficeService>()) {
        auto& office = registry.get<OfficeService>();
        d.getOfficeId = [&office] { return office.getOfficeId(); };
    }
    // Looked up at the call: the wizard may be built before the backend's services are.
    d.invokeFunction = [](QString name, Json body) -> QCoro::Task<Json> {
        ServiceRegistry& r = ServiceRegistry::instance();
        // The exception reaches the catch block of the task that made the call and becomes that
        // step's error text.
        if (!r.isReady<UniversalEntityService>()) throw std::runtime_error("Kein Backend verfügbar.");
        // The invoker is a temporary, which lives until the whole co_await expression is done. The
        // lambda itself captures nothing, so the suspended coroutine relies only on its own
        // by-value parameters.
        co_return co_await functionInvokerFor(r.get<UniversalEntityService>().client())(std::move(name), std::move(body));
    };
    d.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    d.bankCallbackUrl = bankCallbackAddress();
    return d;
}

OnboardingConnectModel::OnboardingConnectModel(OnboardingViewModel& wizard, Dependencies deps, QObject* parent)
    : QObject(parent), m_wizard(wizard), m_deps(std::move(deps)) {
    // The results live in the wizard's state, so its change signal is passed on as the one signal
    // that the properties here share.
    connect(&m_wizard, &StateViewModelBase::stateChanged, this, &OnboardingConnectModel::changed);
    // The chips follow what is typed.
    connect(m_wizard.senderEmailInput(), &TextController::textChanged, this, &OnboardingConnectModel::changed);
}

const OnboardingState& OnboardingConnectModel::state() const { return m_wizard.state(); }

// Works on a copy and hands it back in one setState, so fields changed together arrive together.
// The change runs before update returns, which lets callers capture their locals by reference.
void OnboardingConnectModel::update(const std::function<void(OnboardingState&)>& change) {
    OnboardingState s = m_wizard.state();
    change(s);
    m_wizard.setState(std::move(s));
}

QCoro::Task<void> OnboardingConnectModel::startBankConnectTask() {
    // One provider session at a time.
    if (m_bankRunning) co_return;
    // Set before update, so that whoever reacts to the state change already reads bankRunning as
    // true.
    m_bankRunning = true;
    update([](OnboardingState& s) { s.bankConnectError.reset(); });
    // This object and the wizard can both be deleted during a wait. The guards are locals of the
    // coroutine and can still be asked afterwards.
    OwnerGuard<OnboardingConnectModel> self(this);
    const OwnerGuard wizard(&m_wizard);
    QString failure;
    try {
        // Copies: the wizard may close while the practice id is read.
        const auto officeIdOf = m_deps.getOfficeId;
        const auto invoke = m_deps.invokeFunction;
        const QString callback = m_deps.bankCallbackUrl;
        // Calling an empty std::function would throw as well, but with a message that says nothing
        // about the missing backend.
        if (!officeIdOf || !invoke) throw std::runtime_error("Kein Backend verfügbar.");
        // From this wait on, only locals are used until the guards have been checked, so the
        // request still goes out when the wizard closes meanwhile.
        const qint64 officeId = co_await officeIdOf();
        const Json answer = co_await invoke(u"connect_bank_account"_qs,
                                            Json{{"office_id", officeId}, {"callback_url", callback.toStdString()}});
        // Checked before m_deps is read again; a wizard that has closed opens no browser page.
        if (!self || !wizard || m_wizard.isDisposed()) co_return;
        // The key is looked for first because a const Json must not be indexed with a missing one.
        // The pointer refers into answer, which lives to the end of the try block.
        const Json* value = answer.is_object() && answer.contains("webform_url") ? &answer["webform_url"] : nullptr;
        if (!value || !value->is_string() || value->get<std::string>().empty())
            throw std::runtime_error("Keine WebForm-URL erhalten.");
        const QUrl address(QString::fromStdString(value->get<std::string>()), QUrl::StrictMode);
        // Only a secure web page goes to the browser.
        if (!address.isValid() || address.scheme() != u"https"_qs || address.host().isEmpty())
            throw std::runtime_error("Die WebForm-URL ist keine https-Adresse.");
        if (m_deps.openUrl) m_deps.openUrl(address);
    } catch (...) {
        failure = failureMessage(std::current_exception());
        // An empty failure means success further down, so an exception without a message needs
        // some text.
        if (failure.isEmpty()) failure = u"unbekannter Fehler"_qs;
    }
    // Asked again because an exception skips the check inside the try block. The order counts:
    // m_wizard is a member and may be read only once self is known to be alive.
    if (!self || !wizard || m_wizard.isDisposed()) co_return;
    // Cleared ahead of both updates, so a failed attempt can be started again and listeners read
    // the new value.
    m_bankRunning = false;
    if (failure.isEmpty()) {
        update([](OnboardingState& s) { s.bankConnectStarted = true; });
        co_return;
    }
    // The cause goes to the log only; the user gets a fixed text that names where to catch up on
    // it.
    debugLog(u"❌ Bank-Verbindung im Onboarding fehlgeschlagen: "_qs + failure);
    update([](OnboardingState& s) {
        s.bankConnectError =
            u"Die Bank-Verbindung konnte nicht gestartet werden. Du kannst sie später unter Praxis → Rechnungsdaten "
            u"nachholen."_qs;
    });
}

QCoro::Task<void> OnboardingConnectModel::startDomainConnectTask() {
    // The flag in the wizard's state is the lock here: it is set before the first wait, so a
    // second start returns at this line.
    if (state().domainConnecting) co_return;
    const QString address = m_wizard.senderEmailInput()->text().trimmed().toLower();
    const qsizetype at = address.lastIndexOf(u'@');
    const QString domain = at < 0 ? QString() : address.mid(at + 1);
    // The address becomes the practice's e-mail: it passes the master data's own check as well.
    if (at <= 0 || !onboarding::isHostName(domain) || officeFieldIssue(OfficeDetailField::email, address)) {
        update([](OnboardingState& s) {
            s.domainError = u"Bitte eine gültige E-Mail-Adresse angeben (z. B. "_qs +
                            onboarding::exampleSenderAddress() + u")."_qs;
        });
        co_return;
    }
    // Comes after the format check, so the message always names a well-formed domain.
    if (onboarding::isFreeMailDomain(domain)) {
        update([&domain](OnboardingState& s) {
            s.domainError = u"Für den Versand von der eigenen Adresse braucht es eine eigene Domain — Adressen von "
                            u"Freemail-Anbietern (z. B. "_qs +
                            domain + u") lassen sich nicht verbinden."_qs;
        });
        co_return;
    }
    update([](OnboardingState& s) {
        s.domainConnecting = true;
        s.domainError.reset();
    });
    OwnerGuard<OnboardingConnectModel> self(this);
    const OwnerGuard wizard(&m_wizard);
    // Unset means the request failed; an empty list means it succeeded without any records. The
    // error text cannot tell the two apart, as it may be empty even after an exception.
    std::optional<std::vector<Json>> records;
    QString failure;
    try {
        // Copies: the wizard may close while the practice id is read.
        const auto officeIdOf = m_deps.getOfficeId;
        const auto invoke = m_deps.invokeFunction;
        if (!officeIdOf || !invoke) throw std::runtime_error("Kein Backend verfügbar.");
        const qint64 officeId = co_await officeIdOf();
        const Json answer =
            co_await invoke(u"connect_email_domain"_qs, Json{{"office_id", officeId}, {"domain", domain.toStdString()}});
        // Reached only once the backend has answered. An answer without "dns_records" therefore
        // still counts as connected, and entries that are no objects are dropped.
        records.emplace();
        if (answer.is_object() && answer.contains("dns_records") && answer["dns_records"].is_array())
            for (const Json& r : answer["dns_records"])
                if (r.is_object()) records->push_back(r);
    } catch (...) {
        failure = failureMessage(std::current_exception());
    }
    if (!self || !wizard || m_wizard.isDisposed()) co_return;
    if (!records) {
        debugLog(u"❌ Domain-Verbindung im Onboarding fehlgeschlagen: "_qs + failure);
        update([](OnboardingState& s) {
            s.domainConnecting = false;
            s.domainError =
                u"Die Domain konnte nicht verbunden werden. Du kannst das später unter Praxis → Rechnungsdaten nachholen."_qs;
        });
        co_return;
    }
    // Written only after success, so a failed attempt leaves the practice's e-mail field as it
    // was.
    m_wizard.emailInput()->setText(address);
    update([&](OnboardingState& s) {
        s.domainConnecting = false;
        s.domainConnected = true;
        s.domainDnsRecords = std::move(records);
    });
}

std::optional<QString> OnboardingConnectModel::suggestedSenderDomain() const {
    return onboarding::suggestedSenderDomain(m_wizard.emailInput()->text(), m_wizard.websiteInput()->text());
}

void OnboardingConnectModel::prefillSenderEmail() {
    TextController* sender = m_wizard.senderEmailInput();
    // A field holding only blanks counts as empty; anything else the user typed is kept.
    if (!sender->text().trimmed().isEmpty()) return;
    const QString email = m_wizard.emailInput()->text().trimmed().toLower();
    const std::optional<QString> domain = onboarding::mailDomainOf(email);
    if (!domain || !domain->contains(u'.') || onboarding::isFreeMailDomain(*domain)) return;
    // Blocks the signals of this model, not those of the text field: the field still reports its
    // new text, but the changed signal connected to it in the constructor stays silent.
    const QSignalBlocker quiet(this);
    sender->setText(email);
}

void OnboardingConnectModel::setSenderLocalPart(const QString& localPart) {
    const std::optional<QString> domain = suggestedSenderDomain();
    if (!domain) return;
    // With the domain "physio-kassel.de", the part "info" gives "info@physio-kassel.de". Without a
    // suggested domain the field is left alone.
    m_wizard.senderEmailInput()->setText(localPart + u'@' + *domain);
    Q_EMIT changed();
}

bool OnboardingConnectModel::bankStarted() const { return state().bankConnectStarted; }
QString OnboardingConnectModel::bankError() const { return state().bankConnectError.value_or(QString()); }
bool OnboardingConnectModel::domainConnecting() const { return state().domainConnecting; }
bool OnboardingConnectModel::domainConnected() const { return state().domainConnected; }
QString OnboardingConnectModel::domainError() const { return state().domainError.value_or(QString()); }

QVariantList OnboardingConnectModel::dnsRecords() const {
    if (!state().domainDnsRecords) return {};
    // The parser takes a single Json array, so the stored vector is put back into one.
    Json list = Json::array();
    for (const Json& r : *state().domainDnsRecords) list.push_back(r);
    return parseDnsRecords(list);
}

// Uses the same domain as setSenderLocalPart, so choosing a chip's local part yields exactly the
// address it shows.
QStringList OnboardingConnectModel::senderChips() const {
    const std::optional<QString> domain = suggestedSenderDomain();
    if (!domain) return {};
    QStringList chips;
    for (const QString& part : onboarding::senderLocalParts()) chips << part + u'@' + *domain;
    return chips;
}

QString OnboardingConnectModel::exampleAddress() const { return onboarding::exampleSenderAddress(); }

}  // namespace halvex
