// The health card's two files to one record: where the XML is found in a file, how elements and texts
// are read, the dates, and the record's own rules.
#include "data/services/card_reader/egk_vsd_parser.h"

#include "test_support/gzip_data.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace EgkVsdParser;

using halvex::test::gzip;

// Wraps the given elements in a complete document. Only the declaration takes the encoding name,
// the bytes are not converted, so the caller must pass inner already encoded to match. The
// insurance number stands outside the person element and is in every document built here.
QByteArray person(const QByteArray& inner, const QByteArray& encoding = "ISO-8859-15") {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\" standalone=\"yes\"?>"
           "<vsdp:UC_PersoenlicheVersichertendatenXML xmlns:vsdp=\"http://ws.gematik.de/fa/vsdm/vsd/v5.2\">"
           "<vsdp:Versicherter><vsdp:Versicherten_ID>A123456780</vsdp:Versicherten_ID><vsdp:Person>" +
           inner + "</vsdp:Person></vsdp:Versicherter></vsdp:UC_PersoenlicheVersichertendatenXML>";
}
// The shortest document with a readable last name. Its declaration says ISO-8859-15, so letters
// beyond ASCII must be given as bytes of that set.
QByteArray named(const QByteArray& lastName) { return person("<vsdp:Nachname>" + lastName + "</vsdp:Nachname>"); }
// The personal-data file: two length bytes, the gzip data, the rest of the file.
QByteArray pdFile(const QByteArray& gz, const QByteArray& trailing = {}) {
    // The length goes high byte first: 300 bytes of gzip data give 01 2C. The gzip data then
    // begins at offset 2.
    return QByteArray(1, char(gz.size() >> 8)) + char(gz.size() & 0xFF) + gz + trailing;
}
// Eight bytes, so that gzip data appended to them begins at offset 8, where the insurance data is
// expected.
const QByteArray kHeader8 = QByteArray::fromHex("0008011000000000");

// The counterpart of person() for the insurance file, under its own root element and prefix. The
// encoding is fixed here, so inner has to be ISO-8859-15 bytes.
QByteArray insurance(const QByteArray& inner) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><vsda:UC_AllgemeineVersicherungsdatenXML "
           "xmlns:vsda=\"http://ws.gematik.de/fa/vsdm/vsd/v5.2\"><vsda:Versicherter>" +
           inner + "</vsda:Versicherter></vsda:UC_AllgemeineVersicherungsdatenXML>";
}

// Puts a visible word in place of a missing record, so that a table row can tell "no record" from
// a record whose last name is empty.
QString lastNameOf(const QByteArray& file) {
    const auto d = parsePersonalData(file);
    return d ? d->lastName : u"(none)"_qs;
}

