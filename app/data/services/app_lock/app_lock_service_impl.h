#pragma once

#include "core/stream.h"
#include "core/timer_source.h"
#include "data/entities/db/office.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/app_lock/lock_attempts.h"
#include "data/services/backend/auth_client.h"

#include <QObject>

#include <functional>
#include <memory>

namespace halvex {

class BackendClient;
class UniversalEntityService;
class UnlockPinService;
namespace db {
class AppDatabase;
}

// The two fixed unlock PINs of test practices: only in builds made for testing.
struct TestPracticePins {
    QString admin;  // 6 digits
    QString other;  // 4 digits: other roles, therapists, the questionnaire
};
// The build's test-practice PINs; none in every build that users get.
std::optional<TestPracticePins> buildTestPracticePins();

class AppLockServiceImpl;
// The service over the application's parts: the sync engine's shared streams and writes, the local
// profile row, the backend's session and test-practice flag, and the attempt table of the database; the
// test-practice PINs are the build's unless given.
std::unique_ptr<AppLockServiceImpl> createAppLockService(BackendClient& backend, UniversalEntityService& entities,
                                                         db::AppDatabase& database,
                                                         std::function<UnlockPinService*()> unlockPins,
                                                         TimerSource& timers = TimerSource::system(),
                                                         std::function<qint64()> nowMs = {},
                                                         std::optional<TestPracticePins> testPins = buildTestPracticePins());

// The one authority on who acts on the device and whether it is locked.
class AppLockServiceImpl : public QObject, public AppLockService {
    Q_OBJECT
public:
    struct Sources {
        Stream<AuthState> authEvents;
        std::function<std::optional<Session>()> currentSession;
        Stream<std::vector<Therapist>> therapists;
        Stream<std::vector<UserProfile>> profiles;
        Stream<std::vector<Office>> offices;
        // The local profile row of an account id.
        std::function<Stream<std::optional<UserProfile>>(const QString& uuid)> profileByUuid;
        // Writes columns of one row of "therapist", "user_profile" or "office" at the backend.
        std::function<QCoro::Task<bool>(QString table, qint64 id, Json fields)> updateFields;
        // Whether a practice is a test practice (its "is_test_practice"); none: never.
        std::function<QCoro::Task<bool>(qint64 officeId)> loadTestPracticeFlag;
        // The readable PIN copies; none skips them.
        std::function<UnlockPinService*()> unlockPins;
        // The failed attempts across restarts; none keeps them in memory only.
        std::shared_ptr<LockAttemptStore> attemptStore;
        std::optional<TestPracticePins> testPins;
        // Milliseconds since the epoch (waiting times survive restarts).
        std::function<qint64()> nowMs;
    };

    static constexpr std::chrono::seconds kInactivity{300};

    explicit AppLockServiceImpl(Sources sources, TimerSource& timers = TimerSource::system(), QObject* parent = nullptr);
    ~AppLockServiceImpl() override;

    Stream<AppLockState> observeState() const override { return m_states; }
    AppLockState currentState() const override { return m_state; }
    void lock() override;
    void registerActivity() override;
    PinVerificationResult unlockAuthenticatedUserWithPin(const QString& pin) override;
    PinVerificationResult unlockTherapistWithPin(const Therapist& therapist, const QString& pin) override;
    PinVerificationResult unlockLocalUserWithPin(const UserProfile& profile, const QString& pin) override;
    PinVerificationResult unlockQuestionnaireWithPin(const QString& pin) override;
    QCoro::Task<bool> setOwnPin(QString pin) override;
    QCoro::Task<bool> setTherapistPin(qint64 therapistId, QString pin) override;
    QCoro::Task<bool> setUserProfilePin(UserProfile profile, QString pin) override;
    QCoro::Task<bool> setQuestionnairePin(QString pin) override;
    void setQuestionnaireActive(bool active) override;
    bool canRegenerateTherapistPin(qint64 therapistId) const override;

    // Whether the test-practice rules apply: a test practice in a build that has the test PINs.
    bool testPracticeRules() const { return m_state.isTestPractice && m_sources.testPins.has_value(); }
    // Completes once the stored attempts of the current practice have been read.
    bool attemptsLoaded() const { return m_attemptsLoaded; }

private:
    void onSession(const std::optional<Session>& session, std::optional<AuthEvent> event, bool startUp);
    void onProfileRow(const std::optional<UserProfile>& row);
    void onTherapists(const std::vector<Therapist>& list);
    void onProfiles(const std::vector<UserProfile>& list);
    void onOffices(const std::vector<Office>& list);
    void fallBackToAccount(AppLockState& s);
    void publish(AppLockState s);
    void restartTimer();
    // Opens the device for one person: unlocked, that access active, the inactivity timer anew.
    void unlockAs(ActiveAccessType access, std::optional<qint64> userProfileId, std::optional<qint64> therapistId);
    void stopTimer();
    void onTimer();
    void loadAttempts(qint64 officeId);
    std::optional<qint64> officeId() const;

    struct Check {
        std::optional<QString> hash;
        std::optional<QString> salt;
        std::optional<UserRole> role;
    };
    // The PIN check with the failed-attempt rules of the person's key.
    PinVerificationResult check(const QString& entityKey, const Check& c, const QString& pin);
    PinVerificationResult verify(const Check& c, const QString& pin) const;
    void saveAttempts(const QString& entityKey);
    // Replaces an older stored hash after a successful unlock with the full-length PIN.
    void upgradeHash(const QString& table, qint64 id, const Check& c, const QString& pin, int fullLength);
    QCoro::Task<bool> storePin(QString table, qint64 id, QString pin);

    Sources m_sources;
    TimerSource& m_timers;
    AppLockState m_state;
    Stream<AppLockState> m_states = Stream<AppLockState>::replaying();
    Subscription m_authSub, m_therapistSub, m_profileSub, m_officeSub, m_rowSub, m_timer;
    qint64 m_lastActivityMs = 0;
    bool m_timerRunning = false;
    bool m_freshSignIn = false;
    bool m_clearAttemptsOnLoad = false;
    int m_questionnaireDepth = 0;
    bool m_attemptsLoaded = false;
    std::optional<qint64> m_attemptsOffice;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
