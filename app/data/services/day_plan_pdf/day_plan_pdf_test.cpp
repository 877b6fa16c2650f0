/*
 * Checks the day plan by rendering real PDFs and reading them back as text, word positions and
 * pixels. Small builders supply the practice, columns, tiles and a plan with a fixed window, and
 * the tests vary only what they examine. Most expected positions and colours follow from the
 * renderer's own constants, so changing a margin, a tint or a height limit there means
 * recalculating them here. The last test covers the service and swaps the shared document output
 * while it runs.
 */
#include "data/services/day_plan_pdf/day_plan_pdf.h"

#include "test_support/pdf_tools.h"
#include "test_support/test_util.h"
#include "utils/document_output.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

const QDate kDay(2025, 3, 5);  // Wednesday

Timestamp at(int hour, int minute) { return Timestamp::localFromParts(kDay, QTime(hour, minute)); }

Office practice(bool ownStationery = false) { return pdfSamplePractice(u"#088177"_qs, ownStationery); }

DayPlanColumn column(int n, std::vector<DayPlanEntry> entries = {}) {
    DayPlanColumn c;
    c.name = u"Therapeutin Nummer%1"_qs.arg(n);
    c.shortName = u"T. Nr%1"_qs.arg(n);
    c.colorArgb = 0xFF577DBA;
    c.darkColorArgb = 0xFF466495;
    c.workSpans = {{480, 960}};
    c.entries = std::move(entries);
    return c;
}

// The time text is derived from the span, 480 to 560 giving "08:00 – 09:20". Its separator has to
// equal the one at which the renderer cuts off the start time for low tiles.
DayPlanEntry tile(int start, int end, QString title, QString shortTitle) {
    return DayPlanEntry{.span = {start, end},
                        .timeText = u"%1:%2 – %3:%4"_qs.arg(start / 60, 2, 10, QChar(u'0')).arg(start % 60, 2, 10, QChar(u'0'))
                                        .arg(end / 60, 2, 10, QChar(u'0')).arg(end % 60, 2, 10, QChar(u'0')),
                        .title = std::move(title),
                        .shortTitle = std::move(shortTitle),
                        .treatments = u"Krankengymnastik"_qs,
                        .room = u"Raum 2"_qs,
                        .statusLabel = u"Geplant"_qs,
                        .homeVisit = true};
}

// The window runs from 07:00 to 17:00, which is 600 minutes, and each plan carries a meeting from
// 13:00 to 14:00.
DayPlanPdfData plan(std::vector<DayPlanColumn> columns, bool ownStationery = false) {
    return DayPlanPdfData{.office = practice(ownStationery),
                          .date = kDay,
                          .createdAt = at(7, 30),
                          .columns = std::move(columns),
                          .meetings = {{{780, 840}, u"Teambesprechung"_qs}},
                          .windowStart = 420,
                          .windowEnd = 1020};
}

TEST(DayPlanPdfTest, ColumnGroupsPerPage) {
    auto sizes = [](int n) {
        std::vector<DayPlanColumn> cols(std::size_t(n), DayPlanColumn{});
        std::vector<int> out;
        // 595.28 is the A4 width and 64 the two side margins, the same width buildPdf passes.
        for (const auto& g : splitDayPlanColumns(cols, 595.28 - 64)) out.push_back(int(g.size()));
        return out;
    };
    EXPECT_EQ(sizes(0), std::vector<int>{0});
    EXPECT_EQ(sizes(6), std::vector<int>{6});
    // Seven columns do not fit on one page of six; two pages then take 4 and 3, not 6 and 1.
    EXPECT_EQ(sizes(7), (std::vector<int>{4, 3}));
    EXPECT_EQ(sizes(13), (std::vector<int>{5, 5, 3}));
    EXPECT_EQ(dayPlanDocumentName(QDate(2027, 3, 1)), u"Tagesplan_01-03-2027.pdf"_qs);
}

