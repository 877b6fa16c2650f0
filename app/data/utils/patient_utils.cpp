/*
 * Holds the name, birthday and search rules for patients, with normalizeForSearch as the common
 * spelling for duplicate keys and search. A search splits the typed text into words and tests them
 * against one prepared text per patient, with the phone's digits as a second chance.
 * applyPatientFilter then applies the birthday, therapist and appointment conditions to what is
 * left. An optional memo carries the matching positions from one call to the next, so that a
 * longer search text need only look at the earlier matches.
 */
#include "data/utils/patient_utils.h"

#include "core/clock.h"

#include <QRegularExpression>

#include <array>

namespace halvex {

namespace {

// The first code point of a text, upper-cased on its own (a surrogate pair stays whole).
QString firstUpper(const QString& text) {
    if (text.isEmpty()) return {};
    // The size check keeps a lone high surrogate at the end of a text from reading a second unit
    // that is not there.
    const char32_t c = text.at(0).isHighSurrogate() && text.size() > 1
                           ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                           : char32_t(text.at(0).unicode());
    // The temporary array lives until the end of the full expression, long enough for fromUcs4 to
    // copy from it.
    return QString::fromUcs4(std::array{QChar::toUpper(c)}.data(), 1);
}

}  // namespace

QString normalizeForSearch(const QString& text) {
    QString s = text.toLower();
    // Runs after lower-casing, so the small letters cover the capitals too: "Weiß" and "WEISS"
    // both become "weiss". Typed text and searched text must both pass through here to meet.
    s.replace(u'ä', u"ae"_qs).replace(u'ö', u"oe"_qs).replace(u'ü', u"ue"_qs).replace(u'ß', u"ss"_qs);
    return s;
}

QStringList duplicateNameKeys(const Patient& patient) {
    QStringList keys;
    const auto add = [&](const QString& first, const QString& last) {
        const QString key = normalizeForSearch(first.trimmed()) + u'|' + normalizeForSearch(last.trimmed());
        // The current name goes in first and repeats are dropped, so its key always leads the
        // list.
        if (!keys.contains(key)) keys << key;
    };
    add(patient.firstName, patient.lastName);
    for (const PreviousName& n : patient.previousNamesList()) add(n.firstName, n.lastName);
    return keys;
}

QString patientInitials(const QString& firstName, const QString& lastName) {
    return firstUpper(firstName) + firstUpper(lastName);
}

QString digitsOnly(const QString& text) {
    QString out;
    out.reserve(text.size());
    // Only ASCII digits pass: "030 1234567" becomes "0301234567".
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') out.append(c);
    return out;
}

bool isBirthdayOnDay(const QDate& birthDate, const QDate& day) {
    if (!birthDate.isValid() || !day.isValid()) return false;
    if (birthDate.month() == day.month() && birthDate.day() == day.day()) return true;
    const int y = day.year();
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // A birthday on 29 February falls on 28 February in common years such as 2027; in 2028 only
    // the 29th itself matches.
    return birthDate.month() == 2 && birthDate.day() == 29 && day.month() == 2 && day.day() == 28 && !leap;
}

namespace {

// Between the texts of one patient: a control character no typed word holds, so no word matches across
// two texts.
constexpr QChar kSeparator = u'\u0001';

}  // namespace

PatientSearchTexts patientSearchTexts(const Patient& p) {
    QString hay;
    const auto add = [&hay](const QString& t) {
        hay += t;
        hay += kSeparator;
    };
    add(normalizeForSearch(p.formattedName()));
    add(normalizeForSearch(p.formattedAddress()));
    add(p.birthDate ? p.birthDate->date().toString(u"dd.MM.yyyy"_qs) : QString());
    add(normalizeForSearch(p.email.value_or(QString())));
    const QString phone = p.phoneNumber.value_or(QString());
    add(normalizeForSearch(phone));
    const QString digits = digitsOnly(phone);
    // The bare digits go into the searched text as well as the separate field; narrows relies on
    // finding them there.
    add(digits);
    if (p.previousNames && !p.previousNames->isEmpty())
        for (const PreviousName& n : p.previousNamesList())
            add(normalizeForSearch(QString(n.firstName + u' ' + n.lastName).trimmed()));
    return {std::move(hay), digits};
}

// Keeps the order and length of the input, because applyPatientFilter pairs texts and patients by
// position.
std::vector<PatientSearchTexts> patientSearchTexts(const std::vector<PatientWithDetails>& patients) {
    std::vector<PatientSearchTexts> out;
    out.reserve(patients.size());
    for (const PatientWithDetails& p : patients) out.push_back(patientSearchTexts(p.patient));
    return out;
}

namespace {

struct SearchWord {
    QString text;
    QString digits;  // empty unless at least three
};

// All words must match, each one anywhere in the texts. "030/123" is not part of "030 1234567",
// but its digits 030123 are part of 0301234567. An empty word list matches every patient.
bool matches(const PatientSearchTexts& s, const std::vector<SearchWord>& words) {
    for (const SearchWord& w : words) {
        if (s.haystack.contains(w.text)) continue;
        if (!w.digits.isEmpty() && s.phoneDigits.contains(w.digits)) continue;
        return false;
    }
    return true;
}

// Whether every patient the new words match was matched by the earlier ones: each earlier word lies in
// one of the new words, and where only the new word's digits can match, the earlier word is all digits
// (the texts hold the phone's digits, so the digits match it as well).
bool narrows(const std::vector<QString>& earlier, const std::vector<SearchWord>& now) {
    // No earlier words means there is no narrower result to start from, so the caller scans the
    // full list.
    if (earlier.empty()) return false;
    for (const QString& e : earlier) {
        const bool eDigitRule = digitsOnly(e).size() >= 3;
        // Going from "a1" to "a123" must not narrow: 123 can now match a phone number that "a1"
        // never matched. Going from "1" to "a123" may, since a phone holding 123 also holds 1.
        const bool eAllDigits = !e.isEmpty() && digitsOnly(e).size() == e.size();
        bool covered = false;
        for (const SearchWord& w : now)
            if (w.text.contains(e) && (w.digits.isEmpty() || eDigitRule || eAllDigits)) {
                covered = true;
                break;
            }
        if (!covered) return false;
    }
    return true;
}

}  // namespace

// Returns copies in input order. The memo recognises its texts by address alone, so a caller that
// changes the vector in place must reset the memo first.
std::vector<PatientWithDetails> applyPatientFilter(const std::vector<PatientWithDetails>& patients, const QString& text,
                                                   std::optional<bool> birthday, std::optional<bool> hasNextAppointment,
                                                   const std::set<qint64>& therapistIds,
                                                   const std::vector<PatientSearchTexts>* texts, PatientFilterMemo* memo) {
    // Read once, so the birthday and appointment checks share the same moment.
    const Timestamp now = Clock::now();
    const QDate today = now.toLocal().date();
    // False and unset both switch the condition off; false does not ask for the patients without a
    // birthday.
    const bool byBirthday = birthday.value_or(false);
    const bool byNext = hasNextAppointment.value_or(false);

    std::vector<SearchWord> words;
    if (!text.trimmed().isEmpty()) {
        for (const QString& t : normalizeForSearch(text).split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts)) {
            // With fewer than three digits a word can match only as text: "12a" gets no digits,
            // "a123" gets 123.
            QString d = digitsOnly(t);
            words.push_back({t, d.size() >= 3 ? std::move(d) : QString()});
        }
    }
    // If the sizes differ, positions would not line up, so the texts are built per patient instead
    // and the memo is dropped.
    const bool prepared = texts && texts->size() == patients.size();
    if (memo && (!prepared || memo->texts != texts)) memo->reset();

