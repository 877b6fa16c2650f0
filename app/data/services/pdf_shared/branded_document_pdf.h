#pragma once

#include "data/entities/db/office.h"
#include "data/entities/db/patient.h"
#include "data/services/pdf/branded_pdf.h"
#include "data/services/pdf/pdf_layout.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>

#include <optional>

namespace halvex {

// The patient as a signed document addresses them: first and last name, street and house number, zip
// and city; each part trimmed, empty parts dropped, joined by one blank (lines may be empty).
struct SignedDocumentPatientLines {
    QString name;
    QString streetLine;
    QString cityLine;
    static SignedDocumentPatientLines of(const Patient& patient);
};

// The frame of the documents a patient signs: the practice, its logo and the fonts, with the page theme,
// the text styles, logo row, sender line, footer, signature row and the page layout. Unlike the branded
// parts it ignores the practice's own stationery, writes dashes as hyphens and reserves the page-line
// slot on every page.
class BrandedDocumentPdf {
public:
    static BrandedDocumentPdf load(std::optional<QByteArray> logoBytes, Office office);

    const Office& office() const { return m_office; }
    const std::optional<QByteArray>& logoBytes() const { return m_logoBytes; }
    const pdf::FontFace& bodyFont() const { return m_bodyFont; }
    const pdf::FontFace& bodyBoldFont() const { return m_bodyBoldFont; }
    const pdf::FontFace& titleFont() const { return m_titleFont; }

    pdf::PageTheme theme() const;
    pdf::TextStyle bodyStyle(PdfBodyStyleArgs args = {}) const;
    // Montserrat Regular at the size (16 pt for titles, 13 pt for the appendix title).
    pdf::TextStyle titleStyle(qreal size) const;

    // En and em dashes become hyphens.
    static QString sanitize(const QString& text);
    static QString fallback(const std::optional<QString>& text, const QString& fallbackText);
    QString streetLine() const;
    QString cityLine() const;
    QString senderLine() const;
    std::optional<QImage> logoImage() const;
    pdf::NodePtr buildLogoRow() const;
    QColor footerColor() const;
    // The practice box, 6 pt and an 11 pt slot holding "Seite n von m" from two pages on.
    pdf::NodePtr buildFooter(int pageNumber, int pageCount) const;
    // Place and date over "Ort, Datum" left, the signature over "Unterschrift Patient" right.
    pdf::NodePtr buildSignatureRow(const std::optional<QDateTime>& signedAt, const std::optional<QString>& place,
                                   const std::optional<QByteArray>& signaturePng) const;
    // The sender line over the patient's lines (empty ones left out), 44 pt, and a box 220 pt wide
    // holding `right`.
    pdf::NodePtr buildAddressRow(const SignedDocumentPatientLines& patient, pdf::NodePtr right) const;
    // 1234 → "12,34 EUR".
    static QString formatCents(qint64 cents);

    // A4 portrait, margins 32/26/32/110, the content flowing over its pages with the footer on each.
    QByteArray renderDocument(std::vector<pdf::NodePtr> content, const QString& title = {}) const;

private:
    Office m_office;
    std::optional<QByteArray> m_logoBytes;
    pdf::FontFace m_bodyFont;
    pdf::FontFace m_bodyBoldFont;
    pdf::FontFace m_titleFont;
};

// The practice logo for signed documents: the same steps as downloadPdfLogoBytes.
QCoro::Task<std::optional<QByteArray>> downloadOfficeLogoBytes(std::optional<QString> logoUrl,
                                                               StorageDownload download = {});

}  // namespace halvex