TEST(DayPlanPdfTest, SevenTherapistsOnTwoPagesWithHeaderGridAndFooter) {
    std::vector<DayPlanColumn> columns;
    for (int i = 1; i <= 7; ++i) columns.push_back(column(i));
    // A tall tile in a wide lane, a short one, one too low for text.
    columns[0].entries = {tile(480, 560, u"Lena Wagner"_qs, u"L. Wagner"_qs), tile(600, 615, u"Max Groß"_qs, u"M. Groß"_qs),
                          tile(660, 665, u"Unsichtbar"_qs, u"Unsichtbar"_qs)};
    const QByteArray pdf = DayPlanPdfRenderer().buildPdf(plan(columns));
    ASSERT_EQ(pdfPageCount(pdf), 2);
    // The text of both pages in one string, so these checks show that something is printed but not
    // on which page.
    const QString all = pdfText(pdf);
    for (const QString& t : {u"Tagesplan"_qs, u"Mittwoch, 05.03.2025"_qs, u"Stand:"_qs, u"05.03.2025 07:30"_qs,
                             u"Termine:"_qs, u"1. Blatt (4 von 7)"_qs, u"2. Blatt (3 von 7)"_qs, u"Seite 1 von 2"_qs,
                             u"Seite 2 von 2"_qs, u"07:00"_qs, u"17:00"_qs, u"Teambesprechung"_qs,
                             u"Physio am Markt | Marktplatz 3 | 79098 Freiburg"_qs})
        EXPECT_TRUE(all.contains(t)) << t.toStdString();
    // Four columns of about 125 pt: full names; the tall tile with every line, the short one its short title.
    EXPECT_TRUE(all.contains(u"Therapeutin Nummer1"_qs));
    EXPECT_TRUE(all.contains(u"Lena Wagner"_qs));
    EXPECT_TRUE(all.contains(u"08:00 – 09:20"_qs));
    EXPECT_TRUE(all.contains(u"Raum 2 · Hausbesuch · Geplant"_qs));
    // 15 of 600 minutes would need a 760 pt time scale to reach the 19 pt from which a second line
    // is drawn, more than the page leaves for it, so this tile shows its short title.
    EXPECT_TRUE(all.contains(u"M. Groß"_qs));
    // Five minutes would need 1260 pt of scale to reach the 10.5 pt limit for text; the tile is
    // painted without a label.
    EXPECT_FALSE(all.contains(u"Unsichtbar"_qs));
    EXPECT_TRUE(pdfInfo(pdf).contains(u"Tagesplan_05-03-2025.pdf"_qs));

    // The tile's fill: its colour mixed toward white by 0.68.
    const auto words = pdfWords(pdf);
    const PdfWord* lena = findWord(words, u"Lena"_qs);
    ASSERT_TRUE(lena);
    const QImage page = pdfPage(pdf, 1, 144);
    ASSERT_FALSE(page.isNull());
    // At 144 dpi a point is two pixels. The sample lies 100 pt right of and 45 pt below the corner
    // of the title: the text starts 4 pt into a lane of about 125 pt, so this is still inside the
    // tile, on bare fill.
    const QColor fill = page.pixelColor(int((lena->box.left() + 100) * 2), int((lena->box.top() + 45) * 2));
    // From 0x577DBA: red 87 + 168 * 0.68 = 201, green 125 + 130 * 0.68 = 213, blue 186 + 69 * 0.68
    // = 233. The tolerance absorbs rounding in the rendering.
    EXPECT_NEAR(fill.red(), 201, 3);
    EXPECT_NEAR(fill.green(), 213, 3);
    EXPECT_NEAR(fill.blue(), 233, 3);
}

