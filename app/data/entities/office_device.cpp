/*
 * Reads a backend row into a device value, derives its label and staleness, and picks what a
 * heartbeat does with the sign-out fields. That decision looks at the raw row rather than a parsed
 * device, so a time text that fromJson reads as none still counts there.
 */
#include "data/entities/office_device.h"

#include "core/clock.h"
#include "data/entities/row/json_row.h"

namespace halvex {

namespace {
constexpr QStringView kTable = u"office_device";
// 30 days are 2,592,000,000,000 microseconds; the LL suffix keeps the product out of 32-bit int,
// which it would overflow.
constexpr qint64 kStaleAfterMicros = 30LL * 24 * 3600 * 1000 * 1000;
}  // namespace

OfficeDevice OfficeDevice::fromJson(const Json& row) {
    const JsonRow r(row, kTable);
    const auto officeId = r.strictNumber("office_id");
    if (!officeId) r.failMissing("office_id");
    // The result is dropped: the call only makes a role that is no text throw.
    r.strictText("app_role");
    return OfficeDevice{
        .id = r.text("id", QString()),
        .officeId = *officeId,
        .userUuid = r.text("user_uuid", QString()),
        .deviceKey = r.text("device_key", QString()),
        .deviceName = r.strictText("device_name", QString()),
        .platform = r.strictText("platform", QString()),
        .appVersion = r.strictText("app_version", QString()),
        .lastSeenAt = r.dateTime("last_seen_at").value_or(Clock::now()),
        .signOutRequestedAt = r.dateTime("sign_out_requested_at"),
        .signOutAt = r.dateTime("sign_out_at"),
    };
}

QString OfficeDevice::label() const {
    const QString name = deviceName.trimmed();
    if (name.isEmpty()) return platform;
    if (platform.isEmpty() || name.toLower().contains(platform.toLower())) return name;
    return name + u" · "_qs + platform;
}

// A last-seen time ahead of the clock gives a negative difference and so is not stale.
bool OfficeDevice::isStale() const { return Clock::now().micros() - lastSeenAt.micros() > kStaleAfterMicros; }

HeartbeatSignOutDecision heartbeatSignOutDecision(const std::optional<Json>& row) {
    if (!row) return HeartbeatSignOutDecision::clearSignOutFields;
    auto present = [&](const char* key) {
        const auto it = row->find(key);
        return it != row->end() && !it->is_null();
    };
    // Tested before the request: a row with both keys set must clear the fields, not sign out
    // again.
    if (present("sign_out_at")) return HeartbeatSignOutDecision::clearSignOutFields;
    if (present("sign_out_requested_at")) return HeartbeatSignOutDecision::signOut;
    return HeartbeatSignOutDecision::keepSignOutFields;
}

}  // namespace halvex
