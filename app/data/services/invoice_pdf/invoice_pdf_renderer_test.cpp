/*
 * Renders invoices and birthday letters with InvoicePdfRenderer and reads the finished PDF back as
 * text, as words with their boxes, as page images and as scanned QR codes. The fixtures build one
 * practice, one patient and one invoice of 120,00 EUR; a test changes its own copy and checks what
 * the change does to the pages. The helpers below them hold the shared checks for order, colour,
 * payment code and footer. The palette and text rules are tested directly, without a PDF. Expected
 * sums follow from the fixture values, so changing a fixture means recalculating them.
 */
#include "data/services/invoice_pdf/invoice_pdf_renderer.h"

#include "test_support/pdf_tools.h"
#include "test_support/test_util.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using namespace halvex::invoice_pdf;

// The sample practice plus the values that footer, payment block and reminders draw on. The
// numbers return in the tests: 500 cents turn 120,00 into 125,00 EUR on a dunning notice, 14 days
// after 12.03.2024 is 26.03.2024, and 10 is the period named in the dunning text.
Office practice(std::optional<QString> brand = u"#088177"_qs) {
    Office o = pdfSamplePractice(std::move(brand));
    o.invoiceOwnerName = u"Anna Berg"_qs;
    o.invoiceTaxNumber = u"06/123/45678"_qs;
    o.invoiceBankName = u"Sparkasse Freiburg"_qs;
    o.invoiceIban = u"DE89 3704 0044 0532 0130 00"_qs;
    o.invoiceBic = u"COBADEFFXXX"_qs;
    o.dunningFeeCents = 500;
    o.paymentReminderAfterDays = 14;
    o.invoiceDunningAfterDays = 10;
    return o;
}

// Ids 5 and 7 match the patientId and officeId of the invoice in sample(). The gender has to come
// out as "Frau", and the birth date is printed as 02.04.1970 when an accident insurer is the
// recipient.
Patient erika() {
    Patient p;
    p.id = 5;
    p.gender = u"female"_qs;
    p.firstName = u"Erika"_qs;
    p.lastName = u"Mustermann"_qs;
    p.street = u"Hauptstraße"_qs;
    p.houseNumber = u"5"_qs;
    p.zip = u"79100"_qs;
    p.city = u"Freiburg"_qs;
    p.birthDate = Timestamp::localMidnight(QDate(1970, 4, 2));
    p.officeId = 7;
    return p;
}

// The total is calculated here, so a line agrees with itself: 2 at 3000 cents give 6000, printed
// as 30,00 and 60,00.
InvoiceItem line(const QString& description, qint64 quantity, qint64 unit) {
    return InvoiceItem{.id = 1, .invoiceId = 42, .officeId = 7, .description = description, .quantity = quantity,
                       .unitPriceCents = unit, .totalCents = quantity * unit};
}

// Invoice 42 with two lines of 6000 cents, which add up to its totalCents of 12000. A test that
// changes the items has to adjust totalCents too, or set it to 0 to get the sum of the lines.
InvoicePdfData sample(InvoiceDocumentType type = InvoiceDocumentType::invoice, qint64 paid = 0) {
    Prescription rx;
    rx.id = 9;
    rx.doctor = u"Dr. Hausarzt"_qs;
    rx.date = Timestamp::localMidnight(QDate(2024, 2, 20));
    InvoicePdfData d{.invoice = Invoice{.id = 42,
                                        .officeId = 7,
                                        .patientId = 5,
                                        .prescriptionId = 9,
                                        .createdAt = Timestamp::localFromParts(QDate(2024, 3, 12), QTime(10, 0)),
                                        .status = u"issued"_qs,
                                        .currency = u"EUR"_qs,
                                        .totalCents = 12000,
                                        .serviceDates = u"[\"2024-03-01\",\"2024-03-05\"]"_qs},
                     .office = practice(),
                     .patient = erika(),
                     .prescription = rx,
                     .items = {line(u"KG – Krankengymnastik"_qs, 2, 3000), line(u"MT – Manuelle Therapie"_qs, 2, 3000)}};
    // The type and the paid cents go in through copyWith, the same way the service makes its
    // variants.
    return d.copyWith(type, paid);
}

