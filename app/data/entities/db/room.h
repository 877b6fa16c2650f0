#pragma once

#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// A treatment room of the practice, known to users by its name. Deleted softly.
struct Room {
    std::optional<qint64> id;
    QString name;
    qint64 officeId = 0;
    bool deleted = false;

    // Strict: throws TypeError for a missing or wrong "name" or "office_id", a non-boolean
    // "deleted" or a non-integer "id".
    static Room fromJson(const Json& row);
    Json toJson() const;

    Room copyWith(const std::optional<QString>& newName) const;

    friend bool operator==(const Room&, const Room&) = default;
};

}  // namespace halvex
