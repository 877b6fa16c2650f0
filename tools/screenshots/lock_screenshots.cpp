#include "lock_screenshots.h"

#include "data/di/service_registry.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/app_lock/pin_rules.h"

#include <QDateTime>
#include <QQuickItem>

namespace halvex::screenshots {

namespace {

// A lock service that shows a fixed state and checks nothing.
class PictureLock : public AppLockService {
public:
    Stream<AppLockState> states = Stream<AppLockState>::replaying();
    AppLockState state;
    Stream<AppLockState> observeState() const override { return states; }
    AppLockState currentState() const override { return state; }
    void lock() override {}
    // Gives the same refusal whatever the PIN, and leaves the shown state alone.
    PinVerificationResult unlockTherapistWithPin(const Therapist&, const QString&) override { return PinVerificationResult::invalidPin; }
    // Stores the state before publishing it, so that an observer calling currentState sees the new
    // one. `s` has been moved from by then, which is why `state` is what gets published.
    void set(AppLockState s) {
        state = std::move(s);
        states.add(state);
    }
};

// Registers the service on first use and returns the same one afterwards. The static_cast is
// unchecked: no other AppLockService may be registered before this runs.
PictureLock& pictureLock() {
    ServiceRegistry& r = ServiceRegistry::instance();
    if (!r.isRegistered<AppLockService>()) r.registerSingleton<AppLockService>(std::make_unique<PictureLock>());
    return static_cast<PictureLock&>(r.get<AppLockService>());
}

Therapist therapist(qint64 id, const QString& first, const QString& last, qint64 color) {
    Therapist t;
    t.id = id;
    t.firstName = first;
    t.lastName = last;
    t.color = color;
    t.unlockPinSalt = u"c2FsdHNhbHRzYWx0c2FsdA=="_qs;
    t.unlockPinHash = u"scrypt$14$8$1$AAAA"_qs;
    return t;
}

AppLockState practiceState(bool questionnaire) {
    AppLockState s;
    s.locked = true;
    s.questionnaireLock = questionnaire;
    UserProfile admin;
    admin.id = 1;
    admin.email = u"praxis@physio-wagner.de"_qs;
    admin.role = u"admin"_qs;
    s.authenticatedUser = admin;
    UserProfile desk;
    desk.id = 2;
    desk.firstName = u"Mara"_qs;
    desk.lastName = u"Keller"_qs;
    desk.role = u"receptionist"_qs;
    s.localUsers = {desk};
    s.therapists = {therapist(5, u"Lena"_qs, u"Wagner"_qs, 0), therapist(6, u"Jürgen"_qs, u"Müller"_qs, 3),
                    therapist(7, u"Sophie"_qs, u"Brandt"_qs, 6)};
    s.activeAccessType = ActiveAccessType::therapist;
    s.activeTherapistId = 5;
    s.effectiveRole = UserRole::therapist;
    // The cooldown end is a point in time, not a duration. As the state is built when the callback
    // runs, 37 seconds remain from then on: a `now` of 1000000 gives 1037000.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The keys use ids from the therapists above, so the tiles differ: 5 has no failed attempt, 6
    // has one without a cooldown, 7 has three and is cooling down.
    s.attempts[therapistEntityKey(6)] = LockAttemptInfo{.failedCount = 1};
    s.attempts[therapistEntityKey(7)] = LockAttemptInfo{.failedCount = 3, .cooldownUntilMs = now + 37000};
    return s;
}

void show(QQuickItem* root, bool questionnaire, const QString& prompt) {
    // The state has to be in place before `ready` is set, and the prompt comes last because it
    // opens on top of the finished page.
    pictureLock().set(practiceState(questionnaire));
    root->setProperty("ready", true);
    if (prompt.isEmpty()) return;
    QMetaObject::invokeMethod(root, "openPrompt", Q_ARG(QVariant, prompt));
}

}  // namespace

std::vector<ScreenshotView> lockScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/LockScreenPage.qml"_qs);
    return {
        {u"lock_screen"_qs, page, [](QQuickItem* r) { show(r, false, {}); }},
        {u"lock_pin_prompt"_qs, page, [](QQuickItem* r) { show(r, false, therapistEntityKey(5)); }},
        {u"lock_questionnaire"_qs, page, [](QQuickItem* r) { show(r, true, {}); }},
    };
}

}  // namespace halvex::screenshots
