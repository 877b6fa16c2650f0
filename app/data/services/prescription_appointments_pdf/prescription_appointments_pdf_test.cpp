#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_renderer.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service_impl.h"

#include "core/clock.h"
#include "test_support/pdf_checks.h"
#include "test_support/pdf_tools.h"
#include "test_support/recording_documents.h"
#include "test_support/test_util.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

const QDate kMarch5(2026, 3, 5);

// A timestamp on a day of March 2027, safely after every appointment below.
Timestamp printedAt() { return Timestamp::localFromParts(QDate(2027, 3, 20), QTime(9, 15)); }

AppointmentWithDetails appointment(int day, int hour, QString status, std::vector<QString> treatments = {u"KG"_qs}) {
    AppointmentWithDetails a;
    a.appointment.start = Timestamp::localFromParts(QDate(2026, 3, day), QTime(hour, 0));
    a.appointment.end = a.appointment.start.addMicros(qint64(30) * 60 * 1000000);
    a.appointment.status = std::move(status);
    a.therapist.firstName = u"Jana"_qs;
    a.therapist.lastName = u"Roth "_qs;
    for (QString& t : treatments) a.treatments.push_back(Treatment{.name = std::move(t)});
    return a;
}

PrescriptionAppointmentsPdfData overview(std::vector<PrescriptionAppointmentRow> rows, bool ownStationery = false) {
    return PrescriptionAppointmentsPdfData{.office = pdfSamplePractice(u"#088177"_qs, ownStationery),
                                           .patientName = u"Greta Sommer"_qs,
                                           .patientStreetLine = u"Lindenweg 4"_qs,
                                           .patientCityLine = u"79100 Freiburg"_qs,
                                           .prescriptionDate = Timestamp::localMidnight(kMarch5),
                                           .doctor = u" Dr. Weber "_qs,
                                           .diagnosis = u"Lumbalgie"_qs,
                                           .appointmentCount = 3,
                                           .numberOfAppointments = 10,
                                           .rows = std::move(rows),
                                           .createdAt = printedAt()};
}

// Each text after the one before it in the layout text.
void expectInOrder(const QString& all, const QStringList& texts) {
    qsizetype at = 0;
    for (const QString& t : texts) {
        const qsizetype next = all.indexOf(t, at);
        EXPECT_GE(next, 0) << t.toStdString() << " after position " << at << "\n" << all.toStdString();
        if (next >= 0) at = next + t.size();
    }
}

PrescriptionAppointmentRow tableRow(int n, bool canceled = false) {
    return {.dateTime = u"%1.03.2026 09:00"_qs.arg(n, 2, 10, QChar(u'0')),
            .therapist = u"Jana Roth"_qs,
            .treatments = u"Krankengymnastik, Wärme"_qs,
            .status = canceled ? u"Abgesagt durch Patient"_qs : u"Stattgefunden"_qs,
            .canceled = canceled};
}

TEST(PrescriptionAppointmentsPdfTest, RowsMergeInStartOrderWithTheirTexts) {
    ScopedFixedClock clock(printedAt());
    AppointmentWithDetails blank = appointment(9, 8, u"completed"_qs, {u"  "_qs, u""_qs});
    const auto rows = buildPrescriptionAppointmentRows(
        {appointment(12, 10, u"planned"_qs, {u" Krankengymnastik"_qs, u"Wärme "_qs}), blank,
         appointment(20, 9, u"completed"_qs, {})},
        {appointment(10, 8, u"canceledByPatient"_qs)});
    struct Expected {
        QString dateTime, therapist, treatments, status;
        bool canceled;
    };
    const std::vector<Expected> expected{
        {u"09.03.2026 08:00"_qs, u"Jana Roth"_qs, u"-"_qs, u"Stattgefunden"_qs, false},
        {u"10.03.2026 08:00"_qs, u"Jana Roth"_qs, u"KG"_qs, u"Abgesagt durch Patient"_qs, true},
        // planned and in the past
        {u"12.03.2026 10:00"_qs, u"Jana Roth"_qs, u"Krankengymnastik, Wärme"_qs, u"Status fehlt"_qs, false},
        {u"20.03.2026 09:00"_qs, u"Jana Roth"_qs, u"-"_qs, u"Stattgefunden"_qs, false},
    };
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i].dateTime, expected[i].dateTime);
        EXPECT_EQ(rows[i].therapist, expected[i].therapist);
        EXPECT_EQ(rows[i].treatments, expected[i].treatments);
        EXPECT_EQ(rows[i].status, expected[i].status);
        EXPECT_EQ(rows[i].canceled, expected[i].canceled);
    }
}

