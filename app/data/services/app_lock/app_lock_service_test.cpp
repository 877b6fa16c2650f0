// The app lock service on hand-fed streams and a manual clock; the failed attempts in a real encrypted
// database file.
#include "data/services/app_lock/app_lock_service_impl.h"
#include "data/services/app_lock/lock_resume_policy.h"
#include "data/services/app_lock/pin_rules.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using namespace std::chrono_literals;

// Ties the fixtures together: sessionOf() signs this id in, profile(1, ...) carries it, and the
// harness's profileByUuid hands out the fed row stream for it alone. Any other id gets a fresh
// stream that never emits, so its profile row would stay unknown.
const QString kUuid = QStringLiteral("11111111-1111-1111-1111-111111111111");

// The office id travels inside app_metadata of the user JSON. The default 7 has to agree with the
// officeId set in profile() and therapist() and with the offices that the tests add.
Session sessionOf(const QString& uuid, qint64 office = 7) {
    Session s;
    s.accessToken = u"token"_qs;
    s.user = Json{{"id", uuid.toStdString()}, {"email", "chefin@praxis.de"}, {"app_metadata", {{"office_id", office}}}};
    return s;
}

// Id 1 is the signed-in account; other ids get an empty uuid and so stand for local users without
// an account of their own. Without a PIN both hash and salt stay unset, which is how a missing PIN
// looks to the service.
UserProfile profile(qint64 id, const QString& email, const QString& role, std::optional<QString> pin = std::nullopt) {
    UserProfile p;
    p.id = id;
    p.uuid = id == 1 ? kUuid : QString();
    p.officeId = 7;
    p.email = email;
    p.firstName = u"Vor"_qs + QString::number(id);
    p.lastName = u"Nach"_qs;
    p.role = role;
    if (pin) {
        // The salt comes first because the hash is computed from it; dereferencing the still empty
        // optional would be undefined behaviour.
        p.unlockPinSalt = PinUtils::generateSalt();
        p.unlockPinHash = PinUtils::hashPin(*pin, *p.unlockPinSalt);
    }
    return p;
}

// With legacy set, the hash has the older form but sits in the same two fields, so the service
// must tell the forms apart by the hash itself.
Therapist therapist(qint64 id, std::optional<QString> pin, bool legacy = false) {
    Therapist t;
    t.id = id;
    t.firstName = u"Lena"_qs;
    t.lastName = u"Wagner"_qs;
    t.officeId = 7;
    if (pin) {
        t.unlockPinSalt = PinUtils::generateSalt();
        t.unlockPinHash = legacy ? PinUtils::legacyHashPin(*pin, *t.unlockPinSalt) : PinUtils::hashPin(*pin, *t.unlockPinSalt);
    }
    return t;
}

// One recorded call of Sources::updateFields, in call order within Harness::writes.
struct Write {
    QString table;
    qint64 id;
    Json fields;
};

// Feeds the service by hand and records every state it publishes. The data streams replay, so they
// can be filled before start(); events go into auth after start(), when the service is listening.
// The member order matters: sub and service come last and are therefore destroyed first, while the
// timers, streams and state list they refer to still exist.
struct Harness {
    Stream<AuthState> auth;
    std::optional<Session> session;
    Stream<std::vector<Therapist>> therapists = Stream<std::vector<Therapist>>::replaying();
    Stream<std::vector<UserProfile>> profiles = Stream<std::vector<UserProfile>>::replaying();
    Stream<std::vector<Office>> offices = Stream<std::vector<Office>>::replaying();
    Stream<std::optional<UserProfile>> row = Stream<std::optional<UserProfile>>::replaying();
    std::vector<Write> writes;
    // The result that updateFields reports to the service.
    bool writesSucceed = true;
    bool testPractice = false;
    std::optional<TestPracticePins> testPins;
    std::shared_ptr<LockAttemptStore> store;
    // The wall clock behind nowMs, kept apart from the manual timers. Waiting times after wrong
    // PINs are measured against it.
    qint64 wallMs = 1'700'000'000'000;
    ManualTimerSource timers;
    std::vector<AppLockState> states;
    std::unique_ptr<AppLockServiceImpl> service;
    Subscription sub;

