#include "data/services/practice_document_pdf/practice_document_pdf.h"

#include "data/services/patient_image/patient_image_service.h"
#include "utils/date_time_formatting.h"

#include <QPainter>

namespace halvex {

using namespace pdf;

QString practiceDocumentPdfTitle(const QString& kind, const QDateTime& signedAt) {
    return practiceDocumentTitle(kind) + u" vom "_qs + DateTimeFormatting::formattedDate(signedAt);
}

std::vector<NodePtr> signedDocumentBlockNodes(const BrandedDocumentPdf& frame, const std::vector<DocumentBlock>& blocks) {
    std::vector<NodePtr> nodes;
    const TextStyle body = frame.bodyStyle({.size = 9.5});
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const QString shown = BrandedDocumentPdf::sanitize(blocks[i].text);
        switch (blocks[i].kind) {
        case DocumentBlockKind::heading:
            if (i > 0) nodes.push_back(vspace(12));
            nodes.push_back(text(shown, frame.titleStyle(13)));
            nodes.push_back(vspace(6));
            break;
        case DocumentBlockKind::bullet:
            nodes.push_back(row({space(10, 0), text(u"- "_qs, body), expanded(text(shown, body))}));
            nodes.push_back(vspace(4));
            break;
        case DocumentBlockKind::paragraph:
            nodes.push_back(text(shown, body));
            nodes.push_back(vspace(8));
            break;
        }
    }
    return nodes;
}

QByteArray PracticeDocumentPdfRenderer::buildPdf(const PracticeDocumentPdfData& data) const {
    const BrandedDocumentPdf frame = BrandedDocumentPdf::load(data.logoBytes, data.office);
    const TextStyle body = frame.bodyStyle({.size = 10.5});
    NodePtr date = row({flexSpace(), text(u"Datum:"_qs, body), space(4, 0),
                        text(DateTimeFormatting::formattedDate(data.signedAt), body)},
                       0, CrossAlign::Center);
    std::vector<NodePtr> content{frame.buildLogoRow(), vspace(16), frame.buildAddressRow(data.patient, date), vspace(32),
                                 text(practiceDocumentTitle(data.docType), frame.titleStyle(16)), vspace(14)};
    for (NodePtr& n : signedDocumentBlockNodes(frame, parseDocumentBlocks(data.text))) content.push_back(std::move(n));
    if (!data.appendixBlocks.empty()) {
        content.push_back(vspace(20));
        content.push_back(custom(std::nullopt, 1, [](QPainter& p, const QRectF& r) { p.fillRect(r, QColor(0xBD, 0xBD, 0xBD)); }));
        content.push_back(vspace(14));
        content.push_back(text(practiceDocumentAppendixTitle(data.docType), frame.titleStyle(13)));
        content.push_back(vspace(10));
        for (NodePtr& n : signedDocumentBlockNodes(frame, data.appendixBlocks)) content.push_back(std::move(n));
    }
    content.push_back(vspace(44));
    content.push_back(frame.buildSignatureRow(data.signedAt, data.place, data.signaturePng));
    return frame.renderDocument(std::move(content), practiceDocumentTitle(data.docType));
}

QCoro::Task<QByteArray> PracticeDocumentPdfServiceImpl::buildSignedPdf(SignedPracticeDocument document) {
    std::optional<QByteArray> logo = co_await downloadOfficeLogoBytes(document.office.invoiceLogoUrl, m_download);
    const PracticeDocumentPdfData data{.docType = document.docType,
                                       .office = std::move(document.office),
                                       .logoBytes = std::move(logo),
                                       .patient = SignedDocumentPatientLines::of(document.patient),
                                       .text = std::move(document.text),
                                       .appendixBlocks = std::move(document.appendixBlocks),
                                       .place = std::move(document.place),
                                       .signedAt = document.signedAt,
                                       .signaturePng = std::move(document.signaturePng)};
    co_return m_renderer.buildPdf(data);
}

QCoro::Task<std::optional<QString>> PracticeDocumentPdfServiceImpl::archiveSignedPdf(SignedPracticeDocument document) {
    if (!document.patient.id) co_return std::nullopt;
    const qint64 patientId = *document.patient.id;
    const QString title = practiceDocumentPdfTitle(document.docType, document.signedAt);
    QByteArray pdf = co_await buildSignedPdf(std::move(document));
    const std::optional<PatientImage> filed =
        co_await m_images().createDocument(std::move(pdf), patientId, title, kSignedDocumentNote.toString());
    if (!filed) co_return std::nullopt;
    co_return filed->imagePath;
}

}  // namespace halvex
