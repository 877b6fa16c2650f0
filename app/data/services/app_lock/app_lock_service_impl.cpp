/*
 * Holds one AppLockState; a change normally copies it, edits the copy and hands it to publish,
 * which derives the dependent fields and emits the result. Sign-in events, the account's profile
 * row and the lists of therapists, profiles and practices feed the state, as do the inactivity
 * timer and the callers' unlocks and new PINs. An unlock runs through check (attempt rules) and
 * verify (hash comparison), then unlockAs, and may end in upgradeHash. Database and backend work
 * runs in coroutines that own copies of their data and test a QPointer before they touch the
 * service after a wait.
 */
#include "data/services/app_lock/app_lock_service_impl.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/services/app_lock/pin_rules.h"
#include "data/database/app_database.h"
#include "data/database/daos/user_profile_dao.h"
#include "data/entities/db/office.h"
#include "data/services/app_lock/unlock_pin_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/universal/universal_entity_service.h"

#include <QDateTime>
#include <QPointer>

namespace halvex {

// Both macros have to be defined; with only one of them the answer is none, and publish then
// treats a test practice like any other.
std::optional<TestPracticePins> buildTestPracticePins() {
#if defined(HALVEX_TEST_PRACTICE_ADMIN_PIN) && defined(HALVEX_TEST_PRACTICE_PIN)
    return TestPracticePins{QStringLiteral(HALVEX_TEST_PRACTICE_ADMIN_PIN), QStringLiteral(HALVEX_TEST_PRACTICE_PIN)};
#else
    return std::nullopt;
#endif
}

// Wires the service to the real sources. The lambdas hold references to the backend, the entity
// service and the profile DAO, so these must outlive the service and every write it has started.
std::unique_ptr<AppLockServiceImpl> createAppLockService(BackendClient& backend, UniversalEntityService& entities,
                                                         db::AppDatabase& database,
                                                         std::function<UnlockPinService*()> unlockPins, TimerSource& timers,
                                                         std::function<qint64()> nowMs,
                                                         std::optional<TestPracticePins> testPins) {
    AuthClient& auth = backend.auth();
    db::UserProfileDao& profiles = database.userProfileDao();
    AppLockServiceImpl::Sources sources{
        .authEvents = auth.onAuthStateChange(),
        .currentSession = [&auth] { return auth.currentSession(); },
        .therapists = entities.observe<Therapist>(),
        .profiles = entities.observe<UserProfile>(),
        .offices = entities.observe<Office>(),
        .profileByUuid = [&profiles](const QString& uuid) { return profiles.observeByUuid(uuid); },
        .updateFields = [&entities, &backend, &profiles](QString table, qint64 id, Json fields) -> QCoro::Task<bool> {
            if (table == u"therapist") co_return co_await entities.updateFields<Therapist>(id, std::move(fields));
            if (table == u"office") co_return co_await entities.updateFields<Office>(id, std::move(fields));
            if (table != u"user_profile") co_return false;
            // Profiles always have an id, which the sync engine's field writer does not expect: written
            // here and mirrored into the local table.
            try {
                // select() makes the update return the changed rows. An empty list means that no
                // row was changed, which counts as a failure although nothing was thrown.
                const Json rows = co_await backend.from(table).update(fields).eq(u"id"_qs, id).select().rows();
                if (!rows.is_array() || rows.empty()) co_return false;
                // The row returned by the backend is mirrored, not the fields that were sent, so
                // the local table holds what was really stored.
                co_await profiles.insertOrUpdate(UserProfile::fromJson(rows[0]));
                co_return true;
            } catch (const std::exception& e) {
                debugLog(u"⚠️ user_profile PIN update failed: "_qs + QString::fromUtf8(e.what()));
                co_return false;
            }
        },
        .loadTestPracticeFlag = [&backend](qint64 office) -> QCoro::Task<bool> {
            // No row or no such member counts as an ordinary practice. A failed request throws
            // instead, and onOffices then keeps the flag it had.
            const Json rows = co_await backend.from(u"office"_qs).select(u"is_test_practice"_qs).eq(u"id"_qs, office).rows();
            co_return rows.is_array() && !rows.empty() && rows[0].value("is_test_practice", false);
        },
        .unlockPins = std::move(unlockPins),
        .attemptStore = std::make_shared<DatabaseLockAttemptStore>(database.core()),
        .testPins = std::move(testPins),
        .nowMs = std::move(nowMs),
    };
    return std::make_unique<AppLockServiceImpl>(std::move(sources), timers);
}

namespace {

UserRole parsedRole(const UserProfile& p) { return p.userRole(); }

// The acting person comes before the account: a therapist working on an administrator's device
// gets the therapist role, not admin.
std::optional<UserRole> effectiveRoleOf(const AppLockState& s) {
    if (s.activeAccessType == ActiveAccessType::therapist) return UserRole::therapist;
    if (s.activeAccessType == ActiveAccessType::localUser && s.activeUserProfileId) {
        const UserProfile* p = s.activeLocalUser();
        // A local user whose row is not in the list is treated as receptionist and does not
        // inherit the account's role, which may be admin.
        return p ? parsedRole(*p) : UserRole::receptionist;
    }
    if (!s.authenticatedUser) return std::nullopt;
    return parsedRole(*s.authenticatedUser);
}

QString missingPinMessage(const AppLockState& s) {
    if (s.activeAccessType == ActiveAccessType::therapist && s.activeTherapistId)
        return u"Bitte einen PIN für diesen Therapeuten vergeben."_qs;
    if (s.activeAccessType == ActiveAccessType::localUser && s.activeUserProfileId)
        return u"Bitte einen PIN für diesen Benutzer vergeben."_qs;
    return u"Bitte einen PIN vergeben."_qs;
}

}  // namespace

AppLockServiceImpl::AppLockServiceImpl(Sources sources, TimerSource& timers, QObject* parent)
    : QObject(parent), m_sources(std::move(sources)), m_timers(timers) {
    // Wall-clock time, because the end of a waiting time is stored as milliseconds since the epoch
    // and must still hold after a restart. The inactivity timer uses monotonic time instead.
    if (!m_sources.nowMs) m_sources.nowMs = [] { return Clock::now().millisFloor(); };
    // Without a store there is nothing to wait for. With one, check answers `unavailable` until
    // loadAttempts has finished.
    m_attemptsLoaded = !m_sources.attemptStore;
    // Fills the derived fields of the initial state before a source can call back.
    publish(m_state);
    m_therapistSub = m_sources.therapists.listen(this, [this](const std::vector<Therapist>& l) { onTherapists(l); });
    m_profileSub = m_sources.profiles.listen(this, [this](const std::vector<UserProfile>& l) { onProfiles(l); });
    m_officeSub = m_sources.offices.listen(this, [this](const std::vector<Office>& l) { onOffices(l); });
    m_authSub = m_sources.authEvents.listen(this, [this](const AuthState& a) {
        // A restored session at start-up covers the device like the one found at construction.
        onSession(a.session, a.event, a.event == AuthEvent::InitialSession);
    });
    // Handles the session that already exists, after the subscriptions are in place. It passes no
    // event, so it never counts as a fresh sign-in and a device with a session starts covered.
    onSession(m_sources.currentSession ? m_sources.currentSession() : std::nullopt, std::nullopt, true);
}

AppLockServiceImpl::~AppLockServiceImpl() { *m_alive = false; }

// The profile row goes before the session. An officeId of 0 means no practice and falls through to
// the session.
std::optional<qint64> AppLockServiceImpl::officeId() const {
    if (m_state.authenticatedUser && m_state.authenticatedUser->officeId != 0) return m_state.authenticatedUser->officeId;
    const auto session = m_sources.currentSession ? m_sources.currentSession() : std::nullopt;
    return session ? session->officeId() : std::nullopt;
}

// The one place that emits a state. The role, the need for a PIN and the message are computed from
// `s` here, so callers need not set them. m_state is replaced before the listeners are told, so a
// listener that calls back into the service works on the new state.
void AppLockServiceImpl::publish(AppLockState s) {
    s.effectiveRole = effectiveRoleOf(s);
    s.currentAccessNeedsPinSetup = !(s.isTestPractice && m_sources.testPins) && s.authenticatedUser && !s.currentAccessHasPin();
    s.missingCurrentAccessPinMessage = missingPinMessage(s);
    m_state = std::move(s);
    m_states.add(m_state);
}

// ---- sessions and rows

void AppLockServiceImpl::onSession(const std::optional<Session>& session, std::optional<AuthEvent> event, bool startUp) {
    // The same sign-in with a new token: the lock, the acting person and the row subscription stay
    // as they are.
    if (event == AuthEvent::TokenRefreshed) return;
    const QString userId = session ? session->userId() : QString();
    // Ends the watch on the former account's row first, so that a late row of it cannot enter the
    // new session.
    m_rowSub = {};
    AppLockState s = m_state;
    // Signed out: nobody is left who could enter a PIN, so the device is not locked and nobody
    // acts. The attempts stay in the state, because signing out alone ends no waiting time.
    if (userId.isEmpty()) {
        m_freshSignIn = false;
        stopTimer();
        s.locked = false;
        s.questionnaireLock = false;
        s.authenticatedUser.reset();
        s.activeAccessType = ActiveAccessType::none;
        s.activeUserProfileId.reset();
        s.activeTherapistId.reset();
        publish(std::move(s));
        return;
    }
    // Remembered until the profile row arrives, where onProfileRow leaves the device open after a
    // sign-in that has just happened.
    m_freshSignIn = event == AuthEvent::SignedIn;
    // A sign-in with the account's credentials ends the waits and lock-outs of this practice.
    if (m_freshSignIn) {
        m_clearAttemptsOnLoad = true;
        // Two cases are covered: attempts already in the state are cleared here and in the store,
        // while stored ones not yet read are cleared by loadAttempts because of the flag set
        // above.
        if (!m_state.attempts.empty()) {
            s.attempts.clear();
            if (m_sources.attemptStore && session->officeId()) {
                auto store = m_sources.attemptStore;
                // The coroutine runs on without being awaited. The lambda captures nothing, as its
                // closure is gone after this statement; the parameters are copied into the
                // coroutine's frame and live as long as it does.
                [](std::shared_ptr<LockAttemptStore> st, qint64 office) -> QCoro::Task<void> {
                    try {
                        co_await st->clear(office);
                    } catch (const std::exception& e) {
                        debugLog(u"⚠️ app lock attempts could not be cleared: "_qs + QString::fromUtf8(e.what()));
                    }
                }(store, *session->officeId());
            }
        }
    }
    // Covers the device with nobody acting. Access `none` also makes onProfileRow take the next
    // row as the first one and decide there whether the lock stays.
    if (startUp) {
        stopTimer();
        s.locked = true;
        s.activeAccessType = ActiveAccessType::none;
        s.activeUserProfileId.reset();
        s.activeTherapistId.reset();
        publish(s);
    } else if (m_freshSignIn) {
        publish(s);
    }
    // Comes after the publish above: loadAttempts lays the attempts in m_state over the stored
    // ones, so attempts not yet cleared there would come back.
    if (const auto office = session->officeId()) loadAttempts(*office);
    if (m_sources.profileByUuid)
        m_rowSub = m_sources.profileByUuid(userId).listen(this, [this](const std::optional<UserProfile>& row) { onProfileRow(row); });
}

// Decides who acts when the account's row arrives or changes. If the same row comes again while
// somebody acts, only the data is refreshed; otherwise the account becomes the acting person and
// its PIN decides about the lock.
void AppLockServiceImpl::onProfileRow(const std::optional<UserProfile>& row) {
    AppLockState s = m_state;
    const std::optional<qint64> previousId = s.authenticatedUser ? std::optional(s.authenticatedUser->id) : std::nullopt;
    s.authenticatedUser = row;
    if (!row) {
        stopTimer();
        // A device covered at start stays covered until the row is known.
        s.activeAccessType = ActiveAccessType::none;
        s.activeUserProfileId.reset();
        s.activeTherapistId.reset();
        publish(std::move(s));
        return;
    }
    // Hash and salt are both needed, the same condition under which verify does not answer
    // `missingPin`.
    const bool rowHasPin = row->unlockPinHash && !row->unlockPinHash->isEmpty() && row->unlockPinSalt &&
                           !row->unlockPinSalt->isEmpty();
    // For example after a new PIN was stored: a therapist or local user who is acting keeps the
    // device, although the row belongs to the account.
    if (previousId == row->id && s.activeAccessType != ActiveAccessType::none) {
        if (s.activeAccessType == ActiveAccessType::authenticatedUser && s.activeUserProfileId) {
            // The lock can fall here but never starts here. An account that has lost its PIN would
            // have nothing to unlock with, and a device in use does not lock merely because a PIN
            // was added.
            s.locked = s.locked && rowHasPin;
            s.activeUserProfileId = row->id;
        }
        publish(std::move(s));
        if (!m_state.locked) restartTimer();
        return;
    }
    // A PIN and a restored session: locked. A PIN and a fresh sign-in: open. No PIN: open as well,
    // and publish then sets currentAccessNeedsPinSetup.
    s.locked = rowHasPin && !m_freshSignIn;
    s.activeAccessType = ActiveAccessType::authenticatedUser;
    s.activeUserProfileId = row->id;
    s.activeTherapistId.reset();
    // Used up by this row, so that a later start-up with a restored session locks again.
    m_freshSignIn = false;
    publish(std::move(s));
    if (m_state.locked) stopTimer();
    else restartTimer();
    // The session may name no practice, in which case the row is the first to tell it. Nothing is
    // done when a load for this practice has already begun.
    if (row->officeId != 0 && m_attemptsOffice != row->officeId) loadAttempts(row->officeId);
}

// For an acting therapist or local user who is no longer in the lists: locks and passes the access
// to the account, or to nobody if its row is unknown. It edits only `s`, so the caller has to
// publish.
void AppLockServiceImpl::fallBackToAccount(AppLockState& s) {
    s.locked = true;
    if (s.authenticatedUser) {
        s.activeAccessType = ActiveAccessType::authenticatedUser;
        s.activeUserProfileId = s.authenticatedUser->id;
    } else {
        s.activeAccessType = ActiveAccessType::none;
        s.activeUserProfileId.reset();
    }
    s.activeTherapistId.reset();
    stopTimer();
}

void AppLockServiceImpl::onTherapists(const std::vector<Therapist>& list) {
    AppLockState s = m_state;
    s.therapists = list;
    if (s.activeTherapistId && s.activeAccessType == ActiveAccessType::therapist &&
        std::none_of(list.begin(), list.end(), [&](const Therapist& t) { return t.id == s.activeTherapistId; }))
        fallBackToAccount(s);
    publish(std::move(s));
}

void AppLockServiceImpl::onProfiles(const std::vector<UserProfile>& list) {
    AppLockState s = m_state;
    s.localUsers.clear();
    for (const auto& p : list)
        if (p.isLocalUser()) s.localUsers.push_back(p);
    // Asked after the list has been rebuilt, so a profile that is gone or is no longer a local
    // user ends its own access.
    if (s.activeAccessType == ActiveAccessType::localUser && s.activeUserProfileId && !s.activeLocalUser())
        fallBackToAccount(s);
    publish(std::move(s));
}

void AppLockServiceImpl::onOffices(const std::vector<Office>& list) {
    // An empty list says nothing about the practice, so the questionnaire PIN known so far is
    // kept.
    if (list.empty()) return;
    AppLockState s = m_state;
    s.questionnairePinHash = list.front().questionnairePinHash;
    s.questionnairePinSalt = list.front().questionnairePinSalt;
    publish(std::move(s));
    if (m_sources.loadTestPracticeFlag && list.front().id) {
        QPointer<AppLockServiceImpl> self(this);
        [](QPointer<AppLockServiceImpl> self, std::function<QCoro::Task<bool>(qint64)> load, qint64 office) -> QCoro::Task<void> {
            bool flag = false;
            try {
                flag = co_await load(office);
            } catch (const std::exception& e) {
                debugLog(u"⚠️ test practice flag could not be read: "_qs + QString::fromUtf8(e.what()));
                co_return;
            }
            if (!self || self->m_state.isTestPractice == flag) co_return;
            // Starts from the state as it is after the wait; a copy made before it would undo an
            // unlock or a lock that happened meanwhile.
            AppLockState next = self->m_state;
            next.isTestPractice = flag;
            self->publish(std::move(next));
        }(self, m_sources.loadTestPracticeFlag, *list.front().id);
    }
}

// Reads the stored attempts of a practice, or clears them after a fresh sign-in. m_attemptsLoaded
// is false meanwhile, so no PIN can be tried before the earlier failures are known.
void AppLockServiceImpl::loadAttempts(qint64 office) {
    if (!m_sources.attemptStore) return;
    // The attempts of this practice are already in the state, and onSession has cleared them where
    // needed. Only the flag is taken back, since it would otherwise wipe the store at a later
    // load.
    if (m_attemptsOffice == office && m_attemptsLoaded) {
        if (m_clearAttemptsOnLoad) m_clearAttemptsOnLoad = false;
        return;
    }
    m_attemptsOffice = office;
    m_attemptsLoaded = false;
    QPointer<AppLockServiceImpl> self(this);
    [](QPointer<AppLockServiceImpl> self, std::shared_ptr<LockAttemptStore> store, qint64 office) -> QCoro::Task<void> {
        std::map<QString, LockAttemptInfo> loaded;
        try {
            if (self && self->m_clearAttemptsOnLoad) co_await store->clear(office);
            else loaded = co_await store->load(office);
        } catch (const std::exception& e) {
            debugLog(u"⚠️ app lock attempts could not be read: "_qs + QString::fromUtf8(e.what()));
        }
        // Another practice may have been asked for during the wait; then its own load fills the
        // state and this result is dropped.
        if (!self || self->m_attemptsOffice != office) co_return;
        self->m_clearAttemptsOnLoad = false;
        // Also set when reading failed, as check would otherwise refuse everybody for good. The
        // attempts then consist of those in the state.
        self->m_attemptsLoaded = true;
        AppLockState s = self->m_state;
        // Failures counted while reading stay on top of the stored ones.
        for (const auto& [key, info] : s.attempts) loaded[key] = info;
        s.attempts = std::move(loaded);
        self->publish(std::move(s));
    }(self, m_sources.attemptStore, office);
}

// ---- timer

void AppLockServiceImpl::restartTimer() {
    m_lastActivityMs = m_timers.monotonicMs();
    m_timerRunning = true;
    m_timer = m_timers.singleShot(kInactivity, [this] { onTimer(); });
}

void AppLockServiceImpl::stopTimer() {
    m_timerRunning = false;
    m_timer = {};
}

// registerActivity only notes the time, so a shot that fires has to measure how long the device
// was really idle. With a limit of 300 s and the last input at 120 s, the shot at 300 s finds 180
// s idle and waits another 120 s; at 420 s the limit is reached and the device locks.
void AppLockServiceImpl::onTimer() {
    const qint64 idle = m_timers.monotonicMs() - m_lastActivityMs;
    const qint64 limit = std::chrono::duration_cast<std::chrono::milliseconds>(kInactivity).count();
    if (idle < limit) {
        m_timer = m_timers.singleShot(std::chrono::milliseconds(limit - idle), [this] { onTimer(); });
        return;
    }
    // lock() can refuse, for instance while a PIN is still missing. The timer is then off, and the
    // next registerActivity starts it again.
    stopTimer();
    lock();
}

void AppLockServiceImpl::registerActivity() {
    if (m_state.locked || !m_state.authenticatedUser) return;
    m_lastActivityMs = m_timers.monotonicMs();
    if (!m_timerRunning) restartTimer();
}

void AppLockServiceImpl::lock() {
    // An open questionnaire with a PIN of its own is locked in any case, even if the device is
    // already locked or the acting person has no PIN, because the questionnaire PIN opens it.
    // Without one, a person lacking a PIN could not get back in, hence the refusal below.
    const bool questionnaire = m_state.questionnaireActive && m_state.hasQuestionnairePin();
    if (!questionnaire && (!m_state.authenticatedUser || m_state.locked || m_state.currentAccessNeedsPinSetup)) return;
    stopTimer();
    AppLockState s = m_state;
    s.locked = true;
    s.questionnaireLock = questionnaire;
    publish(std::move(s));
}

// ---- PIN checks

PinVerificationResult AppLockServiceImpl::verify(const Check& c, const QString& pin) const {
    // The test practice's PIN is accepted in addition to the stored one; if it does not match, the
    // hash below still decides. Therapists and the questionnaire pass no role and so use `other`.
    // An empty test PIN is passed over, so that empty input cannot match it.
    if (testPracticeRules()) {
        const QString& testPin = c.role == UserRole::admin ? m_sources.testPins->admin : m_sources.testPins->other;
        if (!testPin.isEmpty() && pin == testPin) return PinVerificationResult::success;
    }
    if (!c.hash || c.hash->isEmpty() || !c.salt || c.salt->isEmpty()) return PinVerificationResult::missingPin;
    return PinUtils::verifyPin(*c.hash, pin, *c.salt) ? PinVerificationResult::success : PinVerificationResult::invalidPin;
}

// Applies the attempt rules around verify, separately for each entity key. A `missingPin` leaves
// the count as it is, because there was nothing to guess.
PinVerificationResult AppLockServiceImpl::check(const QString& entityKey, const Check& c, const QString& pin) {
    if (!m_attemptsLoaded) return PinVerificationResult::unavailable;
    const LockAttemptInfo before = m_state.attemptsFor(entityKey);
    const qint64 now = m_sources.nowMs();
    // Lock-out and waiting time are tested before the PIN. Even the right PIN is refused during
    // them, and such a try does not count as a further failure.
    if (before.lockedOut) return PinVerificationResult::lockedOut;
    if (before.isInCooldown(now)) return PinVerificationResult::coolingDown;
    const PinVerificationResult result = verify(c, pin);
    if (result == PinVerificationResult::invalidPin) {
        AppLockState s = m_state;
        // Builds on the record read above: the first wrong PIN of a person turns a failedCount of
        // 0 into 1.
        s.attempts[entityKey] = recordFailedAttempt(before, now);
        publish(std::move(s));
        // Must follow publish, since saveAttempts reads the record from m_state.
        saveAttempts(entityKey);
    } else if (result == PinVerificationResult::success && m_state.attempts.count(entityKey)) {
        m_state.attempts.erase(entityKey);  // published with the unlock that follows
        // The entry is gone by now, so an empty record is saved over the stored failures.
        saveAttempts(entityKey);
    }
    return result;
}

void AppLockServiceImpl::saveAttempts(const QString& entityKey) {
    // The practice the attempts were loaded for comes first, so they are saved where the next load
    // looks for them.
    const auto office = m_attemptsOffice ? m_attemptsOffice : officeId();
    if (!m_sources.attemptStore || !office) return;
    [](std::shared_ptr<LockAttemptStore> store, qint64 office, QString key, LockAttemptInfo info) -> QCoro::Task<void> {
        try {
            co_await store->save(office, key, info);
        } catch (const std::exception& e) {
            debugLog(u"⚠️ app lock attempts could not be stored: "_qs + QString::fromUtf8(e.what()));
        }
    }(m_sources.attemptStore, *office, entityKey, m_state.attemptsFor(entityKey));
}

// Replaces a hash in the older form after a successful unlock, the moment at which the plain PIN
// is at hand. This is extra work: if it fails, the failure is logged, the old hash stays valid and
// the unlock stands.
void AppLockServiceImpl::upgradeHash(const QString& table, qint64 id, const Check& c, const QString& pin, int fullLength) {
    if (!c.hash || !PinUtils::isLegacyHash(*c.hash) || pin.size() != fullLength || !m_sources.updateFields) return;
    const QString salt = PinUtils::generateSalt();
    const QString hash = PinUtils::hashPin(pin, salt);
    // An empty hash would count as no PIN in verify, so writing it would take the person's PIN
    // away.
    if (hash.isEmpty()) return;
    const bool office = table == u"office";
    Json fields = office ? Json{{"questionnaire_pin_hash", hash.toStdString()}, {"questionnaire_pin_salt", salt.toStdString()}}
                         : Json{{"unlock_pin_hash", hash.toStdString()}, {"unlock_pin_salt", salt.toStdString()}};
    // `update` is taken by value because the function behind it is itself a coroutine lambda that
    // reads its captures from the closure. The copy in this frame keeps the closure alive until
    // the write has ended, even if the service is gone.
    [](std::function<QCoro::Task<bool>(QString, qint64, Json)> update, QString table, qint64 id, Json fields) -> QCoro::Task<void> {
        try {
            if (!co_await update(table, id, std::move(fields)))
                debugLog(u"⚠️ PIN hash of "_qs + table + u" could not be renewed (kept as it is)."_qs);
        } catch (const std::exception& e) {
            debugLog(u"⚠️ PIN hash of "_qs + table + u" could not be renewed: "_qs + QString::fromUtf8(e.what()));
        }
    }(m_sources.updateFields, table, id, std::move(fields));
}

// Sets the access type and both ids together, so that no id of the former person remains. The
// publish also carries the attempt entry that check erased silently.
void AppLockServiceImpl::unlockAs(ActiveAccessType access, std::optional<qint64> userProfileId,
                                  std::optional<qint64> therapistId) {
    AppLockState s = m_state;
    s.locked = false;
    s.questionnaireLock = false;
    s.activeAccessType = access;
    s.activeUserProfileId = userProfileId;
    s.activeTherapistId = therapistId;
    publish(std::move(s));
    restartTimer();
}

PinVerificationResult AppLockServiceImpl::unlockAuthenticatedUserWithPin(const QString& pin) {
    if (!m_state.authenticatedUser) return PinVerificationResult::unavailable;
    // A copy, because unlockAs replaces m_state and the row is still needed for upgradeHash after
    // it.
    const UserProfile profile = *m_state.authenticatedUser;
    const Check c{profile.unlockPinHash, profile.unlockPinSalt, parsedRole(profile)};
    const PinVerificationResult r = check(kAuthenticatedUserEntityKey, c, pin);
    if (r != PinVerificationResult::success) return r;
    unlockAs(ActiveAccessType::authenticatedUser, profile.id, std::nullopt);
    upgradeHash(u"user_profile"_qs, profile.id, c, pin, pinLengthForUserProfile(profile));
    return r;
}

PinVerificationResult AppLockServiceImpl::unlockTherapistWithPin(const Therapist& therapist, const QString& pin) {
    if (!therapist.id) return PinVerificationResult::unavailable;
    // Hash and salt come from the therapist passed in, not from the state, so callers should hand
    // over a current row from the state's list.
    const Check c{therapist.unlockPinHash, therapist.unlockPinSalt, std::nullopt};
    const PinVerificationResult r = check(therapistEntityKey(therapist.id), c, pin);
    if (r != PinVerificationResult::success) return r;
    unlockAs(ActiveAccessType::therapist, std::nullopt, therapist.id);
    upgradeHash(u"therapist"_qs, *therapist.id, c, pin, 4);
    return r;
}

PinVerificationResult AppLockServiceImpl::unlockLocalUserWithPin(const UserProfile& profile, const QString& pin) {
    const Check c{profile.unlockPinHash, profile.unlockPinSalt, parsedRole(profile)};
    const PinVerificationResult r = check(userProfileEntityKey(profile.id), c, pin);
    if (r != PinVerificationResult::success) return r;
    unlockAs(ActiveAccessType::localUser, profile.id, std::nullopt);
    upgradeHash(u"user_profile"_qs, profile.id, c, pin, pinLengthForUserProfile(profile));
    return r;
}

PinVerificationResult AppLockServiceImpl::unlockQuestionnaireWithPin(const QString& pin) {
    if (!m_state.questionnaireLock) return PinVerificationResult::unavailable;
    const Check c{m_state.questionnairePinHash, m_state.questionnairePinSalt, std::nullopt};
    const PinVerificationResult r = check(kQuestionnaireEntityKey, c, pin);
    if (r != PinVerificationResult::success) return r;
    // Leaves the questionnaire without opening the device: `locked` stays true and a person still
    // has to enter their own PIN. With the depth at 0, screens that report their closing later
    // change nothing.
    m_questionnaireDepth = 0;
    AppLockState s = m_state;
    s.locked = true;
    s.questionnaireLock = false;
    s.questionnaireActive = false;
    publish(std::move(s));
    if (const auto office = officeId()) upgradeHash(u"office"_qs, *office, c, pin, 4);
    return r;
}

void AppLockServiceImpl::setQuestionnaireActive(bool active) {
    const bool before = m_questionnaireDepth > 0;
    // Counts nested screens: open, open, close gives 1, 2, 1 and the questionnaire stays active;
    // only a change between 0 and more is published. The lower bound absorbs a surplus close, as a
    // depth of -1 would make the next opening reach only 0 and go unnoticed.
    m_questionnaireDepth = active ? m_questionnaireDepth + 1 : std::clamp(m_questionnaireDepth - 1, 0, 99);
    const bool now = m_questionnaireDepth > 0;
    if (now == before) return;
    AppLockState s = m_state;
    s.questionnaireActive = now;
    publish(std::move(s));
}

bool AppLockServiceImpl::canRegenerateTherapistPin(qint64 therapistId) const {
    // In a test practice nobody may set a therapist's PIN. Otherwise an administrator may do so
    // for every therapist, and a therapist only for themselves while acting.
    if (testPracticeRules()) return false;
    if (m_state.effectiveRole == UserRole::admin) return true;
    return m_state.activeAccessType == ActiveAccessType::therapist && m_state.activeTherapistId == therapistId;
}

// ---- setting PINs

QCoro::Task<bool> AppLockServiceImpl::storePin(QString table, qint64 id, QString pin) {
    // The common end of the setters for personal PINs, which check rights and length beforehand.
    // It writes the hash, then hands over the readable copy and finally updates the state.
    if (!m_sources.updateFields) co_return false;
    const QString salt = PinUtils::generateSalt();
    const QString hash = PinUtils::hashPin(pin, salt);
    if (hash.isEmpty()) co_return false;
    const Timestamp updatedAt = Clock::now();
    Json fields = {{"unlock_pin_hash", hash.toStdString()},
                   {"unlock_pin_salt", salt.toStdString()},
                   {"unlock_pin_updated_at", updatedAt.toIsoUtc().toStdString()}};
    // The service may be destroyed while the write runs. What is needed afterwards is therefore
    // taken into locals now, and no member is touched after the wait before `self` has been
    // tested.
    QPointer<AppLockServiceImpl> self(this);
    auto update = m_sources.updateFields;
    UnlockPinService* copies = m_sources.unlockPins ? m_sources.unlockPins() : nullptr;
    const bool ok = co_await update(table, id, std::move(fields));
    if (!ok || !self) co_return ok && self;
    const bool therapist = table == u"therapist";
    // Only after the hash has been stored, so that no copy exists of a PIN the backend did not
    // take.
    if (copies) copies->storeCopy(id, therapist ? UnlockPinOwner::therapist : UnlockPinOwner::user, pin);
    // Puts the new hash into the state at once, so the next unlock and the check for a missing PIN
    // need not wait for the rows to come back through the streams.
    AppLockState s = self->m_state;
    if (therapist) {
        for (auto& t : s.therapists)
            if (t.id == id)
                t = t.copyWith({.unlockPinHash = std::optional(hash), .unlockPinSalt = std::optional(salt),
                                .unlockPinUpdatedAt = std::optional(updatedAt)});
    } else {
        for (auto& p : s.localUsers)
            if (p.id == id) p = p.copyWith(hash, salt, updatedAt);
        if (s.authenticatedUser && s.authenticatedUser->id == id)
            s.authenticatedUser = s.authenticatedUser->copyWith(hash, salt, updatedAt);
    }
    self->publish(std::move(s));
    co_return true;
}

QCoro::Task<bool> AppLockServiceImpl::setTherapistPin(qint64 therapistId, QString pin) {
    if (!canRegenerateTherapistPin(therapistId) || !PinUtils::isValidPin(pin, 4)) co_return false;
    co_return co_await storePin(u"therapist"_qs, therapistId, pin);
}

QCoro::Task<bool> AppLockServiceImpl::setUserProfilePin(UserProfile profile, QString pin) {
    // The length follows the role of the profile that gets the PIN: an administrator sets 4 digits
    // for a receptionist and 6 for another administrator.
    if (testPracticeRules() || m_state.effectiveRole != UserRole::admin ||
        !PinUtils::isValidPin(pin, pinLengthForUserProfile(profile)))
        co_return false;
    co_return co_await storePin(u"user_profile"_qs, profile.id, pin);
}

QCoro::Task<bool> AppLockServiceImpl::setOwnPin(QString pin) {
    if (testPracticeRules() || !PinUtils::isValidPin(pin, ownPinLength())) co_return false;
    const AppLockState s = m_state;
    // The PIN goes to whoever is acting: under therapist access the therapist's row is written,
    // although the account is signed in. Without an acting person nothing is stored.
    if (s.activeAccessType == ActiveAccessType::therapist && s.activeTherapistId) {
        if (!canRegenerateTherapistPin(*s.activeTherapistId)) co_return false;
        co_return co_await storePin(u"therapist"_qs, *s.activeTherapistId, pin);
    }
    if (s.activeAccessType == ActiveAccessType::localUser && s.activeUserProfileId)
        co_return co_await storePin(u"user_profile"_qs, *s.activeUserProfileId, pin);
    if (s.activeAccessType == ActiveAccessType::authenticatedUser && s.activeUserProfileId && s.authenticatedUser)
        co_return co_await storePin(u"user_profile"_qs, s.authenticatedUser->id, pin);
    co_return false;
}

QCoro::Task<bool> AppLockServiceImpl::setQuestionnairePin(QString pin) {
    // The practice is taken from the profile row alone, without the fallback to the session that
    // officeId() has, so a row without a practice is refused.
    if (m_state.effectiveRole != UserRole::admin || !PinUtils::isValidPin(pin, 4) || !m_state.authenticatedUser ||
        m_state.authenticatedUser->officeId == 0 || !m_sources.updateFields)
        co_return false;
    const qint64 office = m_state.authenticatedUser->officeId;
    const QString salt = PinUtils::generateSalt();
    const QString hash = PinUtils::hashPin(pin, salt);
    QPointer<AppLockServiceImpl> self(this);
    auto update = m_sources.updateFields;
    const bool ok = co_await update(u"office"_qs, office,
                                    Json{{"questionnaire_pin_hash", hash.toStdString()}, {"questionnaire_pin_salt", salt.toStdString()}});
    if (!ok || !self) co_return ok && self;
    // Entered directly, so that lock() can use the questionnaire PIN before onOffices delivers the
    // changed row.
    AppLockState s = self->m_state;
    s.questionnairePinHash = hash;
    s.questionnairePinSalt = salt;
    self->publish(std::move(s));
    co_return true;
}

}  // namespace halvex
