#pragma once

#include "data/services/app_lock/app_lock_service.h"
#include "data/services/user_profile/profile_access.h"
#include "ui/shared/view_model/state_view_model.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>

#include <functional>
#include <optional>

namespace halvex {

class SubscriptionService;
class UniversalEntityService;
class UserProfileService;
namespace db {
class TherapistDao;
}

struct ProfileState {
    Q_GADGET
    Q_PROPERTY(QString activeTitle MEMBER activeTitle)
    Q_PROPERTY(QString accountEmail MEMBER accountEmail)
    Q_PROPERTY(bool showsPinButton MEMBER showsPinButton)
    Q_PROPERTY(QString pinButtonLabel MEMBER pinButtonLabel)
    Q_PROPERTY(bool needsPinSetup MEMBER needsPinSetup)
    Q_PROPERTY(bool canChangePassword MEMBER canChangePassword)
    Q_PROPERTY(bool canForceResync MEMBER canForceResync)
    Q_PROPERTY(bool canLogout MEMBER canLogout)
    Q_PROPERTY(bool canDeleteAccount MEMBER canDeleteAccount)
    Q_PROPERTY(bool canChooseActivePrescriptionConfirm MEMBER canChooseActivePrescriptionConfirm)
    Q_PROPERTY(bool asksBeforeActivePrescription MEMBER asksBeforeActivePrescription)
    Q_PROPERTY(bool showsDebug MEMBER showsDebug)
    Q_PROPERTY(bool busy MEMBER busy)
public:
    QString activeTitle;
    QString accountEmail;
    bool showsPinButton = true;
    QString pinButtonLabel = u"PIN ändern"_qs;
    bool needsPinSetup = false;
    bool canChangePassword = false;
    bool canForceResync = false;
    bool canLogout = false;
    bool canDeleteAccount = false;
    bool canChooseActivePrescriptionConfirm = false;
    bool asksBeforeActivePrescription = true;
    bool showsDebug = false;
    bool busy = false;
    friend bool operator==(const ProfileState&, const ProfileState&) = default;
};

// "Admin", "Therapeut" or "Empfang".
QString profileRoleLabel(UserRole role);

// The profile screen: who works on the device and in which role, and the person's own actions.
class ProfileViewModel : public StateViewModel<ProfileState> {
    Q_OBJECT
    QML_ELEMENT
public:
    struct Dependencies {
        ProfileAccessSource* access = nullptr;
        AppLockService* lock = nullptr;
        UniversalEntityService* entities = nullptr;
        db::TherapistDao* therapists = nullptr;
        UserProfileService* profiles = nullptr;
        SubscriptionService* sync = nullptr;
        // The e-mail of the backend session's user ("" without one).
        std::function<QString()> sessionEmail;
        // The onboarding reset's steps in their order; a step that throws ends the reset.
        std::function<QCoro::Task<void>()> resetOnboardingSteps;
        // A developer build: the section with the style guide and the onboarding reset is offered.
        bool developerTools = false;
        ToastService* toast = nullptr;
    };

    // From the service registry (what is not registered stays absent).
    explicit ProfileViewModel(QObject* parent = nullptr);
    explicit ProfileViewModel(Dependencies deps, QObject* parent = nullptr);
    ~ProfileViewModel() override;

    Q_INVOKABLE void setOwnPin() { (void)setOwnPinNow(); }
    Q_INVOKABLE void setAskBeforeActivePrescription(bool ask) { (void)setAskBeforeActivePrescriptionNow(ask); }
    Q_INVOKABLE void confirmForceResync() { (void)confirmForceResyncNow(); }
    Q_INVOKABLE void logout();
    Q_INVOKABLE void deleteAccount() { (void)runDeleteAccountFlow(state().accountEmail); }
    Q_INVOKABLE void resetOnboarding() { (void)resetOnboardingNow(); }

    QCoro::Task<void> setOwnPinNow();
    QCoro::Task<void> setAskBeforeActivePrescriptionNow(bool ask);
    QCoro::Task<void> confirmForceResyncNow();
    QCoro::Task<void> forceResync();
    QCoro::Task<void> runDeleteAccountFlow(QString accountEmail);
    QCoro::Task<void> resetOnboardingNow();

    // The default reset steps: consent, hints, the held-mail flag, the prescription question of every
    // local profile and the practice's onboarding mark.
    static std::function<QCoro::Task<void>()> registryResetSteps();

Q_SIGNALS:
    // Sign out of the account (the session's logout with its default scope).
    void logoutRequested();

private:
    void onAccess(const ProfileAccess& access);
    void onLock(const AppLockState& lock);
    void rebuild();
    void setBusy(bool busy);
    bool shown() const;
    QCoro::Task<void> loadTherapistName(qint64 id);

    Dependencies m_deps;
    ProfileAccess m_access;
    AppLockState m_lock;
    std::optional<bool> m_pendingAsk;  // the switch's choice until the profile delivers it
    int m_askWrites = 0;
    std::optional<QString> m_therapistName;
    bool m_busy = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
