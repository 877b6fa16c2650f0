/*
 * Tests dates, insurer, form type, insurance type, keywords and score through the whole parser
 * instead of calling the single functions. Each table row turns a few texts into positioned lines,
 * parses them and compares the result with the expected values. Spacing matters for the dates:
 * most of those rows set lines far apart so that each date sees its own label alone. The date
 * expectations depend on the fixed test day.
 */
#include "data/services/prescription_scan/prescription_ocr_rules.h"

#include "test_support/ocr_parse_cases.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::ocrColumn;
using test::ocrLine;

// Lines far enough apart that none is part of another's label context.
std::vector<OcrLine> apartLines(const QStringList& texts) { return ocrColumn(texts, 0.07); }

// Today is 15 June 2026 (test::ocrTestNow).
TEST(PrescriptionOcrDates, ClassifiesDatesByTheirLabelContext) {
    // Each row states all three dates, so a date that lands in the wrong field fails twice: once
    // where it is missing and once where it appears.
    struct Case {
        const char* name;
        std::vector<OcrLine> lines;
        Json date, birth, accident;
    };
    // A null Json equals the default used for absent fields below, so it stands for "not read".
    const Json none;
    // The limits follow from the test day, 15 June 2026. The birth date limit is 15 June 2025
    // inclusive, and unlabelled dates count up to 16 June 2026. An unlabelled birth date needs an
    // issue date after 1 January 2021, which 08.06.2019 misses. "Geburtsdatum" contains "datum"
    // but has to be read as a birth label. "O1.O2.8O" shows that letters are repaired and a
    // two-digit year is completed before the date is classified.
    const std::vector<Case> cases = {
        {"birth, accident and issue labels inline",
         apartLines({u"geb. am 12.03.1962"_qs, u"Unfalltag 03.05.2026"_qs, u"Ausgestellt am 01.06.2026"_qs}), "01.06.2026",
         "12.03.1962", "03.05.2026"},
        {"the first of each label wins",
         apartLines({u"Unfall am 04.05.2026"_qs, u"Unfall 05.05.2026"_qs, u"verordnet am 01.06.2026"_qs, u"vom 02.06.2026"_qs,
                    u"Geburtsdatum 01.01.1970"_qs, u"geboren 02.02.1980"_qs}),
         "01.06.2026", "01.01.1970", "04.05.2026"},
        {"a birth date less than a year ago is neither birth nor issue date", apartLines({u"Geb.-Datum 01.01.2026"_qs}), none, none, none},
        {"a birth date exactly a year ago counts", apartLines({u"Geb. 15.06.2025"_qs}), none, "15.06.2025", none},
        {"a birth date before 1915 is dropped", apartLines({u"geb. 01.01.1914"_qs}), none, none, none},
        {"a date under its label on the line below",
         {ocrLine(u"Geburtsdatum"_qs, 0.1, 0.1, 0.15), ocrLine(u"O1.O2.8O"_qs, 0.1, 0.125, 0.1)}, none, "01.02.1980", none},
        {"two unlabelled dates: the recent one issues, the old one is the birth date",
         apartLines({u"12.03.1962"_qs, u"08.06.2026"_qs}), "08.06.2026", "12.03.1962", none},
        {"a seven-year-old issue date takes no birth date", apartLines({u"12.03.1962"_qs, u"08.06.2019"_qs}), "08.06.2019", none, none},
        {"a second unlabelled date that is no plausible birth date", apartLines({u"01.06.2020"_qs, u"08.06.2026"_qs}), "08.06.2026", none,
         none},
        {"an unlabelled date after tomorrow is ignored", apartLines({u"17.06.2026"_qs}), none, none, none},
        {"tomorrow is kept", apartLines({u"16.06.2026"_qs}), "16.06.2026", none, none},
        {"after tomorrow under Datum is the issue date", apartLines({u"Datum: 17.06.2026"_qs}), "17.06.2026", none, none},
        {"a labelled birth date stays when unlabelled dates decide the issue date",
         apartLines({u"geb. 01.01.1950"_qs, u"12.03.1962"_qs, u"08.06.2026"_qs}), "08.06.2026", "01.01.1950", none},
        {"geb inside a word is no birth label", apartLines({u"angeben 12.03.1962"_qs}), "12.03.1962", none, none},
    };
    for (const Case& c : cases) {
        const Json fields = test::parseOcrLines(c.lines).fields;
        EXPECT_EQ(fields.value("date", Json()), c.date) << c.name;
        EXPECT_EQ(fields.value("birth_date", Json()), c.birth) << c.name;
        EXPECT_EQ(fields.value("accident_date", Json()), c.accident) << c.name;
    }
}

