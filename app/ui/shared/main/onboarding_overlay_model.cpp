/*
 * Works out which onboarding steps a practice still needs, and marks a practice that already has
 * therapists as set up. The office, therapist, base-load and sign-in streams each update their
 * part of the state and then emit changed(). A therapist list from the stream alone does not
 * settle whether a practice has none: where the source offers a direct read of the device's
 * therapists, that read must also have finished for the current office. Reads and writes run as
 * coroutines that may outlast the object or the practice, so their results are checked against the
 * present state before they are used.
 */
#include "ui/shared/main/onboarding_overlay_model.h"

#include "core/owner_guard.h"
#include "data/services/demo_data/demo_data_seeder.h"

#include "data/services/universal/subscription_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/office/office_settings_writer.h"
#include "data/services/privacy_consent/privacy_consent_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/main/app_values.h"
#include "ui/shared/navigation/app_router.h"

#include <QPointer>

#include <algorithm>
#include <QTimer>

namespace halvex {

namespace {

// A service that is not registered leaves its entry empty, and the constructor tests each stream
// before it subscribes.
OnboardingOverlayModel::Sources registrySources() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    OnboardingOverlayModel::Sources s;
    if (registry.isRegistered<BackendClient>()) {
        BackendClient* backend = &registry.get<BackendClient>();
        s.authenticated = [backend] { return backend->auth().currentSession().has_value(); };
        s.authEvents = backend->auth().onAuthStateChange();
    }
    if (registry.isRegistered<db::OfficeDao>()) s.office = registry.get<db::OfficeDao>().watchOffice();
    if (registry.isRegistered<TherapistService>())
        s.therapists = registry.get<TherapistService>().observeTherapistsWithDetails();
    if (registry.isRegistered<db::TherapistDao>()) {
        const db::TherapistDao* dao = &registry.get<db::TherapistDao>();
        s.holdsTherapists = [dao](qint64 officeId) -> QCoro::Task<bool> {
            const std::vector<Therapist> all = co_await dao->getAll();
            co_return std::any_of(all.begin(), all.end(), [officeId](const Therapist& t) { return t.officeId == officeId; });
        };
    }
    if (registry.isRegistered<SubscriptionService>()) {
        const SubscriptionService* sync = &registry.get<SubscriptionService>();
        s.baseLoadDone = [sync] { return sync->baseLoadDone(); };
        s.baseLoadChanges = sync->baseLoadDoneChanges();
    }
    if (registry.isRegistered<PrivacyConsentService>()) {
        // Looks the service up at each call instead of keeping a pointer, so it answers false if
        // the service is no longer registered.
        s.needsPrivacy = [] {
            ServiceRegistry& r = ServiceRegistry::instance();
            return r.isRegistered<PrivacyConsentService>() && r.get<PrivacyConsentService>().needsOnboarding();
        };
        s.acceptPrivacy = []() -> QCoro::Task<void> {
            ServiceRegistry& r = ServiceRegistry::instance();
            if (r.isRegistered<PrivacyConsentService>()) co_await r.get<PrivacyConsentService>().markAccepted();
        };
    }
    s.markOnboardingCompleted = &OnboardingOverlayModel::markOnboardingCompleted;
    s.openCalendar = [] {
        if (AppRouter* router = AppRouter::shared()) router->navigate(routeNamed(route_names::kCalendar));
    };
    return s;
}

}  // namespace

QCoro::Task<void> OnboardingOverlayModel::markOnboardingCompleted(Office office) {
    // The shared pointer lives in the coroutine's frame and keeps the writer alive until the write
    // has finished.
    const std::shared_ptr<OfficeSettingsWriter> writer = OfficeSettingsWriter::fromRegistry();
    if (!office.id || !writer) {
        debugLog(u"⚠️ Onboarding-Abschluss ohne Praxis nicht gespeichert."_qs);
        co_return;
    }
    co_await writer->markOnboardingCompleted(*office.id);
}

OnboardingOverlayModel::OnboardingOverlayModel(QObject* parent) : OnboardingOverlayModel(registrySources(), parent) {}

