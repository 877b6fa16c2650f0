// The wizard's steps from the start mode to the team answer, the PIN and the summary: the start mode
// with the demo practice and the way to the sign-in, the practice data with the address lookup, the
// option setters, the PIN message and the summary rows.
#include "ui/office/screens/onboarding/onboarding_view_model.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_exception.h"
#include "ui/office/screens/onboarding/onboarding_step_rules.h"
#include "ui/shared/main/onboarding_overlay_model.h"

#include <QVariantMap>

#include <algorithm>

namespace halvex {

namespace {

// Scans the enum's table for an entry whose `name` equals the text exactly; the stored form and
// the label are not looked at. In the OnboardingStep table "bankConnect" would give a member, its
// label "Bank" nullopt.
template <TabledEnum E>
std::optional<E> memberNamed(const QString& name) {
    for (const auto& e : EnumTable<E>::entries)
        if (e.name == name) return e.member;
    return std::nullopt;
}

}  // namespace

// ---- Start mode

void OnboardingViewModel::advanceStartMode() { auto task = advanceStartModeTask(); }

// Own practice: store the mode and go one step on. Demo: store the mode, seed, then end the
// wizard, whether or not the seeding worked.
QCoro::Task<void> OnboardingViewModel::advanceStartModeTask() {
    const std::optional<StartMode> mode = state().startMode;
    // `saving` stays true while the seeding is suspended, so a second press in that time ends here
    // and cannot seed twice.
    if (!mode || state().saving || m_finishing) co_return;
    if (m_deps.updateStartMode) m_deps.updateStartMode(startModeText(*mode));
    if (*mode != StartMode::demo) {
        next();
        co_return;
    }
    {
        OnboardingState s = state();
        s.saving = true;
        setState(std::move(s));
    }
    // The view model can be destroyed while the seeding is suspended. After the co_await its
    // members may be touched only once `self` has been tested, which is also why the overlay is
    // held in a local.
    OwnerGuard<OnboardingViewModel> self(this);
    // The practice gains therapists while it is seeded: the overlay keeps this run meanwhile.
    QPointer<OnboardingOverlayModel> overlay = m_consentOwner;
    if (overlay) overlay->holdScreen();
    try {
        // A missing seeder takes the same path as a failing one: it is logged below and the run
        // still ends.
        if (!m_deps.seedDemo) throw std::runtime_error("Keine Demo-Daten verfügbar.");
        co_await m_deps.seedDemo();
    } catch (...) {
        debugLog(u"⚠️ Demo-Daten konnten nicht angelegt werden: "_qs + failureMessage(std::current_exception()));
    }
    if (self && !isDisposed()) {
        // The state is read afresh after the wait, so changes made during the seeding are not
        // overwritten by an older copy.
        OnboardingState s = state();
        s.saving = false;
        setState(std::move(s));
        finish();
    }
    // Stands outside the `self` test so that the hold taken above is given back even when the view
    // model is gone.
    if (overlay) overlay->releaseScreen();
}

// An unset callback and a throwing one both count as "no".
bool OnboardingViewModel::showLoginOption() const {
    try {
        return m_deps.showLoginOption && m_deps.showLoginOption();
    } catch (...) {
        return false;
    }
}

// Ends the run only from the privacy step onwards; before that it jumps to the privacy step, and a
// second call from there finishes.
void OnboardingViewModel::continueToLogin() {
    const auto& steps = state().steps;
    const auto it = std::find(steps.begin(), steps.end(), OnboardingStep::privacy);
    // Without a privacy step the index is -1, so the comparison below holds even at index 0 and
    // the run ends at once.
    const int privacy = it == steps.end() ? -1 : int(it - steps.begin());
    if (state().currentIndex >= privacy) {
        finish();
        return;
    }
    setCurrentIndex(privacy);
}

// ---- Practice data and the address lookup

void OnboardingViewModel::wireAddress() {
    // The lambdas keep this bare pointer, so the service has to live as long as the connections
    // made here.
    AddressService* address = m_deps.address;
    if (!address) return;
    connect(m_zip, &TextController::textChanged, this, [this, address] { address->setPostalCodeInput(m_zip->text()); });
    connect(m_street, &TextController::textChanged, this,
            [this, address] { address->setStreetQueryInput(m_street->text()); });
    m_localitySub = address->localityResults().listen(this, [this](const QList<Locality>& localities) {
        if (isDisposed()) return;
        // The city is filled in only while it is still empty when the answer arrives.
        if (localities.size() == 1 && m_city->text().trimmed().isEmpty()) selectLocality(localities.front());
        else notifyStateChanged();
    });
    m_streetSub = address->streetResults().listen(this, [this](const QList<Street>& streets) {
        if (isDisposed()) return;
        // The first street of each name is kept, in the order of the answer. pickStreetName relies
        // on this, since it finds a street by name alone.
        std::vector<Street> kept;
        for (const Street& street : streets)
            if (std::none_of(kept.begin(), kept.end(), [&](const Street& k) { return k.name == street.name; }))
                kept.push_back(street);
        m_streetSuggestions = std::move(kept);
        notifyStateChanged();
    });
}

void OnboardingViewModel::selectLocality(const Locality& locality) {
    // The service gets its own shared copy, independent of the result list that `locality` may
    // refer into.
    if (m_deps.address) m_deps.address->setSelectedLocalityObject(std::make_shared<const Locality>(locality));
    m_zip->setText(locality.postalCode);
    m_city->setText(locality.name);
    notifyStateChanged();
}

void OnboardingViewModel::selectStreet(const Street& street) {
    m_street->setText(street.name);
    m_streetSuggestions.clear();
    notifyStateChanged();
    // Typing goes on in "Nr." once the street field has taken the name.
    m_houseNumberFocusRequest->request(FocusRequest::AfterFrame);
}

void OnboardingViewModel::pickStreetName(const QString& name) {
    const auto it = std::find_if(m_streetSuggestions.begin(), m_streetSuggestions.end(),
                                 [&](const Street& s) { return s.name == name; });
    // Passes a copy because selectStreet empties the list the iterator points into.
    if (it != m_streetSuggestions.end()) selectStreet(Street(*it));
}

QStringList OnboardingViewModel::streetSuggestionNames() const {
    QStringList names;
    for (const Street& s : m_streetSuggestions) names << s.name;
    return names;
}

// ---- Practice options

void OnboardingViewModel::setSalutation(Salutation salutation) {
    OnboardingState s = state();
    s.salutation = salutation;
    // The salutation has a default, so this flag is what tells an answer given in this run from
    // the preset value; the summary shows its row only when it is set.
    s.salutationChosen = true;
    setState(std::move(s));
}

// A name that matches no choice leaves the state as it is, flag included.
void OnboardingViewModel::setSalutationName(const QString& name) {
    if (name == u"formal") setSalutation(Salutation::formal);
    else if (name == u"informal") setSalutation(Salutation::informal);
}

void OnboardingViewModel::setBilling(BillingChoice billing) {
    OnboardingState s = state();
    s.billing = billing;
    setState(std::move(s));
}

void OnboardingViewModel::setBillingName(const QString& name) {
    if (name == u"both") setBilling(BillingChoice::both);
    else if (name == u"privateOnly") setBilling(BillingChoice::privateOnly);
    else if (name == u"statutoryOnly") setBilling(BillingChoice::statutoryOnly);
}

void OnboardingViewModel::setDurationPreset(AppointmentDurationPreset preset) {
    OnboardingState s = state();
    s.durationPreset = preset;
    setState(std::move(s));
}

void OnboardingViewModel::setDurationPresetName(const QString& name) {
    if (const std::optional<AppointmentDurationPreset> p = memberNamed<AppointmentDurationPreset>(name))
        setDurationPreset(*p);
}

void OnboardingViewModel::setSlotMinutes(int minutes) {
    OnboardingState s = state();
    s.slotMinutes = minutes;
    setState(std::move(s));
}

void OnboardingViewModel::setTeam(TeamChoice team) {
    OnboardingState s = state();
    s.team = team;
    setState(std::move(s));
}

void OnboardingViewModel::setTeamName(const QString& name) {
    if (name == u"solo") setTeam(TeamChoice::solo);
    else if (name == u"team") setTeam(TeamChoice::team);
}

// Stored apart from the solo or team answer, so switching to solo and back keeps the number.
void OnboardingViewModel::setTeamCount(int count) {
    OnboardingState s = state();
    s.teamCount = count;
    setState(std::move(s));
}

// ---- PIN and summary

int OnboardingViewModel::pinLength() const {
    // Asked on each call, so a changed length applies at once. A missing callback or a value of 0
    // or less gives 6.
    if (!m_deps.pinLength) return 6;
    const int length = m_deps.pinLength();
    return length > 0 ? length : 6;
}

std::optional<QString> OnboardingViewModel::pinIssue() const { return onboarding::pinIssue(pinInputs()); }

QVariantList OnboardingViewModel::summaryRowList() const {
    QVariantList rows;
    // The practice name comes from the text field because the state does not hold it.
    for (const onboarding::SummaryRow& r : onboarding::summaryRows(state(), m_practiceName->text()))
        rows << QVariantMap{{u"key"_qs, r.key}, {u"label"_qs, r.label}, {u"value"_qs, r.value}};
    return rows;
}

// ---- Therapist role and gender names (the views pass the members' names)

void OnboardingViewModel::toggleFormRoleName(const QString& name) {
    if (const std::optional<TherapistRole> r = memberNamed<TherapistRole>(name)) toggleFormRole(*r);
}

void OnboardingViewModel::setFormGenderName(const QString& name) {
    if (const std::optional<GenderType> g = memberNamed<GenderType>(name)) setFormGender(*g);
}

}  // namespace halvex