// The text expected in the QR code. The IBAN stands without its blanks and the amount has a point,
// "120.00", where the page prints "120,00". The payee is the practice name, not the account owner
// Anna Berg. The two empty lines after the amount are fields left blank and must stay, since a
// reader finds the fields by line position.
QString epc(const QString& amountText) {
    return u"BCD\n002\n1\nSCT\nCOBADEFFXXX\nPhysio am Markt\nDE89370400440532013000\nEUR"_qs + amountText +
           u"\n\n\nR2403-00042"_qs;
}

// The texts appear in this order (white space, line breaks included, read as one blank).
void expectInOrder(const QString& layoutText, const QStringList& parts) {
    // simplified() also turns the form feeds between pages into blanks, so a sequence may run
    // across a page break.
    const QString text = layoutText.simplified();
    // The search goes on behind the last hit, so a text listed twice must really occur twice.
    // After a miss the position stays where it was, and the remaining parts are still checked.
    qsizetype at = 0;
    for (const QString& p : parts) {
        const qsizetype found = text.indexOf(p, at);
        EXPECT_GE(found, 0) << "missing or out of order: " << p.toStdString() << "\n" << text.toStdString();
        if (found >= 0) at = found + p.size();
    }
}

// The page's colour under a point (in PDF points) at 144 dpi.
QColor colorAt(const QImage& page, QPointF pt) { return page.pixelColor(int(pt.x() * 2), int(pt.y() * 2)); }

// Compares channel by channel. The default of 3 leaves room for small shifts when a page is turned
// into pixels; the palette test narrows it to 1.
void expectColor(const QColor& actual, const QColor& expected, int tolerance = 3) {
    EXPECT_LE(std::abs(actual.red() - expected.red()), tolerance) << actual.name().toStdString() << " vs " << expected.name().toStdString();
    EXPECT_LE(std::abs(actual.green() - expected.green()), tolerance) << actual.name().toStdString() << " vs " << expected.name().toStdString();
    EXPECT_LE(std::abs(actual.blue() - expected.blue()), tolerance) << actual.name().toStdString() << " vs " << expected.name().toStdString();
}

// The payment code of the document, read from the page that holds it.
QString paymentCode(const QByteArray& pdf) {
    // Pages are tried from the last to the first, and the first code that can be read wins. At 200
    // dpi the modules are large enough for the scanner.
    for (int page = pdfPageCount(pdf); page >= 1; --page)
        if (const QString code = zbarRead(pdfPage(pdf, page, 200)); !code.isEmpty()) return code;
    // An empty string stands for "no code on any page"; the tests without a payment block compare
    // with it.
    return {};
}

// Every line of the -layout text that holds the three footer titles.
int footerLines(const QString& text) {
    // The titles stand side by side, so any run of white space may separate them, but no other
    // text may. One match is one footer, which lets the tests compare the count with the number of
    // pages.
    return int(text.count(QRegularExpression(u"PRAXIS\\s+KONTAKT & STEUER\\s+BANKVERBINDUNG"_qs)));
}

