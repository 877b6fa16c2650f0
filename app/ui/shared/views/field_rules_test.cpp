/*
 * Pins the exact results of the form-field helpers: the messages for required, e-mail, phone,
 * postcode and web address texts, and the strings and URLs that the line-break, suggestion, link
 * and label helpers build. The tests are independent of each other, set up no window or service,
 * and share only the three German messages below. Those are compared literally, so rewording a
 * message in the rules means rewording it here too.
 */
#include "ui/shared/views/field_rules.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

const QString kRequired = u"Pflichtfeld"_qs;
const QString kEmail = u"Bitte eine gültige E-Mail-Adresse eingeben."_qs;
const QString kPhone = u"Bitte eine gültige Telefonnummer eingeben."_qs;

// The expected pair keeps "no message" apart from "valid": a blank text that is not required gives
// no message and still false, while "Lena" gives no message and true. Blanks alone count as empty,
// and blanks around an e-mail address do not spoil it. The phone rows mark the edges: 0123456 with
// seven digits passes, 012345 with six fails, and brackets pass after 0049 but not at the very
// start.
TEST(FieldRules, BuiltInChecks) {
    const struct {
        QString value;
        bool required, isEmail, isPhone;
        FieldCheck expected;
    } cases[] = {
        {u""_qs, false, false, false, {std::nullopt, false}},
        {u""_qs, true, false, false, {kRequired, false}},
        {u"   "_qs, true, false, false, {kRequired, false}},
        {u"   "_qs, false, true, true, {std::nullopt, false}},
        {u"Lena"_qs, true, false, false, {std::nullopt, true}},
        {u" lena.wagner@praxis-nord.de "_qs, false, true, false, {std::nullopt, true}},
        {u"lena@praxis"_qs, false, true, false, {kEmail, false}},
        {u"lena@@praxis.de"_qs, false, true, false, {kEmail, false}},
        {u"lena wagner@praxis.de"_qs, false, true, false, {kEmail, false}},
        {u"0123456"_qs, false, false, true, {std::nullopt, true}},
        {u"012345"_qs, false, false, true, {kPhone, false}},
        {u"+49 30 1234-567"_qs, false, false, true, {std::nullopt, true}},
        {u"0049 (30) 123456"_qs, false, false, true, {std::nullopt, true}},
        {u"(030) 123456"_qs, false, false, true, {kPhone, false}},
        {u"030 12345a6"_qs, false, false, true, {kPhone, false}},
        // Both flags: the e-mail rule comes first.
        {u"nicht-gültig"_qs, false, true, true, {kEmail, false}},
    };
    for (const auto& c : cases) {
        // The loop goes on after a failed row, so the streamed value tells which row it was.
        EXPECT_EQ(checkFieldText(c.value, c.required, c.isEmail, c.isPhone), c.expected) << c.value.toStdString();
    }
}

TEST(FieldRules, PostcodesAndWebAddresses) {
    const QString zip = u"Bitte eine gültige Postleitzahl (5 Ziffern) eingeben."_qs;
    // Five digits pass with blanks around them, as in " 01067 ", but not with one inside, as in
    // "79 098". An empty text raises no issue, since being required is a separate rule.
    for (const auto& [text, ok] : std::vector<std::pair<QString, bool>>{{u"79098"_qs, true}, {u" 01067 "_qs, true},
                                                                          {QString(), true}, {u"7909A"_qs, false},
                                                                          {u"7909"_qs, false}, {u"790981"_qs, false},
                                                                          {u"79 098"_qs, false}}) {
        // The spelled-out optional gives both arms of the conditional one type; nullopt and a
        // QString have none in common.
        EXPECT_EQ(postcodeIssue(text), ok ? std::nullopt : std::optional<QString>(zip)) << text.toStdString();
        // The member form must give the same verdict as a plain string, where empty stands for no
        // issue.
        EXPECT_EQ(FieldRules().postcodeIssue(text), ok ? QString() : zip);
    }
    // A bare host with a dot passes, with or without http or https in front. Another scheme, a
    // host without a dot, a blank inside the host and a scheme with nothing after it are issues.
    for (const auto& [text, ok] : std::vector<std::pair<QString, bool>>{
             {u"praxis.de"_qs, true}, {u"www.physio-am-park.de"_qs, true}, {u"https://www.praxis.de/team"_qs, true},
             {u"http://praxis-müller.de"_qs, true}, {QString(), true}, {u"htp:/x"_qs, false}, {u"x"_qs, false},
             {u"https://"_qs, false}, {u"www.praxis .de"_qs, false}, {u"ftp://praxis.de"_qs, false},
             {u"mailto:info@praxis.de"_qs, false}}) {
        // A value here means an issue, hence the comparison with the negated flag; the wording of
        // the message is not checked.
        EXPECT_EQ(webAddressIssue(text).has_value(), !ok) << text.toStdString();
    }
}

