#pragma once

#include "data/entities/db/patient.h"

#include <QString>
#include <QStringList>

namespace halvex {

// The one text folding of searches: lower case, then "ä" → "ae", "ö" → "oe", "ü" → "ue", "ß" → "ss".
// Nothing is trimmed.
QString normalizeForSearch(const QString& text);

// The name keys ("first|last", each part trimmed and normalised) of the current name and of each previous
// name, in that order, equal keys once. Another patient sharing a key is a possible duplicate.
QStringList duplicateNameKeys(const Patient& patient);

// The first character of the first name and of the last name (each when not empty), upper-cased as
// characters ("ß" stays one letter); empty for no names.
QString patientInitials(const QString& firstName, const QString& lastName);

}  // namespace halvex
