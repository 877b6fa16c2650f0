// The finance tab's figures of the view model and what its sections show. Without the right to the
// finance figures the tab's getters return nothing and compute nothing.
#include "ui/office/screens/statistics/statistics_view_model.h"

#include "core/clock.h"
#include "ui/office/screens/statistics/charts/statistics_chart_rules.h"

#include <QColor>

#include <cmath>

namespace halvex {

// Bundles pointers to the view model's own lists with the present time and the selected range. The
// result is meant for immediate use: it copies no list, and its now is fixed at the moment of the
// call.
FinanceInputs StatisticsViewModel::financeInputs() const {
    return {.invoices = &m_invoices, .transactions = &m_bankTransactions, .now = Clock::now(), .months = monthCount(m_financeTimeRange)};
}

// The range is stored before the listeners are told, so a listener that reads a figure at once
// gets the new window.
void StatisticsViewModel::selectFinanceTimeRange(FinanceTimeRange v) {
    m_financeTimeRange = v;
    notifyListeners();
}

// The memo key names the figure, and the tests count computations by it. Each figure needs its own
// key, or one would be handed out in place of another.
std::vector<RevenueMonth> StatisticsViewModel::monthlyRevenue() {
    return memo<std::vector<RevenueMonth>>(u"monthlyRevenue"_qs, [this] { return computeMonthlyRevenue(financeInputs()); });
}
std::vector<ReceivablesShare> StatisticsViewModel::receivablesBreakdown() {
    return memo<std::vector<ReceivablesShare>>(u"receivablesBreakdown"_qs,
                                               [this] { return computeReceivablesBreakdown(financeInputs()); });
}
ReceivablesTotal StatisticsViewModel::openReceivables() {
    return memo<ReceivablesTotal>(u"openReceivables"_qs, [this] { return computeOpenReceivables(financeInputs(), false); });
}
// Shares its computation with openReceivables and differs in the flag alone, which is why the two
// need separate keys.
ReceivablesTotal StatisticsViewModel::overdueReceivables() {
    return memo<ReceivablesTotal>(u"overdueReceivables"_qs, [this] { return computeOpenReceivables(financeInputs(), true); });
}
qint64 StatisticsViewModel::paidLast30DaysCents() {
    return memo<qint64>(u"paidLast30DaysCents"_qs, [this] { return computePaidLast30DaysCents(financeInputs()); });
}
std::optional<qint64> StatisticsViewModel::averagePaymentDays() {
    return memo<std::optional<qint64>>(u"averagePaymentDays"_qs, [this] { return computeAveragePaymentDays(financeInputs()); });
}
std::vector<PaymentDurationBucket> StatisticsViewModel::paymentDurationBuckets() {
    return memo<std::vector<PaymentDurationBucket>>(u"paymentDurationBuckets"_qs,
                                                    [this] { return computePaymentDurationBuckets(financeInputs()); });
}

// The value is the enumerator's number. It equals the position that selectFinanceTimeRangeIndex
// expects only while the enum and allFinanceTimeRanges keep the same order.
QVariantList StatisticsViewModel::financeTimeRangeItems() const {
    QVariantList out;
    for (FinanceTimeRange r : allFinanceTimeRanges()) out << QVariantMap{{u"value"_qs, int(r)}, {u"label"_qs, label(r)}};
    return out;
}

void StatisticsViewModel::selectFinanceTimeRangeIndex(int index) {
    const auto& all = allFinanceTimeRanges();
    // An index outside the list, such as -1 for no selection, changes nothing and notifies nobody.
    if (index >= 0 && index < int(all.size())) selectFinanceTimeRange(all[std::size_t(index)]);
}

QVariantList StatisticsViewModel::financeKpis() {
    if (!canSeeFinance()) return {};
    const auto card = [](int icon, const QString& label, const QString& value, const QString& caption) {
        return QVariantMap{{u"icon"_qs, icon}, {u"label"_qs, label}, {u"value"_qs, value}, {u"caption"_qs, caption}};
    };
    // The overdue amount is part of the open one, not an addition to it: a single open invoice of
    // 80 € that is 45 days old shows 80,00 € on both cards.
    const ReceivablesTotal open = openReceivables();
    const ReceivablesTotal overdue = overdueReceivables();
    // Without a measured payment the card shows a dash, which keeps "no data" apart from an
    // average of 0 days.
    const std::optional<qint64> days = averagePaymentDays();
    return {card(0xE8B0, u"Offene Forderungen"_qs, formatEuro(open.cents), QString::number(open.count) + u" Rechnungen"_qs),
            card(0xE002, u"Offen seit über 30 Tagen"_qs, formatEuro(overdue.cents), QString::number(overdue.count) + u" Rechnungen"_qs),
            card(0xE227, u"Umsatz letzte 30 Tage"_qs, formatEuro(paidLast30DaysCents()), u"bezahlte Rechnungen"_qs),
            card(0xE425, u"Ø Zahlungsdauer"_qs, days ? QString::number(*days) + u" Tage"_qs : u"—"_qs, u"Rechnung bis Geldeingang"_qs)};
}

// Builds the texts and the bar from the yearly usage; the selected time range has no influence
// here.
QVariantMap StatisticsViewModel::smallBusinessSection() {
    if (!canSeeFinance()) return {};
    const SmallBusinessUsage u = smallBusinessUsage();
    const qint64 limit = SmallBusinessUsage::kLimitCents;
    // Capped for the bar alone, while the texts carry the real amounts: 25.000,01 € of 25.000,00 €
    // gives 1.0. The conversion to double avoids an integer division.
    const double fraction = std::clamp(double(u.revenueCents) / double(limit), 0.0, 1.0);
    // The order of the tests matters: above the limit warning() holds as well, so exceeded() has
    // to be asked first.
    const QString second =
        u.exceeded() ? u"Grenze um "_qs + formatEuro(u.revenueCents - limit) +
                           u" überschritten — die Kleinunternehmerregelung greift ab dem Folgejahr nicht mehr."_qs
        : u.warning() ? u"Nur noch "_qs + formatEuro(u.remainingCents()) +
                            u" bis zur Grenze — weitere Termine ohne Rezept können die Kleinunternehmerregelung kippen."_qs
                      : u"Noch "_qs + formatEuro(u.remainingCents()) + u" bis zur Grenze."_qs;
    // For the bar colour a warning outranks the fraction. The middle colour starts at exactly
    // 0.75, which is 18.750 € of 25.000 €.
    return {{u"subtitle"_qs, u"Termine ohne Rezept "_qs + QString::number(u.year) + u" — Grenze § 19 UStG"_qs},
            {u"firstLine"_qs, formatEuro(u.revenueCents) + u" von "_qs + formatEuro(limit) + u" ausgeschöpft"_qs},
            {u"secondLine"_qs, second},
            {u"fraction"_qs, fraction},
            {u"barColor"_qs, QColor::fromRgba(u.warning() ? 0xFFC34A36 : fraction >= 0.75 ? 0xFFE0A23C : 0xFF318843)},
            {u"warning"_qs, u.warning()}};
}

// Goes over the months once for the bars and the maximum, then derives the interval, the top and
// the labels from that maximum, so bars and axis share one scale.
QVariantMap StatisticsViewModel::revenueChart() {
    if (!canSeeFinance()) return {};
    const std::vector<RevenueMonth> months = monthlyRevenue();
    qint64 maxCents = 0;
    QVariantList bars;
    for (const RevenueMonth& m : months) {
        maxCents = std::max(maxCents, m.cents);
        const double euros = double(m.cents) / 100.0;
        // Rounding brings back the exact cents, since euros * 100 can land just below the whole
        // number and would lose a cent if cut off.
        bars << QVariantMap{{u"label"_qs, m.label}, {u"value"_qs, euros}, {u"tooltip"_qs, formatEuro(std::llround(euros * 100))}};
    }
    const double interval = euroAxisInterval(maxCents);
    // The next multiple of the interval at or above the maximum: 3400 € with the interval 1000
    // gives 4000. Without revenue it is one interval, so the axis keeps a height.
    const double top = std::max(interval, std::ceil(double(maxCents) / 100.0 / interval) * interval);
    QVariantList axis;
    // The half interval of slack keeps the top label even if the repeated addition ends slightly
    // above top.
    for (double v = 0; v <= top + interval / 2; v += interval) axis << QVariantMap{{u"value"_qs, v}, {u"label"_qs, shortEuro(v)}};
    return {{u"empty"_qs, maxCents == 0},
            {u"subtitle"_qs, u"Bezahlte Rechnungen, letzte "_qs + QString::number(monthCount(m_financeTimeRange)) + u" Monate"_qs},
            {u"bars"_qs, bars},
            {u"interval"_qs, interval},
            {u"top"_qs, top},
            {u"axisLabels"_qs, axis}};
}

QVariantMap StatisticsViewModel::receivablesPie() {
    if (!canSeeFinance()) return {};
    qint64 total = 0;
    QVariantList sections, legend;
    for (const ReceivablesShare& s : receivablesBreakdown()) {
        total += s.cents;
        // An empty share gets no slice but stays in the legend, so the pie can have fewer entries
        // than the legend.
        if (s.cents >= 1)
            sections << QVariantMap{{u"value"_qs, double(s.cents)}, {u"color"_qs, QColor::fromRgba(s.color)}, {u"radius"_qs, 56}};
        legend << QVariantMap{{u"color"_qs, QColor::fromRgba(s.color)}, {u"text"_qs, s.label}, {u"trailing"_qs, formatEuro(s.cents)}};
    }
    return {{u"empty"_qs, total == 0}, {u"sections"_qs, sections}, {u"legend"_qs, legend}};
}

QVariantMap StatisticsViewModel::paymentDurationChart() {
    if (!canSeeFinance()) return {};
    qint64 maxCount = 0;
    QVariantList bars;
    for (const PaymentDurationBucket& b : paymentDurationBuckets()) {
        maxCount = std::max(maxCount, b.count);
        bars << QVariantMap{{u"label"_qs, b.label},
                            {u"count"_qs, b.count},
                            {u"value"_qs, double(b.count)},
                            {u"color"_qs, QColor::fromRgba(b.color)},
                            {u"tooltip"_qs, b.label + u" Tage: "_qs + QString::number(b.count) + u" Rechnungen"_qs}};
    }
    // The step divides in the next line and drives the axis loop, so it has to be above 0 even for
    // a count of 0.
    const qint64 step = ageAxisStep(maxCount);
    // Integer rounding up to a multiple of the step: with step 5 a count of 7 gives (7 + 4) / 5 *
    // 5 = 10. With no payments the top is one step.
    const qint64 top = std::max(step, (maxCount + step - 1) / step * step);
    QVariantList axis;
    // Whole numbers reach top exactly, so this loop needs no slack as the euro axis does.
    for (qint64 v = 0; v <= top; v += step) axis << QVariantMap{{u"value"_qs, double(v)}, {u"label"_qs, QString::number(v)}};
    return {{u"empty"_qs, maxCount == 0}, {u"bars"_qs, bars}, {u"step"_qs, step}, {u"top"_qs, double(top)}, {u"axisLabels"_qs, axis}};
}

}  // namespace halvex