// The expected colours can be checked by HSL lightness, the mean of the largest and smallest
// channel: the tint #b2faf4 has (178 + 250) / 2 / 255 = 0.84.
TEST(InvoicePdfPaletteTest, BrandColoursGiveThePaletteOfTheirLightness) {
    struct Case {
        std::optional<QString> brand;
        QString accent, tint, surface, line, strong;
    };
    // No brand, an empty one and two that are no colours all give the row of #088177, which is
    // dark enough to be kept as accent. #FFCC00 and white are too bright and go down to lightness
    // 0.34: #ad8b00 has (173 + 0) / 2 / 255 = 0.34. White has no saturation, so its row stays
    // grey.
    const std::vector<Case> cases = {
        {u"#088177"_qs, u"#088177"_qs, u"#b2faf4"_qs, u"#cffcf8"_qs, u"#8cf8ef"_qs, u"#3ff3e4"_qs},
        {std::nullopt, u"#088177"_qs, u"#b2faf4"_qs, u"#cffcf8"_qs, u"#8cf8ef"_qs, u"#3ff3e4"_qs},
        {u""_qs, u"#088177"_qs, u"#b2faf4"_qs, u"#cffcf8"_qs, u"#8cf8ef"_qs, u"#3ff3e4"_qs},
        {u"xyz"_qs, u"#088177"_qs, u"#b2faf4"_qs, u"#cffcf8"_qs, u"#8cf8ef"_qs, u"#3ff3e4"_qs},
        {u"#GGGGGG"_qs, u"#088177"_qs, u"#b2faf4"_qs, u"#cffcf8"_qs, u"#8cf8ef"_qs, u"#3ff3e4"_qs},
        {u"#FFCC00"_qs, u"#ad8b00"_qs, u"#ffefad"_qs, u"#fff5cc"_qs, u"#ffe785"_qs, u"#ffd633"_qs},
        {u"#FFFFFF"_qs, u"#575757"_qs, u"#d6d6d6"_qs, u"#e6e6e6"_qs, u"#c2c2c2"_qs, u"#999999"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brand.value_or(u"(none)"_qs).toStdString());
        const InvoicePalette p = buildPalette(c.brand);
        // A difference of 1 allows for rounding on the way from HSL back to 8-bit channels.
        expectColor(p.accent, QColor(c.accent), 1);
        expectColor(p.accentTint, QColor(c.tint), 1);
        expectColor(p.accentSurface, QColor(c.surface), 1);
        expectColor(p.accentLine, QColor(c.line), 1);
        expectColor(p.accentLineStrong, QColor(c.strong), 1);
        // White fits on the accent in all rows, even for the two bright brands, because their
        // accent has been darkened first.
        EXPECT_EQ(p.onAccent, QColor(Qt::white));
        // The ink is the same for all brands.
        EXPECT_EQ(p.ink, QColor(u"#16302C"_qs));
    }
}

// Covers the plain text helpers at their limits and fallbacks; no PDF is drawn here.
TEST(InvoicePdfTextRulesTest, AmountsCodesNumbersAndTitles) {
    EXPECT_EQ(amount(123456), u"1234,56"_qs);
    // Whole euros of -50 cents are 0, which carries no sign, so the minus has to be written
    // separately.
    EXPECT_EQ(amount(-50), u"-0,50"_qs);
    EXPECT_EQ(money(0), u"0,00 EUR"_qs);

    // The limits of the separator position: after "12345678901234567890" it starts at 20 and still
    // splits, after "Eine sehr lange Leistung" it starts at 24 and does not. A dash with nothing
    // before it gives no code. Code and rest come back trimmed, also when nothing was split off.
    const std::vector<std::tuple<QString, QString, QString>> codes = {
        {u"KG – Krankengymnastik"_qs, u"KG"_qs, u"Krankengymnastik"_qs},
        {u"  MT — Manuelle Therapie "_qs, u"MT"_qs, u"Manuelle Therapie"_qs},
        {u"X1 - Befund"_qs, u"X1"_qs, u"Befund"_qs},
        {u" – ohne Code"_qs, QString(), u"– ohne Code"_qs},
        {u"Eine sehr lange Leistung – mit Strich"_qs, QString(), u"Eine sehr lange Leistung – mit Strich"_qs},
        {u"Eine sehr lange Leistung – Teil - B"_qs, QString(), u"Eine sehr lange Leistung – Teil - B"_qs},
        {u"12345678901234567890 - zwanzig"_qs, u"12345678901234567890"_qs, u"zwanzig"_qs},
        {u"Massage"_qs, QString(), u"Massage"_qs},
    };
    for (const auto& [in, code, rest] : codes) {
        SCOPED_TRACE(in.toStdString());
        const SplitCode s = splitCode(in);
        EXPECT_EQ(s.code, code);
        EXPECT_EQ(s.rest, rest);
    }

    // Stored keys such as "dr" and "profDr" become written titles, while "empty" and "Keine
    // Angaben" mean no title. Other text is kept and only trimmed.
    const std::vector<std::pair<std::optional<QString>, QString>> titles = {
        {u"dr"_qs, u"Dr."_qs},        {u"Dr."_qs, u"Dr."_qs},      {u"Prof. Dr."_qs, u"Prof. Dr."_qs},
        {u"profDr"_qs, u"Prof. Dr."_qs}, {u"empty"_qs, QString()}, {u"Keine Angaben"_qs, QString()},
        {u" Dipl.-Ing. "_qs, u"Dipl.-Ing."_qs}, {std::nullopt, QString()},
    };
    for (const auto& [in, out] : titles) EXPECT_EQ(resolvePatientTitle(in), out) << in.value_or(u"-"_qs).toStdString();
    // The key "empty" must not reach the salutation line, and the German word for the gender
    // counts as well as the English one used in erika().
    Patient p;
    p.title = u"empty"_qs;
    p.gender = u"Männlich"_qs;
    EXPECT_EQ(patientSalutation(p), u"Herr"_qs);

    // The order of the fallbacks for a name: the patient, then the prescription, then "Patient"
    // with the id. Here the patient exists but has no name, so the trimmed first name of the
    // prescription is taken.
    Prescription rx;
    rx.firstName = u" Max "_qs;
    EXPECT_EQ(patientName(Patient{}, 17, rx), u"Max"_qs);
    EXPECT_EQ(patientName(std::nullopt, 17, std::nullopt), u"Patient 17"_qs);
    EXPECT_EQ(patientStreetLine(std::nullopt, std::nullopt), u"-"_qs);

    // An office without any data still gives a name and an address from fixed texts, but no
    // invented contact or bank details.
    Office bare;
    EXPECT_EQ(officeStreetLine(bare), u"Musterstraße 1"_qs);
    EXPECT_EQ(officeCityLine(bare), u"70173 Musterstadt"_qs);
    EXPECT_EQ(contactLine(bare), QString());
    const auto columns = footerColumns(bare);
    // All three columns remain even when one has no lines. The assertion also guards the indexes
    // used below.
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].lines, (QStringList{u"Ihre Praxis"_qs, u"Musterstraße 1, 70173 Musterstadt"_qs}));
    EXPECT_TRUE(columns[2].lines.isEmpty());
    EXPECT_EQ(footerColumns(practice())[2].lines[1], u"IBAN DE89 3704 0044 0532 0130 00"_qs);

    // A line of blanks and a tab counts as empty and ends the paragraph, while a single line break
    // stays inside it.
    EXPECT_EQ(letterParagraphs(u"Hallo\nWelt\n  \t \nZweiter"_qs), (QStringList{u"Hallo\nWelt"_qs, u"Zweiter"_qs}));
}