TEST(EgkVsdParserTest, TheXmlIsFoundAtTheFixedOffsetOrAtTheNextGzipMagicThatReads) {
    const QByteArray good = gzip(named("Meyer"));
    QByteArray damaged = good;
    // Bytes 12 and 13 lie behind the ten fixed bytes of a gzip header. The magic in bytes 0 and 1
    // stays whole, so the data is still found as a candidate and fails only when it is read.
    // Inverting the bits guarantees that both bytes differ from before.
    damaged[12] = char(~damaged[12]), damaged[13] = char(~damaged[13]);
    // One byte more than the parser may inflate. Equal bytes compress well, so the file itself
    // stays small while its content passes the bound.
    QByteArray bomb = gzip(QByteArray(kMaxInflated + 1, ' '));
    struct Case {
        const char* name;
        QByteArray file;
        QString lastName;
    };
    // Two rows hold a first candidate that cannot be used, one for its gzip data and one for its
    // XML, and expect the name from the second: the search has to go on after either failure. XML
    // that is not compressed is not accepted, even though it is well formed.
    const std::vector<Case> cases = {
        {"at offset 2", pdFile(good), u"Meyer"_qs},
        {"followed by the rest of the file", pdFile(good, QByteArray(300, '\0') + QByteArray(40, '\xFF')), u"Meyer"_qs},
        {"damaged at offset 2, whole further on", pdFile(damaged) + gzip(named("Weber")), u"Weber"_qs},
        {"unreadable XML at offset 2, then a document", pdFile(gzip("<vsdp:Nachname>Kaputt")) + gzip(named("Weber")),
         u"Weber"_qs},
        {"no header, the data at offset 0", good, u"Meyer"_qs},
        {"no gzip magic at all", QByteArray(2, '\0') + named("Meyer"), u"(none)"_qs},
        {"only the header", QByteArray::fromHex("1F8B"), u"(none)"_qs},
        {"empty", QByteArray(), u"(none)"_qs},
        {"inflating past the bound", pdFile(bomb), u"(none)"_qs},
        {"a DTD, whose entities are never expanded",
         pdFile(gzip("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                     "<a><Nachname>&x;</Nachname></a>")),
         u"(none)"_qs},
    };
    for (const Case& c : cases) EXPECT_EQ(lastNameOf(c.file), c.lastName) << c.name;

    // The insurance data from offset 8; a file no longer than its offset is not searched.
    const QByteArray vd = gzip(insurance("<vsda:Kostentraeger><vsda:Name>AOK</vsda:Name></vsda:Kostentraeger>"));
    // The assertion ends the test on a missing record, so the next line never dereferences an
    // empty optional.
    ASSERT_TRUE(parseInsuranceData(kHeader8 + vd));
    EXPECT_EQ(parseInsuranceData(kHeader8 + vd)->insurerName, u"AOK"_qs);
    // Six bytes, fewer than the offset of 8, although the gzip magic stands at index 2.
    EXPECT_FALSE(parseInsuranceData(QByteArray::fromHex("00001F8B0000")));
}

TEST(EgkVsdParserTest, ThePersonalFieldsAreReadByLocalNameFromTheFirstAddress) {
    // The elements are out of their usual order and partly without a prefix, so only the local
    // name can match them. The second first name and the second postal code must not replace the
    // earlier ones. The literal is split after \xdf because a hex escape takes every hex digit
    // that follows, and the "e" would become part of it.
    const QByteArray inner =
        "<vsdp:Geburtsdatum>19850210</vsdp:Geburtsdatum><vsdp:Vorname>J\xf6rg</vsdp:Vorname>"
        "<vsdp:Nachname>  M\xfcller-\xa6imek </vsdp:Nachname><vsdp:Geschlecht>M</vsdp:Geschlecht>"
        "<Vorsatzwort><![CDATA[v]]>on</Vorsatzwort>"
        "<vsdp:Namenszusatz>  </vsdp:Namenszusatz>"
        "<vsdp:StrassenAdresse><vsdp:Postleitzahl>79098</vsdp:Postleitzahl><vsdp:Ort>Freiburg</vsdp:Ort>"
        "<vsdp:Land><vsdp:Wohnsitzlaendercode>D</vsdp:Wohnsitzlaendercode></vsdp:Land>"
        "<vsdp:Strasse>Hauptstra\xdf" "e</vsdp:Strasse><vsdp:Hausnummer>3a</vsdp:Hausnummer></vsdp:StrassenAdresse>"
        "<vsdp:PostfachAdresse><vsdp:Postleitzahl>99999</vsdp:Postleitzahl></vsdp:PostfachAdresse>"
        "<vsdp:Vorname>Zweiter</vsdp:Vorname>";
    const auto d = parsePersonalData(pdFile(gzip(person(inner))));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->firstName, u"Jörg"_qs) << "the first occurrence";
    EXPECT_EQ(d->lastName, u"Müller-Šimek"_qs) << "ISO-8859-15, trimmed";
    EXPECT_EQ(d->namePrefix, u"von"_qs) << "text and CDATA";
    // Qt compares a null and an empty QString as equal, so this holds for either form of "absent".
    EXPECT_EQ(d->nameSuffix, QString()) << "blank is absent";
    EXPECT_EQ(d->birthDate, QDate(1985, 2, 10));
    EXPECT_EQ(d->sex, u"M"_qs);
    EXPECT_EQ(d->insuranceNumber, u"A123456780"_qs);
    EXPECT_EQ(d->street, u"Hauptstraße"_qs);
    EXPECT_EQ(d->houseNumber, u"3a"_qs);
    // The post box in the same document carries 99999, which must not show up here.
    EXPECT_EQ(d->zipCode, u"79098"_qs) << "the street address before the post box";
    EXPECT_EQ(d->city, u"Freiburg"_qs);
    EXPECT_EQ(d->countryCode, u"D"_qs);

    // With no street address, the postal code, city and country come from the post box address.
    // Its box number must not slip into the street or the house number, which both stay empty.
    const auto box = parsePersonalData(pdFile(gzip(person(
        "<vsdp:Nachname>Post</vsdp:Nachname><vsdp:PostfachAdresse><vsdp:Postleitzahl>10117</vsdp:Postleitzahl>"
        "<vsdp:Ort>Berlin</vsdp:Ort><vsdp:Postfach>1234</vsdp:Postfach><vsdp:Land><vsdp:Wohnsitzlaendercode>D"
        "</vsdp:Wohnsitzlaendercode></vsdp:Land></vsdp:PostfachAdresse>"))));
    ASSERT_TRUE(box);
    EXPECT_EQ(box->zipCode, u"10117"_qs);
    EXPECT_EQ(box->city, u"Berlin"_qs);
    EXPECT_EQ(box->countryCode, u"D"_qs);
    EXPECT_EQ(box->street, QString());
    EXPECT_EQ(box->houseNumber, QString());
}

TEST(EgkVsdParserTest, TextIsDecodedByItsDeclarationElseAsUtf8WithReplacement) {
    struct Case {
        const char* name;
        QByteArray xml;
        QString lastName;
    };
    // The same byte A6 is Š in ISO-8859-15 and ¦ in ISO-8859-1, so the first two rows prove that
    // the declared name is obeyed. In the last row FC is no valid UTF-8 and becomes one
    // replacement character, while the rest of the name survives. The prefix "a" is bound nowhere
    // and the name is still read.
    const std::vector<Case> cases = {
        {"ISO-8859-15", named("\xa6imek \xa4"), u"Šimek €"_qs},
        {"ISO-8859-1", person("<a:Nachname>\xa6imek</a:Nachname>", "ISO-8859-1"), u"¦imek"_qs},
        {"UTF-8", person("<a:Nachname>M\xc3\xbcller</a:Nachname>", "UTF-8"), u"Müller"_qs},
        {"no declaration, bad bytes", "<r><Nachname>M\xfcller</Nachname></r>", u"M\uFFFDller"_qs},
    };
    for (const Case& c : cases) EXPECT_EQ(lastNameOf(pdFile(gzip(c.xml))), c.lastName) << c.name;
}

TEST(EgkVsdParserTest, TheInsuranceFieldsAndTheMergeOfBothFiles) {
    // The start date is written without hyphens and the end date with them, and both have to be
    // read. The insurer's name has an umlaut as an ISO-8859-15 byte, so this file's declaration is
    // obeyed too.
    const QByteArray vd = kHeader8 + gzip(insurance(
                                          "<vsda:Versicherungsschutz><vsda:Beginn>20200101</vsda:Beginn><vsda:Ende>2029-12-31</vsda:Ende>"
                                          "<vsda:Kostentraeger><vsda:Kostentraegerkennung>108018007</vsda:Kostentraegerkennung>"
                                          "<vsda:Name>AOK Baden-W\xfcrttemberg</vsda:Name></vsda:Kostentraeger></vsda:Versicherungsschutz>"
                                          "<vsda:Zusatzinfos><vsda:Versichertenart>1</vsda:Versichertenart></vsda:Zusatzinfos>"));
    const QByteArray pd = pdFile(gzip(person("<vsdp:Vorname>Lena</vsdp:Vorname><vsdp:Nachname>Wagner</vsdp:Nachname>")));
    const auto both = parse(pd, vd);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->lastName, u"Wagner"_qs);
    EXPECT_EQ(both->insurerName, u"AOK Baden-Württemberg"_qs);
    EXPECT_EQ(both->insurerIk, u"108018007"_qs);
    EXPECT_EQ(both->insuredKind, u"1"_qs);
    EXPECT_EQ(both->coverageStart, QDate(2020, 1, 1));
    EXPECT_EQ(both->coverageEnd, QDate(2029, 12, 31));

    // An unreadable insurance file costs only its own fields; the personal data still gives a
    // record.
    const auto onlyPersonal = parse(pd, QByteArray("kaputt"));
    ASSERT_TRUE(onlyPersonal);
    EXPECT_EQ(onlyPersonal->insurerName, QString());
    EXPECT_EQ(onlyPersonal->lastName, u"Wagner"_qs);
    // Insurance data alone gives a record, but one with neither last name nor insurance number, so
    // it is not usable. Callers have to check isUsable() as well as the optional.
    const auto onlyInsurance = parse(std::nullopt, vd);
    ASSERT_TRUE(onlyInsurance);
    EXPECT_FALSE(onlyInsurance->isUsable());
    EXPECT_FALSE(parse(std::nullopt, std::nullopt));
    // Files that are present but unreadable count like absent ones: no record, rather than an
    // empty one.
    EXPECT_FALSE(parse(QByteArray("x"), QByteArray()));
}

