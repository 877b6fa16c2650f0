#pragma once

#include "document_scanner.h"

#include <QString>

#include <atomic>
#include <chrono>

namespace halvex::host {

// The scanners of SANE (its configuration as SANE finds it, SANE_CONFIG_DIR included). Every call runs
// SANE in a helper process of its own (halvex-sane, beside the program), which opens SANE, does the one
// job and answers on a pipe, reporting each step of a scan. A backend can block in any of its calls or
// break its whole process (a reader thread ended inside the allocator): the caller waits only as long as
// the timeouts allow. A scan without progress (bytes read) for the stall time, or still running at the
// scan limit, is cancelled at the device (SIGTERM); when no page or message follows within the grace time,
// the helper is killed and the call answers "Der Scanner antwortet nicht.". A helper that dies or answers
// what it may not is a failed call, and cancel() kills a running helper at once. A scan cancelled through
// its ScanCancel answers no page at once; its helper cancels at the device within the grace time. After its answer a helper closes SANE within the grace time or
// is killed; the next call starts once the helpers before it ended.
class SaneScanner : public DocumentScanner {
public:
    struct Timeouts {
        // Listing the devices, in all.
        std::chrono::milliseconds list{30000};
        // A scan without any progress (the start, a frame, the bytes read): a flatbed's lamp warms up first.
        std::chrono::milliseconds stall{120000};
        // A scan in all, however it progresses: a backend may deliver a trickle forever.
        std::chrono::milliseconds scan{600000};
        // After the cancellation: how long the answer may still take; and how long a new call waits for
        // the previous helper to end.
        std::chrono::milliseconds grace{3000};
    };

    SaneScanner();
    explicit SaneScanner(Timeouts timeouts);
    // With the helper executable at `helper`.
    SaneScanner(Timeouts timeouts, QString helper);
    ~SaneScanner() override;
    SaneScanner(const SaneScanner&) = delete;
    SaneScanner& operator=(const SaneScanner&) = delete;

    // The helper that scanners made without one run: beside the program, unless set (the tests run the
    // build's own).
    static QString defaultHelper();
    static void setDefaultHelper(const QString& path);

    // Local devices only: SANE's network backend would wait on hosts that are gone.
    std::vector<ScannerDeviceEntry> listDevices() override;
    // The first page, assembled from SANE's frames (grey, colour, lineart, one frame per colour) and
    // encoded as one JPEG of the page's size.
    ScanOutcome scan(const QString& deviceId, ScanCancel& cancel) override;
    // Ends a running call at once and every later one (the program closes).
    void cancel() override;

private:
    Timeouts m_timeouts;
    QString m_helper;
    std::atomic<bool> m_closing = false;
    int m_wake[2] = {-1, -1};  // readable once cancel() was called
};

}  // namespace halvex::host
