/*
 * Checks the scan rules with tables of input and expected result, without a database or a user
 * interface. The first tests cover single values, dates and flags, the later ones treatment
 * tokens, whole treatment lists and the matching against small hand-made catalogues. Table loops
 * use EXPECT and stream the input on failure, so one bad case names itself and the remaining cases
 * still run.
 */
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_scan_prefill.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Builds a catalogue entry with the fields the matching reads; an absent short name makes the
// short-name passes skip the entry.
Treatment treatment(qint64 id, QStringView name, std::optional<QString> shortName) {
    Treatment t;
    t.id = id, t.officeId = 1, t.name = name.toString(), t.shortName = std::move(shortName);
    return t;
}

// The IK is optional because matching by name has to work for insurers without one.
AccidentInsurer insurer(qint64 id, QStringView name, std::optional<QString> ik = std::nullopt) {
    AccidentInsurer a;
    a.id = id, a.officeId = 1, a.name = name.toString(), a.ik = std::move(ik);
    return a;
}

TEST(PrescriptionScanPrefillTest, ValuesAreReadThroughTheirTextForm) {
    // 5 and 5.0 stand side by side on purpose: their texts differ, and the whole-number rules
    // depend on that difference.
    const std::pair<Json, QString> cases[] = {
        {Json("KG"), u"KG"_qs},       {Json(5), u"5"_qs},         {Json(5.0), u"5.0"_qs},
        {Json(2.5), u"2.5"_qs},       {Json(true), u"true"_qs},   {Json(false), u"false"_qs},
        {Json(nullptr), QString()},   {Json::array({"a", 1}), u"[\"a\",1]"_qs},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(scanValueText(value), text) << value.dump();
    // A null and an empty QString compare equal, so this accepts either form of "no text".
    EXPECT_EQ(scanText(Json{{"a", 1}}, "b"), QString());
}

TEST(PrescriptionScanPrefillTest, ScannedDatesAndSmallRules) {
    // Expected dates are built as local midnight, like the parser's, so the test does not depend
    // on the machine's time zone.
    const auto local = [](int y, int m, int d) { return Timestamp::localMidnight(QDate(y, m, d)); };
    EXPECT_EQ(parseScanDate(u"2025-03-04"_qs), local(2025, 3, 4));
    EXPECT_EQ(parseScanDate(u"04.03.2025"_qs), local(2025, 3, 4));
    // With a time and a "Z" the value is a point in UTC and not a local midnight.
    EXPECT_EQ(parseScanDate(u"2025-03-04T10:00:00Z"_qs), Timestamp::utcFromParts(QDate(2025, 3, 4), QTime(10, 0)));
    // One case for each way to fail: a day the month does not have, a malformed German date, a
    // month 13 in ISO form, and a plain word.
    for (const QString& bad : {u"31.02.2025"_qs, u"4.3.25x"_qs, u"2025-13-01"_qs, u"gestern"_qs})
        EXPECT_FALSE(parseScanDate(bad)) << bad.toStdString();

    EXPECT_EQ(insuranceTypeFromScan(u"Privat versichert"_qs), InsuranceType::private_);
    EXPECT_EQ(insuranceTypeFromScan(u"GESETZLICH"_qs), InsuranceType::law);
    EXPECT_FALSE(insuranceTypeFromScan(u"BG"_qs));

    // Blanks between digits do not count, and neither do the letters and hyphens in the next line.
    EXPECT_EQ(nineDigitsFromScan(u" 1 2 3 4 5 6 7 8 9 "_qs), u"123456789"_qs);
    EXPECT_EQ(nineDigitsFromScan(u"LANR 123-456-789"_qs), u"123456789"_qs);
    // The two neighbours of nine, eight and ten digits, pin the length from both sides.
    EXPECT_FALSE(nineDigitsFromScan(u"12345678"_qs));
    EXPECT_FALSE(nineDigitsFromScan(u"1234567890"_qs));

    // Removing the slash leaves the blanks on both sides of it, hence the two blanks in the
    // expected text; the outer ones are trimmed.
    EXPECT_EQ(phoneFromScan(u" 0761 / 123456 "_qs), u"0761  123456"_qs.trimmed());
    EXPECT_EQ(phoneFromScan(u"0761/123456"_qs), u"0761123456"_qs);

    EXPECT_EQ(positiveWholeNumberFromScan(u" 2 "_qs), u"2"_qs);
    EXPECT_EQ(positiveWholeNumberFromScan(u"03"_qs), u"3"_qs);
    // "2.0" is refused although its value is whole, because the rule looks at the text.
    for (const QString& bad : {u"0"_qs, u"-1"_qs, u"2.0"_qs, u"zwei"_qs}) EXPECT_FALSE(positiveWholeNumberFromScan(bad));

    // Compares the optional with false, so an empty result would fail here. The checks with
    // EXPECT_FALSE further down ask for an empty optional instead.
    EXPECT_EQ(urgentFromScan(Json(false)), false);
    EXPECT_EQ(urgentFromScan(Json(true)), true);
    EXPECT_EQ(urgentFromScan(Json(" Ja ")), true);
    EXPECT_EQ(urgentFromScan(Json("YES")), true);
    EXPECT_FALSE(urgentFromScan(Json("nein")));
    EXPECT_FALSE(urgentFromScan(Json(1)));
}

TEST(PrescriptionScanPrefillTest, TheDoctorsSignatureIsMissingOnlyWhenTheScanSaysSo) {
    // The first row has no key at all, and the last one has the number 0: neither counts as a
    // statement that the signature is missing.
    const std::pair<Json, bool> cases[] = {
        {Json::object(), false},
        {Json{{"doctor_signature_present", true}}, false},
        {Json{{"doctor_signature_present", false}}, true},
        {Json{{"doctor_signature_present", " Nein "}}, true},
        {Json{{"doctor_signature_present", "no"}}, true},
        {Json{{"doctor_signature_present", "FALSE"}}, true},
        {Json{{"doctor_signature_present", "ja"}}, false},
        {Json{{"doctor_signature_present", 0}}, false},
    };
    for (const auto& [data, missing] : cases) EXPECT_EQ(scanMissesDoctorSignature(data), missing) << data.dump();
}

TEST(PrescriptionScanPrefillTest, TreatmentTokens) {
    struct Case {
        QString token;
        std::optional<ScannedTreatment> expected;
    };
    // The default count passed below is 6, so a 6 in the expected column can come from the
    // default. In the "6x MT" row it is the shortened name "mt" that proves the pattern matched.
    const Case cases[] = {
        {u"KG: 10"_qs, ScannedTreatment{10, u"kg"_qs}},
        {u"KG=10"_qs, ScannedTreatment{10, u"kg"_qs}},
        {u"KG=0"_qs, ScannedTreatment{6, u"kg"_qs}},
        {u"6x MT"_qs, ScannedTreatment{6, u"mt"_qs}},
        {u"8 MLD-45"_qs, ScannedTreatment{6, u"8 mld-45"_qs}},  // digits in the name: no pattern fits
        {u"12 Wärmepackung"_qs, ScannedTreatment{12, u"wärmepackung"_qs}},
        {u"Übungen/Gruppe: 4"_qs, ScannedTreatment{4, u"übungen/gruppe"_qs}},
        {u"  Fango  "_qs, ScannedTreatment{6, u"fango"_qs}},
        {u"   "_qs, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseTreatmentToken(c.token, 6), c.expected) << c.token.toStdString();
}

TEST(PrescriptionScanPrefillTest, TheTreatmentsValueInItsThreeShapes) {
    using V = std::vector<ScannedTreatment>;
    // The count for the bare "Fango" comes from the text "6", which shows that the default may
    // arrive as text as well as a number.
    EXPECT_EQ(parseScannedTreatments(Json{{"treatments", "KG: 10, 6x MT, Fango"}, {"number_of_appointments", "6"}}),
              (V{{10, u"kg"_qs}, {6, u"mt"_qs}, {6, u"fango"_qs}}));
    // A list of maps and texts; counts below 1 or not numbers fall back to the default, other items skipped.
    EXPECT_EQ(parseScannedTreatments(Json{{"number_of_appointments", 8},
                                          {"treatments", Json::array({Json{{"short_name", " KG "}, {"count", 10}},
                                                                      Json{{"shortName", "MT"}, {"count", 0}},
                                                                      Json{{"short_name", ""}, {"count", 3}},
                                                                      Json{{"shortName", "WT"}, {"count", "x"}},
                                                                      "Fango=2", 17, nullptr})}}),
              (V{{10, u"kg"_qs}, {8, u"mt"_qs}, {8, u"wt"_qs}, {2, u"fango"_qs}}));
    // Without a whole number of appointments the default count is 1; 6.0 is no whole number.
    EXPECT_EQ(parseScannedTreatments(Json{{"treatments", "KG"}, {"number_of_appointments", 6.0}}), (V{{1, u"kg"_qs}}));
    // A default count alone creates no treatments.
    EXPECT_TRUE(parseScannedTreatments(Json{{"number_of_appointments", 6}}).empty());
}

TEST(PrescriptionScanPrefillTest, AScannedNameMatchesTheCatalogueInThreeTries) {
    // The first entry's short name starts with "KG" but is longer, so a search by prefix would
    // wrongly pick it for "KG". The last entry has no short name and can be found by its full name
    // alone.
    const std::vector<Treatment> catalogue{treatment(1, u"Krankengymnastik", u"KG-ZNS"_qs),
                                           treatment(2, u"Krankengymnastik Standard", u" kg "_qs),
                                           treatment(3, u"Manuelle Therapie", u"MT"_qs),
                                           treatment(4, u"Fango", std::nullopt)};
    const std::pair<QString, std::optional<qint64>> cases[] = {
        {u"KG"_qs, 2},                  // short name, trimmed and ignoring case
        {u"Manuelle Therapie"_qs, 3},   // the standard short name "MT" of the scanned name
        {u" fango "_qs, 4},             // the full name
        {u"Massage"_qs, std::nullopt},  // its standard short name is in no catalogue entry
        {u""_qs, std::nullopt},
    };
    for (const auto& [name, id] : cases) {
        const auto match = matchScannedTreatment(name, catalogue);
        // The id is itself optional, so "no match" and the expected nullopt can be compared
        // directly.
        EXPECT_EQ(match ? match->id : std::nullopt, id) << name.toStdString();
    }
}

TEST(PrescriptionScanPrefillTest, AccidentInsurersMatchByIkThenByName) {
    // The IK of the first insurer carries blanks to check the trimming, the second has one that is
    // too short to be used, and two names share the word "Unfallkasse" to create an ambiguous
    // case.
    std::vector<AccidentInsurer> insurers{insurer(1, u"BG Bau", u" 120391234 "_qs),
                                          insurer(2, u"Berufsgenossenschaft Holz und Metall", u"123"_qs),
                                          insurer(3, u"Unfallkasse Baden-Württemberg"),
                                          insurer(4, u"Unfallkasse Nord")};
    const std::pair<std::optional<QString>, std::optional<qint64>> cases[] = {
        {u"Kostenträger IK 120391234"_qs, 1},
        {u"bg  bau!"_qs, 1},                                 // equal after normalising
        {u"BERUFSGENOSSENSCHAFT HOLZ UND METALL, Mainz"_qs, 2},  // the name lies within the text
        {u"unfallkasse baden wuerttemberg"_qs, 3},
        {u"Unfallkasse"_qs, std::nullopt},                    // within two names: not single
        {u"BG"_qs, std::nullopt},                             // two characters
        {u"123"_qs, std::nullopt},                            // an IK under nine characters does not count
        {std::nullopt, std::nullopt},
    };
    // In the first row the key is "kostentraeger ik 120391234", which contains the trimmed IK, so
    // the name is not needed.
    for (const auto& [text, id] : cases) {
        const auto match = matchAccidentInsurer(text, insurers);
        EXPECT_EQ(match ? match->id : std::nullopt, id) << text.value_or(u"<none>"_qs).toStdString();
    }
    EXPECT_EQ(normalizedInsurerName(u"  Größe & Söhne—BG  "_qs), u"groesse soehne bg"_qs);
    // The same IK that matched above must now find nothing, since deleted insurers are left out
    // before the first comparison.
    insurers[0].deleted = true;
    EXPECT_FALSE(matchAccidentInsurer(u"IK 120391234"_qs, insurers));
}

}  // namespace
}  // namespace halvex
