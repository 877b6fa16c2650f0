#pragma once

#include "core/timestamp.h"
#include "data/entities/enums/enum_table.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace halvex {

using Json = nlohmann::ordered_json;

// What a heartbeat does with the sign-out fields of the device's current row.
enum class HeartbeatSignOutDecision { signOut, clearSignOutFields, keepSignOutFields };

struct HeartbeatSignOutDecisionEntry {
    HeartbeatSignOutDecision member;
    QStringView name;
};
template <>
struct EnumTable<HeartbeatSignOutDecision> {
    static constexpr QStringView typeName = u"HeartbeatSignOutDecision";
    static constexpr std::array<HeartbeatSignOutDecisionEntry, 3> entries{{
        {HeartbeatSignOutDecision::signOut, u"signOut"},
        {HeartbeatSignOutDecision::clearSignOutFields, u"clearSignOutFields"},
        {HeartbeatSignOutDecision::keepSignOutFields, u"keepSignOutFields"},
    }};
};

// A registered installation of the practice (backend table office_device; not cached locally).
struct OfficeDevice {
    QString id;  // the backend id in text form
    qint64 officeId = 0;
    QString userUuid;  // account of the user who last signed in here
    QString deviceKey;
    QString deviceName;
    QString platform;
    QString appVersion;
    Timestamp lastSeenAt;
    std::optional<Timestamp> signOutRequestedAt;
    std::optional<Timestamp> signOutAt;

    // Throws TypeError when "office_id" is no number or a name, platform, version or role is no
    // text; unparsable times never fail ("last_seen_at" then reads as now).
    static OfficeDevice fromJson(const Json& row);

    // The trimmed device name with " · " and the platform unless the name already names it.
    QString label() const;
    // Not seen for more than 30 days.
    bool isStale() const;

    friend bool operator==(const OfficeDevice&, const OfficeDevice&) = default;
};

// `row` is the device's current backend row, or none when the practice has no row for it yet.
// Tested on presence of the sign-out keys only.
HeartbeatSignOutDecision heartbeatSignOutDecision(const std::optional<Json>& row);

}  // namespace halvex
