#include "ui/shared/views/capture/scanner_capture_model.h"

#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/di/service_registry.h"

#include <QPointer>

namespace halvex {

namespace {
ScannerService* programScanner() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    return registry.isRegistered<ScannerService>() ? &registry.get<ScannerService>() : nullptr;
}
}  // namespace

ScannerCaptureModel::ScannerCaptureModel(QObject* parent) : ScannerCaptureModel(programScanner(), parent) {}

ScannerCaptureModel::ScannerCaptureModel(ScannerService* service, QObject* parent) : QObject(parent), m_service(service) {
    loadDevices();
}

QVariantList ScannerCaptureModel::devices() const {
    QVariantList out;
    for (const ScannerDevice& d : m_devices) out << QVariantMap{{u"id"_qs, d.id}, {u"name"_qs, d.name}};
    return out;
}

void ScannerCaptureModel::select(const QString& id) {
    if (id == m_selectedDeviceId) return;
    m_selectedDeviceId = id;
    Q_EMIT changed();
}

void ScannerCaptureModel::loadDevices() {
    m_loading = true;
    m_errorText.clear();
    Q_EMIT changed();
    [](OwnerGuard<ScannerCaptureModel> self, ScannerService* service) -> QCoro::Task<void> {
        std::vector<ScannerDevice> devices;
        if (service) devices = co_await service->listDevices();
        if (!self) co_return;
        self->m_devices = std::move(devices);
        self->m_selectedDeviceId = self->m_devices.empty() ? QString() : self->m_devices.front().id;
        self->m_loading = false;
        Q_EMIT self->changed();
    }(this, m_service);
}

void ScannerCaptureModel::scan() {
    if (m_selectedDeviceId.isEmpty() || m_scanning || !m_service) return;
    m_scanning = true;
    ++m_scanNumber;
    m_errorText.clear();
    Q_EMIT changed();
    [](OwnerGuard<ScannerCaptureModel> self, ScannerService* service, QString id, int number) -> QCoro::Task<void> {
        QString error;
        std::optional<QByteArray> bytes;
        try {
            bytes = co_await service->scan(id);
            if (!bytes || bytes->isEmpty()) error = u"Es wurde kein Bild gescannt."_qs;
        } catch (const ScannerException& e) {
            error = e.message;
        } catch (const std::exception& e) {
            // Nothing above the pane would catch it: the debug log keeps it.
            debugLog(u"Scanner: unerwarteter Fehler: "_qs + QString::fromUtf8(e.what()));
        }
        if (!self) co_return;
        if (!self->m_scanning || self->m_scanNumber != number) co_return;  // cancelled
        self->m_errorText = error;
        self->m_scanning = false;
        Q_EMIT self->changed();
        if (error.isEmpty() && bytes) Q_EMIT self->captured(*bytes);
    }(this, m_service, m_selectedDeviceId, m_scanNumber);
}

void ScannerCaptureModel::cancelScan() {
    if (!m_scanning || !m_service) return;
    m_scanning = false;
    // The service lives as long as the program; the host answers the cancel at once.
    m_service->cancelScan();
    // The search waits at the host until the cancelled scan ended.
    loadDevices();
}

}  // namespace halvex
