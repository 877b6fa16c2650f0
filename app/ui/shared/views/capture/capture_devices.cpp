/*
 * Tells whether a camera is present: the fixed answer if one is set, else a new query of Qt's
 * video inputs on each call.
 */
#include "ui/shared/views/capture/capture_devices.h"

#include <QCameraDevice>
#include <QMediaDevices>

namespace halvex {

namespace {
std::optional<bool>& fixedAnswer() {
    static std::optional<bool> answer;
    return answer;
}
}  // namespace

bool CaptureDevices::hasCamera() const {
    // Tests the optional, not its value, so a fixed false counts too.
    if (fixedAnswer()) return *fixedAnswer();
    return !QMediaDevices::videoInputs().isEmpty();
}

void CaptureDevices::setCameraPresent(std::optional<bool> present) { fixedAnswer() = present; }

}  // namespace halvex
