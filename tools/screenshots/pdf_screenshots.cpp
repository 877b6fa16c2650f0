/*
 * Provides the screenshots of the PDF viewer, its print dialog, the thumbnails and the fee
 * agreement paper. Sample data goes through the program's own PDF builders, and the resulting
 * bytes reach the viewer or the thumbnail loader through a replaced download function, so the
 * addresses used are never fetched. Viewer setups set the download first, then the document, then
 * load. The print dialog setup builds on the plain viewer setup, while the fee agreement gets its
 * rows and signature as properties of the page's root item.
 */
#include "pdf_screenshots.h"

#include "data/services/fee_agreement_pdf/fee_agreement.h"
#include "data/services/gkv_documents_pdf/gkv_back_side_pdf_renderer.h"
#include "data/services/gkv_documents_pdf/gkv_co_payment_pdf_renderer.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_renderer.h"
#include "data/services/pdf/branded_pdf.h"
#include "data/services/pdf/pdf_layout.h"
#include "utils/document_output.h"
#include "ui/shared/views/pdf/desktop_document_output.h"
#include "ui/shared/views/pdf/pdf_thumbnail_loader.h"
#include "ui/shared/views/pdf/pdf_viewer_view_model.h"
#include "ui/shared/views/pricelist/fee_agreement_paper.h"

#include <QBuffer>

#include <QPainter>
#include <QPainterPath>
#include <QQuickItem>

namespace halvex::screenshots {

namespace {

using namespace pdf;

// Leaves the ik unset; the co-payment and back side samples add it to their own copy. The brand
// colour is the same green that the sample logos are painted in.
Office samplePractice() {
    Office o;
    o.name = u"Physiotherapie am Stadtgarten"_qs;
    o.street = u"Gartenstraße"_qs;
    o.houseNumber = u"14"_qs;
    o.zip = u"79098"_qs;
    o.city = u"Freiburg im Breisgau"_qs;
    o.phoneNumber = u"0761 2904410"_qs;
    o.email = u"praxis@physio-stadtgarten.de"_qs;
    o.website = u"www.physio-stadtgarten.de"_qs;
    o.brandColor = u"#088177"_qs;
    return o;
}

// A branded document: logo row, sender, title, meta lines, a table of treatments and the footer.
QByteArray sampleDocument(const QString& title, int rows) {
    // The number of rows sets the length of the document: the viewer asks for 46, the thumbnails
    // for far fewer.
    const Office office = samplePractice();
    const BrandedPdfFonts fonts = BrandedPdfFonts::load();
    const PdfBodyStyle style = fonts.boundBodyStyle();
    QImage logo(340, 120, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    {
        // The inner block destroys the painter, which finishes the drawing before the logo is
        // passed on.
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x08, 0x81, 0x77));
        p.setPen(Qt::NoPen);
        // The circle sits near the right edge of the transparent picture. The letters are centred
        // in the same rectangle.
        p.drawEllipse(QRectF(220, 10, 100, 100));
        p.setPen(Qt::white);
        QFont f(fonts.titleFont.family);
        f.setPixelSize(48);
        p.setFont(f);
        p.drawText(QRectF(220, 10, 100, 100), Qt::AlignCenter, u"PS"_qs);
    }
    std::vector<std::vector<NodePtr>> lines;
    const QStringList treatments{u"Krankengymnastik"_qs, u"Manuelle Therapie"_qs, u"Klassische Massage"_qs,
                                 u"Wärmetherapie (Fango)"_qs, u"Lymphdrainage 45 Min."_qs};
    for (int i = 0; i < rows; ++i) {
        // Every row is three days after the one before, so 46 rows run from 03.02.2025 to
        // 18.06.2025.
        const QDate day = QDate(2025, 2, 3).addDays(i * 3);
        // Amounts are made up from the row index: euros stay between 22 and 40, and cents step
        // through 00, 25, 50 and 75. Row 3 gives 22 + 21 % 19 = 24 and 75, so "24,75 €"; row 4
        // gives "31,00 €", where the fill character pads the single zero to two digits.
        lines.push_back({text(day.toString(u"dd.MM.yyyy"_qs), style({})), text(treatments[i % treatments.size()], style({})),
                         text(u"%1,%2 €"_qs.arg(22 + (i * 7) % 19).arg((i * 25) % 100, 2, 10, QChar(u'0')), style({}),
                              Qt::AlignRight)});
    }
    // The nodes are laid out in the order listed. The table's first two columns share the width
    // left by the fixed 80 of the amount column, in the ratio 1 to 2.4. The rows are moved in, so
    // lines must not be used after this.
    std::vector<NodePtr> content{buildBrandedPdfLogoRow(false, logo), text(brandedPdfSenderLine(office), style({.size = 9})),
                                 vspace(6), text(u"Frau Lena Wagner\nRosenweg 7\n79100 Freiburg"_qs, style({})),
                                 vspace(28), text(title, fonts.titleStyle()), vspace(10),
                                 buildBrandedPdfMetaLine(u"Rechnungsnummer"_qs, u"RE-2025-0147"_qs, style),
                                 buildBrandedPdfMetaLine(u"Rechnungsdatum"_qs, u"05.03.2025"_qs, style),
                                 buildBrandedPdfMetaLine(u"Verordnung vom"_qs, u"28.01.2025"_qs, style), vspace(16),
                                 table({{.ratio = 1}, {.ratio = 2.4}, {.fixedWidth = 80}},
                                       std::vector<NodePtr>{text(u"Datum"_qs, style({.bold = true})),
                                                            text(u"Leistung"_qs, style({.bold = true})),
                                                            text(u"Betrag"_qs, style({.bold = true}), Qt::AlignRight)},
                                       std::move(lines),
                                       TableStyle{.cellPadding = QMarginsF(6, 5, 6, 5),
                                                  .headerFill = QColor(0xD5, 0xEF, 0xEC),
                                                  .lineColor = QColor(0xB4, 0xDD, 0xD8)}),
                                 vspace(16),
                                 text(u"Bitte überweisen Sie den Betrag innerhalb von 14 Tagen."_qs, style({}))};
    Document doc;
    // The footer is a function because it is built from a page's context during rendering. It
    // holds its own copies of the fonts and the practice.
    doc.add(MultiPage{.setup = PageSetup{.margins = QMarginsF(50, 46, 50, 30)},
                      .theme = fonts.theme(),
                      .content = std::move(content),
                      .footer = [fonts, office](const PageContext& c) { return buildBrandedPdfFooterArea(c, fonts, office); }});
    return doc.render(title);
}

// The same circle as in sampleDocument, without letters, encoded as PNG because the renderers
// below take the logo as bytes and not as a QImage.
QByteArray sampleLogoPng() {
    QImage logo(340, 120, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    {
        // The painter has to be gone before the picture is saved, hence the block.
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x08, 0x81, 0x77));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QRectF(220, 10, 100, 100));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return png;
}

