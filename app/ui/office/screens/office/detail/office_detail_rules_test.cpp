/*
 * Pins the rules behind the practice edit screen as plain functions, without a view model or
 * services. The helpers build form texts that start from one acceptable form, and the tests change
 * single entries and compare the exact German message, address line or column value. The same
 * field rules are met at two levels: once per field as typed, and once for a whole save, where the
 * stored record decides which texts are checked. The last tests fix what a save writes and when
 * the form counts as changed.
 */
#include "ui/office/screens/office/detail/office_detail_rules.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using F = OfficeDetailField;

// The smallest form that may be saved: only the name is filled, the other texts stay empty. A case
// built on it therefore fails through the fields it sets itself.
OfficeDetailTexts valid() {
    OfficeDetailTexts t;
    t[static_cast<int>(F::name)] = u"Physio am Markt"_qs;
    return t;
}

// Overwrites one entry of valid(), the name included. Cases with two bad fields start from this
// and set the second by hand.
OfficeDetailTexts with(F field, const QString& text) {
    OfficeDetailTexts t = valid();
    t[static_cast<int>(field)] = text;
    return t;
}

TEST(OfficeDetailRulesTest, TheAddressLineLeavesOutEmptyParts) {
    struct Case {
        const char16_t *street, *number, *zip, *city, *line;
    };
    // Parts are trimmed before they are joined, so blanks count as empty. The comma appears only
    // between two filled halves: without street and number the line is "79098 Freiburg", and with
    // everything blank it is empty rather than ", ".
    const std::vector<Case> cases{
        {u" Marktplatz ", u"3", u"79098", u"Freiburg", u"Marktplatz 3, 79098 Freiburg"},
        {u"Marktplatz", u"3", u"79098", u"", u"Marktplatz 3, 79098"},
        {u"", u"", u"79098", u"Freiburg", u"79098 Freiburg"},
        {u"", u"3", u"", u"", u"3"},
        {u" ", u"", u"", u"  ", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(officeAddressLine(QString::fromUtf16(c.street), QString::fromUtf16(c.number),
                                    QString::fromUtf16(c.zip), QString::fromUtf16(c.city)),
                  QString::fromUtf16(c.line));
}

TEST(OfficeDetailRulesTest, IbanAndBicChecks) {
    struct Case {
        const char16_t* text;
        bool valid;
    };
    // Case and spaces do not matter, hyphens do. The length depends on the country: the Austrian
    // number passes with 20 characters, a German one needs 22. In the fourth row the account
    // number is one higher, which moves the remainder modulo 97 from the required 1 to 28.
    for (const Case& c : std::vector<Case>{{u"DE89370400440532013000", true},
                                           {u"de89 3704 0044 0532 0130 00", true},
                                           {u"AT611904300234573201", true},
                                           {u"DE89370400440532013001", false},   // check digits
                                           {u"DE8937040044053201300", false},    // German IBAN of 21
                                           {u"DE89-3704-0044-0532-0130-00", false},
                                           {u"", false}})
        EXPECT_EQ(isValidIban(QString::fromUtf16(c.text)), c.valid) << QString::fromUtf16(c.text).toStdString();
    // The refused rows have 9 characters, a digit inside the country code, and 12 characters.
    for (const Case& c : std::vector<Case>{{u"COBADEFFXXX", true}, {u"cobadeff", true}, {u"COBADEFF1", false},
                                           {u"COBA1EFF", false}, {u"COBADEFFXXXX", false}})
        EXPECT_EQ(isValidBic(QString::fromUtf16(c.text)), c.valid) << QString::fromUtf16(c.text).toStdString();
}

TEST(OfficeDetailRulesTest, TheFirstFailingCheckRefusesTheSave) {
    const QString ik = u"Das Institutionskennzeichen (IK) muss aus genau 9 Ziffern bestehen."_qs;
    const QString color = u"Bitte einen gültigen HEX-Code wie #088177 eingeben."_qs;
    struct Case {
        OfficeDetailTexts texts;
        bool hasRecord;
        std::optional<QString> refusal;
    };
    // Holds the same name as valid() and nothing else, so every other text that a case fills in
    // differs from the record and gets checked.
    Office stored;
    stored.name = u"Physio am Markt"_qs;
    // Two faults at once fix the order of the checks: the blank name is reported before the bad
    // mail address, and below the colour comes before the mail address too.
    OfficeDetailTexts nameless = with(F::email, u"kein-at"_qs);
    nameless[static_cast<int>(F::name)] = u"  "_qs;
    OfficeDetailTexts colorAndMail = with(F::brandColor, u"#FFF"_qs);
    colorAndMail[static_cast<int>(F::email)] = u"kein-at"_qs;
    // A colour passes with six digits without the hash or with eight digits after it, but not with
    // three. A blank mail address is no fault. The IK is trimmed at its ends only: " 123456789 "
    // passes, while "1234 56789" has nine digits and still fails on its inner space. Without a
    // record even a valid form is refused.
    const std::vector<Case> cases{
        {valid(), true, std::nullopt},
        {nameless, true, u"Bitte gib einen Praxisnamen ein."_qs},
        {colorAndMail, true, color},
        {with(F::brandColor, u"088177"_qs), true, std::nullopt},
        {with(F::brandColor, u"#80088177"_qs), true, std::nullopt},
        {with(F::email, u"kein-at"_qs), true, u"Bitte eine gültige E-Mail-Adresse eingeben."_qs},
        {with(F::email, u" "_qs), true, std::nullopt},
        {valid(), false, u"Praxis konnte nicht gespeichert werden (keine Praxis geladen)."_qs},
        {with(F::ik, u"12345678"_qs), true, ik},
        {with(F::ik, u"1234 56789"_qs), true, ik},
        {with(F::ik, u"12345678a"_qs), true, ik},
        {with(F::ik, u"1234567890"_qs), true, ik},
        {with(F::ik, u" 123456789 "_qs), true, std::nullopt},
        {with(F::invoiceIban, u"DE89370400440532013001"_qs), true, u"Bitte eine gültige IBAN eingeben."_qs},
        {with(F::invoiceBic, u"COBA"_qs), true, u"Bitte einen gültigen BIC (8 oder 11 Zeichen) eingeben."_qs},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(officeDetailsRefusal(cases[i].texts, cases[i].hasRecord ? std::optional(stored) : std::nullopt),
                  cases[i].refusal)
            << "case " << i;
}

TEST(OfficeDetailRulesTest, EachFieldIsCheckedAsTyped) {
    const QString zip = u"Bitte eine gültige Postleitzahl (5 Ziffern) eingeben."_qs;
    const QString phone = u"Bitte eine gültige Telefonnummer eingeben."_qs;
    const QString mail = u"Bitte eine gültige E-Mail-Adresse eingeben."_qs;
    struct Case {
        F field;
        const char16_t* text;
        std::optional<QString> issue;
    };
    // Empty text gives no issue, and fields without a rule accept anything: "7909A8" is refused as
    // a postal code but accepted as a city.
    const std::vector<Case> cases{
        {F::zip, u"79098", std::nullopt},       {F::zip, u" 79098 ", std::nullopt},
        {F::zip, u"7909A8", zip},              {F::zip, u"7909", zip},
        {F::zip, u"790988", zip},              {F::zip, u"", std::nullopt},
        {F::phoneNumber, u"abc", phone},       {F::phoneNumber, u"0761 123456", std::nullopt},
        {F::email, u"info@physio", mail},      {F::email, u"a@b@praxis.de", mail},
        {F::email, u"info@physio-markt.de", std::nullopt},
        {F::city, u"7909A8", std::nullopt},    {F::website, u"abc", std::nullopt},
        {F::ik, u"12345678", u"Das Institutionskennzeichen (IK) muss aus genau 9 Ziffern bestehen."_qs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(officeFieldIssue(c.field, QString::fromUtf16(c.text)), c.issue) << QString::fromUtf16(c.text).toStdString();
}

TEST(OfficeDetailRulesTest, StoredBadValuesDoNotBlockSavingOtherFieldsButChangedOnesAreChecked) {
    Office stored;
    stored.email = u"info@physio"_qs;
    stored.zip = u"7909A8"_qs;
    stored.phoneNumber = u"abc"_qs;
    stored.ik = u"1234"_qs;
    // The form opens with the faulty stored values, and only the city is then edited. A check that
    // ignored the record would refuse this save.
    OfficeDetailTexts t = officeDetailTexts(stored);
    t[static_cast<int>(F::city)] = u"Freiburg"_qs;
    // The stored name is empty as well: unchanged, it is no refusal either.
    EXPECT_EQ(officeDetailsRefusal(t, stored), std::nullopt);
    // Every value is faulty and also differs from the stored one, since a faulty text equal to the
    // stored one would pass.
    const std::vector<std::pair<F, const char16_t*>> changes{
        {F::email, u"info@physio.de2@"}, {F::zip, u"7909A"}, {F::phoneNumber, u"abcd"}, {F::ik, u"12345"}};
    for (const auto& [field, value] : changes) {
        // A fresh copy for each round, so that exactly one faulty field is changed at a time.
        OfficeDetailTexts changed = t;
        changed[static_cast<int>(field)] = QString::fromUtf16(value);
        EXPECT_EQ(officeDetailsRefusal(changed, stored), officeFieldIssue(field, QString::fromUtf16(value)))
            << officeDetailColumn(field);
        // The comparison above would also hold if both functions found nothing, so the refusal
        // itself is asserted as well.
        EXPECT_TRUE(officeDetailsRefusal(changed, stored).has_value()) << officeDetailColumn(field);
    }
    OfficeDetailTexts cleared = t;
    cleared[static_cast<int>(F::name)] = u" "_qs;
    // The record gets its name only now. Against this name the blank text is a change and is
    // refused, whereas the empty name above matched the record and passed.
    stored.name = u"Physio am Markt"_qs;
    EXPECT_EQ(officeDetailsRefusal(cleared, stored), u"Bitte gib einen Praxisnamen ein."_qs);
}

TEST(OfficeDetailRulesTest, TheUpdateHoldsTheColumnsInOrderTrimmedWithNoneForEmptyOptionalOnes) {
    OfficeDetailTexts t = with(F::zip, u" 79098 "_qs);
    t[static_cast<int>(F::ik)] = u" 123456789 "_qs;
    t[static_cast<int>(F::brandColor)] = u" #088177"_qs;
    // The lookup answers only to exactly "79098". The form holds " 79098 ", so "BW" further down
    // also proves that the code is trimmed before the lookup.
    const Json update = officeDetailUpdate(t, [](const std::optional<QString>& zip) {
        return zip == u"79098"_qs ? std::optional<QString>(u"BW"_qs) : std::nullopt;
    });
    std::vector<std::string> keys;
    for (const auto& [key, value] : update.items()) keys.push_back(key);
    // The expected keys are not alphabetical, so this also pins the order in which the columns are
    // put in. The state follows the postal code it is derived from.
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "street", "house_number", "zip", "federal_state", "city",
                                              "phone_number", "email", "website", "google_maps_url", "fax",
                                              "invoice_owner_name", "invoice_tax_number", "invoice_vat_id",
                                              "invoice_bank_name", "invoice_iban", "invoice_bic", "ik",
                                              "brand_color"}));
    EXPECT_EQ(update["zip"], "79098");
    EXPECT_EQ(update["federal_state"], "BW");
    EXPECT_EQ(update["ik"], "123456789");
    EXPECT_EQ(update["brand_color"], "#088177");
    EXPECT_EQ(update["street"], "");  // written as the empty text
    for (const char* none : {"google_maps_url", "fax", "invoice_vat_id"}) EXPECT_TRUE(update[none].is_null()) << none;
    EXPECT_TRUE(officeDetailUpdate(valid(), {})["federal_state"].is_null());
}

TEST(OfficeDetailRulesTest, OnlyTrimmedDifferencesCountAsUnsavedChanges) {
    Office office;
    office.name = u"Physio am Markt"_qs;
    office.city = u"Freiburg"_qs;
    OfficeDetailTexts t = officeDetailTexts(office);
    EXPECT_FALSE(officeDetailsDiffer(office, t));
    t[static_cast<int>(F::city)] = u" Freiburg  "_qs;
    EXPECT_FALSE(officeDetailsDiffer(office, t));
    t[static_cast<int>(F::city)] = u"freiburg"_qs;
    EXPECT_TRUE(officeDetailsDiffer(office, t));
    // Starts again from the record, so that the changed city cannot be what makes the last check
    // true.
    t = officeDetailTexts(office);
    t[static_cast<int>(F::brandColor)] = u"#088177"_qs;
    EXPECT_TRUE(officeDetailsDiffer(office, t));
}

}  // namespace
}  // namespace halvex
