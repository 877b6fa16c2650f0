#pragma once

#include "core/timestamp.h"

#include <QString>

#include <optional>
#include <vector>

namespace halvex {

enum class GkvIssueSeverity {
    error,    // blocks billing
    warning,  // shown, does not block
};

// One problem of a statutory prescription before billing.
struct GkvValidationIssue {
    GkvIssueSeverity severity = GkvIssueSeverity::error;
    QString code;     // stable key of the check, such as "doctor_lanr"
    QString message;  // German sentence shown to the user

    friend bool operator==(const GkvValidationIssue&, const GkvValidationIssue&) = default;
};

// What the validator reads of one prescription; filled by the billing computation.
struct GkvPrescriptionCheckData {
    bool hasInsurer = false;
    std::optional<QString> doctorBsnr;
    std::optional<QString> doctorLanr;
    std::optional<QString> icd10Code;
    std::optional<QString> indicationKey;
    std::optional<Timestamp> prescriptionDate;
    std::optional<qint64> numberOfAppointments;
    bool allPositionsNumbered = false;
    std::optional<Timestamp> firstTreatmentDate;
};

struct GkvPrescriptionValidator {
    // The problems in the order of the checks; empty when the data are complete.
    static std::vector<GkvValidationIssue> validate(const GkvPrescriptionCheckData& data);
    // Absent, empty or white space only.
    static bool blank(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }
};

// True when none of the issues is an error.
bool isReadyForBilling(const std::vector<GkvValidationIssue>& issues);

}  // namespace halvex
