#pragma once

#include "data/entities/db/base_entity.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace halvex {

class BackendClient;

// Usage events ("app_opened", "screen_opened", "appointment_created" …), one backend row each, sent
// in the background: no queue, no retry, failures are swallowed.
class TrackingService {
public:
    virtual ~TrackingService() = default;
    // Reads the program's version; only the first call does anything.
    virtual QCoro::Task<void> init() = 0;
    // Returns at once; the insert runs in the background.
    virtual void track(QString event, std::optional<Json> properties = std::nullopt) = 0;
    // "appointment_created" with the pending source (used once) and the count.
    virtual void trackAppointmentCreated(int count = 1) = 0;
    // Where the next appointment creation was started: "calendar_slot", "calendar_planner", "patient",
    // "missing_appointments".
    virtual void setPendingAppointmentSource(std::optional<QString> source) = 0;
    virtual std::optional<QString> pendingAppointmentSource() const = 0;
};

class TrackingServiceImpl : public TrackingService {
public:
    using VersionReader = std::function<QCoro::Task<QString>()>;

    // readVersion: the program's version (QCoreApplication's when empty); a failure leaves it unknown.
    explicit TrackingServiceImpl(BackendClient& client, VersionReader readVersion = {});

    QCoro::Task<void> init() override;
    void track(QString event, std::optional<Json> properties = std::nullopt) override;
    void trackAppointmentCreated(int count = 1) override;
    void setPendingAppointmentSource(std::optional<QString> source) override {
        m_pendingAppointmentSource = std::move(source);
    }
    std::optional<QString> pendingAppointmentSource() const override { return m_pendingAppointmentSource; }

    std::optional<QString> appVersion() const { return m_appVersion; }

private:
    static QCoro::Task<void> insert(QPointer<BackendClient> client, Json row);

    QPointer<BackendClient> m_client;
    VersionReader m_readVersion;
    bool m_started = false;
    std::optional<QString> m_appVersion;
    std::optional<QString> m_pendingAppointmentSource;
    std::shared_ptr<int> m_lifetime = std::make_shared<int>(0);
};

}  // namespace halvex
