#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// One line of an invoice; the amounts are negative on a cancellation invoice.
struct InvoiceItem {
    std::optional<qint64> id;
    qint64 invoiceId = 0;
    qint64 officeId = 0;
    std::optional<qint64> appointmentId;
    QString description;  // enciphered in the backend row
    qint64 quantity = 1;
    qint64 unitPriceCents = 0;
    qint64 totalCents = 0;
    Timestamp createdAt;
    bool deleted = false;

    // Numbers are read from their text form, whole or real, cut toward zero (2.9 gives 2). Throws
    // TypeError when invoice_id or office_id is unreadable or deleted no boolean, FormatError when
    // the description cannot be deciphered.
    static InvoiceItem fromJson(const Json& row);
    Json toJson() const;
};

}  // namespace halvex
