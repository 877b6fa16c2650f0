#pragma once

#include "document_scanner.h"

namespace halvex::host {

// The scanners of SANE (its configuration as SANE finds it, SANE_CONFIG_DIR included). Every call opens
// SANE and closes it again before it returns; the library itself is opened by the first call.
class SaneScanner : public DocumentScanner {
public:
    // The raw frames of one page that a scan holds at most (a colour A4 page at 600 dpi is about 100 MB).
    static constexpr qint64 kMaxRawBytes = 512LL * 1024 * 1024;

    // Local devices only: SANE's network backend would wait on hosts that are gone.
    std::vector<ScannerDeviceEntry> listDevices() override;
    // The first page, assembled from SANE's frames (grey, colour, lineart, one frame per colour) and
    // encoded as one JPEG of the page's size.
    ScanOutcome scan(const QString& deviceId) override;
};

}  // namespace halvex::host
