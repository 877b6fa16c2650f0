// The signed practice document read back with poppler: header, blocks, appendix, signature row and
// the page line, dashes as hyphens.
#include "data/services/practice_document_pdf/practice_document_pdf.h"

#include "test_support/pdf_tools.h"
#include "test_support/png_images.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

QByteArray signature() {
    QImage sig(300, 100, QImage::Format_ARGB32);
    sig.fill(Qt::transparent);
    QPainter p(&sig);
    p.setPen(QPen(Qt::black, 4));
    p.drawLine(10, 80, 290, 20);
    p.end();
    return encodePng(sig);
}

PracticeDocumentPdfData sample(QString text, std::vector<DocumentBlock> appendix) {
    Office office = pdfSamplePractice();
    office.name = u"Physio Nord – Süd"_qs;
    return {.docType = u"einwilligung"_qs,
            .office = office,
            .patient = {u"Erika Mustermann"_qs, u"Hauptstraße 5"_qs, u"79100 Freiburg"_qs},
            .text = std::move(text),
            .appendixBlocks = std::move(appendix),
            .place = u" Freiburg "_qs,
            .signedAt = QDateTime(QDate(2025, 3, 5), QTime(10, 30)),
            .signaturePng = signature()};
}

// The index of each needle in the haystack, in turn; -1 from the first one missing or out of order.
bool inOrder(const QString& haystack, const QStringList& needles) {
    qsizetype at = 0;
    for (const QString& n : needles) {
        at = haystack.indexOf(n, at);
        if (at < 0) {
            ADD_FAILURE() << "missing or out of order: " << n.toStdString();
            return false;
        }
        at += n.size();
    }
    return true;
}

TEST(PracticeDocumentPdf, OnePageInItsOrderWithoutPageLine) {
    const QByteArray pdf = PracticeDocumentPdfRenderer().buildPdf(
        sample(u"# Einwilligung\nIch willige ein – ausdrücklich.\n- Punkt — eins\n"_qs,
               {{DocumentBlockKind::heading, u"Nutzung – Regeln"_qs}, {DocumentBlockKind::paragraph, u"Anhangtext"_qs}}));
    ASSERT_EQ(pdfPageCount(pdf), 1);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(inOrder(text, {u"Physio Nord - Süd | Marktplatz 3 | 79098 Freiburg"_qs, u"Erika Mustermann"_qs,
                               u"Hauptstraße 5"_qs, u"79100 Freiburg"_qs, u"Einwilligungserklärung"_qs, u"Einwilligung"_qs,
                               u"Ich willige ein - ausdrücklich."_qs, u"- Punkt - eins"_qs,
                               u"Anhang: Nutzungsbedingungen der halvex-App"_qs, u"Nutzung - Regeln"_qs, u"Anhangtext"_qs,
                               u"Freiburg, 05.03.2025"_qs, u"Ort, Datum"_qs, u"Physio Nord - Süd"_qs}));
    EXPECT_TRUE(text.contains(u"Datum:"_qs));
    EXPECT_TRUE(text.contains(u"05.03.2025"_qs));
    EXPECT_FALSE(text.contains(QChar(0x2013)));
    EXPECT_FALSE(text.contains(QChar(0x2014)));
    EXPECT_FALSE(text.contains(u"Seite"_qs));
    EXPECT_TRUE(pdfInfo(pdf).contains(u"Einwilligungserklärung"_qs));
}

TEST(PracticeDocumentPdf, LongTextFlowsOverPagesWithThePageLineOnEach) {
    QString body = u"# Datenschutz\n"_qs;
    for (int i = 1; i <= 70; ++i) body += u"Absatz %1: Wir verarbeiten Ihre Daten nur zur Behandlung und Abrechnung.\n"_qs.arg(i);
    PracticeDocumentPdfData data = sample(body, {{DocumentBlockKind::paragraph, u"Schlusswort des Anhangs"_qs}});
    data.docType = u"datenschutz"_qs;
    const QByteArray pdf = PracticeDocumentPdfRenderer().buildPdf(data);
    const int pages = pdfPageCount(pdf);
    ASSERT_GE(pages, 3);
    const QStringList texts = pdfText(pdf).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(texts.size(), pages);
    for (int p = 1; p <= pages; ++p) {
        EXPECT_TRUE(texts[p - 1].contains(u"Seite %1 von %2"_qs.arg(p).arg(pages))) << p;
        EXPECT_EQ(texts[p - 1].contains(u"Unterschrift Patient"_qs), p == pages) << p;
    }
    EXPECT_TRUE(inOrder(texts.back(), {u"Schlusswort des Anhangs"_qs, u"Unterschrift Patient"_qs}));
    EXPECT_TRUE(texts.front().contains(u"Datenschutzerklärung"_qs));
}