TEST(EgkVsdParserTest, Dates) {
    struct Case {
        const char* text;
        std::optional<QDate> date;
    };
    // A missing month or day counts as 1: "198507" is 1 July. A day up to 31 that the month lacks
    // runs into the next one: 31 April gives 1 May, and 30 February 2024, a leap year, gives 1
    // March. Month 13, day 32 and zeros are refused, as are fewer than four digits. Digits after
    // the eighth are ignored.
    const std::vector<Case> cases = {
        {"19850210", QDate(1985, 2, 10)}, {"1985-02-10", QDate(1985, 2, 10)}, {"1985", QDate(1985, 1, 1)},
        {"198507", QDate(1985, 7, 1)},    {"19850000", std::nullopt},         {"19851310", std::nullopt},
        {"19850232", std::nullopt},       {"19850431", QDate(1985, 5, 1)},    {"20240230", QDate(2024, 3, 1)},
        {"", std::nullopt},               {"unbekannt", std::nullopt},        {"198", std::nullopt},
        {"1985021099", QDate(1985, 2, 10)},
    };
    for (const Case& c : cases) EXPECT_EQ(parseDate(QString::fromLatin1(c.text)), c.date) << c.text;
}

TEST(EgkVsdParserTest, UsableMergeAndFullName) {
    struct Case {
        InsuredPersonData d;
        bool usable;
        QString fullName;
    };
    // A last name or an insurance number makes a record usable, and blanks count as neither. First
    // name, street and insurer together are not enough. In the full name the prefix comes first
    // and the suffix stands between first and last name; absent parts leave no extra space.
    const std::vector<Case> cases = {
        {{.firstName = u"Lena"_qs, .lastName = u"Wagner"_qs, .namePrefix = u"von"_qs}, true, u"von Lena Wagner"_qs},
        {{.insuranceNumber = u"A123456780"_qs}, true, u""_qs},
        {{.lastName = u"  "_qs, .insuranceNumber = u" "_qs}, false, u""_qs},
        {{.firstName = u"Lena"_qs, .street = u"Hauptstr."_qs, .insurerName = u"AOK"_qs}, false, u"Lena"_qs},
        {{.firstName = u"Otto"_qs, .lastName = u"Lilienthal"_qs, .nameSuffix = u"Graf"_qs}, true, u"Otto Graf Lilienthal"_qs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.d.isUsable(), c.usable) << c.fullName.toStdString();
        EXPECT_EQ(c.d.fullName(), c.fullName);
    }

    const InsuredPersonData a{.firstName = u"Lena"_qs, .lastName = u"Wagner"_qs, .birthDate = QDate(1990, 1, 2),
                              .insurerName = u"alt"_qs};
    const InsuredPersonData b{.lastName = u"Berg"_qs, .insurerName = u"AOK"_qs, .insurerIk = u"108018007"_qs,
                              .coverageStart = QDate(2020, 1, 1)};
    // The argument wins wherever it has a value, here last name and insurer; what it leaves empty,
    // here first name and birth date, is kept from a.
    const InsuredPersonData m = a.mergeWith(b);
    // Comparing whole records also shows that no other field was filled.
    EXPECT_EQ(m, (InsuredPersonData{.firstName = u"Lena"_qs, .lastName = u"Berg"_qs, .birthDate = QDate(1990, 1, 2),
                                    .insurerName = u"AOK"_qs, .insurerIk = u"108018007"_qs, .coverageStart = QDate(2020, 1, 1)}));
    EXPECT_EQ(a.lastName, u"Wagner"_qs) << "neither input changes";
    // Debug lines name no person.
    EXPECT_FALSE(m.toString().contains(u"Lena"_qs));
    EXPECT_FALSE(m.toString().contains(u"Berg"_qs));
}

}  // namespace
}  // namespace halvex
