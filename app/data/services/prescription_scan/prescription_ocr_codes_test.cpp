/*
 * Table-driven tests that pin how recognised prescription text becomes codes, numbers, treatments
 * and a diagnosis, and what a whole page yields. The first tests and the treatment name test call
 * the prescription_ocr helpers directly; the others build positioned lines with ocrLine or
 * ocrColumn, run the parser through the test support helpers and compare the resulting fields. The
 * tests share no mutable state, so they can run in any order. The last two cover the extremes: an
 * empty recognition and a complete statutory form.
 */
#include "data/services/prescription_scan/prescription_ocr_rules.h"

#include "test_support/ocr_parse_cases.h"
#include "test_support/statutory_prescription.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::ocrColumn;
using test::ocrLine;
using test::expectOcrFields;

// Look-alike letters turn into digits only where the token already holds enough real ones. "12O"
// has two and becomes "120", while "2O" has one and stays as it is, so ordinary words and units
// are not turned into numbers. "B12" shows the price of the rule: it becomes "812", so a token
// that may start with a real letter must not go through this repair whole.
TEST(PrescriptionOcrCodes, RepairsTokensThatAreMostlyDigits) {
    const std::vector<std::pair<QString, QString>> cases = {
        {u"1O1"_qs, u"101"_qs}, {u"12O"_qs, u"120"_qs}, {u"2O"_qs, u"2O"_qs},     {u"Str5"_qs, u"Str5"_qs},
        {u"Ol"_qs, u"Ol"_qs},   {u"--"_qs, u"--"_qs},   {u"79O98"_qs, u"79098"_qs}, {u"(0761)"_qs, u"(0761)"_qs},
        {u"1S:"_qs, u"1S:"_qs},  // one real digit
        {u"B12"_qs, u"812"_qs},
    };
    for (const auto& [token, repaired] : cases) EXPECT_EQ(prescription_ocr::repairDigitToken(token), repaired) << token.toStdString();
    // The line version works token by token and keeps the double space. "Freib0rg" has a single
    // real digit and therefore survives unchanged.
    EXPECT_EQ(prescription_ocr::repairDigitTokens(u"79O98  Freib0rg"_qs), u"79098  Freib0rg"_qs);
}

