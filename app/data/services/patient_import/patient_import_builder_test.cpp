// Building patients from table rows and the lenient cell readers, against a fixed clock.
#include "core/clock.h"
#include "data/services/patient_import/patient_import_service.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using F = PatientImportField;
using S = PatientImportService;

// Noon of 16 June 2026, local time.
Timestamp june2026() { return Timestamp::localFromParts(QDate(2026, 6, 16), QTime(12, 0)); }

// Narrows a parsed cell to its date and checks on the way that the time is midnight, so a clock
// time in the cell has to be dropped: " 1980-5-3 10:15 " must come back as 3 May 1980, 00:00.
// EXPECT is used because an ASSERT cannot stand in a function that returns a value.
std::optional<QDate> dateOf(const QString& text) {
    const auto t = S::parseDate(text);
    if (!t) return std::nullopt;
    EXPECT_EQ(t->time(), QTime(0, 0)) << text.toStdString();
    return t->date();
}

// The clock decides two things here: the century of a two-digit year and the latest date that is
// accepted. With today at 16 June 2026, "01.01.26" is already past and stays in 2026, while
// "01.01.27" would lie ahead and becomes 1927.
TEST(PatientImportBuildTest, DatesInBothFormsAgainstTheClock) {
    // Must stand before the first parse, since the expectations for "01.01.27", today and tomorrow
    // hold for this day only.
    ScopedFixedClock clock(june2026());
    // The date that the first seven spellings must agree on. "03/05/1980" is among them, so
    // slashes also mean day before month.
    const QDate may3(1980, 5, 3);
    // The year-first form may carry a time and needs hyphens ("1980.05.03" is refused); the
    // day-first form may carry no time ("3.5.1980 10:00" is refused) and takes years of two or
    // four digits. The lower bound lies between 31 December 1899 and 1 January 1900, and a day the
    // calendar lacks gives none instead of rolling over into the next month.
    const std::vector<std::pair<QString, std::optional<QDate>>> cases = {
        {u"1980-05-03"_qs, may3},
        {u"1980-05-03T00:00:00"_qs, may3},
        {u" 1980-5-3 10:15 "_qs, may3},
        {u"3.5.1980"_qs, may3},
        {u"03/05/1980"_qs, may3},
        {u"3-5-80"_qs, may3},
        {u"3.5/1980"_qs, may3},  // separators need not agree
        {u"01.01.26"_qs, QDate(2026, 1, 1)},
        {u"01.01.27"_qs, QDate(1927, 1, 1)},
        {u"16.06.2026"_qs, QDate(2026, 6, 16)},  // today
        {u"17.06.2026"_qs, std::nullopt},         // tomorrow
        {u"31.02.1980"_qs, std::nullopt},
        {u"29.02.1981"_qs, std::nullopt},
        {u"29.02.1980"_qs, QDate(1980, 2, 29)},
        {u"1899-12-31"_qs, std::nullopt},
        {u"1900-01-01"_qs, QDate(1900, 1, 1)},
        {u"13.13.1980"_qs, std::nullopt},
        {u"0.5.1980"_qs, std::nullopt},
        {u"123"_qs, std::nullopt},
        {u"1980.05.03"_qs, std::nullopt},
        {u"3.5.1980 10:00"_qs, std::nullopt},
        {u"3.5.999"_qs, std::nullopt},
        {u"٣.٥.١٩٨٠"_qs, std::nullopt},  // digits other than ASCII are no digits here
        {u"   "_qs, std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(dateOf(text), expected) << text.toStdString();
    // An absent cell is accepted as input and gives none, like a blank one.
    EXPECT_EQ(S::parseDate(std::nullopt), std::nullopt);

    // In 2030 the same two-digit year lies in this century.
    clock.set(Timestamp::localFromParts(QDate(2030, 1, 2), QTime(8, 0)));
    // Together with 1927 above, this shows that the century is worked out from the clock at the
    // time of the call and not kept from an earlier one.
    EXPECT_EQ(dateOf(u"01.01.27"_qs), QDate(2027, 1, 1));
    // The parts are year, month, day. 2023 is no leap year, so its 29 February gives none, where
    // 2024 gives local midnight of that day.
    EXPECT_EQ(S::dateFromParts(2023, 2, 29), std::nullopt);
    EXPECT_EQ(S::dateFromParts(2024, 2, 29), Timestamp::localMidnight(QDate(2024, 2, 29)));
    EXPECT_EQ(S::dateFromParts(2024, 4, 31), std::nullopt);
    EXPECT_EQ(S::dateFromParts(2024, 0, 1), std::nullopt);
}

// The cell readers ignore case and outer blanks, but a text they do not know gives none rather
// than the nearest match. "Frau Dr." is therefore neither a title nor a gender, although "Frau"
// alone is a title.
TEST(PatientImportBuildTest, TitlesGendersAndInsuranceTypes) {
    // Dots and blanks between the parts do not count here: "Dr. med." and "drmed" are the same
    // title. The whole cell has to match, so "Dr. med. dent." is not cut down to drMed.
    const std::vector<std::pair<QString, std::optional<TitleType>>> titles = {
        {u"Herr"_qs, TitleType::herr},   {u"HR."_qs, TitleType::herr},        {u"fr"_qs, TitleType::frau},
        {u"Dr"_qs, TitleType::dr},       {u"Dr. med."_qs, TitleType::drMed},  {u"drmed"_qs, TitleType::drMed},
        {u"Prof."_qs, TitleType::prof},  {u"Prof. Dr."_qs, TitleType::profDr}, {u"Dr. med. dent."_qs, std::nullopt},
        {u"Frau Dr."_qs, std::nullopt},  {u""_qs, std::nullopt},
    };
    for (const auto& [text, expected] : titles) EXPECT_EQ(S::parseTitle(text), expected) << text.toStdString();

    // A form of address is accepted in a gender column ("Herr" is male), and the umlaut may be
    // written out, as in "maennlich".
    const std::vector<std::pair<QString, std::optional<GenderType>>> genders = {
        {u"M"_qs, GenderType::male},        {u" männlich "_qs, GenderType::male}, {u"maennlich"_qs, GenderType::male},
        {u"Herr"_qs, GenderType::male},     {u"w"_qs, GenderType::female},        {u"F"_qs, GenderType::female},
        {u"Weiblich"_qs, GenderType::female}, {u"d"_qs, GenderType::diverse},     {u"Diverse"_qs, GenderType::diverse},
        {u"x"_qs, std::nullopt},            {u"Frau Dr."_qs, std::nullopt},
    };
    for (const auto& [text, expected] : genders) EXPECT_EQ(S::parseGender(text), expected) << text.toStdString();
    // Reads the gender out of a title cell. Outer blanks and the closing dot are no obstacle,
    // unlike a blank inside the text.
    EXPECT_EQ(S::genderFromTitle(u" Hr. "_qs), GenderType::male);
    EXPECT_EQ(S::genderFromTitle(u"FRAU"_qs), GenderType::female);
    EXPECT_EQ(S::genderFromTitle(u"Fr ."_qs), std::nullopt);  // inner blanks stay
    EXPECT_EQ(S::genderFromTitle(std::nullopt), std::nullopt);

    using I = InsuranceType;
    // Some words are found inside a longer text, as in "Berufsgenossenschaft Bau", but the
    // abbreviation GKV is not: "gkv-versichert" gives none. The order of the tests matters where
    // two words meet, since "Private Krankenkasse" would otherwise be private_.
    const std::vector<std::pair<QString, std::optional<I>>> insurances = {
        {u"Gesetzlich versichert"_qs, I::law}, {u"GKV"_qs, I::law},
        {u"AOK Krankenkasse"_qs, I::law},      {u"Private Krankenkasse"_qs, I::law},  // "kasse" is tested first
        {u"privat"_qs, I::private_},           {u" PKV "_qs, I::private_},
        {u"BG"_qs, I::professionalAssociation}, {u"Berufsgenossenschaft Bau"_qs, I::professionalAssociation},
        {u"Unfallversicherung"_qs, I::professionalAssociation},
        {u"Selbstzahler"_qs, I::selfPayer},    {u"selbst"_qs, I::selfPayer},
        {u"Beihilfe"_qs, std::nullopt},        {u"gkv-versichert"_qs, std::nullopt},
    };
    for (const auto& [text, expected] : insurances) EXPECT_EQ(S::parseInsuranceType(text), expected) << text.toStdString();
}

TEST(PatientImportBuildTest, NamesAndStreetsAreSplit) {
    using Names = std::pair<QString, QString>;
    // The pair holds the first name, then the last name, the reverse of the order in the cell.
    // With a comma, the part before it is the last name.
    EXPECT_EQ(S::splitFullName(u" Alpha, Beta Gamma "_qs), (Names{u"Beta Gamma"_qs, u"Alpha"_qs}));
    // The first comma splits; a later one stays inside the first name.
    EXPECT_EQ(S::splitFullName(u"Alpha,Beta, Gamma"_qs), (Names{u"Beta, Gamma"_qs, u"Alpha"_qs}));
    // Without a comma the last word is the last name. Runs of blanks and tabs between the other
    // words shrink to one blank.
    EXPECT_EQ(S::splitFullName(u"Beta  Gamma\tAlpha"_qs), (Names{u"Beta Gamma"_qs, u"Alpha"_qs}));
    // A single word counts as the last name, and the first name is left empty.
    EXPECT_EQ(S::splitFullName(u" Alpha "_qs), (Names{QString(), u"Alpha"_qs}));

    using Street = std::pair<std::optional<QString>, std::optional<QString>>;
    // A house number may end in a letter. The blank before it belongs to neither half.
    EXPECT_EQ(S::splitStreetAndNumber(u"Hauptstraße 12a"_qs), (Street{u"Hauptstraße"_qs, u"12a"_qs}));
    // The comma before the number is dropped, while a range keeps its inner blanks.
    EXPECT_EQ(S::splitStreetAndNumber(u"Am Markt, 3 - 5"_qs), (Street{u"Am Markt"_qs, u"3 - 5"_qs}));
    // Digits count as a house number at the end of the text: "17." is followed by more words and
    // stays in the street.
    EXPECT_EQ(S::splitStreetAndNumber(u"Straße des 17. Juni 114/2"_qs), (Street{u"Straße des 17. Juni"_qs, u"114/2"_qs}));
    EXPECT_EQ(S::splitStreetAndNumber(u"Lindenallee"_qs), (Street{u"Lindenallee"_qs, std::nullopt}));
    EXPECT_EQ(S::splitStreetAndNumber(u"Weg 5ä"_qs), (Street{u"Weg 5ä"_qs, std::nullopt}));  // \w is ASCII
    // Blanks give none for both halves, not an empty street.
    EXPECT_EQ(S::splitStreetAndNumber(u"  "_qs), (Street{std::nullopt, std::nullopt}));
}

// The four rows stand for four cases: a full name that has to be split, own columns that win over
// combined ones, a row with a title but no name, and a row with nothing but a last name.
TEST(PatientImportBuildTest, RowsBecomePatientsWithTheFirstNonEmptyCellPerField) {
    // Needed for "3.5.80" in the first row, whose century comes from the clock.
    ScopedFixedClock clock(june2026());
    const PatientImportTable table{
        .name = u"liste.csv"_qs,
        .headers = {u"Anrede"_qs, u"Geschlecht"_qs, u"Vorname"_qs, u"Name"_qs, u"Straße"_qs, u"Adresse"_qs, u"Mail"_qs,
                    u"Mail 2"_qs, u"Geb."_qs, u"Kasse"_qs, u"Art"_qs},
        .rows = {
            {u"Frau"_qs, u""_qs, u""_qs, u"Alpha, Beta Gamma"_qs, u""_qs, u"Hauptstraße 12a"_qs, u""_qs, u" b@example.org "_qs,
             u"3.5.80"_qs, u" AOK "_qs, u"Beihilfe"_qs},
            {u"Dr. med."_qs, u"d"_qs, u"Anna"_qs, u"A B"_qs, u"Ringweg"_qs, u"Hauptstraße 12a"_qs, u"a@example.org"_qs, u""_qs,
             u"31.02.1980"_qs, u""_qs, u"PKV"_qs},
            {u"Herr"_qs, u""_qs, u""_qs, u"  "_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs},
            {u""_qs, u""_qs, u""_qs, u"Solo"_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs},
        }};
    // Columns 6 and 7 share the e-mail field, which is how the first non-empty cell gets tested.
    // The last three entries must do no harm: columns -1 and 42 do not exist in the table, and
    // column 2 is named again without a field.
    const PatientImportColumnMapping mapping = {
        {0, F::title},  {1, F::gender}, {2, F::firstName}, {3, F::fullName}, {4, F::street}, {5, F::streetAndNumber},
        {6, F::email},  {7, F::email},  {8, F::birthDate}, {9, F::insuranceCompany}, {10, F::insuranceType},
        {-1, F::notes}, {42, F::city},  {2, std::nullopt},
    };
    const auto built = S::buildPatients(table, mapping, 77);
    // The row with "Herr" and a blank name. It holds text, so it counts as skipped and not as
    // empty.
    EXPECT_EQ(built.skipped, 1);
    // ASSERT, because the code below indexes the patients 0 to 2.
    ASSERT_EQ(built.patients.size(), 3u);

    const Patient& first = built.patients[0];
    EXPECT_EQ(first.firstName, u"Beta Gamma"_qs);
    EXPECT_EQ(first.lastName, u"Alpha"_qs);
    // The patient stores the name of the title type, not the text of the cell.
    EXPECT_EQ(first.title, u"frau"_qs);
    EXPECT_EQ(first.gender, u"female"_qs);  // from the title
    // The street column is empty in this row, so street and number come from splitting
    // "Hauptstraße 12a" in the combined column.
    EXPECT_EQ(first.street, u"Hauptstraße"_qs);
    EXPECT_EQ(first.houseNumber, u"12a"_qs);
    EXPECT_EQ(first.email, u"b@example.org"_qs);  // the second column, the first being empty
    EXPECT_EQ(first.birthDate, Timestamp::localMidnight(QDate(1980, 5, 3)));
    EXPECT_EQ(first.insuranceCompany, u"AOK"_qs);
    // "Beihilfe" names no insurance type. It is dropped without a notice, and it does not set the
    // beihilfe flag checked below either.
    EXPECT_EQ(first.insuranceType, std::nullopt);
    // The third argument of buildPatients, put on the patient as it was given.
    EXPECT_EQ(first.officeId, 77);
    EXPECT_FALSE(first.id);
    EXPECT_EQ(first.city, std::nullopt);
    EXPECT_EQ(first.notes, std::nullopt);
    // Cells do not touch these switches: the five for messages start on, the four flags below
    // start off.
    EXPECT_TRUE(first.birthdayGreetingsEnabled && first.appointmentRemindersEnabled && first.reviewRequestsEnabled &&
                first.recallEmailsEnabled && first.newsletterEnabled);
    EXPECT_FALSE(first.coPaymentExempt || first.beihilfe || first.postalDispatch || first.deleted);

    const Patient& second = built.patients[1];
    EXPECT_EQ(second.firstName, u"Anna"_qs);  // kept; only the missing last name comes from the full name
    // "A B" splits into "A" and "B", of which only "B" is used.
    EXPECT_EQ(second.lastName, u"B"_qs);
    EXPECT_EQ(second.title, u"drMed"_qs);
    EXPECT_EQ(second.gender, u"diverse"_qs);
    EXPECT_EQ(second.street, u"Ringweg"_qs);  // a filled street column: the combined one is not read
    // The number 12a of the combined column is not borrowed, as it would then stand beside the
    // wrong street.
    EXPECT_EQ(second.houseNumber, std::nullopt);
    EXPECT_EQ(second.birthDate, std::nullopt);
    // The stored text is "private", without the underscore of the enum member.
    EXPECT_EQ(second.insuranceType, u"private"_qs);

    // The fourth row of the table. The skipped row leaves no gap, so an index counts patients and
    // not rows.
    const Patient& third = built.patients[2];
    EXPECT_EQ(third.firstName, QString());
    EXPECT_EQ(third.lastName, u"Solo"_qs);
    EXPECT_EQ(third.title, std::nullopt);
    EXPECT_EQ(third.gender, std::nullopt);

    // The header mapping by column, and keys of equal names and dates agree.
    EXPECT_EQ(S::columnMapping({u"Vorname"_qs, u"Farbe"_qs, u"Nachname"_qs},
                               {{u"Vorname"_qs, F::firstName}, {u"Nachname"_qs, F::lastName}}),
              (PatientImportColumnMapping{{0, F::firstName}, {1, std::nullopt}, {2, F::lastName}}));
    // Differs from the first patient in outer blanks and letter case, which the key must level
    // out.
    Patient a{.firstName = u" Beta Gamma"_qs, .lastName = u"ALPHA "_qs, .birthDate = first.birthDate};
    EXPECT_EQ(S::importKey(a), S::importKey(first));
    // The missing first name and birth date leave their places empty, and the separators stay.
    EXPECT_EQ(S::importKey(third), u"|solo|"_qs);
    // The impossible date of the second row is named, the patient built without it.
    ASSERT_EQ(built.notices.size(), 1u);
    // The notice points at the patient by its index in the built list, and its value is the text
    // of the cell as it stood in the file.
    EXPECT_EQ(built.notices[0], (PatientImportNotice{.patient = 1, .patientName = u"Anna B"_qs, .field = F::birthDate,
                                                     .value = u"31.02.1980"_qs}));
}

// Follows the counts and notices of one table in which rows repeat, are blank or hold unreadable
// cells.
TEST(PatientImportBuildTest, RepeatedEmptyAndUnreadableRowsAreNamed) {
    ScopedFixedClock clock(june2026());
    // Row four repeats row one in other letter case, with another spelling of the date and a valid
    // address. Row five repeats row two without a date and with a bad address. The two empty rows
    // are set by hand, as if a file had been read.
    PatientImportTable table{.name = u"liste.csv"_qs,
                             .headers = {u"Vorname"_qs, u"Nachname"_qs, u"Geburtsdatum"_qs, u"E-Mail"_qs},
                             .rows = {
                                 {u"Jörg"_qs, u"Müller"_qs, u"03.05.1961"_qs, u"joerg@mueller"_qs},
                                 {u"Anna"_qs, u"Berg"_qs, u"31.02.1980"_qs, u"anna@berg.de"_qs},
                                 {u"  "_qs, u""_qs, u""_qs, u""_qs},
                                 {u"jörg"_qs, u"MÜLLER"_qs, u"3.5.1961"_qs, u"joerg@mueller.de"_qs},
                                 {u"Anna"_qs, u"Berg"_qs, u""_qs, u"a@b@berg.de"_qs},
                             },
                             .emptyRows = 2};
    const auto built = S::buildPatients(
        table, {{0, F::firstName}, {1, F::lastName}, {2, F::birthDate}, {3, F::email}}, 77);
    // The repeated Jörg Müller (same names and birth date) is one patient; so is Anna Berg, whose unreadable
    // date and missing one give the same key. A repeated row's cells are not named.
    ASSERT_EQ(built.patients.size(), 2u);
    EXPECT_EQ(built.repeated, 2);
    EXPECT_EQ(built.emptyRows, 3);  // the two the file reader dropped and the one of blanks
    // The row of blanks is counted as empty and must not be counted here a second time.
    EXPECT_EQ(built.skipped, 0);
    // The first row wins as a whole: its bad address stays out, and the valid one of the repeated
    // row does not fill the gap.
    EXPECT_EQ(built.patients[0].email, std::nullopt);
    EXPECT_EQ(built.patients[0].birthDate, Timestamp::localMidnight(QDate(1961, 5, 3)));
    EXPECT_EQ(built.patients[1].email, u"anna@berg.de"_qs);
    EXPECT_EQ(built.patients[1].birthDate, std::nullopt);
    ASSERT_EQ(built.notices.size(), 2u);
    EXPECT_EQ(patientImportNoticeText(built.notices[0]), u"Jörg Müller: E-Mail-Adresse „joerg@mueller“ ist ungültig"_qs);
    EXPECT_EQ(patientImportNoticeText(built.notices[1]), u"Anna Berg: Geburtsdatum „31.02.1980“ ist kein gültiges Datum"_qs);
    EXPECT_EQ(built.notices[1].patient, 1);
}

}  // namespace
// A postcode and a phone number are read by the patient page's rules: what the page refuses is named
// and left out, as an unreadable date or e-mail address is.
TEST(PatientImportBuildTest, APostcodeAndPhoneThePatientPageRefusesAreNamedAndLeftOut) {
    // The two cells of a row, what the patient keeps of them, and the notice texts in their
    // expected order.
    struct Case {
        const char16_t* zip;
        const char16_t* phone;
        std::optional<QString> keptZip, keptPhone;
        std::vector<QString> notices;
    };
    const std::optional<QString> none;
    // Outer blanks are cut off before the check. Four or six digits are no postcode, and "030123"
    // is refused as a phone number although it is all digits. The fourth case shows that the cells
    // are judged separately: the postcode goes, the phone number stays. Empty cells are missing,
    // not wrong, so they give no notice.
    const std::vector<Case> cases{
        {u"79098", u"0761 2345670", u"79098"_qs, u"0761 2345670"_qs, {}},
        {u" 79098 ", u"+49 761 2345-670", u"79098"_qs, u"+49 761 2345-670"_qs, {}},
        {u"7909A", u"abc", none, none,
         {u"Lena Brandt: Postleitzahl „7909A“ ist ungültig"_qs, u"Lena Brandt: Telefonnummer „abc“ ist ungültig"_qs}},
        {u"7909", u"0761 2345670", none, u"0761 2345670"_qs, {u"Lena Brandt: Postleitzahl „7909“ ist ungültig"_qs}},
        {u"790981", u"030123", none, none,
         {u"Lena Brandt: Postleitzahl „790981“ ist ungültig"_qs, u"Lena Brandt: Telefonnummer „030123“ ist ungültig"_qs}},
        {u"", u"", none, none, {}},
    };
    for (const Case& c : cases) {
        const PatientImportTable table{.name = u"liste.csv"_qs,
                                       .headers = {u"Vorname"_qs, u"Nachname"_qs, u"PLZ"_qs, u"Telefon"_qs},
                                       .rows = {{u"Lena"_qs, u"Brandt"_qs, QString::fromUtf16(c.zip), QString::fromUtf16(c.phone)}}};
        const auto built =
            S::buildPatients(table, {{0, F::firstName}, {1, F::lastName}, {2, F::zip}, {3, F::phoneNumber}}, 77);
        const std::string tag = QString::fromUtf16(c.zip).toStdString() + " / " + QString::fromUtf16(c.phone).toStdString();
        // A refused cell does not cost the patient, even when both are refused.
        ASSERT_EQ(built.patients.size(), 1u) << tag;
        EXPECT_EQ(built.patients[0].zip, c.keptZip) << tag;
        EXPECT_EQ(built.patients[0].phoneNumber, c.keptPhone) << tag;
        std::vector<QString> texts;
        for (const PatientImportNotice& n : built.notices) texts.push_back(patientImportNoticeText(n));
        // Compares the order as well: the postcode is named before the phone number.
        EXPECT_EQ(texts, c.notices) << tag;
    }
}

}  // namespace halvex
