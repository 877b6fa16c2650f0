#pragma once

#include "data/entities/db/office.h"
#include "data/entities/db/patient.h"
#include "data/services/documents/practice_documents.h"
#include "data/services/pdf/branded_pdf.h"
#include "data/services/pdf_shared/branded_document_pdf.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class PatientImageService;

// What the signed privacy information or consent declaration shows.
struct PracticeDocumentPdfData {
    QString docType;  // "datenschutz" or any other kind: the consent
    Office office;
    std::optional<QByteArray> logoBytes;
    SignedDocumentPatientLines patient;
    QString text;  // the rendered practice text in the block syntax
    std::vector<DocumentBlock> appendixBlocks;
    QString place;
    QDateTime signedAt;
    QByteArray signaturePng;
};

// The document's title, " vom " and the signing day: the title the patient's document is filed under.
QString practiceDocumentPdfTitle(const QString& kind, const QDateTime& signedAt);

// The blocks of a signed document, each block's dashes written as hyphens: headings in the title font
// (12 pt above unless first), bullets indented behind "- ", paragraphs.
std::vector<pdf::NodePtr> signedDocumentBlockNodes(const BrandedDocumentPdf& frame,
                                                   const std::vector<DocumentBlock>& blocks);

class PracticeDocumentPdfRenderer {
public:
    // Header, the practice text, the appendix (when it has blocks) and the signature row.
    QByteArray buildPdf(const PracticeDocumentPdfData& data) const;
};

// A practice document as the patient signed it.
struct SignedPracticeDocument {
    std::vector<DocumentBlock> appendixBlocks;
    QString docType;
    Office office;
    Patient patient;
    QString place;
    QString text;
    QByteArray signaturePng;
    QDateTime signedAt;
};

class PracticeDocumentPdfService {
public:
    virtual ~PracticeDocumentPdfService() = default;
    // The PDF with the practice's logo; rendering failures reach the caller.
    virtual QCoro::Task<QByteArray> buildSignedPdf(SignedPracticeDocument document) = 0;
    // Files the PDF among the patient's documents; its storage path in "images", none for a patient
    // without id or when filing failed.
    virtual QCoro::Task<std::optional<QString>> archiveSignedPdf(SignedPracticeDocument document) = 0;
};

class PracticeDocumentPdfServiceImpl final : public PracticeDocumentPdfService {
public:
    // `download` fetches the logo (default: through the registry's backend client).
    explicit PracticeDocumentPdfServiceImpl(std::function<PatientImageService&()> images, StorageDownload download = {})
        : m_images(std::move(images)), m_download(std::move(download)) {}

    QCoro::Task<QByteArray> buildSignedPdf(SignedPracticeDocument document) override;
    QCoro::Task<std::optional<QString>> archiveSignedPdf(SignedPracticeDocument document) override;

private:
    std::function<PatientImageService&()> m_images;
    StorageDownload m_download;
    PracticeDocumentPdfRenderer m_renderer;
};

// The note of every signed document filed after the questionnaire.
inline constexpr QStringView kSignedDocumentNote = u"Automatisch abgelegt nach der Unterschrift im Fragebogen.";

}  // namespace halvex
