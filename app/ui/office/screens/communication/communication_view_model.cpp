/*
 * Feeds the messages screen from streams of mails, patients, templates, letter dispatches and the
 * practice record. registryDependencies() gathers the streams and callbacks, and the constructor
 * subscribes to them. A delivery copies the current state, swaps in the new value and publishes
 * the copy through setState(). The lists the view shows are not stored but computed from that
 * state on each read, so whatever alters their input also emits listsChanged(). Loading ends once
 * the four base streams have each delivered or failed, and admin access follows from the lock
 * state and the permissions together.
 */
#include "ui/office/screens/communication/communication_view_model.h"

#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/entities/email_templates/email_template_defaults.h"
#include "data/services/backend/backend_client.h"
#include "data/services/messages/ai_text_helpers.h"
#include "data/services/messages/sent_email_status.h"
#include "data/services/office/messaging_switch.h"
#include "data/services/office/office_service.h"
#include "data/services/office/office_settings_writer.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/salutation/salutation_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"

namespace halvex {

QStringList CommunicationState::letterFilterList() const {
    QStringList out;
    // std::set iterates in sorted order, so the result does not show the order of selection:
    // choosing "open" and then "failed" gives ["failed", "open"].
    for (const QString& k : letterFilters) out << k;
    return out;
}

// Each service is asked for only when it is available; otherwise the members it would fill keep
// their defaults, and code using the callbacks has to test them first.
CommunicationViewModel::Dependencies CommunicationViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        d.templates = entities.observe<EmailTemplate>();
        d.sentEmails = entities.observe<SentEmail>();
        d.patients = entities.observe<Patient>();
        d.letterDispatches = entities.observe<LetterDispatch>();
        d.entities = &entities;
        d.backend = &entities.client();
        d.invokeFunction = functionInvokerFor(entities.client());
        // The captured pointer is used before the first suspension, and helper and description
        // live in the coroutine frame during the await. A capture read after co_await would depend
        // on the closure still existing.
        d.generateFooter = [client = &entities.client()](QString description) -> QCoro::Task<std::optional<QString>> {
            EmailFooterAiHelper helper(*client);
            co_return co_await helper.generateFooter(std::move(description));
        };
    }
    if (registry.isRegistered<OfficeService>()) d.office = registry.get<OfficeService>().observeOffice();
    if (registry.isRegistered<AppLockService>()) d.lockStates = registry.get<AppLockService>().observeState();
    if (registry.isReady<PermissionService>()) d.permissions = registry.get<PermissionService>().observe();
    d.messagingEnabled = MessagingSwitch::changes();
    d.refreshMessagingEnabled = [] {
        // The writer is looked up when the callback runs, not when the dependencies are built.
        auto writer = OfficeSettingsWriter::fromRegistry();
        if (!writer) return;
        // The writer is passed as a parameter, not captured: the closure is a temporary that dies
        // at the end of this statement, while the parameter lives in the coroutine frame and keeps
        // the writer alive across the await.
        [](std::shared_ptr<OfficeSettingsWriter> w) -> QCoro::Task<void> {
            try {
                // The result is dropped on purpose, because the value reaches the model through
                // the messagingEnabled stream.
                co_await w->getMessagingEnabled();
            } catch (const std::exception& e) {
                // Nobody awaits this task, so a failure would otherwise go unnoticed; the model
                // keeps the switch value it had.
                debugLog(u"❌ Failed to read messaging_enabled: "_qs + QString::fromUtf8(e.what()));
            }
        }(writer);
    };
    // Evaluated on each call, so a changed salutation applies to the next template that is opened.
    // While the service is not ready the answer is false.
    d.formalSalutation = [] {
        ServiceRegistry& r = ServiceRegistry::instance();
        return r.isReady<SalutationService>() && r.get<SalutationService>().current() == Salutation::formal;
    };
    d.mailSettings = MailAutomationModel::registryDependencies();
    d.openTemplate = [](QObject* context, QString title, QString text) {
        (void)pushRoute(context, routeTo(EmailTemplateDetailRouteArgs{.title = std::move(title), .defaultText = std::move(text)}));
    };
    d.openPage = [](QObject* context, RouteValue route) { (void)pushRoute(context, std::move(route)); };
    return d;
}

CommunicationViewModel::CommunicationViewModel(QObject* parent)
    : CommunicationViewModel(registryDependencies(), parent) {}

