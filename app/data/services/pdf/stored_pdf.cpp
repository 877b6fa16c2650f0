/*
 * Downloads PDFs named by a storage address and turns their first pages into cached thumbnails.
 * The download splits the address into bucket and path; the strict variant on top of it throws for
 * a foreign address or bytes that are no PDF, while the thumbnail path answers any failure with
 * none. Finished thumbnails go into one cache for the whole process.
 */
#include "data/services/pdf/stored_pdf.h"

#include "data/services/pdf/pdf_raster.h"
#include "data/services/storage_files/storage_files.h"
#include "utils/pdf_print_utils.h"

#include <stdexcept>

namespace halvex {

QCoro::Task<std::optional<QByteArray>> downloadStoredPdfBytes(QString url, StorageDownload download) {
    const auto ref = parseStorageUrl(url);
    if (!ref || ref->objectPath.isEmpty()) co_return std::nullopt;
    // Without a download function from the caller the registered one is used; tests pass their
    // own.
    if (!download) download = pdf_detail::registryDownload();
    co_return co_await download(ref->bucket, ref->objectPath);
}

QCoro::Task<QByteArray> fetchStoredPdfBytes(QString url, StorageDownload download) {
    // The address is copied into the call, not moved, because the error message below still needs
    // it.
    const std::optional<QByteArray> bytes = co_await downloadStoredPdfBytes(url, std::move(download));
    if (!bytes) throw std::runtime_error((u"Could not parse Supabase storage URL: "_qs + url).toStdString());
    co_return requirePdfBytes(*bytes);
}

PdfThumbnailCache& PdfThumbnailCache::shared() {
    static PdfThumbnailCache cache;
    return cache;
}

std::optional<QByteArray> PdfThumbnailCache::find(const QString& url) const {
    const auto it = m_entries.find(url);
    if (it == m_entries.end()) return std::nullopt;
    return it->second;
}

void PdfThumbnailCache::insert(const QString& url, QByteArray png) {
    // The map and the queue hold the same addresses. Replacing a known one leaves its place in the
    // queue unchanged and pushes nothing out.
    if (m_entries.find(url) == m_entries.end()) {
        if (m_entries.size() >= kCapacity) {
            // The map entry goes first, since front() refers to the address inside the queue and
            // is gone after the pop.
            m_entries.erase(m_order.front());
            m_order.pop_front();
        }
        m_order.push_back(url);
    }
    m_entries[url] = std::move(png);
}

void PdfThumbnailCache::clear() {
    m_entries.clear();
    m_order.clear();
}

QCoro::Task<std::optional<QByteArray>> loadPdfThumbnail(QString url, StorageDownload download) {
    if (auto cached = PdfThumbnailCache::shared().find(url)) co_return cached;
    try {
        const std::optional<QByteArray> pdf = co_await downloadStoredPdfBytes(url, std::move(download));
        if (!pdf) co_return std::nullopt;
        QByteArray png = co_await renderPdfPageAsPng(*pdf, 0, 54);
        // Only reached on success, so failures are not remembered. Two requests for one address
        // may both miss the cache and download; the later insert just replaces the earlier image.
        PdfThumbnailCache::shared().insert(url, png);
        co_return png;
    } catch (...) {
    }
    co_return std::nullopt;
}

}  // namespace halvex
