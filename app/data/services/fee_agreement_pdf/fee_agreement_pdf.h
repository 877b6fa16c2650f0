#pragma once

#include "data/entities/db/office.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/services/fee_agreement_pdf/fee_agreement.h"
#include "data/services/pdf/branded_pdf.h"
#include "data/services/pdf_shared/branded_document_pdf.h"

#include <QByteArray>
#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class PatientImageService;

// What the signed fee agreement shows.
struct FeeAgreementPdfData {
    Office office;
    std::optional<QByteArray> logoBytes;
    SignedDocumentPatientLines patient;
    std::optional<QDateTime> prescriptionDate;
    std::optional<QString> diagnosis;
    QString insuranceLabel;
    std::vector<FeeAgreementRow> rows;
    QByteArray signaturePng;
    QDateTime signedAt;
    QString place;
    qint64 totalCents() const { return feeAgreementTotalCents(rows); }
};

class FeeAgreementPdfRenderer {
public:
    // Header with the prescription's meta lines, the agreement's texts, the table and the signature row.
    QByteArray buildPdf(const FeeAgreementPdfData& data) const;
};

// A fee agreement as the patient signed it.
struct SignedFeeAgreement {
    Patient patient;
    QString place;
    PrescriptionWithDetails prescription;
    std::vector<FeeAgreementRow> rows;
    QByteArray signaturePng;
    QDateTime signedAt;
};

class FeeAgreementPdfService {
public:
    virtual ~FeeAgreementPdfService() = default;
    // None without rows or without a practice record; rendering failures reach the caller.
    virtual QCoro::Task<std::optional<QByteArray>> buildSignedPdf(SignedFeeAgreement agreement) = 0;
    // Files the PDF among the patient's documents; its storage path in "images", none for a patient
    // without id, without a PDF or when filing failed.
    virtual QCoro::Task<std::optional<QString>> archiveSignedPdf(SignedFeeAgreement agreement) = 0;
};

class FeeAgreementPdfServiceImpl final : public FeeAgreementPdfService {
public:
    using OfficeLoader = std::function<QCoro::Task<std::optional<Office>>()>;
    FeeAgreementPdfServiceImpl(OfficeLoader office, std::function<PatientImageService&()> images,
                               StorageDownload download = {})
        : m_office(std::move(office)), m_images(std::move(images)), m_download(std::move(download)) {}

    QCoro::Task<std::optional<QByteArray>> buildSignedPdf(SignedFeeAgreement agreement) override;
    QCoro::Task<std::optional<QString>> archiveSignedPdf(SignedFeeAgreement agreement) override;

private:
    OfficeLoader m_office;
    std::function<PatientImageService&()> m_images;
    StorageDownload m_download;
    FeeAgreementPdfRenderer m_renderer;
};

// The agreement's texts, shared with the sheet on screen.
inline constexpr QStringView kFeeAgreementIntro =
    u"Für die physiotherapeutische Behandlung auf Grundlage des ärztlichen Rezepts vereinbaren Praxis und Patient "
    u"das folgende Honorar. Die Aufstellung dient zugleich als Kostenvoranschlag.";
inline constexpr QStringView kFeeAgreementPayment =
    u"Die Vergütung ist unabhängig davon zu zahlen, in welcher Höhe eine private Krankenversicherung, Beihilfe oder "
    u"ein anderer Kostenträger die Kosten erstattet. Fällt eine Behandlung aus medizinischen Gründen weg, wird nur "
    u"das tatsächlich Erbrachte berechnet.";
// With an em dash; the PDF writes a hyphen in its place.
inline constexpr QStringView kFeeAgreementAppointments =
    u"Praxis und Patient setzen voraus, dass die festgelegten Termine pünktlich eingehalten werden. Versäumte "
    u"Termine, die nicht rechtzeitig (24 Stunden vorher) abgesagt werden, zahlt der Patient in voller Höhe — es sei "
    u"denn, die Verzögerung der Absage ist unverschuldet.";

}  // namespace halvex
