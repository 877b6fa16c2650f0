/*
 * Prepares patient data for searching and filters patient lists with it. Query and patient texts
 * go through the same folding, so "Müller" and "mueller" meet. patientSearchTexts builds the
 * folded texts of a patient, and applyPatientFilter uses a prepared list of them or builds them as
 * it goes. Its conditions are joined by "and", and the hits keep the order of the input. The name
 * keys for finding duplicates use the same folding.
 */
#include "utils/patient_utils.h"

#include "core/clock.h"

#include <QRegularExpression>

#include <array>

namespace halvex {

namespace {

// The first code point of a text, upper-cased on its own (a surrogate pair stays whole).
QString firstUpper(const QString& text) {
    if (text.isEmpty()) return {};
    // The size check keeps at(1) in range when a text ends in half a surrogate pair; that half is
    // then taken alone.
    const char32_t c = text.at(0).isHighSurrogate() && text.size() > 1
                           ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                           : char32_t(text.at(0).unicode());
    // The temporary array lives until the end of the full expression, so the pointer is valid
    // throughout the call.
    return QString::fromUcs4(std::array{QChar::toUpper(c)}.data(), 1);
}

}  // namespace

QString normalizeForSearch(const QString& text) {
    QString s = text.toLower();
    // Lower-casing came first, so these four replacements cover the capital umlauts too.
    s.replace(u'ä', u"ae"_qs).replace(u'ö', u"oe"_qs).replace(u'ü', u"ue"_qs).replace(u'ß', u"ss"_qs);
    return s;
}

QStringList duplicateNameKeys(const Patient& patient) {
    QStringList keys;
    const auto add = [&](const QString& first, const QString& last) {
        // The bar keeps the parts apart: "Anna" "Lena" and "Annal" "Ena" would otherwise share a
        // key.
        const QString key = normalizeForSearch(first.trimmed()) + u'|' + normalizeForSearch(last.trimmed());
        if (!keys.contains(key)) keys << key;
    };
    add(patient.firstName, patient.lastName);
    for (const PreviousName& n : patient.previousNamesList()) add(n.firstName, n.lastName);
    return keys;
}

QString patientInitials(const QString& firstName, const QString& lastName) {
    return firstUpper(firstName) + firstUpper(lastName);
}

// Keeps ASCII digits only: "+49 (30) 12-3" becomes "4930123".
QString digitsOnly(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c >= u'0' && c <= u'9') out.append(c);
    return out;
}

bool isBirthdayOnDay(const QDate& birthDate, const QDate& day) {
    if (!birthDate.isValid() || !day.isValid()) return false;
    if (birthDate.month() == day.month() && birthDate.day() == day.day()) return true;
    const int y = day.year();
    // 1900 is no leap year and 2000 is one. In a common year such as 2023, someone born on 29
    // February has their birthday on the 28th.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return birthDate.month() == 2 && birthDate.day() == 29 && day.month() == 2 && day.day() == 28 && !leap;
}

namespace {

// Between the texts of one patient: a control character no typed word holds, so no word matches across
// two texts.
constexpr QChar kSeparator = u'\u0001';

}  // namespace

PatientSearchTexts patientSearchTexts(const Patient& p) {
    QString hay;
    // The separator follows empty texts too, so a missing value cannot join its neighbours.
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
    // The bare digits let a search ignore how the number was written; they are also returned
    // separately for the digit comparison in the filter.
    const QString digits = digitsOnly(phone);
    add(digits);
    if (p.previousNames && !p.previousNames->isEmpty())
        for (const PreviousName& n : p.previousNamesList())
            add(normalizeForSearch(QString(n.firstName + u' ' + n.lastName).trimmed()));
    return {std::move(hay), digits};
}

// The result has the same order and length as the input, because applyPatientFilter pairs both by
// index.
std::vector<PatientSearchTexts> patientSearchTexts(const std::vector<PatientWithDetails>& patients) {
    std::vector<PatientSearchTexts> out;
    out.reserve(patients.size());
    for (const PatientWithDetails& p : patients) out.push_back(patientSearchTexts(p.patient));
    return out;
}

std::vector<PatientWithDetails> applyPatientFilter(const std::vector<PatientWithDetails>& patients, const QString& text,
                                                   std::optional<bool> birthday, std::optional<bool> hasNextAppointment,
                                                   const std::set<qint64>& therapistIds,
                                                   const std::vector<PatientSearchTexts>* texts) {
    // Read once, so all patients are measured against the same instant and day.
    const Timestamp now = Clock::now();
    const QDate today = now.toLocal().date();
    // An explicit false sets no condition, just like an absent value; it does not select the
    // patients without a birthday.
    const bool byBirthday = birthday.value_or(false);
    const bool byNext = hasNextAppointment.value_or(false);

    struct Token {
        QString text;
        // Shorter runs are dropped, so the 5 in "5a" does not match every phone number containing
        // a 5.
        QString digits;  // empty unless at least three
    };
    std::vector<Token> tokens;
    if (!text.trimmed().isEmpty()) {
        for (const QString& t : normalizeForSearch(text).split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts)) {
            QString d = digitsOnly(t);
            tokens.push_back({t, d.size() >= 3 ? std::move(d) : QString()});
        }
    }

    // The positions first, then one allocation for the copies.
    std::vector<std::size_t> hits;
    for (std::size_t i = 0; i < patients.size(); ++i) {
        const PatientWithDetails& p = patients[i];
        if (byBirthday && !(p.patient.birthDate && isBirthdayOnDay(p.patient.birthDate->toLocal().date(), today)))
            continue;
        // An empty set means no restriction. Otherwise a patient without a therapist, or whose
        // therapist has no id, drops out.
        if (!therapistIds.empty() && !(p.therapist && p.therapist->id && therapistIds.count(*p.therapist->id)))
            continue;
        // The start must lie strictly after now, so an appointment already running does not count.
        if (byNext && !(p.nextAppointment && p.nextAppointment->start > now)) continue;
        if (!tokens.empty()) {
            // Holds texts built on the spot for as long as s refers to them. Both branches below
            // are lvalues, so a prepared entry is used without copying. A list that is too short
            // falls back to building.
            PatientSearchTexts own;
            const PatientSearchTexts& s =
                texts && i < texts->size() ? (*texts)[i] : (own = patientSearchTexts(p.patient));
            bool all = true;
            // Every token must be found, but each may match a different text: "anna 0171" can hit
            // name and phone. "0171/234" is also tried as "0171234" against the phone's digits.
            for (const Token& t : tokens) {
                if (s.haystack.contains(t.text)) continue;
                if (!t.digits.isEmpty() && s.phoneDigits.contains(t.digits)) continue;
                all = false;
                break;
            }
            if (!all) continue;
        }
        hits.push_back(i);
    }
    std::vector<PatientWithDetails> out;
    out.reserve(hits.size());
    for (std::size_t i : hits) out.push_back(patients[i]);
    return out;
}

}  // namespace halvex
