#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace halvex {

class HostMessenger;

inline const QString kScannerChannel = QStringLiteral("de.halvex.praxis/scanner");

// A scanner the host lists: `id` goes back to the host unchanged, `name` is what the user sees.
struct ScannerDevice {
    QString id;
    QString name;

    // From an entry of the host's list: the name trimmed, the id when it is missing or blank.
    static ScannerDevice fromMap(const QVariantMap& entry);
    friend bool operator==(const ScannerDevice&, const ScannerDevice&) = default;
};

// The host reported a failed scan; `message` is its German text (never empty).
class ScannerException : public std::runtime_error {
public:
    explicit ScannerException(QString message) : std::runtime_error(message.toStdString()), message(std::move(message)) {}
    QString message;
};

// The host's document scanners, over its channel "de.halvex.praxis/scanner". Holds no state.
class ScannerService {
public:
    explicit ScannerService(HostMessenger* messenger) : m_messenger(messenger) {}
    virtual ~ScannerService() = default;

    // In the host's order; empty when the host has no scanner channel or its listing failed.
    virtual QCoro::Task<std::vector<ScannerDevice>> listDevices();
    // The host's image file of one page, unchanged; none when the host delivered nothing or has no
    // scanner channel. Throws ScannerException when the host reports a failure.
    virtual QCoro::Task<std::optional<QByteArray>> scan(QString deviceId);
    // Ends the scans asked before it; each then answers none. Nothing when the host cannot cancel.
    virtual QCoro::Task<void> cancelScan();

private:
    HostMessenger* m_messenger;
};

}  // namespace halvex
