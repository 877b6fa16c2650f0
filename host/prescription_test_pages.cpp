/*
 * Describes the prescription pages of the reading test as data and draws them. Each page is a list
 * of texts with positions and sizes as fractions of the page, together with the fields a scan
 * should find in them. prescriptionTestPages builds the list once and adds a mirrored copy of the
 * private page; drawPrescriptionPage turns one entry into a grey image. Texts and expected fields
 * are kept by hand, so a change to one needs the matching change to the other, and then newly
 * drawn images.
 */
#include "prescription_test_pages.h"

#include "test_support/statutory_prescription.h"
#include "ui/shared/theme/app_fonts.h"

#include <QPainter>

namespace halvex::host::test {

namespace {

// Font sizes as fractions of the page height: on the 1131 pixel high page 0.017 gives about 19 and
// 0.03 about 34.
const double kLabel = 0.017;
const double kTitle = 0.03;

// The form in two columns, at x 0.05 and 0.55. Their rows are 0.03 apart where both run side by
// side, such as 0.32 on the left and 0.35 on the right, about 34 pixels. The "X" and the text at
// 0.58 share row 0.65 on purpose, as a ticked box with its label. The expected fields come from
// the shared test support, so these texts have to agree with that list.
PrescriptionTestPage statutoryPage() {
    return {.name = u"statutory"_qs,
            .texts =
                {
                    {u"Krankenkasse bzw. Kostenträger"_qs, 0.05, 0.06, kLabel},
                    {u"AOK Bayern"_qs, 0.05, 0.09},
                    {u"Name, Vorname des Versicherten"_qs, 0.05, 0.14, kLabel},
                    {u"Müller"_qs, 0.05, 0.17},
                    {u"Jürgen"_qs, 0.05, 0.20},
                    {u"Hauptstraße 5"_qs, 0.05, 0.23},
                    {u"79098 Freiburg"_qs, 0.05, 0.26},
                    {u"geb. am 12.03.1962"_qs, 0.05, 0.32},
                    {u"Versicherten-Nr. A123456789"_qs, 0.05, 0.38},
                    {u"Betriebsstätten-Nr. 123456789"_qs, 0.05, 0.44},
                    {u"Arzt-Nr. 987654321"_qs, 0.05, 0.50},
                    {u"Datum 10.06.2026"_qs, 0.05, 0.56},
                    {u"Heilmittelverordnung"_qs, 0.55, 0.02, kTitle, 700},
                    // Half a row below the left column's lines: Tesseract joins lines that share a row across
                    // the gutter.
                    {u"Diagnosegruppe WS2"_qs, 0.55, 0.35},
                    {u"ICD-10: M54.5"_qs, 0.55, 0.41},
                    {u"Diagnose: Lumbalgie"_qs, 0.55, 0.47},
                    {u"10 x Krankengymnastik"_qs, 0.55, 0.53},
                    {u"Therapiefrequenz 2-3x pro Woche"_qs, 0.55, 0.59},
                    {u"X"_qs, 0.55, 0.65},
                    {u"dringlicher Behandlungsbedarf"_qs, 0.58, 0.65},
                    {u"Gemeinschaftspraxis am Park"_qs, 0.55, 0.72},
                    {u"Dr. med. Anna Weiß"_qs, 0.55, 0.75},
                    {u"Fachärztin für Orthopädie"_qs, 0.55, 0.78},
                    {u"Bahnhofstr. 12 a"_qs, 0.55, 0.81},
                    {u"79100 Freiburg"_qs, 0.55, 0.84},
                    {u"Tel. 0761 123456"_qs, 0.55, 0.87},
                    {u"Fax 0761 123457"_qs, 0.55, 0.90},
                },
            .expected = halvex::test::statutoryPrescriptionFields()};
}

// A letter-style page with a single address, the office's, so no patient address is expected. One
// line can feed several fields: "6 x" gives both the treatment's count and the number of
// appointments, and "2 x wöchentlich" sets the lowest and the highest weekly frequency to 2. The
// place and date on the right have a row of their own at 0.265, between 0.22 and 0.32.
PrescriptionTestPage privatePage() {
    return {.name = u"private"_qs,
            .texts =
                {
                    {u"Dr. med. Eva Roth"_qs, 0.06, 0.06, 0.026, 700},
                    {u"Fachärztin für Allgemeinmedizin"_qs, 0.06, 0.10},
                    {u"Praxis am Markt"_qs, 0.06, 0.13},
                    {u"Marktplatz 3"_qs, 0.06, 0.16},
                    {u"79098 Freiburg"_qs, 0.06, 0.19},
                    {u"Telefon 0761 445566"_qs, 0.06, 0.22},
                    {u"Freiburg, 02.06.2026"_qs, 0.62, 0.265},
                    {u"Privatrezept"_qs, 0.06, 0.32, kTitle, 700},
                    {u"für Hans Peter Meier, geb. 01.02.1960"_qs, 0.06, 0.40},
                    {u"Kasse: Debeka"_qs, 0.06, 0.46},
                    {u"Rp. 6 x Manuelle Therapie"_qs, 0.06, 0.54},
                    {u"Diagnose: Zervikalsyndrom"_qs, 0.06, 0.60},
                    {u"2 x wöchentlich"_qs, 0.06, 0.66},
                },
            .expected = {
                {"prescription_form_type", "private"},
                {"insurance_type", "Privat"},
                {"insurance_company", "Debeka"},
                {"date", "02.06.2026"},
                {"birth_date", "01.02.1960"},
                {"first_name", "Hans Peter"},
                {"last_name", "Meier"},
                {"office_street", "Marktplatz"},
                {"office_house_number", "3"},
                {"office_zip_code", "79098"},
                {"office_city", "Freiburg"},
                {"office_name", "Praxis am Markt"},
                {"treatments", Json::array({Json{{"short_name", "MT"}, {"count", 6}}})},
                {"number_of_appointments", 6},
                {"diagnosis", "Zervikalsyndrom"},
                {"doctor", "Dr. med. Eva Roth"},
                {"office_phone", "0761 445566"},
                {"frequency_per_week_min", 2},
                {"frequency_per_week_max", 2},
            }};
}

// Tests telling like things apart: three dates (birth, accident, issue) and two addresses, where
// 79104 belongs to the patient and 79106 to the office. The surname comes before the comma here,
// while the private page puts the first names in front. The office block starts at 0.665, below
// the last row on the left at 0.54, so the two share no line.
PrescriptionTestPage accidentPage() {
    return {.name = u"accident"_qs,
            .texts =
                {
                    {u"Berufsgenossenschaft"_qs, 0.06, 0.05, kTitle, 700},
                    {u"Kostenträger: BG Holz und Metall"_qs, 0.06, 0.10},
                    {u"Name, Vorname: Schulz, Anna"_qs, 0.06, 0.16},
                    {u"geb. 07.07.1985"_qs, 0.06, 0.20},
                    {u"Lindenweg 7, 79104 Freiburg"_qs, 0.06, 0.24},
                    {u"Unfalltag 03.05.2026"_qs, 0.06, 0.30},
                    {u"Aktenzeichen: 2026/4711"_qs, 0.06, 0.34},
                    {u"Verordnung: 8 x Krankengymnastik"_qs, 0.06, 0.42},
                    {u"Diagnose: Distorsion OSG rechts"_qs, 0.06, 0.48},
                    {u"Datum 05.05.2026"_qs, 0.06, 0.54},
                    {u"Dr. Kai Berg"_qs, 0.56, 0.665},
                    {u"Facharzt für Chirurgie"_qs, 0.56, 0.695},
                    {u"Klinikstraße 1"_qs, 0.56, 0.725},
                    {u"79106 Freiburg"_qs, 0.56, 0.755},
                    {u"Tel. 0761 270000"_qs, 0.56, 0.785},
                },
            .expected = {
                {"prescription_form_type", "professional_association"},
                {"insurance_type", "Gesetzlich"},
                {"insurance_company", "BG Holz und Metall"},
                {"date", "05.05.2026"},
                {"birth_date", "07.07.1985"},
                {"accident_date", "03.05.2026"},
                {"first_name", "Anna"},
                {"last_name", "Schulz"},
                {"patient_street", "Lindenweg"},
                {"patient_house_number", "7"},
                {"patient_zip_code", "79104"},
                {"patient_city", "Freiburg"},
                {"office_street", "Klinikstraße"},
                {"office_house_number", "1"},
                {"office_zip_code", "79106"},
                {"office_city", "Freiburg"},
                {"treatments", Json::array({Json{{"short_name", "KG"}, {"count", 8}}})},
                {"number_of_appointments", 8},
                {"diagnosis", "Distorsion OSG rechts"},
                {"doctor", "Dr. Kai Berg"},
                {"office_phone", "0761 270000"},
                {"case_number", "2026/4711"},
            }};
}

}  // namespace

const std::vector<PrescriptionTestPage>& prescriptionTestPages() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<PrescriptionTestPage> pages = [] {
        PrescriptionTestPage mirrored = privatePage();
        // The name is also the image's file name, so it must be unique: under the old one, drawing
        // would overwrite the private page. The expected fields stay the same, so the scan has to
        // cope with the mirroring.
        mirrored.name = u"private-mirrored"_qs;
        mirrored.mirrored = true;
        return std::vector<PrescriptionTestPage>{statutoryPage(), privatePage(), accidentPage(), mirrored};
    }();
    return pages;
}

QImage drawPrescriptionPage(const PrescriptionTestPage& page) {
    // Comes before the first appFont call, so that the text is drawn with the bundled fonts.
    loadAppFonts();
    const QSize size(1600, 1131);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::black);
    for (const PrescriptionText& t : page.texts) {
        const QFont font = appFont(kRoboto, t.weight, size.height() * t.size);
        p.setFont(font);
        // drawText takes the baseline, while t.y means the top of the text, hence the added
        // ascent: y 0.09 puts the top at about 102 pixels, whatever the font size.
        p.drawText(QPointF(t.x * size.width(), t.y * size.height() + QFontMetricsF(font).ascent()), t.text);
    }
    // The painter has to let go of the image before the next lines replace and convert it.
    p.end();
    // Swaps left and right only: what stood in column 96 moves to column 1503.
    if (page.mirrored) image = image.mirrored(true, false);
    return image.convertToFormat(QImage::Format_Grayscale8);
}

}  // namespace halvex::host::test
