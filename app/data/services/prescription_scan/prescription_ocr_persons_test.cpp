/*
 * Checks the person, doctor, contact and address extractors with tables of small pages. Cases
 * where the order of lines is enough build them with ocrColumn, while those that depend on
 * position place them with ocrLine. Most checks call one extractor directly; some run the whole
 * parser to see which field a finding ends up in. The case name is added to the direct checks, so
 * a failure shows which page caused it.
 */
#include "data/services/prescription_scan/prescription_ocr_rules.h"

#include "test_support/ocr_parse_cases.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::ocrColumn;
using test::ocrLine;

// An empty last means that no name is expected, and then first and lineIndex are not looked at.
// When last is set, first must be set too, because the test dereferences it; a one-word name uses
// an empty string there.
struct NameCase {
    const char* name;
    std::vector<OcrLine> lines;
    std::optional<QString> first, last;
    int lineIndex;
};

TEST(PrescriptionOcrPersons, ReadsThePatientsNameInlineOrUnderItsLabel) {
    const std::vector<NameCase> cases = {
        {"after für, before geb.", ocrColumn({u"Verordnung für Hans Peter Meier, geb. 01.02.1960"_qs}), u"Hans Peter"_qs, u"Meier"_qs, 0},
        {"a line starting with the name", ocrColumn({u"Kopie"_qs, u"Hans Meier, geboren 1.2.60"_qs}), u"Hans"_qs, u"Meier"_qs, 1},
        {"inline after the label, last name first", ocrColumn({u"Name, Vorname: Meier, Hans"_qs}), u"Hans"_qs, u"Meier"_qs, 0},
        {"two lines below the label", ocrColumn({u"Name, Vorname des Versicherten"_qs, u"Meier"_qs, u"Hans-  Jürgen"_qs}),
         u"Hans-Jürgen"_qs, u"Meier"_qs, 2},
        {"one line with a comma below the label",
         ocrColumn({u"Name, Vorname"_qs, u"Meier, Hans"_qs, u"Kurt"_qs}), u"Hans"_qs, u"Meier"_qs, 1},
        {"one word below the label", ocrColumn({u"Name, Vorname"_qs, u"Meier"_qs, u"12.03.1962"_qs}), QString(), u"Meier"_qs, 1},
        {"a run-together name comes apart", ocrColumn({u"Patient: MeierHans"_qs}), u"Hans"_qs, u"Meier"_qs, 0},
        {"a line with a digit stops the walk; the next label is tried",
         ocrColumn({u"Name, Vorname"_qs, u"Hauptstr. 5"_qs, u"Müller"_qs, u"Patientin: Roth, Eva"_qs}), u"Eva"_qs, u"Roth"_qs, 3},
        {"the word Kasse stops the walk", ocrColumn({u"Name, Vorname"_qs, u"Kasse AOK"_qs, u"Müller"_qs}), std::nullopt, std::nullopt, 0},
        {"no label, no name", ocrColumn({u"Hans Meier"_qs}), std::nullopt, std::nullopt, 0},
    };
    for (const NameCase& c : cases) {
        const OcrDocument doc(c.lines);
        const auto name = prescription_ocr::extractPatientName(doc);
        // Compares presence before any value is read, so the dereferences below have a name to
        // work on. A mismatch here ends the whole test, including the later cases.
        ASSERT_EQ(name.has_value(), c.last.has_value()) << c.name;
        if (!name) continue;
        EXPECT_EQ(name->firstName, *c.first) << c.name;
        EXPECT_EQ(name->lastName, *c.last) << c.name;
        EXPECT_EQ(name->lineIndex, c.lineIndex) << c.name;
    }
    // A one-word name writes no first name.
    const Json fields = test::parseOcrLines(ocrColumn({u"Name, Vorname"_qs, u"Meier"_qs})).fields;
    // The null default turns a missing key into an ordinary failed comparison.
    EXPECT_EQ(fields.value("last_name", Json()), "Meier");
    EXPECT_FALSE(fields.contains("first_name"));
}

