/*
 * Builds DATEV booking batches and reads the bytes back with parseDatev, so that most checks
 * compare parsed fields and their quoting instead of raw text. The helpers invoice and row make
 * the input, and expectBooking checks a whole booking line of 125 columns. The later tests call
 * the text cutting, the Latin-1 conversion, the split by year and the file name directly. A batch
 * holds rows of a single calendar year, so mixed rows go through groupRowsByYear before they are
 * built.
 */
#include "data/billing/datev_export_service.h"

#include "core/clock.h"
#include "test_support/datev_reader.h"

#include <QTime>

#include <gtest/gtest.h>

#include <stdexcept>

namespace halvex {
namespace {

using test::centsOf;
using test::Field;
using test::Line;
using test::parseDatev;

// The second member is the quoted flag. It lets the header test tell a quoted empty text, q({}),
// from a bare empty column, plain({}).
Field q(const QString& t) { return Field{t, true}; }
Field plain(const QString& t) { return Field{t, false}; }

Invoice invoice(qint64 id, qint64 totalCents, const QDate& date, std::optional<QString> number) {
    Invoice i;
    i.id = id;
    i.totalCents = totalCents;
    // The local time of day keeps the invoice on the given calendar day. Booking dates and the
    // header's date range are expected from this value.
    i.createdAt = Timestamp::localFromParts(date, QTime(9, 30));
    i.publicInvoiceNumber = std::move(number);
    i.status = u"issued"_qs;
    return i;
}

// The fee is part of the invoice total and does not come on top: a total of 12500 with a fee of
// 500 is expected as 12000 and 500.
DatevExportRow row(Invoice i, qint64 fee = 0, const QString& name = u"Erika Mustermann"_qs) {
    return DatevExportRow{.dunningFeeCents = fee, .invoice = std::move(i), .patientName = name};
}

// The checked fields of one booking line.
struct Booking {
    // Expected without a sign. The mark carries the direction: S for a total of zero or more, H
    // for a credit, so -12000 is expected as 12000 with H.
    qint64 cents;
    QString mark;
    QString counterAccount;
    // Day and month without the year, so 14 March is 1403. A batch that mixed years could not be
    // read unambiguously.
    QString date;
    QString number;
    QString text;
};

void expectBooking(const Line& line, const Booking& b) {
    // ASSERT keeps the index accesses below within the line. It leaves this helper only; the
    // calling test goes on.
    ASSERT_EQ(line.size(), 125u);
    EXPECT_EQ(centsOf(line[0]), b.cents);
    EXPECT_EQ(line[1], q(b.mark));
    EXPECT_EQ(line[2], q(u"EUR"_qs));
    EXPECT_EQ(line[6], plain(u"10000"_qs));
    EXPECT_EQ(line[7], plain(b.counterAccount));
    EXPECT_EQ(line[9], plain(b.date));
    EXPECT_EQ(line[10], q(b.number));
    EXPECT_EQ(line[13], q(b.text));
    // With the loop below, the columns not compared above must equal a default field, so a value
    // that slips into a neighbouring column fails. The message counts columns from 1.
    for (int i : {3, 4, 5, 8, 11, 12})
        EXPECT_EQ(line[std::size_t(i)], Field{}) << "field " << i + 1;
    for (std::size_t i = 14; i < line.size(); ++i) EXPECT_EQ(line[i], Field{}) << "field " << i + 1;
}

TEST(DatevExportServiceTest, HeaderTitlesAndLayout) {
    // The header holds the creation time down to the millisecond, so the clock must stand still:
    // 14:05:09 on 20 March 2026 becomes 20260320140509000.
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 3, 20), QTime(14, 5, 9)));
    const DatevExportService service;
    // The later invoice comes first. The header must therefore find the earliest and latest day,
    // 20260203 and 20260314, while the booking lines keep the order given.
    const QByteArray bytes = service.buildBookingBatchBytes(
        {row(invoice(1, 12000, QDate(2026, 3, 14), u"R2603-17"_qs)), row(invoice(2, 5000, QDate(2026, 2, 3), u"R2602-9"_qs))});
    // Line breaks stand between lines and not after the last one.
    EXPECT_FALSE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.endsWith("\n"));
    const std::vector<Line> lines = parseDatev(bytes);
    ASSERT_EQ(lines.size(), 4u);

    const Line expectedHeader{q(u"EXTF"_qs), plain(u"700"_qs), plain(u"21"_qs), q(u"Buchungsstapel"_qs), plain(u"13"_qs),
                              plain(u"20260320140509000"_qs), plain({}), q({}), q(u"halvex"_qs), q({}), plain(u"1001"_qs),
                              plain(u"1"_qs), plain(u"20260101"_qs), plain(u"4"_qs), plain(u"20260203"_qs), plain(u"20260314"_qs),
                              q(u"halvex Rechnungsexport"_qs), q({}), plain(u"1"_qs), plain(u"0"_qs), plain(u"0"_qs),
                              q(u"EUR"_qs), plain({}), plain({}), plain({}), plain({}), plain({}), plain({}), plain({}), plain({}), plain({})};
    EXPECT_EQ(lines[0], expectedHeader);
    EXPECT_EQ(lines[0].size(), 31u);

    const Line& titles = lines[1];
    ASSERT_EQ(titles.size(), 125u);
    for (const Field& f : titles) EXPECT_FALSE(f.quoted);
    // The numbers count columns from 1. Odd spellings are part of the expectation, such as the
    // missing blank before the hyphen in title 87, and must not be tidied up.
    const std::vector<std::pair<int, QString>> samples{
        {1, u"Umsatz (ohne Soll/Haben-Kz)"_qs}, {8, u"Gegenkonto (ohne BU-Schlüssel)"_qs},
        {14, u"Buchungstext"_qs},               {21, u"Beleginfo - Art 1"_qs},
        {36, u"Beleginfo - Inhalt 8"_qs},       {37, u"KOST1 - Kostenstelle"_qs},
        {48, u"Zusatzinformation - Art 1"_qs},  {87, u"Zusatzinformation- Inhalt 20"_qs},
        {88, u"Stück"_qs},                      {96, u"Buchungstyp"_qs},
        {101, u"Erlöskonto (Anzahlungen)"_qs},  {114, u"Festschreibung"_qs},
        {125, u"Abw. Skontokonto"_qs}};
    for (const auto& [n, title] : samples) EXPECT_EQ(titles[std::size_t(n - 1)].text, title) << "title " << n;
    // The umlauts of the titles are single Latin-1 bytes.
    EXPECT_TRUE(bytes.contains("St\xfc" "ck;"));

    expectBooking(lines[2], {12000, u"S"_qs, u"8120"_qs, u"1403"_qs, u"R2603-17"_qs, u"Rechnung Erika Mustermann"_qs});
    expectBooking(lines[3], {5000, u"S"_qs, u"8120"_qs, u"0302"_qs, u"R2602-9"_qs, u"Rechnung Erika Mustermann"_qs});
    // 31 header fields need 30 separators, and the title line and two booking lines need 124 each:
    // 30 + 372 = 402. The sum holds because no text here contains a semicolon.
    EXPECT_EQ(bytes.count(';'), 30 + 124 * 3);
}

