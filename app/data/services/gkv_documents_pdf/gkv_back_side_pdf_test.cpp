/*
 * Tests the sheet by reading the finished PDF back, as text for wording and order and as rendered
 * pixels for lines and logo. The service test runs with a fixed clock and recorders for the
 * printed output and the filed documents, and compares the two.
 */
#include "data/services/gkv_documents_pdf/gkv_back_side_pdf_renderer.h"
#include "data/services/gkv_documents_pdf/gkv_back_side_pdf_service_impl.h"

#include "core/clock.h"
#include "test_support/pdf_checks.h"
#include "test_support/pdf_tools.h"
#include "test_support/recording_documents.h"
#include "test_support/test_util.h"
#include "test_support/png_images.h"

#include <QBuffer>
#include <QPainter>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// A day in January 2027 at 9:30; the sheet shows the date without the time.
GkvBackSideRow treatment(int day, qint64 minutes, bool homeVisit) {
    return {.treatmentDate = Timestamp::localFromParts(QDate(2027, 1, day), QTime(9, 30)),
            .treatmentNames = u"Manuelle Lymphdrainage 45, Wärmetherapie"_qs,
            .durationMinutes = minutes,
            .isHomeVisit = homeVisit};
}

Patient greta() {
    Patient p;
    p.id = 41;
    p.firstName = u"Greta"_qs;
    p.lastName = u"Sommer"_qs;
    return p;
}

// A solid red picture of 200 × 80, a colour the pixel checks can tell from the text and the grey
// lines.
QByteArray logoPng() {
    QImage logo(200, 80, QImage::Format_ARGB32);
    logo.fill(QColor(200, 30, 30));
    return encodePng(logo);
}

TEST(GkvBackSidePdfTest, SheetReadsInOrderWithLinesUnderEveryRow) {
    Office office = pdfSamplePractice();
    // The blanks around the IK must not reach the info line; those around the abort reason below
    // are trimmed in the same way.
    office.ik = u" 123456789 "_qs;
    Prescription rx;
    rx.issueDate = Timestamp::localMidnight(QDate(2027, 1, 4));
    rx.date = Timestamp::localMidnight(QDate(2027, 1, 5));
    rx.treatmentAbortedAt = Timestamp::localMidnight(QDate(2027, 1, 20));
    rx.abortReason = u" Umzug "_qs;
    const QByteArray pdf = GkvBackSidePdfRenderer().buildPdf(
        {.office = office, .logoBytes = logoPng(), .patient = greta(), .prescription = rx,
         .rows = {treatment(7, 45, true), treatment(9, 30, false), treatment(14, 45, false)}});
    EXPECT_EQ(pdfPageCount(pdf), 1);
    EXPECT_TRUE(isA4Portrait(pdfInfo(pdf))) << pdfInfo(pdf).toStdString();
    const QString all = pdfText(pdf);
    // Each search starts behind the previous hit, so the texts must come in this order. A missing
    // text leaves the position where it was, and the ones after it are still checked.
    qsizetype at = 0;
    for (const QString& t :
         {u"Rückseiten-Dokumentation der Verordnung"_qs, u"Versicherter: Greta Sommer · Verordnung vom 04.01.2027 · IK: 123456789"_qs,
          u"Behandlungstag"_qs, u"Erbrachte Leistung"_qs, u"Dauer"_qs, u"Hausbesuch"_qs, u"Unterschrift"_qs,
          u"07.01.2027"_qs, u"Manuelle Lymphdrainage 45,"_qs, u"45 min"_qs, u"Ja"_qs, u"09.01.2027"_qs, u"30 min"_qs, u"—"_qs,
          u"14.01.2027"_qs, u"Behandlungsabbruch am 20.01.2027 — Umzug. Nicht erbrachte Einheiten verfallen."_qs,
          u"Hinweise: Der Versicherte bestätigt jede Behandlung einzeln mit Datum"_qs, u"maßgeblich"_qs}) {
        const qsizetype next = all.indexOf(t, at);
        EXPECT_GE(next, 0) << t.toStdString() << "\n" << all.toStdString();
        if (next >= 0) at = next + t.size();
    }
    EXPECT_FALSE(all.contains(u"Physio am Markt"_qs)) << "no sender line, no footer";

    // Lines in #BDBDBD under the header and under each of the three rows, none above the header.
    const auto words = pdfWords(pdf);
    const PdfWord* header = findWord(words, u"Behandlungstag"_qs);
    const PdfWord* abort = findWord(words, u"Behandlungsabbruch"_qs);
    ASSERT_TRUE(header && abort);
    // 288 dpi is four pixels per point, hence the factor 4 in the coordinates below.
    const QImage page = pdfPage(pdf, 1, 288);
    // Scans a column one point inside the left margin of 32. The cell text begins 3 points in, at
    // 35, so only the table's lines cross this column.
    const std::vector<int> lines = greyLinesAt(page, 33 * 4, int((header->box.top() - 12) * 4), int(abort->box.top() * 4));
    // One under the header and one under each of the three rows, the last row included.
    ASSERT_EQ(lines.size(), 4u);
    for (int grey : lines) EXPECT_NEAR(grey, 0xBD, 6);
    // The logo at the right end of the title row, at most 120 × 50 pt.
    int red = 0;
    // Counts red pixels in one pixel row 20 points below the top margin, from just left of where
    // the logo may begin. Fitted into 120 × 50, the 200 × 80 picture shrinks by 0.6 to 120 × 48,
    // so its width is 120 × 4 = 480 pixels.
    for (int x = int(595.28 - 32 - 121) * 4; x < page.width(); ++x) {
        const QColor c = page.pixelColor(x, int((26 + 20) * 4));
        if (c.red() > 150 && c.green() < 80) ++red;
    }
    EXPECT_NEAR(red, 120 * 4, 8);
}