// Covers both ways to qualify, by title and by a specialty on the next line, along with the limit
// of two and the handling of repeats.
TEST(PrescriptionOcrPersons, ReadsAtMostTwoDoctorsByTitleOrSpecialty) {
    struct Case {
        const char* name;
        QStringList lines;
        QStringList doctors;
    };
    // "Anna Schmidt" appears twice on purpose: the same words count above a specialty and are
    // ignored above a street. In the last case the repeated doctor uses up no place, so "Dr. Eva
    // Roth" still becomes the second.
    const std::vector<Case> cases = {
        {"titles, the third ignored", {u"Dr. med. Hans Weber"_qs, u"Prof. Dr. Eva Roth"_qs, u"Dr. Kai Berg"_qs},
         {u"Dr. med. Hans Weber"_qs, u"Prof. Dr. Eva Roth"_qs}},
        {"two words above a specialty, never the specialty itself",
         {u"Anna Schmidt"_qs, u"Fachärztin für Allgemeinmedizin"_qs}, {u"Anna Schmidt"_qs}},
        {"two words without a specialty", {u"Anna Schmidt"_qs, u"Hauptstraße 5"_qs}, {}},
        {"a cleaned name of four characters", {u"Dr.X-"_qs}, {}},
        {"a dentist", {u"Dr. med. dent. Ole Brandt"_qs}, {u"Dr. med. dent. Ole Brandt"_qs}},
        {"the same doctor twice", {u"Dr. Kai Berg"_qs, u"Dr. Kai Berg"_qs, u"Dr. Eva Roth"_qs}, {u"Dr. Kai Berg"_qs, u"Dr. Eva Roth"_qs}},
    };
    for (const Case& c : cases) EXPECT_EQ(prescription_ocr::extractDoctors(OcrDocument(ocrColumn(c.lines))), c.doctors) << c.name;
    // The order on the page decides the field: the first doctor goes to doctor, the second to
    // additional_doctor.
    const Json fields = test::parseOcrLines(ocrColumn({u"Dr. Kai Berg"_qs, u"Dr. Eva Roth"_qs})).fields;
    EXPECT_EQ(fields.value("doctor", Json()), "Dr. Kai Berg");
    EXPECT_EQ(fields.value("additional_doctor", Json()), "Dr. Eva Roth");
}

TEST(PrescriptionOcrPersons, ReadsPhoneAndFaxWithAtLeastSixDigits) {
    // The two short numbers fail for different reasons. "12345" has five characters, too few for
    // the number pattern, while "1234-5" has six but only five digits. In "Tel. 0761 1234 Fax 0761
    // 5678" the letter F ends the phone's run, which leaves "0761 1234" with eight digits.
    test::expectOcrFields({
        {"phone", ocrColumn({u"Tel.: 0761 / 12 34 56"_qs}), "office_phone", "0761 / 12 34 56"},
        {"five digits are passed over for the line below", ocrColumn({u"Telefon 12345"_qs, u"0761 987654"_qs}), "office_phone",
         "0761 987654"},
        {"a number of five digits", ocrColumn({u"Tel 1234-5"_qs}), "office_phone", nullptr},
        {"fax", ocrColumn({u"Fax: +49 761 123457"_qs}), "office_fax", "+49 761 123457"},
        {"phone and fax on one line: the phone stops at the word", ocrColumn({u"Tel. 0761 1234 Fax 0761 5678"_qs}), "office_phone",
         "0761 1234"},
        {"phone and fax on one line: the fax", ocrColumn({u"Tel. 0761 1234 Fax 0761 5678"_qs}), "office_fax", "0761 5678"},
    });
}

