/*
 * Runs the print methods against recorded output and a recorded document store, then reads the
 * text, words and pixels back from the PDFs. The helpers build one patient, one prescription and
 * one practice, and Fixture wires them to a real service and renderer. Tests change the fixture or
 * the records before printing and compare names, titles, notes and the order of the text. Dates
 * come from fixed clocks or explicit timestamps wherever an expected text depends on them.
 */
#include "data/services/gkv_documents_pdf/gkv_co_payment_pdf_renderer.h"
#include "data/services/gkv_documents_pdf/gkv_co_payment_pdf_service_impl.h"

#include "core/clock.h"
#include "test_support/pdf_checks.h"
#include "test_support/pdf_tools.h"
#include "test_support/recording_documents.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The stray blanks in the names and the street are part of the data: the letters are expected to
// show "Greta Sommer" and "Lindenweg 4".
Patient greta() {
    Patient p;
    p.id = 41;
    p.firstName = u" Greta"_qs;
    p.lastName = u"Sommer "_qs;
    p.street = u" Lindenweg"_qs;
    p.houseNumber = u"4"_qs;
    p.zip = u"79100"_qs;
    p.city = u"Freiburg"_qs;
    p.insuranceCompany = u"AOK Baden-Württemberg"_qs;
    return p;
}

// The two dates lie a day apart, so the printed text tells which was used: 11.01.2027 is the issue
// date, 12.01.2027 the fallback.
Prescription statutory() {
    Prescription rx;
    rx.id = 123;
    rx.date = Timestamp::localMidnight(QDate(2027, 1, 12));
    rx.issueDate = Timestamp::localMidnight(QDate(2027, 1, 11));
    return rx;
}

Office practice(bool ownStationery = false) {
    Office o = pdfSamplePractice(u"#088177"_qs, ownStationery);
    o.ik = u" 123456789 "_qs;
    return o;
}

// Each text after the one before it in the layout text.
void expectInOrder(const QString& all, const QStringList& texts) {
    // The search goes on behind the last hit, so a text listed twice must really occur twice, as
    // the name does in the receipt's address and sentence.
    qsizetype at = 0;
    for (const QString& t : texts) {
        const qsizetype next = all.indexOf(t, at);
        EXPECT_GE(next, 0) << t.toStdString() << " after position " << at << "\n" << all.toStdString();
        // After a miss the position stays, so one absent text is reported by itself and those
        // after it are still checked.
        if (next >= 0) at = next + t.size();
    }
}

// The service's lambdas hold this fixture's address, so it must not be copied or moved. They read
// office and formal when called, which lets a test change both after construction. The service is
// declared last and so is destroyed before the documents it refers to.
struct Fixture {
    std::optional<Office> office = practice();
    bool formal = false;
    ScopedDocumentOutput output;
    RecordingPatientDocuments documents;
    // The office is handed out as a copy because the service moves its contents away; the
    // fixture's own one stays usable for the next letter. No logo download is passed.
    GkvCoPaymentPdfServiceImpl service{
        [this]() -> QCoro::Task<std::optional<Office>> { co_return std::optional<Office>(office); },
        [this]() -> PatientImageService& { return documents; },
        [this](const QString& informal, const QString& f) { return formal ? f : informal; }};
    QString text(std::size_t i = 0) const { return pdfText(output->printed.at(i).pdf); }
};

TEST(GkvCoPaymentPdfTest, MoneyIsWrittenInCentsWithACommaAndEur) {
    // 123456 shows that thousands get no separator, 5 needs both the leading zero and the padded
    // cents, and -1999 has a remainder that must not carry a sign of its own.
    const std::vector<std::pair<qint64, QString>> cases{
        {2350, u"23,50 EUR"_qs}, {123456, u"1234,56 EUR"_qs}, {5, u"0,05 EUR"_qs}, {0, u"0,00 EUR"_qs}, {-1999, u"-19,99 EUR"_qs}};
    for (const auto& [cents, shown] : cases) EXPECT_EQ(gkvCoPaymentMoney(cents), shown) << cents;
}

