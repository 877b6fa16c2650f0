#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// One photo, video or document of a patient; the file lies in the storage bucket "images".
struct PatientImage {
    std::optional<qint64> id;
    qint64 officeId = 0;
    qint64 patientId = 0;
    Timestamp createdAt;
    std::optional<QString> title;
    std::optional<QString> note;
    QString imagePath;  // path in the bucket "images"
    std::optional<QString> imageUrl;
    QString mediaType = u"image"_qs;  // "image", "video" or "document"
    bool deleted = false;

    // The media type compared exactly, the path's ending without regard to case.
    bool isDocument() const;
    bool isVideo() const;

    // Given values replace the old ones; absent ones keep them.
    struct Changes {
        std::optional<QString> title;
        std::optional<QString> imageUrl;
        std::optional<bool> deleted;
    };
    PatientImage copyWith(const Changes& c) const;

    // Deciphers the row first. Fails only on a non-boolean "deleted" and on cipher errors.
    static PatientImage fromJson(const Json& row);
    Json toJson() const;
};

}  // namespace halvex
