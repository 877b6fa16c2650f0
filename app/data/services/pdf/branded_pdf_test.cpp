/*
 * Checks the branded parts by rendering whole documents to PDF bytes and reading them back as
 * text, word boxes and page pixels, so the page tests exercise the layout engine and the fonts
 * along with the builders. The helpers for texts, colours and storage addresses are called
 * directly with tables of cases. brandedSample builds the document the page tests share, and its
 * margins of 50, 46, 50 and 30 pt are behind the coordinates they probe. Word boxes are in points;
 * a page drawn at 144 dpi has two pixels to the point, so boxes are doubled before its pixels are
 * read.
 */
#include "data/services/pdf/branded_pdf.h"

#include "core/debug_log.h"
#include "data/services/pdf/pdf_layout.h"
#include "test_support/pdf_tools.h"
#include "test_support/test_util.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>

#include <algorithm>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using namespace halvex::pdf;

// The default brand equals kDefaultBrandColor, so a test that has to tell the practice's colour
// from the fallback must pass another one, as the light colour test does.
Office practice(std::optional<QString> brand = u"#088177"_qs, bool ownStationery = false) {
    return pdfSamplePractice(std::move(brand), ownStationery);
}

// PNG is only the default: with "JPEG" the same picture is encoded as JPEG.
QByteArray pngBytes(const QImage& image, const char* format = "PNG") {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// At half size the picture is 170 × 60 and so fills the 170 × 84 pt logo box across its width. The
// plain red is what the pixel checks look for.
QImage logoPicture() {
    QImage logo(340, 120, QImage::Format_ARGB32);
    logo.fill(QColor(200, 30, 30));
    return logo;
}

// A branded document of `paragraphs` paragraphs: logo row, sender line, meta lines, the footer area.
QByteArray brandedSample(const Office& office, int paragraphs, std::optional<QImage> logo = logoPicture()) {
    const BrandedPdfFonts fonts = BrandedPdfFonts::load();
    const PdfBodyStyle style = fonts.boundBodyStyle();
    // usesOwnLetterStationery serves as the hide flag. The row keeps its height either way, so the
    // texts below start at the same place.
    std::vector<NodePtr> content{buildBrandedPdfLogoRow(office.usesOwnLetterStationery, logo),
                                 text(brandedPdfSenderLine(office), style({.size = 9})), vspace(12),
                                 text(u"Rechnung"_qs, fonts.titleStyle()), vspace(8),
                                 buildBrandedPdfMetaLine(u"Rechnungsnummer"_qs, u"RE-2025-0147"_qs, style),
                                 buildBrandedPdfMetaLine(u"Datum"_qs, u"05.03.2025"_qs, style), vspace(12)};
    // Every paragraph repeats one sentence 24 times. The page tests count on 14 of them needing
    // three pages and on one fitting a single page.
    for (int i = 1; i <= paragraphs; ++i)
        content.push_back(text(u"Absatz %1: "_qs.arg(i) + QString(u"Behandlung laut Verordnung. "_qs).repeated(24),
                               style({}), Qt::AlignJustify));
    Document doc;
    // The footer callback holds fonts and office by reference, which works because render runs
    // before this function returns.
    doc.add(MultiPage{.setup = PageSetup{.margins = QMarginsF(50, 46, 50, 30)},
                      .theme = fonts.theme(),
                      .content = std::move(content),
                      .footer = [&](const PageContext& c) { return buildBrandedPdfFooterArea(c, fonts, office); }});
    return doc.render();
}

TEST(BrandedPdfTest, PracticeTextsFallBack) {
    struct Case {
        Office office;
        QString sender;
    };
    // Blanks surround the street, the house number is missing and the name is nothing but blanks.
    // The expected line shows that texts are trimmed and that the sample street steps in only when
    // street and number are both empty.
    Office streetOnly;
    streetOnly.street = u" Hauptstraße "_qs;
    streetOnly.city = u"Ulm"_qs;
    streetOnly.name = u"  "_qs;
    const std::vector<Case> cases{
        {Office{}, u"Ihre Praxis | Musterstraße 1 | 70173 Musterstadt"_qs},
        {streetOnly, u"Ihre Praxis | Hauptstraße | Ulm"_qs},
        {practice(), u"Physio am Markt | Marktplatz 3 | 79098 Freiburg"_qs},
    };
    for (const Case& c : cases) EXPECT_EQ(brandedPdfSenderLine(c.office), c.sender);
    EXPECT_EQ(pdfFallback(std::nullopt, u"x"_qs), u"x"_qs);
    EXPECT_EQ(pdfFallback(u" a "_qs, u"x"_qs), u"a"_qs);
}

TEST(BrandedPdfTest, HexColoursAndTheReadableTextColour) {
    struct Case {
        std::optional<QString> hex;
        QRgb argb;
    };
    // Six digits give an opaque colour; eight are read with alpha first, so 80112233 has alpha
    // 0x80 and red 0x11. Three digits and the 0x form are refused and give the default.
    const std::vector<Case> cases{
        {u"#088177"_qs, 0xFF088177}, {u"088177"_qs, 0xFF088177}, {u"  #088177 "_qs, 0xFF088177},
        {std::nullopt, 0xFF088177},  {u""_qs, 0xFF088177},       {u"grün"_qs, 0xFF088177},
        {u"80112233"_qs, 0x80112233}, {u"#FFF"_qs, 0xFF088177},  // what the edit screen refuses is not printed
        {u"0x1234"_qs, 0xFF088177},
    };
    for (const Case& c : cases) {
        const QColor color = pdfColorFromHex(c.hex);
        EXPECT_EQ(color.rgba(), c.argb) << c.hex.value_or(u"null"_qs).toStdString();
    }
    EXPECT_NEAR(pdfColorFromHex(u"80112233"_qs).alphaF(), 128.0 / 255, 1e-6);
    // The linear parts are about 0.002, 0.220 and 0.185; weighted by 0.2126, 0.7152 and 0.0722
    // they add up to 0.171.
    EXPECT_NEAR(pdfRelativeLuminance(QColor(0x08, 0x81, 0x77)), 0.171, 0.002);
    EXPECT_EQ(onPdfColor(Qt::white), QColor(Qt::black));
    EXPECT_EQ(onPdfColor(QColor(0x08, 0x81, 0x77)), QColor(Qt::white));
    // This yellow has a luminance of about 0.65, above the limit of 0.45, hence black.
    EXPECT_EQ(onPdfColor(QColor(0xF5, 0xD0, 0x50)), QColor(Qt::black));
}

TEST(BrandedPdfTest, ASeveralPageDocumentShowsLogoSenderMetaLinesAndTheBrandedFooter) {
    const QByteArray pdf = brandedSample(practice(), 14);
    ASSERT_EQ(pdfPageCount(pdf), 3);
    const QString all = pdfText(pdf);
    // Each text is searched behind the start of the one before, so the loop proves the order too;
    // -1 lets the first search begin at 0. The colon keeps "Absatz 1:" from matching paragraphs 10
    // to 14.
    qsizetype at = -1;
    for (const QString& t : {u"Physio am Markt | Marktplatz 3 | 79098 Freiburg"_qs, u"Rechnung"_qs,
                             u"Rechnungsnummer"_qs, u"RE-2025-0147"_qs, u"Absatz 1:"_qs, u"Seite 1 von 3"_qs,
                             u"Seite 2 von 3"_qs, u"Absatz 14:"_qs, u"Seite 3 von 3"_qs}) {
        const qsizetype n = all.indexOf(t, at + 1);
        ASSERT_GT(n, at) << t.toStdString();
        at = n;
    }
    EXPECT_EQ(all.count(u"info@physio-markt.de"_qs), 3) << "the practice box on every page";

    const auto words = pdfWords(pdf);
    // The meta line's value ends at the right margin.
    const PdfWord* number = findWord(words, u"RE-2025-0147"_qs);
    ASSERT_TRUE(number);
    // A4 is 595.28 pt wide, so with the right margin of 50 the value has to end at 545.28.
    EXPECT_NEAR(number->box.right(), 595.28 - 50, 1.5);

    const QImage page = pdfPage(pdf, 2);
    ASSERT_EQ(page.width(), 595);
    // The practice box in the brand colour, its text white (luminance of the brand colour ≈ 0.17).
    const PdfWord* mail = findWord(words, u"info@physio-markt.de"_qs, 2);
    ASSERT_TRUE(mail);
    // x = 60 lies 10 pt inside the box's left edge and before its text, which the 16 pt padding
    // starts at 66, so the probe meets bare fill.
    const QColor boxFill = page.pixelColor(60, int(mail->box.top()) - 6);
    EXPECT_NEAR(boxFill.red(), 0x08, 3);
    EXPECT_NEAR(boxFill.green(), 0x81, 3);
    EXPECT_NEAR(boxFill.blue(), 0x77, 3);
    const QImage fine = pdfPage(pdf, 2, 144);  // two pixels a point
    // Glyph edges are antialiased, so only pixels brighter than 200 count. The fill itself has a
    // grey of 85 and cannot add to them.
    int white = 0;
    for (int x = int(mail->box.left() * 2); x < int(mail->box.right() * 2); ++x)
        for (int y = int(mail->box.top() * 2); y < int(mail->box.bottom() * 2); ++y)
            if (qGray(fine.pixel(x, y)) > 200) ++white;
    EXPECT_GT(white, 40);
    // The footer box sits 30 pt above the page's foot, the page line below it.
    const PdfWord* pageWord = findWord(words, u"Seite"_qs, 2);
    ASSERT_TRUE(pageWord);
    EXPECT_GT(pageWord->box.top(), mail->box.bottom());
    // A4 is 841.89 pt high; less the bottom margin of 30 the page line has to end by 811.89, with
    // half a point of tolerance.
    EXPECT_LT(pageWord->box.bottom(), 841.89 - 30 + 0.5);
    // The logo at the right margin of the first page's top row.
    const QImage first = pdfPage(pdf, 1);
    // x = 540 is 5 pt inside the right margin, and 46 + 42 is the top margin plus half the 84 pt
    // row, which a vertically centred picture covers.
    const QColor logo = first.pixelColor(540, 46 + 42);
    EXPECT_GT(logo.red(), 180);
    EXPECT_LT(logo.green(), 60);
}

TEST(BrandedPdfTest, ALightBrandColourGetsBlackFooterText) {
    const QByteArray pdf = brandedSample(practice(u"#F5D050"_qs), 1);
    const auto words = pdfWords(pdf);
    const PdfWord* mail = findWord(words, u"info@physio-markt.de"_qs);
    ASSERT_TRUE(mail);
    const QImage page = pdfPage(pdf, 1, 144);
    // The fill #F5D050 has a grey of about 200, so pixels below 60 come from the text.
    int dark = 0;
    for (int x = int(mail->box.left() * 2); x < int(mail->box.right() * 2); ++x)
        for (int y = int(mail->box.top() * 2); y < int(mail->box.bottom() * 2); ++y)
            if (qGray(page.pixel(x, y)) < 60) ++dark;
    EXPECT_GT(dark, 40);
    EXPECT_FALSE(pdfText(pdf).contains(u"Seite"_qs)) << "one page: no page line";
}

TEST(BrandedPdfTest, OwnStationeryHidesLogoAndPracticeBoxButKeepsThePageLine) {
    const QByteArray one = brandedSample(practice(u"#088177"_qs, true), 1);
    ASSERT_EQ(pdfPageCount(one), 1);
    const QString oneText = pdfText(one);
    EXPECT_FALSE(oneText.contains(u"info@physio-markt.de"_qs));
    EXPECT_FALSE(oneText.contains(u"Seite"_qs));
    // Nothing in the 82 pt footer box and no logo: no pixel of the brand colour or the logo's red.
    const QImage page = pdfPage(one, 1);
    // This covers the footer box between the margins, y from 729 to 811 and x from 50 to 545, at
    // every second pixel.
    for (int y = 841 - 30 - 82; y < 841 - 30; y += 2)
        for (int x = 50; x < 545; x += 2) ASSERT_GT(qGray(page.pixel(x, y)), 250) << x << "," << y;
    EXPECT_GT(qGray(page.pixel(540, 46 + 42)), 250);

    // Hiding the practice box frees no room, because the footer area stays 82 pt high. The same 14
    // paragraphs therefore fill three pages here as well.
    const QByteArray three = brandedSample(practice(u"#088177"_qs, true), 14);
    ASSERT_EQ(pdfPageCount(three), 3);
    const auto words = pdfWords(three);
    const PdfWord* seite = findWord(words, u"Seite"_qs, 2);
    ASSERT_TRUE(seite);
    EXPECT_TRUE(pdfText(three).contains(u"Seite 2 von 3"_qs));
    // Bottom right of the 82 pt box.
    const PdfWord* count = nullptr;
    // The digit 3 also stands in the page line of page 3, so the search is held to page 2 and to
    // words below y = 700.
    for (const PdfWord& w : words)
        if (w.page == 2 && w.text == u"3"_qs && w.box.top() > 700) count = &w;
    ASSERT_TRUE(count);
    EXPECT_NEAR(count->box.right(), 595.28 - 50, 1.5);
    // The box ends at 811.89, so a word whose foot lies below 797.89 stands in its last 14 pt.
    EXPECT_GT(count->box.bottom(), 841.89 - 30 - 14);
}

TEST(BrandedPdfTest, APracticeWithoutContactDetailsHasAnEmptyRightColumn) {
    Office o = practice();
    // Both kinds of absence are set, nullopt and a text of blanks.
    o.phoneNumber = std::nullopt;
    o.email = u"  "_qs;
    o.website = std::nullopt;
    const QString all = pdfText(brandedSample(o, 1));
    EXPECT_TRUE(all.contains(u"Physio am Markt"_qs));
    EXPECT_FALSE(all.contains(u"www."_qs));
}

TEST(BrandedPdfTest, ImageBytesThePdfWriterCanEmbed) {
    const QImage picture = logoPicture();
    const QByteArray png = pngBytes(picture);
    const QByteArray jpeg = pngBytes(picture, "JPEG");
    EXPECT_EQ(await(pdfSafeImageBytes(png)), png);
    EXPECT_EQ(await(pdfSafeImageBytes(jpeg)), jpeg);
    // The three bytes begin like a PNG but are shorter than its signature, so the format test must
    // cope with input that ends early.
    for (const QByteArray& tiny : {QByteArray(), QByteArray("\x89PN")}) EXPECT_EQ(await(pdfSafeImageBytes(tiny)), std::nullopt);

    // Real GIF and WebP files (ImageMagick) come back as PNG.
    auto dir = tempDir();
    for (const char* format : {"gif", "webp"}) {
        const QString path = dir->filePath(u"logo."_qs + QString::fromLatin1(format));
        // The tool picks the format from the extension of the path. Without it at this location
        // the test stops here.
        ASSERT_TRUE(QProcess::execute(u"/usr/bin/convert"_qs,
                                      {u"-size"_qs, u"30x20"_qs, u"xc:#C81E1E"_qs, path}) == 0);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const auto out = await(pdfSafeImageBytes(f.readAll()));
        ASSERT_TRUE(out) << format;
        EXPECT_TRUE(out->startsWith("\x89PNG"));
        EXPECT_EQ(QImage::fromData(*out).size(), QSize(30, 20));
    }

    // A PDF's first page at 150 dpi.
    Document doc;
    doc.add(MultiPage{.content = {text(u"Befund"_qs, TextStyle{.size = 20})}});
    doc.add(MultiPage{.content = {text(u"Seite zwei"_qs, TextStyle{})}});
    const auto page = await(pdfSafeImageBytes(doc.render()));
    ASSERT_TRUE(page);
    // 595.28 × 150 / 72 is 1240.17, so 1240 pixels: the whole page is rendered, margins included.
    EXPECT_EQ(QImage::fromData(*page).width(), qRound(595.28 * 150 / 72));

    DebugLogCapture log;
    EXPECT_EQ(await(pdfSafeImageBytes("kein Bild, nur Text")), std::nullopt);
    EXPECT_TRUE(log.contains(u"ℹ️ Anhang ist kein lesbares Bild — wird ausgelassen."_qs));
    // These bytes carry the PDF signature and so take the PDF path. They fail in rendering, hence
    // a message different from the one above.
    EXPECT_EQ(await(pdfSafeImageBytes("%PDF-1.7 kaputt und ohne Seiten")), std::nullopt);
    const QStringList lines = log.lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.startsWith(u"⚠️ PDF-Anhang konnte nicht gerendert werden: "_qs);
    }));
}