TEST(GkvCoPaymentPdfTest, ReceiptIsPrintedFiledAndReadsInOrder) {
    Fixture f;
    // Eight days after the payment, so a receipt dated by the clock would show 20.03.2027 and
    // fail.
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2027, 3, 20), QTime(8, 0)));
    // Half past midnight, handed over in UTC. In a zone one hour ahead that is 23:30 on 11 March,
    // so 12.03.2027 appears only if the service goes back to local time before taking the day.
    const Timestamp paidAt = Timestamp::localFromParts(QDate(2027, 3, 12), QTime(0, 30)).toUtc();
    EXPECT_TRUE(await(f.service.printReceipt(2350, paidAt, greta(), statutory(), u"Z123-2"_qs)));
    ASSERT_EQ(f.output->printed.size(), 1u);
    const QByteArray pdf = f.output->printed[0].pdf;
    EXPECT_EQ(f.output->printed[0].name, u"Zuzahlung_Quittung_Z123-2.pdf"_qs);
    ASSERT_EQ(f.documents.filed.size(), 1u);
    EXPECT_EQ(f.documents.filed[0].patientId, 41);
    EXPECT_EQ(f.documents.filed[0].title, u"Zuzahlungs-Quittung Z123-2"_qs);
    EXPECT_EQ(f.documents.filed[0].note, u"Automatisch abgelegt beim Kassieren der Zuzahlung."_qs);
    // The filed document must be byte for byte the printed one, not a second rendering.
    EXPECT_EQ(f.documents.filed[0].pdf, pdf);

    EXPECT_EQ(pdfPageCount(pdf), 1);
    EXPECT_TRUE(isA4Portrait(pdfInfo(pdf))) << pdfInfo(pdf).toStdString();
    EXPECT_TRUE(everyFontEmbedded(pdfFonts(pdf))) << pdfFonts(pdf).toStdString();
    expectInOrder(pdfText(pdf),
                  {u"Physio am Markt | Marktplatz 3 | 79098 Freiburg"_qs, u"Greta Sommer"_qs, u"Lindenweg 4"_qs,
                   u"79100 Freiburg"_qs, u"Quittung über die gesetzliche Zuzahlung"_qs, u"Quittungsnummer"_qs, u"Z123-2"_qs,
                   u"Zahlung erhalten am"_qs, u"12.03.2027"_qs, u"Verordnung vom"_qs, u"11.01.2027"_qs, u"Betrag"_qs,
                   u"23,50 EUR"_qs, u"IK der Praxis"_qs, u"123456789"_qs,
                   u"Greta Sommer hat die gesetzliche Zuzahlung nach § 32 Abs. 2"_qs, u"geleistet."_qs,
                   u"Hinweis: Wurde zu viel Zuzahlung entrichtet"_qs, u"Belastungsgrenze"_qs, u"0761 123456"_qs});

    // Five rows, each with a line of grey 224 under it; none above the first. The footer in the brand colour.
    const auto words = pdfWords(pdf);
    // Three marks on the page: the first row's label, the sentence right below the table, and the
    // phone number in the footer.
    const PdfWord* first = findWord(words, u"Quittungsnummer"_qs);
    const PdfWord* sentence = findWord(words, u"hat"_qs);
    const PdfWord* phone = findWord(words, u"0761"_qs);
    ASSERT_TRUE(first && sentence && phone);
    // 288 dpi are four pixels to a point, hence the factor 4 on the positions below.
    const QImage page = pdfPage(pdf, 1, 288);
    // Looks down one column at 33 pt: 1 pt inside the 32 pt margin and within the 2 pt cell
    // padding, so it crosses the row lines but no letters. Starting 10 pt above the first label
    // would also catch a line over the table.
    const std::vector<int> lines = greyLinesAt(page, 33 * 4, int((first->box.top() - 10) * 4), int(sentence->box.top() * 4));
    ASSERT_EQ(lines.size(), 5u);
    for (int grey : lines) EXPECT_NEAR(grey, 224, 6);
    // A point 8 pt left of the phone number at half its height lies on the box's fill, not on a
    // letter. The expected values are the red and green parts of #088177.
    const QColor brand = page.pixelColor(int((phone->box.left() - 8) * 4), int(phone->box.center().y() * 4));
    EXPECT_NEAR(brand.red(), 0x08, 8);
    EXPECT_NEAR(brand.green(), 0x81, 8);
    EXPECT_FALSE(pdfText(pdf).contains(u"Seite"_qs)) << "no page line";
}