    void start() {
        // The lambdas capture this, so the harness must stay at its address once started. Changing
        // session, testPractice, writesSucceed or wallMs afterwards takes effect at the service's
        // next call.
        AppLockServiceImpl::Sources s{
            .authEvents = auth,
            .currentSession = [this] { return session; },
            .therapists = therapists,
            .profiles = profiles,
            .offices = offices,
            .profileByUuid = [this](const QString& uuid) { return uuid == kUuid ? row : Stream<std::optional<UserProfile>>::replaying(); },
            .updateFields = [this](QString table, qint64 id, Json fields) -> QCoro::Task<bool> {
                // Recorded before the outcome is decided, so a write that is made to fail still
                // shows up in writes.
                writes.push_back({table, id, fields});
                co_return bool(writesSucceed);
            },
            .loadTestPracticeFlag = [this](qint64) -> QCoro::Task<bool> { co_return bool(testPractice); },
            .unlockPins = {},
            .attemptStore = store,
            .testPins = testPins,
            .nowMs = [this] { return wallMs; },
        };
        service = std::make_unique<AppLockServiceImpl>(std::move(s), timers);
        // The state stream replays, so a listener added after the constructor still receives the
        // latest state. state() reads the last element and depends on at least one having arrived.
        sub = service->observeState().listen([this](const AppLockState& st) { states.push_back(st); });
        // The stored attempts are read asynchronously. Without this wait a PIN could be checked
        // before the failures of an earlier run are known.
        spinUntil([this] { return service->attemptsLoaded(); });
    }
    const AppLockState& state() const { return states.back(); }
    // A signed-in device in use by the administrator (PIN 482917), therapist 5 (PIN 4821) known.
    void startSignedInAdmin(std::optional<QString> adminPin = u"482917"_qs) {
        // The session is in place before start(), so the service treats it as restored rather than
        // as a fresh sign-in: with a PIN on the account the device begins locked.
        session = sessionOf(kUuid);
        therapists.add({therapist(5, u"4821"_qs), therapist(6, std::nullopt)});
        // The receptionist, id 2 with PIN 5820, is the person the tests later find as
        // localUsers[0].
        profiles.add({profile(1, u"chefin@praxis.de"_qs, u"admin"_qs, adminPin), profile(2, u""_qs, u"receptionist"_qs, u"5820"_qs)});
        start();
        // The row comes last and makes the account the acting person. With a PIN the device stays
        // locked; without one it opens and asks for a PIN.
        row.add(profile(1, u"chefin@praxis.de"_qs, u"admin"_qs, adminPin));
    }
    // Both clocks must move together: the inactivity lock hangs on the timers, the waits after
    // wrong PINs on wallMs. The timers go first, so a callback fired within this call still reads
    // the old wallMs.
    void advance(std::chrono::milliseconds by) {
        timers.advance(by);
        wallMs += by.count();
    }
};

// Contrasts the two ways a session begins: restored at start, it stays locked even after the row
// arrives; announced by a SignedIn event, it opens at once.
TEST(AppLockService, SessionsCoverTheDeviceUntilTheProfileRowIsKnown) {
    Harness h;
    h.session = sessionOf(kUuid);
    h.start();
    // A restored session: locked with nobody acting until the row comes.
    EXPECT_TRUE(h.state().locked);
    EXPECT_EQ(h.state().activeAccessType, ActiveAccessType::none);
    h.row.add(std::nullopt);
    EXPECT_TRUE(h.state().locked) << "a missing row keeps a covered device covered";
    h.row.add(profile(1, u"chefin@praxis.de"_qs, u"admin"_qs, u"482917"_qs));
    EXPECT_TRUE(h.state().locked);
    EXPECT_EQ(h.state().activeAccessType, ActiveAccessType::authenticatedUser);
    EXPECT_EQ(h.state().effectiveRole, UserRole::admin);
    EXPECT_FALSE(h.state().currentAccessNeedsPinSetup);

    // Token refreshes change nothing; a sign-out opens the device with nobody signed in.
    const auto before = h.states.size();
    h.auth.add(AuthState{AuthEvent::TokenRefreshed, sessionOf(kUuid)});
    // Comparing the number of states, not their content, shows that a refresh does not even
    // publish an identical state.
    EXPECT_EQ(h.states.size(), before);
    h.auth.add(AuthState{AuthEvent::SignedOut, std::nullopt});
    EXPECT_FALSE(h.state().locked);
    EXPECT_FALSE(h.state().authenticatedUser);
    EXPECT_EQ(h.state().effectiveRole, std::nullopt);

    // A fresh sign-in of an account with PIN opens unlocked with the timer running.
    h.auth.add(AuthState{AuthEvent::SignedIn, sessionOf(kUuid)});
    EXPECT_FALSE(h.state().locked);
    // No row is added again after the new sign-in: the replaying row stream delivers the known
    // profile to the new subscription.
    EXPECT_EQ(h.state().activeUserProfileId, 1);
    // Exactly kInactivity, so the lock falls when the limit is reached, not one tick after it.
    h.advance(300s);
    EXPECT_TRUE(h.state().locked);
}

