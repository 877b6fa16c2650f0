/*
 * Finds dates in recognised text and turns them into QDate values. findGermanDates scans once per
 * notation and hands the captured parts to buildGermanDate, which repairs misread digits,
 * completes short years and refuses what is no real date. The reference year is passed in, so
 * nothing here reads the clock.
 */
#include "utils/german_date_parsing.h"

#include <QRegularExpression>

#include <algorithm>

namespace halvex {

namespace {

QChar ocrDigitFor(QChar c) {
    switch (c.unicode()) {
    case u'O': case u'o': case u'Q': return u'0';
    case u'I': case u'l': case u'|': case u'!': case u'i': return u'1';
    case u'S': case u's': return u'5';
    case u'B': return u'8';
    case u'Z': case u'z': return u'2';
    default: return c;
    }
}

// The characters are checked first because toInt alone would accept a sign or surrounding blanks.
// A number too large for int also gives nullopt.
std::optional<int> decimal(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9') return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// The date of year, month and day with days past the month's end running on into the next month.
QDate normalizedDate(int year, int month, int day) { return QDate(year, month, 1).addDays(day - 1); }

}  // namespace

QString GermanDateMatch::describe() const {
    return u"GermanDateMatch("_qs + matchedText + u" → "_qs + formatGermanDate(date) + u")"_qs;
}

QString normalizeOcrDigits(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c != u' ') out.append(ocrDigitFor(c));
    return out;
}

int countRealDigits(const QString& text) {
    return int(std::count_if(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }));
}

std::optional<QDate> buildGermanDate(const QString& dayText, const QString& monthText, const QString& yearText,
                                     int referenceYear) {
    // Characters without a digit reading stay as they are, so decimal() then refuses the part.
    const QString yearDigits = normalizeOcrDigits(yearText);
    const std::optional<int> day = decimal(normalizeOcrDigits(dayText));
    const std::optional<int> month = decimal(normalizeOcrDigits(monthText));
    std::optional<int> year = decimal(yearDigits);
    if (!day || !month || !year) return std::nullopt;
    // Short years may lie at most one year past the reference: with 2026 the limit is 27, so 27
    // becomes 2027 and 28 becomes 1928. The value test also catches "0024", which is 24 despite
    // its four digits.
    if (yearDigits.size() < 3 || *year < 100) *year += *year > referenceYear % 100 + 1 ? 1900 : 2000;
    if (*year < 1900 || *year > 2035 || *month < 1 || *month > 12 || *day < 1 || *day > 31) return std::nullopt;
    if (!QDate::isValid(*year, *month, *day)) return std::nullopt;
    return QDate(*year, *month, *day);
}

std::vector<GermanDateMatch> findGermanDates(const QString& text, int referenceYear) {
    // The lookbehind keeps a match from starting inside a word or number, and the lookahead keeps
    // a longer digit run from being cut to a year. Fewer letters are allowed here than
    // normalizeOcrDigits can repair: S, B and Z do not match.
    static const QRegularExpression german(
        uR"((?<![0-9A-Za-z])([0-9OoIl|]{1,2})\s?[.,/]\s?([0-9OoIl|]{1,2})\s?[.,/]\s?([0-9OoIl|]{2,4})(?![0-9]))"_qs);
    static const QRegularExpression iso(uR"((?<![0-9])([0-9]{4})-([0-9]{2})-([0-9]{2})(?![0-9]))"_qs);
    std::vector<GermanDateMatch> out;
    for (auto it = german.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Letters alone could satisfy the pattern, so three genuine digits are required before a
        // match counts.
        if (countRealDigits(m.captured(0)) < 3) continue;
        if (const auto date = buildGermanDate(m.captured(1), m.captured(2), m.captured(3), referenceYear))
            out.push_back({*date, m.capturedStart(0), m.captured(0)});
    }
    for (auto it = iso.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // ISO captures run year, month, day, hence the reversed arguments.
        if (const auto date = buildGermanDate(m.captured(3), m.captured(2), m.captured(1), referenceYear))
            out.push_back({*date, m.capturedStart(0), m.captured(0)});
    }
    // ISO matches were appended after all German ones; sorting restores the order of the text.
    std::stable_sort(out.begin(), out.end(), [](const GermanDateMatch& a, const GermanDateMatch& b) { return a.start < b.start; });
    return out;
}

bool isPlausibleBirthDate(QDate date, int minimumAge, const QDateTime& now) {
    if (date.year() < 1915) return false;
    const QDate today = now.date();
    // The latest allowed birth date is inclusive. For 29 February 2024 and 15 years, 1 February
    // 2009 plus 28 days gives 1 March 2009. An invalid date has year 0 and is already refused
    // above.
    return date <= normalizedDate(today.year() - minimumAge, today.month(), today.day());
}

QString formatGermanDate(QDate date) {
    return u"%1.%2.%3"_qs.arg(date.day(), 2, 10, QChar(u'0')).arg(date.month(), 2, 10, QChar(u'0')).arg(date.year());
}

}  // namespace halvex
