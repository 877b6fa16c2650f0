#pragma once

#include "data/services/pdf/branded_pdf.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <deque>
#include <map>
#include <optional>

namespace halvex {

// The bytes of a PDF kept in storage, named by its storage address (".../object/<access>/<bucket>/<path>"),
// deciphered where it is stored enciphered. An address of another form fails with "Could not parse
// Supabase storage URL: " and the address; bytes that are not a PDF with FormatError.
QCoro::Task<QByteArray> fetchStoredPdfBytes(QString url, StorageDownload download = {});
// The same download without the PDF test; none for an address of another form.
QCoro::Task<std::optional<QByteArray>> downloadStoredPdfBytes(QString url, StorageDownload download = {});

// The first pages of stored PDFs as PNG, for the whole run: at most 80 addresses, the first added
// leaves first.
class PdfThumbnailCache {
public:
    static constexpr std::size_t kCapacity = 80;
    static PdfThumbnailCache& shared();

    std::optional<QByteArray> find(const QString& url) const;
    void insert(const QString& url, QByteArray png);
    std::size_t size() const { return m_entries.size(); }
    void clear();

private:
    std::map<QString, QByteArray> m_entries;
    std::deque<QString> m_order;
};

// The thumbnail of a stored PDF: from the cache, or downloaded, its first page rendered at 54 dpi and
// cached; none on any failure (the next request tries again).
QCoro::Task<std::optional<QByteArray>> loadPdfThumbnail(QString url, StorageDownload download = {});

}  // namespace halvex