// The base class is initialised first, so deps.toast is read before deps is moved into m_deps. The
// rights start as none, which keeps the settings tab hidden until permissions arrive.
CommunicationViewModel::CommunicationViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<CommunicationState>(CommunicationState{}, deps.toast, parent),
      m_deps(std::move(deps)),
      m_rights(PermissionService::noRights()) {
    MailAutomationModel::Dependencies mail = m_deps.mailSettings;
    // Works on a copy of the settings' dependencies; without a toast service of their own, they
    // report through the one this model uses.
    if (!mail.toast) mail.toast = &toast();
    m_mailSettings = new MailAutomationModel(std::move(mail), this);
    listenTo(
        m_deps.templates,
        [this](const std::vector<EmailTemplate>& list) {
            // The flag has to be set before updateLoading(), which reads it.
            m_templatesLoaded = true;
            // Copying the state is cheap because its lists are shared pointers; only the list that
            // arrived is built anew.
            CommunicationState next = state();
            next.emailTemplates = CommunicationState::share(list);
            updateLoading(next);
            setState(std::move(next));
        },
        [this](const StreamError&) { baseStreamFailed(m_templatesLoaded, u"Laden der E-Mail-Vorlagen fehlgeschlagen."_qs); });
    listenTo(
        m_deps.sentEmails,
        [this](const std::vector<SentEmail>& list) {
            m_mailsLoaded = true;
            CommunicationState next = state();
            next.sentEmails = CommunicationState::share(list);
            updateLoading(next);
            setState(std::move(next));
            // Emitted after setState(), since a listener that reads the rows at once computes them
            // from state().
            Q_EMIT listsChanged();
        },
        [this](const StreamError&) { baseStreamFailed(m_mailsLoaded, u"Laden der versendeten E-Mails fehlgeschlagen."_qs); });
    listenTo(
        m_deps.patients,
        [this](const std::vector<Patient>& list) {
            m_patientsLoaded = true;
            // Deleted patients are dropped here once, so no index built from the state's patients
            // contains them.
            std::vector<Patient> live;
            live.reserve(list.size());
            for (const Patient& p : list)
                if (!p.deleted) live.push_back(p);
            CommunicationState next = state();
            next.patients = CommunicationState::share(std::move(live));
            updateLoading(next);
            setState(std::move(next));
            Q_EMIT listsChanged();
        },
        [this](const StreamError&) { baseStreamFailed(m_patientsLoaded, u"Laden der Patienten fehlgeschlagen."_qs); });
    listenTo(
        m_deps.office,
        [this](const std::optional<Office>& office) {
            m_officeLoaded = true;
            // The arriving record is handed over directly because state() still holds the previous
            // one at this point.
            syncFooterEditor(office);
            CommunicationState next = state();
            // A missing practice record is a valid delivery: office becomes null, yet the stream
            // counts as loaded and does not hold up the screen.
            next.office = office ? std::make_shared<const Office>(*office) : nullptr;
            updateLoading(next);
            setState(std::move(next));
        },
        [this](const StreamError&) { baseStreamFailed(m_officeLoaded, u"Laden der Praxis fehlgeschlagen."_qs); });
    listenTo(m_deps.lockStates, [this](const AppLockState& lock) {
        m_lock = lock;
        resolveAdmin();
    });
    listenTo(m_deps.permissions, [this](const OfficePermissions& rights) {
        m_rights = rights;
        // Rights may arrive before the lock state. They are then only stored, and the lock handler
        // evaluates them, so either order ends in the same result.
        if (m_lock) resolveAdmin();
    });
    listenTo(m_deps.messagingEnabled, [this](bool enabled) {
        // The stream replays its last value, so an unchanged one is dropped without a signal.
        if (enabled == m_messagingEnabled) return;
        m_messagingEnabled = enabled;
        Q_EMIT messagingEnabledChanged();
    });
    if (m_deps.refreshMessagingEnabled) m_deps.refreshMessagingEnabled();
    listenTo(
        m_deps.letterDispatches,
        [this](const std::vector<LetterDispatch>& list) {
            // Dispatches have no loaded flag: the screen does not wait for them, and a failure
            // only shows a toast.
            CommunicationState next = state();
            next.letterDispatches = CommunicationState::share(list);
            setState(std::move(next));
            Q_EMIT listsChanged();
        },
        errorToast(u"Laden der Briefe fehlgeschlagen."_qs));
    // The footer editor's text is left out because no list depends on it.
    for (TextController* search : {&m_letterSearch, &m_pendingMailSearch, &m_emailSearch})
        connect(search, &TextController::textChanged, this, &CommunicationViewModel::listsChanged);
    (void)loadReviewFeedback();
}

// The flag is held by a shared_ptr, so a holder of a copy can still read it after this object is
// gone.
CommunicationViewModel::~CommunicationViewModel() { *m_alive = false; }

void CommunicationViewModel::dispose() {
    *m_alive = false;
    // Cuts the searches' connections to this model, so later text changes no longer emit
    // listsChanged().
    for (TextController* c : {&m_letterSearch, &m_pendingMailSearch, &m_emailSearch}) c->disconnect(this);
    StateViewModel<CommunicationState>::dispose();
}