// The plain invoice from top to bottom: texts, colours, footer position and payment code.
TEST(InvoicePdfRendererTest, InvoiceShowsItsFiguresFooterPaletteAndPaymentCode) {
    const QByteArray pdf = InvoicePdfRenderer().buildPdf(sample());
    ASSERT_TRUE(pdf.startsWith("%PDF-"));
    const int pages = pdfPageCount(pdf);
    ASSERT_GE(pages, 1);
    const QString text = pdfText(pdf);
    // Follows the reading order of the page, from the letterhead over dates and table to the
    // payment block.
    expectInOrder(text, {u"Physio am Markt"_qs, u"Erika Mustermann"_qs, u"Rechnung"_qs, u"Nr. R2403-00042"_qs,
                         u"BEHANDLUNGSTERMINE"_qs, u"01.03.2024"_qs, u"05.03.2024"_qs, u"Grundlage:"_qs,
                         u"Rezepts von Dr. Hausarzt vom 20.02.2024."_qs, u"folgende Leistungen zu berechnen:"_qs,
                         u"LEISTUNG"_qs, u"EINZELPREIS"_qs, u"KG"_qs, u"Krankengymnastik"_qs, u"30,00"_qs, u"60,00"_qs,
                         u"Gesamtbetrag"_qs, u"120,00 EUR"_qs, u"Die Umsatzsteuer ist befreit"_qs,
                         u"Bequem per QR-Code bezahlen"_qs, u"Scanne den Code"_qs});
    // These stand in the callout, the address or the footer; only their presence is checked, not
    // their place in the extracted text.
    for (const QString& t : {u"Rechnungsdatum"_qs, u"12.03.2024"_qs, u"Zahlungsziel"_qs, u"zahlbar bis 26.03.2024"_qs,
                             u"Zu zahlen"_qs, u"Frau"_qs, u"Hauptstraße 5"_qs, u"Anna Berg"_qs,
                             u"IBAN DE89 3704 0044 0532 0130 00"_qs, u"Steuer-Nr. 06/123/45678"_qs})
        EXPECT_TRUE(text.contains(t)) << t.toStdString();
    // Rows for payments and fees belong to the variants. The euro sign must be missing because
    // amounts are written with "EUR".
    for (const QString& t : {u"Bereits gezahlt"_qs, u"Offener Betrag"_qs, u"Mahngebühr"_qs, u"€"_qs})
        EXPECT_FALSE(text.contains(t)) << t.toStdString();
    EXPECT_EQ(footerLines(text), pages);

    const auto words = pdfWords(pdf);
    const PdfWord* bar = findWord(words, u"Gesamtbetrag"_qs);
    const PdfWord* meta = findWord(words, u"Rechnungsdatum"_qs);
    // Both pointers are read below, so a missing word has to end the test here.
    ASSERT_TRUE(bar && meta);
    // The point lies 6 points left of the word at half its height, on the filled ground and not on
    // a letter. The page is drawn at 144 dpi because colorAt counts two pixels per point. The bar
    // of the total shows the accent, the callout the lighter surface colour.
    expectColor(colorAt(pdfPage(pdf, bar->page, 144), {bar->box.left() - 6, bar->box.center().y()}), QColor(u"#088177"_qs));
    expectColor(colorAt(pdfPage(pdf, meta->page, 144), {meta->box.left() - 6, meta->box.center().y()}), QColor(u"#cffcf8"_qs));
    // The footer stands at the page's foot.
    const PdfWord* footer = findWord(words, u"BANKVERBINDUNG"_qs, 1);
    ASSERT_TRUE(footer);
    // Tops are measured downwards from the upper edge, and 841.89 is the height of A4 in points,
    // so the footer has to begin below 707.89.
    EXPECT_GT(footer->box.top(), 841.89 - 64 - 70);

    EXPECT_EQ(paymentCode(pdf), epc(u"120.00"_qs));
}

