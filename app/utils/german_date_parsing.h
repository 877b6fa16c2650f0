#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// One date found in a text: where its match begins (UTF-16 position) and the match as it stands.
struct GermanDateMatch {
    QDate date;
    qsizetype start = 0;
    QString matchedText;
    // "GermanDateMatch(<matched text> → dd.MM.yyyy)".
    QString describe() const;
};

// Blanks removed and the letters recognition takes for digits written as those digits (O, o, Q → 0;
// I, l, |, !, i → 1; S, s → 5; B → 8; Z, z → 2).
QString normalizeOcrDigits(const QString& text);
// The ASCII digits in the text.
int countRealDigits(const QString& text);
// Day, month and year texts of a match (OCR letters allowed): two-digit years pivot on the reference year,
// only 1900–2035 and dates that exist.
std::optional<QDate> buildGermanDate(const QString& day, const QString& month, const QString& year, int referenceYear);
// German dates (day first, separated by ".", "," or "/") and ISO dates in the text, by position.
std::vector<GermanDateMatch> findGermanDates(const QString& text, int referenceYear);
// From 1915 on and at least minimumAge years before now (anniversaries in a year without 29 February fall on
// 1 March).
bool isPlausibleBirthDate(QDate date, int minimumAge, const QDateTime& now);
// "dd.MM.yyyy".
QString formatGermanDate(QDate date);

}  // namespace halvex