TEST(DatevExportServiceTest, BookingLinesOfFeesCreditsAndZero) {
    const QDate day(2026, 3, 14);
    struct Case {
        const char* name;
        DatevExportRow row;
        std::vector<Booking> bookings;
    };
    // A fee equal to the total leaves no revenue line, yet an invoice of zero keeps its line with
    // amount 0. In the last case the semicolon, CR and LF each become one blank, which gives the
    // double blanks, and the letter outside Latin-1 becomes a question mark.
    const std::vector<Case> cases{
        {"dunning fee split off", row(invoice(1, 12500, day, u"R2603-17"_qs), 500),
         {{12000, u"S"_qs, u"8120"_qs, u"1403"_qs, u"R2603-17"_qs, u"Rechnung Erika Mustermann"_qs},
          {500, u"S"_qs, u"2700"_qs, u"1403"_qs, u"R2603-17"_qs, u"Mahngebühr Erika Mustermann"_qs}}},
        {"storno ignores the fee", row(invoice(2, -12000, day, u"R2603-18"_qs), 500),
         {{12000, u"H"_qs, u"8120"_qs, u"1403"_qs, u"R2603-18"_qs, u"Gutschrift Erika Mustermann"_qs}}},
        {"total equal to the fee", row(invoice(3, 500, day, u"R2603-19"_qs), 500),
         {{500, u"S"_qs, u"2700"_qs, u"1403"_qs, u"R2603-19"_qs, u"Mahngebühr Erika Mustermann"_qs}}},
        {"zero invoice", row(invoice(4, 0, day, u"R2603-20"_qs)),
         {{0, u"S"_qs, u"8120"_qs, u"1403"_qs, u"R2603-20"_qs, u"Rechnung Erika Mustermann"_qs}}},
        {"no public number: the id", row(invoice(123, 1999, QDate(2026, 11, 5), std::nullopt)),
         {{1999, u"S"_qs, u"8120"_qs, u"0511"_qs, u"123"_qs, u"Rechnung Erika Mustermann"_qs}}},
        {"separators and quotes in the name", row(invoice(5, 100, day, u"R\"1"_qs), 0, u"Anna; \"Ann\"\r\nB\u0142aszczyk"_qs),
         {{100, u"S"_qs, u"8120"_qs, u"1403"_qs, u"R\"1"_qs, u"Rechnung Anna  \"Ann\"  B?aszczyk"_qs}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Line> lines = parseDatev(DatevExportService().buildBookingBatchBytes({c.row}));
        // Header and titles come before the bookings, so the first booking is at index 2.
        ASSERT_EQ(lines.size(), 2 + c.bookings.size());
        for (std::size_t i = 0; i < c.bookings.size(); ++i) expectBooking(lines[2 + i], c.bookings[i]);
    }
}

TEST(DatevExportServiceTest, TextFieldsAreCutWithoutSplittingADoubledQuote) {
    // A doubled quote that ends exactly at the maximum stays.
    const QString name = QString(49, u'a') + u'"' + u'b';
    // "Rechnung " takes 9 characters and the letters 49, so the doubled quote fills places 59 and
    // 60.
    const QString field = DatevExportService::textField(u"Rechnung "_qs + name.left(50), 60);
    EXPECT_EQ(field, u'"' + u"Rechnung "_qs + QString(49, u'a') + u"\"\""_qs + u'"');
    // One that would end one past it goes whole.
    const QString cut = DatevExportService::textField(QString(59, u'x') + u"\"yz"_qs, 60);
    // The doubled quote would need places 60 and 61. Keeping half of it would end the field early,
    // so the text stops at 59, and the letters after it do not move up.
    EXPECT_EQ(cut, u'"' + QString(59, u'x') + u'"');
    EXPECT_EQ(DatevExportService::textField(QString(70, u'x'), 60), u'"' + QString(60, u'x') + u'"');

    // A long name with quotes still reads back as one field per column.
    const std::vector<Line> lines = parseDatev(DatevExportService().buildBookingBatchBytes(
        {row(invoice(1, 100, QDate(2026, 1, 2), QString(40, u'"')), 0, QString(80, u'"'))}));
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[2].size(), 125u);
    // 18 quotes take 36 characters once doubled; the limit applies to the doubled form.
    EXPECT_EQ(lines[2][10].text, QString(18, u'"'));
    // 9 characters plus 25 doubled quotes make 59. A 26th would reach 61 and pass the maximum of
    // 60.
    EXPECT_EQ(lines[2][13].text, u"Rechnung "_qs + QString(25, u'"'));
}

TEST(DatevExportServiceTest, Latin1PerCodeUnit) {
    // The result has one byte per UTF-16 code unit. The last two characters are outside Latin-1
    // and give one question mark each.
    EXPECT_EQ(DatevExportService::latin1(u"äöüß€ł"_qs), QByteArray("\xe4\xf6\xfc\xdf??"));
    // Each half of a surrogate pair is one unknown character.
    EXPECT_EQ(DatevExportService::latin1(QString::fromUtf8("a\xf0\x9f\x98\x80z")), QByteArray("a??z"));
}

TEST(DatevExportServiceTest, YearsAreSplitAndMixedYearsRefused) {
    const DatevExportService service;
    const std::vector<DatevExportRow> rows{row(invoice(1, 100, QDate(2026, 1, 3), u"A"_qs)),
                                           row(invoice(2, 200, QDate(2025, 12, 30), u"B"_qs)),
                                           row(invoice(3, 300, QDate(2026, 1, 2), u"C"_qs))};
    // Caught by hand because the message is compared as well; it names the years in ascending
    // order although 2026 comes first in the rows.
    try {
        service.buildBookingBatchBytes(rows);
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(),
                     "DATEV-Buchungsstapel darf nur ein Kalenderjahr enthalten (enthalten: 2025, 2026). Vorher mit "
                     "groupRowsByYear aufteilen.");
    }
    EXPECT_THROW(service.buildBookingBatchBytes({}), std::invalid_argument);

    const std::vector<DatevYearGroup> groups = service.groupRowsByYear(rows);
    // The two rows of 2026 are not neighbours in the input, so grouping has to gather them across
    // the row of 2025.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].year, 2025);
    ASSERT_EQ(groups[0].rows.size(), 1u);
    EXPECT_EQ(groups[0].rows[0].invoice.id, 2);
    EXPECT_EQ(groups[1].year, 2026);
    ASSERT_EQ(groups[1].rows.size(), 2u);
    EXPECT_EQ(groups[1].rows[0].invoice.id, 1);  // order within the year kept
    EXPECT_EQ(groups[1].rows[1].invoice.id, 3);
    // Each group builds; the date range of the header is the group's.
    const std::vector<Line> lines = parseDatev(service.buildBookingBatchBytes(groups[1].rows));
    EXPECT_EQ(lines[0][12].text, u"20260101"_qs);
    EXPECT_EQ(lines[0][14].text, u"20260102"_qs);
    EXPECT_EQ(lines[0][15].text, u"20260103"_qs);
}

TEST(DatevExportServiceTest, FileNames) {
    // One minute before local midnight, so a name built from the UTC day would differ in time
    // zones behind UTC.
    const Timestamp day = Timestamp::localFromParts(QDate(2026, 3, 14), QTime(23, 59));
    const DatevExportService service;
    EXPECT_EQ(service.fileName(day), u"EXTF_Buchungsstapel_20260314.csv"_qs);
    EXPECT_EQ(service.fileName(day, u"2025"_qs), u"EXTF_Buchungsstapel_2025_20260314.csv"_qs);
}

}  // namespace
}  // namespace halvex
