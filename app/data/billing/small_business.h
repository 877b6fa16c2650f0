#pragma once

#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/invoice_item.h"
#include "data/entities/db/prescription.h"
#include "data/entities/db/treatment.h"

#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// The year's revenue of treatments without prescription against the small-business limit (§ 19 UStG).
struct SmallBusinessUsage {
    static constexpr qint64 kLimitCents = 2'500'000;
    static constexpr qint64 kWarningMarginCents = 50'000;

    qint64 revenueCents = 0;
    int year = 0;

    qint64 remainingCents() const { return kLimitCents - revenueCents; }  // negative once passed
    bool warning() const { return remainingCents() <= kWarningMarginCents; }
    bool exceeded() const { return revenueCents > kLimitCents; }

    friend bool operator==(const SmallBusinessUsage&, const SmallBusinessUsage&) = default;
};

// The price of one unit by insurance type: the accident-insurance price for "professionalAssociation",
// the self-pay price for "selfPayer" (each when set), otherwise the list price.
qint64 treatmentUnitPriceCents(const Treatment& treatment, const std::optional<QString>& insuranceType);

// The sum of the unit prices of the appointment's treatments, under the given insurance type or, without
// one, the patient's.
qint64 estimatedAppointmentRevenueCents(const AppointmentWithDetails& appointment,
                                        const std::optional<QString>& insuranceType);

// Appointments on no-prescription prescriptions in the year: what billed invoices (issued or paid, not
// storno) booked for them, else their list price unless they did not take place.
SmallBusinessUsage smallBusinessUsageForYear(const std::vector<AppointmentWithDetails>& appointments,
                                             const std::vector<InvoiceItem>& invoiceItems,
                                             const std::vector<Invoice>& invoices,
                                             const std::vector<Prescription>& prescriptions, int year);

// The warning shown before appointments worth `addedCents` are booked; none while more than 500 € remain.
std::optional<QString> smallBusinessWarningMessage(qint64 addedCents, const SmallBusinessUsage& usage);

}  // namespace halvex
