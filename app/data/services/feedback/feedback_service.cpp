/*
 * Turns user feedback into a row of the table "feedback", and a screenshot into an enciphered
 * object in the storage bucket "images". The two calls are separate: a caller with a picture
 * uploads it first and passes the returned address as imageUrl, which ends up in the row's
 * image_url. Both ask readOfficeId for the practice and go on without it when it is unknown.
 * Standard exceptions are logged and become false or nullopt, so callers judge by the result.
 */
#include "data/services/feedback/feedback_service.h"

#include "core/debug_log.h"
#include "data/crypto/file_crypto.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/storage_client.h"

#include <QUrl>
#include <QUuid>

namespace halvex {

FeedbackServiceImpl::FeedbackServiceImpl(BackendClient& client, OfficeIdProvider officeId, const FileCrypto* crypto)
    : m_client(client), m_officeId(std::move(officeId)), m_crypto(crypto) {}

// An empty provider and one that throws give the same answer, nullopt, so an unknown practice does
// not stop the feedback.
QCoro::Task<std::optional<qint64>> FeedbackServiceImpl::readOfficeId() {
    if (!m_officeId) co_return std::nullopt;
    try {
        co_return co_await m_officeId();
    } catch (const std::exception&) {
        // Without a known practice the column or path segment is left out.
    }
    co_return std::nullopt;
}

QCoro::Task<bool> FeedbackServiceImpl::submitFeedback(QString message, QString screen,
                                                      std::optional<QString> imageUrl) {
    const QString text = message.trimmed();
    if (text.isEmpty()) co_return false;
    debugLog(u"💬 Submitting app feedback (praxis)..."_qs);
    try {
        Json row = {{"message", text.toStdString()}, {"source", "praxis"}};
        const auto session = m_client.auth().currentSession();
        // Without a session the key is still sent as an explicit JSON null, while a blank screen
        // or image address is left out of the row.
        row["user_email"] = session ? Json(session->email().toStdString()) : Json(nullptr);
        if (!screen.trimmed().isEmpty()) row["screen"] = screen.trimmed().toStdString();
        if (imageUrl && !imageUrl->isEmpty()) row["image_url"] = imageUrl->toStdString();
        if (const auto office = co_await readOfficeId()) row["office_id"] = *office;
        co_await m_client.from(u"feedback"_qs).insert(row).execute();
        debugLog(u"✅ Feedback gespeichert."_qs);
        co_return true;
    } catch (const std::exception& e) {
        debugLog(u"❌ Failed to submit feedback: "_qs + QString::fromUtf8(e.what()));
    }
    co_return false;
}

QCoro::Task<std::optional<QString>> FeedbackServiceImpl::uploadScreenshot(QByteArray png) {
    try {
        const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces) + u".png"_qs;
        const auto office = co_await readOfficeId();
        // Practice 7 gives "7/feedback/<uuid>.png", no practice gives "feedback/<uuid>.png".
        const QString path = office ? QString::number(*office) + u"/feedback/"_qs + name : u"feedback/"_qs + name;
        // Enciphered whatever the path policy says: the screen may show patient data.
        const FileCrypto& crypto = m_crypto ? *m_crypto : FileCrypto::instance();
        StorageClient storage(m_client, m_crypto);
        // The fresh UUID in the name keeps uploads apart, so upsert stays off and no existing
        // object is replaced. The content type describes the picture, although the bytes sent are
        // sealed.
        co_await storage.upload(u"images"_qs, path, crypto.seal(png),
                                {.contentType = u"image/png"_qs, .cacheControl = u"3600"_qs, .upsert = false});
        // The private form of the address: it is read only through a signed address.
        co_return m_client.config().url + u"/storage/v1/object/authenticated/images/"_qs +
            QString::fromUtf8(QUrl::toPercentEncoding(path, "/"));
    } catch (const std::exception& e) {
        debugLog(u"❌ Failed to upload feedback screenshot: "_qs + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

}  // namespace halvex
