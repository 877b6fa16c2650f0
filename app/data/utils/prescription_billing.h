#pragma once

#include "core/timestamp.h"
#include "data/entities/db/prescription_with_details.h"

#include <optional>

namespace halvex {

// The latest start among the appointments that were not cancelled; without one the prescription date
// when it lies after the creation time, else the creation time.
Timestamp latestBillingRelevantDate(const PrescriptionWithDetails& p);

// Closed when the invoice area closed it (billingClosedAt), or when its latest billing-relevant date lies
// before local midnight of the same day twelve months before the reference time (default: now), the day
// clamped to the month.
bool isPrescriptionBillingClosed(const PrescriptionWithDetails& p,
                                 const std::optional<Timestamp>& reference = std::nullopt);

}  // namespace halvex