// One renderer serves all blocks in turn, which works because it keeps no state between documents.
TEST(InvoicePdfRendererTest, VariantsShowTheirTitlesPaidRowsFeesAndOpenAmount) {
    InvoicePdfRenderer renderer;
    {
        SCOPED_TRACE("partial payment 4000 of 12000");
        // 12000 - 4000 leaves 8000 cents, and the page and the payment code must both ask for
        // 80,00. "Bereits gezahlt" and "Offener Betrag" are listed twice because the callout and
        // the closing rows both show them.
        const QByteArray pdf = renderer.buildPdf(sample(InvoiceDocumentType::partialPayment, 4000));
        const QString text = pdfText(pdf);
        expectInOrder(text, {u"Rechnungsbetrag"_qs, u"Bereits gezahlt"_qs, u"Offener Betrag"_qs, u"Rechnung - Restzahlung"_qs,
                             u"Grundlage:"_qs, u"Bereits gezahlt"_qs, u"- 40,00 EUR"_qs, u"Offener Betrag"_qs, u"80,00 EUR"_qs});
        EXPECT_TRUE(text.contains(u"120,00 EUR"_qs));
        EXPECT_FALSE(text.contains(u"Gesamtbetrag"_qs));
        EXPECT_EQ(paymentCode(pdf), epc(u"80.00"_qs));
    }
    {
        SCOPED_TRACE("partial payment with nothing paid");
        // The type alone brings the paid row here: it appears even when the paid amount is 0.
        const QString text = pdfText(renderer.buildPdf(sample(InvoiceDocumentType::partialPayment, 0)));
        EXPECT_TRUE(text.contains(u"- 0,00 EUR"_qs));
        EXPECT_TRUE(text.contains(u"Offener Betrag"_qs));
    }
    {
        SCOPED_TRACE("payment reminder");
        // Unlike the partial payment, a reminder with nothing paid shows no paid row, and its own
        // wording takes the place of the "Grundlage:" sentence.
        const QString text = pdfText(renderer.buildPdf(sample(InvoiceDocumentType::paymentReminder)));
        expectInOrder(text, {u"Zahlungserinnerung"_qs, u"Wir möchten Sie freundlich daran erinnern"_qs,
                             u"entgangen - wir bitten Sie"_qs, u"LEISTUNG"_qs, u"Gesamtbetrag"_qs});
        EXPECT_TRUE(text.contains(u"Zu zahlen"_qs));
        EXPECT_FALSE(text.contains(u"Bereits gezahlt"_qs));
        EXPECT_FALSE(text.contains(u"Grundlage:"_qs));
    }
    {
        SCOPED_TRACE("dunning notice with the practice's fee");
        // The fee of 500 cents is added to 12000, which gives 125,00 EUR in the callout, the total
        // and the payment code. "5,00" is listed twice after the fee's name, once as unit price
        // and once as line total.
        const QByteArray pdf = renderer.buildPdf(sample(InvoiceDocumentType::dunningNotice));
        const QString text = pdfText(pdf);
        expectInOrder(text, {u"Mahngebühr"_qs, u"5,00 EUR"_qs, u"Zu zahlen"_qs, u"125,00 EUR"_qs, u"Mahnung"_qs,
                             u"innerhalb der nächsten 10 Tage"_qs, u"Manuelle Therapie"_qs, u"Mahngebühr"_qs, u"5,00"_qs,
                             u"5,00"_qs, u"Gesamtbetrag"_qs, u"125,00 EUR"_qs});
        EXPECT_EQ(paymentCode(pdf), epc(u"125.00"_qs));
    }
    {
        SCOPED_TRACE("dunning notice whose lines hold the fee");
        InvoicePdfData d = sample(InvoiceDocumentType::dunningNotice);
        // The fee is already booked as a line, in lower case and with blanks around it, and the
        // total of 12500 includes it. It has to be recognised all the same; adding it again would
        // give 130,00 EUR.
        d.items.push_back(line(u" mahngebühr "_qs, 1, 500));
        d.invoice.totalCents = 12500;
        const QString text = pdfText(renderer.buildPdf(d));
        // Leaving out the first letter lets one search count both "Mahngebühr" and "mahngebühr".
        EXPECT_EQ(text.count(u"ahngebühr"_qs), 2) << text.toStdString();  // the callout and the booked line
        EXPECT_TRUE(text.contains(u"125,00 EUR"_qs));
    }
    {
        SCOPED_TRACE("a reminder and a dunning notice after a partial payment");
        // 12000 + 500 - 2000 gives 10500, so the fee is added before the payment is taken off.
        const QByteArray pdf = renderer.buildPdf(sample(InvoiceDocumentType::dunningNotice, 2000));
        const QString text = pdfText(pdf);
        expectInOrder(text, {u"Rechnungsbetrag"_qs, u"Mahngebühr"_qs, u"Rechnungsbetrag"_qs, u"Bereits gezahlt"_qs,
                             u"20,00 EUR"_qs, u"Offener Betrag"_qs, u"105,00 EUR"_qs});
        EXPECT_EQ(paymentCode(pdf), epc(u"105.00"_qs));
        // The reminder charges no fee: 12000 - 2000 leaves 100,00 EUR.
        EXPECT_TRUE(pdfText(renderer.buildPdf(sample(InvoiceDocumentType::paymentReminder, 2000))).contains(u"100,00 EUR"_qs));
    }
    // 15000 cents paid against 12000 leave nothing to transfer, so the heading and the code both
    // have to go.
    for (const auto type : {InvoiceDocumentType::paymentReminder, InvoiceDocumentType::partialPayment}) {
        SCOPED_TRACE("paid in full: no payment block");
        const QByteArray pdf = renderer.buildPdf(sample(type, 15000));
        const QString text = pdfText(pdf);
        EXPECT_TRUE(text.contains(u"0,00 EUR"_qs));
        EXPECT_FALSE(text.contains(u"Bequem per QR-Code"_qs));
        EXPECT_EQ(paymentCode(pdf), QString());
    }
}

