/*
 * Prices treatments by insurance type, adds up a year's revenue from appointments on orphan
 * prescriptions and words the warning near the limit. The yearly sum first builds its lookups, in
 * an order that matters: the booked cents per appointment need the finished set of billed
 * invoices. Then it walks the appointments once, and a booked amount replaces the estimate instead
 * of adding to it. Nothing is kept between calls.
 */
#include "data/billing/small_business.h"

#include "data/billing/money/money_format.h"
#include "data/entities/enums/patient_enums.h"

#include <QSet>

#include <unordered_map>

namespace halvex {

namespace {

QString lowered(const QString& s) { return s.trimmed().toLower(); }

}  // namespace

qint64 treatmentUnitPriceCents(const Treatment& t, const std::optional<QString>& insuranceType) {
    const auto type = insuranceTypeFromDbValue(insuranceType);
    if (type == InsuranceType::professionalAssociation && t.bgPriceCents) return *t.bgPriceCents;
    if (type == InsuranceType::selfPayer && t.selfPayPriceCents) return *t.selfPayPriceCents;
    return t.priceCents;
}

qint64 estimatedAppointmentRevenueCents(const AppointmentWithDetails& a, const std::optional<QString>& insuranceType) {
    const std::optional<QString> type = insuranceType ? insuranceType : a.patient.insuranceType;
    qint64 sum = 0;
    for (const auto& t : a.treatments) sum += treatmentUnitPriceCents(t, type);
    return sum;
}

SmallBusinessUsage smallBusinessUsageForYear(const std::vector<AppointmentWithDetails>& appointments,
                                             const std::vector<InvoiceItem>& invoiceItems,
                                             const std::vector<Invoice>& invoices,
                                             const std::vector<Prescription>& prescriptions, int year) {
    // The pointers lead into the caller's vector and hold only while it is unchanged.
    std::unordered_map<qint64, const Prescription*> orphans;
    for (const auto& p : prescriptions)
        if (!p.deleted && p.id && p.isOrphan()) orphans.emplace(*p.id, &p);

    QSet<qint64> billed;
    for (const auto& i : invoices) {
        // Type and status are compared trimmed and in lower case, so " ISSUED" counts as issued.
        if (i.deleted || !i.id || lowered(i.type) == u"storno") continue;
        const QString status = lowered(i.status);
        if (status == u"issued" || status == u"paid") billed.insert(*i.id);
    }

    std::unordered_map<qint64, qint64> booked;
    for (const auto& item : invoiceItems)
        if (!item.deleted && item.appointmentId && billed.contains(item.invoiceId))
            booked[*item.appointmentId] += item.totalCents;

    qint64 revenue = 0;
    for (const auto& a : appointments) {
        const Appointment& ap = a.appointment;
        // The check for a prescription id must come before the lookup below, which dereferences
        // it. The year is that of the local date.
        if (ap.deleted || ap.blocker || ap.start.toLocal().date().year() != year || !ap.prescriptionId) continue;
        const auto orphan = orphans.find(*ap.prescriptionId);
        if (orphan == orphans.end()) continue;
        if (ap.id) {
            // Looked up before the status is tested, so that an invoiced no-show fee counts
            // although the appointment did not take place.
            if (const auto b = booked.find(*ap.id); b != booked.end()) {
                revenue += b->second;
                continue;
            }
        }
        if (didNotTakePlace(ap.appointmentStatus())) continue;
        const auto& insured = orphan->second->insuredType;
        revenue += estimatedAppointmentRevenueCents(a, insured ? insured : a.patient.insuranceType);
    }
    return {.revenueCents = revenue, .year = year};
}

std::optional<QString> smallBusinessWarningMessage(qint64 addedCents, const SmallBusinessUsage& usage) {
    const qint64 total = usage.revenueCents + addedCents;
    const qint64 remaining = SmallBusinessUsage::kLimitCents - total;
    // At 2'449'999 cents in total 50'001 remain and there is no message; one cent more and the
    // warning appears.
    if (remaining > SmallBusinessUsage::kWarningMarginCents) return std::nullopt;
    const QString head =
        u"Kleinunternehmergrenze: Mit diesen Terminen ohne Rezept sind "_qs + formatPriceListCents(total);
    const QString limit = formatPriceListCents(SmallBusinessUsage::kLimitCents);
    // Exactly at the limit `remaining` is 0, which still gives the second text with 0,00 € left.
    if (remaining < 0) return head + u" erreicht — die "_qs + limit + u"-Grenze (§ 19 UStG) ist überschritten."_qs;
    return head + u" von "_qs + limit + u" erreicht — nur noch "_qs + formatPriceListCents(remaining) +
           u" bis zur Grenze (§ 19 UStG)."_qs;
}

}  // namespace halvex
