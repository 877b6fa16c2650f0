#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>

#include <qcoro/qcorotask.h>

#include <memory>

class QBuffer;
class QPdfDocument;

namespace halvex {

// A PDF opened for rasterising (QtPdf). Loading waits for the document at most a few seconds; a damaged
// PDF fails with FormatError instead of hanging.
class LoadedPdf {
public:
    ~LoadedPdf();
    static QCoro::Task<std::shared_ptr<LoadedPdf>> open(QByteArray bytes);

    int pageCount() const;
    QSizeF pagePointSize(int page) const;
    // The page at the resolution on white; FormatError for a page that does not exist or renders empty.
    QImage render(int page, qreal dpi) const;
    // The page scaled to the width in pixels.
    QImage renderToWidth(int page, int widthPixels) const;

private:
    LoadedPdf();
    QByteArray m_bytes;
    std::unique_ptr<QBuffer> m_buffer;
    std::unique_ptr<QPdfDocument> m_document;
};

// One page rendered at the resolution and encoded as PNG; throws FormatError on failure.
QCoro::Task<QByteArray> renderPdfPageAsPng(QByteArray pdf, int page, qreal dpi);

}  // namespace halvex
