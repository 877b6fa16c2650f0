#pragma once

#include "document_scanner.h"

#include <chrono>
#include <memory>
#include <mutex>

namespace halvex::host {

struct SaneCall;

// The scanners of SANE (its configuration as SANE finds it, SANE_CONFIG_DIR included). Every call opens
// SANE on a thread of its own and closes it again there; the library itself is opened by the first call.
// A backend can block in any of its calls (a device that stops answering, a reader thread that never
// ends): the caller waits only as long as the timeouts allow, then cancels the scan at the device and
// answers "Der Scanner antwortet nicht."; a session still stuck is left to its thread, and the next call
// opens SANE anew. The answer is handed over as soon as it is known, before SANE is closed.
class SaneScanner : public DocumentScanner {
public:
    // The raw frames of one page that a scan holds at most (a colour A4 page at 600 dpi is about 100 MB).
    static constexpr qint64 kMaxRawBytes = 512LL * 1024 * 1024;

    struct Timeouts {
        // Listing the devices, in all.
        std::chrono::milliseconds list{30000};
        // A scan without any progress (the start, a frame, the bytes read): a flatbed's lamp warms up first.
        std::chrono::milliseconds stall{120000};
        // After the cancellation: how long the answer may still take; and how long a new call waits for
        // the previous one to close SANE.
        std::chrono::milliseconds grace{3000};
    };

    SaneScanner();
    explicit SaneScanner(Timeouts timeouts);
    ~SaneScanner() override;

    // Local devices only: SANE's network backend would wait on hosts that are gone.
    std::vector<ScannerDeviceEntry> listDevices() override;
    // The first page, assembled from SANE's frames (grey, colour, lineart, one frame per colour) and
    // encoded as one JPEG of the page's size.
    ScanOutcome scan(const QString& deviceId) override;
    // Ends the wait of a running call at once (the program closes).
    void cancel() override;

private:
    // Starts `call` on its thread after the previous call of the process closed SANE (or its grace ran out):
    // SANE is one library for the whole process.
    void begin(const std::shared_ptr<SaneCall>& call);

    Timeouts m_timeouts;
    std::mutex m_mutex;                    // guards what follows (cancel() comes from another thread)
    std::shared_ptr<SaneCall> m_running;
    bool m_closing = false;
};

}  // namespace halvex::host
