// Complaints and demographics: the body map's points, the age bars and the gender ring.
#include "ui/office/screens/statistics/statistics_view_model.h"

#include "core/clock.h"
#include "ui/office/screens/statistics/charts/statistics_chart_rules.h"

#include <QColor>
#include <QSet>

#include <cmath>

namespace halvex {

namespace {

// One bar of the grouped chart. maxAge is the first age outside the bar unless maxInclusive is
// set: {5, 15, false} covers 5 to 14, {75, 85, true} covers 75 to 85.
struct AgeRangeGroup {
    const char* label;
    int minAge;
    int maxAge;
    bool maxInclusive;
};
// The ranges follow each other from 0 to 120 without gap or overlap, so an age in that span counts
// in exactly one bar. Raising the last maxAge also needs more per-age counters in
// ageDistributionBars().
constexpr AgeRangeGroup kAgeRangeGroups[] = {
    {"0-4", 0, 5, false},     {"5-14", 5, 15, false},   {"15-24", 15, 25, false}, {"25-34", 25, 35, false},
    {"35-44", 35, 45, false}, {"45-54", 45, 55, false}, {"55-64", 55, 65, false}, {"65-74", 65, 75, false},
    {"75-85", 75, 85, true},  {"86+", 86, 120, true},
};

// Half away from zero.
qint64 percentOf(qint64 count, qint64 total) { return std::llround(double(count) / double(total) * 100.0); }

}  // namespace

// The first record that is not deleted stands for its patient. Patients without an id cannot be
// matched, so each of their appointments adds an entry. The pointers lead into the listed
// appointments and must not outlive them.
std::vector<const Patient*> StatisticsViewModel::uniquePatientsOf(const AppointmentRefs& list) {
    std::vector<const Patient*> out;
    QSet<qint64> seen;
    for (const AppointmentWithDetails* a : list) {
        const Patient& p = a->patient;
        if (p.deleted) continue;
        if (p.id) {
            if (seen.contains(*p.id)) continue;
            seen.insert(*p.id);
        }
        out.push_back(&p);
    }
    return out;
}

StatisticsGenderDistribution StatisticsViewModel::genderPatientCounts() {
    return memo<StatisticsGenderDistribution>(u"genderPatientCounts"_qs, [this] {
        StatisticsGenderDistribution d;
        for (const Patient* p : uniquePatientsOf(filterForGenderChart(m_activeAppointments))) {
            // A missing or unrecognised gender text becomes all, which adds to none of the three
            // counts.
            switch (normalizeGender(p->gender).value_or(StatisticsGender::all)) {
            case StatisticsGender::male: ++d.maleCount; break;
            case StatisticsGender::female: ++d.femaleCount; break;
            case StatisticsGender::diverse: ++d.diverseCount; break;
            case StatisticsGender::all: break;
            }
        }
        return d;
    });
}

std::vector<StatisticsAgeDistributionBar> StatisticsViewModel::ageDistributionBars() {
    return memo<std::vector<StatisticsAgeDistributionBar>>(u"ageDistributionBars"_qs, [this] {
        const QDate today = Clock::now().toLocal().date();
        // One counter for each age from 0 to 120. Ages outside are dropped below, before they
        // could be used as an index.
        std::vector<qint64> perAge(121, 0);
        for (const Patient* p : uniquePatientsOf(filterForAgeChart(m_activeAppointments))) {
            if (!p->birthDate) continue;
            const int age = ageInYears(p->birthDate->toLocal().date(), today);
            if (age >= 0 && age <= 120) ++perAge[std::size_t(age)];
        }
        std::vector<StatisticsAgeDistributionBar> out;
        // The chart's patients are not filtered by age group; the group only decides which bars
        // come out. With bounds there is one bar per year, both ends included: 75 to 85 gives 11
        // bars.
        const std::optional<AgeBounds> bounds = ageBounds(m_selectedAgeGroup.value_or(StatisticsAgeGroup::all));
        if (bounds) {
            for (int age = bounds->min; age <= bounds->max; ++age)
                out.push_back({QString::number(age), perAge[std::size_t(age)]});
            return out;
        }
        for (const AgeRangeGroup& g : kAgeRangeGroups) {
            qint64 count = 0;
            // The last age that counts: 24 for {15, 25, false}, 120 for {86, 120, true}.
            const int last = g.maxInclusive ? g.maxAge : g.maxAge - 1;
            for (int age = g.minAge; age <= last; ++age) count += perAge[std::size_t(age)];
            out.push_back({QString::fromUtf8(g.label), count});
        }
        return out;
    });
}

// Puts the strokes of all selected areas into one list, as the body map expects them: an area with
// points a, b and one with c become a, b, null, c.
QVariantList StatisticsViewModel::heatmapPoints() {
    QVariantList out;
    // Checks for an empty list first, since last() needs an entry; this also ends the trimming
    // loop below.
    const auto endsWithGap = [&out] { return !out.isEmpty() && out.last().isNull(); };
    for (const PainArea& area : filteredPainAreas()) {
        const BodyPoints points = area.toNormalizedPoints();
        if (points.empty()) continue;
        // An area that already ends in a gap needs no second one.
        if (!out.isEmpty() && !endsWithGap()) out << QVariant();
        for (const std::optional<QPointF>& p : points)
            out << (p ? QVariant(QVariantMap{{u"x"_qs, p->x()}, {u"y"_qs, p->y()}}) : QVariant());
    }
    while (endsWithGap()) out.removeLast();
    return out;
}

QVariantMap StatisticsViewModel::ageChart() {
    const std::vector<StatisticsAgeDistributionBar> bars = ageDistributionBars();
    qint64 maxCount = 0;
    QVariantList list;
    for (const auto& b : bars) {
        maxCount = std::max(maxCount, b.count);
        list << QVariantMap{{u"label"_qs, b.label}, {u"count"_qs, b.count}};
    }
    // Step and width come from the same bars as the list, so axis and bars fit together: ten bars
    // are 18 wide, a highest count of 7 gives a step of 2.
    return {{u"bars"_qs, list},
            {u"maxCount"_qs, maxCount},
            {u"step"_qs, ageAxisStep(maxCount)},
            {u"barWidth"_qs, ageBarWidth(int(bars.size()))}};
}

// The qualified name reaches the free function; without it the member would call itself.
int StatisticsViewModel::ageLabelStep(int barCount, qreal chartWidth) const { return halvex::ageLabelStep(barCount, chartWidth); }

QVariantList StatisticsViewModel::genderSections() {
    const StatisticsGenderDistribution d = genderPatientCounts();
    QVariantList out;
    // Also keeps percentOf from dividing by zero.
    if (d.total() < 1) return out;
    const QColor male(0xFF007AA4u), female(0xFF967CBEu);
    // The mean of the other two colours per channel: red 0 and 150 give 75.
    const QColor diverse = QColor::fromRgbF((male.redF() + female.redF()) / 2, (male.greenF() + female.greenF()) / 2,
                                            (male.blueF() + female.blueF()) / 2);
    // Each share is rounded by itself, so the titles need not sum to 100: 1, 1 and 198 of 200 give
    // 1, 1 and 99. A share that rounds to 0, such as 1 of 300, gets no section.
    const auto add = [&](qint64 count, const QString& name, const QColor& color) {
        const qint64 percent = percentOf(count, d.total());
        if (percent <= 0) return;
        out << QVariantMap{{u"value"_qs, count},
                           {u"title"_qs, name + u' ' + QString::number(percent) + u'%'},
                           {u"color"_qs, color}};
    };
    add(d.maleCount, u"Männlich"_qs, male);
    add(d.femaleCount, u"Weiblich"_qs, female);
    add(d.diverseCount, u"Divers"_qs, diverse);
    return out;
}

}  // namespace halvex
