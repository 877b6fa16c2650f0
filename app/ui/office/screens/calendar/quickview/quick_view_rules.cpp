/*
 * Turns appointments and a prescription into the plain values the quick view draws. Tiles are
 * first filtered and ordered, then one can be picked by time of day. quickViewContent assembles
 * the rest into a single map, drawing the hint order, indicator colours, summary line and row
 * details from the other functions here. The functions keep no state between calls: the colour
 * rules, the error colour and the therapist list are handed in each time.
 */
#include "ui/office/screens/calendar/quickview/quick_view_rules.h"

#include "utils/date_time_formatting.h"

#include <QVariantList>

#include <algorithm>
#include <cstdlib>

namespace halvex {

namespace {

// Trimming removes the joining space when one part is empty, so "" and "Meier" give "Meier", and
// two empty parts give an empty string.
QString fullName(const QString& first, const QString& last) { return (first + u' ' + last).trimmed(); }

// Includes the alpha channel, as "#AARRGGBB", a form QML can read as a colour.
QString colorText(const QColor& c) { return c.name(QColor::HexArgb); }

}  // namespace

// Seconds are dropped, so 13:45:50 gives 13 * 60 + 45 = 825; a valid time lies between 0 and 1439.
int minuteOfDay(const Timestamp& t) {
    const QTime time = t.toLocal().time();
    return time.hour() * 60 + time.minute();
}

std::vector<AppointmentWithDetails> orderedQuickViewTiles(std::vector<AppointmentWithDetails> tiles,
                                                          const std::vector<qint64>& columnOrder) {
    // The list was taken by value, so erasing and sorting here leave the caller's list as it was.
    std::erase_if(tiles, [](const AppointmentWithDetails& t) {
        return t.appointment.blocker || t.appointment.deleted || !t.appointment.prescriptionId;
    });
    // For an id that is not found, the iterator is the end, so the result is the size of the
    // order. With {7, 3}, therapist 7 gives 0, 3 gives 1 and any other 2.
    auto column = [&](qint64 therapistId) {
        const auto it = std::find(columnOrder.begin(), columnOrder.end(), therapistId);
        return std::size_t(it - columnOrder.begin());
    };
    // The stable sort keeps tiles with the same start and the same column index in their incoming
    // order.
    std::stable_sort(tiles.begin(), tiles.end(), [&](const AppointmentWithDetails& a, const AppointmentWithDetails& b) {
        if (a.appointment.start.micros() != b.appointment.start.micros())
            return a.appointment.start.micros() < b.appointment.start.micros();
        return column(a.appointment.therapistId) < column(b.appointment.therapistId);
    });
    return tiles;
}

std::size_t nearestTileByTimeOfDay(const std::vector<AppointmentWithDetails>& tiles, int minute) {
    std::size_t best = 0;
    // The distance is a plain difference within one day and does not wrap at midnight: 23:50 and
    // 00:10 are 1420 minutes apart.
    int bestDistance = std::abs(minuteOfDay(tiles.front().appointment.start) - minute);
    for (std::size_t i = 1; i < tiles.size(); ++i) {
        const int d = std::abs(minuteOfDay(tiles[i].appointment.start) - minute);
        // The strict comparison lets the earlier index win a tie: for starts at 9:00 and 10:00 and
        // minute 570, both are 30 away and index 0 stays.
        if (d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

QString quickViewSummaryLine(const PrescriptionWithDetails& p) {
    QStringList parts;
    if (p.prescription.date)
        parts << u"Rezept vom "_qs + DateTimeFormatting::formattedDate(p.prescription.date->toLocal().toQDateTime());
    parts << label(p.prescription.appointmentType());
    // A missing total or one of 0 drops this part. The presence test must come first, as the value
    // is read right after it.
    if (p.prescription.numberOfAppointments && *p.prescription.numberOfAppointments > 0)
        parts << QString::number(p.allPlannedAppointments().size()) + u" von "_qs +
                     QString::number(*p.prescription.numberOfAppointments) + u" Terminen"_qs;
    return parts.join(u" · "_qs);
}

AppointmentWithDetails quickViewRowDetails(const Appointment& row, const AppointmentWithDetails& shown,
                                           const std::vector<Therapist>& therapists) {
    AppointmentWithDetails out;
    out.appointment = row;
    const auto it = std::find_if(therapists.begin(), therapists.end(),
                                 [&](const Therapist& t) { return t.id == row.therapistId; });
    // With the fallback, the therapist in the result can be another than the one the row's
    // appointment names by id.
    out.therapist = it != therapists.end() ? *it : shown.therapist;
    out.patient = shown.patient;
    out.treatments = shown.treatments;
    out.patientHasUnsignedDocuments = shown.patientHasUnsignedDocuments;
    return out;
}

std::vector<AppointmentIndicator> quickViewHintsFor(std::vector<AppointmentIndicator> indicators) {
    const auto critical = [](const AppointmentIndicator& i) { return i.priority == AppointmentIndicatorPriority::critical; };
    const auto count = std::count_if(indicators.begin(), indicators.end(), critical);
    // When none or all are critical, partitioning would change nothing and is skipped. Otherwise
    // both groups keep their own order: normal A, critical B, normal C become B, A, C.
    if (count > 0 && count < qsizetype(indicators.size()))
        std::stable_partition(indicators.begin(), indicators.end(), critical);
    return indicators;
}

QColor quickViewIndicatorColor(const AppointmentIndicators& rules, const QColor& errorColor,
                               const AppointmentIndicator& indicator, const AppointmentWithDetails& appointment) {
    if (indicator.priority == AppointmentIndicatorPriority::normal) return QColor::fromRgba(kStatusGreen);
    return rules.showsIndicatorRed(appointment, indicator) ? errorColor : QColor::fromRgba(kStatusTeal);
}

QVariantMap quickViewContent(const AppointmentWithDetails& shown, const PrescriptionWithDetails& prescription,
                             const std::vector<Therapist>& therapists, const AppointmentIndicators& rules,
                             const QColor& errorColor) {
    const std::vector<AppointmentIndicator> hints = quickViewHintsFor(rules.visibleIndicatorsFor(shown));
    QVariantList hintList;
    for (const AppointmentIndicator& h : hints)
        hintList << QVariantMap{{u"icon"_qs, h.icon},
                                {u"rounded"_qs, h.rounded},
                                {u"text"_qs, h.tooltip},
                                {u"color"_qs, colorText(quickViewIndicatorColor(rules, errorColor, h, shown))},
                                {u"heldMail"_qs, h.icon == indicator_icons::kHeldMail}};
    // Without hints the badge stays an invalid colour, which below turns into an empty badgeColor
    // and a false badgeIsError.
    const QColor badge = hints.empty() ? QColor() : rules.badgeColorOf(errorColor, hints, shown);

    std::vector<Appointment> rows;
    // Only deleted appointments are left out; canceled ones stay in the list and are marked as
    // struck.
    for (const Appointment& a : prescription.appointments)
        if (!a.deleted) rows.push_back(a);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Appointment& a, const Appointment& b) { return a.start.micros() < b.start.micros(); });
    QVariantList rowList;
    for (const Appointment& a : rows) {
        const auto t = std::find_if(therapists.begin(), therapists.end(),
                                    [&](const Therapist& x) { return x.id == a.therapistId; });
        // A row without an id gets appointmentId 0 and is not current, even if the shown
        // appointment has no id either, since two empty ids would compare equal. A therapist
        // missing from the list leaves name and colour empty here, while details falls back to the
        // shown therapist.
        rowList << QVariantMap{
            {u"appointmentId"_qs, a.id.value_or(0)},
            {u"startText"_qs, a.start.toLocal().toQDateTime().toString(u"dd.MM.yyyy HH:mm"_qs)},
            {u"current"_qs, a.id && a.id == shown.appointment.id},
            {u"struck"_qs, a.wasCanceled()},
            {u"therapistName"_qs, t != therapists.end() ? fullName(t->firstName, t->lastName) : QString()},
            {u"therapistColor"_qs, t != therapists.end() ? colorText(QColor::fromRgba(t->accentColor())) : QString()},
            {u"details"_qs, QVariant::fromValue(quickViewRowDetails(a, shown, therapists))}};
    }
    // The validity test in badgeIsError matters when the error colour itself is invalid, because
    // two invalid colours compare equal.
    return {{u"appointmentId"_qs, shown.appointment.id.value_or(0)},
            {u"title"_qs, fullName(shown.patient.firstName, shown.patient.lastName)},
            {u"summary"_qs, quickViewSummaryLine(prescription)},
            {u"badgeCount"_qs, hints.empty() ? 0 : rules.badgeCountOf(hints, shown)},
            {u"badgeColor"_qs, badge.isValid() ? colorText(badge) : QString()},
            {u"badgeIsError"_qs, badge.isValid() && badge == errorColor},
            {u"hints"_qs, hintList},
            {u"rows"_qs, rowList}};
}

}  // namespace halvex
