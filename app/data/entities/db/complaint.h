#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

namespace halvex {

// A drawing flattened into points; an absent point separates two strokes.
using BodyPoints = std::vector<std::optional<QPointF>>;

// The drawing's "strokes" (lists of {x, y} points) as one list with a separator between strokes.
// Non-list strokes and points without numeric x and y are skipped; one trailing separator is removed.
BodyPoints toNormalizedPoints(const Json& data);

// The body-area view of a complaint (ids, creation time and drawing).
struct PainArea {
    friend bool operator==(const PainArea&, const PainArea&) = default;
    std::optional<qint64> id;
    qint64 patientId = 0;
    qint64 officeId = 0;
    Timestamp createdAt;
    Json data = Json::object();

    BodyPoints toNormalizedPoints() const { return halvex::toNormalizedPoints(data); }
    // Enciphered by the rules of table "pain_areas".
    Json toJson() const;
};

// What troubles a patient, with a drawing on the body image (table "pain_areas").
struct Complaint {
    friend bool operator==(const Complaint&, const Complaint&) = default;
    std::optional<qint64> id;
    qint64 patientId = 0;
    qint64 officeId = 0;
    QString description;
    QString complaintDuration;
    std::optional<qint64> painLevel;
    QStringList painCharacter;
    Json data = Json::object();  // the drawing: {"strokes": [[{"x":…, "y":…}, …], …], …}
    bool isCompleted = false;
    bool operated = false;
    Timestamp createdAt;
    std::optional<Timestamp> updatedAt;
    bool deleted = false;

    // Deciphers the row first. Throws FormatError when patient_id or office_id does not read as an
    // integer, and the cipher's errors.
    static Complaint fromJson(const Json& row);
    Json toJson() const;

    PainArea toPainArea() const {
        return {.id = id, .patientId = patientId, .officeId = officeId, .createdAt = createdAt, .data = data};
    }
    BodyPoints toNormalizedPoints() const { return halvex::toNormalizedPoints(data); }
};

// The editable form of one complaint while it is being entered; never stored as such.
struct ComplaintEntry {
    BodyPoints bodyPoints;
    QString complaintDuration;
    qint64 painLevel = 5;
    std::set<QString> painCharacter;
    bool operated = false;

    // Given values replace the old ones; no field can be made absent.
    struct Changes {
        std::optional<BodyPoints> bodyPoints;
        std::optional<QString> complaintDuration;
        std::optional<qint64> painLevel;
        std::optional<std::set<QString>> painCharacter;
        std::optional<bool> operated;
    };
    ComplaintEntry copyWith(const Changes& c) const {
        return {.bodyPoints = c.bodyPoints.value_or(bodyPoints),
                .complaintDuration = c.complaintDuration.value_or(complaintDuration),
                .painLevel = c.painLevel.value_or(painLevel),
                .painCharacter = c.painCharacter.value_or(painCharacter),
                .operated = c.operated.value_or(operated)};
    }
};

}  // namespace halvex
