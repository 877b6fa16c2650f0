#pragma once

#include "data/entities/db/office.h"
#include "data/services/pdf/pdf_layout.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvex {

// Text colour of every branded document (#0E3D4F).
inline const QColor kPdfTextColor = QColor(14, 61, 79);
// Brand colour of a practice without one (or with one that does not parse).
constexpr quint32 kDefaultBrandColor = 0xFF088177;

struct PdfBodyStyleArgs {
    qreal size = 10.5;
    QColor color = kPdfTextColor;
    bool bold = false;
};
// The body style of one font set, handed to the parts that set texts.
using PdfBodyStyle = std::function<pdf::TextStyle(PdfBodyStyleArgs)>;

// The fonts of branded documents: bundled, so loading never fails (a face whose file is missing is
// replaced by Helvetica).
struct BrandedPdfFonts {
    pdf::FontFace bodyFont;      // Roboto Regular
    pdf::FontFace bodyBoldFont;  // Roboto Bold
    pdf::FontFace titleFont;     // Montserrat Regular

    static BrandedPdfFonts load();
    pdf::PageTheme theme() const;
    // Montserrat Regular, 16 pt, text colour.
    pdf::TextStyle titleStyle() const;
    // Bold takes the bold face (never a synthetic weight).
    pdf::TextStyle bodyStyle(PdfBodyStyleArgs args = {}) const;
    PdfBodyStyle boundBodyStyle() const;
};

// The trimmed text, or the fallback when it is missing or blank.
QString pdfFallback(const std::optional<QString>& text, const QString& fallback);
// Street and house number joined by a blank; "Musterstraße 1" when both are empty.
QString pdfOfficeStreetLine(const Office& office);
// Postcode and city; "70173 Musterstadt" when both are empty.
QString pdfOfficeCityLine(const Office& office);
// "name | street line | city line", the sender above the address window.
QString brandedPdfSenderLine(const Office& office);

// The brand colour read as the edit screen reads it (parseHexColor); a text it refuses gives the fallback.
QColor pdfColorFromHex(const std::optional<QString>& hex, quint32 fallbackArgb = kDefaultBrandColor);
// The relative luminance of a colour (alpha ignored).
double pdfRelativeLuminance(const QColor& color);
// Black on colours of a relative luminance above 0.45, white otherwise.
QColor onPdfColor(const QColor& background);

// The logo box (170 × 84 pt, the picture right-aligned and centred vertically); an empty node without one.
pdf::NodePtr buildBrandedPdfLogo(const std::optional<QImage>& logo);
// A row 84 pt high with the logo at the right margin; empty (still 84 pt) when hidden.
pdf::NodePtr buildBrandedPdfLogoRow(bool hide, const std::optional<QImage>& logo);
// "label   value": the value right-aligned in the rest of the width, 2 pt below.
pdf::NodePtr buildBrandedPdfMetaLine(const QString& label, const QString& value, const PdfBodyStyle& bodyStyle);
// The practice box of the footers: brand colour, corners rounded 16 pt, 16 pt inside; name, street and city
// left, phone, e-mail and website right (blank lines left out, each line passed through shown).
pdf::NodePtr brandedPracticeBox(const PdfBodyStyle& bodyStyle, const QColor& brand, const QColor& onBrand,
                                const Office& office, const std::function<QString(const QString&)>& shown);
// The practice box in the brand colour and, on documents of two pages or more, the page line.
pdf::NodePtr buildBrandedPdfFooter(const PdfBodyStyle& bodyStyle, const QColor& brand, const QColor& onBrand,
                                   const Office& office, int pageNumber, int pageCount);
// The footer of every page: a box 82 pt high; on own stationery only the page line (bottom right, from
// two pages on), otherwise the practice footer at its bottom.
pdf::NodePtr buildBrandedPdfFooterArea(const pdf::PageContext& context, const BrandedPdfFonts& fonts,
                                       const Office& office);

// Image bytes the PDF writer embeds (PNG or JPEG as they are; a PDF's first page and other picture
// formats as PNG); none for anything else (debug line).
QCoro::Task<std::optional<QByteArray>> pdfSafeImageBytes(QByteArray bytes);
// The first page of a PDF as PNG at 150 dpi; none when it cannot be rendered (debug line).
QCoro::Task<std::optional<QByteArray>> firstPdfPageAsPng(QByteArray pdf);

// Downloads an object of a storage bucket (the backend client's storage when none is set).
using StorageDownload = std::function<QCoro::Task<QByteArray>(QString bucket, QString path)>;
// The practice logo from its public storage address, made PDF-safe; none for an address without
// ".../public/<bucket>/<path>" or on any failure (no message).
QCoro::Task<std::optional<QByteArray>> downloadPdfLogoBytes(std::optional<QString> logoUrl,
                                                            StorageDownload download = {});

namespace pdf_detail {
bool isPdf(const QByteArray& bytes);
bool isPng(const QByteArray& bytes);
bool isJpeg(const QByteArray& bytes);
// Bucket and object path after the segment "public" of a storage address.
std::optional<std::pair<QString, QString>> publicStorageObject(const QString& url);
// The download through the registered backend client.
StorageDownload registryDownload();
}  // namespace pdf_detail

}  // namespace halvex
