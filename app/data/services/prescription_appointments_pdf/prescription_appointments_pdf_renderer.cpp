#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_renderer.h"

#include "data/services/pdf/branded_pdf.h"
#include "data/services/pdf/pdf_layout.h"
#include "utils/date_time_formatting.h"

namespace halvex {

using namespace pdf;

namespace {

const QColor kTableLine(224, 224, 224);

NodePtr buildHeader(const PrescriptionAppointmentsPdfData& data, const BrandedPdfFonts& fonts, bool ownStationery,
                    const std::optional<QImage>& logo) {
    const PdfBodyStyle style = fonts.boundBodyStyle();
    std::vector<NodePtr> left;
    if (!ownStationery) {
        left.push_back(text(brandedPdfSenderLine(data.office), style({.size = 9})));
        left.push_back(vspace(8));
    }
    for (const QString& line : {data.patientName, data.patientStreetLine, data.patientCityLine})
        left.push_back(text(line, style({})));

    std::vector<NodePtr> meta;
    if (!data.isOrphan) {
        if (data.prescriptionDate)
            meta.push_back(buildBrandedPdfMetaLine(
                u"Rezeptdatum:"_qs, DateTimeFormatting::formattedDate(data.prescriptionDate->toLocal().toQDateTime()), style));
        if (const QString doctor = data.doctor.value_or(QString()).trimmed(); !doctor.isEmpty())
            meta.push_back(buildBrandedPdfMetaLine(u"Arzt:"_qs, doctor, style));
        if (const QString diagnosis = data.diagnosis.value_or(QString()).trimmed(); !diagnosis.isEmpty())
            meta.push_back(buildBrandedPdfMetaLine(u"Befund:"_qs, diagnosis, style));
    }
    meta.push_back(buildBrandedPdfMetaLine(u"Erstellt am:"_qs,
                                           DateTimeFormatting::formattedDate(data.createdAt.toLocal().toQDateTime()), style));
    const QString count = data.isOrphan || data.numberOfAppointments < 1
                              ? QString::number(data.appointmentCount)
                              : u"%1 von %2"_qs.arg(data.appointmentCount).arg(data.numberOfAppointments);
    meta.push_back(buildBrandedPdfMetaLine(u"Termine:"_qs, count, style));

    return column({buildBrandedPdfLogoRow(ownStationery, logo), vspace(16),
                   row({expanded(column(std::move(left))), space(44, 0), box(column(std::move(meta)), BoxStyle{.width = 200})}),
                   vspace(32), text(data.isOrphan ? u"Termine ohne Rezept"_qs : u"Terminübersicht"_qs, fonts.titleStyle())});
}

NodePtr buildTable(const PdfBodyStyle& style, const PrescriptionAppointmentsPdfData& data) {
    if (data.rows.empty()) return text(u"Noch keine Termine vorhanden."_qs, style({}));
    const TextStyle bold = style({.size = 10, .bold = true});
    const TextStyle plain = style({.size = 10});
    TextStyle struck = plain;
    struck.strikeOut = true;
    std::vector<NodePtr> header{text(u"Datum / Uhrzeit"_qs, bold), text(u"Therapeut"_qs, bold), text(u"Behandlung"_qs, bold),
                                text(u"Status"_qs, bold)};
    std::vector<std::vector<NodePtr>> rows;
    rows.reserve(data.rows.size());
    for (const PrescriptionAppointmentRow& r : data.rows) {
        const TextStyle& first = r.canceled ? struck : plain;
        rows.push_back({text(r.dateTime, first), text(r.therapist, first), text(r.treatments, first), text(r.status, plain)});
    }
    return table({{.ratio = 2.4}, {.ratio = 2.4}, {.ratio = 3.2}, {.ratio = 2.0}}, std::move(header), std::move(rows),
                 TableStyle{.cellPadding = QMarginsF(2, 7, 2, 7),
                            .lineColor = kTableLine,
                            .lineWidth = 0.5,
                            .cellAlign = CrossAlign::Start,
                            .repeatHeader = false,
                            .lineUnderLastRow = true});
}

}  // namespace

QByteArray PrescriptionAppointmentsPdfRenderer::buildPdf(const PrescriptionAppointmentsPdfData& data) const {
    const BrandedPdfFonts fonts = BrandedPdfFonts::load();
    std::optional<QImage> logo;
    if (data.logoBytes) {
        QImage picture = QImage::fromData(*data.logoBytes);
        if (!picture.isNull()) logo = std::move(picture);
    }
    const bool ownStationery = data.office.usesOwnLetterStationery;
    // The content ends 114 pt above the page's foot; the footer's 82 pt box takes the room below it,
    // 32 pt above the edge.
    Document doc;
    doc.add(MultiPage{.setup = PageSetup{.margins = QMarginsF(32, 26, 32, 32)},
                      .theme = fonts.theme(),
                      .content = {buildHeader(data, fonts, ownStationery, logo), vspace(20),
                                  buildTable(fonts.boundBodyStyle(), data)},
                      .footer = [fonts, office = data.office](const PageContext& c) {
                          return buildBrandedPdfFooterArea(c, fonts, office);
                      }});
    return doc.render(data.isOrphan ? u"Termine ohne Rezept"_qs : u"Terminübersicht"_qs);
}

}  // namespace halvex
