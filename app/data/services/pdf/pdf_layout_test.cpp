/*
 * Lays out small documents, renders them to PDF bytes and reads those bytes back as text, placed
 * words, a font list or a page image, so the checks look at the finished PDF. Positions are in
 * points from the top left of an A4 page of about 595.28 by 841.89, and the expected numbers
 * follow from that size and the margins each test sets. The tests share no state; each builds its
 * own document and renders it before reading anything back.
 */
#include "data/services/pdf/pdf_layout.h"

#include "data/services/pdf/pdf_fonts.h"
#include "test_support/pdf_tools.h"

#include <QPainter>
#include <QFontMetricsF>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace halvex::pdf {
namespace {

using namespace halvex::test;

// The plain face at a size, for texts whose style is not under test. Only the size varies, so the
// 8 point footer uses the same face as the rows.
TextStyle body(qreal size = 10) { return TextStyle{.face = robotoRegular(), .size = size}; }

// A document of a heading, a long paragraph and a table of 120 rows over several pages, with a footer
// that names the page.
Document sampleDocument() {
    // The rows are built before the document because they are moved into the table below.
    std::vector<std::vector<NodePtr>> rows;
    // Each row carries its own number, which lets the test find a row that a page break dropped or
    // drew twice. The amounts run from 21,00 to 140,00.
    for (int i = 1; i <= 120; ++i)
        rows.push_back({text(u"Zeile %1"_qs.arg(i), body()), text(u"Krankengymnastik"_qs, body()),
                        text(u"%1,00"_qs.arg(20 + i), body(), Qt::AlignRight)});
    Document doc;
    doc.add(MultiPage{
        .setup = PageSetup{.margins = QMarginsF(40, 40, 40, 40)},
        .content = {text(u"Übersicht"_qs, TextStyle{.face = montserratRegular(), .size = 16}), vspace(8),
                    text(QString(u"Ein langer Absatz, der umbricht. "_qs).repeated(30), body()), vspace(8),
                    table({{.ratio = 1}, {.ratio = 2}, {.fixedWidth = 80}},
                          std::vector<NodePtr>{text(u"Nr."_qs, TextStyle{.face = robotoBold(), .size = 10}),
                                               text(u"Leistung"_qs, TextStyle{.face = robotoBold(), .size = 10}),
                                               text(u"Betrag"_qs, TextStyle{.face = robotoBold(), .size = 10})},
                          std::move(rows), TableStyle{.lineColor = QColor(200, 200, 200)}),
                    text(u"Ende der Liste"_qs, body())},
        .footer = [](const PageContext& c) {
            // Called with the context of the page being drawn. The line names the total as well,
            // so the page count must be settled before the first footer is painted.
            return text(u"Seite %1 von %2"_qs.arg(c.pageNumber).arg(c.pageCount), body(8), Qt::AlignRight);
        }});
    return doc;
}

// Renders the long sample and follows it across its page breaks: reading order, no row lost or
// doubled, the header and footer on each page, and the body clear of the footer.
TEST(PdfLayoutTest, FlowingContentBreaksIntoPagesWithTheirNumbersAndTheTableHeaderRepeated) {
    const Document doc = sampleDocument();
    const QByteArray pdf = doc.render(u"Beispiel"_qs);
    // Counted from the rendered bytes, independent of the document's own count, which is compared
    // with it below.
    const int pages = pdfPageCount(pdf);
    // With fewer than three pages there would be no middle page, where a table both continues from
    // the page before and runs on to the next.
    ASSERT_GE(pages, 3);
    EXPECT_EQ(doc.pageCount(), pages);
    const QString info = pdfInfo(pdf);
    EXPECT_TRUE(info.contains(u"(A4)"_qs)) << info.toStdString();
    EXPECT_TRUE(info.contains(u"Beispiel"_qs));

    const QString all = pdfText(pdf);
    // Texts in order, every row once, the footers' page lines with the final count.
    qsizetype at = all.indexOf(u"Übersicht"_qs);
    ASSERT_GE(at, 0);
    // Each search starts at the hit before it, so a text that comes too early is not found. The
    // result is then -1, which also fails the comparison, as the start is at least 0. The space
    // after "Zeile 1 " keeps it from matching "Zeile 10" or "Zeile 100".
    for (const QString& next : {u"umbricht"_qs, u"Zeile 1 "_qs, u"Zeile 60"_qs, u"Zeile 120"_qs, u"Ende der Liste"_qs}) {
        const qsizetype n = all.indexOf(next, at);
        ASSERT_GT(n, at) << next.toStdString();
        at = n;
    }
    // The word boundary keeps the rows apart: "Zeile 1\b" does not match in "Zeile 12", because 1
    // and 2 are both word characters and there is no boundary between them.
    for (int i = 1; i <= 120; ++i)
        EXPECT_EQ(all.count(QRegularExpression(u"Zeile %1\\b"_qs.arg(i))), 1) << i;
    // Holds only while the table starts on the first page and reaches the last. A longer paragraph
    // or more text after the table could add a page without a header row.
    EXPECT_EQ(all.count(u"Leistung"_qs), pages) << "the header row on every page";
    for (int p = 1; p <= pages; ++p) EXPECT_TRUE(all.contains(u"Seite %1 von %2"_qs.arg(p).arg(pages)));

    // Nothing runs into the footer or beyond the margins.
    const auto words = pdfWords(pdf);
    for (const PdfWord& w : words) {
        // The margin is 40; the half point allows for glyph outlines and rounding. On the right
        // the limit is 595.3 - 39.5 = 555.8.
        EXPECT_GE(w.box.left(), 39.5) << w.text.toStdString();
        EXPECT_LE(w.box.right(), 595.3 - 39.5) << w.text.toStdString();
        // The footer consists of "Seite", "von" and numbers, so these are left out. That also
        // skips row numbers and amounts, but "Zeile" and "Krankengymnastik" stand in the same rows
        // and are still held to the limit of 841.9 - 40 - 8 = 793.9.
        if (!w.text.startsWith(u"Seite"_qs) && w.text != u"von"_qs && !w.text.front().isDigit())
            EXPECT_LT(w.box.bottom(), 841.9 - 40 - 8) << w.text.toStdString();
    }
}

// One page with a row pushed apart by flexible space, a row of two equal shares, a filled box and
// an uppercase label, each checked by where its words end up.
TEST(PdfLayoutTest, RowsColumnsBoxesAndCapitalLabelsLandWhereTheyShould) {
    Document doc;
    // The letter spacing matters for the search below: the label's words must still be read back
    // whole and not as single letters.
    const TextStyle label{.face = robotoBold(), .size = 9, .letterSpacing = 1.5, .uppercase = true};
    // Margins of 50 leave the content from x = 50 to 595.28 - 50 = 545.28, the two edges used
    // below.
    doc.add(MultiPage{
        .setup = PageSetup{.margins = QMarginsF(50, 50, 50, 50)},
        .content = {row({text(u"Links"_qs, body()), flexSpace(), text(u"Rechts"_qs, body())}),
                    row({expanded(text(u"Hälfte"_qs, body())), expanded(text(u"Zweite"_qs, body(), Qt::AlignRight))}),
                    box(text(u"Mitte"_qs, body()), BoxStyle{.height = 100, .expand = true,
                                                            .fill = QColor(0, 0, 200),
                                                            .align = Qt::AlignCenter}),
                    text(u"Straße und Maßnahme"_qs, label)}});
    const QByteArray pdf = doc.render();
    const auto words = pdfWords(pdf);
    const PdfWord* left = findWord(words, u"Links"_qs);
    const PdfWord* right = findWord(words, u"Rechts"_qs);
    const PdfWord* second = findWord(words, u"Zweite"_qs);
    const PdfWord* middle = findWord(words, u"Mitte"_qs);
    // Ends the test before a word that was not found is dereferenced.
    ASSERT_TRUE(left && right && second && middle);
    EXPECT_NEAR(left->box.left(), 50, 1);
    // The flexible space takes up what the two texts leave, so the second one ends at the right
    // margin.
    EXPECT_NEAR(right->box.right(), 545.28, 1);
    // Right alignment counts within the second half of the row, whose right edge is again the
    // margin.
    EXPECT_NEAR(second->box.right(), 545.28, 1);
    // The box expands to the full content width, so its centre is the page's: 595.28 / 2 = 297.64.
    EXPECT_NEAR(middle->box.center().x(), 297.6, 2);
    // German capitals: "ß" becomes "SS".
    EXPECT_TRUE(findWord(words, u"STRASSE"_qs));
    EXPECT_TRUE(findWord(words, u"MASSNAHME"_qs));

    // The box's fill at its place (72 dpi: one pixel a point).
    const QImage page = pdfPage(pdf, 1);
    ASSERT_FALSE(page.isNull());
    // A point of the box without text: 10 points inside its left edge, far from the centred word,
    // and 20 above that word. The box is 100 high with a 10 point text in its middle, which leaves
    // some 40 points of fill above the word.
    const QColor fill = page.pixelColor(60, int(middle->box.top()) - 20);
    // Bounds instead of exact values leave room for the rasteriser. Bare white paper would fail
    // here with red at 255.
    EXPECT_LT(fill.red(), 10);
    EXPECT_GT(fill.blue(), 190);
}

// A text node keeps its lines between measuring and painting and serves other widths from them: one
// node drawn in a wide and then in a narrow box breaks and aligns exactly as fresh nodes do.
TEST(PdfLayoutTest, ATextReusedAtAnotherWidthBreaksAndAlignsAsAFreshOne) {
    const QString paragraph = u"Die Behandlung wird fortgesetzt, sobald die neue Verordnung vorliegt."_qs;
    // Builds one page of twelve boxes, three alignments at four widths each, and returns its
    // words. The caller's function decides whether a box gets a shared node or a new one; all else
    // is equal in both runs.
    const auto page = [&](const std::function<NodePtr(Qt::Alignment)>& node) {
        std::vector<NodePtr> content;
        for (Qt::Alignment align : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
            // The width shrinks twice and then returns to 400, so lines kept from a narrow layout
            // would show up when the same node is drawn wide again.
            for (qreal width : {400.0, 250.0, 120.0, 400.0}) content.push_back(box(node(align), BoxStyle{.width = width}));
        }
        Document doc;
        doc.add(MultiPage{.setup = PageSetup{.margins = QMarginsF(40, 40, 40, 40)}, .content = std::move(content)});
        return pdfWords(doc.render());
    };
    // Each node shared by all its boxes, against a node of its own for every box.
    const NodePtr shared[3] = {text(paragraph, body()), text(paragraph, body(), Qt::AlignHCenter),
                               text(paragraph, body(), Qt::AlignRight)};
    // Picks the shared node by alignment, so each of the three is drawn in four boxes.
    const auto reused = page([&](Qt::Alignment a) {
        return a == Qt::AlignLeft ? shared[0] : a == Qt::AlignHCenter ? shared[1] : shared[2];
    });
    const auto fresh = page([&](Qt::Alignment a) { return text(paragraph, body(), a); });
    ASSERT_EQ(reused.size(), fresh.size());
    // Guards against a comparison of two nearly empty pages. The paragraph has 9 words, so twelve
    // boxes give about 108.
    ASSERT_GT(fresh.size(), 30u);
    // Words are compared by index, which works because both pages hold the same texts in the same
    // order. The text shows a different order of words, the left edge a different alignment and
    // the top a different line break.
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_EQ(reused[i].text, fresh[i].text) << i;
        EXPECT_NEAR(reused[i].box.left(), fresh[i].box.left(), 0.05) << fresh[i].text.toStdString();
        EXPECT_NEAR(reused[i].box.top(), fresh[i].box.top(), 0.05) << fresh[i].text.toStdString();
    }
}

