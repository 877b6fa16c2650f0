#include "data/services/pdf_shared/branded_document_pdf.h"

#include "data/services/pdf/pdf_fonts.h"
#include "utils/date_time_formatting.h"

#include <QPainter>

namespace halvex {

using namespace pdf;

namespace {

QString joinedParts(std::initializer_list<std::optional<QString>> parts) {
    QStringList kept;
    for (const auto& part : parts) {
        const QString t = part.value_or(QString()).trimmed();
        if (!t.isEmpty()) kept << t;
    }
    return kept.join(u' ');
}

}  // namespace

SignedDocumentPatientLines SignedDocumentPatientLines::of(const Patient& patient) {
    return {.name = joinedParts({patient.firstName, patient.lastName}),
            .streetLine = joinedParts({patient.street, patient.houseNumber}),
            .cityLine = joinedParts({patient.zip, patient.city})};
}

BrandedDocumentPdf BrandedDocumentPdf::load(std::optional<QByteArray> logoBytes, Office office) {
    BrandedDocumentPdf frame;
    frame.m_office = std::move(office);
    frame.m_logoBytes = std::move(logoBytes);
    frame.m_bodyFont = robotoRegular();
    frame.m_bodyBoldFont = robotoBold();
    frame.m_titleFont = montserratRegular();
    return frame;
}

PageTheme BrandedDocumentPdf::theme() const {
    return PageTheme{.base = m_bodyFont, .bold = m_bodyBoldFont, .italic = m_bodyFont, .fallback = {m_bodyFont}};
}

TextStyle BrandedDocumentPdf::bodyStyle(PdfBodyStyleArgs args) const {
    return BrandedPdfFonts{m_bodyFont, m_bodyBoldFont, m_titleFont}.bodyStyle(args);
}

TextStyle BrandedDocumentPdf::titleStyle(qreal size) const {
    return TextStyle{.face = m_titleFont, .size = size, .color = kPdfTextColor};
}

QString BrandedDocumentPdf::sanitize(const QString& text) {
    QString out = text;
    out.replace(QChar(0x2013), u'-');
    out.replace(QChar(0x2014), u'-');
    return out;
}

QString BrandedDocumentPdf::fallback(const std::optional<QString>& text, const QString& fallbackText) {
    return pdfFallback(text, fallbackText);
}

QString BrandedDocumentPdf::streetLine() const { return pdfOfficeStreetLine(m_office); }
QString BrandedDocumentPdf::cityLine() const { return pdfOfficeCityLine(m_office); }
QString BrandedDocumentPdf::senderLine() const { return sanitize(brandedPdfSenderLine(m_office)); }

std::optional<QImage> BrandedDocumentPdf::logoImage() const {
    if (!m_logoBytes) return std::nullopt;
    QImage image = QImage::fromData(*m_logoBytes);
    if (image.isNull()) return std::nullopt;
    return image;
}

NodePtr BrandedDocumentPdf::buildLogoRow() const { return buildBrandedPdfLogoRow(false, logoImage()); }

QColor BrandedDocumentPdf::footerColor() const { return pdfColorFromHex(m_office.brandColor); }

NodePtr BrandedDocumentPdf::buildFooter(int pageNumber, int pageCount) const {
    const QColor brand = footerColor();
    const BrandedPdfFonts fonts{m_bodyFont, m_bodyBoldFont, m_titleFont};
    NodePtr practiceBox = brandedPracticeBox(fonts.boundBodyStyle(), brand, onPdfColor(brand), m_office, &sanitize);
    NodePtr pageLine = pageCount >= 2
                           ? text(u"Seite %1 von %2"_qs.arg(pageNumber).arg(pageCount), bodyStyle({.size = 8.5}),
                                  Qt::AlignHCenter, 1)
                           : nullptr;
    return column({practiceBox, vspace(6), box(pageLine, BoxStyle{.height = 11, .expand = true, .clip = true})}, 0,
                  CrossAlign::Stretch);
}

namespace {

// A field of the signature row: the content box 72 pt high, a rule, the label.
NodePtr signatureField(NodePtr content, const QString& label, const TextStyle& labelStyle) {
    NodePtr rule = custom(std::nullopt, 0.8, [](QPainter& p, const QRectF& r) { p.fillRect(r, kPdfTextColor); });
    return column({box(std::move(content), BoxStyle{.height = 72, .expand = true, .align = Qt::AlignTop | Qt::AlignLeft}),
                   rule, vspace(4), text(label, labelStyle)});
}

}  // namespace

NodePtr BrandedDocumentPdf::buildSignatureRow(const std::optional<QDateTime>& signedAt,
                                             const std::optional<QString>& place,
                                             const std::optional<QByteArray>& signaturePng) const {
    QStringList parts;
    const QString placeText = sanitize(place.value_or(QString()).trimmed());
    if (!placeText.isEmpty()) parts << placeText;
    if (signedAt && signedAt->isValid()) parts << DateTimeFormatting::formattedDate(*signedAt);
    NodePtr placeDate = column({text(parts.join(u", "_qs), bodyStyle({.size = 10.5})), vspace(4)});

    NodePtr signature;
    if (signaturePng) {
        const QImage picture = QImage::fromData(*signaturePng);
        if (!picture.isNull())
            signature = custom(std::nullopt, 72, [picture](QPainter& p, const QRectF& r) {
                const QSizeF fitted = QSizeF(picture.size()).scaled(QSizeF(r.width(), 72), Qt::KeepAspectRatio);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(QRectF(r.topLeft(), fitted), picture);
            });
    }
    const TextStyle label = bodyStyle({.size = 9});
    return row({expanded(signatureField(placeDate, u"Ort, Datum"_qs, label)), space(40, 0),
                expanded(signatureField(signature, u"Unterschrift Patient"_qs, label))},
               0, CrossAlign::End);
}

NodePtr BrandedDocumentPdf::buildAddressRow(const SignedDocumentPatientLines& patient, NodePtr right) const {
    std::vector<NodePtr> left{text(senderLine(), bodyStyle({.size = 9})), vspace(8)};
    for (const QString& line : {patient.name, patient.streetLine, patient.cityLine})
        if (!line.isEmpty()) left.push_back(text(sanitize(line), bodyStyle({.size = 10.5})));
    return row({expanded(column(std::move(left))), space(44, 0), box(std::move(right), BoxStyle{.width = 220})}, 0,
               CrossAlign::Start);
}

QString BrandedDocumentPdf::formatCents(qint64 cents) {
    const bool negative = cents < 0;
    const qint64 abs = negative ? -cents : cents;
    return (negative ? u"-"_qs : QString()) + QString::number(abs / 100) + u',' +
           QStringLiteral("%1").arg(abs % 100, 2, 10, QChar(u'0')) + u" EUR"_qs;
}

QByteArray BrandedDocumentPdf::renderDocument(std::vector<NodePtr> content, const QString& title) const {
    Document document;
    document.add(MultiPage{.setup = PageSetup{.margins = QMarginsF(32, 26, 32, 110)},
                           .theme = theme(),
                           .content = std::move(content),
                           .footer = [this](const PageContext& c) { return buildFooter(c.pageNumber, c.pageCount); }});
    return document.render(title);
}

QCoro::Task<std::optional<QByteArray>> downloadOfficeLogoBytes(std::optional<QString> logoUrl, StorageDownload download) {
    co_return co_await downloadPdfLogoBytes(std::move(logoUrl), std::move(download));
}

}  // namespace halvex
