#pragma once

#include "data/entities/db/user_profile.h"
#include "data/services/office/office_image_uploader.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <stdexcept>

namespace halvex {

class BackendClient;
class UniversalEntityService;
namespace db {
class UserProfileDao;
}

struct AccountDeletionResult {
    // The backend also asked for the deletion of the whole practice: no other account is left.
    bool officeDeletionRequested = false;
};

// The backend refused to delete the account; what() is its message.
class AccountDeletionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Local users, profile pictures and the deletion of the signed-in account.
class UserProfileService {
public:
    virtual ~UserProfileService() = default;
    // A new local user (role receptionist) with the trimmed names, stored in the cache; none on failure.
    virtual QCoro::Task<std::optional<UserProfile>> createLocalUser(QString firstName, QString lastName) = 0;
    virtual QCoro::Task<bool> uploadImageFromBytes(qint64 profileId, QByteArray bytes, QString extension = u"png"_qs) = 0;
    virtual QCoro::Task<bool> pickAndUploadImage(qint64 profileId) = 0;
    virtual QCoro::Task<bool> removeImage(qint64 profileId) = 0;
    // Throws AccountDeletionError when the backend refuses; failures of the call pass through.
    virtual QCoro::Task<AccountDeletionResult> deleteOwnAccount() = 0;
};

class UserProfileServiceImpl : public UserProfileService {
public:
    // Pictures are picked and stored by the practice's picture uploader.
    UserProfileServiceImpl(BackendClient& client, UniversalEntityService& entities, db::UserProfileDao& profiles,
                           OfficeImageUploader& images);

    QCoro::Task<std::optional<UserProfile>> createLocalUser(QString firstName, QString lastName) override;
    QCoro::Task<bool> uploadImageFromBytes(qint64 profileId, QByteArray bytes, QString extension = u"png"_qs) override;
    QCoro::Task<bool> pickAndUploadImage(qint64 profileId) override;
    QCoro::Task<bool> removeImage(qint64 profileId) override;
    QCoro::Task<AccountDeletionResult> deleteOwnAccount() override;

private:
    QCoro::Task<bool> updateImageUrl(qint64 profileId, Json value);

    BackendClient& m_client;
    UniversalEntityService& m_entities;
    db::UserProfileDao& m_profiles;
    OfficeImageUploader& m_images;
};

}  // namespace halvex
