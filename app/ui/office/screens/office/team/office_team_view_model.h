#pragma once

#include "core/stream.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/user_profile.h"
#include "data/entities/office_device.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/app_lock/unlock_pin_service.h"
#include "ui/shared/view_model/qml_answer.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QtQml/qqmlregistration.h>
#include <QPointer>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

// The team tab's lists: the practice's profiles, therapists and devices, and who acts on the device.
struct OfficeTeamState {
    Q_GADGET
public:
    std::vector<UserProfile> users;
    std::vector<Therapist> therapists;
    std::vector<OfficeDevice> devices;
    AppLockState lock;
    friend bool operator==(const OfficeTeamState&, const OfficeTeamState&) = default;
};

// "Benutzer und Geräte": the users and local users with their lock-screen PINs. Every operation
// reports through a toast; the backend refuses what the acting person may not do.
class OfficeTeamViewModel : public StateViewModel<OfficeTeamState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canManage READ canManageUserRoles NOTIFY stateChanged)
    Q_PROPERTY(QVariantList userRows READ userRows NOTIFY stateChanged)
public:
    struct Dependencies {
        Stream<std::vector<UserProfile>> users;
        Stream<std::vector<Therapist>> therapists;
        Stream<std::vector<OfficeDevice>> devices;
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
        // The confirmation dialog; the dialog host's DialogAlert when not given.
        std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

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

private:
    const UserProfile* profileById(qint64 id) const;
    const Therapist* therapistById(qint64 id) const;
    QObject* ctx() const { return context(); }

    Dependencies m_deps;
};

}  // namespace halvex
