#include "data/services/pdf_shared/branded_document_pdf.h"

#include "data/services/pdf/pdf_layout.h"
#include "test_support/pdf_tools.h"
#include "test_support/png_images.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using namespace halvex::pdf;

Office practice() {
    Office o;
    o.name = u"Physio Nord – Süd"_qs;  // en dash
    o.street = u"Hafenweg"_qs;
    o.houseNumber = u"2"_qs;
    o.zip = u"20457"_qs;
    o.city = u"Hamburg"_qs;
    o.email = u"praxis@nord-sued.de"_qs;
    o.brandColor = u"#1F3A93"_qs;
    o.usesOwnLetterStationery = true;  // ignored by the frame
    return o;
}

QByteArray signaturePng() {
    QImage sig(300, 100, QImage::Format_ARGB32);
    sig.fill(Qt::transparent);
    QPainter p(&sig);
    p.setPen(QPen(Qt::black, 4));
    p.drawLine(10, 80, 290, 20);
    p.end();
    return encodePng(sig);
}

// A signed document of the frame: logo row, sender line, a title, n paragraphs and the signature row.
QByteArray signedSample(const BrandedDocumentPdf& frame, int paragraphs, qreal titleSize = 16) {
    std::vector<NodePtr> content{frame.buildLogoRow(), text(frame.senderLine(), frame.bodyStyle({.size = 9})), vspace(12),
                                 text(u"Einwilligung"_qs, frame.titleStyle(titleSize)), vspace(8)};
    for (int i = 1; i <= paragraphs; ++i)
        content.push_back(text(u"Punkt %1: "_qs.arg(i) + QString(u"Ich willige in die Behandlung ein. "_qs).repeated(10),
                               frame.bodyStyle()));
    content.push_back(vspace(24));
    content.push_back(frame.buildSignatureRow(QDateTime(QDate(2025, 3, 5), QTime(10, 0)), u"Hamburg "_qs, signaturePng()));
    return frame.renderDocument(std::move(content));
}

TEST(BrandedDocumentPdfTest, DashesBecomeHyphensAndTheFooterIgnoresOwnStationery) {
    const BrandedDocumentPdf frame = BrandedDocumentPdf::load(std::nullopt, practice());
    EXPECT_EQ(frame.senderLine(), u"Physio Nord - Süd | Hafenweg 2 | 20457 Hamburg"_qs);
    EXPECT_EQ(BrandedDocumentPdf::sanitize(u"a—b–c"_qs), u"a-b-c"_qs);
    const QByteArray pdf = signedSample(frame, 1);
    ASSERT_EQ(pdfPageCount(pdf), 1);
    const QString all = pdfText(pdf);
    EXPECT_EQ(all.count(u"Physio Nord - Süd"_qs), 2) << "sender line and footer" << all.toStdString();
    EXPECT_FALSE(all.contains(QChar(0x2013)));
    EXPECT_TRUE(all.contains(u"Hamburg, 05.03.2025"_qs));
    EXPECT_TRUE(all.contains(u"Ort, Datum"_qs));
    EXPECT_TRUE(all.contains(u"Unterschrift Patient"_qs));
    EXPECT_FALSE(all.contains(u"Seite"_qs));

    // The practice box in the brand colour although the practice prints on its own stationery, then
    // 6 pt and the empty 11 pt slot above the 110 pt margin.
    const auto words = pdfWords(pdf);
    const PdfWord* mail = findWord(words, u"praxis@nord-sued.de"_qs);
    ASSERT_TRUE(mail);
    const QImage page = pdfPage(pdf, 1);
    const QColor fill = page.pixelColor(40, int(mail->box.top()) - 4);
    EXPECT_NEAR(fill.red(), 0x1F, 3);
    EXPECT_NEAR(fill.blue(), 0x93, 3);
    int boxBottom = int(mail->box.bottom());
    while (boxBottom < 841 && page.pixelColor(46, boxBottom) != QColor(Qt::white)) ++boxBottom;
    EXPECT_NEAR(boxBottom, 841.89 - 110 - 11 - 6, 2);
    // The signature's ink above the right rule.
    int ink = 0;
    for (int x = 320; x < 560; ++x)
        for (int y = 0; y < page.height(); ++y)
            if (y < boxBottom - 80 && QColor(page.pixel(x, y)).value() < 20) ++ink;  // black, not the text colour
    EXPECT_GT(ink, 50);
}