// Two and a half pages of appointments, every fifth one cancelled.
QByteArray sampleAppointmentsOverview() {
    PrescriptionAppointmentsPdfData data{.office = samplePractice(),
                                         .logoBytes = sampleLogoPng(),
                                         .patientName = u"Lena Wagner"_qs,
                                         .patientStreetLine = u"Rosenweg 7"_qs,
                                         .patientCityLine = u"79100 Freiburg"_qs,
                                         .prescriptionDate = Timestamp::localMidnight(QDate(2025, 1, 28)),
                                         .doctor = u"Dr. med. Weber"_qs,
                                         .diagnosis = u"Lumbalgie, Bandscheibenprotrusion L4/L5"_qs,
                                         .numberOfAppointments = 60,
                                         .createdAt = Timestamp::localFromParts(QDate(2025, 3, 5), QTime(9, 0))};
    const QStringList names{u"Krankengymnastik"_qs, u"Manuelle Therapie, Wärmetherapie (Fango)"_qs, u"Klassische Massage"_qs};
    for (int i = 0; i < 52; ++i) {
        // Cancels rows 3, 8, 13 and so on up to 48, which is 10 of the 52.
        const bool canceled = i % 5 == 3;
        // Cancelled rows are listed but not counted, so the loop adds 42 to the count, against the
        // 60 appointments set above.
        data.appointmentCount += canceled ? 0 : 1;
        // Therapists alternate and the treatments repeat every three rows. One of the three texts
        // names two treatments, so longer cells appear as well.
        data.rows.push_back({.dateTime = QDate(2025, 2, 3).addDays(i).toString(u"dd.MM.yyyy"_qs) + u" 09:30"_qs,
                             .therapist = i % 2 ? u"Jana Roth"_qs : u"Max Groß"_qs,
                             .treatments = names[i % names.size()],
                             .status = canceled ? u"Abgesagt durch Patient"_qs : u"Stattgefunden"_qs,
                             .canceled = canceled});
    }
    return PrescriptionAppointmentsPdfRenderer().buildPdf(data);
}

