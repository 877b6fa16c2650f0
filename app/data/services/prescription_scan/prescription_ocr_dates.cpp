/*
 * Reads dates, insurer, form type and insurance type from a recognised page and rates how much the
 * page looks like a prescription. The functions work on an OcrDocument, using its single lines,
 * its full text or its normalised text, and give an empty optional where nothing fits. Order
 * decides throughout: the first matching label, list entry or form check wins. The detected form
 * type feeds the insurance type, and the number of matched keywords feeds the score. Patterns and
 * word lists are function-local statics, built on first use and then kept.
 */
#include "data/billing/treatment_rules.h"
#include "data/services/prescription_scan/prescription_ocr_rules.h"
#include "utils/german_date_parsing.h"

#include <cmath>

namespace halvex::prescription_ocr {

// Sorts each date found by the label around it and keeps the first acceptable one per kind. Dates
// without a known label are collected and used at the end, as a fallback for a missing issue date.
PrescriptionDates extractDates(const OcrDocument& doc, const QDateTime& now) {
    // "geb" needs a full stop, "urt", "oren" or a word end after it, so "angeben" is no birth
    // label.
    static const auto birthLabel = rx(uR"(geb(?:\.|urt|oren|\b))"_qs);
    static const auto issueLabel = rx(uR"(datum|ausgestellt|ausstellung|verordnet am|vom\b)"_qs);
    const QDate today = now.date();
    // Counts from the first of the month because the same day may not exist a year earlier: for 29
    // February 2024 this gives 1 February 2023 plus 28 days, which is 1 March 2023, where building
    // 29 February 2023 directly would give an invalid date.
    const QDate yearAgo = QDate(today.year() - 1, today.month(), 1).addDays(today.day() - 1);
    PrescriptionDates out;
    std::vector<QDate> unlabelled;
    for (int i = 0; i < doc.size(); ++i)
        for (const GermanDateMatch& match : findGermanDates(doc.lines()[i].text, today.year())) {
            const QString context = doc.labelContextFor(i, match.start);
            // Birth and accident have to be tested before the issue label, since "geburtsdatum"
            // and "unfalldatum" both contain "datum".
            if (hasMatch(birthLabel, context)) {
                // A birth-labelled date outside the range is dropped and not added to the
                // unlabelled ones, otherwise it could come back as the issue date. The field stays
                // empty, so a later labelled date can still fill it.
                if (!out.birthDate && match.date.year() >= 1915 && match.date <= yearAgo) out.birthDate = match.date;
            } else if (context.contains(u"unfall"_qs)) {
                if (!out.accidentDate) out.accidentDate = match.date;
            } else if (hasMatch(issueLabel, context)) {
                if (!out.issueDate) out.issueDate = match.date;
            } else {
                unlabelled.push_back(match.date);
            }
        }
    const QDate tomorrow = today.addDays(1);
    // Applies to unlabelled dates alone; a date with an issue label is kept even if it lies
    // further ahead.
    std::erase_if(unlabelled, [&](QDate d) { return d > tomorrow; });
    if (!out.issueDate && !unlabelled.empty()) {
        // After sorting, the latest date is the issue date and the earliest a candidate for the
        // birth date. The candidate counts only beside a recent issue date: with today in 2026
        // that date must be later than 1 January 2021.
        std::sort(unlabelled.begin(), unlabelled.end());
        out.issueDate = unlabelled.back();
        if (!out.birthDate && unlabelled.size() >= 2 && unlabelled.back() > QDate(today.year() - 5, 1, 1) &&
            isPlausibleBirthDate(unlabelled.front(), 15, now))
            out.birthDate = unlabelled.front();
    }
    return out;
}

// Trims blanks and punctuation from a label's value and accepts it if it can be a name. Words such
// as "privat" are refused when they make up the whole value, since they state a kind of cover and
// not an insurer.
std::optional<QString> cleanInsurer(const QString& text) {
    static const QStringList noInsurer = {u"privat"_qs, u"privatpatient"_qs, u"privat versichert"_qs, u"selbstzahler"_qs,
                                          u"beihilfe"_qs, u"unbekannt"_qs, u"gesetzlich"_qs};
    static const auto edges = rx(uR"(^[ .,:;|_\-]+|[ .,:;|_\-]+$)"_qs);
    // One letter plus 2 to 39 further characters, so a name has 3 to 40. Digits are not in the
    // set.
    static const auto name = rx(uR"(^[A-Za-zÄÖÜäöüß][A-Za-zÄÖÜäöüß .\-+&]{2,39}$)"_qs);
    const QString s = without(text.simplified(), edges);
    if (s.isEmpty() || noInsurer.contains(normalizeForMatch(s)) || countRealDigits(s) > 0 || s.size() > 40 ||
        !hasMatch(name, s))
        return std::nullopt;
    return s;
}

// Tries three sources from strong to weak: a known name anywhere in the text, then a value in the
// same line as a label, then the values the document assigns to a label. A value that cleanInsurer
// refuses does not end the search.
std::optional<QString> extractInsuranceCompany(const OcrDocument& doc) {
    // The order is the precedence. A longer name has to stand before a shorter one it contains, as
    // "Techniker Krankenkasse" before "Techniker", or the shorter one would win.
    static const QStringList known = {
        u"Debeka"_qs, u"DKV"_qs, u"SDK"_qs, u"Hallesche"_qs, u"Barmenia"_qs, u"ARAG"_qs, u"Gothaer"_qs, u"Signal Iduna"_qs,
        u"Allianz"_qs, u"Continentale"_qs, u"AXA"_qs, u"Concordia"_qs, u"Universa"_qs, u"Nürnberger"_qs,
        u"Münchener Verein"_qs, u"Mecklenburgische"_qs, u"Alte Oldenburger"_qs, u"Landeskrankenhilfe"_qs,
        u"Württembergische"_qs, u"Generali"_qs, u"Ergo"_qs, u"Envivas"_qs, u"Provinzial"_qs, u"Süddeutsche"_qs,
        u"Central"_qs, u"R+V"_qs, u"HUK"_qs, u"PBeaKK"_qs, u"Postbeamtenkrankenkasse"_qs,
        u"Bayerische Beamtenkrankenkasse"_qs, u"Inter"_qs, u"Deutsche Beamtenversicherung"_qs, u"Barmer"_qs,
        u"Techniker Krankenkasse"_qs, u"Techniker"_qs, u"AOK"_qs, u"DAK"_qs, u"IKK"_qs, u"BKK"_qs, u"KKH"_qs,
        u"Knappschaft"_qs};
    // Runs parallel to the list above, entry k for entry k. Escaping is needed for the plus in
    // "R+V", and the letter checks on both sides keep "Inter" from matching in "Internist".
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> out;
        for (const QString& n : known)
            out.push_back(rx(u"(?<![A-Za-zÄÖÜäöüß])"_qs + QRegularExpression::escape(n) + u"(?![A-Za-zÄÖÜäöüß])"_qs, true));
        return out;
    }();
    // Labels are taken whole (atomic): a bare "Krankenkasse bzw. Kostenträger" must not give its own
    // last words as the value.
    static const auto labelled =
        rx(uR"((?>(?:krankenkasse|kostentr[äa]ger|versicherung)\s*(?:bzw\.?\s*kostentr[äa]ger)?)\s*[:\-]?\s*(.{2,40}))"_qs,
           true);
    static const auto label = rx(uR"((?>(?:krankenkasse|kostentr[äa]ger)\s*(?:bzw\.?\s*kostentr[äa]ger)?))"_qs, true);
    // Returns the spelling of the list, not that of the page.
    for (size_t k = 0; k < known.size(); ++k)
        if (hasMatch(patterns[k], doc.text())) return known[qsizetype(k)];
    for (const OcrLine& line : doc.lines())
        if (const auto m = labelled.match(line.text); m.hasMatch())
            if (auto name = cleanInsurer(m.captured(1))) return name;
    for (const QString& candidate : doc.valuesForLabel(label))
        if (auto name = cleanInsurer(candidate)) return name;
    return std::nullopt;
}