// Known names are searched over the whole text first, so they win even without a label; the label
// rows therefore use names that are not in the list.
TEST(PrescriptionOcrDates, TakesTheInsurerByTheListsPrecedenceThenByItsLabel) {
    // "AOK" stands first on the page, but "Techniker Krankenkasse" stands earlier in the list and
    // wins. The rows with the long label check that "Kostenträger" is taken as part of the label
    // and never as the insurer itself.
    test::expectOcrFields({
        {"list order, not page order", ocrColumn({u"AOK Nordost"_qs, u"Techniker Krankenkasse"_qs}), "insurance_company",
         "Techniker Krankenkasse"},
        {"Techniker alone", ocrColumn({u"Kasse: Techniker"_qs}), "insurance_company", "Techniker"},
        {"spelt as in the list", ocrColumn({u"DEBEKA Krankenversicherung"_qs}), "insurance_company", "Debeka"},
        {"special characters", ocrColumn({u"Versicherer R+V"_qs}), "insurance_company", "R+V"},
        {"umlauts, case-insensitively", ocrColumn({u"NÜRNBERGER Versicherung"_qs}), "insurance_company", "Nürnberger"},
        {"not inside a word", ocrColumn({u"Internist Dr. Weber"_qs}), "insurance_company", nullptr},
        {"the label's value in its line", ocrColumn({u"Kostenträger: hkk Handelskrankenkasse"_qs}), "insurance_company",
         "hkk Handelskrankenkasse"},
        {"a label value that is no insurer name", ocrColumn({u"Krankenkasse: privat"_qs}), "insurance_company", nullptr},
        {"a label value with digits", ocrColumn({u"Kostenträger: Musterkasse 123"_qs}), "insurance_company", nullptr},
        {"the value below the label", {ocrLine(u"Kostenträger"_qs, 0.1, 0.1, 0.15), ocrLine(u"Mobil ISC"_qs, 0.1, 0.13, 0.1)},
         "insurance_company", "Mobil ISC"},
        {"the long label alone is no insurer", ocrColumn({u"Krankenkasse bzw. Kostenträger"_qs}), "insurance_company",
         nullptr},
        {"the long label's value in its line", ocrColumn({u"Krankenkasse bzw. Kostenträger: Mobil ISC"_qs}),
         "insurance_company", "Mobil ISC"},
    });
}

// Several texts fit more than one form type, and the row shows which check must come first.
// Reordering the checks in detectFormType breaks these rows.
TEST(PrescriptionOcrDates, DetectsTheFormTypeAndTheInsuranceType) {
    struct Case {
        QString text;
        Json form, insurance;
    };
    const Json none;
    // "Muster 13 privat" is statutory, and the form type then settles the insurance type despite
    // the word "privat". For "Bundeswehr privat" the form is "other", which settles nothing, so
    // the text decides and gives "Privat". Bare "Bundeswehr" leaves the insurance type open.
    const std::vector<Case> cases = {
        {u"Blankoverordnung Heilmittel"_qs, "statutory_blanko", "Gesetzlich"},
        {u"Verordnung im Entlassmanagement"_qs, "discharge_management", "Gesetzlich"},
        {u"Zahnärztliche Heilmittelverordnung"_qs, "dentist", "Gesetzlich"},
        {u"Berufsgenossenschaft Holz"_qs, "professional_association", "Gesetzlich"},
        {u"Formular F 2400"_qs, "professional_association", "Gesetzlich"},
        {u"Unfalltag"_qs, "professional_association", "Gesetzlich"},
        {u"Bundeswehr"_qs, "other", none},
        {u"Bundeswehr privat"_qs, "other", "Privat"},
        {u"Freie Heilfürsorge gesetzlich"_qs, "other", "Gesetzlich"},
        {u"Muster 13 privat"_qs, "statutory", "Gesetzlich"},
        {u"Versicherten-Nr."_qs, "statutory", "Gesetzlich"},
        {u"Diagnosegruppe"_qs, "statutory", "Gesetzlich"},
        {u"Privatrezept"_qs, "private", "Privat"},
        {u"Rp. Krankengymnastik"_qs, "private", "Privat"},
        {u"Beihilfe"_qs, "private", "Privat"},
        {u"Grp. Krankengymnastik"_qs, none, none},
        {u"gesetzlich versichert"_qs, none, "Gesetzlich"},
        {u"Krankengymnastik"_qs, none, none},
    };
    for (const Case& c : cases) {
        const Json fields = test::parseOcrLines(ocrColumn({c.text})).fields;
        EXPECT_EQ(fields.value("prescription_form_type", Json()), c.form) << c.text.toStdString();
        EXPECT_EQ(fields.value("insurance_type", Json()), c.insurance) << c.text.toStdString();
    }
}

