// The address rules of the unsubscribe-list import and its result lines.
#include "data/services/unsubscribe_import/unsubscribe_import_service.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(UnsubscribeImport, AddressesAreTrimmedLowerCasedAndTakenOnce) {
    for (const char* cell : {"a@b.de", " a.b@c.d.example "})
        EXPECT_TRUE(UnsubscribeImportService::isEmailAddress(QString::fromLatin1(cell))) << cell;
    // In order: no dot after the "@", a blank inside, a second "@", nothing before the "@",
    // nothing after the dot, nothing between "@" and dot, and an empty cell.
    for (const char* cell : {"a@bde", "a b@c.de", "a@b@c.de", "@b.de", "a@b.", "a@.de", ""})
        EXPECT_FALSE(UnsubscribeImportService::isEmailAddress(QString::fromLatin1(cell))) << cell;

    // The first two rows differ only in case and blanks, and the third lacks the dot after the
    // "@".
    const PatientImportTable table{.name = u"l.csv"_qs,
                                   .headers = {u"Name"_qs, QString(), u"Mail"_qs},
                                   .rows = {{u"A"_qs, u"x"_qs, u"  Lena@Berg.Example "_qs},
                                            {u"B"_qs, u"y"_qs, u"lena@berg.example"_qs},
                                            {u"C"_qs, u"z"_qs, u"kein@adresse"_qs},
                                            {u"D"_qs, u"w"_qs, u"jo@berg.example"_qs}}};
    // Four rows leave two addresses, in the order of their first appearance.
    EXPECT_EQ(UnsubscribeImportService::collectEmails(table, 2), (QStringList{u"lena@berg.example"_qs, u"jo@berg.example"_qs}));
    EXPECT_TRUE(UnsubscribeImportService::collectEmails(table, 1).isEmpty());
    // Column 7 lies beyond every row; the rows are skipped rather than read out of range.
    EXPECT_TRUE(UnsubscribeImportService::collectEmails(table, 7).isEmpty());
}

TEST(UnsubscribeImport, TheMappingIsReadByHeaderAsItStandsThenTrimmed) {
    const QStringList headers = {u"Name"_qs, u" E-Mail "_qs, u"Mail"_qs};
    PatientImportMapping mapping{{u"E-Mail"_qs, PatientImportField::email}};
    // " E-Mail " is no key of the mapping, but its trimmed form is, so column 1 is found.
    EXPECT_EQ(UnsubscribeImportService::emailColumnFromMapping(headers, mapping), 1);
    mapping[u" E-Mail "_qs] = std::nullopt;  // the header as it stands wins
    mapping[u"Mail"_qs] = PatientImportField::email;
    // " E-Mail " is now a key without a field. The trimmed key "E-Mail" is no longer consulted for
    // it, and the search reaches "Mail" in column 2.
    EXPECT_EQ(UnsubscribeImportService::emailColumnFromMapping(headers, mapping), 2);
    EXPECT_EQ(UnsubscribeImportService::emailColumnFromMapping(headers, {}), std::nullopt);
    // Ties the two functions together: the keys heuristicMapping produces must be ones that
    // emailColumnFromMapping finds again.
    EXPECT_EQ(UnsubscribeImportService::emailColumnFromMapping({u"E-Mail-Adresse"_qs},
                                                               PatientImportService::heuristicMapping({u"E-Mail-Adresse"_qs})),
              0);
}

TEST(UnsubscribeImport, ResultLinesAndTextForm) {
    struct Case {
        UnsubscribeImportResult result;
        QString first, second;
    };
    // The cases cover singular and plural in both lines and each branch of the second. The last
    // has more patients than addresses, which happens when patients share one.
    const std::vector<Case> cases = {
        {{.read = 250, .unsubscribed = 240, .withoutMatch = 10}, u"240 Patienten vom Newsletter abgemeldet."_qs,
         u"10 von 250 Adressen ohne Treffer in dieser Praxis."_qs},
        {{.read = 1, .unsubscribed = 1, .withoutMatch = 0}, u"1 Patient vom Newsletter abgemeldet."_qs, u"Die Adresse hatte eine Akte."_qs},
        {{.read = 1, .unsubscribed = 0, .withoutMatch = 1}, u"0 Patienten vom Newsletter abgemeldet."_qs,
         u"1 von 1 Adresse ohne Treffer in dieser Praxis."_qs},
        {{.read = 3, .unsubscribed = 4, .withoutMatch = 0}, u"4 Patienten vom Newsletter abgemeldet."_qs, u"Alle 3 Adressen hatten eine Akte."_qs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unsubscribeResultFirstLine(c.result), c.first);
        EXPECT_EQ(unsubscribeResultSecondLine(c.result), c.second);
    }
    EXPECT_EQ((UnsubscribeImportResult{.read = 250, .unsubscribed = 240, .withoutMatch = 10}).toString(),
              u"UnsubscribeImportResult(read: 250, unsubscribed: 240, withoutMatch: 10)");
}

}  // namespace
}  // namespace halvex
