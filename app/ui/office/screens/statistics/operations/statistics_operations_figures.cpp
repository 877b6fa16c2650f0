// The operations tab's figures of the view model and what its sections show.
#include "ui/office/screens/statistics/statistics_view_model.h"

#include "core/clock.h"
#include "ui/office/screens/statistics/charts/statistics_chart_rules.h"

#include <QColor>

#include <cmath>

namespace halvex {

// Turns the view model's rows into the operations tab's figures, and those into the QVariant maps
// and lists its sections read. The first methods hand the stored rows to plain compute functions
// and keep each result through memo under a string key, so sections can share a figure without
// computing it twice. The tab's own time range reaches the outcomes, peak hours and prescriptions,
// while the waitlist and new patients depend on the rows and the clock. The later methods read
// those kept figures and add only captions, colours, shares and axis steps.
std::vector<AppointmentStatusCount> StatisticsViewModel::appointmentStatusCounts() {
    return memo<std::vector<AppointmentStatusCount>>(u"appointmentStatusCounts"_qs, [this] {
        const Timestamp now = Clock::now();
        return computeAppointmentStatusCounts(m_appointmentsIncludingCanceled, operationsRangeStart(m_operationsTimeRange, now), now);
    });
}

PeakHoursData StatisticsViewModel::peakHoursData() {
    return memo<PeakHoursData>(u"peakHoursData"_qs, [this] {
        return computePeakHours(m_activeAppointments, operationsRangeStart(m_operationsTimeRange, Clock::now()));
    });
}

PrescriptionUtilizationStats StatisticsViewModel::prescriptionUtilization() {
    return memo<PrescriptionUtilizationStats>(u"prescriptionUtilization"_qs, [this] {
        // One reading of the clock serves both the range start and the check of what is over, so
        // the two cannot disagree.
        const Timestamp now = Clock::now();
        return computePrescriptionUtilization(m_appointmentsIncludingCanceled, m_activeAppointments, m_prescriptions,
                                              operationsRangeStart(m_operationsTimeRange, now), now);
    });
}

WaitlistStatistics StatisticsViewModel::waitlistStatistics() {
    return memo<WaitlistStatistics>(u"waitlistStatistics"_qs,
                                    [this] { return computeWaitlistStatistics(m_waitlistEntries, Clock::now()); });
}

// Both new-patient figures start from this map. They call it while their own memo entry is still
// being computed, so memo has to allow nested calls.
std::map<qint64, Timestamp> StatisticsViewModel::firstAppointmentByPatientId() {
    return memo<std::map<qint64, Timestamp>>(u"_firstAppointmentByPatientId"_qs,
                                             [this] { return firstAppointmentByPatient(m_activeAppointments); });
}

std::vector<NewPatientsMonth> StatisticsViewModel::newPatientsPerMonth() {
    return memo<std::vector<NewPatientsMonth>>(u"newPatientsPerMonth"_qs, [this] {
        return computeNewPatientsPerMonth(firstAppointmentByPatientId(), Clock::now());
    });
}

qint64 StatisticsViewModel::newPatientsLast30Days() {
    return memo<qint64>(u"newPatientsLast30Days"_qs,
                        [this] { return computeNewPatientsLast30Days(firstAppointmentByPatientId(), Clock::now()); });
}

// The index is a position in allStatisticsTimeRanges(); a value outside the list, such as -1,
// leaves the range as it is.
void StatisticsViewModel::selectOperationsTimeRangeIndex(int index) {
    const auto& all = allStatisticsTimeRanges();
    if (index >= 0 && index < int(all.size())) selectOperationsTimeRange(all[std::size_t(index)]);
}

QVariantList StatisticsViewModel::operationsKpis() {
    const auto card = [](int icon, const QString& label, const QString& value, const QString& caption) {
        return QVariantMap{{u"icon"_qs, icon}, {u"label"_qs, label}, {u"value"_qs, value}, {u"caption"_qs, caption}};
    };
    const WaitlistStatistics w = waitlistStatistics();
    const PrescriptionUtilizationStats p = prescriptionUtilization();
    // The total leaves out prescriptions without appointments, so the last card can show a dash
    // although such prescriptions exist.
    const qint64 t = p.total();
    // The order of the cards is fixed. A missing average wait gives a dash, which keeps it apart
    // from a real 0 days. With one prescription half used and one without appointments, the last
    // card reads "50 %" over "Ø über 1 Rezepte mit Terminen".
    return {card(0xE7EF, u"Warteliste"_qs, QString::number(w.waitingCount),
                 w.urgentCount == 0 ? u"wartende Patienten"_qs : u"davon "_qs + QString::number(w.urgentCount) + u" dringend"_qs),
            card(0xE425, u"Ø auf der Warteliste"_qs,
                 w.averageWaitDays ? QString::number(*w.averageWaitDays) + u" Tage"_qs : u"—"_qs, u"seit Eintragung"_qs),
            card(0xE7FE, u"Neupatienten"_qs, QString::number(newPatientsLast30Days()), u"letzte 30 Tage"_qs),
            card(0xE873, u"Rezept-Ausschöpfung"_qs, t == 0 ? u"—"_qs : QString::number(std::llround(p.averagePercent)) + u" %"_qs,
                 u"Ø über "_qs + QString::number(t) +
                     (p.withoutAppointments == 0 ? u" beendete Rezepte"_qs : u" Rezepte mit Terminen"_qs))};
}

namespace {

// The total needs its own pass first, because each legend line states a share of it. Shares are
// rounded one by one and need not add up to 100: three classes of 1 each show 33%.
QVariantMap operationsPie(const std::vector<std::tuple<QString, qint64, quint32>>& classes, double radius) {
    qint64 total = 0;
    for (const auto& [label, count, color] : classes) total += count;
    QVariantList sections, legend;
    for (const auto& [label, count, color] : classes) {
        // Skipping an empty class in both lists at once keeps section i and legend line i on the
        // same class.
        if (count <= 0) continue;
        // fromRgba takes the top byte as alpha, so colours passed in need their leading 0xFF to be
        // opaque.
        sections << QVariantMap{{u"value"_qs, double(count)}, {u"color"_qs, QColor::fromRgba(color)}, {u"radius"_qs, radius}};
        legend << QVariantMap{{u"color"_qs, QColor::fromRgba(color)},
                              {u"text"_qs, label + u": "_qs + QString::number(count) + u" ("_qs +
                                               QString::number(roundedPercentOf(count, total)) + u"%)"_qs}};
    }
    return {{u"empty"_qs, total == 0}, {u"sections"_qs, sections}, {u"legend"_qs, legend}};
}

}  // namespace

QVariantMap StatisticsViewModel::appointmentStatusPie() {
    std::vector<std::tuple<QString, qint64, quint32>> classes;
    for (const AppointmentStatusCount& c : appointmentStatusCounts())
        classes.emplace_back(enumEntry(c.status).label.toString(), c.count, appointmentStatusColor(c.status));
    return operationsPie(classes, 60);
}

QVariantMap StatisticsViewModel::prescriptionPie() {
    const PrescriptionUtilizationStats p = prescriptionUtilization();
    QVariantMap out = operationsPie({{u"Voll ausgeschöpft"_qs, p.fullyUsed, 0xFF4FA571},
                             {u"Teilweise ausgeschöpft"_qs, p.partiallyUsed, 0xFFE0A23C},
                             {u"Nicht ausgeschöpft"_qs, p.notUsed, 0xFFE07A5E}},
                            56);
    // These prescriptions are in no slice, so the line can have text while the pie itself is
    // empty.
    out[u"withoutLine"_qs] = p.withoutAppointments > 0
                                 ? u"Ohne Termin: "_qs + QString::number(p.withoutAppointments) + u" (nicht eingerechnet)"_qs
                                 : QString();
    return out;
}

// Months without new patients still get a bar, so the axis has no gaps; emptiness is therefore
// read from the highest count and not from the number of bars.
QVariantMap StatisticsViewModel::newPatientsChart() {
    QVariantList bars;
    qint64 maxCount = 0;
    for (const NewPatientsMonth& m : newPatientsPerMonth()) {
        maxCount = std::max(maxCount, m.count);
        bars << QVariantMap{{u"label"_qs, m.label},
                            {u"count"_qs, m.count},
                            {u"tooltip"_qs, m.label + u": "_qs + QString::number(m.count) + u" Neupatienten"_qs}};
    }
    return {{u"bars"_qs, bars}, {u"maxCount"_qs, maxCount}, {u"step"_qs, ageAxisStep(maxCount)}, {u"empty"_qs, maxCount == 0}};
}

int StatisticsViewModel::newPatientsLabelStep(int barCount, qreal chartWidth) const {
    // The namespace is needed here: the bare name would find this method again and recurse without
    // end.
    return halvex::newPatientsLabelStep(barCount, chartWidth);
}

// The data is stored by day and then hour, but the grid is drawn row by row, so the hour is the
// outer loop.
QVariantMap StatisticsViewModel::peakHours() {
    static const QStringList kDays{u"Mo"_qs, u"Di"_qs, u"Mi"_qs, u"Do"_qs, u"Fr"_qs, u"Sa"_qs, u"So"_qs};
    const PeakHoursData d = peakHoursData();
    QVariantList rows;
    for (int h = d.startHour; h < d.endHour; ++h) {
        QVariantList cells;
        for (int day = 0; day < d.dayCount; ++day) {
            // Hours are stored relative to startHour: with a start of 7, 09:00 is at index 2.
            const qint64 minutes = d.bookedMinutes[std::size_t(day)][std::size_t(h - d.startHour)];
            const qint64 count = d.appointmentCounts[std::size_t(day)][std::size_t(h - d.startHour)];
            const double share = d.maxMinutes > 0 ? double(minutes) / double(d.maxMinutes) : 0.0;
            // The faintest cell keeps 0.06 so the grid stays visible, and the busiest reaches
            // 0.90. Half the maximum gives 0.06 + 0.42 = 0.48.
            cells << QVariantMap{{u"opacity"_qs, 0.06 + 0.84 * share}, {u"tooltip"_qs, peakHoursCellTooltip(day, h, count, minutes)}};
        }
        rows << QVariantMap{{u"label"_qs, QStringLiteral("%1 Uhr").arg(h, 2, 10, QChar(u'0'))}, {u"cells"_qs, cells}};
    }
    // The labels are cut to the grid's width: five days give Mo to Fr, seven give Mo to So.
    return {{u"empty"_qs, d.maxMinutes < 1}, {u"dayLabels"_qs, QStringList(kDays.mid(0, d.dayCount))}, {u"rows"_qs, rows}};
}

}  // namespace halvex