TEST(AppLockService, AnAccountWithoutPinIsNeverLockedButAskedForOne) {
    Harness h;
    h.startSignedInAdmin(std::nullopt);
    EXPECT_FALSE(h.state().locked);
    EXPECT_TRUE(h.state().currentAccessNeedsPinSetup);
    EXPECT_EQ(h.state().missingCurrentAccessPinMessage, u"Bitte einen PIN vergeben."_qs);
    // Neither an explicit lock nor twice the inactivity limit may lock here, since the account has
    // no PIN with which to open the device again.
    h.service->lock();
    h.advance(600s);
    EXPECT_FALSE(h.state().locked);

    // The set-up stores a valid 6-digit PIN of the new form for the signed-in profile; weak ones fail.
    EXPECT_FALSE(await(h.service->setOwnPin(u"1234"_qs)));
    // The length is right for an administrator, so this one is refused for being weak, while 1234
    // is already too short. Both are turned down before any backend write.
    EXPECT_FALSE(await(h.service->setOwnPin(u"123456"_qs)));
    EXPECT_TRUE(h.writes.empty());
    EXPECT_TRUE(await(h.service->setOwnPin(u"587146"_qs)));
    ASSERT_EQ(h.writes.size(), 1u);
    EXPECT_EQ(h.writes[0].table, u"user_profile"_qs);
    EXPECT_EQ(h.writes[0].id, 1);
    EXPECT_TRUE(QString::fromStdString(h.writes[0].fields["unlock_pin_hash"].get<std::string>()).startsWith(u"scrypt$"));
    EXPECT_TRUE(h.writes[0].fields.contains("unlock_pin_updated_at"));
    // No stream has delivered the changed row, so the service must have put the new hash into its
    // own state after the successful write. The lock and unlock below depend on that.
    EXPECT_FALSE(h.state().currentAccessNeedsPinSetup);
    h.service->lock();
    EXPECT_TRUE(h.state().locked);
    EXPECT_EQ(h.service->unlockAuthenticatedUserWithPin(u"587146"_qs), PinVerificationResult::success);
}

TEST(AppLockService, InactivityLocksAfterFiveMinutesAndActivityPostponesIt) {
    Harness h;
    h.startSignedInAdmin();
    // The restored session starts locked; signing out and in again gives an unlocked device with a
    // running timer without using a PIN.
    h.auth.add(AuthState{AuthEvent::SignedOut, std::nullopt});
    h.auth.add(AuthState{AuthEvent::SignedIn, sessionOf(kUuid)});
    ASSERT_FALSE(h.state().locked);
    h.advance(200s);
    h.service->registerActivity();
    // 499 s after the sign-in but 299 s after the activity, so the device is still open; the next
    // second completes the 300.
    h.advance(299s);
    EXPECT_FALSE(h.state().locked);
    h.advance(1s);
    EXPECT_TRUE(h.state().locked);
    EXPECT_EQ(h.state().activeAccessType, ActiveAccessType::authenticatedUser) << "the acting person stays recorded";
    // A locked device keeps no inactivity timer; unlocking starts a new one.
    EXPECT_EQ(h.timers.activeTimers(), 0);
}