OnboardingOverlayModel::OnboardingOverlayModel(Sources sources, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)) {
    m_restart = connect(&AppValues::instance(), &AppValues::onboardingRestartRequestChanged, this,
                        [this] { handleRestartRequest(); });
    checkPrivacy();
    if (m_sources.baseLoadDone) {
        // Set before the office stream is listened to. With no office yet no read starts here;
        // takeOffice() starts it when the office arrives.
        setBaseLoadDone(m_sources.baseLoadDone());
        if (m_sources.baseLoadChanges)
            m_baseLoadSub = m_sources.baseLoadChanges->listen(this, [this](bool done) {
                setBaseLoadDone(done);
                Q_EMIT changed();
                maybeMarkAlreadySetUp();
            });
    }
    if (m_sources.office)
        m_officeSub = m_sources.office->listen(this, [this](const std::optional<Office>& office) {
            takeOffice(office);
            Q_EMIT changed();
            maybeMarkAlreadySetUp();
        });
    if (m_sources.therapists)
        m_therapistSub = m_sources.therapists->listen(this, [this](const std::vector<TherapistWithDetails>& list) {
            m_therapistsLoaded = true;
            m_therapistOffices.clear();
            for (const TherapistWithDetails& t : list) m_therapistOffices.push_back(t.therapist.officeId);
            // A delivered list outranks the earlier read, so that finding is dropped. The practice
            // still counts as checked, so therapistsKnown() does not fall back to false.
            m_checkFoundTherapists = false;
            Q_EMIT changed();
            maybeMarkAlreadySetUp();
        });
    if (m_sources.authEvents)
        m_authSub = m_sources.authEvents->listen(this, [this](const AuthState& state) {
            // A new sign-in lifts an earlier dismissal.
            if (state.event == AuthEvent::SignedIn) m_dismissed = false;
            Q_EMIT changed();
        });
}

// Cut while the members still exist; the base class would drop the connection only after they are
// destroyed.
OnboardingOverlayModel::~OnboardingOverlayModel() { disconnect(m_restart); }

// True only when every fact is in: while the base load runs or the therapists are not yet known
// the answer is no, so a practice still loading is not taken for an empty one.
bool OnboardingOverlayModel::setupNeeded() const {
    return authenticated() && m_office && !m_office->onboardingCompletedAt && m_baseLoadDone && therapistsKnown() &&
           !hasTherapists();
}

bool OnboardingOverlayModel::therapistsKnown() const {
    // The officeId() test matters because two empty optionals compare equal: without it, no office
    // and no check would pass as checked.
    return m_therapistsLoaded && (!m_sources.holdsTherapists || (officeId() && m_therapistsCheckedFor == officeId()));
}

bool OnboardingOverlayModel::hasTherapists() const {
    const std::optional<qint64> id = officeId();
    if (!id) return false;
    // The stream's list can still be the emptied cache's, of the practice before: only this one's count.
    if (std::find(m_therapistOffices.begin(), m_therapistOffices.end(), *id) != m_therapistOffices.end()) return true;
    return m_checkFoundTherapists && m_therapistsCheckedFor == id;
}

// Compares ids, so a new version of the same office replaces the old one without a new check. On a
// change from 5 to 7 the findings for 5 are cleared and a read of 5 still running is outdated by
// the new generation. The first office, with none before it, has nothing to clear.
void OnboardingOverlayModel::takeOffice(const std::optional<Office>& office) {
    const std::optional<qint64> before = officeId();
    m_office = office;
    const std::optional<qint64> now = officeId();
    if (now == before) return;
    if (before) {
        // The cache was emptied or holds another practice now (the list's therapists name their own).
        m_therapistsCheckedFor.reset();
        m_checkFoundTherapists = false;
        m_markedFor.reset();
        ++m_checkGeneration;
    }
    // The read needs both an office and a finished base load, and whichever comes second starts
    // it: here the office, in setBaseLoadDone() the load.
    if (now && m_baseLoadDone) checkTherapists();
}