TEST(BrandedDocumentPdfTest, TwoPagesNameTheirPageInTheSlotAndTitlesTakeTheCallersSize) {
    const BrandedDocumentPdf frame = BrandedDocumentPdf::load(std::nullopt, practice());
    const QByteArray pdf = signedSample(frame, 12, 13);
    ASSERT_EQ(pdfPageCount(pdf), 2);
    const QString all = pdfText(pdf);
    EXPECT_LT(all.indexOf(u"Seite 1 von 2"_qs), all.indexOf(u"Seite 2 von 2"_qs));
    const auto words = pdfWords(pdf);
    const PdfWord* seite = findWord(words, u"Seite"_qs, 1);
    ASSERT_TRUE(seite);
    EXPECT_NEAR(seite->box.bottom(), 841.89 - 110, 3);
    const PdfWord* von = findWord(words, u"von"_qs, 1);
    ASSERT_TRUE(von);
    EXPECT_NEAR(von->box.center().x(), 595.28 / 2, 12) << "centred";

    const PdfWord* small = findWord(words, u"Einwilligung"_qs);
    const auto largeWords = pdfWords(signedSample(frame, 1, 16));
    const PdfWord* large = findWord(largeWords, u"Einwilligung"_qs);
    ASSERT_TRUE(small && large);
    EXPECT_NEAR(large->box.height() / small->box.height(), 16.0 / 13.0, 0.05);
}

TEST(BrandedDocumentPdfTest, SignatureRowPlaceAndDate) {
    const BrandedDocumentPdf frame = BrandedDocumentPdf::load(std::nullopt, practice());
    auto placeDate = [&](std::optional<QString> place, std::optional<QDateTime> at) {
        const QByteArray pdf = frame.renderDocument({frame.buildSignatureRow(at, place, std::nullopt)});
        return pdfText(pdf, false).split(u'\n').first().trimmed();
    };
    const QDateTime at(QDate(2025, 3, 5), QTime(9, 0));
    EXPECT_EQ(placeDate(u"   "_qs, at), u"05.03.2025"_qs);
    EXPECT_EQ(placeDate(u"Kiel – Mitte "_qs, at), u"Kiel - Mitte, 05.03.2025"_qs);
    EXPECT_EQ(placeDate(u"Kiel"_qs, std::nullopt), u"Kiel"_qs);
}

TEST(BrandedDocumentPdfTest, CentsInEuros) {
    const std::vector<std::pair<qint64, QString>> cases{
        {5, u"0,05 EUR"_qs}, {1234, u"12,34 EUR"_qs}, {100000, u"1000,00 EUR"_qs}, {0, u"0,00 EUR"_qs}, {-250, u"-2,50 EUR"_qs}};
    for (const auto& [cents, text] : cases) EXPECT_EQ(BrandedDocumentPdf::formatCents(cents), text);
}

TEST(BrandedDocumentPdfTest, TheLogoShowsWheneverThereIsOne) {
    QImage logo(200, 100, QImage::Format_RGB32);
    logo.fill(QColor(10, 160, 40));
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    logo.save(&b, "PNG");
    const QByteArray pdf = signedSample(BrandedDocumentPdf::load(bytes, practice()), 1);
    const QColor atLogo = pdfPage(pdf, 1).pixelColor(595 - 32 - 20, 26 + 42);
    EXPECT_GT(atLogo.green(), 140);
    EXPECT_LT(atLogo.red(), 40);
    EXPECT_FALSE(BrandedDocumentPdf::load(QByteArray("kein Bild"), practice()).logoImage());
}

}  // namespace
}  // namespace halvex