// One set of data serves the receipt, the reminder and the failed collection form, so the three
// documents agree in amount (4120 cents are 41,20 €), number and dates. The deadline lies 14 days
// after the document date, and the second attempt, which has an empty text, two days after the
// deadline.
GkvCoPaymentPdfData sampleCoPayment() {
    Office office = samplePractice();
    office.ik = u"123456789"_qs;
    return GkvCoPaymentPdfData{.office = office,
                               .logoBytes = sampleLogoPng(),
                               .recipientName = u"Lena Wagner"_qs,
                               .recipientStreetLine = u"Rosenweg 7"_qs,
                               .recipientCityLine = u"79100 Freiburg"_qs,
                               .prescriptionDate = QDate(2025, 1, 28),
                               .amountCents = 4120,
                               .documentDate = QDate(2025, 3, 5),
                               .receiptNumber = u"Z4711-1"_qs,
                               .paymentDeadline = QDate(2025, 3, 19),
                               .salutation = u"Guten Tag Lena Wagner,"_qs,
                               .attempts = {{QDate(2025, 3, 5), u"Zahlungsaufforderung ausgehändigt"_qs}, {QDate(2025, 3, 21), {}}},
                               .insurerName = u"AOK Baden-Württemberg"_qs};
}

QByteArray sampleBackSide() {
    GkvBackSidePdfData data{.office = samplePractice(), .logoBytes = sampleLogoPng()};
    data.office.ik = u"123456789"_qs;
    data.patient.firstName = u"Lena"_qs;
    data.patient.lastName = u"Wagner"_qs;
    data.prescription.issueDate = Timestamp::localMidnight(QDate(2025, 1, 28));
    data.prescription.treatmentAbortedAt = Timestamp::localMidnight(QDate(2025, 3, 3));
    data.prescription.abortReason = u"Umzug des Patienten"_qs;
    // Eight treatments three days apart end on 24.02.2025, before the abort date of 03.03.2025.
    // Odd rows are 45 minutes of lymph drainage, even ones 30 minutes of two treatments, and rows
    // 0, 3 and 6 are home visits.
    for (int i = 0; i < 8; ++i)
        data.rows.push_back({.treatmentDate = Timestamp::localFromParts(QDate(2025, 2, 3).addDays(i * 3), QTime(9, 30)),
                             .treatmentNames = i % 2 ? u"Manuelle Lymphdrainage 45"_qs : u"Krankengymnastik, Wärmetherapie"_qs,
                             .durationMinutes = i % 2 ? 45 : 30,
                             .isHomeVisit = i % 3 == 0});
    return GkvBackSidePdfRenderer().buildPdf(data);
}

// The number becomes the file name, which setUpThumbnails reads back to decide what to return.
QString address(int n) { return u"https://x.example/storage/v1/object/sign/documents/1/befunde/%1.pdf"_qs.arg(n); }

void setUpViewer(QQuickItem* root) {
    auto* viewer = root->findChild<QQuickItem*>(u"pdfViewer"_qs);
    auto* vm = viewer ? viewer->property("viewModel").value<PdfViewerViewModel*>() : nullptr;
    // Without a viewer or its view model the setup stops before any document is rendered.
    if (!vm) return;
    const QByteArray pdf = sampleDocument(u"Rechnung"_qs, 46);
    // Has to be set before load(), which would otherwise use the normal download. The bytes are
    // captured by value because the download can run after this function has returned.
    vm->setDownload([pdf](QString, QString) -> QCoro::Task<QByteArray> { co_return QByteArray(pdf); });
    vm->setDocument(address(1), u"Rechnung RE-2025-0147"_qs, {[] {}},
                    {[]() -> QCoro::Task<bool> { co_return false; }});
    vm->load();
    settle(600);
}

