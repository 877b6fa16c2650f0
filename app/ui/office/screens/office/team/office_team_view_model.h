#pragma once

#include "core/stream.h"
#include "data/entities/db/office.h"
#include "data/entities/db/office_invitation.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/user_profile.h"
#include "data/entities/office_device.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/app_lock/unlock_pin_service.h"
#include "data/services/device_registry/device_registry_service.h"
#include "ui/shared/view_model/qml_answer.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/standard_dialogs.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace halvex {

class ServiceRegistry;

// The team tab's lists: the practice's profiles, therapists, devices and invitations, who acts on the
// device, and the invitation form's request and role.
struct OfficeTeamState {
    Q_GADGET
public:
    std::vector<UserProfile> users;
    std::vector<Therapist> therapists;
    std::vector<OfficeDevice> devices;
    std::optional<QString> deviceKey;  // this installation's
    std::vector<OfficeInvitation> invitations;
    bool inviting = false;
    UserRole inviteRole = UserRole::receptionist;
    std::shared_ptr<const Office> office;  // its role_permissions hold the rights' deviations
    AppLockState lock;
    friend bool operator==(const OfficeTeamState&, const OfficeTeamState&) = default;
};

// "Benutzer und Geräte": the users and local users with their lock-screen PINs and pictures, the
// invitations, the practice's devices with the remote sign-out, and the rights of reception and
// therapists. Every operation reports through a toast; the backend refuses what the acting person may
// not do, whatever the screen shows.
class OfficeTeamViewModel : public StateViewModel<OfficeTeamState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canManage READ canManageUserRoles NOTIFY stateChanged)
    Q_PROPERTY(QVariantList userRows READ userRows NOTIFY stateChanged)
    Q_PROPERTY(QVariantList deviceRows READ deviceRows NOTIFY stateChanged)
    Q_PROPERTY(QVariantList invitationRows READ invitationRows NOTIFY stateChanged)
    Q_PROPERTY(bool inviting READ inviting NOTIFY stateChanged)
    Q_PROPERTY(QString inviteRole READ inviteRoleText NOTIFY stateChanged)
    Q_PROPERTY(QVariantList permissionRows READ permissionRows NOTIFY stateChanged)
    Q_PROPERTY(bool hasPermissionDeviations READ hasPermissionDeviations NOTIFY stateChanged)
    Q_PROPERTY(TextController* inviteEmail READ inviteEmail CONSTANT)
    Q_PROPERTY(TextController* inviteFirstName READ inviteFirstName CONSTANT)
    Q_PROPERTY(TextController* inviteLastName READ inviteLastName CONSTANT)
