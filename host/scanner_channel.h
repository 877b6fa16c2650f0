#pragma once

#include "channel_frame.h"
#include "document_scanner.h"

#include <memory>

namespace halvex::host {

inline const QString kScannerChannel = QStringLiteral("de.halvex.praxis/scanner");

// The channel "de.halvex.praxis/scanner": "listDevices" answers [{id, name}, …]; "scan" with {deviceId}
// answers the page's bytes, null when the device delivered none, or the error "device_not_found" (no
// id) or "scan_failed" with the scanner's message; "cancelScan" ends the scans asked before it, which then
// answer null. The device calls run one at a time on the channel's
// own worker thread and are answered on the thread that created the channel (the GUI thread); the
// scanner bounds how long a call may take, and a call still running when the channel goes is cancelled.
std::unique_ptr<MethodChannel> scannerChannel(std::shared_ptr<DocumentScanner> scanner);

}  // namespace halvex::host
