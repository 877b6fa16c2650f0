/*
 * Creates local users, sets or clears profile pictures and deletes the signed-in account through
 * the backend. User creation and the picture field update turn exceptions into a debug line and an
 * empty or false result, whereas account deletion lets them reach the caller. All picture changes
 * end in one shared field update, which takes either an address or JSON null.
 */
#include "data/services/user_profile/user_profile_service.h"

#include "core/debug_log.h"
#include "data/database/daos/user_profile_dao.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/functions_client.h"
#include "data/services/universal/universal_entity_service.h"

namespace halvex {

UserProfileServiceImpl::UserProfileServiceImpl(BackendClient& client, UniversalEntityService& entities,
                                               db::UserProfileDao& profiles, OfficeImageUploader& images)
    : m_client(client), m_entities(entities), m_profiles(profiles), m_images(images) {}

QCoro::Task<std::optional<UserProfile>> UserProfileServiceImpl::createLocalUser(QString firstName, QString lastName) {
    try {
        Json answer = co_await m_client.rpc(u"create_local_office_user"_qs,
                                            {{"p_first_name", firstName.trimmed().toStdString()},
                                             {"p_last_name", lastName.trimmed().toStdString()},
                                             {"p_role", "receptionist"}});
        // The answer may be a list of rows or a single object; of a list only the first row is
        // used, and an empty one means that no user was returned.
        if (answer.is_array()) {
            if (answer.empty()) co_return std::nullopt;
            answer = answer.front();
        }
        if (!answer.is_object()) co_return std::nullopt;
        UserProfile profile = UserProfile::fromJson(answer);
        // The cache write lies inside the try, so its exception is logged and gives none as well.
        co_await m_profiles.insertOrUpdate(profile);
        co_return profile;
    } catch (const std::exception& e) {
        debugLog(u"Benutzer konnte nicht angelegt werden: "_qs + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<bool> UserProfileServiceImpl::uploadImageFromBytes(qint64 profileId, QByteArray bytes, QString extension) {
    // The upload comes first because the profile stores only the resulting address; without one
    // the profile keeps its current picture. Exceptions from the uploader are not caught here.
    const std::optional<QString> address = co_await m_images.upload(std::move(bytes), std::move(extension));
    if (!address) co_return false;
    co_return co_await updateImageUrl(profileId, Json(address->toStdString()));
}

QCoro::Task<bool> UserProfileServiceImpl::pickAndUploadImage(qint64 profileId) {
    const std::optional<PickedImage> picked = co_await m_images.pickImage();
    if (!picked) co_return false;
    co_return co_await uploadImageFromBytes(profileId, picked->bytes, picked->extension);
}

QCoro::Task<bool> UserProfileServiceImpl::removeImage(qint64 profileId) {
    // JSON null is sent as the new value of image_url, which clears the field rather than leaving
    // it out of the update.
    co_return co_await updateImageUrl(profileId, Json(nullptr));
}

QCoro::Task<bool> UserProfileServiceImpl::updateImageUrl(qint64 profileId, Json value) {
    try {
        co_return co_await m_entities.updateFields<UserProfile>(profileId, Json{{"image_url", value}});
    } catch (const std::exception& e) {
        debugLog(u"Profilbild konnte nicht gesetzt werden: "_qs + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<AccountDeletionResult> UserProfileServiceImpl::deleteOwnAccount() {
    // Failures of the call itself (no answer, a refused request) pass through.
    const Json answer = co_await invokeFunction(m_client, u"delete_own_account"_qs, Json::object());
    // Comparing Json values avoids a conversion that could throw on another type: a missing "ok",
    // or the string "true", simply does not count as success.
    if (answer.is_object() && answer.value("ok", Json(false)) == Json(true))
        co_return AccountDeletionResult{.officeDeletionRequested = answer.value("office_deletion_requested", Json(false)) == Json(true)};
    // An error that is not a string is passed on as its JSON text, so {"error":{"code":5}} gives
    // the message {"code":5}.
    if (answer.is_object() && answer.contains("error") && !answer["error"].is_null())
        throw AccountDeletionError(answer["error"].is_string() ? answer["error"].get<std::string>() : answer["error"].dump());
    // Reached when the answer is no object, or reports neither success nor an error.
    throw AccountDeletionError("Konto konnte nicht gelöscht werden.");
}

}  // namespace halvex