TEST(BrandedPdfTest, LogoAddressesNeedAPublicBucketAndPath) {
    struct Case {
        QString url;
        std::optional<std::pair<QString, QString>> object;
    };
    // The segment after "public" is the bucket and the rest is the path, slashes included:
    // public/branding/a/b/c.png gives branding and a/b/c.png. A bucket without a path gives none,
    // with or without a final slash.
    const std::vector<Case> cases{
        {u"https://x.example/storage/v1/object/public/branding/7/logo.png"_qs, std::pair{u"branding"_qs, u"7/logo.png"_qs}},
        {u"  https://x.example/storage/v1/object/public/branding/a/b/c.png "_qs, std::pair{u"branding"_qs, u"a/b/c.png"_qs}},
        {u"https://x.example/storage/v1/object/sign/branding/7/logo.png"_qs, std::nullopt},
        {u"https://x.example/storage/v1/object/public/branding"_qs, std::nullopt},
        {u"https://x.example/storage/v1/object/public/branding/"_qs, std::nullopt},
        {u""_qs, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pdf_detail::publicStorageObject(c.url), c.object) << c.url.toStdString();

    int downloads = 0;
    // The counter is captured by reference, so copies of the callback still count into the same
    // variable.
    const StorageDownload download = [&](QString bucket, QString path) -> QCoro::Task<QByteArray> {
        ++downloads;
        // The exception surfaces when the task is awaited; downloadPdfLogoBytes has to turn it
        // into an empty result.
        if (path == u"7/broken.png") throw std::runtime_error("404");
        co_return pngBytes(logoPicture());
    };
    EXPECT_TRUE(await(downloadPdfLogoBytes(u"https://x.example/storage/v1/object/public/branding/7/logo.png"_qs, download)));
    EXPECT_FALSE(await(downloadPdfLogoBytes(u"https://x.example/storage/v1/object/public/branding/7/broken.png"_qs, download)));
    EXPECT_FALSE(await(downloadPdfLogoBytes(u"https://x.example/logo.png"_qs, download)));
    EXPECT_FALSE(await(downloadPdfLogoBytes(std::nullopt, download)));
    // Two of the four addresses name an object; the others must be refused before the callback
    // runs.
    EXPECT_EQ(downloads, 2);
}

}  // namespace
}  // namespace halvex