TEST(AppLockService, PersonsUnlockWithTheirPinsAndVanishedOnesFallBack) {
    Harness h;
    h.startSignedInAdmin();
    ASSERT_TRUE(h.state().locked);
    // Both persons are copied out of the state, as they are used again after the published lists
    // have changed.
    const Therapist lena = h.state().therapists[0];
    const UserProfile reception = h.state().localUsers.at(0);
    // A listed person without a stored PIN gives missingPin whatever is typed, whereas an empty
    // Therapist gives unavailable.
    EXPECT_EQ(h.service->unlockTherapistWithPin(h.state().therapists[1], u"4821"_qs), PinVerificationResult::missingPin);
    EXPECT_EQ(h.service->unlockTherapistWithPin(Therapist{}, u"4821"_qs), PinVerificationResult::unavailable);
    EXPECT_EQ(h.service->unlockTherapistWithPin(lena, u"4821"_qs), PinVerificationResult::success);
    EXPECT_FALSE(h.state().locked);
    EXPECT_EQ(h.state().effectiveRole, UserRole::therapist);
    EXPECT_FALSE(h.state().canLogout());

    // The therapist leaves the list: locked, back to the account.
    h.therapists.add({therapist(6, std::nullopt)});
    EXPECT_TRUE(h.state().locked);
    EXPECT_EQ(h.state().activeAccessType, ActiveAccessType::authenticatedUser);
    EXPECT_EQ(h.state().activeUserProfileId, 1);

    EXPECT_EQ(h.service->unlockLocalUserWithPin(reception, u"5820"_qs), PinVerificationResult::success);
    EXPECT_EQ(h.state().effectiveRole, UserRole::receptionist);
    // The wording follows the kind of access, not whether a PIN is missing: this receptionist has
    // one. The account's own text differs.
    EXPECT_EQ(h.state().missingCurrentAccessPinMessage, u"Bitte einen PIN für diesen Benutzer vergeben."_qs);
    // The list without id 2 removes the acting receptionist, which locks the device just as a
    // vanished therapist does.
    h.profiles.add({profile(1, u"chefin@praxis.de"_qs, u"admin"_qs, u"482917"_qs)});
    EXPECT_TRUE(h.state().locked);
    EXPECT_EQ(h.service->unlockAuthenticatedUserWithPin(u"482917"_qs), PinVerificationResult::success);
    EXPECT_EQ(h.state().effectiveRole, UserRole::admin);
}

TEST(AppLockService, FailedPinsWaitLongerEachTimeAndLockThePersonOutAtTheTenth) {
    Harness h;
    h.startSignedInAdmin();
    const Therapist lena = h.state().therapists[0];
    const QString key = therapistEntityKey(5);
    // (failure number, wait after it in seconds)
    const std::pair<int, qint64> expected[] = {{1, 0},    {2, 20},   {3, 40},    {4, 80},    {5, 160},
                                               {6, 320},  {7, 640},  {8, 1280},  {9, 2560},  {10, 2560}};
    for (const auto& [n, wait] : expected) {
        SCOPED_TRACE(n);
        EXPECT_EQ(h.service->unlockTherapistWithPin(lena, u"0000"_qs), PinVerificationResult::invalidPin);
        const LockAttemptInfo info = h.state().attemptsFor(key);
        EXPECT_EQ(info.failedCount, n);
        // After the first failure no end time is set; value_or turns that into a wait of 0.
        EXPECT_EQ(info.cooldownUntilMs.value_or(h.wallMs) - h.wallMs, wait * 1000);
        if (wait > 0) {
            // During the wait even the right PIN is not checked, and nothing more is counted.
            EXPECT_EQ(h.service->unlockTherapistWithPin(lena, u"4821"_qs),
                      n < 10 ? PinVerificationResult::coolingDown : PinVerificationResult::lockedOut);
            EXPECT_EQ(h.state().attemptsFor(key).failedCount, n);
            // Advancing by exactly the wait lets the next round's wrong PIN be checked and counted
            // again, so a wait is over at its end time, not after it.
            h.advance(std::chrono::seconds(wait));
        }
    }
    // The last wait has already passed at this point, so a lock-out does not run out with time as
    // a cooldown does.
    EXPECT_TRUE(h.state().attemptsFor(key).lockedOut);
    EXPECT_EQ(h.service->unlockTherapistWithPin(lena, u"4821"_qs), PinVerificationResult::lockedOut);
    // Other persons are not affected; a password sign-in ends the lock-out.
    EXPECT_EQ(h.state().attemptsFor(kAuthenticatedUserEntityKey).failedCount, 0);
    h.auth.add(AuthState{AuthEvent::SignedIn, sessionOf(kUuid)});
    EXPECT_TRUE(h.state().attempts.empty());
    // The sign-in has opened the device, so it is locked again to show that the therapist's PIN is
    // once more checked.
    h.service->lock();
    EXPECT_EQ(h.service->unlockTherapistWithPin(lena, u"4821"_qs), PinVerificationResult::success);
}

