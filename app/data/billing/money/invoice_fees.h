#pragma once

#include "core/timestamp.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/invoice_item.h"
#include "data/entities/db/office.h"

#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// The line text of a dunning fee, compared trimmed and case-insensitively.
inline constexpr QStringView kDunningFeeDescription = u"Mahngebühr";

bool isDunningFeeDescription(const QString& description);
// The sum of the live dunning-fee lines.
qint64 bookedDunningFeeCents(const std::vector<InvoiceItem>& items);
// A live dunning-fee line is among the lines (deleted lines are not booked, as for the sum).
bool hasBookedDunningFee(const std::vector<InvoiceItem>& items);

// The practice's fee for a missed appointment: the fixed amount, or the percentage of the appointment's
// expected revenue rounded half away from zero; none without a fee or for a fee not above 0.
std::optional<qint64> noShowFeeCentsForAppointment(const AppointmentWithDetails& appointment,
                                                   const std::optional<QString>& insuranceType, const Office* office);
// "Ausfallhonorar für den Termin am 05.03.2025" of the local calendar date.
QString noShowInvoiceItemDescription(const Timestamp& date);

}  // namespace halvex
