#pragma once

#include "data/entities/db/base_entity.h"
#include "data/services/prescription_scan/prescription_ocr_parser.h"

#include <QByteArray>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;
class TextRecognitionService;

enum class PrescriptionScanStatus { recognized, failed, ocrImplausible, ocrUnsupported };

// What the on-device recognition made of an image: its status, the recognised values (with recognized
// only) and the image they refer to: the shrunk JPEG or its mirror image, the input itself when it does
// not decode.
struct PrescriptionScanOutcome {
    PrescriptionScanStatus status = PrescriptionScanStatus::failed;
    std::optional<Json> data;
    QByteArray image;
};

// Reads a photographed or scanned prescription into a map of recognised values (keys as the prefill
// of the prescription form reads them).
class PrescriptionScanService {
public:
    virtual ~PrescriptionScanService() = default;
    // Corrects a mirrored image, sends it to the backend's AI scan and gives the recognised map, with
    // "_scan_image_bytes" (binary) holding the corrected image when it was flipped; none on any failure.
    virtual QCoro::Task<std::optional<Json>> scanWithAi(QByteArray image) = 0;
    // The on-device recognition: the image shrunk, recognised and parsed, and once more mirrored when the
    // parse does not look like a prescription. Never throws.
    virtual QCoro::Task<PrescriptionScanOutcome> scanWithOcr(QByteArray image) = 0;
};

// The AI scan over the backend's server functions and the on-device one over the host's text
// recognition (without one, every on-device scan is ocrUnsupported).
class PrescriptionScanServiceImpl : public PrescriptionScanService {
public:
    explicit PrescriptionScanServiceImpl(BackendClient& client, TextRecognitionService* recognizer = nullptr,
                                         PrescriptionOcrParser parser = PrescriptionOcrParser())
        : m_client(&client), m_recognizer(recognizer), m_parser(std::move(parser)) {}
    QCoro::Task<std::optional<Json>> scanWithAi(QByteArray image) override;
    QCoro::Task<PrescriptionScanOutcome> scanWithOcr(QByteArray image) override;

private:
    struct OcrAttempt {
        std::optional<PrescriptionOcrParseResult> result;  // none: recognition is not available
    };
    // One recognition and parse; none when it failed.
    QCoro::Task<std::optional<OcrAttempt>> attempt(QByteArray image);

    BackendClient* m_client;
    TextRecognitionService* m_recognizer;
    PrescriptionOcrParser m_parser;
};

}  // namespace halvex