TEST(PrescriptionAppointmentsPdfTest, OnePageWithHeaderTableStrikeThroughLinesAndFooter) {
    const QByteArray pdf =
        PrescriptionAppointmentsPdfRenderer().buildPdf(overview({tableRow(2), tableRow(4, true), tableRow(6), tableRow(9, true), tableRow(11)}));
    EXPECT_EQ(pdfPageCount(pdf), 1);
    EXPECT_TRUE(isA4Portrait(pdfInfo(pdf))) << pdfInfo(pdf).toStdString();
    const QString fonts = pdfFonts(pdf);
    EXPECT_TRUE(fonts.contains(u"Roboto-Regular"_qs) && fonts.contains(u"Roboto-Bold"_qs) && fonts.contains(u"Montserrat"_qs))
        << fonts.toStdString();
    EXPECT_TRUE(everyFontEmbedded(fonts)) << fonts.toStdString();

    // Texts in reading order: the address block, the meta lines beside it, then title, table and footer.
    const QString all = pdfText(pdf);
    expectInOrder(all, {u"Physio am Markt | Marktplatz 3 | 79098 Freiburg"_qs, u"Greta Sommer"_qs, u"Lindenweg 4"_qs,
                        u"79100 Freiburg"_qs, u"Terminübersicht"_qs});
    expectInOrder(all, {u"Rezeptdatum:"_qs, u"05.03.2026"_qs, u"Arzt:"_qs, u"Dr. Weber"_qs, u"Befund:"_qs, u"Lumbalgie"_qs,
                        u"Erstellt am:"_qs, u"20.03.2027"_qs, u"Termine:"_qs, u"3 von 10"_qs, u"Terminübersicht"_qs,
                        u"Datum / Uhrzeit"_qs, u"Therapeut"_qs, u"Behandlung"_qs, u"Status"_qs, u"02.03.2026 09:00"_qs,
                        u"Stattgefunden"_qs, u"04.03.2026 09:00"_qs, u"Abgesagt"_qs, u"06.03.2026 09:00"_qs,
                        u"09.03.2026 09:00"_qs, u"11.03.2026 09:00"_qs, u"0761 123456"_qs});
    EXPECT_FALSE(all.contains(u"Seite"_qs)) << "a one-page document has no page line";

    const qreal scale = 4;  // 288 dpi
    const QImage page = pdfPage(pdf, 1, 288);
    ASSERT_FALSE(page.isNull());
    const auto words = pdfWords(pdf);
    // Struck through: date, therapist and treatment of the cancelled rows, never their status.
    auto run = [&](const QString& word, int nth) {
        int seen = 0;
        for (const PdfWord& w : words)
            if (w.text == word && seen++ == nth) return std::pair{longestDarkRun(page, w.box, scale), int(w.box.width() * scale)};
        ADD_FAILURE() << word.toStdString();
        return std::pair{0, 1};
    };
    const auto [struckDate, struckWidth] = run(u"04.03.2026"_qs, 0);
    EXPECT_GT(struckDate, struckWidth * 8 / 10);
    const auto [plainDate, plainWidth] = run(u"02.03.2026"_qs, 0);
    EXPECT_LT(plainDate, plainWidth * 3 / 10);
    EXPECT_GT(run(u"Jana"_qs, 1).first, run(u"Jana"_qs, 1).second * 8 / 10) << "therapist of the first cancelled row";
    EXPECT_LT(run(u"Jana"_qs, 0).first, run(u"Jana"_qs, 0).second * 5 / 10);
    EXPECT_GT(run(u"Krankengymnastik,"_qs, 1).first, run(u"Krankengymnastik,"_qs, 1).second * 8 / 10);
    EXPECT_LT(run(u"Abgesagt"_qs, 0).first, run(u"Abgesagt"_qs, 0).second * 3 / 10) << "the status stays legible";

    // Lines of grey 224 under the header, between the five rows and under the last; none above the header.
    const PdfWord* header = findWord(words, u"Uhrzeit"_qs);
    const PdfWord* phone = findWord(words, u"0761"_qs);
    ASSERT_TRUE(header && phone);
    const int x = int(33 * scale);
    const std::vector<int> lines = greyLinesAt(page, x, int((header->box.top() - 20) * scale), int((phone->box.top() - 30) * scale));
    ASSERT_EQ(lines.size(), 6u);
    for (int grey : lines) EXPECT_NEAR(grey, 224, 6);
    // The footer's practice box in the brand colour beside the phone number.
    const QColor brand = page.pixelColor(int((phone->box.left() - 8) * scale), int(phone->box.center().y() * scale));
    EXPECT_NEAR(brand.red(), 0x08, 8);
    EXPECT_NEAR(brand.green(), 0x81, 8);
    EXPECT_NEAR(brand.blue(), 0x77, 8);
}