void CommunicationViewModel::updateLoading(CommunicationState& next) const {
    // Written into the pending copy so that the list and the flag change in one setState(). With
    // templates, mails and patients loaded but no practice record yet, isLoading stays true.
    next.isLoading = !(m_templatesLoaded && m_mailsLoaded && m_patientsLoaded && m_officeLoaded);
}

void CommunicationViewModel::baseStreamFailed(bool& loaded, const QString& message) {
    // loaded refers to one of the four flags. A failed stream counts as finished, or the screen
    // would stay in loading for good; the data held so far is kept.
    loaded = true;
    CommunicationState next = state();
    updateLoading(next);
    // Only isLoading can differ here. If the first of the four streams fails while three are
    // pending, it stays true and just the toast follows.
    if (next.isLoading != state().isLoading) setState(std::move(next));
    // Shown once the view is attached, and once for feeds over one source that fail together.
    errorToast(message)(StreamError{.message = message});
}

void CommunicationViewModel::resolveAdmin() {
    bool admin = false;
    // Needs a signed-in user, or local access with a chosen profile, and on top of that the
    // officeSettings right. Local access without a profile id stays non-admin whatever the rights
    // say.
    if (m_lock && (m_lock->authenticatedUser ||
                   (m_lock->activeAccessType == ActiveAccessType::localUser && m_lock->activeUserProfileId)))
        admin = m_rights.can(OfficePermission::officeSettings);
    if (admin == m_isAdmin) return;
    m_isAdmin = admin;
    Q_EMIT accessChanged();
}

// ---- Derived lists

std::vector<SentEmail> CommunicationViewModel::pendingMailApprovals() const {
    // The halvex:: prefix is needed: the bare name would find this member, which takes no
    // argument, and hide the free function.
    return halvex::pendingMailApprovals(*state().sentEmails);
}

std::vector<SentEmail> CommunicationViewModel::filteredPendingMailApprovals() const {
    return filterPendingMails(pendingMailApprovals(), indexPatients(*state().patients), m_pendingMailSearch.text());
}

std::vector<SentEmail> CommunicationViewModel::pendingLetters() const { return halvex::pendingLetters(*state().sentEmails); }

int CommunicationViewModel::failedEmailsCount() const { return failedListedEmailsCount(*state().sentEmails); }

std::vector<SentEmailListEntry> CommunicationViewModel::sentEmailEntries() const {
    // Sorting happens here, before filteredSentEmailEntries() applies the search text.
    return halvex::sentEmailEntries(*state().sentEmails, indexPatients(*state().patients), m_sort);
}

std::vector<SentEmailListEntry> CommunicationViewModel::filteredSentEmailEntries() const {
    return filterSentEmailEntries(sentEmailEntries(), m_emailSearch.text());
}

std::vector<LetterListEntry> CommunicationViewModel::letterEntries() const {
    return halvex::letterEntries(*state().sentEmails, *state().letterDispatches, indexPatients(*state().patients));
}

std::vector<LetterListEntry> CommunicationViewModel::filteredLetterEntries() const {
    return filterLetterEntries(letterEntries(), state().letterFilters, m_letterSearch.text());
}

// Builds a patient index on every call, so it suits a single mail; loops should build one index
// and use the free function.
QString CommunicationViewModel::letterPatientName(const SentEmail& mail) const {
    return halvex::letterPatientName(mail, indexPatients(*state().patients));
}

std::optional<SentEmail> CommunicationViewModel::mailById(qint64 id) const {
    // An id without a value equals no number, so a record lacking one is not found, not even for
    // id 0.
    for (const SentEmail& m : *state().sentEmails)
        if (m.id == id) return m;
    return std::nullopt;
}

// ---- Sort and filter

void CommunicationViewModel::sortSentEmails(const QString& column, bool ascending) {
    m_sort = SentEmailSort{.column = column, .ascending = ascending};
    // m_sort lies outside the state, so this signal is what tells the view about the new order.
    Q_EMIT listsChanged();
}

void CommunicationViewModel::toggleLetterFilter(const QString& key, bool selected) {
    CommunicationState next = state();
    // Repeating a call is harmless: the set holds a key once, and erasing an absent key does
    // nothing.
    if (selected)
        next.letterFilters.insert(key);
    else
        next.letterFilters.erase(key);
    setState(std::move(next));
    Q_EMIT listsChanged();
}

void CommunicationViewModel::toggleLetterFilterRow() {
    CommunicationState next = state();
    // Only the visibility of the filter row changes. Hiding it leaves the chosen filters in force,
    // so the lists stay the same and listsChanged() is not emitted.
    next.showLetterFilter = !next.showLetterFilter;
    setState(std::move(next));
}

}  // namespace halvex
