/*
 * Decides whether a prescription counts as closed for billing, by an explicit closing time or else
 * by comparing its latest relevant date with a cut-off twelve calendar months back.
 */
#include "data/utils/prescription_billing.h"

#include "core/clock.h"
#include "utils/date_time_formatting.h"

namespace halvex {

Timestamp latestBillingRelevantDate(const PrescriptionWithDetails& p) {
    std::optional<Timestamp> latest;
    for (const Appointment& a : p.appointments) {
        if (a.wasCanceled()) continue;
        if (!latest || latest->micros() < a.start.micros()) latest = a.start;
    }
    if (latest) return *latest;
    const Prescription& r = p.prescription;
    if (r.date && r.createdAt.micros() < r.date->micros()) return *r.date;
    return r.createdAt;
}

bool isPrescriptionBillingClosed(const PrescriptionWithDetails& p, const std::optional<Timestamp>& reference) {
    if (p.prescription.billingClosedAt) return true;
    const Timestamp now = reference ? *reference : Clock::now();
    // Months are counted in local time and clamped: from 29 February 2024 the cut-off is 28
    // February 2023 at midnight. A date exactly on it is still open.
    const Timestamp cutOff = Timestamp::fromQDateTime(monthsAgoClamped(now.toLocal().toQDateTime(), 12));
    return latestBillingRelevantDate(p).micros() < cutOff.micros();
}

}  // namespace halvex