TEST(PrescriptionOcrPersons, FindsAddressBlocksWithTheirStreetInlineOrAbove) {
    // The field first is the expected firstLineIndex. It is 0 if the street was taken from the
    // line above or the page has one line, and 1 if the line above was refused.
    struct Case {
        const char* name;
        QStringList lines;
        QString street, number, zip, city;
        int first;
    };
    // The streets above the code pass for different reasons: "Am Lindenbaum 7" by its final
    // number, "Lange Gasse" by its street word. "79O98" with a letter O shows that digits are
    // repaired before the postal code is matched.
    const std::vector<Case> cases = {
        {"one line", {u"Hauptstr. 5, 79098 Freiburg im Breisgau"_qs}, u"Hauptstr."_qs, u"5"_qs, u"79098"_qs, u"Freiburg im Breisgau"_qs, 0},
        {"street with str. and a letter suffix above", {u"Bahnhofstr. 12 a"_qs, u"79100 Freiburg"_qs}, u"Bahnhofstr."_qs, u"12a"_qs,
         u"79100"_qs, u"Freiburg"_qs, 0},
        {"a street ending in its number above", {u"Am Lindenbaum 7"_qs, u"79100 Freiburg"_qs}, u"Am Lindenbaum"_qs, u"7"_qs,
         u"79100"_qs, u"Freiburg"_qs, 0},
        {"a line with Tel above is no street", {u"Tel. 0761 12"_qs, u"79100 Freiburg"_qs}, QString(), QString(), u"79100"_qs,
         u"Freiburg"_qs, 1},
        {"a repaired postal code and a company form", {u"79O98 Freiburg GmbH"_qs}, QString(), QString(), u"79098"_qs, u"Freiburg"_qs, 0},
        {"a street word without number", {u"Lange Gasse"_qs, u"10115 Berlin"_qs}, u"Lange Gasse"_qs, QString(), u"10115"_qs,
         u"Berlin"_qs, 0},
    };
    for (const Case& c : cases) {
        const std::vector<prescription_ocr::AddressBlock> blocks = prescription_ocr::findAddressBlocks(OcrDocument(ocrColumn(c.lines)));
        // Guards the access to the first block below.
        ASSERT_EQ(blocks.size(), 1u) << c.name;
        EXPECT_EQ(blocks[0].street, c.street) << c.name;
        EXPECT_EQ(blocks[0].houseNumber, c.number) << c.name;
        EXPECT_EQ(blocks[0].zipCode, c.zip) << c.name;
        EXPECT_EQ(blocks[0].city, c.city) << c.name;
        EXPECT_EQ(blocks[0].firstLineIndex, c.first) << c.name;
        // In these cases the postal code stands on the last line, so its index follows from the
        // number of lines: 1 for a page of two.
        EXPECT_EQ(blocks[0].zipLineIndex, int(c.lines.size()) - 1) << c.name;
    }
    // Neither line holds a code of exactly five digits: the first has six, the second four.
    EXPECT_TRUE(prescription_ocr::findAddressBlocks(OcrDocument(ocrColumn({u"123456 Berlin"_qs, u"PLZ 1234 Ort"_qs}))).empty());
    // A street line above that does not overlap the postal-code line stays apart.
    const auto apart = prescription_ocr::findAddressBlocks(
        OcrDocument({ocrLine(u"Hauptstraße 5"_qs, 0.6, 0.1, 0.2), ocrLine(u"79098 Freiburg"_qs, 0.1, 0.13, 0.2)}));
    // The postal code still makes a block of its own; what the separation costs it is the street.
    ASSERT_EQ(apart.size(), 1u);
    EXPECT_TRUE(apart[0].street.isEmpty());
}