TEST(FieldRules, LineBreaksAndSuggestions) {
    // The whole run \r\n\n becomes a single blank, not one for each character.
    EXPECT_EQ(collapseLineBreaks(u"Hauptstraße 5\r\n\n12345 Berlin"_qs), u"Hauptstraße 5 12345 Berlin"_qs);
    // Stripping puts nothing in place of the break, so the parts join up.
    EXPECT_EQ(stripLineBreaks(u"Haupt\r\nstraße\n5"_qs), u"Hauptstraße5"_qs);

    const QStringList s{u"Krankengymnastik"_qs, u"Manuelle Therapie"_qs, u"KG am Gerät"_qs, u"Massage"_qs};
    EXPECT_EQ(filterSuggestions(s, u"kr"_qs), QStringList{u"Krankengymnastik"_qs});
    // Matching ignores case and keeps the order of the source list. The extra brackets stop the
    // comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(filterSuggestions(s, u"K"_qs), (QStringList{u"Krankengymnastik"_qs, u"KG am Gerät"_qs}));
    EXPECT_EQ(filterSuggestions(s, u"MA"_qs), (QStringList{u"Manuelle Therapie"_qs, u"Massage"_qs}));
    EXPECT_TRUE(filterSuggestions(s, u"therapie"_qs).isEmpty());  // only the start matches
    // An empty input suggests nothing rather than the whole list.
    EXPECT_TRUE(filterSuggestions(s, u""_qs).isEmpty());
}

TEST(FieldRules, ContactLinksCannotBeExtendedByTheValue) {
    // A query or fragment in a stored address stays part of the path, encoded.
    const QUrl mail = mailtoUrl(u"lena@praxis.de?subject=Rechnung&body=Bitte zahlen#x"_qs);
    EXPECT_EQ(mail.scheme(), u"mailto"_qs);
    EXPECT_FALSE(mail.hasQuery());
    EXPECT_FALSE(mail.hasFragment());
    // Only ? and # would end the path, so they become %3F and %23; & and = mean nothing special
    // there and stay as they are.
    EXPECT_EQ(mail.toString(QUrl::FullyEncoded), u"mailto:lena@praxis.de%3Fsubject=Rechnung&body=Bitte%20zahlen%23x"_qs);
    EXPECT_EQ(mailtoUrl(u" lena.wagner@praxis-nord.de "_qs).toString(), u"mailto:lena.wagner@praxis-nord.de"_qs);

    EXPECT_EQ(telUrl(u"+49 30 1234-567"_qs).toString(), u"tel:+49 30 1234-567"_qs);
    // Separators and letters drop out but later digits stay: 030, 1234567 and the 9 after "ext="
    // join to 03012345679.
    EXPECT_EQ(telUrl(u"030/1234567;ext=9?x#y"_qs).toString(), u"tel:03012345679"_qs);
    EXPECT_EQ(whatsappUrl(u"+49 (151) 234-5678"_qs).toString(), u"https://wa.me/+491512345678"_qs);

    const QUrl map = mapSearchUrl(u"Hauptstraße 5 & 7, 10115 Berlin"_qs);
    EXPECT_EQ(map.host(), u"www.google.com"_qs);
    EXPECT_EQ(map.path(), u"/maps/search/"_qs);
    // The & of the address must arrive as %26, or it would start another query parameter after
    // "5".
    EXPECT_EQ(map.query(QUrl::FullyEncoded), u"api=1&query=Hauptstra%C3%9Fe%205%20%26%207%2C%2010115%20Berlin"_qs);
}

TEST(FieldRules, RequiredFieldLabel) {
    const QColor red(0xFFC34A36u);
    EXPECT_EQ(buildRequiredFieldLabel(u"Vorname"_qs, false, red), u"Vorname"_qs);
    // The label is rich text, so the caption's own & is escaped. The colour appears without the
    // alpha byte FF of the value above.
    EXPECT_EQ(buildRequiredFieldLabel(u"Straße & Nr."_qs, true, red), u"Straße &amp; Nr. <b><font color=\"#c34a36\">*</font></b>"_qs);
}

}  // namespace
}  // namespace halvex
