/*
 * Derives where a prescription stands from its invoices, its planned appointments and the clock,
 * storing nothing. The selection narrows in steps: the open prescriptions are filtered and sorted
 * by age, the first of each therapy type is active, and a single active one is picked from those.
 * The status resolver asks the invoices first, then whether the prescription can be billed, and
 * falls back on that selection last. The sort order therefore decides which prescription counts as
 * current.
 */
#include "data/services/prescriptions/prescription_status.h"

#include "core/clock.h"
#include "data/billing/invoice_rules.h"
#include "data/utils/prescription_billing.h"
#include "utils/date_time_formatting.h"

#include <algorithm>
#include <set>

namespace halvex {

namespace {

// A missing count becomes 0, which isFullyPlanned treats as never full.
qint64 prescribedCount(const Prescription& p) { return p.numberOfAppointments.value_or(0); }

// Without the lower bound a prescription with count 0 and no appointments would be full, as 0 >=
// 0. With 6 prescribed, 5 planned are not enough, while 6 or more are.
bool isFullyPlanned(const PrescriptionWithDetails& p, std::size_t planned) {
    const qint64 prescribed = prescribedCount(p.prescription);
    return prescribed >= 1 && qint64(planned) >= prescribed;
}

// An invoice without a prescription id matches none, since an empty optional never equals a
// number.
bool hasBilledInvoice(const std::vector<Invoice>& invoices, qint64 prescriptionId) {
    return std::any_of(invoices.begin(), invoices.end(), [&](const Invoice& i) {
        return i.prescriptionId == prescriptionId && invoiceCountsAsBilled(i);
    });
}

}  // namespace

// The switch has no default, so a compiler can warn when a new status lacks its label.
QString prescriptionStatusLabel(PrescriptionStatus status) {
    switch (status) {
    case PrescriptionStatus::current: return u"Aktiv"_qs;
    case PrescriptionStatus::openAppointments: return u"Offene Termine"_qs;
    case PrescriptionStatus::future: return u"Zukünftig"_qs;
    case PrescriptionStatus::billable: return u"Abrechenbar"_qs;
    case PrescriptionStatus::awaitingPayment: return u"Warten auf Geldeingang"_qs;
    case PrescriptionStatus::settled: return u"Abgerechnet"_qs;
    case PrescriptionStatus::closed: return u"Abgeschlossen"_qs;
    }
    // Reached only by a value outside the enumerators, which yields a null string.
    return {};
}

std::vector<PrescriptionWithDetails> findOpenPrescriptions(const std::vector<Invoice>& invoices,
                                                           const std::vector<PrescriptionWithDetails>& prescriptions,
                                                           const std::optional<Timestamp>& now) {
    std::vector<PrescriptionWithDetails> open;
    for (const auto& p : prescriptions) {
        const Prescription& r = p.prescription;
        if (r.deleted || r.isOrphan() || r.manuallyBillable) continue;
        if (isPrescriptionBillingClosed(p, now)) continue;
        // Cancelled appointments do not fill a prescription: ten prescribed with one of ten
        // cancelled leaves nine planned, and it stays open.
        if (isFullyPlanned(p, p.allPlannedAppointments().size())) continue;
        if (r.id && hasBilledInvoice(invoices, *r.id)) continue;
        open.push_back(p);
    }
    const auto sortDate = [](const PrescriptionWithDetails& p) {
        return p.prescription.date ? p.prescription.date->micros() : p.prescription.createdAt.micros();
    };
    // Has to be stable: among equal dates the first in the input stays first, and
    // findActivePrescriptions then picks that one.
    std::stable_sort(open.begin(), open.end(),
                     [&](const auto& a, const auto& b) { return sortDate(a) < sortDate(b); });
    return open;
}

std::vector<PrescriptionWithDetails> findActivePrescriptions(const std::vector<Invoice>& invoices,
                                                             const std::vector<PrescriptionWithDetails>& prescriptions,
                                                             const std::optional<Timestamp>& now) {
    std::vector<PrescriptionWithDetails> active;
    std::set<AppointmentType> seen;
    // The list comes oldest first, so the first insert of a type belongs to its oldest
    // prescription; later ones fail to insert and are skipped. Moving out is fine because the loop
    // owns the returned vector.
    for (auto& p : findOpenPrescriptions(invoices, prescriptions, now))
        if (seen.insert(p.prescription.appointmentType()).second) active.push_back(std::move(p));
    return active;
}

std::optional<PrescriptionWithDetails> findActivePrescription(const std::vector<Invoice>& invoices,
                                                              const std::vector<PrescriptionWithDetails>& prescriptions,
                                                              const std::optional<Timestamp>& now,
                                                              std::optional<AppointmentType> therapyType) {
    // Without a therapy type the first entry wins, the oldest open prescription of all. The
    // std::move avoids a copy, as p is a reference.
    for (auto& p : findActivePrescriptions(invoices, prescriptions, now))
        if (!therapyType || p.prescription.appointmentType() == *therapyType) return std::move(p);
    return std::nullopt;
}

// The order of the checks is the rule: a billed invoice outranks billable, and both outrank the
// orphan check, so an orphan with a paid invoice is still settled.
std::optional<PrescriptionStatus> resolvePrescriptionStatus(const std::vector<PrescriptionWithDetails>& prescriptions,
                                                            const std::vector<Invoice>& invoices,
                                                            const PrescriptionWithDetails& prescription) {
    const Prescription& r = prescription.prescription;
    // Needed because two empty optionals compare equal: without it, a prescription lacking an id
    // would claim every invoice that names no prescription.
    if (r.id) {
        // Twelve months back, at the start of the day: at noon on 15 March 2026 it is 15 March
        // 2025, 00:00. An invoice created exactly then still counts as recent.
        const Timestamp cutOff = Timestamp::fromQDateTime(monthsAgoClamped(Clock::now().toQDateTime(), 12));
        bool paid = false, issuedRecent = false, issuedOld = false;
        for (const Invoice& i : invoices) {
            if (i.deleted || i.prescriptionId != r.id || !invoiceCountsAsBilled(i)) continue;
            const QString status = i.status.trimmed().toLower();
            if (status == u"paid") paid = true;
            else if (status == u"issued") (i.createdAt.micros() < cutOff.micros() ? issuedOld : issuedRecent) = true;
        }
        // The flags are gathered over all invoices first, so the order of the invoices does not
        // matter.
        if (paid) return PrescriptionStatus::settled;
        if (issuedRecent) return PrescriptionStatus::awaitingPayment;
        if (issuedOld) return PrescriptionStatus::closed;
    }

    const Timestamp now = Clock::now();
    const auto planned = prescription.allPlannedAppointments();
    const bool fullyPlanned = isFullyPlanned(prescription, planned.size());
    if (!isPrescriptionBillingClosed(prescription, now)) {
        // std::all_of is true for an empty range, hence the separate test. An appointment ending
        // exactly now has not ended yet.
        const bool allEnded = !planned.empty() && std::all_of(planned.begin(), planned.end(), [&](const Appointment& a) {
            return a.end.micros() < now.micros();
        });
        if ((fullyPlanned && allEnded) || r.manuallyBillable) return PrescriptionStatus::billable;
    }
    if (r.isOrphan()) return std::nullopt;
    const auto active = findActivePrescription(invoices, prescriptions, now, r.appointmentType());
    // The id is tested first so that two prescriptions without one are not taken for the same.
    if (active && active->prescription.id && active->prescription.id == r.id) return PrescriptionStatus::current;
    return fullyPlanned ? PrescriptionStatus::openAppointments : PrescriptionStatus::future;
}

}  // namespace halvex
