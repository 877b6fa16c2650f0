#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace halvex {

// An invoice of the practice. payerType: "self_pay", "insurance", "accident_insurer"; type:
// "prescription", "without_prescription", "no_show", "storno" (a cancellation, negative total);
// status: "draft", "issued", "paid", "cancelled" ("open" only as the reader's default). Texts stay
// exactly as read.
struct Invoice {
    friend bool operator==(const Invoice&, const Invoice&) = default;
    std::optional<qint64> id;
    qint64 officeId = 0;
    qint64 patientId = 0;
    std::optional<qint64> prescriptionId;
    Timestamp createdAt;
    std::optional<QString> publicInvoiceNumber;
    QString payerType;
    QString type;
    QString status;
    QString currency;
    qint64 totalCents = 0;
    std::optional<QString> notes;  // enciphered in the backend row
    std::optional<Timestamp> datevExportedAt;
    std::optional<Timestamp> issuedAt;
    std::optional<QString> serviceDates;  // a JSON array text of date texts
    bool deleted = false;

    // Throws TypeError when office_id or patient_id is no whole number or deleted no boolean, and
    // FormatError when the notes cannot be deciphered.
    static Invoice fromJson(const Json& row);
    Json toJson() const;

    // The service dates as local midnights, in stored order; none when blank, unreadable or empty.
    std::optional<std::vector<Timestamp>> serviceDateList() const;
    // A compact JSON array of "YYYY-MM-DD" texts of the values' own dates; none for an empty list.
    static std::optional<QString> encodeServiceDates(const std::vector<Timestamp>& dates);

    // Money values to cents: absent 0; an integer is cents already; a real is euros (× 100 in double
    // precision, rounded half away from zero); a text with "," read as "." is cents when it is a
    // whole number, else euros when it is a real number, else 0.
    static qint64 parseMoneyToCents(const Json* value);
    // The converted value under `key`; when it is absent or 0, that under `fallbackAmountKey`.
    static qint64 getMoneyCents(const Json& row, std::string_view key,
                                std::optional<std::string_view> fallbackAmountKey = {});
};

}  // namespace halvex
