/*
 * Turns one therapist record into the strings, colours and icon lists that a card shows.
 * therapistCardValues is the outer step: it picks the rows of the current rotation week, has
 * workingHoursLines turn them into text, and calls therapistOffer once for each screen width. The
 * functions share no state, and the date comes in as an argument, so a caller can ask for the card
 * of any day.
 */
#include "ui/office/screens/therapists/therapist_card_values.h"

#include "data/services/appointmentfinder/scheduling_utils.h"
#include "utils/date_time_formatting.h"

#include <QColor>
#include <QStringList>

#include <algorithm>

namespace halvex {

namespace {

// ARGB with full alpha in the top byte, which QColor::fromRgba reads; without it the grey would be
// transparent.
constexpr quint32 kInactiveGrey = 0xFF9E9E9E;

int minutesOf(const TimeOfDay& t) { return t.hour * 60 + t.minute; }

// The line break ends a list of names but not the placeholder: "MT" and "Fango" give "MT,
// Fango\n", no names give "keine" alone.
QString joinedNames(const QStringList& names) {
    if (names.isEmpty()) return u"keine"_qs;
    return names.join(u", "_qs) + u'\n';
}

QVariantMap role(int icon, const QString& tooltip) { return {{u"icon"_qs, icon}, {u"tooltip"_qs, tooltip}}; }

}  // namespace

std::vector<WorkingHoursLine> workingHoursLines(const std::vector<TherapistWorkingHour>& rows) {
    std::vector<WorkingHoursLine> out;
    for (int day = 0; day < 7; ++day) {
        std::vector<TherapistWorkingHour> ofDay;
        for (const auto& r : rows)
            if (r.weekday == day) ofDay.push_back(r);
        // Day 0 is Monday, so 5 and 6 are the weekend. An empty weekday goes on and becomes "frei"
        // below.
        if (day >= 5 && ofDay.empty()) continue;
        // Compares minutes since midnight, so 08:30 (510) comes before 13:00 (780). Ranges with
        // the same start keep their incoming order.
        std::stable_sort(ofDay.begin(), ofDay.end(), [](const TherapistWorkingHour& a, const TherapistWorkingHour& b) {
            return minutesOf(a.startTime) < minutesOf(b.startTime);
        });
        QStringList ranges;
        for (const auto& r : ofDay)
            ranges << TimeOfDayFormatting::formattedTime(r.startTime.hour, r.startTime.minute) + u'–' +
                          TimeOfDayFormatting::formattedTime(r.endTime.hour, r.endTime.minute) + u" Uhr"_qs;
        out.push_back({formattedWeekDayLong(day) + u':', ranges.isEmpty() ? u"frei"_qs : ranges.join(u" und "_qs)});
    }
    return out;
}

TherapistOffer therapistOffer(const TherapistWithDetails& t, const std::map<qint64, QString>& blockNames, bool narrow) {
    const Therapist& th = t.therapist;
    QStringList names;
    // A therapist without any of the three roles also lands here and lists treatments.
    if (!th.isHeilpraktiker() || th.isPhysiotherapist() || th.isSportTherapist()) {
        for (const Treatment& treatment : t.treatments)
            names << (narrow ? treatment.shortName.value_or(treatment.name) : treatment.name);
        return {u"Behandlungen"_qs, joinedNames(names)};
    }
    // An id missing from the map is skipped, so a service block that is unknown, or not loaded
    // yet, leaves no gap in the text.
    for (qint64 id : th.serviceBlockIdSet())
        if (const auto it = blockNames.find(id); it != blockNames.end()) names << it->second;
    return {u"Heilpraktiker-Leistungen"_qs, joinedNames(names)};
}

QVariantMap therapistCardValues(const TherapistWithDetails& t, const std::map<qint64, QString>& blockNames,
                                bool noAvailability, int openRequests, const QDate& today) {
    const Therapist& th = t.therapist;
    QVariantList roles;
    if (th.isPhysiotherapist()) roles << role(0xE3F3, u"Physiotherapie"_qs);
    if (th.isSportTherapist()) roles << role(0xEB43, u"Sporttherapie"_qs);
    if (th.isHeilpraktiker()) roles << role(0xEB4C, u"Heilpraktiker"_qs);
    QVariantList lines;
    const int week = rotationWeekIndex(th, today);
    for (const WorkingHoursLine& line : workingHoursLines(workingHoursForWeek(t, week)))
        lines << QVariantMap{{u"day"_qs, line.day}, {u"text"_qs, line.text}};
    const TherapistOffer wide = therapistOffer(t, blockNames, false);
    const QColor palette = therapistPaletteColor(th.color);
    // A therapist without an id gets the tag "therapist_null" and an invalid QVariant as id.
    const QString id = th.id ? QString::number(*th.id) : u"null"_qs;
    // Inactive therapists lose their colour in gridColor alone; paletteColor and darkColor keep
    // it. Unset rotationWeeks counts as 1, so the heading mentions the current week from 2 weeks
    // on.
    return {
        {u"id"_qs, th.id ? QVariant::fromValue(*th.id) : QVariant()},
        {u"tag"_qs, u"therapist_"_qs + id},
        {u"name"_qs, th.formattedName()},
        {u"imageUrl"_qs, th.imageUrl.value_or(QString())},
        {u"active"_qs, th.active},
        {u"paletteColor"_qs, palette},
        {u"gridColor"_qs, th.active ? palette : QColor::fromRgba(kInactiveGrey)},
        {u"darkColor"_qs, therapistDarkColor(th.color)},
        {u"roles"_qs, roles},
        {u"noAvailability"_qs, noAvailability},
        {u"requestLabel"_qs, openRequests > 0 ? absenceRequestPillLabel(openRequests) : QString()},
        {u"offerHeading"_qs, wide.heading},
        {u"offerTextWide"_qs, wide.text},
        {u"offerTextNarrow"_qs, therapistOffer(t, blockNames, true).text},
        {u"hoursHeading"_qs, th.rotationWeeks.value_or(1) >= 2 ? u"Arbeitszeiten (aktuelle Woche)"_qs : u"Arbeitszeiten"_qs},
        {u"hoursLines"_qs, lines},
    };
}

}  // namespace halvex
