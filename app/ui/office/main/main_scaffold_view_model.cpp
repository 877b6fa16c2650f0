/*
 * Collects the streams of the main shell into one state and counts the badges from them. Most
 * events take the same path: the value goes into the calculator, then updateNavBadges copies the
 * calculator's results into the state. Lock state and permissions also pass through
 * setAccessState, which decides whether the tab body has to be built again. That decision rests on
 * the active tab reported by notifyActiveTab and on whether the first person's arrival is still
 * under way.
 */
#include "ui/office/main/main_scaffold_view_model.h"

namespace halvex {

namespace {

// Built on first use, so it can be set from anywhere without regard to the order of static
// initialisation. The reference lets setSourcesFactory assign to it.
MainScaffoldViewModel::SourcesFactory& sourcesFactory() {
    static MainScaffoldViewModel::SourcesFactory f;
    return f;
}

// The routes of the tab pages: the visible items', then the services catalogue's.
QStringList tabRoutes(const std::vector<MainNavItem>& items) {
    QStringList out;
    for (const MainNavItem& i : items) out << i.route;
    // The services page is no visible item but still has a tab index, the one right after the last
    // item: 8 with eight items, 4 with four.
    out << u"LeistungenRoute"_qs;
    return out;
}

// The role's name and the visible items' type names.
QString routerKey(const MainScaffoldState& s) {
    // The role stands in front because two roles can see the same items: admin and receptionist
    // both have all eight by default, yet their keys must differ.
    QStringList parts{s.userRoleName()};
    for (const MainNavItem& i : mainNavItemsForRole(s.userRole, s.permissions)) parts << mainNavItemTypeName(i.type);
    return parts.join(u'-');
}

// Whoever uses the device, when known (a signed-in account or a local user, with a role): the access and
// the profile; empty while nobody is known.
QString personOf(const AppLockState& lock) {
    const bool who = lock.authenticatedUser ||
                     (lock.activeAccessType == ActiveAccessType::localUser && lock.activeUserProfileId);
    if (!who || !lock.effectiveRole) return {};
    // Missing ids become 0, so a local user with profile 7 and no account gives a key ending in
    // ":7:0". The text is only compared, never taken apart.
    return u"%1:%2:%3"_qs.arg(int(lock.activeAccessType))
        .arg(lock.activeUserProfileId.value_or(0))
        .arg(lock.authenticatedUser ? lock.authenticatedUser->id : 0);
}

}  // namespace

QString MainScaffoldState::userRoleName() const {
    switch (userRole) {
        case UserRole::admin:
            return u"admin"_qs;
        case UserRole::therapist:
            return u"therapist"_qs;
        case UserRole::receptionist:
            return u"receptionist"_qs;
    }
    return {};
}

MainScaffoldViewModel::MainScaffoldViewModel(QObject* parent)
    : MainScaffoldViewModel(sourcesFactory() ? sourcesFactory()() : createRegistryMainScaffoldSources(), nullptr,
                            parent) {}

// The calculator is built from m_sources, not from the parameter, which has been moved from by
// then. This needs m_sources declared before m_calc in the class.
MainScaffoldViewModel::MainScaffoldViewModel(std::unique_ptr<MainScaffoldSources> sources, ToastService* toast,
                                             QObject* parent)
    : StateViewModel<MainScaffoldState>(MainScaffoldState{}, toast, parent),
      m_sources(std::move(sources)),
      m_calc(m_sources->badgeRules()) {
    subscribe();
}

MainScaffoldViewModel::~MainScaffoldViewModel() {
    // The class name makes plain that this class's own dispose runs, as virtual calls in a
    // destructor do not reach a subclass. The check keeps it from running twice.
    if (!isDisposed()) MainScaffoldViewModel::dispose();
}

// Only view models made afterwards use the new factory; an empty function brings the registry's
// sources back.
void MainScaffoldViewModel::setSourcesFactory(SourcesFactory factory) { sourcesFactory() = std::move(factory); }

void MainScaffoldViewModel::dispose() {
    // The listeners on the value holders first, then the stream subscriptions.
    m_holders.clear();
    StateViewModelBase::dispose();
}

void MainScaffoldViewModel::subscribe() {
    MainScaffoldSources& s = *m_sources;
    listenTo(s.connectivity(), [this](bool online) {
        MainScaffoldState next = state();
        next.online = online;
        setState(std::move(next));
    });
    listenTo(s.lockState(), [this](const AppLockState& lock) {
        MainScaffoldState next = state();
        // A lock state without a role falls back to admin, which is also the starting value, so
        // such an event at the start leaves the router key as it was.
        next.userRole = lock.effectiveRole.value_or(UserRole::admin);
        next.currentAccessNeedsPinSetup = lock.currentAccessNeedsPinSetup;
        m_missingPinMessage = lock.missingCurrentAccessPinMessage;
        // Another person than the first one known ends the first arrival, whether their rights came or not.
        const QString person = personOf(lock);
        if (!person.isEmpty()) {
            // This has to come before setAccessState, which reads m_forNobody. If A was named
            // first and B follows, a changed key then counts a build even if the active tab keeps
            // its place. A lock state that names nobody leaves the first person remembered.
            if (!m_firstPerson.isEmpty() && person != m_firstPerson) m_forNobody = false;
            if (m_firstPerson.isEmpty()) m_firstPerson = person;
        }
        setAccessState(std::move(next), !person.isEmpty(), false);
        m_calc.setCurrentAccessNeedsPinSetup(lock.currentAccessNeedsPinSetup);
        // What counts as red depends on the clock, so it is counted again with the time of this
        // event and not with that of the last appointments.
        m_calc.recountCalendarRed(m_sources->now());
        updateNavBadges();
    });
    listenTo(s.permissions(), [this](const std::optional<OfficePermissions>& p) {
        MainScaffoldState next = state();
        next.permissions = p;
        setAccessState(std::move(next), m_personKnown, true);
        m_calc.setPermissions(p);
        updateNavBadges();
    });
    // The inner lambda holds its own copy of apply, since this helper is gone by the time events
    // arrive. The badges are read after apply, or they would lag one event behind.
    const auto feed = [this](auto stream, auto apply) {
        listenTo(stream, [this, apply](const auto& value) {
            apply(value);
            updateNavBadges();
        });
    };
    feed(s.invoices(), [this](const std::vector<Invoice>& v) { m_calc.setInvoices(v); });
    feed(s.patients(), [this](const std::vector<Patient>& v) { m_calc.setPatients(v); });
    feed(s.patientSignatures(), [this](const std::vector<PatientSignature>& v) { m_calc.setPatientSignatures(v); });
    feed(s.sentEmails(), [this](const std::vector<SentEmail>& v) { m_calc.setSentEmails(v); });
    feed(s.bankTransactions(), [this](const std::vector<BankTransaction>& v) { m_calc.setBankTransactions(v); });
    feed(s.office(), [this](const std::optional<Office>& o) {
        m_calc.setOffice(o);
        // The calculator works out both flags from the office; the state is replaced here only if
        // one differs. The badge update that follows starts from that state and so keeps them.
        if (m_calc.roomManagementEnabled() != state().roomManagementEnabled ||
            m_calc.appointmentRequestsEnabled() != state().appointmentRequestsEnabled) {
            MainScaffoldState next = state();
            next.roomManagementEnabled = m_calc.roomManagementEnabled();
            next.appointmentRequestsEnabled = m_calc.appointmentRequestsEnabled();
            setState(std::move(next));
        }
    });
    feed(s.appointments(),
         [this](const std::vector<AppointmentWithDetails>& v) { m_calc.setAppointments(v, m_sources->now()); });
    // Only the number of entries matters, and as they come as a set, an id is counted once.
    feed(s.matchedWaitlistEntryIds(),
         [this](const QSet<qint64>& ids) { m_calc.setMatchedWaitlistEntries(int(ids.size())); });
    feed(s.therapists(), [this](const std::vector<TherapistWithDetails>& v) { m_calc.setTherapists(v); });
    feed(s.treatments(), [this](const std::vector<Treatment>& v) { m_calc.setTreatments(v); });
    feed(s.serviceBlocks(), [this](const std::vector<HeilpraktikerServiceBlock>& v) { m_calc.setServiceBlocks(v); });

    // The value holders: their listeners end first on dispose.
    const auto hold = [this](Stream<bool> stream, std::function<void(bool)> apply) {
        m_holders.push_back(stream.listen(this, [this, apply](bool v) {
            // These subscriptions are held in m_holders and not through listenTo, so the handler
            // checks for itself that the view model is still in use.
            if (isDisposed()) return;
            apply(v);
            updateNavBadges();
        }));
    };
    // The listener is in place before the read is started, so its outcome cannot be missed.
    hold(s.messagingEnabled(), [this](bool v) { m_calc.setMessagingEnabled(v); });
    s.refreshMessagingEnabled();
    s.ensureDeviceRegistryStarted();
    hold(s.baseLoadDone(), [this](bool v) { m_calc.setBaseLoadDone(v); });
    hold(s.onboardingSaving(), [this](bool v) { m_calc.setOnboardingSaving(v); });
}

void MainScaffoldViewModel::setAccessState(MainScaffoldState next, bool personKnown, bool rights) {
    const auto itemsBefore = items();
    // tabRouterKey() and items() read the current state, so both comparisons must be done before
    // setState below.
    const bool keyChanged = routerKey(next) != tabRouterKey();
    if (keyChanged) {
        const QStringList before = tabRoutes(itemsBefore);
        const QStringList after = tabRoutes(mainNavItemsForRole(next.userRole, next.permissions));
        // The same route at the same index is needed. Going from eight items to four, index 2
        // stays Therapeuten, but index 3 turns from Abrechnung into Profil and forces a build.
        // With −1, before the view has reported a tab, nothing counts as staying.
        const bool activeStays = m_activeIndex >= 0 && m_activeIndex < before.size() &&
                                 m_activeIndex < after.size() && before[m_activeIndex] == after[m_activeIndex];
        if (!m_forNobody || !activeStays) ++m_tabBodyBuild;
    }
    // The person's arrival ends with the rights resolved for them (they follow the lock state).
    if (personKnown && rights) m_forNobody = false;
    m_personKnown = personKnown;
    setState(std::move(next));
}

void MainScaffoldViewModel::updateNavBadges() {
    MainScaffoldState next = state();
    next.navBadges = m_calc.badges();
    next.heldAppointmentMailsCount = m_calc.heldMailCount();
    setState(std::move(next));
}

void MainScaffoldViewModel::lockDevice() {
    // Locking without a PIN is refused with the message of the latest lock state, or the built-in
    // text if none has come.
    if (state().currentAccessNeedsPinSetup) {
        toast().logWarning(context(), m_missingPinMessage);
        return;
    }
    m_sources->lock();
}

void MainScaffoldViewModel::sessionStarted() {
    if (isDisposed()) return;
    m_sources->refreshMessagingEnabled();
    m_sources->ensureDeviceRegistryStarted();
}

void MainScaffoldViewModel::notifyActiveTab(int index) {
    // Stored before the range check, because the services page lies behind the items. With eight
    // items, index 8 keeps the old title but is still remembered for setAccessState.
    m_activeIndex = index;
    const auto visible = items();
    if (index < 0 || index >= int(visible.size())) return;
    m_rootMenuTitle = visible[std::size_t(index)].label;
    m_sources->setRootMenuTitle(m_rootMenuTitle);
    Q_EMIT rootMenuTitleChanged();
}

QVariantList MainScaffoldViewModel::itemsVariant() const {
    QVariantList out;
    // Built from the same list that notifyActiveTab looks in, so a position here is the index to
    // report there.
    for (const MainNavItem& i : items())
        out.push_back(QVariantMap{{u"type"_qs, mainNavItemTypeName(i.type)},
                                  {u"label"_qs, i.label},
                                  {u"icon"_qs, i.icon},
                                  {u"rounded"_qs, i.rounded},
                                  {u"mirrored"_qs, i.mirrored},
                                  {u"route"_qs, i.route}});
    return out;
}

QString MainScaffoldViewModel::tabRouterKey() const { return routerKey(state()); }

}  // namespace halvex
