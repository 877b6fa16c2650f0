#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace halvex {

// The system's keep-the-screen-on request.
class ScreenAwakePlatform {
public:
    virtual ~ScreenAwakePlatform() = default;
    // Asks the system to keep the screen on; the cookie that releases the request, none when the
    // system offers no such service.
    virtual QCoro::Task<std::optional<quint32>> inhibit(QString application, QString reason) = 0;
    virtual QCoro::Task<void> release(quint32 cookie) = 0;
};

// The platform's implementation (on Linux the desktop's screen saver on the session bus).
std::unique_ptr<ScreenAwakePlatform> createScreenAwakePlatform();

}  // namespace halvex
