/*
 * Turns the host's answers on the scanner channel into C++ values. A caller picks an id from
 * listDevices, passes it to scan and may call cancelScan meanwhile; the calls share only the
 * messenger pointer, and without one they return at once with nothing done. A failed listing or
 * cancel is logged, while a failed scan is thrown so that its text can reach the user.
 */
#include "data/services/scanner/scanner_service.h"

#include "core/debug_log.h"
#include "core/host_messenger.h"

namespace halvex {

ScannerDevice ScannerDevice::fromMap(const QVariantMap& entry) {
    const QString id = entry.value(u"id"_qs).toString();
    const QString name = entry.value(u"name"_qs).toString().trimmed();
    // A name of two blanks trims to empty, so the id "s1" is then shown as "s1".
    return {id, name.isEmpty() ? id : name};
}

QCoro::Task<std::vector<ScannerDevice>> ScannerService::listDevices() {
    std::vector<ScannerDevice> out;
    if (!m_messenger) co_return out;
    const MethodAnswer answer = co_await m_messenger->invokeMethod(kScannerChannel, u"listDevices"_qs, QVariant());
    if (answer.kind == MethodAnswer::Kind::Error) {
        debugLog(u"❌ ScannerService.listDevices failed: %1: %2"_qs.arg(answer.code, answer.message));
        co_return out;
    }
    if (answer.kind != MethodAnswer::Kind::Success) co_return out;
    // Entries that are not maps are skipped: a map, a string and a map give two devices.
    for (const QVariant& entry : answer.value.toList())
        if (entry.typeId() == QMetaType::QVariantMap) out.push_back(ScannerDevice::fromMap(entry.toMap()));
    co_return out;
}

QCoro::Task<std::optional<QByteArray>> ScannerService::scan(QString deviceId) {
    if (!m_messenger) co_return std::nullopt;
    const MethodAnswer answer =
        co_await m_messenger->invokeMethod(kScannerChannel, u"scan"_qs, QVariantMap{{u"deviceId"_qs, deviceId}});
    switch (answer.kind) {
    // A host without this method counts as no page, not as a failure.
    case MethodAnswer::Kind::NotImplemented:
        co_return std::nullopt;
    case MethodAnswer::Kind::Error: {
        const QString message = answer.message.trimmed();
        throw ScannerException(message.isEmpty() ? u"Scan fehlgeschlagen."_qs : message);
    }
    case MethodAnswer::Kind::Success:
        break;
    }
    // A success that carries no byte array also counts as no page.
    if (answer.value.typeId() != QMetaType::QByteArray) co_return std::nullopt;
    co_return answer.value.toByteArray();
}

QCoro::Task<void> ScannerService::cancelScan() {
    if (!m_messenger) co_return;
    const MethodAnswer answer = co_await m_messenger->invokeMethod(kScannerChannel, u"cancelScan"_qs, QVariant());
    if (answer.kind == MethodAnswer::Kind::Error)
        debugLog(u"❌ ScannerService.cancelScan failed: %1: %2"_qs.arg(answer.code, answer.message));
}

}  // namespace halvex