// The checks run from special to general. A dental form also contains "heilmittelverordnung", so
// it must be recognised before the statutory check, and "privat" comes last because the word can
// appear on other forms too.
std::optional<QString> detectFormType(const OcrDocument& doc) {
    static const auto bgForm = rx(uR"(\bf\s?2400\b)"_qs);
    static const auto insuredNumber = rx(uR"(versicherten[\s.\-]*(?:nr|nummer))"_qs);
    // The letter check before "rp." keeps "Grp." from counting as a private prescription.
    static const auto rp = rx(uR"((?<![a-z])rp\.)"_qs);
    const QString& t = doc.normalizedText();
    const auto any = [&](std::initializer_list<const char16_t*> words) {
        return std::any_of(words.begin(), words.end(), [&](const char16_t* w) { return t.contains(QStringView(w)); });
    };
    if (any({u"blankoverordnung", u"blanko-vo"})) return u"statutory_blanko"_qs;
    if (any({u"entlassmanagement", u"entlassverordnung"})) return u"discharge_management"_qs;
    if (any({u"zahnaerztlich", u"zahnarzt", u"kieferorthopaed"})) return u"dentist"_qs;
    if (any({u"berufsgenossenschaft", u"unfallversicherungstraeger", u"durchgangsarzt", u"arbeitsunfall", u"unfalltag"}) ||
        hasMatch(bgForm, t))
        return u"professional_association"_qs;
    if (any({u"truppenaerztlich", u"bundeswehr", u"freie heilfuersorge"})) return u"other"_qs;
    if (any({u"heilmittelverordnung", u"heilmittel-verordnung", u"muster 13", u"krankenkasse bzw"}) ||
        hasMatch(insuredNumber, t) || t.contains(u"diagnosegruppe"_qs))
        return u"statutory"_qs;
    if (any({u"privatrezept", u"privatverordnung", u"privat", u"beihilfe"}) || hasMatch(rp, t)) return u"private"_qs;
    return std::nullopt;
}

