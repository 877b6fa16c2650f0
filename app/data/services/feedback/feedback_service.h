#pragma once

#include "data/services/app_context/app_context.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;
class FileCrypto;

// The users' feedback to the makers, with an optional screenshot.
class FeedbackService {
public:
    // A screenshot may show patient screens: the attach switch starts off and says so.
    static constexpr bool kAttachScreenshotByDefault = false;
    static inline const QString kScreenshotNotice = QStringLiteral("Der Screenshot kann Patientendaten zeigen.");

    virtual ~FeedbackService() = default;
    // True when the row was stored; a blank message is refused without a request.
    virtual QCoro::Task<bool> submitFeedback(QString message, QString screen,
                                             std::optional<QString> imageUrl = std::nullopt) = 0;
    // Stores the PNG enciphered under a private path of the bucket "images"; its address (readable
    // only through a signed address) or none.
    virtual QCoro::Task<std::optional<QString>> uploadScreenshot(QByteArray png) = 0;
};

class FeedbackServiceImpl : public FeedbackService {
public:
    // crypto: the process's file cipher when null.
    FeedbackServiceImpl(BackendClient& client, OfficeIdProvider officeId, const FileCrypto* crypto = nullptr);

    QCoro::Task<bool> submitFeedback(QString message, QString screen,
                                     std::optional<QString> imageUrl = std::nullopt) override;
    QCoro::Task<std::optional<QString>> uploadScreenshot(QByteArray png) override;

private:
    QCoro::Task<std::optional<qint64>> readOfficeId();

    BackendClient& m_client;
    OfficeIdProvider m_officeId;
    const FileCrypto* m_crypto;
};

}  // namespace halvex
