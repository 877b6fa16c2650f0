#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

class QQmlEngine;
class QJSEngine;

namespace halvex {

// The process-wide value holders with change notification that connect screens without a service.
// In QML the singleton AppValues.
class AppValues : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Every change rebuilds the whole view tree below AppRebirth.
    Q_PROPERTY(int appRebirthRequest READ appRebirthRequest NOTIFY appRebirthRequestChanged)
    // Every change makes the calendar jump to today.
    Q_PROPERTY(int calendarTodayRequest READ calendarTodayRequest NOTIFY calendarTodayRequestChanged)
    // An action of the user put an appointment mail on hold.
    Q_PROPERTY(bool heldMailTriggeredByUser READ heldMailTriggeredByUser WRITE setHeldMailTriggeredByUser NOTIFY
                   heldMailTriggeredByUserChanged)
    // Each increment asks the onboarding overlay to start over.
    Q_PROPERTY(int onboardingRestartRequest READ onboardingRestartRequest NOTIFY onboardingRestartRequestChanged)
    Q_PROPERTY(bool onboardingResetInProgress READ onboardingResetInProgress WRITE setOnboardingResetInProgress NOTIFY
                   onboardingResetInProgressChanged)
    // True while the first-run wizard saves its entries as one batch.
    Q_PROPERTY(bool onboardingPersistenceRunning READ onboardingPersistenceRunning WRITE setOnboardingPersistenceRunning
                   NOTIFY onboardingPersistenceRunningChanged)
    // True from the start-up's result until its first frame is drawn: paging lists leave the page they
    // build ahead of the shown one out of that frame.
    Q_PROPERTY(bool startFramePending READ startFramePending WRITE setStartFramePending NOTIFY startFramePendingChanged)

public:
    static AppValues& instance();
    static AppValues* create(QQmlEngine*, QJSEngine*);

    int appRebirthRequest() const { return m_rebirth; }
    int calendarTodayRequest() const { return m_calendarToday; }
    bool heldMailTriggeredByUser() const { return m_heldMail; }
    int onboardingRestartRequest() const { return m_onboardingRestart; }
    bool onboardingResetInProgress() const { return m_onboardingReset; }
    bool onboardingPersistenceRunning() const { return m_persistenceRunning; }
    bool startFramePending() const { return m_startFramePending; }

    void setHeldMailTriggeredByUser(bool v);
    void setOnboardingResetInProgress(bool v);
    void setOnboardingPersistenceRunning(bool v);
    void setStartFramePending(bool v);

    // Increments the counter at once and once more after the next frame (the tree is rebuilt twice).
    Q_INVOKABLE void requestAppRebirth();
    Q_INVOKABLE void requestCalendarToday();
    Q_INVOKABLE void requestOnboardingRestart();

    // The one-shot flag the demo practice's seeder sets as its last step; taking it clears it.
    void markDemoSeeded() { m_demoSeeded = true; }
    bool takeDemoSeeded() { return std::exchange(m_demoSeeded, false); }

Q_SIGNALS:
    void appRebirthRequestChanged();
    void calendarTodayRequestChanged();
    void heldMailTriggeredByUserChanged();
    void onboardingRestartRequestChanged();
    void onboardingResetInProgressChanged();
    void onboardingPersistenceRunningChanged();
    void startFramePendingChanged();

private:
    // Not default-constructible from outside, so that QML takes the process-wide instance from create().
    AppValues() = default;
    void incrementRebirth();

    int m_rebirth = 0;
    int m_calendarToday = 0;
    bool m_heldMail = false;
    int m_onboardingRestart = 0;
    bool m_onboardingReset = false;
    bool m_persistenceRunning = false;
    bool m_startFramePending = false;
    bool m_demoSeeded = false;
};

// Rebuilds the whole view tree below the root twice, one frame apart; services and the local database
// stay. Callable from anywhere on the user-interface thread.
void requestAppRebirth();

}  // namespace halvex