// Sets one text in each of seven faces and looks for each in the PDF's font list. A bold or italic
// faked from the regular face would leave its own font name missing.
TEST(PdfLayoutTest, BoldIsTheBoldFaceAndEveryFontIsEmbedded) {
    Document doc;
    doc.add(MultiPage{.content = {text(u"Normal"_qs, body()), text(u"Fett"_qs, TextStyle{.face = robotoBold()}),
                                  text(u"Kursiv"_qs, TextStyle{.face = robotoItalic()}),
                                  text(u"Titel"_qs, TextStyle{.face = montserratRegular()}),
                                  text(u"Überschrift"_qs, TextStyle{.face = newsreaderMedium()}),
                                  text(u"Akte"_qs, TextStyle{.face = notoSansRegular()}),
                                  text(u"Akte fett"_qs, TextStyle{.face = notoSansBold()})}});
    const QString fonts = pdfFonts(doc.render());
    for (const char* name : {"Roboto-Regular", "Roboto-Bold", "Roboto-Italic", "Montserrat-Regular",
                             "Newsreader", "NotoSans-Regular", "NotoSans-Bold"}) {
        // Keeps the lines that contain the name. Equality would not do, since a line has further
        // columns and an embedded subset carries a tag before its name.
        const auto line = fonts.split(u'\n').filter(QString::fromLatin1(name));
        ASSERT_FALSE(line.isEmpty()) << name << "\n" << fonts.toStdString();
        // name type encoding emb sub uni object: embedded.
        EXPECT_TRUE(line.front().contains(QRegularExpression(u"Identity-H\\s+yes\\s"_qs)))
            << line.front().toStdString();
    }
    // Helvetica is one of the standard PDF fonts that viewers supply themselves; its presence
    // would mean that some text missed the bundled faces.
    EXPECT_FALSE(fonts.contains(u"Helvetica"_qs));
}

