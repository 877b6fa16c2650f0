#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace halvex::host {

// A scanner as the operating system's scanner service lists it: the id to scan with and a name to show.
struct ScannerDeviceEntry {
    QString id;
    QString name;
};

// One scan: the page as an encoded image file, or the German message of the step that failed. Neither
// is set when the device ended without a page (a scan cancelled at the device).
struct ScanOutcome {
    QByteArray bytes;
    QString error;
};

// The operating system's document scanners. Calls take as long as the device does; the channel makes
// them one at a time on a worker thread of its own.
class DocumentScanner {
public:
    virtual ~DocumentScanner() = default;
    // In the service's order; empty when there are none or listing fails.
    virtual std::vector<ScannerDeviceEntry> listDevices() = 0;
    // The first page of the device with that id, with the device's current settings.
    virtual ScanOutcome scan(const QString& deviceId) = 0;
    // Called from another thread when the channel closes: a call still waiting ends soon.
    virtual void cancel() {}
};

}  // namespace halvex::host
