#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// A booking on the practice's bank account. matchingStatus: "unmatched", "matched",
// "amount_mismatch" (a partial or over-payment), "other_output" (other income).
struct BankTransaction {
    std::optional<qint64> id;
    Timestamp createdAt;
    Timestamp updatedAt;
    qint64 officeId = 0;
    QString externalId;
    std::optional<qint64> invoiceId;
    std::optional<qint64> matchedInvoiceId;
    std::optional<QString> matchedPublicInvoiceNumber;
    QString matchingStatus;
    double amount = 0;  // signed euros: positive received, negative paid out or taken back
    QString currency;
    QString purpose;
    QString bookingText;
    std::optional<QString> counterpartyName;
    std::optional<QString> counterpartyIban;
    Timestamp bookingDate;  // calendar days, held as local midnight
    Timestamp valueDate;
    QString hash;
    bool deleted = false;

    // Throws TypeError when office_id is missing or no integer, id or an invoice id no integer, or
    // amount no number. Dates that are missing or unreadable read as the current time.
    static BankTransaction fromJson(const Json& row);
    // booking_date and value_date go out as "YYYY-MM-DD" of their own calendar date.
    Json toJson() const;

    // matchedInvoiceId, else invoiceId.
    std::optional<qint64> invoiceOfBooking() const { return matchedInvoiceId ? matchedInvoiceId : invoiceId; }
    // The amount in cents, × 100 rounded half away from zero.
    qint64 amountCents() const;
};

}  // namespace halvex