TEST(InvoicePdfRendererTest, WithoutThePracticesIbanThereIsNoPaymentBlock) {
    InvoicePdfData d = sample();
    // An IBAN of blanks counts as none. Without an account there is nothing to transfer to,
    // although the amount is still open.
    d.office.invoiceIban = u"  "_qs;
    const QByteArray pdf = InvoicePdfRenderer().buildPdf(d);
    EXPECT_FALSE(pdfText(pdf).contains(u"Bequem per QR-Code"_qs));
    EXPECT_EQ(paymentCode(pdf), QString());
}

// With an insurer the address block changes its owner, and the patient moves into the lines above
// the table, named with birth date, accident day and case number.
TEST(InvoicePdfRendererTest, AccidentInsurerIsTheRecipientWithTheInsuredPersonAboveTheTable) {
    InvoicePdfData d = sample();
    d.accidentInsurer = AccidentInsurer{.id = 3, .officeId = 7, .name = u" BG Holz und Metall "_qs, .ik = u"120390011"_qs,
                                        .street = u"Isaac-Fulda-Allee"_qs, .houseNumber = u"18"_qs, .zip = u"55124"_qs,
                                        .city = u"Mainz"_qs};
    d.prescription->accidentDate = Timestamp::localMidnight(QDate(2024, 1, 15));
    d.prescription->caseNumber = u"AZ-77"_qs;
    // The formal salutation changes the wording at the payment code from "Scanne den Code" to
    // "Scannen Sie den Code".
    d.patient->salutation = u"formal"_qs;
    const QString text = pdfText(InvoicePdfRenderer().buildPdf(d));
    expectInOrder(text, {u"BG Holz und Metall"_qs, u"Isaac-Fulda-Allee 18"_qs, u"55124 Mainz"_qs,
                         u"Versicherte(r): Erika Mustermann, geb. 02.04.1970"_qs, u"Unfalltag: 15.01.2024"_qs,
                         u"Aktenzeichen: AZ-77"_qs, u"IK des Kostenträgers: 120390011"_qs, u"LEISTUNG"_qs,
                         u"Scannen Sie den Code"_qs});
    // The street occurs only in Erika's address, so finding it would mean that her address is
    // still printed.
    EXPECT_FALSE(text.contains(u"Hauptstraße"_qs));
}

