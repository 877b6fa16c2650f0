#pragma once

#include "data/entities/db/base_entity.h"

#include <QByteArray>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;

enum class PrescriptionScanStatus { recognized, failed, ocrImplausible, ocrUnsupported };

// What the on-device recognition made of an image: its status, the recognised values and the image it
// worked on (the input itself when it changed nothing).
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
    // The on-device recognition.
    virtual QCoro::Task<PrescriptionScanOutcome> scanWithOcr(QByteArray image) = 0;
};

// The AI scan over the backend's server functions; this build has no on-device recognition, so
// scanWithOcr reports ocrUnsupported.
class PrescriptionScanServiceImpl : public PrescriptionScanService {
public:
    explicit PrescriptionScanServiceImpl(BackendClient& client) : m_client(&client) {}
    QCoro::Task<std::optional<Json>> scanWithAi(QByteArray image) override;
    QCoro::Task<PrescriptionScanOutcome> scanWithOcr(QByteArray image) override;

private:
    BackendClient* m_client;
};

}  // namespace halvex
