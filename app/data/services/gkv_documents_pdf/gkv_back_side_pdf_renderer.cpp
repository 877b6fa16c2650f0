/*
 * Lays out the back-side sheet as an A4 PDF: a title row with an info line and possibly a logo, a
 * table with one row per treatment day, an optional line about an abort, and the fixed notes.
 * Everything comes from the data passed in, and nothing is kept between calls. The parts are
 * collected in one content list, which a multi-page document then spreads over as many pages as it
 * needs.
 */
#include "data/services/gkv_documents_pdf/gkv_back_side_pdf_renderer.h"

#include "data/services/pdf/branded_pdf.h"
#include "data/services/pdf/pdf_layout.h"

#include <QStringList>

namespace halvex {

using namespace pdf;

namespace {

const QColor kTableLine(0xBD, 0xBD, 0xBD);

// Converts to local time before taking the date, so that a moment close to midnight prints as the
// local day.
QString shownDate(const Timestamp& t) { return t.toLocal().date().toString(u"dd.MM.yyyy"_qs); }

}  // namespace

QByteArray GkvBackSidePdfRenderer::buildPdf(const GkvBackSidePdfData& data) const {
    const BrandedPdfFonts fonts = BrandedPdfFonts::load();
    const PdfBodyStyle body = fonts.boundBodyStyle();
    const Prescription& rx = data.prescription;
    // The issue date wins over the general date: with 04.01. and 05.01. set, the sheet shows
    // 04.01. With neither, the info line leaves the date out.
    const std::optional<Timestamp> prescriptionDate = rx.issueDate ? rx.issueDate : rx.date;

    QStringList info{u"Versicherter: "_qs + QString(data.patient.firstName + u' ' + data.patient.lastName).trimmed()};
    if (prescriptionDate) info << u"Verordnung vom "_qs + shownDate(*prescriptionDate);
    // An IK of blanks counts as missing, so the line has no label without a number.
    if (const QString ik = data.office.ik.value_or(QString()).trimmed(); !ik.isEmpty()) info << u"IK: "_qs + ik;
    std::vector<NodePtr> titleRow{
        expanded(column({text(u"Rückseiten-Dokumentation der Verordnung"_qs,
                              TextStyle{.face = fonts.titleFont, .size = 15, .color = kPdfTextColor}),
                         vspace(8), text(info.join(u" · "_qs), body({.size = 9.5}))}))};
    // Own letter stationery suppresses the logo even when its bytes are there. Bytes that cannot
    // be decoded give a null image, and the sheet is built without a logo.
    if (data.logoBytes && !data.office.usesOwnLetterStationery) {
        QImage logo = QImage::fromData(*data.logoBytes);
        if (!logo.isNull()) titleRow.push_back(image(std::move(logo), 120, 50, Qt::AlignRight | Qt::AlignTop));
    }

    const TextStyle bold = body({.size = 10, .bold = true});
    const TextStyle plain = body({.size = 10});
    std::vector<NodePtr> header{text(u"Behandlungstag"_qs, bold), text(u"Erbrachte Leistung"_qs, bold),
                                text(u"Dauer"_qs, bold), text(u"Hausbesuch"_qs, bold),
                                text(u"Unterschrift Versicherter"_qs, bold)};
    std::vector<std::vector<NodePtr>> rows;
    // Each row needs five cells to match the header and the column ratios. The null one is the
    // empty signature cell, whose ratio of 2.6 out of 9.7 gives it about 27 % of the width.
    for (const GkvBackSideRow& r : data.rows)
        rows.push_back({text(shownDate(r.treatmentDate), plain), text(r.treatmentNames, plain),
                        text(QString::number(r.durationMinutes) + u" min"_qs, plain),
                        text(r.isHomeVisit ? u"Ja"_qs : u"—"_qs, plain), nullptr});

    std::vector<NodePtr> content{row(std::move(titleRow), 0, CrossAlign::Start), vspace(14),
                                 table({{.ratio = 1.5}, {.ratio = 3.2}, {.ratio = 1.1}, {.ratio = 1.3}, {.ratio = 2.6}},
                                       std::move(header), std::move(rows),
                                       TableStyle{.cellPadding = QMarginsF(3, 8, 3, 8),
                                                  .lineColor = kTableLine,
                                                  .lineWidth = 0.5,
                                                  .cellAlign = CrossAlign::Start,
                                                  .lineUnderLastRow = true}),
                                 vspace(14)};
    if (rx.treatmentAbortedAt) {
        QString abort = u"Behandlungsabbruch am "_qs + shownDate(*rx.treatmentAbortedAt);
        // The dash appears only with a real reason; a reason of blanks leaves the plain sentence
        // with the date.
        if (const QString reason = rx.abortReason.value_or(QString()).trimmed(); !reason.isEmpty()) abort += u" — "_qs + reason;
        abort += u". Nicht erbrachte Einheiten verfallen."_qs;
        content.push_back(text(abort, body({.size = 10.5, .bold = true})));
        content.push_back(vspace(10));
    }
    content.push_back(text(
        u"Hinweise: Der Versicherte bestätigt jede Behandlung einzeln mit Datum — Bestätigungen im Voraus, "
        u"Globalunterschriften und Korrekturmittel sind unzulässig. Bei Kindern unter 10 Jahren unterschreibt stets die "
        u"gesetzliche Vertretung oder Betreuungsperson, nie die Praxis. Bei Manueller Lymphdrainage ist zusätzlich die "
        u"Therapiedauer je Sitzung maßgeblich (Spalte Dauer)."_qs,
        body({.size = 9})));

    Document doc;
    doc.add(MultiPage{.setup = PageSetup{.margins = QMarginsF(32, 26, 32, 40)},
                      .theme = fonts.theme(),
                      .content = std::move(content)});
    return doc.render(u"Rückseiten-Dokumentation der Verordnung"_qs);
}

}  // namespace halvex
