#pragma once

#include "data/entities/db/patient.h"
#include "data/entities/db/patient_with_details.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>
#include <vector>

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

// The text with every character other than "0" to "9" removed.
QString digitsOnly(const QString& text);

// Whether the day is the birthday: same month and day, or a 29 February birthday on 28 February of a
// year that is not a leap year.
bool isBirthdayOnDay(const QDate& birthDate, const QDate& day);

// What the patient list's search looks in, prepared once per patient list: the folded name, address,
// birth date ("dd.MM.yyyy"), e-mail, phone, former names and the phone's digits, joined into one text
// with separators no typed token contains, and the phone's digits alone.
struct PatientSearchTexts {
    QString haystack;
    QString phoneDigits;
};
PatientSearchTexts patientSearchTexts(const Patient& patient);
std::vector<PatientSearchTexts> patientSearchTexts(const std::vector<PatientWithDetails>& patients);

// What a search remembers between keystrokes over one list of prepared texts: its words and the positions
// whose texts held them. A query whose words each contain an earlier word then only looks at those
// positions. Reset it whenever the prepared texts change.
struct PatientFilterMemo {
    const std::vector<PatientSearchTexts>* texts = nullptr;
    std::vector<QString> words;
    std::vector<std::size_t> matching;
    void reset() { *this = {}; }
};

// The patients that pass the filters, in their order: with the birthday flag those whose birthday is
// today, with therapists those whose joined therapist is selected, with the next-appointment flag those
// whose next appointment still lies ahead; then, for a search text that is not blank, those that match
// every folded, blank-separated word (a word is found in one of the texts, or its digits, when at least
// three, in the phone's digits). `texts`, when given, holds the prepared texts of `patients` by position;
// `memo`, with them, carries the search over from the keystroke before.
std::vector<PatientWithDetails> applyPatientFilter(const std::vector<PatientWithDetails>& patients, const QString& text,
                                                   std::optional<bool> birthday, std::optional<bool> hasNextAppointment,
                                                   const std::set<qint64>& therapistIds,
                                                   const std::vector<PatientSearchTexts>* texts = nullptr,
                                                   PatientFilterMemo* memo = nullptr);

}  // namespace halvex