// The viewer showing one of the documents printed from the prescription detail.
std::function<void(QQuickItem*)> viewerOf(std::function<QByteArray()> build, QString title) {
    // Takes a function and not finished bytes, so a document is built when its screenshot is set
    // up and not when the list is put together. Otherwise the steps are those of setUpViewer.
    return [build = std::move(build), title = std::move(title)](QQuickItem* root) {
        auto* viewer = root->findChild<QQuickItem*>(u"pdfViewer"_qs);
        auto* vm = viewer ? viewer->property("viewModel").value<PdfViewerViewModel*>() : nullptr;
        if (!vm) return;
        const QByteArray pdf = build();
        vm->setDownload([pdf](QString, QString) -> QCoro::Task<QByteArray> { co_return QByteArray(pdf); });
        vm->setDocument(address(9), title, {[] {}}, {[]() -> QCoro::Task<bool> { co_return false; }});
        vm->load();
        settle(600);
    };
}

// The viewer with the print dialog open over it, listing three printers.
void setUpPrintDialog(QQuickItem* root) {
    // Loads the document first, so that the dialog has something to print and opens over a filled
    // viewer.
    setUpViewer(root);
    // Replaces the shared output before print() is called. The printers come from a fixed list,
    // with the flag set on the first one, and the print function finishes without sending
    // anything. The replacement stays in place after this setup.
    DocumentOutput::setShared(std::make_shared<DesktopDocumentOutput>(
        []() -> QCoro::Task<std::vector<PrinterInfo>> {
            co_return std::vector<PrinterInfo>{{u"empfang"_qs, u"Empfang (Brother HL-L2350)"_qs, true},
                                               {u"buero"_qs, u"Büro Farbdrucker"_qs, false},
                                               {u"behandlung"_qs, u"Behandlungsraum 2"_qs, false}};
        },
        [](QString, QString, QByteArray, int) -> QCoro::Task<void> { co_return; }));
    // Looked up again because setUpViewer returns nothing; a missing viewer leaves the dialog
    // closed.
    auto* viewer = root->findChild<QQuickItem*>(u"pdfViewer"_qs);
    if (auto* vm = viewer ? viewer->property("viewModel").value<PdfViewerViewModel*>() : nullptr) vm->print(viewer);
    settle(600);
}

void setUpThumbnails(QQuickItem* root) {
    // The hook is set before the documents property below, since assigning the documents is what
    // makes the page ask for thumbnails.
    PdfThumbnailLoader::setDownloadForTests([](QString, QString path) -> QCoro::Task<QByteArray> {
        // These bytes are no PDF, so the fourth entry, titled as unreadable, shows how a thumbnail
        // looks when its document cannot be read.
        if (path.endsWith(u"4.pdf")) co_return QByteArray("kein PDF");
        // Takes the number out of the file name: a path ending in "/3.pdf" gives "3.pdf", then 3.
        // That is odd, so the result is an invoice with 4 + 3 * 3 = 13 rows.
        const int n = path.section(u'/', -1).section(u'.', 0, 0).toInt();
        co_return sampleDocument(n % 2 ? u"Rechnung"_qs : u"Zahlungserinnerung"_qs, 4 + n * 3);
    });
    // The position decides the file: the title at index i belongs to number i + 1. Moving the
    // unreadable entry means changing the check for "4.pdf" as well.
    const QStringList titles{u"Rechnung RE-2025-0147"_qs, u"Zahlungserinnerung 02/2025"_qs, u"Rechnung RE-2025-0163"_qs,
                             u"Befund (nicht lesbar)"_qs, u"Zahlungserinnerung 03/2025"_qs};
    QVariantList docs;
    for (int i = 0; i < titles.size(); ++i)
        docs << QVariantMap{{u"url"_qs, address(i + 1)}, {u"title"_qs, titles[i]}};
    root->setProperty("documents", docs);
    settle(800);
}

