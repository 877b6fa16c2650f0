#include "pdf_screenshots.h"

#include "data/services/fee_agreement_pdf/fee_agreement.h"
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
    const Office office = samplePractice();
    const BrandedPdfFonts fonts = BrandedPdfFonts::load();
    const PdfBodyStyle style = fonts.boundBodyStyle();
    QImage logo(340, 120, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    {
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(0x08, 0x81, 0x77));
        p.setPen(Qt::NoPen);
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
        const QDate day = QDate(2025, 2, 3).addDays(i * 3);
        lines.push_back({text(day.toString(u"dd.MM.yyyy"_qs), style({})), text(treatments[i % treatments.size()], style({})),
                         text(u"%1,%2 €"_qs.arg(22 + (i * 7) % 19).arg((i * 25) % 100, 2, 10, QChar(u'0')), style({}),
                              Qt::AlignRight)});
    }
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
    doc.add(MultiPage{.setup = PageSetup{.margins = QMarginsF(50, 46, 50, 30)},
                      .theme = fonts.theme(),
                      .content = std::move(content),
                      .footer = [fonts, office](const PageContext& c) { return buildBrandedPdfFooterArea(c, fonts, office); }});
    return doc.render(title);
}

QString address(int n) { return u"https://x.example/storage/v1/object/sign/documents/1/befunde/%1.pdf"_qs.arg(n); }

void setUpViewer(QQuickItem* root) {
    auto* viewer = root->findChild<QQuickItem*>(u"pdfViewer"_qs);
    auto* vm = viewer ? viewer->property("viewModel").value<PdfViewerViewModel*>() : nullptr;
    if (!vm) return;
    const QByteArray pdf = sampleDocument(u"Rechnung"_qs, 46);
    vm->setDownload([pdf](QString, QString) -> QCoro::Task<QByteArray> { co_return QByteArray(pdf); });
    vm->setDocument(address(1), u"Rechnung RE-2025-0147"_qs, {[] {}},
                    {[]() -> QCoro::Task<bool> { co_return false; }});
    vm->load();
    settle(600);
}

// The viewer with the print dialog open over it, listing three printers.
void setUpPrintDialog(QQuickItem* root) {
    setUpViewer(root);
    DocumentOutput::setShared(std::make_shared<DesktopDocumentOutput>(
        []() -> QCoro::Task<std::vector<PrinterInfo>> {
            co_return std::vector<PrinterInfo>{{u"empfang"_qs, u"Empfang (Brother HL-L2350)"_qs, true},
                                               {u"buero"_qs, u"Büro Farbdrucker"_qs, false},
                                               {u"behandlung"_qs, u"Behandlungsraum 2"_qs, false}};
        },
        [](QString, QString, QByteArray, int) -> QCoro::Task<void> { co_return; }));
    auto* viewer = root->findChild<QQuickItem*>(u"pdfViewer"_qs);
    if (auto* vm = viewer ? viewer->property("viewModel").value<PdfViewerViewModel*>() : nullptr) vm->print(viewer);
    settle(600);
}

void setUpThumbnails(QQuickItem* root) {
    PdfThumbnailLoader::setDownloadForTests([](QString, QString path) -> QCoro::Task<QByteArray> {
        if (path.endsWith(u"4.pdf")) co_return QByteArray("kein PDF");
        const int n = path.section(u'/', -1).section(u'.', 0, 0).toInt();
        co_return sampleDocument(n % 2 ? u"Rechnung"_qs : u"Zahlungserinnerung"_qs, 4 + n * 3);
    });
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
    rx.treatmentCounts = {{2, 10}, {3, 6}, {4, 6}};
    const std::vector<Treatment> catalogue{treatment(1, "Physiotherapeutische Erstbefundung", 4500, 4900, true)};
    root->setProperty("rows", FeeAgreementPaperText::toVariant(buildFeeAgreementRows(rx, catalogue)));

    QImage sig(420, 140, QImage::Format_ARGB32);
    sig.fill(Qt::transparent);
    {
        QPainter p(&sig);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x1A, 0x23, 0x7E), 5, Qt::SolidLine, Qt::RoundCap));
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
    root->setProperty("signature", u"data:image/png;base64,"_qs + QString::fromLatin1(png.toBase64()));
    settle(300);
}

}  // namespace

std::vector<ScreenshotView> pdfScreenshotViews() {
    return {{u"pdf_viewer"_qs, QUrl(u"qrc:/screenshots/pages/PdfViewerPage.qml"_qs), setUpViewer},
            {u"pdf_print_dialog"_qs, QUrl(u"qrc:/screenshots/pages/PdfViewerPage.qml"_qs), setUpPrintDialog},
            {u"pdf_thumbnails"_qs, QUrl(u"qrc:/screenshots/pages/PdfThumbnailsPage.qml"_qs), setUpThumbnails},
            {u"fee_agreement_paper"_qs, QUrl(u"qrc:/screenshots/pages/FeeAgreementPaperPage.qml"_qs), setUpFeeAgreement}};
}

}  // namespace halvex::screenshots