    // The positions whose texts hold the words: those of the keystroke before when the words narrow it.
    std::vector<std::size_t> candidates;
    const bool narrowed = memo && prepared && narrows(memo->words, words);
    if (narrowed) {
        // Empties the memo's list, which is refilled below under the same conditions, so no return
        // may come in between.
        candidates = std::move(memo->matching);
    } else {
        candidates.resize(patients.size());
        for (std::size_t i = 0; i < patients.size(); ++i) candidates[i] = i;
    }
    std::vector<std::size_t> matching;
    if (words.empty()) {
        matching = std::move(candidates);
    } else {
        matching.reserve(candidates.size());
        for (std::size_t i : candidates) {
            if (prepared) {
                if (matches((*texts)[i], words)) matching.push_back(i);
            } else if (matches(patientSearchTexts(patients[i].patient), words)) {
                matching.push_back(i);
            }
        }
    }

    // The other filters; the positions first, then one allocation for the copies.
    std::vector<std::size_t> hits;
    hits.reserve(matching.size());
    for (std::size_t i : matching) {
        const PatientWithDetails& p = patients[i];
        if (byBirthday && !(p.patient.birthDate && isBirthdayOnDay(p.patient.birthDate->toLocal().date(), today)))
            continue;
        // An empty set means no restriction; otherwise a patient without a therapist or therapist
        // id drops out.
        if (!therapistIds.empty() && !(p.therapist && p.therapist->id && therapistIds.count(*p.therapist->id)))
            continue;
        if (byNext && !(p.nextAppointment && p.nextAppointment->start > now)) continue;
        hits.push_back(i);
    }
    // Stores the word matches before the other conditions, so a later call may change the
    // birthday, therapist or appointment filter and still reuse them.
    if (memo && prepared) {
        memo->texts = texts;
        memo->words.clear();
        for (const SearchWord& w : words) memo->words.push_back(w.text);
        memo->matching = std::move(matching);
    }
    std::vector<PatientWithDetails> out;
    out.reserve(hits.size());
    for (std::size_t i : hits) out.push_back(patients[i]);
    return out;
}

}  // namespace halvex