// A form type that settles the question outranks the wording of the page. With "other" or no form
// type the text decides, and "privat" is looked for before "gesetzlich".
std::optional<QString> detectInsuranceType(const OcrDocument& doc, const std::optional<QString>& formType) {
    static const QStringList statutory = {u"statutory"_qs, u"statutory_blanko"_qs, u"discharge_management"_qs, u"dentist"_qs,
                                          u"professional_association"_qs};
    if (formType && statutory.contains(*formType)) return u"Gesetzlich"_qs;
    if (formType == u"private"_qs) return u"Privat"_qs;
    if (doc.normalizedText().contains(u"privat"_qs)) return u"Privat"_qs;
    if (doc.normalizedText().contains(u"gesetzlich"_qs)) return u"Gesetzlich"_qs;
    return std::nullopt;
}

// Gives each keyword at most once, in list order, however often it occurs.
QStringList matchKeywords(const QString& normalizedText) {
    static const QStringList keywords = {
        u"heilmittel"_qs, u"verordnung"_qs, u"rezept"_qs, u"diagnose"_qs, u"krankenkasse"_qs, u"kostentraeger"_qs,
        u"versicherten"_qs, u"vorname"_qs, u"geb"_qs, u"geboren"_qs, u"arzt"_qs, u"praxis"_qs, u"physiotherapie"_qs,
        u"krankengymnastik"_qs, u"manuelle"_qs, u"therapie"_qs, u"behandlung"_qs, u"einheiten"_qs, u"hausbesuch"_qs,
        u"privat"_qs, u"berufsgenossenschaft"_qs, u"unfall"_qs, u"icd"_qs, u"diagnosegruppe"_qs, u"leitsymptomatik"_qs,
        u"therapiefrequenz"_qs, u"betriebsstaetten"_qs, u"patient"_qs, u"zuzahlung"_qs, u"unterschrift"_qs,
        u"stempel"_qs, u"kasse"_qs};
    static const std::vector<QRegularExpression> shortWords = [] {
        std::vector<QRegularExpression> out;
        for (const QString& k : keywords) out.push_back(rx(u"(?<![a-z0-9])"_qs + k + u"(?![a-z0-9])"_qs));
        return out;
    }();
    QStringList out;
    for (qsizetype k = 0; k < keywords.size(); ++k) {
        // Keywords of up to four characters (geb, arzt, icd) must stand alone, because they turn
        // up inside unrelated words. Digits count as part of a word here, so "icd-10" matches and
        // "icd10" does not.
        const bool found = keywords[k].size() > 4 ? normalizedText.contains(keywords[k])
                                                  : hasMatch(shortWords[size_t(k)], normalizedText);
        if (found) out << keywords[k];
    }
    return out;
}

// Example "Krankengymnastik 6" with one keyword and a treatment: 2 for the keyword, 16 letters of
// 17 characters give 9, one single-character token of two takes off 10, the treatment adds 3,
// total 4.
int score(const OcrDocument& doc, bool issueDate, bool treatments, bool nameOrBirthDate, int keywordCount) {
    static const auto space = rx(uR"(\s)"_qs);
    static const auto spaces = rx(uR"(\s+)"_qs);
    static const auto letter = rx(u"[A-Za-zÄÖÜäöüß]"_qs);
    const QString dense = without(doc.text(), space);
    qsizetype letters = 0;
    for (auto it = letter.globalMatch(dense); it.hasNext(); it.next()) ++letters;
    // The check for empty text avoids a division by zero, here and for the tokens below.
    const double letterShare = dense.isEmpty() ? 0 : double(letters) / double(dense.size());
    const QStringList tokens = doc.text().split(spaces, Qt::SkipEmptyParts);
    const auto single = std::count_if(tokens.begin(), tokens.end(), [](const QString& t) { return t.size() == 1; });
    const double fragmentShare = tokens.isEmpty() ? 0 : double(single) / double(tokens.size());
    int total = 2 * keywordCount + int(std::round(10 * letterShare)) - int(std::round(20 * fragmentShare));
    total += (issueDate ? 3 : 0) + (treatments ? 3 : 0) + (nameOrBirthDate ? 3 : 0);
    // Many stray single characters can push the sum below zero, so it is floored at 0.
    return std::max(total, 0);
}

}  // namespace halvex::prescription_ocr