TEST(AppLockService, ASuccessResetsThePersonAndMissingPinsDoNotCount) {
    Harness h;
    h.startSignedInAdmin();
    const Therapist lena = h.state().therapists[0];
    EXPECT_EQ(h.service->unlockTherapistWithPin(lena, u"1111"_qs), PinVerificationResult::invalidPin);
    EXPECT_EQ(h.service->unlockTherapistWithPin(h.state().therapists[1], u"1111"_qs), PinVerificationResult::missingPin);
    EXPECT_EQ(h.state().attemptsFor(therapistEntityKey(6)).failedCount, 0);
    // One failure causes no wait, so the right PIN is checked immediately and clears the count
    // back to the default entry.
    EXPECT_EQ(h.service->unlockTherapistWithPin(lena, u"4821"_qs), PinVerificationResult::success);
    EXPECT_EQ(h.state().attemptsFor(therapistEntityKey(5)), LockAttemptInfo{});
}

TEST(AppLockService, FailedAttemptsSurviveARestartInTheEncryptedDatabase) {
    DatabaseFixture db;
    // Both harnesses share this store, and it is all that links the two runs: the second one
    // builds its own service, streams and clock.
    auto store = std::make_shared<DatabaseLockAttemptStore>(db.db->core());
    qint64 wall = 0;
    {
        Harness h;
        h.store = store;
        h.startSignedInAdmin();
        wall = h.wallMs;
        const Therapist lena = h.state().therapists[0];
        h.service->unlockTherapistWithPin(lena, u"1111"_qs);
        h.service->unlockTherapistWithPin(lena, u"2222"_qs);
        // Saving runs asynchronously and must reach the database before the first service goes
        // away. Two failures of one person share a single row, hence 1.
        spinUntil([&] { return db.sql(u"SELECT * FROM app_lock_attempt"_qs).size() == 1; });
    }
    // The cache wipe at logout leaves the table alone.
    await(db.db->clearAllTables());
    Harness h;
    h.store = store;
    // Restarts 5 s after the failures. The end of the wait is stored as an absolute time, so it
    // stays at wall + 20000 and 15 s remain; a restart neither shortens nor renews it.
    h.wallMs = wall + 5000;
    h.startSignedInAdmin();
    const LockAttemptInfo info = h.state().attemptsFor(therapistEntityKey(5));
    EXPECT_EQ(info.failedCount, 2);
    EXPECT_EQ(info.cooldownUntilMs, wall + 20000);
    EXPECT_EQ(h.service->unlockTherapistWithPin(h.state().therapists[0], u"4821"_qs), PinVerificationResult::coolingDown);
    h.advance(15s);
    EXPECT_EQ(h.service->unlockTherapistWithPin(h.state().therapists[0], u"4821"_qs), PinVerificationResult::success);
    // The success removes the stored row, again asynchronously.
    spinUntil([&] { return db.sql(u"SELECT * FROM app_lock_attempt"_qs).empty(); });
    EXPECT_TRUE(db.sql(u"SELECT * FROM app_lock_attempt"_qs).empty());
}

TEST(AppLockService, OlderHashesStillUnlockAndAreReplaced) {
    Harness h;
    h.session = sessionOf(kUuid);
    // Set up by hand because startSignedInAdmin() would add the therapist with a hash of the
    // current form.
    h.therapists.add({therapist(5, u"4821"_qs, /*legacy=*/true)});
    h.start();
    h.row.add(profile(1, u"chefin@praxis.de"_qs, u"admin"_qs, u"482917"_qs));
    const Therapist lena = h.state().therapists[0];
    // A failed check must not touch the stored hash: replacing it needs the correct PIN in plain
    // text, which is at hand only during a successful unlock.
    EXPECT_EQ(h.service->unlockTherapistWithPin(lena, u"4822"_qs), PinVerificationResult::invalidPin);
    EXPECT_TRUE(h.writes.empty());
    EXPECT_EQ(h.service->unlockTherapistWithPin(lena, u"4821"_qs), PinVerificationResult::success);
    ASSERT_EQ(h.writes.size(), 1u);
    EXPECT_EQ(h.writes[0].table, u"therapist"_qs);
    const QString hash = QString::fromStdString(h.writes[0].fields["unlock_pin_hash"].get<std::string>());
    const QString salt = QString::fromStdString(h.writes[0].fields["unlock_pin_salt"].get<std::string>());
    // Hash and salt have to be replaced together; the new hash is checked against the salt from
    // the same write.
    EXPECT_TRUE(PinUtils::verifyPin(hash, u"4821"_qs, salt));
    EXPECT_FALSE(PinUtils::isLegacyHash(hash));
    EXPECT_FALSE(h.writes[0].fields.contains("unlock_pin_updated_at")) << "the PIN itself did not change";
}

