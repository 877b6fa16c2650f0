/*
 * Recognises and sums dunning-fee lines by their text, and works out the fee and the line text for
 * a missed appointment. The functions keep no state and compute from the items, appointment and
 * office passed in. The sum and the presence check share one text comparison and both skip deleted
 * lines, so they agree on what counts as booked.
 */
#include "data/billing/money/invoice_fees.h"

#include "data/billing/gkv/gkv_co_payment.h"
#include "data/billing/small_business.h"

#include <algorithm>
#include <limits>

namespace halvex {

bool isDunningFeeDescription(const QString& description) {
    return description.trimmed().toLower() == kDunningFeeDescription.toString().toLower();
}

qint64 bookedDunningFeeCents(const std::vector<InvoiceItem>& items) {
    qint64 sum = 0;
    for (const auto& i : items)
        if (!i.deleted && isDunningFeeDescription(i.description)) sum += i.totalCents;
    return sum;
}

bool hasBookedDunningFee(const std::vector<InvoiceItem>& items) {
    // Not the same as a sum above 0: a live fee line of 0 cents counts as present.
    return std::any_of(items.begin(), items.end(),
                       [](const InvoiceItem& i) { return !i.deleted && isDunningFeeDescription(i.description); });
}

std::optional<qint64> noShowFeeCentsForAppointment(const AppointmentWithDetails& appointment,
                                                   const std::optional<QString>& insuranceType, const Office* office) {
    if (!office) return std::nullopt;
    const QString mode = office->noShowFeeMode.value_or(QString());
    if (mode == u"fixed") {
        const qint64 cents = office->noShowFeeCents.value_or(0);
        return cents > 0 ? std::optional(cents) : std::nullopt;
    }
    if (mode != u"percent") return std::nullopt;
    const qint64 percent = office->noShowFeePercent.value_or(0);
    if (percent <= 0) return std::nullopt;
    const qint64 revenue = estimatedAppointmentRevenueCents(appointment, insuranceType);
    if (revenue <= 0) return std::nullopt;
    // percent × revenue / 100, halves away from zero, in whole numbers (both factors are positive).
    const __int128 product = __int128(percent) * revenue;
    // Adding 50 before the truncating division does the rounding: 50 × 2999 = 149950, plus 50 is
    // 150000, giving 1500. A 128-bit product cannot overflow for two qint64 factors.
    const __int128 fee = (product + 50) / 100;
    // A small share can round to 0, as 1 % of 49 cents does (99 / 100), and then there is no fee.
    if (fee <= 0 || fee > std::numeric_limits<qint64>::max()) return std::nullopt;
    return qint64(fee);
}

QString noShowInvoiceItemDescription(const Timestamp& date) {
    return u"Ausfallhonorar für den Termin am "_qs + gkvFormatDate(date.toLocal());
}

}  // namespace halvex
