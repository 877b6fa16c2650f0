/*
 * Checks bytes for a PDF header and passes them to the registered DocumentOutput, with printing
 * first and sharing as the fallback.
 */
#include "utils/pdf_print_utils.h"

#include "core/debug_log.h"
#include "core/errors.h"
#include "utils/document_file_name.h"
#include "utils/document_output.h"

namespace halvex {

bool looksLikePdf(const QByteArray& bytes) {
    if (bytes.size() < 8) return false;
    // Capped at the actual size, because first() must not reach past the end.
    const qsizetype window = std::min<qsizetype>(bytes.size(), 1024);
    const qsizetype at = QByteArrayView(bytes).first(window).indexOf("%PDF-");
    return at >= 0 && at + 5 <= window;
}

QByteArray requirePdfBytes(const QByteArray& bytes) {
    if (!looksLikePdf(bytes)) throw FormatError(u"Das Dokument ist kein gültiges PDF."_qs);
    return bytes;
}

QCoro::Task<bool> printOrSharePdf(QByteArray bytes, QString documentName) {
    if (!looksLikePdf(bytes)) co_return false;
    // Held for the whole coroutine, so both steps use the same output even if another is
    // registered while the dialog is open.
    const std::shared_ptr<DocumentOutput> output = DocumentOutput::shared();
    // A flag carries the failure out of the handler, because co_await is not allowed inside a
    // catch block.
    bool printed = false;
    try {
        co_await output->print(bytes, documentName);
        printed = true;
    } catch (const std::exception& e) {
        debugLog(u"ℹ️ Druckdialog nicht verfügbar, Dokument wird geteilt: "_qs + QString::fromUtf8(e.what()));
    }
    if (!printed) co_await output->share(bytes, documentFileName(documentName));
    co_return true;
}

}  // namespace halvex