TEST(InvoicePdfRendererTest, LongInvoicesRepeatTheFooterAndThePrescriptionHasAPageOfItsOwn) {
    InvoicePdfData d = sample();
    d.items.clear();
    // 40 lines are more than one page holds, and at 3000 cents each they come to 120000.
    for (int i = 1; i <= 40; ++i) d.items.push_back(line(u"KG – Behandlung %1"_qs.arg(i), 1, 3000));
    // A total of 0 makes the renderer add up the lines, which is where the 1200,00 EUR below come
    // from.
    d.invoice.totalCents = 0;  // the lines' sum
    QImage scan(600, 850, QImage::Format_RGB32);
    // One flat colour lets a single pixel in the middle of the page prove that the scan was drawn.
    scan.fill(QColor(200, 40, 40));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    scan.save(&buffer, "PNG");
    d.prescriptionImageBytes = png;

    const QByteArray pdf = InvoicePdfRenderer().buildPdf(d);
    const int pages = pdfPageCount(pdf);
    // At least two pages for the table and one for the prescription; the indexes below rely on it.
    ASSERT_GE(pages, 3);
    // The extracted text ends each page with a form feed, and dropping empty parts removes the
    // piece after the last one. The size check then makes sure that index and page agree.
    const QStringList texts = pdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(texts.size(), pages);
    for (const QString& t : texts) EXPECT_EQ(footerLines(t), 1);
    EXPECT_TRUE(texts[1].contains(u"LEISTUNG"_qs));  // the header row again
    // The second page from the end is the last one of the invoice, where the total stands.
    EXPECT_TRUE(texts[pages - 2].contains(u"1200,00 EUR"_qs));
    // The last page holds the prescription and nothing of the invoice.
    EXPECT_TRUE(texts[pages - 1].contains(u"REZEPT"_qs));
    EXPECT_FALSE(texts[pages - 1].contains(u"Behandlung"_qs));
    const QImage last = pdfPage(pdf, pages, 72);
    expectColor(last.pixelColor(last.width() / 2, last.height() / 2), QColor(200, 40, 40), 4);
}

