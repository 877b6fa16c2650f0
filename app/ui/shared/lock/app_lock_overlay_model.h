#pragma once

#include "core/stream.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/services/app_lock/app_lock_service.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvex {

// What the lock overlay shows and does: the person tiles, the PIN prompt of one person, the
// questionnaire lock, the PIN set-up of an account without PIN, and what follows an unlock. The checks
// and the failed-attempt rules are the app lock service's; this model only shows their answers.
class AppLockOverlayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(bool locked READ locked NOTIFY stateChanged)
    Q_PROPERTY(bool questionnaireLock READ questionnaireLock NOTIFY stateChanged)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY stateChanged)
    Q_PROPERTY(bool promptOpen READ promptOpen NOTIFY promptChanged)
    Q_PROPERTY(QString promptKey READ promptKey NOTIFY promptChanged)
    Q_PROPERTY(QString promptTitle READ promptTitle NOTIFY promptChanged)
    Q_PROPERTY(QString promptSubtitle READ promptSubtitle NOTIFY promptChanged)
    Q_PROPERTY(QString promptError READ promptError NOTIFY promptChanged)
    Q_PROPERTY(int promptPinLength READ promptPinLength NOTIFY promptChanged)
    Q_PROPERTY(int promptLegacyLength READ promptLegacyLength NOTIFY promptChanged)
    Q_PROPERTY(QColor promptBackground READ promptBackground NOTIFY promptChanged)
    Q_PROPERTY(QColor promptButton READ promptButton NOTIFY promptChanged)
    Q_PROPERTY(bool promptHasColors READ promptHasColors NOTIFY promptChanged)
    Q_PROPERTY(QString questionnaireError READ questionnaireError NOTIFY questionnaireErrorChanged)
    // The part of the window that takes keys while the device is locked (the lock layer).
    Q_PROPERTY(QQuickItem* lockLayer READ lockLayer WRITE setLockLayer NOTIFY lockLayerChanged)

public:
    struct Sources {
        AppLockService* lock = nullptr;
        // Records the usage event "unlocked" with its properties.
        std::function<void(const QString&, const Json&)> track;
        // The app-wide stream of appointments with details.
        std::function<Stream<std::vector<AppointmentWithDetails>>()> appointments;
        // Closes dialogs and pops the app-wide navigator to its first route.
        std::function<void()> resetNavigation;
        // Opens the appointment detail page.
        std::function<void(const AppointmentWithDetails&)> openAppointment;
        // Milliseconds since the epoch; microseconds for the appointment lookup follow from it.
        std::function<qint64()> nowMs;
        // Installs the application-wide input filter (QML's form only).
        bool installInputFilter = false;
    };

    // QML's form: the services of the registry (a model without lock service never locks).
    explicit AppLockOverlayModel(QObject* parent = nullptr);
    AppLockOverlayModel(Sources sources, QObject* parent = nullptr);
    ~AppLockOverlayModel() override;

    bool available() const { return m_sources.lock != nullptr; }
    bool locked() const { return m_state.locked; }
    bool questionnaireLock() const { return m_state.locked && m_state.questionnaireLock; }
    // Signed in, unlocked and the acting account has no PIN yet: the PIN set-up covers the app.
    QVariantList tiles() const;
    bool promptOpen() const { return m_prompt.has_value(); }
    QString promptKey() const { return m_prompt ? m_prompt->key : QString(); }
    QString promptTitle() const { return m_prompt ? m_prompt->title : QString(); }
    QString promptSubtitle() const { return m_prompt ? m_prompt->subtitle : QString(); }
    QString promptError() const { return m_prompt ? m_prompt->error : QString(); }
    int promptPinLength() const { return m_prompt ? m_prompt->pinLength : 4; }
    int promptLegacyLength() const { return m_prompt ? m_prompt->legacyLength : 0; }
    QColor promptBackground() const { return m_prompt && m_prompt->background ? *m_prompt->background : QColor(); }
    QColor promptButton() const { return m_prompt && m_prompt->button ? *m_prompt->button : QColor(); }
    bool promptHasColors() const { return m_prompt && m_prompt->background.has_value(); }
    QString questionnaireError() const { return m_questionnaireError; }
    QQuickItem* lockLayer() const { return m_lockLayer; }
    void setLockLayer(QQuickItem* item);
    const AppLockState& state() const { return m_state; }

    // Opens the PIN prompt of a tile's person; nothing while the person waits or is locked out.
    Q_INVOKABLE void openPrompt(const QString& entityKey);
    Q_INVOKABLE void closePrompt();
    // A complete PIN of the open prompt.
    Q_INVOKABLE void submitPin(const QString& pin);
    // The shorter, older PIN length of an administrator whose PIN is stored in the older form.
    Q_INVOKABLE void submitLegacyPin(const QString& pin);
    Q_INVOKABLE void unlockQuestionnaire(const QString& pin);
    Q_INVOKABLE void registerActivity();
    // "Stattdessen ausloggen".
    Q_INVOKABLE void signOut() { Q_EMIT logoutRequested(); }

    // The error text of a verification result for a prompt (the missing-PIN message is the person's).
    static QString errorTextFor(PinVerificationResult result, const QString& missingPinMessage);
    // Whether an input event is kept from the application while the device is locked.
    bool swallowsKey(QObject* receiver) const;

Q_SIGNALS:
    void stateChanged();
    void promptChanged();
    void questionnaireErrorChanged();
    void lockLayerChanged();
    void logoutRequested();
    // After an unlock by another person than before the lock.
    void actingPersonChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Prompt {
        QString key;
        QString title;
        QString subtitle;
        QString error;
        QString missingPinMessage;
        std::function<PinVerificationResult(const QString&)> verify;
        std::optional<QColor> background;
        std::optional<QColor> button;
        int pinLength = 4;
        int legacyLength = 0;
    };

    void onState(const AppLockState& s);
    void afterUnlock(const AppLockState& s);
    QString subtitleFor(int pinLength) const;
    QCoro::Task<void> openCurrentAppointment(qint64 therapistId);

    Sources m_sources;
    AppLockState m_state;
    std::optional<Prompt> m_prompt;
    QString m_questionnaireError;
    QString m_personBeforeLock;
    QPointer<QQuickItem> m_lockLayer;
    Subscription m_sub;
    bool m_filterInstalled = false;
};

}  // namespace halvex
