/*
 * Opens PDF bytes with QtPdf and turns pages into images on a white ground. Opening is
 * asynchronous and hands out an object only once the document is ready and has a page; rendering
 * after that is synchronous. The resolution is converted to a width in pixels, and the height
 * follows from the page's proportions. The PNG function runs the whole path for a single page.
 */
#include "data/services/pdf/pdf_raster.h"

#include "core/errors.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>

#include <qcoro/qcorosignal.h>

#include <chrono>

namespace halvex {

namespace {
// Limits each wait for a status change, not the sum of them.
constexpr std::chrono::milliseconds kLoadTimeout{8000};
}

// Defined here because the header only forward-declares QBuffer and QPdfDocument, and the unique
// pointers need the complete types to delete them.
LoadedPdf::LoadedPdf() = default;
LoadedPdf::~LoadedPdf() = default;

QCoro::Task<std::shared_ptr<LoadedPdf>> LoadedPdf::open(QByteArray bytes) {
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<LoadedPdf> pdf(new LoadedPdf);
    pdf->m_bytes = std::move(bytes);
    // The buffer reads the member's bytes in place and the document reads from the buffer. The
    // members are declared in that order, so the document is destroyed first and the bytes last.
    pdf->m_buffer = std::make_unique<QBuffer>(&pdf->m_bytes);
    pdf->m_buffer->open(QIODevice::ReadOnly);
    pdf->m_document = std::make_unique<QPdfDocument>();
    QPdfDocument* doc = pdf->m_document.get();
    doc->load(pdf->m_buffer.get());
    // The status is tested before waiting: a load that has already finished skips the loop and
    // does not wait for a signal that has passed.
    while (doc->status() == QPdfDocument::Status::Loading || doc->status() == QPdfDocument::Status::Null) {
        const auto changed = co_await qCoro(doc, &QPdfDocument::statusChanged, kLoadTimeout);
        if (!changed) throw FormatError(u"PDF lädt nicht"_qs);
    }
    // A document without pages is refused too, so page 0 exists in each one handed out.
    if (doc->status() != QPdfDocument::Status::Ready || doc->pageCount() <= 0)
        throw FormatError(u"PDF nicht lesbar (%1)"_qs.arg(int(doc->error())));
    co_return pdf;
}

int LoadedPdf::pageCount() const { return m_document->pageCount(); }

QSizeF LoadedPdf::pagePointSize(int page) const { return m_document->pagePointSize(page); }

QImage LoadedPdf::renderToWidth(int page, int widthPixels) const {
    if (page < 0 || page >= pageCount()) throw FormatError(u"PDF hat keine Seite %1"_qs.arg(page + 1));
    const QSizeF points = pagePointSize(page);
    // Also keeps the division by the page width below from dividing by zero.
    if (points.isEmpty() || widthPixels <= 0) throw FormatError(u"PDF-Seite ohne Größe"_qs);
    // A page of 595 x 842 points at 446 pixels wide becomes 842 * 446 / 595 = 631 high. A very
    // flat page still gets one row of pixels.
    const QSize size(widthPixels, std::max(1, qRound(points.height() * widthPixels / points.width())));
    QImage rendered = m_document->render(page, size);
    if (rendered.isNull()) throw FormatError(u"PDF-Seite nicht gerendert"_qs);
    // Drawing over a white image fills whatever the rendered page leaves transparent; otherwise
    // the paper would be see-through in a PNG.
    QImage out(rendered.size(), QImage::Format_ARGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, rendered);
    p.end();
    return out;
}

QImage LoadedPdf::render(int page, qreal dpi) const {
    if (page < 0 || page >= pageCount()) throw FormatError(u"PDF hat keine Seite %1"_qs.arg(page + 1));
    // A point is 1/72 inch, so a width of 595 points at 54 dpi gives 446 pixels. The page is
    // checked first because its size is needed here.
    return renderToWidth(page, std::max(1, qRound(pagePointSize(page).width() * dpi / 72.0)));
}

QCoro::Task<QByteArray> renderPdfPageAsPng(QByteArray pdf, int page, qreal dpi) {
    const std::shared_ptr<LoadedPdf> loaded = co_await LoadedPdf::open(std::move(pdf));
    const QImage image = loaded->render(page, dpi);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw FormatError(u"PNG nicht geschrieben"_qs);
    co_return png;
}

}  // namespace halvex