TEST(PracticeDocumentPdf, WithoutAppendixOrAddressTheSignatureFollowsTheText) {
    PracticeDocumentPdfData data = sample(u"Kurzer Text."_qs, {});
    data.patient = {u"Erika Mustermann"_qs, {}, {}};
    const QByteArray pdf = PracticeDocumentPdfRenderer().buildPdf(data);
    const QString text = pdfText(pdf);
    EXPECT_FALSE(text.contains(u"Anhang"_qs));
    EXPECT_TRUE(inOrder(text, {u"Erika Mustermann"_qs, u"Kurzer Text."_qs, u"Ort, Datum"_qs}));
    // The heading of the text sits 44 pt above the signature's place line, nothing between.
    const auto words = pdfWords(pdf);
    const PdfWord* last = findWord(words, u"Text."_qs);
    const PdfWord* place = findWord(words, u"Freiburg,"_qs);
    ASSERT_TRUE(last && place);
    EXPECT_GT(place->box.top() - last->box.bottom(), 44);
    EXPECT_LT(place->box.top() - last->box.bottom(), 44 + 72);
}

TEST(PracticeDocumentPdf, HeadingsGetSpaceAboveUnlessTheyOpenTheirList) {
    const std::vector<DocumentBlock> appendix{{DocumentBlockKind::heading, u"Gamma"_qs},
                                              {DocumentBlockKind::paragraph, u"Ende."_qs}};
    const auto words = pdfWords(PracticeDocumentPdfRenderer().buildPdf(sample(u"# Alpha\n# Beta\nAbsatz.\n"_qs, appendix)));
    const auto single = pdfWords(PracticeDocumentPdfRenderer().buildPdf(sample(u"# Beta\nAbsatz.\n"_qs, appendix)));
    const PdfWord* title = findWord(words, u"Einwilligungserklärung"_qs);
    const PdfWord* alpha = findWord(words, u"Alpha"_qs);
    const PdfWord* beta = findWord(words, u"Beta"_qs);
    const PdfWord* appendixTitle = findWord(words, u"Anhang:"_qs);
    const PdfWord* gamma = findWord(words, u"Gamma"_qs);
    const PdfWord* singleTitle = findWord(single, u"Einwilligungserklärung"_qs);
    const PdfWord* singleBeta = findWord(single, u"Beta"_qs);
    ASSERT_TRUE(title && alpha && beta && appendixTitle && gamma && singleTitle && singleBeta);
    // Whichever heading opens the text sits at the same distance under the title.
    EXPECT_NEAR(alpha->box.top() - title->box.bottom(), singleBeta->box.top() - singleTitle->box.bottom(), 0.5);
    // The appendix title and the headings share font and size: heading after heading is 6 + 12 pt, the
    // appendix's first heading only the 10 pt after its title.
    EXPECT_NEAR((beta->box.top() - alpha->box.bottom()) - (gamma->box.top() - appendixTitle->box.bottom()), 8, 1);
}

TEST(PracticeDocumentPdf, FiledTitle) {
    const QDateTime day(QDate(2025, 3, 5), QTime(18, 0));
    EXPECT_EQ(practiceDocumentPdfTitle(u"einwilligung"_qs, day), u"Einwilligungserklärung vom 05.03.2025"_qs);
    EXPECT_EQ(practiceDocumentPdfTitle(u"datenschutz"_qs, day), u"Datenschutzerklärung vom 05.03.2025"_qs);
    EXPECT_EQ(kSignedDocumentNote, u"Automatisch abgelegt nach der Unterschrift im Fragebogen.");
}

}  // namespace
}  // namespace halvex
