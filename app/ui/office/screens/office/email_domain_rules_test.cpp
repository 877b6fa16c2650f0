/*
 * Pins down the domain rules with tables of inputs and expected results: extraction, the order of
 * e-mail before website, the exact free-mail comparison, and the conversion of a JSON list to text
 * maps. The functions are called directly, without any setup or shared state.
 */
#include "ui/office/screens/office/email_domain_rules.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(EmailDomainRules, TheDomainOfAnAddressOrWebsite) {
    const struct {
        QString text;
        std::optional<QString> domain;
    } cases[] = {
        {u"info@Praxis-Sonne.de"_qs, u"praxis-sonne.de"_qs},
        {u"a@b@praxis.de"_qs, u"praxis.de"_qs},
        {u"  HTTPS://www.Praxis-Sonne.de/kontakt?x=1 "_qs, u"praxis-sonne.de"_qs},
        {u"http://praxis.example.org"_qs, u"praxis.example.org"_qs},
        {u"praxis.de/www.other.de"_qs, u"praxis.de"_qs},
        {u"ftp://praxis.de"_qs, std::nullopt},
        {u"www.praxis"_qs, std::nullopt},
        {u"localhost"_qs, std::nullopt},
        {u"   "_qs, std::nullopt},
        {QString(), std::nullopt},
    };
    // The input is printed on failure, since the loop gives every row the same source line.
    for (const auto& c : cases) EXPECT_EQ(extractEmailDomain(c.text), c.domain) << c.text.toStdString();

    // The e-mail is looked at first; an empty one gives way to the website.
    EXPECT_EQ(deriveOwnEmailDomain(u"x@gmail.com"_qs, u"praxis.de"_qs), u"gmail.com"_qs);
    EXPECT_EQ(deriveOwnEmailDomain(QString(), u"https://www.praxis.de/"_qs), u"praxis.de"_qs);
    EXPECT_EQ(deriveOwnEmailDomain(u"kein-at"_qs, u"praxis.de"_qs), u"praxis.de"_qs);
    EXPECT_EQ(deriveOwnEmailDomain(QString(), QString()), std::nullopt);
}

TEST(EmailDomainRules, FreeMailDomainsCompareExactly) {
    for (const char* refused : {"gmail.com", "googlemail.com", "web.de", "gmx.de", "gmx.at", "gmx.ch", "gmx.net", "gmx.com",
                                "t-online.de", "outlook.com", "outlook.de", "hotmail.com", "hotmail.de", "live.com", "live.de",
                                "msn.com", "yahoo.com", "yahoo.de", "icloud.com", "me.com", "mac.com", "aol.com", "mail.com",
                                "freenet.de", "arcor.de", "yandex.com", "proton.me", "protonmail.com", "GMX.DE"})
        EXPECT_TRUE(isFreeMailDomain(QString::fromUtf8(refused))) << refused;
    // These hold a provider's domain as an ending or a beginning, or differ by one character, so a
    // suffix, prefix or loose match would fail here.
    for (const char* own : {"praxis.gmx.de", "mail.web.de", "gmail.com.praxis.de", "praxis-sonne.de", "webde.de"})
        EXPECT_FALSE(isFreeMailDomain(QString::fromUtf8(own))) << own;
}

TEST(EmailDomainRules, RecordsAreTheMapsOfTheListAsText) {
    // Two of the four elements are maps; the text and the 7 must be skipped without ending the
    // list.
    const Json answer = Json::array({Json{{"type", "mx"}, {"name", "send.praxis.de"}, {"priority", 10}},
                                     "kein Eintrag", Json{{"type", "TXT"}, {"priority", nullptr}}, 7});
    const QVariantList records = parseDnsRecords(answer);
    // An assertion that stops the test, because the next checks index into the list.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].toMap(), (QVariantMap{{u"type"_qs, u"mx"_qs}, {u"name"_qs, u"send.praxis.de"_qs}, {u"priority"_qs, u"10"_qs}}));
    EXPECT_EQ(records[1].toMap(), (QVariantMap{{u"type"_qs, u"TXT"_qs}, {u"priority"_qs, u"null"_qs}}));
    // A single record outside a list gives nothing, and neither does a JSON null.
    EXPECT_TRUE(parseDnsRecords(Json{{"type", "TXT"}}).isEmpty());
    EXPECT_TRUE(parseDnsRecords(Json()).isEmpty());
}

}  // namespace
}  // namespace halvex