TEST(AppLockService, TheQuestionnaireLockCountsItsPinAndFallsBackToTheOrdinaryLock) {
    Harness h;
    Office office;
    office.id = 7;
    office.questionnairePinSalt = PinUtils::generateSalt();
    office.questionnairePinHash = PinUtils::hashPin(u"7305"_qs, *office.questionnairePinSalt);
    h.offices.add({office});
    h.startSignedInAdmin();
    ASSERT_EQ(h.service->unlockAuthenticatedUserWithPin(u"482917"_qs), PinVerificationResult::success);
    // The questionnaire PIN counts for nothing unless the device is under a questionnaire lock,
    // even when the digits are right.
    EXPECT_EQ(h.service->unlockQuestionnaireWithPin(u"7305"_qs), PinVerificationResult::unavailable);
    h.service->setQuestionnaireActive(true);
    // Activations are counted: 1, 2, then 1 and still active, then 0. The surplus false must not
    // push the count below zero, or the single true that follows would not activate it again.
    h.service->setQuestionnaireActive(true);
    h.service->setQuestionnaireActive(false);
    EXPECT_TRUE(h.state().questionnaireActive);
    h.service->setQuestionnaireActive(false);
    h.service->setQuestionnaireActive(false);
    EXPECT_FALSE(h.state().questionnaireActive);
    h.service->setQuestionnaireActive(true);
    h.service->lock();
    EXPECT_TRUE(h.state().locked);
    EXPECT_TRUE(h.state().questionnaireLock);
    EXPECT_EQ(h.service->unlockQuestionnaireWithPin(u"1111"_qs), PinVerificationResult::invalidPin);
    EXPECT_EQ(h.service->unlockQuestionnaireWithPin(u"2222"_qs), PinVerificationResult::invalidPin);
    EXPECT_EQ(h.service->unlockQuestionnaireWithPin(u"7305"_qs), PinVerificationResult::coolingDown) << "the second failure waits";
    // The questionnaire PIN follows the same ladder as the persons' PINs: 20 s after the second
    // failure.
    h.advance(20s);
    EXPECT_EQ(h.service->unlockQuestionnaireWithPin(u"7305"_qs), PinVerificationResult::success);
    // The right questionnaire PIN does not open the device. It ends the questionnaire and leaves
    // the ordinary lock, which still needs a person's PIN.
    EXPECT_TRUE(h.state().locked);
    EXPECT_FALSE(h.state().questionnaireLock);
    EXPECT_FALSE(h.state().questionnaireActive);
}

TEST(AppLockService, TestPracticePinsOnlyWithTheBuildsTestPins) {
    struct Case {
        bool buildHasPins;
        bool unlocksWithTestPin;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.buildHasPins);
        Harness h;
        h.testPractice = true;
        if (c.buildHasPins) h.testPins = TestPracticePins{u"390752"_qs, u"6831"_qs};
        Office office;
        office.id = 7;
        h.offices.add({office});
        h.startSignedInAdmin(std::nullopt);
        // The test-practice flag is loaded asynchronously, so it can turn up after start() has
        // returned.
        spinUntil([&] { return h.state().isTestPractice; });
        ASSERT_TRUE(h.state().isTestPractice);
        // Without the build's PINs a test practice is an ordinary one: the account must set a PIN.
        EXPECT_EQ(h.state().currentAccessNeedsPinSetup, !c.buildHasPins);
        h.service->lock();
        // With the build's PINs the account can be locked although it has no PIN of its own,
        // because the administrator test PIN opens it again. Without them the lock has no effect.
        EXPECT_EQ(h.state().locked, c.buildHasPins);
        if (!c.buildHasPins) continue;
        // The four-digit test PIN does not fit the administrator, and as the account has no stored
        // PIN the answer is missingPin, not invalidPin.
        EXPECT_EQ(h.service->unlockAuthenticatedUserWithPin(u"6831"_qs), PinVerificationResult::missingPin);
        EXPECT_EQ(h.service->unlockAuthenticatedUserWithPin(u"390752"_qs), PinVerificationResult::success);
        h.service->lock();
        EXPECT_EQ(h.service->unlockTherapistWithPin(h.state().therapists[1], u"6831"_qs), PinVerificationResult::success);
        // Therapist 6 is acting here, so 4821 would have the right length and id 6 would be the
        // own PIN; both are refused because of the test-practice rules.
        EXPECT_FALSE(await(h.service->setOwnPin(u"4821"_qs)));
        EXPECT_FALSE(h.service->canRegenerateTherapistPin(6));
    }
}