// A self-payer's prescription: the catalogue's initial consultation first, then its treatments.
void setUpFeeAgreement(QQuickItem* root) {
    // An empty self means that the treatment has no self-pay price of its own, as with the second
    // one below. Prices are in cents.
    auto treatment = [](qint64 id, const char* name, qint64 price, std::optional<qint64> self, bool initial = false) {
        Treatment t;
        t.id = id, t.name = QString::fromUtf8(name), t.priceCents = price, t.selfPayPriceCents = self;
        t.initialConsultation = initial;
        return t;
    };
    PrescriptionWithDetails rx;
    rx.prescription.id = 4711;
    rx.prescription.insuredType = u"selfPayer"_qs;
    rx.treatments = {treatment(2, "KG – Krankengymnastik", 2550, 2890), treatment(3, "Manuelle Therapie", 3200, std::nullopt),
                     treatment(4, "Wärmetherapie (Fango)", 1200, 1350)};
    // Pairs a treatment id with its number of sessions, so the ids have to match those in
    // rx.treatments.
    rx.treatmentCounts = {{2, 10}, {3, 6}, {4, 6}};
    // The initial consultation exists in the catalogue alone, not in the prescription or its
    // counts. buildFeeAgreementRows therefore needs both arguments.
    const std::vector<Treatment> catalogue{treatment(1, "Physiotherapeutische Erstbefundung", 4500, 4900, true)};
    root->setProperty("rows", FeeAgreementPaperText::toVariant(buildFeeAgreementRows(rx, catalogue)));

    QImage sig(420, 140, QImage::Format_ARGB32);
    // A transparent ground lets the paper show through around the strokes.
    sig.fill(Qt::transparent);
    {
        QPainter p(&sig);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x1A, 0x23, 0x7E), 5, Qt::SolidLine, Qt::RoundCap));
        // Three curves, each starting where the last one ended, run from x 20 to x 400 as one
        // unbroken stroke. No brush is set, so the path is drawn as a line and not filled.
        QPainterPath path(QPointF(20, 100));
        path.cubicTo(60, 10, 90, 130, 140, 60);
        path.cubicTo(180, 10, 200, 120, 250, 70);
        path.cubicTo(300, 30, 340, 110, 400, 50);
        p.drawPath(path);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    sig.save(&buffer, "PNG");
    // The signature is passed as a data URL, so the page can show it without a file or an image
    // provider.
    root->setProperty("signature", u"data:image/png;base64,"_qs + QString::fromLatin1(png.toBase64()));
    settle(300);
}

}  // namespace

// The viewer entries share one QML page and differ in their setup. Builders without parameters are
// passed by name; the co-payment ones need a lambda that creates the sample data and picks the
// renderer method.
std::vector<ScreenshotView> pdfScreenshotViews() {
    return {{u"pdf_viewer"_qs, QUrl(u"qrc:/screenshots/pages/PdfViewerPage.qml"_qs), setUpViewer},
            {u"pdf_print_dialog"_qs, QUrl(u"qrc:/screenshots/pages/PdfViewerPage.qml"_qs), setUpPrintDialog},
            {u"pdf_thumbnails"_qs, QUrl(u"qrc:/screenshots/pages/PdfThumbnailsPage.qml"_qs), setUpThumbnails},
            {u"fee_agreement_paper"_qs, QUrl(u"qrc:/screenshots/pages/FeeAgreementPaperPage.qml"_qs), setUpFeeAgreement},
            {u"pdf_prescription_appointments"_qs, QUrl(u"qrc:/screenshots/pages/PdfViewerPage.qml"_qs),
             viewerOf(sampleAppointmentsOverview, u"Terminübersicht vom 05.03.2025"_qs)},
            {u"pdf_gkv_co_payment_receipt"_qs, QUrl(u"qrc:/screenshots/pages/PdfViewerPage.qml"_qs),
             viewerOf([] { return GkvCoPaymentPdfRenderer().buildReceipt(sampleCoPayment()); }, u"Zuzahlungs-Quittung Z4711-1"_qs)},
            {u"pdf_gkv_co_payment_request"_qs, QUrl(u"qrc:/screenshots/pages/PdfViewerPage.qml"_qs),
             viewerOf([] { return GkvCoPaymentPdfRenderer().buildReminder(sampleCoPayment()); },
                      u"Zahlungsaufforderung Zuzahlung vom 05.03.2025"_qs)},
            {u"pdf_gkv_failed_collection"_qs, QUrl(u"qrc:/screenshots/pages/PdfViewerPage.qml"_qs),
             viewerOf([] { return GkvCoPaymentPdfRenderer().buildFailedCollectionForm(sampleCoPayment()); },
                      u"Erfolgloser Einzug der Zuzahlung (05.03.2025)"_qs)},
            {u"pdf_gkv_back_side"_qs, QUrl(u"qrc:/screenshots/pages/PdfViewerPage.qml"_qs),
             viewerOf(sampleBackSide, u"Rückseiten-Dokumentation vom 05.03.2025"_qs)}};
}

}  // namespace halvex::screenshots
