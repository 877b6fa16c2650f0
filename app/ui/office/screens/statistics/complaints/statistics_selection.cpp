// The selection of the first tab: the filter chains, the selection's pain areas and patients, and
// what the filter bar shows.
#include "ui/office/screens/statistics/statistics_view_model.h"

#include "core/clock.h"

#include <QSet>

#include <algorithm>

namespace halvex {

namespace {

// The rows keep the order of the values, and the select…Index functions look the row up in the
// same list through memberAt. Items and lookup must go on using the same source, or a row would
// select another value.
template <typename E>
QVariantList itemsOf(const std::vector<E>& values) {
    QVariantList out;
    for (E v : values) out << QVariantMap{{u"value"_qs, int(v)}, {u"label"_qs, label(v)}};
    return out;
}

// An index outside the list, -1 included, gives nullopt, which clears that filter.
template <typename E>
std::optional<E> memberAt(const std::vector<E>& values, int index) {
    if (index < 0 || index >= int(values.size())) return std::nullopt;
    return values[std::size_t(index)];
}

}  // namespace

// The full chain of time range, age group and gender. Gender ring, pain areas and e-mail selection
// all start from it, so a change here moves all three. One reading of the clock serves both the
// cut-off and the ages, so midnight cannot fall between them.
AppointmentRefs StatisticsViewModel::filterForGenderChart(const std::vector<AppointmentWithDetails>& list) const {
    const Timestamp now = Clock::now();
    AppointmentRefs out = filterByTimeRange(refsOf(list), m_selectedTimeRange, now);
    out = filterByAgeGroup(out, m_selectedAgeGroup, now.toLocal().date());
    return filterByGender(out, m_selectedGender);
}

// Leaves the age group out, because the age chart uses that group to choose its bars.
AppointmentRefs StatisticsViewModel::filterForAgeChart(const std::vector<AppointmentWithDetails>& list) const {
    return filterByGender(filterByTimeRange(refsOf(list), m_selectedTimeRange, Clock::now()), m_selectedGender);
}

std::vector<PainArea> StatisticsViewModel::filteredPainAreas() {
    return memo<std::vector<PainArea>>(u"filteredPainAreas"_qs, [this] {
        std::vector<PainArea> out;
        QSet<qint64> seen;
        for (const AppointmentWithDetails* a : filterForGenderChart(m_activeAppointments)) {
            if (!a->painArea) continue;
            // A complaint carried by several appointments counts once, by its id, with the first
            // copy kept. Areas without an id cannot be matched and all stay.
            const std::optional<qint64>& id = a->painArea->id;
            if (id && !seen.contains(*id)) seen.insert(*id);
            else if (id) continue;
            out.push_back(*a->painArea);
        }
        return out;
    });
}

std::vector<Patient> StatisticsViewModel::selectedPatientsForDirectEmail() {
    return memo<std::vector<Patient>>(u"selectedPatientsForDirectEmail"_qs, [this] {
        std::vector<Patient> out;
        // Patient id to index in out. The indexes hold because out only grows while the loop runs.
        QHash<qint64, std::size_t> position;
        for (const AppointmentWithDetails* a : filterForGenderChart(m_activeAppointments)) {
            const Patient& p = a->patient;
            // A recipient needs an id, must not be deleted and needs an address that is more than
            // spaces.
            if (!p.id || p.deleted || p.email.value_or(QString()).trimmed().isEmpty()) continue;
            const auto it = position.constFind(*p.id);
            if (it != position.constEnd()) {
                // The record of a later appointment replaces the earlier one but keeps its place.
                out[*it] = p;
                continue;
            }
            position.insert(*p.id, out.size());
            out.push_back(p);
        }
        // By name, each name formed once.
        std::vector<std::pair<QString, std::size_t>> keys;
        keys.reserve(out.size());
        for (std::size_t i = 0; i < out.size(); ++i) keys.emplace_back(out[i].formattedName(), i);
        // Stable, so equal names keep the order in which their patients first appeared. The
        // comparison goes by character code, not by language: "Ä" sorts after "Z".
        std::stable_sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) {
            return QString::compare(x.first, y.first, Qt::CaseSensitive) < 0;
        });
        std::vector<Patient> sorted;
        sorted.reserve(out.size());
        // Each index occurs once in keys, so no patient is moved from twice.
        for (const auto& [name, i] : keys) sorted.push_back(std::move(out[i]));
        return sorted;
    });
}

std::vector<qint64> StatisticsViewModel::selectedPatientIdsForDirectEmail() {
    std::vector<qint64> out;
    // The dereference relies on the list holding only patients with an id.
    for (const Patient& p : selectedPatientsForDirectEmail()) out.push_back(*p.id);
    return out;
}

QVariantList StatisticsViewModel::timeRangeItems() const { return itemsOf(allStatisticsTimeRanges()); }
QVariantList StatisticsViewModel::genderItems() const { return itemsOf(allStatisticsGenders()); }
QVariantList StatisticsViewModel::ageGroupItems() const { return itemsOf(allStatisticsAgeGroups()); }
void StatisticsViewModel::selectTimeRangeIndex(int index) { selectTimeRange(memberAt(allStatisticsTimeRanges(), index)); }
void StatisticsViewModel::selectGenderIndex(int index) { selectGender(memberAt(allStatisticsGenders(), index)); }
void StatisticsViewModel::selectAgeGroupIndex(int index) { selectAgeGroup(memberAt(allStatisticsAgeGroups(), index)); }

// Counts the patients an e-mail can go to, so those without an address are missing even when the
// filters match them.
int StatisticsViewModel::selectionCount() { return int(selectedPatientsForDirectEmail().size()); }

QString StatisticsViewModel::emailButtonHint() {
    // Comes before the check for an empty selection: with messaging off, choosing patients would
    // not help. An empty text means there is nothing to hint at.
    if (!m_messagingEnabled)
        return u"Der Nachrichtenversand ist deaktiviert — es würde nichts zugestellt. Wieder einschalten unter Nachrichten → Einstellungen."_qs;
    if (selectionCount() == 0)
        return u"Erst Patienten über die Filter auswählen — dann geht die E-Mail an genau diese Auswahl."_qs;
    return {};
}

// The cell's width picks the wording; each limit belongs to the longer text: 249.9 still gives
// "E-Mail (5)", 250 gives "E-Mail an Auswahl (5)".
QString StatisticsViewModel::emailButtonText(qreal cellWidth) {
    const QString head = cellWidth >= 360   ? u"E-Mail an Auswahl schicken ("_qs
                         : cellWidth >= 250 ? u"E-Mail an Auswahl ("_qs
                                            : u"E-Mail ("_qs;
    return head + QString::number(selectionCount()) + u')';
}

}  // namespace halvex
