/*
 * Holds one captured image and hands it on after its mirroring has been checked. capture stores
 * the bytes and signals at once, then starts checkAndDeliver, which awaits either the replaceable
 * check shared by all instances or the backend helper. The result replaces the stored image and
 * goes out through delivered.
 */
#include "ui/office/screens/patients/detail/patientdetail/scanner/patient_scanner_controller.h"

#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/prescription_scan/scan_image_utils.h"

#include <QPointer>

namespace halvex {

namespace {
PatientScannerController::MirrorCheck& mirrorCheck() {
    static PatientScannerController::MirrorCheck check;
    return check;
}
}  // namespace

PatientScannerController::PatientScannerController(QObject* parent) : QObject(parent) {}

void PatientScannerController::setMirrorCheck(MirrorCheck check) { mirrorCheck() = std::move(check); }

QString PatientScannerController::imageUrl() const {
    if (m_image.isEmpty()) return {};
    return u"data:image;base64,"_qs + QString::fromLatin1(m_image.toBase64());
}

void PatientScannerController::setMirroredDisplay(bool value) {
    if (value == m_mirrored) return;
    m_mirrored = value;
    Q_EMIT changed();
}

void PatientScannerController::capture(const QByteArray& bytes) {
    // One image per dialog: the tabs are gone once one was captured.
    if (analysing() || bytes.isEmpty()) return;
    // From here on analysing() is true, so a second call returns early.
    m_image = bytes;
    Q_EMIT changed();
    (void)checkAndDeliver(bytes);
}

QCoro::Task<void> PatientScannerController::checkAndDeliver(QByteArray bytes) {
    OwnerGuard<PatientScannerController> self(this);
    QByteArray checked;
    if (mirrorCheck()) {
        checked = co_await mirrorCheck()(bytes);
    } else {
        auto& registry = ServiceRegistry::instance();
        BackendClient* client = registry.isRegistered<BackendClient>() ? &registry.get<BackendClient>() : nullptr;
        checked = (co_await ScanOrientationHelper::correctMirroring(client, bytes)).image;
    }
    // The await can outlast this object, so no member may be touched before this test.
    if (!self) co_return;
    // An empty result counts as a failed check; the capture itself is then delivered.
    if (checked.isEmpty()) checked = bytes;
    if (checked != m_image) {
        m_image = checked;
        Q_EMIT changed();
    }
    Q_EMIT delivered(checked);
}

}  // namespace halvex
