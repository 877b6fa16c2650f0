/*
 * Loads the thumbnail for the current address and ignores answers that arrive too late. setUrl()
 * drops the old picture at once and starts load(); several loads can overlap, and each compares
 * its own address with m_url when it finishes.
 */
#include "ui/shared/views/pdf/pdf_thumbnail_loader.h"

#include "core/owner_guard.h"
#include "data/services/pdf/stored_pdf.h"

namespace halvex {

namespace {
StorageDownload& testDownload() {
    static StorageDownload download;
    return download;
}
}  // namespace

PdfThumbnailLoader::PdfThumbnailLoader(QObject* parent) : QObject(parent) {}

// The flag is shared with the guards in load(), so a load still waiting can notice the
// destruction.
PdfThumbnailLoader::~PdfThumbnailLoader() { *m_alive = false; }

void PdfThumbnailLoader::setDownloadForTests(StorageDownload download) { testDownload() = std::move(download); }

void PdfThumbnailLoader::setUrl(const QString& url) {
    // Setting the same address again does not retry a failed load.
    if (url == m_url) return;
    m_url = url;
    Q_EMIT urlChanged();
    if (!m_image.isNull()) {
        m_image = QImage();
        Q_EMIT imageChanged();
    }
    load(url);
}

QCoro::Task<void> PdfThumbnailLoader::load(QString url) {
    const OwnerGuard alive(this, m_alive);
    const std::optional<QByteArray> png = co_await loadPdfThumbnail(url, testDownload());
    // A thumbnail that finished after its view went (or moved on) has only filled the cache.
    if (!alive || url != m_url || !png) co_return;
    m_image = QImage::fromData(*png);
    Q_EMIT imageChanged();
}

}  // namespace halvex
