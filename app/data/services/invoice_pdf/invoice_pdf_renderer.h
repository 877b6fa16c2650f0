#pragma once

#include "data/services/invoice_pdf/invoice_pdf_data.h"
#include "data/services/pdf/pdf_layout.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

namespace halvex {

// The fonts of the invoice family (bundled).
struct InvoicePdfFonts {
    pdf::FontFace regular;  // Roboto Regular
    pdf::FontFace bold;     // Roboto Bold
    pdf::FontFace italic;   // Roboto Italic
    pdf::FontFace heading;  // Newsreader Medium
};

// The colours of one document, derived from the practice's brand colour.
struct InvoicePalette {
    QColor accent;            // the brand colour made readable on white
    QColor onAccent;          // black or white on the accent
    QColor accentTint;        // lightness 0.84
    QColor accentSurface;     // lightness 0.90
    QColor accentLine;        // lightness 0.76
    QColor accentLineStrong;  // lightness 0.60
    QColor ink;
    QColor inkBody;
    QColor inkMuted;
};

struct InvoicePdfOptions {
    bool hideStationery = false;       // the practice prints on its own letter paper
    bool letterWindowAddress = false;  // sent by post in a window envelope
};

// Draws the invoice, its reminder, dunning and partial-payment variants and the birthday letter. Keeps no
// state; missing texts fall back, nothing is reported.
class InvoicePdfRenderer {
public:
    QByteArray buildPdf(const InvoicePdfData& data, InvoicePdfOptions options = {}) const;
    QByteArray buildLetterPdf(const QString& letterText, bool hideStationery, const std::optional<QByteArray>& logoBytes,
                              const Office& office, const Patient& patient) const;
};

namespace invoice_pdf {

InvoicePdfFonts loadFonts();
InvoicePalette buildPalette(const std::optional<QString>& brandColor);
// The colour with its HSL lightness replaced (clamped to 0..1).
QColor withLightness(const QColor& color, double lightness);
// Lightness 0.34 for colours of a relative luminance above 0.28, else the colour itself.
QColor readableOnWhite(const QColor& color);

// Cents with two decimals and a comma, a leading "-" when negative: "1234,56", "-0,50".
QString amount(qint64 cents);
// amount + " EUR".
QString money(qint64 cents);
// En and em dashes become "-".
QString sanitize(QString text);

struct SplitCode {
    QString code;  // empty when none was split off
    QString rest;
};
// A short code before the first " – ", " — " or " - " that starts at positions 1 to 20.
SplitCode splitCode(const QString& description);

QString officeName(const Office& office);
QString officeStreetLine(const Office& office);
QString officeCityLine(const Office& office);
QString contactLine(const Office& office);
QString patientName(const std::optional<Patient>& patient, qint64 patientId, const std::optional<Prescription>& prescription);
QString patientStreetLine(const std::optional<Patient>& patient, const std::optional<Prescription>& prescription);
QString patientCityLine(const std::optional<Patient>& patient, const std::optional<Prescription>& prescription);
QString patientSalutation(const std::optional<Patient>& patient);
QString resolvePatientTitle(const std::optional<QString>& title);
// The three footer columns: title and lines (blank ones left out).
struct FooterColumn {
    QString title;
    QStringList lines;
};
std::vector<FooterColumn> footerColumns(const Office& office);
// The letter text cut at blank lines into trimmed, non-empty paragraphs.
QStringList letterParagraphs(const QString& text);

// The payment code: a QR code (error correction L) of square black modules on white, 120 × 120 pixels;
// null when the text does not fit.
QImage qrMemoryImage(const QString& payload);

}  // namespace invoice_pdf

}  // namespace halvex
