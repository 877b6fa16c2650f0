#include "data/services/fee_agreement_pdf/fee_agreement_pdf.h"

#include "data/services/patient_image/patient_image_service.h"
#include "data/services/practice_document_pdf/practice_document_pdf.h"
#include "utils/date_time_formatting.h"

#include <QPainter>

namespace halvex {

using namespace pdf;

namespace {

const QColor kRuleColor(0xE0, 0xE0, 0xE0);

NodePtr metaLine(const BrandedDocumentPdf& frame, const QString& label, const QString& value) {
    const TextStyle body = frame.bodyStyle({.size = 10.5});
    return column({row({text(label, body), space(4, 0), expanded(text(value, body, Qt::AlignRight))}, 0, CrossAlign::Center),
                   vspace(2)});
}

NodePtr agreementTable(const BrandedDocumentPdf& frame, const FeeAgreementPdfData& data) {
    const TextStyle plain = frame.bodyStyle({.size = 10});
    const TextStyle bold = frame.bodyStyle({.size = 10, .bold = true});
    std::vector<NodePtr> header{text(u"Behandlung"_qs, bold), text(u"Anzahl"_qs, bold, Qt::AlignRight),
                                text(u"Einzelpreis"_qs, bold, Qt::AlignRight), text(u"Gesamt"_qs, bold, Qt::AlignRight)};
    std::vector<std::vector<NodePtr>> rows;
    for (const FeeAgreementRow& r : data.rows)
        rows.push_back({text(BrandedDocumentPdf::sanitize(r.name), plain),
                        text(QString::number(r.count), plain, Qt::AlignRight),
                        text(BrandedDocumentPdf::formatCents(r.unitPriceCents), plain, Qt::AlignRight),
                        text(BrandedDocumentPdf::formatCents(r.count * r.unitPriceCents), plain, Qt::AlignRight)});
    rows.push_back({text(u"Gesamtbetrag"_qs, bold), nullptr, nullptr,
                    text(BrandedDocumentPdf::formatCents(data.totalCents()), bold, Qt::AlignRight)});
    return table({{.ratio = 5}, {.ratio = 1.2}, {.ratio = 1.9}, {.ratio = 1.9}}, std::move(header), std::move(rows),
                 TableStyle{.cellPadding = QMarginsF(2, 7, 2, 7), .lineColor = kRuleColor, .lineWidth = 0.5});
}

}  // namespace

QByteArray FeeAgreementPdfRenderer::buildPdf(const FeeAgreementPdfData& data) const {
    const BrandedDocumentPdf frame = BrandedDocumentPdf::load(data.logoBytes, data.office);
    std::vector<NodePtr> meta;
    if (data.prescriptionDate && data.prescriptionDate->isValid())
        meta.push_back(metaLine(frame, u"Rezeptdatum:"_qs, DateTimeFormatting::formattedDate(*data.prescriptionDate)));
    meta.push_back(metaLine(frame, u"Versichert:"_qs, data.insuranceLabel));
    const QString diagnosis = data.diagnosis.value_or(QString()).trimmed();
    if (!diagnosis.isEmpty()) meta.push_back(metaLine(frame, u"Befund:"_qs, BrandedDocumentPdf::sanitize(diagnosis)));
    meta.push_back(metaLine(frame, u"Datum:"_qs, DateTimeFormatting::formattedDate(data.signedAt)));

    const TextStyle small = frame.bodyStyle({.size = 9.5});
    std::vector<NodePtr> content{
        frame.buildLogoRow(),
        vspace(16),
        frame.buildAddressRow(data.patient, column(std::move(meta))),
        vspace(32),
        text(kFeeAgreementTitle.toString(), frame.titleStyle(16)),
        vspace(14),
        text(kFeeAgreementIntro.toString(), frame.bodyStyle()),
        vspace(16),
        agreementTable(frame, data),
        custom(std::nullopt, 0.5, [](QPainter& p, const QRectF& r) { p.fillRect(r, kRuleColor); }),
        vspace(18),
        text(kFeeAgreementPayment.toString(), small),
        vspace(8),
        text(BrandedDocumentPdf::sanitize(kFeeAgreementAppointments.toString()), small),
        vspace(44),
        frame.buildSignatureRow(data.signedAt, data.place, data.signaturePng),
    };
    return frame.renderDocument(std::move(content), kFeeAgreementTitle.toString());
}

QCoro::Task<std::optional<QByteArray>> FeeAgreementPdfServiceImpl::buildSignedPdf(SignedFeeAgreement agreement) {
    if (agreement.rows.empty()) co_return std::nullopt;
    std::optional<Office> office = co_await m_office();
    if (!office) co_return std::nullopt;
    std::optional<QByteArray> logo = co_await downloadOfficeLogoBytes(office->invoiceLogoUrl, m_download);
    const Prescription& rx = agreement.prescription.prescription;
    FeeAgreementPdfData data{.office = std::move(*office),
                             .logoBytes = std::move(logo),
                             .patient = SignedDocumentPatientLines::of(agreement.patient),
                             .prescriptionDate = rx.date ? std::optional(rx.date->toLocal().toQDateTime()) : std::nullopt,
                             .diagnosis = rx.diagnosis,
                             .insuranceLabel = feeAgreementInsuranceLabel(rx.insuredType),
                             .rows = std::move(agreement.rows),
                             .signaturePng = std::move(agreement.signaturePng),
                             .signedAt = agreement.signedAt,
                             .place = std::move(agreement.place)};
    co_return m_renderer.buildPdf(data);
}

QCoro::Task<std::optional<QString>> FeeAgreementPdfServiceImpl::archiveSignedPdf(SignedFeeAgreement agreement) {
    if (!agreement.patient.id) co_return std::nullopt;
    const qint64 patientId = *agreement.patient.id;
    const QString title = feeAgreementDocumentTitle(agreement.signedAt);
    std::optional<QByteArray> pdf = co_await buildSignedPdf(std::move(agreement));
    if (!pdf) co_return std::nullopt;
    const std::optional<PatientImage> filed =
        co_await m_images().createDocument(std::move(*pdf), patientId, title, kSignedDocumentNote.toString());
    if (!filed) co_return std::nullopt;
    co_return filed->imagePath;
}

}  // namespace halvex
