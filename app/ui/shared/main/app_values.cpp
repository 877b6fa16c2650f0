/*
 * Holds process-wide values and request counters for the screens. The setters signal only a real
 * change, while the request methods count up each time, so that a repeated request is noticed as
 * well. A rebirth counts twice: at once, and again after the next frame.
 */
#include "ui/shared/main/app_values.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

namespace halvex {

AppValues& AppValues::instance() {
    static AppValues* values = new AppValues();
    return *values;
}

AppValues* AppValues::create(QQmlEngine*, QJSEngine*) {
    // Without this the QML engine could take ownership of the object and delete it, although C++
    // code goes on using it.
    QQmlEngine::setObjectOwnership(&instance(), QQmlEngine::CppOwnership);
    return &instance();
}

void AppValues::setHeldMailTriggeredByUser(bool v) {
    if (m_heldMail == v) return;
    m_heldMail = v;
    Q_EMIT heldMailTriggeredByUserChanged();
}

void AppValues::setOnboardingResetInProgress(bool v) {
    if (m_onboardingReset == v) return;
    m_onboardingReset = v;
    Q_EMIT onboardingResetInProgressChanged();
}

void AppValues::setOnboardingPersistenceRunning(bool v) {
    if (m_persistenceRunning == v) return;
    m_persistenceRunning = v;
    Q_EMIT onboardingPersistenceRunningChanged();
}

void AppValues::setStartFramePending(bool v) {
    if (m_startFramePending == v) return;
    m_startFramePending = v;
    Q_EMIT startFramePendingChanged();
}

void AppValues::incrementRebirth() {
    ++m_rebirth;
    Q_EMIT appRebirthRequestChanged();
}

void AppValues::requestAppRebirth() {
    incrementRebirth();
    QQuickWindow* window = nullptr;
    // With several visible windows the last one in the list is taken.
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (auto* q = qobject_cast<QQuickWindow*>(w); q && q->isVisible()) window = q;
    if (!window) {
        QTimer::singleShot(0, this, [this] { incrementRebirth(); });
        return;
    }
    connect(
        window, &QQuickWindow::frameSwapped, this, [this] { incrementRebirth(); }, Qt::SingleShotConnection);
    // Asks for a frame, since an idle window might swap none and the second increment would not
    // come.
    window->update();
}

void AppValues::requestCalendarToday() {
    ++m_calendarToday;
    Q_EMIT calendarTodayRequestChanged();
}

void AppValues::requestOnboardingRestart() {
    ++m_onboardingRestart;
    Q_EMIT onboardingRestartRequestChanged();
}

void requestAppRebirth() { AppValues::instance().requestAppRebirth(); }

}  // namespace halvex
