/*
 * Asks the desktop over D-Bus to keep the screen on. inhibit() tries the object paths in order
 * until one grants a cookie and remembers that path; release() later sends the cookie back to the
 * same path. Both suspend while the desktop answers, so inhibit() checks its guard after each
 * answer before it touches a member. Until an inhibit() has succeeded, the stored path is empty
 * and release() returns without a call.
 */
#include "ui/shared/lock/platform/linux/screen_saver_inhibit.h"

#include "core/debug_log.h"
#include "core/owner_guard.h"

#include <QDBusMessage>
#include <QDBusPendingCall>

#include <qcoro/qcorodbuspendingcall.h>

namespace halvex {

namespace {

const QString kService = u"org.freedesktop.ScreenSaver"_qs;
const QStringList kPaths = {u"/org/freedesktop/ScreenSaver"_qs, u"/ScreenSaver"_qs};

}  // namespace

std::unique_ptr<ScreenAwakePlatform> createScreenAwakePlatform() {
    return std::make_unique<ScreenSaverInhibit>(QDBusConnection::sessionBus());
}

QCoro::Task<std::optional<quint32>> ScreenSaverInhibit::inhibit(QString application, QString reason) {
    if (!m_bus.isConnected()) {
        debugLog(u"⚠️ Bildschirm wach halten: kein Session-Bus."_qs);
        co_return std::nullopt;
    }
    // The frame's own: the object may be gone when an answer arrives.
    const QDBusConnection bus = m_bus;
    const OwnerGuard alive(this, std::weak_ptr<bool>(m_alive));
    for (const QString& path : kPaths) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, path, kService, u"Inhibit"_qs);
        call << application << reason;
        const QDBusPendingCall pending = bus.asyncCall(call);
        const QDBusMessage reply = co_await pending;
        std::optional<quint32> cookie;
        // A reply counts only with exactly one argument that converts to an unsigned number. An
        // error or a reply of another shape leaves the cookie empty, and the loop goes on to the
        // next path.
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1) {
            bool ok = false;
            const quint32 value = reply.arguments().first().toUInt(&ok);
            if (ok) cookie = value;
        }
        if (!alive) {
            // Granted to nobody: released at once, and no further path is asked.
            if (cookie) {
                QDBusMessage release = QDBusMessage::createMethodCall(kService, path, kService, u"UnInhibit"_qs);
                release << *cookie;
                bus.send(release);
            }
            co_return std::nullopt;
        }
        if (cookie) {
            m_path = path;
            co_return cookie;
        }
        debugLog(u"⚠️ Bildschirm wach halten: %1 antwortet nicht (%2)"_qs.arg(path, reply.errorName()));
    }
    co_return std::nullopt;
}

// After the wait only the local reply is read and no member, so this needs no guard of the kind
// inhibit() has.
QCoro::Task<void> ScreenSaverInhibit::release(quint32 cookie) {
    if (!m_bus.isConnected() || m_path.isEmpty()) co_return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, m_path, kService, u"UnInhibit"_qs);
    call << cookie;
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (reply.type() == QDBusMessage::ErrorMessage)
        debugLog(u"⚠️ Bildschirm wach halten nicht beendet: "_qs + reply.errorName());
}

}  // namespace halvex
