#pragma once

#include "data/services/app_context/app_context.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace halvex {

class BackendClient;
class FieldCrypto;

// A log of the free texts typed into the AI-assisted input fields (sources "appointment_finder",
// "waitlist", "working_hours", "statistics_custom_chart"). The text is stored enciphered.
class AiInputLogService {
public:
    virtual ~AiInputLogService() = default;
    // Never fails; the same text of the same source in a row is logged once.
    virtual QCoro::Task<void> log(QString source, QString input) = 0;
};

class AiInputLogServiceImpl : public AiInputLogService {
public:
    // crypto: the process's field cipher when null.
    AiInputLogServiceImpl(BackendClient& client, OfficeIdProvider officeId, const FieldCrypto* crypto = nullptr);

    QCoro::Task<void> log(QString source, QString input) override;

private:
    BackendClient& m_client;
    OfficeIdProvider m_officeId;
    const FieldCrypto* m_crypto;
    std::optional<QString> m_lastKey;  // of the last input logged successfully
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

}  // namespace halvex