TEST(PrescriptionAppointmentsPdfTest, ThreePagesWithTheHeaderRowOnceAndTheFooterOnEach) {
    std::vector<PrescriptionAppointmentRow> rows;
    for (int i = 0; i < 52; ++i) rows.push_back(tableRow(i % 28 + 1, i % 7 == 3));
    const QByteArray pdf = PrescriptionAppointmentsPdfRenderer().buildPdf(overview(std::move(rows)));
    ASSERT_EQ(pdfPageCount(pdf), 3);
    const QString all = pdfText(pdf);
    EXPECT_EQ(all.count(u"Datum / Uhrzeit"_qs), 1);
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(all.contains(u"Seite %1 von 3"_qs.arg(n))) << n;
    const auto words = pdfWords(pdf);
    EXPECT_TRUE(findWord(words, u"Uhrzeit"_qs, 1));
    for (int n = 2; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_FALSE(findWord(words, u"Uhrzeit"_qs, n)) << "the header row is not repeated";
        const PdfWord* phone = findWord(words, u"0761"_qs, n);
        ASSERT_TRUE(phone) << "footer on every page";
        const QImage page = pdfPage(pdf, n, 144);
        const QColor brand = page.pixelColor(int((phone->box.left() - 8) * 2), int(phone->box.center().y() * 2));
        EXPECT_NEAR(brand.green(), 0x81, 8);
        // The page's table part starts at the top margin without a line above its first row; it ends
        // with a line above the footer.
        int first = 0;
        for (const PdfWord& w : words)
            if (w.page == n && w.text.endsWith(u".2026"_qs)) {
                first = int(w.box.top() * 2);
                break;
            }
        ASSERT_GT(first, 0);
        EXPECT_TRUE(greyLinesAt(page, 66, int(26 * 2), first - 4).empty());
        const std::vector<int> lines = greyLinesAt(page, 66, first, int((phone->box.top() - 30) * 2));
        EXPECT_GE(lines.size(), 5u);
    }
}

