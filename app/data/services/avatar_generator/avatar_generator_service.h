#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;

// Draws an avatar picture from a short description of a person's looks, in an accent colour.
class AvatarGeneratorService {
public:
    virtual ~AvatarGeneratorService() = default;
    // accentColor: "#rrggbb". The picture's bytes, or none (description under 3 characters after
    // trimming, an error answer, or no picture in the answer); the reason goes to the debug log.
    virtual QCoro::Task<std::optional<QByteArray>> generate(QString accentColor, QString description) = 0;
};

class AvatarGeneratorServiceImpl : public AvatarGeneratorService {
public:
    explicit AvatarGeneratorServiceImpl(BackendClient& client) : m_client(client) {}
    QCoro::Task<std::optional<QByteArray>> generate(QString accentColor, QString description) override;

private:
    BackendClient& m_client;
};

}  // namespace halvex
