#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// A person whom a patient recommends to the practice (table "patient_referral").
struct PatientReferral {
    friend bool operator==(const PatientReferral&, const PatientReferral&) = default;
    std::optional<qint64> id;
    std::optional<Timestamp> createdAt;  // set by the backend; never sent
    qint64 officeId = 0;
    qint64 patientId = 0;  // who gave the recommendation
    QString name;
    std::optional<QString> phone;
    std::optional<QString> email;
    bool contacted = false;
    bool deleted = false;

    // Deciphers the row first; strict about kinds (no texts of numbers). Throws TypeError.
    static PatientReferral fromJson(const Json& row);
    Json toJson() const;
};

}  // namespace halvex