void OnboardingOverlayModel::setBaseLoadDone(bool done) {
    const bool started = done && !m_baseLoadDone;
    m_baseLoadDone = done;
    // A load that begins again or has just ended makes the earlier finding stale. A repeated true
    // changes nothing, so it neither clears the answer nor reads again.
    if (!done || started) {
        m_therapistsCheckedFor.reset();
        m_checkFoundTherapists = false;
        ++m_checkGeneration;
    }
    if (started) checkTherapists();
}

void OnboardingOverlayModel::checkTherapists() {
    const std::optional<qint64> id = officeId();
    if (!m_sources.holdsTherapists || !m_baseLoadDone || !id) return;
    // Each read takes a new number, so only the latest may store its result. If read 3 answers
    // after read 4 has started, it is discarded.
    const int generation = ++m_checkGeneration;
    // The coroutine can outlast this call and the lambda object, so it captures nothing and gets
    // everything as parameters, which live in its frame. Taking read by value also keeps that
    // function's own captures alive during the wait.
    auto check = [](OwnerGuard<OnboardingOverlayModel> self, std::function<QCoro::Task<bool>(qint64)> read,
                    qint64 officeId, int generation) -> QCoro::Task<void> {
        // Stays false when the read fails. The practice is then still recorded as checked, and
        // therapists can show up only through the stream's list.
        bool holds = false;
        try {
            holds = co_await read(officeId);
        } catch (const std::exception& e) {
            debugLog(u"⚠️ Therapeuten des Geräts nicht lesbar: "_qs + QString::fromUtf8(e.what()));
        }
        // An answer for a practice that is no longer the current one, or for a load before, tells nothing.
        if (!self || generation != self->m_checkGeneration || !self->m_baseLoadDone || self->officeId() != officeId)
            co_return;
        self->m_therapistsCheckedFor = officeId;
        // The stream follows with the loaded list; until then the read is the newer word.
        self->m_checkFoundTherapists = holds;
        Q_EMIT self->changed();
        self->maybeMarkAlreadySetUp();
    };
    auto t = check(QPointer<OnboardingOverlayModel>(this), m_sources.holdsTherapists, *id, generation);
}

// The key changes whenever one of the three values does. With the welcome and the privacy step due
// but no setup it is "onboarding-true-true-false".
QString OnboardingOverlayModel::navigatorKey() const {
    auto b = [](bool v) { return v ? u"true"_qs : u"false"_qs; };
    const ScreenValues v = screenValues();
    return u"onboarding-"_qs + b(v.showWelcome) + u'-' + b(v.privacyNeeded) + u'-' + b(v.setupNeeded);
}

void OnboardingOverlayModel::checkPrivacy() {
    const bool needed = m_sources.needsPrivacy ? m_sources.needsPrivacy() : false;
    if (needed == m_privacyNeeded) return;
    m_privacyNeeded = needed;
    Q_EMIT changed();
}

// Called after each office, therapist or base-load event, so it has to bear repeated calls. A
// requested restart also blocks it, or a practice with therapists would be marked while the user
// goes through the steps again.
void OnboardingOverlayModel::maybeMarkAlreadySetUp() {
    // While the wizard's answers are saved, their own last step marks the practice (only once its data
    // are stored).
    if (m_restartRequested || AppValues::instance().onboardingResetInProgress() ||
        AppValues::instance().onboardingPersistenceRunning())
        return;
    if (!authenticated() || !m_office || !m_office->id || m_office->onboardingCompletedAt || !hasTherapists()) return;
    if (m_markedFor == m_office->id) return;
    // Set before the write starts, so events that arrive while it runs do not start a second one.
    // takeOffice() clears it when the practice changes.
    m_markedFor = m_office->id;
    if (!m_sources.markOnboardingCompleted) return;
    // Not awaited; a failure is ignored (tried again by the next overlay).
    auto task = [](std::function<QCoro::Task<void>(Office)> mark, Office office) -> QCoro::Task<void> {
        try {
            co_await mark(std::move(office));
        } catch (const std::exception& e) {
            debugLog(u"⚠️ Praxis konnte nicht als eingerichtet markiert werden: "_qs + QString::fromUtf8(e.what()));
        }
    };
    auto t = task(m_sources.markOnboardingCompleted, *m_office);
}

