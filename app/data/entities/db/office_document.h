#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// A document of the practice: an editable text ("datenschutz", "einwilligung") or an uploaded PDF
// ("general_" and the upload time in milliseconds). Deleted softly.
struct OfficeDocument {
    std::optional<qint64> id;
    qint64 officeId = 0;
    QString type;
    QString title;
    std::optional<QString> fileUrl;  // public address of an uploaded file
    std::optional<QString> content;  // text of an editable document
    QString version = QStringLiteral("1.0");
    Timestamp createdAt;
    Timestamp updatedAt;
    bool deleted = false;

    // Lenient: missing texts, versions and dates get their defaults. Throws TypeError when
    // "office_id" is no integer (nor a text of one), "deleted" is no boolean, or an "id" that is
    // present cannot be read as an integer.
    static OfficeDocument fromJson(const Json& row);
    Json toJson() const;

    // What the document editor changes when it saves a text document; absent members keep their value.
    struct Changes {
        std::optional<QString> title;
        std::optional<QString> content;
        std::optional<QString> version;
        std::optional<Timestamp> updatedAt;
    };
    OfficeDocument copyWith(const Changes& changes) const;

    friend bool operator==(const OfficeDocument&, const OfficeDocument&) = default;
};

}  // namespace halvex