TEST(InvoicePdfRendererTest, OwnStationeryAndWindowEnvelopeMoveTheAddress) {
    InvoicePdfRenderer renderer;
    // Without stationery the footer goes too, bank details included.
    const QByteArray hidden = renderer.buildPdf(sample(), {.hideStationery = true});
    const QString hiddenText = pdfText(hidden);
    EXPECT_EQ(footerLines(hiddenText), 0);
    EXPECT_FALSE(hiddenText.contains(u"Sparkasse"_qs));
    // Nothing above the room left for the pre-printed letterhead.
    for (const PdfWord& w : pdfWords(hidden))
        if (w.page == 1) EXPECT_GE(w.box.top(), 46 + 64 - 1) << w.text.toStdString();

    // Gives the top of the sender line in points. The limit of 90 passes over the same practice
    // name in the letterhead, and -1 for "not found" is far from both expected positions, so it
    // fails the comparison.
    auto senderTop = [](const QByteArray& pdf) {
        const auto words = pdfWords(pdf);
        // The sender line is the first line that starts with the practice name.
        for (const PdfWord& w : words)
            if (w.text == u"Physio" && w.box.top() > 90) return w.box.top();
        return -1.0;
    };
    // Poppler's box starts at the font's ascent; the line box a point or so above it.
    EXPECT_NEAR(senderTop(renderer.buildPdf(sample(), {.letterWindowAddress = true})), 110.7, 2.5);
    // With the stationery hidden, the sender line of the window address stands 18 points lower:
    // 128.7 instead of 110.7.
    EXPECT_NEAR(senderTop(renderer.buildPdf(sample(), {.hideStationery = true, .letterWindowAddress = true})), 128.7, 2.5);
}

TEST(InvoicePdfRendererTest, BirthdayLetterHasParagraphsLetterheadAndFooter) {
    InvoicePdfRenderer renderer;
    // Holds one case of each text rule: an empty line and a line of blanks as paragraph ends, a
    // single line break that stays, and a dash that is printed as "-".
    const QString body = u"Liebe Erika,\n\nwir wünschen dir alles Gute – und mehr!\nZweite Zeile\n   \nDein Team von Physio am Markt"_qs;
    const QByteArray pdf = renderer.buildLetterPdf(body, false, std::nullopt, practice(), erika());
    const QString text = pdfText(pdf);
    expectInOrder(text, {u"Physio am Markt"_qs, u"Marktplatz 3 · 79098 Freiburg"_qs, u"Frau"_qs, u"Erika Mustermann"_qs,
                         u"Hauptstraße 5"_qs, u"79100 Freiburg"_qs, u"Geburtstagsgruß"_qs, u"Liebe Erika,"_qs,
                         u"alles Gute - und mehr!"_qs, u"Zweite Zeile"_qs, u"Dein Team von Physio am Markt"_qs});
    EXPECT_EQ(footerLines(text), 1);

    const QString hidden = pdfText(renderer.buildLetterPdf(body, true, std::nullopt, practice(), erika()));
    EXPECT_EQ(footerLines(hidden), 0);
    // The title belongs to the letter and not to the stationery, so it stays when letterhead and
    // footer go.
    EXPECT_TRUE(hidden.contains(u"Geburtstagsgruß"_qs));

    QString longBody;
    // The double line break makes each sentence a paragraph of its own, enough of them to need a
    // second page.
    for (int i = 0; i < 40; ++i) longBody += u"Absatz %1 mit etwas Text.\n\n"_qs.arg(i);
    const QByteArray longPdf = renderer.buildLetterPdf(longBody, false, std::nullopt, practice(), erika());
    ASSERT_GE(pdfPageCount(longPdf), 2);
    for (const QString& t : pdfText(longPdf).split(u'\f', Qt::SkipEmptyParts)) EXPECT_EQ(footerLines(t), 1);
}

TEST(InvoicePdfRendererTest, PaymentCodeImageHasSharpSquareModules) {
    const QImage qr = qrMemoryImage(epc(u"12.00"_qs));
    ASSERT_FALSE(qr.isNull());
    EXPECT_EQ(qr.size(), QSize(120, 120));
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            // Only pure black and white may occur. A grey pixel would mean that the code was
            // smoothed while being scaled to 120 pixels.
            const int v = qGray(qr.pixel(x, y));
            ASSERT_TRUE(v == 0 || v == 255);
        }
    QImage framed(200, 200, QImage::Format_RGB32);
    // A scanner needs a white margin around the code: (200 - 120) / 2 leaves 40 pixels on each
    // side.
    framed.fill(Qt::white);
    // The temporary painter ends with this statement, so the image is complete before it is scaled
    // and read.
    QPainter(&framed).drawImage(40, 40, qr);
    EXPECT_EQ(zbarRead(framed.scaled(600, 600)), epc(u"12.00"_qs));
}

}  // namespace
}  // namespace halvex