// Runs the name search and the address search in the order the parser uses, so the distances are
// measured from the name line that was really found.
TEST(PrescriptionOcrPersons, TellsThePatientsAddressFromThePracticeStamp) {
    struct Case {
        const char* name;
        std::vector<OcrLine> lines;
        Json expected;  // the address keys in their order
    };
    // In the first case the postal code at 0.19 lies 0.06 below the name at 0.13 with no marker
    // near, so it is the patient's. The code at 0.76 has "Tel." 0.03 below it and becomes the
    // practice's, which leaves the Berlin block unused. In the second case "Praxis am See" is 0.09
    // from the code, within the 0.12 limit, so the block goes to the practice. It gets no
    // office_name, because names are searched above the block and this line is below.
    const std::vector<Case> cases = {
        {"the patient's block under the name, the stamp's by its marker",
         {ocrLine(u"Name, Vorname"_qs, 0.05, 0.1), ocrLine(u"Meier, Hans"_qs, 0.05, 0.13), ocrLine(u"Hauptstraße 5"_qs, 0.05, 0.16),
          ocrLine(u"79098 Freiburg"_qs, 0.05, 0.19), ocrLine(u"Praxis Physio Plus"_qs, 0.6, 0.7),
          ocrLine(u"Gartenweg 3"_qs, 0.6, 0.73), ocrLine(u"79100 Freiburg"_qs, 0.6, 0.76), ocrLine(u"Tel. 0761 12345"_qs, 0.6, 0.79),
          ocrLine(u"Lange Gasse 9, 10115 Berlin"_qs, 0.05, 0.9)},
         {{"patient_street", "Hauptstraße"}, {"patient_house_number", "5"}, {"patient_zip_code", "79098"}, {"patient_city", "Freiburg"},
          {"office_street", "Gartenweg"}, {"office_house_number", "3"}, {"office_zip_code", "79100"}, {"office_city", "Freiburg"},
          {"office_name", "Praxis Physio Plus"}}},
        {"a block under the name but beside a practice line is no patient address",
         {ocrLine(u"Name, Vorname"_qs, 0.05, 0.1), ocrLine(u"Meier, Hans"_qs, 0.05, 0.13), ocrLine(u"79098 Freiburg"_qs, 0.05, 0.16),
          ocrLine(u"Praxis am See"_qs, 0.05, 0.25)},
         {{"office_zip_code", "79098"}, {"office_city", "Freiburg"}}},
        {"a block 0.16 below the name line is the patient's",
         {ocrLine(u"Patient: Meier, Hans"_qs, 0.05, 0.25), ocrLine(u"79098 Freiburg"_qs, 0.05, 0.41)},
         {{"patient_zip_code", "79098"}, {"patient_city", "Freiburg"}}},
        {"a block 0.17 below it is not",
         {ocrLine(u"Patient: Meier, Hans"_qs, 0.05, 0.25), ocrLine(u"79098 Freiburg"_qs, 0.05, 0.42)},
         {{"office_zip_code", "79098"}, {"office_city", "Freiburg"}}},
        {"one block and no name is the practice's", {ocrLine(u"10115 Berlin"_qs, 0.05, 0.1)},
         {{"office_zip_code", "10115"}, {"office_city", "Berlin"}}},
        {"without a marker the last block is the practice's",
         {ocrLine(u"10115 Berlin"_qs, 0.05, 0.1), ocrLine(u"20095 Hamburg"_qs, 0.6, 0.5)},
         {{"office_zip_code", "20095"}, {"office_city", "Hamburg"}}},
        {"the first block with a marker is the practice's",
         {ocrLine(u"Therapiezentrum Nord"_qs, 0.6, 0.1), ocrLine(u"20095 Hamburg"_qs, 0.6, 0.13), ocrLine(u"10115 Berlin"_qs, 0.05, 0.5)},
         {{"office_zip_code", "20095"}, {"office_city", "Hamburg"}, {"office_name", "Therapiezentrum Nord"}}},
        {"a practice name with a digit or a title is passed over",
         {ocrLine(u"Praxis Nord"_qs, 0.6, 0.45), ocrLine(u"Praxis 2000"_qs, 0.6, 0.48), ocrLine(u"Praxis Dr. Roth"_qs, 0.6, 0.51),
          ocrLine(u"20095 Hamburg"_qs, 0.6, 0.54)},
         {{"office_zip_code", "20095"}, {"office_city", "Hamburg"}, {"office_name", "Praxis Nord"}}},
    };
    for (const Case& c : cases) {
        Json fields = Json::object();
        const OcrDocument doc(c.lines);
        const auto name = prescription_ocr::extractPatientName(doc);
        prescription_ocr::extractAddresses(doc, name ? std::optional(name->lineIndex) : std::nullopt, fields);
        // Comparing the dumps also fails on an unexpected extra key or a changed order, which
        // looking up single keys would miss.
        EXPECT_EQ(fields.dump(), c.expected.dump()) << c.name;
    }
}

}  // namespace
}  // namespace halvex
