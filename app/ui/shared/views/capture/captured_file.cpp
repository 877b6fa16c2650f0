/*
 * Turns a chosen file into image bytes for QML. upload() reads it, tells a PDF by its first bytes
 * instead of its name, and renders the first page; failures come back as an error key.
 * readUpload() wraps that task for QML.
 */
#include "ui/shared/views/capture/captured_file.h"

#include "core/debug_log.h"
#include "data/services/pdf/pdf_raster.h"

#include <QFile>
#include <QUrl>
#include <QVariantMap>

namespace halvex {

QVariant CapturedFile::read(const QString& fileUrl) {
    const QUrl url(fileUrl);
    const QString path = url.isLocalFile() ? url.toLocalFile() : fileUrl;
    QFile file(path);
    // The size is checked before reading, so an oversized file is never loaded; one of exactly
    // 26214400 bytes still passes.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxBytes) return {};
    const QByteArray bytes = file.read(kMaxBytes);
    return bytes.isEmpty() ? QVariant() : QVariant(bytes);
}

bool CapturedFile::isPdf(const QByteArray& bytes) { return bytes.size() >= 5 && bytes.startsWith("%PDF-"); }

QCoro::Task<std::optional<QByteArray>> CapturedFile::firstPageAsImage(QByteArray pdf) {
    // Exceptions from rendering end here as no page, which upload() reports as "pdf".
    try {
        QByteArray png = co_await renderPdfPageAsPng(std::move(pdf), 0, kPdfDpi);
        if (png.isEmpty()) co_return std::nullopt;
        co_return png;
    } catch (const std::exception& e) {
        debugLog(u"⚠️ PDF konnte nicht gerendert werden: "_qs + QString::fromUtf8(e.what()));
    } catch (...) {
        debugLog(u"⚠️ PDF konnte nicht gerendert werden: unbekannter Fehler"_qs);
    }
    co_return std::nullopt;
}

QCoro::Task<QVariantMap> CapturedFile::upload(QString fileUrl) {
    const QVariant read = CapturedFile().read(fileUrl);
    if (!read.isValid()) co_return QVariantMap{{u"error"_qs, u"unreadable"_qs}};
    const QByteArray bytes = read.toByteArray();
    if (!isPdf(bytes)) co_return QVariantMap{{u"bytes"_qs, bytes}};
    const std::optional<QByteArray> page = co_await firstPageAsImage(bytes);
    if (!page) co_return QVariantMap{{u"error"_qs, u"pdf"_qs}};
    co_return QVariantMap{{u"bytes"_qs, *page}};
}

QmlAnswer* CapturedFile::readUpload(const QString& fileUrl) {
    // The URL is a parameter, not a capture: the coroutine keeps its own copy, while captures
    // would vanish with the temporary lambda.
    return QmlAnswer::of([](QString url) -> QCoro::Task<QVariant> { co_return QVariant(co_await upload(url)); }(fileUrl));
}

QString CapturedFile::dataUrl(const QByteArray& bytes) {
    return u"data:image;base64,"_qs + QString::fromLatin1(bytes.toBase64());
}

}  // namespace halvex