// The text layer holds the letters that were set, in every bundled face, also where the fonts have
// ligatures ("ff", "fi", "fl"), alone and inside a run of several styles; kerned pairs stay kerned.
TEST(PdfLayoutTest, TextCopiesOutAsItsLettersWithoutLigaturesAndStaysKerned) {
    // The words hold the letter pairs at the start, in the middle and at the end, and "offline"
    // has three in a row, "ffl".
    const QStringList words{u"Betreff"_qs, u"Auffahrt"_qs, u"Pflege"_qs, u"Schiff"_qs, u"fit"_qs,
                            u"offline"_qs, u"Fläche"_qs, u"Griffel"_qs};
    const QString line = words.join(u' ');
    const std::vector<FontFace> faces{robotoRegular(),   robotoBold(),      robotoItalic(),
                                      montserratRegular(), newsreaderMedium(), notoSansRegular(), notoSansBold()};
    std::vector<NodePtr> content;
    for (const FontFace& face : faces) content.push_back(text(line, TextStyle{.face = face, .size = 12}));
    // The style changes inside one paragraph, so its runs are shaped apart from the plain lines
    // above. It adds one more "Auffahrt" and "offline"; "Betreff:" keeps its colon and counts as
    // another word.
    content.push_back(richText({{u"Betreff: "_qs, TextStyle{.face = robotoBold(), .size = 12}},
                                {u"Auffahrt offline"_qs, body(12)}}));
    const TextStyle large{.face = robotoRegular(), .size = 40};
    // A pair that kerns strongly, at a large size, so that the difference is well above the
    // tolerance of the check.
    content.push_back(text(u"AVAVAVAV"_qs, large));
    Document doc;
    doc.add(MultiPage{.setup = PageSetup{.margins = QMarginsF(40, 40, 40, 40)}, .content = std::move(content)});
    const QByteArray pdf = doc.render();

    const QString all = pdfText(pdf, false);
    // U+FB00 to U+FB06 are the Latin ligature characters. Text copied with one of them would not
    // be found by a search for its letters.
    EXPECT_FALSE(all.contains(QRegularExpression(u"[\\x{FB00}-\\x{FB06}]"_qs))) << all.toStdString();
    const auto found = pdfWords(pdf);
    // Each of the seven faces sets each word once, so 7 are expected, and 8 for the two words that
    // the styled paragraph repeats.
    for (const QString& w : words)
        EXPECT_EQ(std::count_if(found.begin(), found.end(), [&](const PdfWord& p) { return p.text == w; }),
                  qsizetype(faces.size()) + (w == u"Auffahrt" || w == u"offline"))
            << w.toStdString();
    EXPECT_TRUE(findWord(found, u"Betreff:"_qs));

    // Kerning draws "AV" closer than the letters' own advances.
    const PdfWord* kerned = findWord(found, u"AVAVAVAV"_qs);
    ASSERT_TRUE(kerned);
    // Takes the font by value, so switching kerning here does not touch the style's font. Both
    // widths are measured on the layout's measuring device to be comparable with the drawn word.
    const auto width = [](QFont font, bool kerning) {
        font.setKerning(kerning);
        return QFontMetricsF(font, measureDevice()).horizontalAdvance(u"AVAVAVAV"_qs);
    };
    const qreal withKerning = width(large.font(), true), withoutKerning = width(large.font(), false);
    // The gap of more than 4 gives the next check its meaning: a word drawn without kerning could
    // not come within 1.0 of the kerned width.
    EXPECT_LT(withKerning, withoutKerning - 4);
    EXPECT_NEAR(kerned->box.width(), withKerning, 1.0) << withoutKerning;
}