TEST(PrescriptionAppointmentsPdfTest, HeaderVariants) {
    struct Case {
        const char* name;
        bool orphan;
        qint64 allowed;
        bool ownStationery;
        bool noRows;
        QStringList present;
        QStringList absent;
    };
    const std::vector<Case> cases{
        {"orphan", true, 10, false, false, {u"Termine ohne Rezept"_qs, u"Termine:"_qs}, {u"Rezeptdatum:"_qs, u"Arzt:"_qs, u"Befund:"_qs, u"von"_qs, u"Terminübersicht"_qs}},
        {"no allowed count", false, 0, false, false, {u"Terminübersicht"_qs, u"Rezeptdatum:"_qs}, {u"von"_qs}},
        {"own stationery", false, 10, true, false, {u"3 von 10"_qs, u"Greta Sommer"_qs}, {u"Physio am Markt"_qs, u"0761"_qs}},
        {"no appointments", false, 10, false, true, {u"Noch keine Termine vorhanden."_qs}, {u"Datum / Uhrzeit"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrescriptionAppointmentsPdfData data = overview(c.noRows ? std::vector<PrescriptionAppointmentRow>{} : std::vector{tableRow(2)}, c.ownStationery);
        data.isOrphan = c.orphan;
        data.numberOfAppointments = c.allowed;
        const QByteArray pdf = PrescriptionAppointmentsPdfRenderer().buildPdf(data);
        const QString all = pdfText(pdf);
        for (const QString& t : c.present) EXPECT_TRUE(all.contains(t)) << t.toStdString();
        for (const QString& t : c.absent) EXPECT_FALSE(all.contains(t)) << t.toStdString();
        const QRegularExpression count(u"Termine:\\s+3\\s*$"_qs, QRegularExpression::MultilineOption);
        if (c.orphan || c.allowed == 0) EXPECT_TRUE(all.contains(count)) << all.toStdString();
        if (c.ownStationery) {
            // The logo row keeps its 84 pt: the patient's name starts 26 + 84 + 16 pt below the top.
            const auto words = pdfWords(pdf);
            const PdfWord* name = findWord(words, u"Greta"_qs);
            ASSERT_TRUE(name);
            EXPECT_NEAR(name->box.top(), 126, 4);
        }
    }
}

TEST(PrescriptionAppointmentsPdfTest, ThePrintIsNamedAfterThePrescriptionAndFiledWithThePatient) {
    ScopedFixedClock clock(printedAt());
    ScopedDocumentOutput output;
    RecordingPatientDocuments documents;
    std::optional<Office> practice = pdfSamplePractice();
    PrescriptionAppointmentsPdfServiceImpl service(
        [&]() -> QCoro::Task<std::optional<Office>> { co_return std::optional<Office>(practice); },
        [&]() -> PatientImageService& { return documents; });
    PatientWithDetails patient;
    patient.patient.id = 41;
    patient.patient.firstName = u"Greta"_qs;
    patient.patient.lastName = u"Sommer"_qs;
    PrescriptionWithDetails rx;
    rx.prescription.date = Timestamp::localMidnight(kMarch5);

    EXPECT_TRUE(await(service.printAppointments({appointment(10, 8, u"canceledLate"_qs)}, 10, patient,
                                                {appointment(12, 9, u"completed"_qs)}, rx)));
    ASSERT_EQ(output->printed.size(), 1u);
    EXPECT_EQ(output->printed[0].name, u"Termine_05-03-2026.pdf"_qs);
    const QString text = pdfText(output->printed[0].pdf);
    EXPECT_TRUE(text.contains(u"1 von 10"_qs));
    EXPECT_TRUE(text.contains(u"Zu spät abgesagt"_qs));
    ASSERT_EQ(documents.filed.size(), 1u);
    EXPECT_EQ(documents.filed[0].patientId, 41);
    EXPECT_EQ(documents.filed[0].title, u"Terminübersicht vom 20.03.2027"_qs) << "the day of printing";
    EXPECT_EQ(documents.filed[0].note, u"Automatisch abgelegt beim Drucken der Termine."_qs);
    EXPECT_EQ(documents.filed[0].pdf, output->printed[0].pdf);

    // Without date: "Termine.pdf"; a patient without id is printed, not filed.
    rx.prescription.date.reset();
    patient.patient.id.reset();
    EXPECT_TRUE(await(service.printAppointments({}, 0, patient, {}, rx)));
    ASSERT_EQ(output->printed.size(), 2u);
    EXPECT_EQ(output->printed[1].name, u"Termine.pdf"_qs);
    EXPECT_EQ(documents.filed.size(), 1u);

    // Without a practice record nothing is printed or filed.
    practice.reset();
    patient.patient.id = 41;
    EXPECT_FALSE(await(service.printAppointments({}, 0, patient, {}, rx)));
    EXPECT_EQ(output->printed.size(), 2u);
    EXPECT_EQ(documents.filed.size(), 1u);
}

}  // namespace
}  // namespace halvex
