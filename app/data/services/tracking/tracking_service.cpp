/*
 * Turns usage events into backend rows without making the caller wait. init reads the version
 * once, and track puts whatever is known at that moment into the row, so events sent earlier carry
 * null. The insert itself is a detached coroutine that keeps its failures to itself.
 */
#include "data/services/tracking/tracking_service.h"

#include "data/services/backend/backend_client.h"
#include "utils/platform_name.h"

#include <QCoreApplication>

namespace halvex {

TrackingServiceImpl::TrackingServiceImpl(BackendClient& client, VersionReader readVersion)
    : m_client(&client), m_readVersion(std::move(readVersion)) {
    if (!m_readVersion)
        m_readVersion = []() -> QCoro::Task<QString> { co_return QCoreApplication::applicationVersion(); };
}

QCoro::Task<void> TrackingServiceImpl::init() {
    // The flag is set before the first wait, so an overlapping second call returns at once,
    // without waiting for the version.
    if (m_started) co_return;
    m_started = true;
    // The service may end while the version is read; this tells so before m_appVersion is touched.
    const std::weak_ptr<int> alive = m_lifetime;
    std::optional<QString> version;
    try {
        const QString v = co_await m_readVersion();
        if (!v.isEmpty()) version = v;
    } catch (const std::exception&) {
        // The version stays unknown.
    }
    if (!alive.expired()) m_appVersion = version;
}

void TrackingServiceImpl::track(QString event, std::optional<Json> properties) {
    // Properties that are absent or not an object, such as an array, are sent as an empty object.
    Json row = {{"event", event.toStdString()},
                {"properties", properties && properties->is_object() ? *properties : Json::object()},
                {"platform", platformKey()},
                {"app_version", m_appVersion ? Json(m_appVersion->toStdString()) : Json(nullptr)},
                {"app_role", "praxis"}};
    (void)insert(m_client, std::move(row));  // not awaited
}

void TrackingServiceImpl::trackAppointmentCreated(int count) {
    // Taking the source also clears it, so the next creation carries none unless it is set again.
    const std::optional<QString> source = std::exchange(m_pendingAppointmentSource, std::nullopt);
    Json properties = Json::object();
    if (source) properties["source"] = source->toStdString();
    properties["count"] = count;
    track(u"appointment_created"_qs, properties);
}

QCoro::Task<void> TrackingServiceImpl::insert(QPointer<BackendClient> client, Json row) {
    // Static, with its own copy of the row and a guarded client pointer, so it needs nothing of
    // the service.
    if (!client) co_return;
    try {
        co_await client->from(u"tracking_event"_qs).insert(row).execute();
    } catch (...) {
        // Usage events are best effort: failures are swallowed without a line.
    }
}

}  // namespace halvex