void OnboardingOverlayModel::done() {
    if (setupNeeded()) m_dismissed = true;
    m_welcomeDone = true;
    // A restart sets this flag whatever the source says. It is cleared here and then taken from
    // the source by checkPrivacy(), which emits changed() once more if consent is still needed.
    m_privacyNeeded = false;
    Q_EMIT changed();
    checkPrivacy();
    // The demo seeder's flag (or the shell's own) opens the calendar once.
    bool seeded = AppValues::instance().takeDemoSeeded();
    // Both flags are read and cleared even when the first is already set, so neither is left to
    // open the calendar at a later call.
    if (DemoDataSeeder::demoJustSeeded()) {
        DemoDataSeeder::setDemoJustSeeded(false);
        seeded = true;
    }
    if (seeded && m_sources.openCalendar) m_sources.openCalendar();
}

// Reports the result of storeAcceptance(). A failure is logged and shown even if the model is gone
// by then; privacyAccepted() needs the model alive and the screen unchanged during the save.
void OnboardingOverlayModel::acceptPrivacy() {
    if (m_savingPrivacy) return;
    auto run = [](OwnerGuard<OnboardingOverlayModel> self) -> QCoro::Task<void> {
        const Acceptance a = co_await self->storeAcceptance();
        if (a.error) {
            debugLog(u"❌ Datenschutz-Zustimmung fehlgeschlagen: "_qs + failureMessage(a.error));
            ToastService::shared().logError(nullptr, u"Die Zustimmung konnte nicht gespeichert werden."_qs);
        } else if (self && a.screenKept) {
            Q_EMIT self->privacyAccepted();
        }
    };
    auto t = run(QPointer<OnboardingOverlayModel>(this));
}

void OnboardingOverlayModel::holdScreen() {
    // While a save runs, storeAcceptance() has already recorded the screen in the same member, and
    // a hold must not overwrite it. A second hold likewise keeps the first one's screen.
    if (m_holding || m_savingPrivacy) return;
    m_screenWhileSaving = currentScreen();
    m_holding = true;
}

void OnboardingOverlayModel::releaseScreen() {
    if (!m_holding) return;
    m_holding = false;
    Q_EMIT changed();
}

QCoro::Task<OnboardingOverlayModel::Acceptance> OnboardingOverlayModel::storeAcceptance() {
    Acceptance result;
    // A second caller gets an error at once instead of waiting for the running save.
    if (m_savingPrivacy) {
        result.error = std::make_exception_ptr(std::runtime_error("Die Zustimmung wird bereits gespeichert."));
        co_return result;
    }
    // Recorded before the saving flag is set and changed() goes out, so it is the screen on which
    // consent was given.
    m_screenWhileSaving = currentScreen();
    m_savingPrivacy = true;
    Q_EMIT changed();
    OwnerGuard<OnboardingOverlayModel> self(this);
    // A copy in the coroutine's frame, because m_sources goes with the object while the call may
    // still be waiting.
    std::function<QCoro::Task<void>()> accept = m_sources.acceptPrivacy;
    try {
        if (accept) co_await accept();
    } catch (...) {
        result.error = std::current_exception();
    }
    if (!self) co_return result;
    // The screen's values are told only after the caller has its answer.
    result.screenKept = currentScreen() == m_screenWhileSaving;
    // Reached after a failed save too, so the user can try again.
    m_savingPrivacy = false;
    // Runs from the event loop, after the caller has resumed with the result; with this as context
    // it is dropped if the model is destroyed first.
    QTimer::singleShot(0, this, [this] { Q_EMIT changed(); });
    co_return result;
}

void OnboardingOverlayModel::handleRestartRequest() {
    m_restartRequested = true;
    m_dismissed = false;
    m_welcomeDone = false;
    // Shows the privacy step again even if consent is already stored; done() later asks the source
    // anew.
    m_privacyNeeded = true;
    Q_EMIT changed();
}

}  // namespace halvex
