#pragma once

#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// A named block of fee positions that a Heilpraktiker practice defines once and reuses.
struct HeilpraktikerServiceBlock {
    std::optional<qint64> id;
    QString name;
    qint64 officeId = 0;
    bool deleted = false;

    // A block with the new name; id, practice and deleted flag kept.
    HeilpraktikerServiceBlock copyWith(const QString& newName) const {
        return {.id = id, .name = newName, .officeId = officeId, .deleted = deleted};
    }

    static HeilpraktikerServiceBlock fromJson(const Json& row);
    Json toJson() const;
};

// One fee position of a service block. Integer fields accept numbers and texts of whole numbers.
struct HeilpraktikerServiceBlockItem {
    std::optional<qint64> id;
    qint64 blockId = 0;
    qint64 officeId = 0;
    QString type;  // fee schedule: "GebüH" or "GOÄ"
    QString code;
    QString name;
    qint64 priceCents = 0;
    bool isAnalog = false;  // billed as an analogue assessment of `code`
    qint64 sortOrder = 0;   // place in the block, from 0
    bool deleted = false;

    static HeilpraktikerServiceBlockItem fromJson(const Json& row);
    Json toJson() const;
};

// One fee position billed for one appointment; the same fields with the appointment as parent.
struct AppointmentHeilpraktikerItem {
    std::optional<qint64> id;
    qint64 appointmentId = 0;
    qint64 officeId = 0;
    QString type;
    QString code;
    QString name;
    qint64 priceCents = 0;
    bool isAnalog = false;
    qint64 sortOrder = 0;  // place in the appointment's list
    bool deleted = false;

    static AppointmentHeilpraktikerItem fromJson(const Json& row);
    Json toJson() const;
};

}  // namespace halvex
