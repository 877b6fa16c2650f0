#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <mutex>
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

// Ends one scan from another thread. A scan whose cancel came before it started does not start.
class ScanCancel {
public:
    void cancel() {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        if (m_wake) m_wake();
    }
    bool cancelled() const {
        std::lock_guard lock(m_mutex);
        return m_cancelled;
    }
    // `wake` runs when the cancel comes, at once when it came already; an empty one unsets it.
    void onCancel(std::function<void()> wake) {
        std::lock_guard lock(m_mutex);
        m_wake = std::move(wake);
        if (m_cancelled && m_wake) m_wake();
    }

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    std::function<void()> m_wake;
};

// The operating system's document scanners. Calls take as long as the device does; the channel makes
// them one at a time on a worker thread of its own.
class DocumentScanner {
public:
    virtual ~DocumentScanner() = default;
    // In the service's order; empty when there are none or listing fails.
    virtual std::vector<ScannerDeviceEntry> listDevices() = 0;
    // The first page of the device with that id, with the device's current settings. Cancelled through
    // `cancel`, it ends soon without a page and without an error.
    virtual ScanOutcome scan(const QString& deviceId, ScanCancel& cancel) = 0;
    // Called from another thread when the channel closes: a call still waiting ends soon.
    virtual void cancel() {}
};

}  // namespace halvex::host