// Neighbouring tokens are joined until they give exactly n digits; a longer run is no match rather
// than being cut down, so ten digits never pass as a nine-digit number.
TEST(PrescriptionOcrCodes, FindsADigitGroupOverAtMostFourTokens) {
    struct Case {
        QString text;
        int n;
        std::optional<QString> group;
    };
    // Worked example: in "1 12 34 56 789" the first start gives 1+2+2+2 = 7 digits after four
    // tokens and fails, the second gives 2+2+2+3 = 9 and wins. In "l23 4S6 7B9" each token has two
    // real digits, so the repair runs before the digits are counted. A hyphen inside a token rules
    // that token out.
    const std::vector<Case> cases = {
        {u"123 456 789"_qs, 9, u"123456789"_qs},
        {u"12345 6789"_qs, 9, u"123456789"_qs},
        {u"1234567890"_qs, 10, u"1234567890"_qs},
        {u"1234567890"_qs, 9, std::nullopt},
        {u"12345-6789"_qs, 9, std::nullopt},
        {u"Nr. 123 456 789"_qs, 9, u"123456789"_qs},
        {u"12 34 56 78 9"_qs, 9, std::nullopt},  // five tokens
        {u"1 12 34 56 789"_qs, 9, u"123456789"_qs},  // the second start
        {u"l23 4S6 7B9"_qs, 9, u"123456789"_qs},
        {QString(), 9, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(prescription_ocr::findDigitGroup(c.text, c.n), c.group) << c.text.toStdString();
}

// A nullptr expectation means that no value may be read, so these rows guard against false hits as
// much as against misses.
TEST(PrescriptionOcrCodes, ReadsThePracticeAndDoctorNumbersTheInsuranceNumberAndTheCaseNumber) {
    // Places the value directly under its label: same left edge and width, 0.03 further down. That
    // is close enough for the parser to treat it as the label's value.
    const auto below = [](const QString& label, const QString& value) {
        return std::vector<OcrLine>{ocrLine(label, 0.1, 0.1, 0.2), ocrLine(value, 0.1, 0.13, 0.2)};
    };
    // An inline value that does not fit is no dead end: "LANR 12 34" has four digits, so the
    // search goes on to the line below. "Planring" contains the letters "lanr", which must not
    // count as a label. For the insurance number the leading letter is kept and put in upper case
    // while the rest is repaired, so "b1234567O9" gives "B123456709". The case number loses its
    // trailing " -" but keeps inner blanks, slashes and hyphens.
    expectOcrFields({
        {"BSNR in threes", ocrColumn({u"Betriebsstätten-Nr. 123 456 789"_qs}), "doctor_bsnr", "123456789"},
        {"BSNR five and four", ocrColumn({u"BSNR: 12345 6789"_qs}), "doctor_bsnr", "123456789"},
        {"BSNR of ten digits", ocrColumn({u"Betriebsstättennummer 1234567890"_qs}), "doctor_bsnr", nullptr},
        {"BSNR joined by a hyphen", below(u"Betriebsstätten-Nr."_qs, u"12345-6789"_qs), "doctor_bsnr", nullptr},
        {"LANR with an OCR letter", ocrColumn({u"Arzt-Nr. 98765432l"_qs}), "doctor_lanr", "987654321"},
        {"LANR from the line below after a short inline value", below(u"LANR 12 34"_qs, u"987 654 321"_qs), "doctor_lanr",
         "987654321"},
        {"no LANR inside a word", ocrColumn({u"Planring 123456789"_qs}), "doctor_lanr", nullptr},
        {"card number in threes", ocrColumn({u"Versichertennummer A 123 456 789"_qs}), "insurance_number", "A123456789"},
        {"card number in lower case with OCR letters", ocrColumn({u"Versicherten-Nr.: b1234567O9"_qs}), "insurance_number",
         "B123456709"},
        {"a letter and eight digits", ocrColumn({u"Versicherten-Nr.: A12345678"_qs}), "insurance_number", nullptr},
        {"ten digits", ocrColumn({u"Versichertennummer 1234567890"_qs}), "insurance_number", "1234567890"},
        {"card number below the label", below(u"Versicherten-Nr."_qs, u"K 987654321"_qs), "insurance_number", "K987654321"},
        {"case number", ocrColumn({u"Aktenzeichen: 2024/12345 -"_qs}), "case_number", "2024/12345"},
        {"case number after Az.", ocrColumn({u"Az.: UV 17-3"_qs}), "case_number", "UV 17-3"},
        {"case number without a digit", ocrColumn({u"Az.: ABC"_qs}), "case_number", nullptr},
        {"case number too short", ocrColumn({u"Az: 12"_qs}), "case_number", nullptr},
    });
}

// Covers the short codes, where one misread character would still look valid; hence the many rows
// that expect nothing.
TEST(PrescriptionOcrCodes, ReadsIcdCodesTheIndicationKeyFrequencyAndUrgency) {
    // Starts at 0.2 so that there is room for a separate tick at 0.15 on the same height.
    const OcrLine urgentLine = ocrLine(u"dringlicher Behandlungsbedarf"_qs, 0.2, 0.5);
    // Upper case matters for an indication key without a label: "EX1" is taken anywhere, "ex1" is
    // not, whereas after a label "ws2" is accepted and raised to "WS2". The frequency tries a
    // range first and a single count second. "0-2x" is an invalid range, but its "2x" still gives
    // 2 for both ends; "3-2 pro Woche" has no "x" to fall back on and gives nothing. A tick beside
    // the line has to be a single X, so "XX" is refused.
    expectOcrFields({
        {"codes once each, certainty letters dropped", ocrColumn({u"ICD-10-Code: M54.5 G, M54.5, S83.2"_qs}), "icd10_code",
         "M54.5, S83.2"},
        {"U codes are never taken", ocrColumn({u"ICD10: U07.1"_qs}), "icd10_code", nullptr},
        {"lower case", ocrColumn({u"ICD 10: m17.1"_qs}), "icd10_code", "M17.1"},
        {"the first candidate with a code", {ocrLine(u"ICD-10"_qs, 0.1, 0.1, 0.1), ocrLine(u"M51.2 Z"_qs, 0.1, 0.13, 0.1)},
         "icd10_code", "M51.2"},
        {"indication key after its label", ocrColumn({u"Diagnosegruppe: ws2"_qs}), "indication_key", "WS2"},
        {"the first known key in the value", ocrColumn({u"Indikationsschlüssel XY EX3a"_qs}), "indication_key", "EX3"},
        {"a key standing alone anywhere", ocrColumn({u"KG 6x EX1"_qs}), "indication_key", "EX1"},
        {"a lower-case key without label", ocrColumn({u"siehe ex1"_qs}), "indication_key", nullptr},
        {"frequency range", ocrColumn({u"Therapiefrequenz 2-3x pro Woche"_qs}), "frequency_per_week_max", 3},
        {"frequency range min", ocrColumn({u"Therapiefrequenz 2-3x pro Woche"_qs}), "frequency_per_week_min", 2},
        {"a range in words", ocrColumn({u"1 bis 2 mal wöchentlich"_qs}), "frequency_per_week_max", 2},
        {"a falling range", ocrColumn({u"3-2 pro Woche"_qs}), "frequency_per_week_min", nullptr},
        {"more than seven", ocrColumn({u"8x pro Woche"_qs}), "frequency_per_week_min", nullptr},
        {"a range from 0 falls through to the single count", ocrColumn({u"0-2x pro Woche"_qs}), "frequency_per_week_min", 2},
        {"single count", ocrColumn({u"2 x wöchentlich"_qs}), "frequency_per_week_max", 2},
        {"bracketed x", ocrColumn({u"dringlicher Behandlungsbedarf [ x ]"_qs}), "urgent", true},
        {"lone X in the line", ocrColumn({u"Dringlich X"_qs}), "urgent", true},
        {"tick left of the line", {urgentLine, ocrLine(u"X"_qs, 0.15, 0.5, 0.02)}, "urgent", true},
        {"no tick", {urgentLine}, "urgent", nullptr},
        {"two Xs left of the line", {urgentLine, ocrLine(u"XX"_qs, 0.15, 0.5, 0.02)}, "urgent", nullptr},
    });
}

// Treatments are merged by short name with the largest count kept, and the number of appointments
// is the largest count over all treatments, not their sum: 6 of MT and 10 of KG give 10.
TEST(PrescriptionOcrCodes, ReadsTreatmentsCountFirstAndCountLastWithTheLargestCount) {
    struct Case {
        const char* name;
        QStringList lines;
        Json treatments;
        Json appointments;
    };
    // Builds the treatment entry that several rows expect, differing in its count alone.
    const auto kg = [](int n) { return Json{{"short_name", "KG"}, {"count", n}}; };
    // In "6×Lymphdrainage 45" the 45 belongs to the name and gives "MLD-45", so it must not be
    // read as a count. Both unit rows follow from the digit repair: "1O" has one real digit, stays
    // unrepaired and is read as 1, while "1O2" becomes 102, which lies above the accepted range
    // and gives nothing.
    const std::vector<Case> cases = {
        {"count first, then a smaller count last", {u"10 x Krankengymnastik"_qs, u"Krankengymnastik: 6"_qs}, Json::array({kg(10)}), 10},
        {"two in one line, in order", {u"Heilmittel: Manuelle Therapie 6, KG 10 Einheiten"_qs},
         Json::array({Json{{"short_name", "MT"}, {"count", 6}}, kg(10)}), 10},
        {"× and mal", {u"6×Lymphdrainage 45"_qs, u"Bindegewebsmassage 3mal"_qs},
         Json::array({Json{{"short_name", "MLD-45"}, {"count", 6}}, Json{{"short_name", "BGM"}, {"count", 3}}}), 6},
        {"counts 0 and 101 are ignored", {u"0 x Krankengymnastik"_qs, u"Krankengymnastik: 101"_qs}, nullptr, nullptr},
        {"units without treatments", {u"Behandlungseinheiten: 12"_qs}, nullptr, 12},
        {"a unit count of one real digit is not repaired", {u"Behandlungseinheiten: 1O"_qs}, nullptr, 1},
        {"a repaired unit count", {u"Anzahl der Behandlungen: 1O2"_qs}, nullptr, nullptr},  // 102
        {"units after Verordnungsmenge", {u"Verordnungsmenge 2O"_qs}, nullptr, 2},
        {"a street is no treatment", {u"Hauptstraße 5"_qs}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const Json fields = test::parseOcrLines(ocrColumn(c.lines)).fields;
        // The default is a null Json, which equals the nullptr in the table, so an absent field
        // matches a row that expects none.
        EXPECT_EQ(fields.value("treatments", Json()), c.treatments) << c.name;
        EXPECT_EQ(fields.value("number_of_appointments", Json()), c.appointments) << c.name;
    }
}

// The match is anchored at the first word and prefers more words over fewer. "Manuelle
// Lymphdrainage 45" must therefore reach "MLD-45", and text after the name, such as a diagnosis or
// a stamp, does no harm.
TEST(PrescriptionOcrCodes, MatchesADescriptionToAShortNameByItsLongestLeadingWords) {
    // "Hauptstrasse 5 Massage" and "79098 Lymphdrainage" name a treatment later in the text, yet
    // give nothing because their first words do not. Leading and doubled blanks are ignored.
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {u"Krankengymnastik"_qs, u"KG"_qs},
        {u" Manuelle  Therapie Dg: Lumbalgie"_qs, u"MT"_qs},
        {u"KG 1234567 Facharzt"_qs, u"KG"_qs},
        {u"KG Kasse"_qs, u"KG"_qs},  // "kgkasse" names nothing, "KG" alone does
        {u"Manuelle Lymphdrainage 45"_qs, u"MLD-45"_qs},
        {u"Hauptstrasse 5 Massage"_qs, std::nullopt},
        {u"79098 Lymphdrainage"_qs, std::nullopt},
        {u"K."_qs, std::nullopt},
        {u"Wärmetherapie"_qs, u"WP"_qs},
        {u"Rezept"_qs, std::nullopt},
    };
    for (const auto& [text, shortName] : cases)
        EXPECT_EQ(prescription_ocr::matchTreatmentName(text), shortName) << text.toStdString();
}

// A candidate has to contain letters and be long enough, otherwise the next label is tried: "12.5"
// after "Dg:" is skipped and the line below "Diagnosen" is used.
TEST(PrescriptionOcrCodes, ReadsTheDiagnosisInlineOrBelowItsLabel) {
    // The closing full stop is removed, and a second label prefix such as "D:" is stripped from
    // the value as well.
    expectOcrFields({
        {"inline", ocrColumn({u"Diagnose: Lumbalgie bei Bandscheibenvorfall."_qs}), "diagnosis", "Lumbalgie bei Bandscheibenvorfall"},
        {"after Dg.", ocrColumn({u"Dg.: Gonarthrose re."_qs}), "diagnosis", "Gonarthrose re"},
        {"no letter, then the label's value below", ocrColumn({u"Dg: 12.5"_qs, u"Diagnosen"_qs, u"Coxarthrose links"_qs}),
         "diagnosis", "Coxarthrose links"},
        {"too short", ocrColumn({u"D: ab"_qs}), "diagnosis", nullptr},
        {"a doubled label prefix", ocrColumn({u"Diagnose: D: Schulterschmerz"_qs}), "diagnosis", "Schulterschmerz"},
    });
}

TEST(PrescriptionOcrParser, AnEmptyRecognitionIsAnEmptyImplausibleResult) {
    // No lines at all and a line of pure whitespace must behave alike: no error, no fields, score
    // 0.
    for (const std::vector<OcrLine>& lines : {std::vector<OcrLine>{}, std::vector<OcrLine>{ocrLine(u"  \t"_qs, 0.1, 0.1)}}) {
        const PrescriptionOcrParseResult r = test::parseOcrLines(lines);
        EXPECT_EQ(r.fields, Json::object());
        EXPECT_EQ(r.score, 0);
        EXPECT_FALSE(r.plausible);
        EXPECT_TRUE(r.keywords.isEmpty());
    }
    // Any field read adds the signature as unknown; a page with nothing read has none.
    EXPECT_EQ(test::parseOcrLines(ocrColumn({u"Diagnose: Lumbalgie"_qs})).fields,
              (Json{{"diagnosis", "Lumbalgie"}, {"doctor_signature_present", "unknown"}}));
    EXPECT_EQ(test::parseOcrLines(ocrColumn({u"Guten Tag"_qs})).fields, Json::object());
}

// End-to-end check in which all extractors compete for the same page, so a pattern that has become
// too greedy in one of them shows up here.
TEST(PrescriptionOcrParser, ReadsAStatutoryFormIntoTheScanMapInItsKeyOrder) {
    // The coordinates carry meaning. The surname and first name stand on separate rows under their
    // label with the birth date to the right, the X stands left of the urgency line, and the
    // practice block sits at 0.6 near the bottom. Moving a line can change which label it belongs
    // to.
    const std::vector<OcrLine> page = {
        ocrLine(u"Krankenkasse bzw. Kostenträger"_qs, 0.05, 0.05),
        ocrLine(u"Heilmittelverordnung"_qs, 0.6, 0.05),
        ocrLine(u"AOK Bayern"_qs, 0.05, 0.08),
        ocrLine(u"Name, Vorname des Versicherten"_qs, 0.05, 0.12),
        ocrLine(u"Müller"_qs, 0.05, 0.15, 0.1),
        ocrLine(u"geb. am 12.03.1962"_qs, 0.4, 0.15, 0.2),
        ocrLine(u"Jürgen"_qs, 0.05, 0.18, 0.1),
        ocrLine(u"Hauptstraße 5"_qs, 0.05, 0.21, 0.15),
        ocrLine(u"79098 Freiburg"_qs, 0.05, 0.24, 0.15),
        ocrLine(u"Versicherten-Nr. A123456789"_qs, 0.05, 0.30),
        ocrLine(u"Betriebsstätten-Nr. 123456789"_qs, 0.05, 0.34),
        ocrLine(u"Arzt-Nr. 987654321"_qs, 0.4, 0.34, 0.18),
        ocrLine(u"Datum 10.06.2026"_qs, 0.6, 0.34, 0.15),
        ocrLine(u"Diagnosegruppe WS2"_qs, 0.05, 0.40),
        ocrLine(u"ICD-10: M54.5"_qs, 0.4, 0.40, 0.15),
        ocrLine(u"Diagnose: Lumbalgie"_qs, 0.05, 0.44),
        ocrLine(u"10 x Krankengymnastik"_qs, 0.05, 0.48),
        ocrLine(u"Therapiefrequenz 2-3x pro Woche"_qs, 0.05, 0.52),
        ocrLine(u"X"_qs, 0.02, 0.56, 0.02),
        ocrLine(u"dringlicher Behandlungsbedarf"_qs, 0.05, 0.56),
        ocrLine(u"Gemeinschaftspraxis am Park"_qs, 0.6, 0.66),
        ocrLine(u"Dr. med. Anna Weiß"_qs, 0.6, 0.69),
        ocrLine(u"Fachärztin für Orthopädie"_qs, 0.6, 0.72),
        ocrLine(u"Bahnhofstr. 12 a"_qs, 0.6, 0.75),
        ocrLine(u"79100 Freiburg"_qs, 0.6, 0.78),
        ocrLine(u"Tel. 0761 123456"_qs, 0.6, 0.81),
        ocrLine(u"Fax 0761 123457"_qs, 0.6, 0.84),
    };
    const PrescriptionOcrParseResult r = test::parseOcrLines(page);
    Json expected = test::statutoryPrescriptionFields();
    // The expected fields come from shared test data; the signature is overridden because the text
    // alone cannot tell whether the form was signed.
    expected["doctor_signature_present"] = "unknown";
    EXPECT_EQ(r.fields.dump(2), expected.dump(2));  // keys, types and their order
    EXPECT_TRUE(r.plausible);
    // The keywords follow the order of the keyword list, not of the page. Some are found inside
    // longer words: "praxis" in "Gemeinschaftspraxis", "behandlung" in "Behandlungsbedarf" and
    // "kasse" in "Krankenkasse". "arzt" needs the free-standing "Arzt-Nr.".
    EXPECT_EQ(r.keywords, (QStringList{u"heilmittel"_qs, u"verordnung"_qs, u"diagnose"_qs, u"krankenkasse"_qs, u"kostentraeger"_qs,
                                       u"versicherten"_qs, u"vorname"_qs, u"geb"_qs, u"arzt"_qs, u"praxis"_qs, u"krankengymnastik"_qs,
                                       u"therapie"_qs, u"behandlung"_qs, u"icd"_qs, u"diagnosegruppe"_qs, u"therapiefrequenz"_qs, u"betriebsstaetten"_qs,
                                       u"kasse"_qs}));
}

}  // namespace
}  // namespace halvex