TEST(GkvCoPaymentPdfTest, PaymentRequestIsPayableFourteenCalendarDaysLater) {
    struct Case {
        QDate request;
        QString deadline;
        QString file;
    };
    // By the calendar: 3 + 14 is 17 February; 20 + 14 is 34, less October's 31 days is 3 November;
    // 27 + 14 is 41, less March's 31 is 10 April.
    const std::vector<Case> cases{
        {QDate(2027, 2, 3), u"17.02.2027"_qs, u"Zuzahlung_Aufforderung_03-02-2027.pdf"_qs},
        // Daylight saving time ends on 25 October 2026: 14 × 24 hours from midnight end the day before.
        {QDate(2026, 10, 20), u"03.11.2026"_qs, u"Zuzahlung_Aufforderung_20-10-2026.pdf"_qs},
        // And begins on 28 March 2027.
        {QDate(2027, 3, 27), u"10.04.2027"_qs, u"Zuzahlung_Aufforderung_27-03-2027.pdf"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // A new fixture for each case, so the counts of printed and filed documents start at zero.
        Fixture f;
        const Timestamp request = Timestamp::localMidnight(c.request);
        // Checks the rule by itself first; the letter's text below then shows that the same day
        // reaches the page.
        EXPECT_EQ(gkvCoPaymentDeadline(request).toString(u"dd.MM.yyyy"_qs), c.deadline);
        EXPECT_TRUE(await(f.service.printReminder(2350, greta(), statutory(), request)));
        ASSERT_EQ(f.output->printed.size(), 1u);
        EXPECT_EQ(f.output->printed[0].name, c.file);
        const QString day = c.request.toString(u"dd.MM.yyyy"_qs);
        ASSERT_EQ(f.documents.filed.size(), 1u);
        EXPECT_EQ(f.documents.filed[0].title, u"Zahlungsaufforderung Zuzahlung vom "_qs + day);
        EXPECT_EQ(f.documents.filed[0].note, u"Automatisch abgelegt beim Erstellen der Zahlungsaufforderung."_qs);
        // The deadline is listed twice, once for the table row and once for the sentence after the
        // greeting, so both places must show it.
        expectInOrder(f.text(), {u"Zahlungsaufforderung zur gesetzlichen Zuzahlung"_qs, u"Datum"_qs, day,
                                 u"Verordnung vom"_qs, u"11.01.2027"_qs, u"Offener Betrag"_qs, u"23,50 EUR"_qs,
                                 u"Zahlbar bis"_qs, c.deadline, u"Hallo Greta,"_qs,
                                 u"für die oben genannte Heilmittelverordnung ist die gesetzliche Zuzahlung"_qs,
                                 u"in Höhe von 23,50 EUR noch offen."_qs,
                                 u"Wir bitten um Zahlung bis zum "_qs + c.deadline + u" (14 Kalendertage)."_qs,
                                 u"Geht die Zahlung nicht fristgerecht ein"_qs, u"Mit freundlichen Grüßen"_qs,
                                 u"Physio am Markt"_qs});
    }
}

TEST(GkvCoPaymentPdfTest, FailedCollectionFormListsTheAttemptsAndTheInsurer) {
    // The form is dated by the clock, so the clock has to be fixed for "Erstellt am" and the title
    // to be predictable.
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2027, 4, 2), QTime(16, 0)));
    struct Case {
        const char* name;
        std::optional<QString> prescriptionInsurer;
        std::optional<QString> attempts;
        QStringList present;
        QStringList absent;
    };
    // The first case has both insurers set and must not show the patient's; its second attempt has
    // an empty note and so shows the dash. The last one holds text that isn't JSON: it counts as
    // no attempts, and the form is still printed.
    const std::vector<Case> cases{
        {"two attempts, the prescription's insurer",
         u"Techniker Krankenkasse"_qs,
         uR"([{"date":"2027-02-03T00:00:00.000","note":"Telefonisch erinnert"},{"date":"2027-02-20T00:00:00.000","note":""}])"_qs,
         {u"Techniker Krankenkasse"_qs, u"1. Versuch am 03.02.2027"_qs, u"Telefonisch erinnert"_qs, u"2. Versuch am 20.02.2027"_qs, u"—"_qs},
         {u"AOK"_qs, u"Keine Einzugsversuche"_qs}},
        {"no attempts, the patient's insurer", std::nullopt, std::nullopt,
         {u"AOK Baden-Württemberg"_qs, u"Keine Einzugsversuche dokumentiert."_qs}, {u"Versuch am"_qs}},
        {"unreadable attempts", std::nullopt, u"kein JSON"_qs, {u"Keine Einzugsversuche dokumentiert."_qs}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        Prescription rx = statutory();
        rx.insuranceCompany = c.prescriptionInsurer;
        rx.coPaymentAttempts = c.attempts;
        EXPECT_TRUE(await(f.service.printFailedCollectionForm(4120, greta(), rx)));
        ASSERT_EQ(f.output->printed.size(), 1u);
        EXPECT_EQ(f.output->printed[0].name, u"Zuzahlung_Erfolgloser_Einzug.pdf"_qs);
        ASSERT_EQ(f.documents.filed.size(), 1u);
        EXPECT_EQ(f.documents.filed[0].title, u"Erfolgloser Einzug der Zuzahlung (02.04.2027)"_qs);
        EXPECT_EQ(f.documents.filed[0].note, u"Automatisch abgelegt beim Drucken des Vordrucks (§ 43c SGB V)."_qs);
        const QString all = f.text();
        // These texts are common to the cases. Those of a single case are searched from the top
        // again in the next call, so their place among these isn't checked.
        expectInOrder(all, {u"Erfolgloser Einzug der Zuzahlung gemäß § 43c Abs. 1 SGB V"_qs, u"Leistungsbereich Heilmittel"_qs,
                            u"Versicherter"_qs, u"Greta Sommer"_qs, u"Krankenkasse"_qs, u"Verordnung vom"_qs,
                            u"Offene Zuzahlung"_qs, u"41,20 EUR"_qs, u"IK des Leistungserbringers"_qs, u"123456789"_qs,
                            u"Erstellt am"_qs, u"02.04.2027"_qs, u"Einzugsversuche"_qs});
        expectInOrder(all, c.present);
        EXPECT_TRUE(all.contains(u"Zuzahlungskennzeichen"_qs));
        for (const QString& t : c.absent) EXPECT_FALSE(all.contains(t)) << t.toStdString();
    }
}