TEST(AppLockService, SettingPinsFollowsTheRoleAndTheLength) {
    Harness h;
    h.startSignedInAdmin();
    ASSERT_EQ(h.service->unlockAuthenticatedUserWithPin(u"482917"_qs), PinVerificationResult::success);
    const UserProfile adminLocal = profile(3, u""_qs, u"admin"_qs);
    // The length follows the role of the profile being changed: four digits are too few for an
    // administrator, while the receptionist below accepts them.
    EXPECT_FALSE(await(h.service->setUserProfilePin(adminLocal, u"4821"_qs)));
    EXPECT_TRUE(await(h.service->setUserProfilePin(h.state().localUsers[0], u"7146"_qs)));
    EXPECT_TRUE(PinUtils::verifyPin(*h.state().localUsers[0].unlockPinHash, u"7146"_qs, *h.state().localUsers[0].unlockPinSalt));
    EXPECT_TRUE(await(h.service->setTherapistPin(6, u"3958"_qs)));
    EXPECT_TRUE(h.state().therapists[1].unlockPinHash.has_value());
    // A failing backend write changes nothing.
    h.writesSucceed = false;
    EXPECT_FALSE(await(h.service->setTherapistPin(5, u"3958"_qs)));
    // The old PIN still verifies, so the state takes over a new hash only once the backend has
    // accepted it.
    EXPECT_TRUE(PinUtils::verifyPin(*h.state().therapists[0].unlockPinHash, u"4821"_qs, *h.state().therapists[0].unlockPinSalt));
    h.writesSucceed = true;
    // A therapist may renew only the own PIN; a receptionist none.
    h.service->lock();
    ASSERT_EQ(h.service->unlockTherapistWithPin(h.state().therapists[0], u"4821"_qs), PinVerificationResult::success);
    EXPECT_TRUE(h.service->canRegenerateTherapistPin(5));
    EXPECT_FALSE(h.service->canRegenerateTherapistPin(6));
    // The administrator made this same call successfully above; with the therapist acting it is
    // refused.
    EXPECT_FALSE(await(h.service->setUserProfilePin(h.state().localUsers[0], u"7146"_qs)));
    EXPECT_TRUE(await(h.service->setOwnPin(u"9360"_qs)));
    // The own PIN belongs to whoever is acting, not to the signed-in account, so the write goes to
    // the therapist row and four digits are enough.
    EXPECT_EQ(h.writes.back().table, u"therapist"_qs);
    EXPECT_EQ(h.writes.back().id, 5);
}

TEST(AppLockService, AnUnlockAfterFiveMinutesAsksTheOrchestratorForARestart) {
    Harness h;
    h.startSignedInAdmin();
    LockResumePolicy policy(h.timers);
    std::vector<LockResumeAction> actions;
    // The subscription is declared after policy and actions, which its callback uses by reference,
    // so it ends before they are destroyed. The replayed first state tells the policy that the
    // device is already locked.
    Subscription s = h.service->observeState().listen([&](const AppLockState& st) { actions.push_back(policy.onLockState(st.locked)); });
    h.advance(299s);
    ASSERT_EQ(h.service->unlockAuthenticatedUserWithPin(u"482917"_qs), PinVerificationResult::success);
    EXPECT_EQ(actions.back(), LockResumeAction::check);
    h.advance(300s);  // the inactivity lock
    ASSERT_TRUE(h.state().locked);
    // The locked time counts from the inactivity lock, which fell at the end of the previous step,
    // so a further 300 s are needed. The 299 s of the first lock were one second short of a
    // restart.
    h.advance(300s);
    ASSERT_EQ(h.service->unlockAuthenticatedUserWithPin(u"482917"_qs), PinVerificationResult::success);
    EXPECT_EQ(actions.back(), LockResumeAction::forceRestart);
}

}  // namespace
}  // namespace halvex