// A landscape page of its own, followed by a flow with a block that fits on no page. The page
// numbers must run through both parts.
TEST(PdfLayoutTest, SinglePagesAndAnOversizedBlockEndTheFlow) {
    Document doc;
    doc.addPage(PageSetup{.orientation = QPageLayout::Landscape, .margins = QMarginsF(20, 20, 20, 20)},
                [](const PageContext& c) { return text(u"Tagesplan %1/%2"_qs.arg(c.pageNumber).arg(c.pageCount), body()); });
    // A block taller than a page and not divisible stands on a page of its own, cut at its foot.
    doc.add(MultiPage{.setup = PageSetup{.margins = QMarginsF(20, 20, 20, 20)},
                      .content = {text(u"Davor"_qs, body()), custom(std::nullopt, 2000, [](QPainter& p, const QRectF& r) {
                                      // The block asks for a height of 2000, while a portrait A4
                                      // page with margins of 20 offers about 802.
                                      p.fillRect(r, Qt::red);
                                  }),
                                  text(u"Danach"_qs, body())}});
    const QByteArray pdf = doc.render();
    // One landscape page, then "Davor", the block and "Danach" on a page each.
    EXPECT_EQ(pdfPageCount(pdf), 4);
    EXPECT_TRUE(pdfInfo(pdf).contains(u"842 x 595"_qs) || pdfInfo(pdf).contains(u"841.89 x 595"_qs));
    const QString all = pdfText(pdf);
    // The first page already names 4 as the total, so the count covers the flow added after it.
    EXPECT_TRUE(all.contains(u"Tagesplan 1/4"_qs));
    EXPECT_TRUE(all.indexOf(u"Davor"_qs) < all.indexOf(u"Danach"_qs));
}

}  // namespace
}  // namespace halvex::pdf
