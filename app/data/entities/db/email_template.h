#pragma once

#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// A practice's e-mail template: its kind's identifier, the title shown and the body with
// {{placeholders}}.
struct EmailTemplate {
    std::optional<qint64> id;
    qint64 officeId = 0;
    QString identifier;
    QString title;
    QString body;
    bool deleted = false;

    // A missing identifier is derived from the title. Throws TypeError when office_id is missing or
    // no integer, id no integer, body missing or no text, or deleted no boolean.
    static EmailTemplate fromJson(const Json& row);
    Json toJson() const;

    // New title and body; id, practice, identifier and deleted stay.
    EmailTemplate copyWith(const QString& newTitle, const QString& newBody) const;
};

}  // namespace halvex
