/*
 * Sends a PDF as base64 to the backend function and returns the flattened document from its
 * answer. A failed call and an answer without a usable document both end in a log line and the
 * unchanged input, so the caller gets bytes to store either way.
 */
#include "data/services/pdf_flatten/pdf_flatten_service.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"

namespace halvex {

namespace {

// The decoded document of an answer, empty when it holds none.
QByteArray flattenedOf(const Json& answer) {
    if (!answer.is_object()) return {};
    const auto it = answer.find("pdf_base64");
    if (it == answer.end() || !it->is_string()) return {};
    const auto& text = it->get_ref<const std::string&>();
    if (text.empty()) return {};
    // Decoding stops at the first illegal character. The default would skip such characters and
    // return damaged bytes as if they were a document.
    auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(text),
                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return {};
    return *decoded;
}

}  // namespace

QCoro::Task<QByteArray> PdfFlattenService::flatten(QByteArray pdf) {
    Json answer;
    std::exception_ptr error;
    try {
        // The request holds an encoded copy, so the input is still intact when it has to be
        // returned.
        answer = co_await invokeFunction(m_client, u"flatten_pdf"_qs,
                                         Json{{"pdf_base64", pdf.toBase64().toStdString()}});
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"⚠️ flatten_pdf fehlgeschlagen: "_qs + failureMessage(error));
        co_return pdf;
    }
    QByteArray flattened = flattenedOf(answer);
    // Empty stands for each kind of unusable answer, including a document of no bytes.
    if (flattened.isEmpty()) {
        debugLog(u"⚠️ flatten_pdf: keine Antwort, Original wird hochgeladen"_qs);
        co_return pdf;
    }
    co_return flattened;
}

}  // namespace halvex