TEST(GkvBackSidePdfTest, InfoLineAndAbortLineVariants) {
    // Which fields are set, and the info line and abort line expected from them; no `abort` means
    // that the line must be absent.
    struct Case {
        const char* name;
        bool issueDate, date, ik, aborted;
        std::optional<QString> reason;
        bool ownStationery;
        QString info;
        std::optional<QString> abort;
    };
    // The second case has a reason made of blanks, so its abort line must end right after the
    // date, without a dash.
    const std::vector<Case> cases{
        {"neither date", false, false, true, false, std::nullopt, false, u"Versicherter: Greta Sommer · IK: 123456789"_qs, std::nullopt},
        {"date only, no IK", false, true, false, true, u"  "_qs, false, u"Versicherter: Greta Sommer · Verordnung vom 05.01.2027"_qs,
         u"Behandlungsabbruch am 20.01.2027. Nicht erbrachte Einheiten verfallen."_qs},
        {"own stationery", true, true, true, false, std::nullopt, true,
         u"Versicherter: Greta Sommer · Verordnung vom 04.01.2027 · IK: 123456789"_qs, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Office office = pdfSamplePractice(u"#088177"_qs, c.ownStationery);
        if (c.ik) office.ik = u"123456789"_qs;
        Prescription rx;
        if (c.issueDate) rx.issueDate = Timestamp::localMidnight(QDate(2027, 1, 4));
        if (c.date) rx.date = Timestamp::localMidnight(QDate(2027, 1, 5));
        if (c.aborted) rx.treatmentAbortedAt = Timestamp::localMidnight(QDate(2027, 1, 20));
        rx.abortReason = c.reason;
        const QByteArray pdf = GkvBackSidePdfRenderer().buildPdf(
            {.office = office, .logoBytes = logoPng(), .patient = greta(), .prescription = rx, .rows = {treatment(7, 45, true)}});
        const QString all = pdfText(pdf);
        // Captures the whole info line without its surrounding blanks. Comparing for equality also
        // catches a leftover separator or an extra part, which a search for the text would miss.
        const QRegularExpression line(u"^\\s*(Versicherter: .*?)\\s*$"_qs, QRegularExpression::MultilineOption);
        EXPECT_EQ(line.match(all).captured(1), c.info);
        if (c.abort) EXPECT_TRUE(all.contains(*c.abort)) << all.toStdString();
        else EXPECT_FALSE(all.contains(u"Behandlungsabbruch"_qs));
        // At 72 dpi one pixel is one point, so y = 46 is again 20 points below the top margin, at
        // the height of the logo.
        const QImage page = pdfPage(pdf, 1, 72);
        bool logo = false;
        for (int x = 400; x < page.width(); ++x)
            if (page.pixelColor(x, 46).red() > 150 && page.pixelColor(x, 46).green() < 80) logo = true;
        // The logo bytes are passed in every case, so only the stationery setting can make it
        // disappear.
        EXPECT_EQ(logo, !c.ownStationery);
    }
}

TEST(GkvBackSidePdfTest, ManyTreatmentsFlowOntoFurtherPages) {
    std::vector<GkvBackSideRow> rows;
    // The remainder keeps the day between 1 and 28, so that all 40 rows have a valid January date.
    for (int i = 0; i < 40; ++i) rows.push_back(treatment(i % 28 + 1, 30, false));
    // Neither a prescription date nor a logo is given; the sheet must be built without them.
    const QByteArray pdf = GkvBackSidePdfRenderer().buildPdf({.office = pdfSamplePractice(), .patient = greta(), .rows = rows});
    EXPECT_GE(pdfPageCount(pdf), 2);
    const QString all = pdfText(pdf);
    // The duration appears once per row, so a count of 40 shows that no row was lost or repeated
    // at a page break.
    EXPECT_EQ(all.count(u"30 min"_qs), 40);
    EXPECT_TRUE(all.contains(u"Hinweise:"_qs));
}

TEST(GkvBackSidePdfTest, PrintIsNamedAndFiledUnderTheDayOfPrinting) {
    // A day that differs from both the prescription and the treatment, so the title can only have
    // taken its date from the clock.
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2027, 2, 8), QTime(11, 0)));
    ScopedDocumentOutput output;
    RecordingPatientDocuments documents;
    // The loader captures this variable by reference, so resetting it further down takes the
    // practice away from the service already built.
    std::optional<Office> office = pdfSamplePractice();
    GkvBackSidePdfServiceImpl service(
        [&]() -> QCoro::Task<std::optional<Office>> { co_return std::optional<Office>(office); },
        [&]() -> PatientImageService& { return documents; });
    Prescription rx;
    rx.date = Timestamp::localMidnight(QDate(2027, 1, 5));
    EXPECT_TRUE(await(service.printBackSide(greta(), rx, {treatment(7, 45, true)})));
    ASSERT_EQ(output->printed.size(), 1u);
    EXPECT_EQ(output->printed[0].name, u"Rueckseite_Verordnung.pdf"_qs);
    ASSERT_EQ(documents.filed.size(), 1u);
    EXPECT_EQ(documents.filed[0].patientId, 41);
    EXPECT_EQ(documents.filed[0].title, u"Rückseiten-Dokumentation vom 08.02.2027"_qs);
    EXPECT_EQ(documents.filed[0].note, u"Automatisch abgelegt beim Drucken der Rückseite."_qs);
    // The filed document is the very sheet that was printed, not a second rendering.
    EXPECT_EQ(documents.filed[0].pdf, output->printed[0].pdf);

    Patient anonymous = greta();
    anonymous.id.reset();
    // Without a patient id the sheet is printed, but the number of filed documents stays at 1.
    EXPECT_TRUE(await(service.printBackSide(anonymous, rx, {treatment(7, 45, true)})));
    EXPECT_EQ(output->printed.size(), 2u);
    EXPECT_EQ(documents.filed.size(), 1u);

    office.reset();
    // Without a practice record the call reports false, and the count of printed sheets does not
    // change.
    EXPECT_FALSE(await(service.printBackSide(greta(), rx, {treatment(7, 45, true)})));
    EXPECT_EQ(output->printed.size(), 2u);
}

}  // namespace
}  // namespace halvex