TEST(GkvCoPaymentPdfTest, MissingFieldsLeaveOutTheirRowsAndOwnStationeryTheLetterhead) {
    struct Case {
        const char* name;
        bool ownStationery;
        bool withIk;
        bool issueDate;
        bool date;
        bool address;
        bool formal;
        QStringList present;
        QStringList absent;
    };
    // The first case loses the issue date and must fall back to 12.01.2027; it also switches to
    // the formal greeting. The second has neither date, so the row has to go in all three letters.
    // The third checks the practice's own paper.
    const std::vector<Case> cases{
        {"no IK, only the date, formal", false, false, false, true, true, true,
         {u"Verordnung vom"_qs, u"12.01.2027"_qs, u"Guten Tag Greta Sommer,"_qs}, {u"IK der Praxis"_qs, u"IK des"_qs, u"Hallo"_qs}},
        {"no dates, no address", false, true, false, false, false, false,
         {u"IK der Praxis"_qs}, {u"Verordnung vom"_qs, u"Lindenweg"_qs, u"79100"_qs}},
        {"own stationery", true, true, true, true, true, false,
         {u"Greta Sommer"_qs, u"Lindenweg 4"_qs}, {u"Physio am Markt |"_qs, u"0761"_qs, u"info@physio-markt.de"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.office = practice(c.ownStationery);
        if (!c.withIk) f.office->ik.reset();
        f.formal = c.formal;
        Prescription rx = statutory();
        if (!c.issueDate) rx.issueDate.reset();
        if (!c.date) rx.date.reset();
        Patient p = greta();
        // All four parts are cleared, so both address lines come out empty and are skipped.
        if (!c.address) p.street = p.houseNumber = p.zip = p.city = std::nullopt;
        EXPECT_TRUE(await(f.service.printReceipt(2350, Timestamp::localMidnight(QDate(2027, 3, 12)), p, rx, u"Z123-2"_qs)));
        EXPECT_TRUE(await(f.service.printReminder(2350, p, rx, Timestamp::localMidnight(QDate(2027, 2, 3)))));
        EXPECT_TRUE(await(f.service.printFailedCollectionForm(2350, p, rx)));
        ASSERT_EQ(f.output->printed.size(), 3u);
        // The three letters are read as one text: an expected text may stand in any of them, while
        // an unwanted one must be in none.
        QString all;
        for (std::size_t i = 0; i < 3; ++i) all += f.text(i);
        for (const QString& t : c.present) EXPECT_TRUE(all.contains(t)) << t.toStdString();
        for (const QString& t : c.absent) EXPECT_FALSE(all.contains(t)) << t.toStdString();
        if (c.ownStationery) {
            // The 84 pt logo row stays; the footer box stays empty.
            const QByteArray pdf = f.output->printed[0].pdf;
            const auto words = pdfWords(pdf);
            const PdfWord* name = findWord(words, u"Greta"_qs);
            ASSERT_TRUE(name);
            // The name starts at 126 pt: 26 pt top margin, the 84 pt logo row and the 16 pt gap
            // below it.
            EXPECT_NEAR(name->box.top(), 126, 4);
            // At 72 dpi a pixel is a point, so the loops below can count in points.
            const QImage page = pdfPage(pdf, 1, 72);
            // Counts pixels clearly darker than white in the lowest 114 pt, which is the 82 pt
            // footer box and the 32 pt margin under it. One such pixel means that something was
            // printed over the stationery's own footer.
            int coloured = 0;
            for (int y = page.height() - 114; y < page.height(); ++y)
                for (int x = 0; x < page.width(); ++x)
                    if (qGray(page.pixel(x, y)) < 240) ++coloured;
            EXPECT_EQ(coloured, 0);
        }
    }
}

TEST(GkvCoPaymentPdfTest, WithoutPracticeNothingIsPrintedAndWithoutPatientIdNothingFiled) {
    Fixture f;
    // The loader now gives no office, so the three calls must return false and leave no trace in
    // either record.
    f.office.reset();
    EXPECT_FALSE(await(f.service.printReceipt(2350, Clock::now(), greta(), statutory(), u"Z1-1"_qs)));
    EXPECT_FALSE(await(f.service.printReminder(2350, greta(), statutory(), Clock::now())));
    EXPECT_FALSE(await(f.service.printFailedCollectionForm(2350, greta(), statutory())));
    EXPECT_TRUE(f.output->printed.empty());
    EXPECT_TRUE(f.documents.filed.empty());

    // Same fixture again; since the calls above printed nothing, the count of 1 below belongs to
    // this one receipt.
    f.office = practice();
    Patient anonymous = greta();
    anonymous.id.reset();
    // True although nothing is filed: the result tells that the practice was found, not that the
    // document was stored.
    EXPECT_TRUE(await(f.service.printReceipt(2350, Clock::now(), anonymous, statutory(), u"Z1-1"_qs)));
    EXPECT_EQ(f.output->printed.size(), 1u);
    EXPECT_TRUE(f.documents.filed.empty());
}

}  // namespace
}  // namespace halvex