public:
    struct Dependencies {
        Stream<std::vector<UserProfile>> users;
        Stream<std::vector<Therapist>> therapists;
        // This installation's device key, loaded before the device list is followed.
        std::function<QCoro::Task<QString>()> deviceKey;
        // The practice's devices, newest heartbeat first.
        std::function<QCoro::Task<Stream<std::vector<OfficeDevice>>>()> devices;
        std::function<QCoro::Task<bool>(OfficeDevice)> removeDevice;
        std::function<QCoro::Task<DeviceSignOutResult>(OfficeDevice)> requestSignOut;
        // Every invitation of the cache.
        Stream<std::vector<OfficeInvitation>> invitations;
        // invite_user_to_office with its body; throws BackendException on an error status.
        std::function<QCoro::Task<void>(Json body)> inviteAtBackend;
        std::function<QCoro::Task<qint64>()> getOfficeId;
        // Deletes the backend row, then the cached one; each throws on failure.
        std::function<QCoro::Task<void>(qint64 id)> deleteInvitationAtBackend;
        std::function<QCoro::Task<void>(qint64 id)> deleteLocalInvitation;
        Stream<std::optional<Office>> office;
        // Writes the practice's role_permissions (null: none); true when stored.
        std::function<QCoro::Task<bool>(qint64 officeId, Json overrides)> writeRolePermissions;
        Stream<AppLockState> lockStates;
        // A new local receptionist, stored in the cache; none on failure.
        std::function<QCoro::Task<std::optional<UserProfile>>(QString first, QString last)> createLocalUser;
        std::function<QCoro::Task<bool>(UserProfile, QString pin)> setUserProfilePin;
        std::function<QCoro::Task<bool>(qint64 therapistId, QString pin)> setTherapistPin;
        // Asks for a new PIN of `length` digits on the context; none when cancelled.
        std::function<QCoro::Task<std::optional<QString>>(QPointer<QObject>, int length, QString message,
                                                          QString title)>
            promptNewPin;
        // The acting admin confirms with their own PIN (a wrong one counts as a failed attempt).
        std::function<QCoro::Task<bool>(QPointer<QObject>)> confirmOwnPin;
        std::function<QCoro::Task<std::optional<QString>>(qint64 id, UnlockPinOwner owner)> revealPin;
        // Shows a revealed PIN with its title and text; completes when closed.
        std::function<QCoro::Task<void>(QPointer<QObject>, QString title, QString text, QString pin)> showPin;
        // Writes the profile's role column; true when stored.
        std::function<QCoro::Task<bool>(qint64 profileId, QString role)> updateRole;
        // The server function's answer body; throws BackendException on an error status.
        std::function<QCoro::Task<Json>(qint64 profileId)> deleteUserAtBackend;
        std::function<QCoro::Task<void>(qint64 profileId)> deleteLocalProfile;
        // A profile's picture (UserProfileService); true when stored.
        std::function<QCoro::Task<bool>(qint64 profileId, QByteArray png)> uploadUserImage;
        std::function<QCoro::Task<bool>(qint64 profileId)> pickUserImage;
        std::function<QCoro::Task<bool>(qint64 profileId)> removeUserImage;
        // The confirmation dialog; the dialog host's DialogAlert when not given.
        std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies(ServiceRegistry& registry);
    static Dependencies registryDependencies();
    static void addAccessDependencies(Dependencies& d, ServiceRegistry& registry);
    static void addRightsDependencies(Dependencies& d, ServiceRegistry& registry);

    explicit OfficeTeamViewModel(QObject* parent = nullptr);
    OfficeTeamViewModel(Dependencies deps, QObject* parent = nullptr);

    bool canManageUserRoles() const { return state().lock.effectiveRole == UserRole::admin; }
    std::optional<QString> currentUserUuid() const;
    QVariantList userRows() const;
    Q_INVOKABLE int activeDeviceCountFor(const QString& userUuid) const;

    // QML entry points by row id; the tasks below do the work.
    Q_INVOKABLE QmlAnswer* createLocalUserFromView(const QString& firstName, const QString& lastName);
    Q_INVOKABLE void setPinFor(const QString& kind, qint64 id);
    Q_INVOKABLE void revealPinFor(const QString& kind, qint64 id);
    Q_INVOKABLE void changeRole(qint64 profileId, const QString& role);
    // Asks "Benutzer löschen" first.
    Q_INVOKABLE void deleteUserById(qint64 profileId);
    QCoro::Task<void> confirmDeleteUser(UserProfile profile);

    QCoro::Task<bool> createLocalUser(QString firstName, QString lastName);
    QCoro::Task<void> setUserPin(UserProfile profile);
    QCoro::Task<void> setTherapistPin(Therapist therapist);
    QCoro::Task<void> revealPin(std::optional<UserProfile> profile, std::optional<Therapist> therapist);
    QCoro::Task<void> updateUserRole(UserProfile profile, UserRole role);
    QCoro::Task<void> deleteUser(qint64 profileId);

    // A profile's picture from the avatar dialog, each with its toast.
    Q_INVOKABLE void uploadUserImageFor(qint64 profileId, const QByteArray& png);
    Q_INVOKABLE void pickUserImageFor(qint64 profileId);
    Q_INVOKABLE void removeUserImageFor(qint64 profileId);
    QCoro::Task<void> uploadUserImageFromBytes(UserProfile profile, QByteArray png);
    QCoro::Task<void> pickUserImage(UserProfile profile);
    QCoro::Task<void> removeUserImage(UserProfile profile);

    // ---- Devices
    QVariantList deviceRows() const;
    QString accountLabelFor(const QString& userUuid) const;
    // Each asks first.
    Q_INVOKABLE void signOutDeviceById(const QString& id);
    Q_INVOKABLE void removeDeviceById(const QString& id);
    QCoro::Task<void> requestDeviceSignOut(OfficeDevice device);
    QCoro::Task<void> removeDevice(OfficeDevice device);

    // ---- Invitations: the form's texts live here and survive rebuilds of the section.
    TextController* inviteEmail() { return &m_inviteEmail; }
    TextController* inviteFirstName() { return &m_inviteFirstName; }
    TextController* inviteLastName() { return &m_inviteLastName; }
    QVariantList invitationRows() const;
    bool inviting() const { return state().inviting; }
    QString inviteRoleText() const { return storedText(state().inviteRole); }
    // An empty or unknown role selects reception.
    Q_INVOKABLE void updateInviteRole(const QString& role);
    Q_INVOKABLE void invite() { (void)inviteUser(); }
    // Asks first.
    Q_INVOKABLE void deleteInvitationById(qint64 id);
    QCoro::Task<void> inviteUser();
    QCoro::Task<void> deleteInvitation(qint64 id);

    // ---- Rights of reception and therapists: only deviations from the defaults are stored.
    // Each right in member order: key, label, description, receptionist and therapist (resolved).
    QVariantList permissionRows() const;
    bool hasPermissionDeviations() const;
    // role "receptionist" or "therapist", the right's key; an undefined value counts as false.
    Q_INVOKABLE void setRolePermissionFor(const QString& role, const QString& key, const QVariant& value);
    Q_INVOKABLE void resetRolePermissionsFromView() { (void)resetRolePermissions(); }
    QCoro::Task<void> setRolePermission(UserRole role, OfficePermission permission, bool value);
    QCoro::Task<void> resetRolePermissions();

Q_SIGNALS:
    // A local user was created: the creation form empties (before the new user's PIN is asked for).
    void localUserCreated();

private:
    const UserProfile* profileById(qint64 id) const;
    const Therapist* therapistById(qint64 id) const;
    QObject* ctx() const { return context(); }
    // One toast rule for the three picture operations.
    QCoro::Task<void> reportImageChange(QCoro::Task<bool> change, bool removing);
    QCoro::Task<void> followDevices();
    void setOffice(std::optional<Office> office);
    const OfficeDevice* deviceById(const QString& id) const;
    QCoro::Task<bool> confirm(QString title, QString message, QString confirmLabel, bool destructive);

    Dependencies m_deps;
    TextController m_inviteEmail;
    TextController m_inviteFirstName;
    TextController m_inviteLastName;
};

}  // namespace halvex