TEST(DayPlanPdfTest, SixColumnsUseShortNamesAndTheBandsAndFillsStayInTheirBoxes) {
    std::vector<DayPlanColumn> columns;
    for (int i = 1; i <= 6; ++i) columns.push_back(column(i));
    columns[1].absences = {{{600, 660}, u"Fortbildung"_qs}};
    // Working time is left out during the absence, so the hatching there lies on white.
    columns[1].workSpans = {{480, 600}, {660, 960}};
    const QByteArray pdf = DayPlanPdfRenderer().buildPdf(plan(columns, true));
    ASSERT_EQ(pdfPageCount(pdf), 1);
    const QString all = pdfText(pdf);
    EXPECT_TRUE(all.contains(u"T. Nr6"_qs));
    EXPECT_FALSE(all.contains(u"Therapeutin Nummer"_qs));
    EXPECT_FALSE(all.contains(u"Physio am Markt"_qs)) << "own stationery: no sender line";
    EXPECT_FALSE(all.contains(u"Seite"_qs));
    EXPECT_TRUE(all.contains(u"Fortbildung"_qs));

    const auto words = pdfWords(pdf);
    const PdfWord* band = findWord(words, u"Teambesprechung"_qs);
    const PdfWord* absence = findWord(words, u"Fortbildung"_qs);
    ASSERT_TRUE(band && absence);
    const QImage page = pdfPage(pdf, 1, 144);
    // The meeting band in the brand colour mixed toward white (0.86): light teal beside its label.
    const QColor bandFill = page.pixelColor(int(band->box.left() * 2) - 40, int(band->box.center().y() * 2));
    // Mixing 0x088177 by 0.86 gives red 220 and green 237, a difference of 17; a hatch line under
    // the sample has an even larger one. A grey or white pixel would fail.
    EXPECT_GT(bandFill.green(), bandFill.red() + 15);
    // The absence hatching stays inside its column: the next column's working fill beside it is plain.
    const qreal cw = (595.28 - 64 - 30) / 6;
    const int rightColumn = int((32 + 30 + 2 * cw + cw / 2) * 2);
    // 14 pixels are 7 pt below the label's middle, which avoids both the text and the 10:30 line
    // that crosses the band at its centre.
    const int y = int(absence->box.center().y() * 2) + 14;
    int lines = 0;
    for (int x = rightColumn - 20; x < rightColumn + 20; ++x)
        if (qGray(page.pixel(x, y)) < 200) ++lines;
    EXPECT_EQ(lines, 0);
    int hatched = 0;
    const int absenceX = int((32 + 30 + cw + cw / 2) * 2);
    // The looser limit also counts the softened edges of the lines. They are 5 pt apart, so 80
    // pixels cross about eight of them.
    for (int x = absenceX - 40; x < absenceX + 40; ++x)
        if (qGray(page.pixel(x, y)) < 235) ++hatched;
    EXPECT_GT(hatched, 4);
}

TEST(DayPlanPdfTest, AnEmptyPlanStillPrintsItsNoteAndTheServiceNeedsAPractice) {
    const QString all = pdfText(DayPlanPdfRenderer().buildPdf(plan({})));
    EXPECT_TRUE(all.contains(u"Keine Therapeuten ausgewählt."_qs));

    DayPlanPdfServiceImpl none([]() -> QCoro::Task<std::optional<Office>> { co_return std::nullopt; });
    EXPECT_FALSE(await(none.printDayPlan({}, kDay, {})));
    EXPECT_EQ(await(none.buildPdf({}, kDay, {})), std::nullopt);

    // Stands in for the real output and keeps the name passed to print(); share() and save() do
    // nothing.
    struct Recording final : DocumentOutput {
        QString name;
        QCoro::Task<void> print(QByteArray, QString n) override {
            name = n;
            co_return;
        }
        QCoro::Task<void> share(QByteArray, QString) override { co_return; }
        QCoro::Task<bool> save(QString, QString, QString, QByteArray) override { co_return false; }
    };
    auto output = std::make_shared<Recording>();
    DocumentOutput::setShared(output);
    DayPlanPdfServiceImpl service([]() -> QCoro::Task<std::optional<Office>> { co_return practice(); });
    EXPECT_TRUE(await(service.printDayPlan({}, kDay, {})));
    EXPECT_EQ(output->name, u"Tagesplan_05-03-2025.pdf"_qs);
    // The output is shared by the whole process, so it is taken back for later tests. The checks
    // above use EXPECT, which carries on after a failure and still gets here.
    DocumentOutput::setShared(nullptr);
}

}  // namespace
}  // namespace halvex
