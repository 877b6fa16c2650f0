/*
 * Encodes an image on a worker, sends it to a backend function and returns the data object of the
 * answer. An undecodable image, a missing client, a failed call and an answer of the wrong shape
 * all end in nullopt, so the caller cannot tell them apart.
 */
#include "ui/office/screens/patients/detail/patientdetail/scanner/patient_scanner_helper.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"
#include "data/services/prescription_scan/scan_image_utils.h"
#include "data/services/universal/async_support.h"

namespace halvex {

QCoro::Task<std::optional<Json>> PatientScannerHelper::scanPatientId(QByteArray image) {
    debugLog(u"Start scanning patient ID/business card: "_qs + QString::number(image.size()));
    // A camera photo is decoded, scaled and encoded on a worker, so the analysing view keeps moving; the
    // client is taken before, as the helper may be gone by then.
    BackendClient* const client = m_client;
    QByteArray encoded;
    try {
        // The lambda holds its own copy of the image, as it runs on another thread.
        encoded = co_await onWorker([image] { return ScanImageUtils::compressToBase64(image, 90); });
    } catch (const ImageDecodeError&) {
        debugLog(u"gemini_scan skipped: the image does not decode"_qs);
        co_return std::nullopt;
    }
    if (!client) co_return std::nullopt;
    Json answer;
    try {
        answer = co_await invokeFunction(*client, u"gemini_scan"_qs,
                                         Json{{"type", "patient_id"}, {"image_base64", encoded.toStdString()}});
    } catch (const BackendException& e) {
        // A positive status is logged with its code; otherwise only the message is logged.
        if (e.status > 0)
            debugLog(u"gemini_scan failed: "_qs + statusAndCode(e));
        else
            debugLog(u"Error invoking gemini_scan: "_qs + e.message);
        co_return std::nullopt;
    } catch (const std::exception& e) {
        debugLog(u"Error invoking gemini_scan: "_qs + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    // The type of data is checked too, so callers always get an object, never null or a list.
    if (!answer.is_object() || !answer.contains("data") || !answer["data"].is_object()) co_return std::nullopt;
    co_return Json(answer["data"]);
}

}  // namespace halvex
