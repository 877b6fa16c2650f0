#pragma once

#include "core/timestamp.h"
#include "data/billing/gkv/gkv_prescription_validator.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/prescription.h"
#include "data/entities/enums/gkv_enums.h"

#include <QString>

#include <optional>

namespace halvex {

struct GkvCoPayment {
    static constexpr qint64 kFixedPartCents = 1000;
    static constexpr qint64 kPaymentPeriodSeconds = 14 * 24 * 3600;

    // Ten per cent of the total (half away from zero) plus 10 €, at most the total; 0 when exempt or
    // for a minor.
    static qint64 forPrescription(bool exempt, bool minor, qint64 totalCents);
    // Younger than 18 at the date, by the local calendar; false without a birth date.
    static bool isMinorAt(const std::optional<Timestamp>& birthDate, const Timestamp& at);
};

// The co-payment of one billable statutory prescription and the mark the billing file carries.
struct GkvCoPaymentResult {
    qint64 coPaymentCents = 0;
    std::optional<int> coPaymentMark;  // 0 none due, 1 exempt or minor, 2 request period over, 3 collected
    qint64 retainedCoPaymentCents = 0;
    std::optional<GkvValidationIssue> warning;  // "co_payment_open"; appended after all other issues
};

// `patient` may be absent; `now` is the billing run's time.
GkvCoPaymentResult gkvCoPaymentFor(const Prescription& prescription, const std::optional<Patient>& patient,
                                   qint64 totalCents, const Timestamp& now);

// "dd.MM.yyyy" of the value's calendar date, the year as its plain number.
QString gkvFormatDate(const Timestamp& t);

// "Z<prescription id>-<n + 1>", n the digits after the last hyphen of the previous number (0 when none).
QString nextCoPaymentReceiptNumber(qint64 prescriptionId, const std::optional<QString>& previous);

}  // namespace halvex