// The limit lies between four and five characters: "kasse" is found inside "Krankenkasse", but
// "arzt" is not found inside "Arztpraxis".
TEST(PrescriptionOcrDates, FindsKeywordsShortOnesOnlyAsWholeWords) {
    struct Case {
        QString text;
        QStringList keywords;
    };
    // "ICD10 ICD-10" yields "icd" once, and from its second word, since the digits directly after
    // the first one block the match.
    const std::vector<Case> cases = {
        {u"angeben"_qs, {}},
        {u"Krankenkasse"_qs, {u"krankenkasse"_qs, u"kasse"_qs}},
        {u"geb. 1960"_qs, {u"geb"_qs}},
        {u"ICD10 ICD-10"_qs, {u"icd"_qs}},
        {u"ICD10"_qs, {}},
        {u"Arztpraxis"_qs, {u"praxis"_qs}},
        {u"Kostenträger Unterschrift Stempel"_qs, {u"kostentraeger"_qs, u"unterschrift"_qs, u"stempel"_qs}},
        {u"Therapie Physiotherapie"_qs, {u"physiotherapie"_qs, u"therapie"_qs}},  // list order
    };
    for (const Case& c : cases) EXPECT_EQ(test::parseOcrLines(ocrColumn({c.text})).keywords, c.keywords) << c.text.toStdString();
}

// Each row isolates one part of the sum: 2 per keyword, up to 10 for the share of letters, up to
// 20 off for the share of single-character tokens, and 3 each for an issue date, a treatment, and
// a name or birth date.
TEST(PrescriptionOcrDates, ScoresKeywordsLettersFragmentsAndTheThreeSigns) {
    struct Case {
        const char* name;
        QStringList lines;
        int score;
    };
    // "Heilmittel Verordnung" is two keywords and nothing but letters: 4 + 10 = 14. In "a b c d"
    // the 10 for letters minus 20 for fragments would be -10, hence 0. The row with seven keywords
    // has six words, because "Krankenkasse" also counts as "kasse": 14 + 10 = 24.
    const std::vector<Case> cases = {
        {"single characters only: 20 off, floored at 0", {u"a b c d"_qs}, 0},
        {"two keywords in letters", {u"Heilmittel Verordnung"_qs}, 14},
        {"a quarter letters rounds 2.5 up", {u"a123"_qs}, 3},
        {"half single characters", {u"Praxis x"_qs}, 2 + 10 - 10},
        {"an issue date", {u"Datum 01.06.2026"_qs}, 3 + 3},                   // 5 letters of 15
        {"a treatment", {u"Krankengymnastik 6"_qs}, 2 + 9 - 10 + 3},          // 16 of 17, 1 of 2 tokens single
        {"a birth date", {u"geb 01.01.1960"_qs}, 2 + 2 + 3},                  // 3 letters of 13
        {"a last name", {u"Patient: Meier"_qs}, 2 + 9 + 3},  // 12 letters of 13
        {"seven keywords", {u"Heilmittel Verordnung Rezept Diagnose Krankenkasse Versicherten"_qs}, 24},
        {"six keywords", {u"Heilmittel Verordnung Rezept Diagnose Krankenkasse"_qs}, 22},
    };
    for (const Case& c : cases) EXPECT_EQ(test::parseOcrLines(ocrColumn(c.lines)).score, c.score) << c.name;
    // Picks the last two rows by index, so new rows have to go after them or these numbers must
    // change. The two pages differ by one keyword, and the line between plausible and implausible
    // runs between them.
    EXPECT_TRUE(test::parseOcrLines(ocrColumn(cases[8].lines)).plausible);
    EXPECT_FALSE(test::parseOcrLines(ocrColumn(cases[9].lines)).plausible);
}

}  // namespace
}  // namespace halvex
