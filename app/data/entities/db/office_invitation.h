#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// An invitation of a person, by e-mail address, to join the practice; open until accepted.
struct OfficeInvitation {
    std::optional<qint64> id;
    qint64 officeId = 0;
    QString email;
    Timestamp createdAt;
    std::optional<Timestamp> acceptedAt;  // none while open

    // Strict: throws TypeError for a missing or wrong value and FormatError for an unparsable date.
    static OfficeInvitation fromJson(const Json& row);
    Json toJson() const;

    bool isOpen() const { return !acceptedAt; }

    friend bool operator==(const OfficeInvitation&, const OfficeInvitation&) = default;
};

}  // namespace halvex
