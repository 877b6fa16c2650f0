/*
 * Builds the parts that branded PDF documents of a practice share: fonts and text styles, the logo
 * row, the sender line and the footer with the practice box. Text helpers replace blank office
 * data with placeholder texts, and the brand colour gives both the fill of the box and the text
 * colour on it. The layout functions only build nodes from their arguments. Logo bytes take a
 * separate asynchronous path from a public storage URL through a download to PNG or JPEG, and end
 * as none when a step fails, in which case the logo node takes up no space.
 */
#include "data/services/pdf/branded_pdf.h"

#include "core/debug_log.h"
#include "core/errors.h"
#include "data/di/service_registry.h"
#include "data/services/backend/storage_client.h"
#include "data/services/pdf/pdf_fonts.h"
#include "data/services/pdf/pdf_raster.h"
#include "utils/brand_color_utils.h"

#include <QBuffer>
#include <QImage>
#include <QUrl>

#include <cmath>

namespace halvex {

using namespace pdf;

BrandedPdfFonts BrandedPdfFonts::load() { return {robotoRegular(), robotoBold(), montserratRegular()}; }

// The theme has no italic face of its own: italic text is set in the regular body face and so
// appears upright.
PageTheme BrandedPdfFonts::theme() const {
    return PageTheme{.base = bodyFont, .bold = bodyBoldFont, .italic = bodyFont, .fallback = {bodyFont}};
}

TextStyle BrandedPdfFonts::titleStyle() const { return TextStyle{.face = titleFont, .size = 16, .color = kPdfTextColor}; }

TextStyle BrandedPdfFonts::bodyStyle(PdfBodyStyleArgs args) const {
    return TextStyle{.face = args.bold ? bodyBoldFont : bodyFont,
                     .size = args.size,
                     .color = args.color,
                     .fallbackFamilies = {bodyFont.family}};
}

PdfBodyStyle BrandedPdfFonts::boundBodyStyle() const {
    // Captures a copy of the fonts, so the returned function stays usable after this object is
    // gone.
    return [fonts = *this](PdfBodyStyleArgs args) { return fonts.bodyStyle(args); };
}

// Blank text counts as absent, and the result is trimmed: "  " gives the fallback, " Praxis "
// gives "Praxis". The fallback itself is returned as it stands.
QString pdfFallback(const std::optional<QString>& text, const QString& fallback) {
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

namespace {

// The fallback is used only when both parts are blank. A street without a house number gives
// "Hauptstraße" alone, with no trailing space and no placeholder number mixed in.
QString joinedLine(const std::optional<QString>& a, const std::optional<QString>& b, const QString& fallback) {
    QStringList parts;
    for (const auto& part : {a, b}) {
        const QString t = part.value_or(QString()).trimmed();
        if (!t.isEmpty()) parts << t;
    }
    return parts.isEmpty() ? fallback : parts.join(u' ');
}

}  // namespace

QString pdfOfficeStreetLine(const Office& office) {
    return joinedLine(office.street, office.houseNumber, u"Musterstraße 1"_qs);
}

QString pdfOfficeCityLine(const Office& office) { return joinedLine(office.zip, office.city, u"70173 Musterstadt"_qs); }

// Each part falls back by itself, so the line keeps its three parts. An office without any data
// gives "Ihre Praxis | Musterstraße 1 | 70173 Musterstadt".
QString brandedPdfSenderLine(const Office& office) {
    return pdfFallback(office.name, u"Ihre Praxis"_qs) + u" | "_qs + pdfOfficeStreetLine(office) + u" | "_qs +
           pdfOfficeCityLine(office);
}

QColor pdfColorFromHex(const std::optional<QString>& hex, quint32 fallbackArgb) {
    return resolveBrandColor(hex, QColor::fromRgba(fallbackArgb));
}

double pdfRelativeLuminance(const QColor& color) { return brandRelativeLuminance(color); }

QColor onPdfColor(const QColor& background) { return resolveOnBrandColor(background); }

// Without an image the node is an empty space of no size, so callers can put it into a row without
// checking first.
NodePtr buildBrandedPdfLogo(const std::optional<QImage>& logo) {
    if (!logo || logo->isNull()) return space(0, 0);
    return box(image(*logo, 170, 84, Qt::AlignRight | Qt::AlignVCenter), BoxStyle{.width = 170, .height = 84});
}

// The box is 84 high even when the logo is hidden or missing, so what follows it starts at the
// same height in every case. The flexible space pushes the logo to the right edge.
NodePtr buildBrandedPdfLogoRow(bool hide, const std::optional<QImage>& logo) {
    return box(hide ? nullptr : row({flexSpace(), buildBrandedPdfLogo(logo)}),
               BoxStyle{.height = 84, .expand = true});
}

// The value takes the width left beside the label and is right-aligned in it, so the values of
// stacked lines end at the same edge. The gap below belongs to the line, so lines can be stacked
// without spacing of their own.
NodePtr buildBrandedPdfMetaLine(const QString& label, const QString& value, const PdfBodyStyle& bodyStyle) {
    const TextStyle style = bodyStyle({.size = 10.5});
    return column({row({text(label, style), space(4, 0), expanded(text(value, style, Qt::AlignRight))}, 0,
                       CrossAlign::Center),
                   vspace(2)});
}

namespace {

// One column of the practice box: the non-blank lines at 9 pt in the on-colour.
NodePtr footerLines(const QStringList& lines, const PdfBodyStyle& bodyStyle, const QColor& onBrand,
                    const std::function<QString(const QString&)>& shown) {
    // Blankness is judged on the line itself, before `shown` changes it, so a missing value takes
    // up no line whatever `shown` would make of it.
    std::vector<NodePtr> out;
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty()) out.push_back(text(shown(line), bodyStyle({.size = 9, .color = onBrand})));
    return column(std::move(out));
}

}  // namespace

NodePtr brandedPracticeBox(const PdfBodyStyle& bodyStyle, const QColor& brand, const QColor& onBrand,
                           const Office& office, const std::function<QString(const QString&)>& shown) {
    // The left column has three lines in any case, because each of them has a placeholder.
    const QStringList left{pdfFallback(office.name, u"Ihre Praxis"_qs), pdfOfficeStreetLine(office),
                           pdfOfficeCityLine(office)};
    // Contact data has no placeholder: a missing value becomes an empty string, which footerLines
    // leaves out. An office with only an e-mail address gets a right column of one line.
    const QStringList right{pdfFallback(office.phoneNumber, {}), pdfFallback(office.email, {}),
                            pdfFallback(office.website, {})};
    return box(row({expanded(footerLines(left, bodyStyle, onBrand, shown)),
                    expanded(footerLines(right, bodyStyle, onBrand, shown))}),
               BoxStyle{.expand = true, .padding = QMarginsF(16, 16, 16, 16), .fill = brand, .radius = 16});
}

// The page number appears only in documents of more than one page. The practice box shows its
// lines unchanged here, hence the function that returns its argument.
NodePtr buildBrandedPdfFooter(const PdfBodyStyle& bodyStyle, const QColor& brand, const QColor& onBrand,
                              const Office& office, int pageNumber, int pageCount) {
    std::vector<NodePtr> parts{brandedPracticeBox(bodyStyle, brand, onBrand, office, [](const QString& s) { return s; })};
    if (pageCount > 1) {
        parts.push_back(vspace(6));
        parts.push_back(text(u"Seite %1 von %2"_qs.arg(pageNumber).arg(pageCount), bodyStyle({.size = 8.5})));
    }
    return column(std::move(parts), 0, CrossAlign::Center);
}

// Both branches give a box 82 high, so the space left for the page's content does not depend on
// the kind of footer.
NodePtr buildBrandedPdfFooterArea(const PageContext& context, const BrandedPdfFonts& fonts, const Office& office) {
    const QColor brand = pdfColorFromHex(office.brandColor);
    const QColor onBrand = onPdfColor(brand);
    const PdfBodyStyle bodyStyle = fonts.boundBodyStyle();
    // With its own stationery the practice box is left out and only the page number remains, at
    // the bottom right. A single page gets an empty box, which still holds the height.
    if (office.usesOwnLetterStationery) {
        NodePtr pageLine = context.pageCount >= 2
                               ? text(u"Seite %1 von %2"_qs.arg(context.pageNumber).arg(context.pageCount),
                                      bodyStyle({.size = 8.5}))
                               : nullptr;
        return box(pageLine, BoxStyle{.height = 82, .expand = true, .align = Qt::AlignBottom | Qt::AlignRight});
    }
    return box(buildBrandedPdfFooter(bodyStyle, brand, onBrand, office, context.pageNumber, context.pageCount),
               BoxStyle{.height = 82, .expand = true, .align = Qt::AlignBottom});
}

namespace pdf_detail {

bool isPdf(const QByteArray& b) { return b.size() >= 5 && b.startsWith("%PDF-"); }
// The escape ends after 89 because P is no hexadecimal digit; a letter from A to F in that place
// would have to go into a separate literal.
bool isPng(const QByteArray& b) { return b.size() >= 8 && b.startsWith("\x89PNG"); }
bool isJpeg(const QByteArray& b) { return b.size() >= 3 && b.startsWith("\xFF\xD8\xFF"); }

// Only the path of the URL matters; host and query are not looked at. The segment after the first
// "public" is the bucket and the rest is the object's path:
// "/storage/v1/object/public/logos/12/logo.png" gives "logos" and "12/logo.png".
std::optional<std::pair<QString, QString>> publicStorageObject(const QString& url) {
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    const QUrl parsed(trimmed, QUrl::StrictMode);
    if (!parsed.isValid()) return std::nullopt;
    const QStringList segments = parsed.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    const qsizetype at = segments.indexOf(u"public"_qs);
    // "public" itself, the bucket and at least one path segment are needed, hence three. In the
    // example above, 7 segments with "public" at index 3 leave 4.
    if (at < 0 || segments.size() - at < 3) return std::nullopt;
    const QString bucket = segments[at + 1];
    const QString path = segments.mid(at + 2).join(u'/');
    if (bucket.isEmpty() || path.isEmpty()) return std::nullopt;
    return std::pair{bucket, path};
}

// The registry is asked when the download runs, not when this function is created, so the client
// has to be registered only by then. A missing client is thrown, which downloadPdfLogoBytes turns
// into none.
StorageDownload registryDownload() {
    return [](QString bucket, QString path) -> QCoro::Task<QByteArray> {
        ServiceRegistry& registry = ServiceRegistry::instance();
        if (!registry.isRegistered<BackendClient>()) throw std::runtime_error("no backend client");
        StorageClient storage(registry.get<BackendClient>());
        co_return co_await storage.download(bucket, path);
    };
}

}  // namespace pdf_detail

// Renders page index 0 only, so further pages of an attachment do not appear. A failure is logged
// and gives none instead of reaching the caller.
QCoro::Task<std::optional<QByteArray>> firstPdfPageAsPng(QByteArray pdf) {
    try {
        co_return co_await renderPdfPageAsPng(std::move(pdf), 0, 150);
    } catch (const std::exception& e) {
        debugLog(u"⚠️ PDF-Anhang konnte nicht gerendert werden: "_qs + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

// The kind is told from the leading bytes, so a wrong file extension does no harm. PNG and JPEG
// are returned as they are, a PDF becomes an image of its first page, and other formats that
// QImage can read are written anew as PNG.
QCoro::Task<std::optional<QByteArray>> pdfSafeImageBytes(QByteArray bytes) {
    using namespace pdf_detail;
    if (bytes.size() < 4) co_return std::nullopt;
    if (isPng(bytes) || isJpeg(bytes)) co_return bytes;
    if (isPdf(bytes)) co_return co_await firstPdfPageAsPng(std::move(bytes));
    try {
        const QImage decoded = QImage::fromData(bytes);
        // A null image means that no reader recognised the bytes. That is logged as information
        // only, as an attachment need not be an image.
        if (decoded.isNull()) {
            debugLog(u"ℹ️ Anhang ist kein lesbares Bild — wird ausgelassen."_qs);
            co_return std::nullopt;
        }
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!decoded.save(&buffer, "PNG")) throw FormatError(u"PNG nicht geschrieben"_qs);
        co_return png;
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Bild konnte nicht umgewandelt werden: "_qs + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

// Callers need no error handling of their own for the logo: each failure, from an unusable URL to
// a failed download, gives none.
QCoro::Task<std::optional<QByteArray>> downloadPdfLogoBytes(std::optional<QString> logoUrl, StorageDownload download) {
    try {
        const auto object = pdf_detail::publicStorageObject(logoUrl.value_or(QString()));
        if (!object) co_return std::nullopt;
        // The default is put in only after the URL has given an object, so without a usable logo
        // URL the service registry is not touched. Tests can pass a download of their own and need
        // no registered client.
        if (!download) download = pdf_detail::registryDownload();
        QByteArray bytes = co_await download(object->first, object->second);
        co_return co_await pdfSafeImageBytes(std::move(bytes));
    } catch (...) {
    }
    co_return std::nullopt;
}

}  // namespace halvex
