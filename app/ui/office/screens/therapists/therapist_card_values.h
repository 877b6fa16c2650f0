#pragma once

#include "data/entities/db/therapist_with_details.h"

#include <QDate>
#include <QString>
#include <QVariantMap>

#include <map>
#include <vector>

namespace halvex {

// One line of a week's working hours: the weekday name with ":" and the day's ranges.
struct WorkingHoursLine {
    QString day;
    QString text;
    friend bool operator==(const WorkingHoursLine&, const WorkingHoursLine&) = default;
};

// The lines of one rotation week's rows: Monday to Friday always, Saturday and Sunday only when they
// have rows. A day's ranges are sorted by start, each "HH:mm–HH:mm Uhr", joined by " und "; "frei"
// without rows.
std::vector<WorkingHoursLine> workingHoursLines(const std::vector<TherapistWorkingHour>& rows);

// What a grid card lists as the therapist's offer.
struct TherapistOffer {
    QString heading;
    QString text;
    friend bool operator==(const TherapistOffer&, const TherapistOffer&) = default;
};

// A therapist who is only a Heilpraktiker offers the named service blocks of `serviceBlockIds` (in
// that order, unknown ids left out); everyone else the treatments, by short name when `narrow` (the
// name without one). The names are joined by ", " and end with a line break; "keine" without any.
TherapistOffer therapistOffer(const TherapistWithDetails& t, const std::map<qint64, QString>& blockNames, bool narrow);

// Everything a card shows of one therapist, for the views: id, tag, name, imageUrl, active,
// paletteColor, gridColor (grey when inactive), darkColor, roles ([{icon, tooltip}] in the order
// physiotherapy, sport therapy, Heilpraktiker), noAvailability, requestLabel ("" without open
// requests), offerHeading, offerTextWide, offerTextNarrow, hoursHeading and hoursLines ([{day, text}]
// of the rotation week of `today`).
QVariantMap therapistCardValues(const TherapistWithDetails& t, const std::map<qint64, QString>& blockNames,
                                bool noAvailability, int openRequests, const QDate& today);

}  // namespace halvex
