/*
 * Turns a photographed prescription into a map of fields, either through the backend's AI function
 * or through text recognition on the device. The AI path corrects mirroring first and then sends a
 * compressed copy. The on-device path shrinks the image once, hands that copy to one attempt and
 * tries its mirror image only when the first attempt brings no plausible parse. Image decoding and
 * encoding run on a worker, and each path reports its values together with the orientation they
 * were read from.
 */
#include "data/services/prescription_scan/prescription_scan_service.h"
#include "data/services/prescription_scan/scan_image_utils.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"
#include "data/services/text_recognition/text_recognition_service.h"
#include "data/services/universal/async_support.h"

namespace halvex {

// The mirror check comes first, so that the AI reads the corrected orientation. The corrected
// image keeps its full size for the caller; only a copy with sides of at most 1600 pixels goes to
// the backend.
QCoro::Task<std::optional<Json>> PrescriptionScanServiceImpl::scanWithAi(QByteArray image) {
    const MirrorCorrection corrected = co_await ScanOrientationHelper::correctMirroring(m_client, image);
    debugLog(u"Start scanning prescription: "_qs + QString::number(corrected.image.size()));
    // Stays empty when the image does not decode, which the check after the try block turns into
    // an empty answer instead of an exception.
    std::optional<QByteArray> encoded;
    try {
        const QByteArray bytes = corrected.image;
        encoded = co_await onWorker([bytes] { return ScanImageUtils::compressToBase64(bytes, 90); });
    } catch (const ImageDecodeError& e) {
        debugLog(u"Error invoking gemini_scan: "_qs + QString::fromUtf8(e.what()));
    }
    if (!encoded || !m_client) co_return std::nullopt;
    debugLog(u"Compressed size "_qs + QString::number(encoded->size()));
    Json answer;
    try {
        answer = co_await invokeFunction(*m_client, u"gemini_scan"_qs,
                                         Json{{"type", "prescription"}, {"image_base64", encoded->toStdString()}});
    } catch (const BackendException& e) {
        debugLog(e.status > 0 ? u"gemini_scan failed: "_qs + statusAndCode(e) : u"Error invoking gemini_scan: "_qs + e.message);
        co_return std::nullopt;
    } catch (const std::exception& e) {
        debugLog(u"Error invoking gemini_scan: "_qs + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
    if (!answer.is_object() || !answer.contains("data") || !answer["data"].is_object()) co_return std::nullopt;
    Json data = answer["data"];
    // Without a flip the caller's own bytes already match the fields, so the image is handed back
    // only after one.
    if (corrected.changed)
        data["_scan_image_bytes"] = Json::binary(std::vector<std::uint8_t>(corrected.image.begin(), corrected.image.end()));
    co_return data;
}

// Two layers of optional keep two outcomes apart. An outer none means that recognition or parsing
// threw; an OcrAttempt without a result means that there is no recogniser or that it gave no
// answer. The first ends a scan, the second still lets the mirror image be tried.
QCoro::Task<std::optional<PrescriptionScanServiceImpl::OcrAttempt>> PrescriptionScanServiceImpl::attempt(QByteArray image) {
    if (!m_recognizer) co_return OcrAttempt{};
    try {
        const std::optional<OcrResult> recognition = co_await m_recognizer->recognize(image);
        if (!recognition) co_return OcrAttempt{};
        PrescriptionOcrParseResult result = m_parser.parse(*recognition);
        // Keys, counts and the score only: the lines and values are health data.
        debugLog(u"OCR: score %1, plausible %2, keywords %3"_qs.arg(result.score)
                     .arg(result.plausible ? u"true"_qs : u"false"_qs)
                     .arg(result.keywords.size()));
        co_return OcrAttempt{.result = std::move(result)};
    } catch (const TextRecognitionException& e) {
        debugLog(u"OCR failed: "_qs + e.message);
    } catch (const std::exception& e) {
        debugLog(u"OCR failed: "_qs + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<PrescriptionScanOutcome> PrescriptionScanServiceImpl::scanWithOcr(QByteArray image) {
    QByteArray shrunk;
    try {
        shrunk = co_await onWorker([image] { return ScanImageUtils::compress(image, 2000, 90); });
    } catch (const ImageDecodeError&) {
        debugLog(u"OCR: image not decodable"_qs);
        co_return PrescriptionScanOutcome{.status = PrescriptionScanStatus::failed, .image = image};
    }
    const std::optional<OcrAttempt> first = co_await attempt(shrunk);
    // Only an error on the first attempt makes the scan fail. The same error on the mirror image
    // below counts as an attempt without a result.
    if (!first) co_return PrescriptionScanOutcome{.status = PrescriptionScanStatus::failed, .image = shrunk};
    if (first->result && first->result->plausible)
        co_return PrescriptionScanOutcome{.status = PrescriptionScanStatus::recognized, .data = first->result->fields, .image = shrunk};

    // The shrunk copy is flipped, not the input, so the image returned after a win is exactly the
    // one that was recognised.
    const QByteArray mirrored = co_await onWorker([shrunk] { return ScanImageUtils::flipHorizontal(shrunk); });
    const std::optional<OcrAttempt> second = co_await attempt(mirrored);
    // -1 ranks a missing result below a score of 0: after an unavailable first attempt, a
    // plausible mirror with score 24 wins as 24 > -1. On equal scores the mirror loses.
    const int firstScore = first->result ? first->result->score : -1;
    const int secondScore = second && second->result ? second->result->score : -1;
    if (second && second->result && second->result->plausible && secondScore > firstScore) {
        debugLog(u"OCR: mirrored image wins (%1 > %2)"_qs.arg(secondScore).arg(firstScore));
        co_return PrescriptionScanOutcome{.status = PrescriptionScanStatus::recognized, .data = second->result->fields, .image = mirrored};
    }
    // One parse in either orientation is enough for ocrImplausible; ocrUnsupported is left for
    // scans in which neither attempt produced a result.
    const bool ran = first->result || (second && second->result);
    co_return PrescriptionScanOutcome{.status = ran ? PrescriptionScanStatus::ocrImplausible : PrescriptionScanStatus::ocrUnsupported,
                                      .image = shrunk};
}

}  // namespace halvex
