#pragma once

#include "core/subscription.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace halvex {

class AppLockService;

// Whether the device is in questionnaire mode, for the shell: while it is, the shell's own keys are held
// back so that the patient reaches nothing but the questionnaire's pages. Follows the registry's app lock
// (off without one).
class QuestionnaireModeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
public:
    explicit QuestionnaireModeState(QObject* parent = nullptr);
    QuestionnaireModeState(AppLockService* lock, QObject* parent);

    bool active() const { return m_active; }

Q_SIGNALS:
    void activeChanged();

private:
    bool m_active = false;
    Subscription m_state;
};

}  // namespace halvex
