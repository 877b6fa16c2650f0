#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace halvex {

class Preferences;

// Whether a one-time hint was seen, per device and per person using it: preference keys
// "one_time_hint_" + hint id + "_" + scope with the value "true".
class OneTimeHintMemory {
public:
    // scope: the current person's scope text ("therapist_17", "local_user_4", "user_2", "device").
    OneTimeHintMemory(Preferences& preferences, std::function<QCoro::Task<QString>()> scope);

    QCoro::Task<bool> hasSeen(QString hintId);
    QCoro::Task<void> markSeen(QString hintId);
    QCoro::Task<QString> currentUserScope();
    // Forgets every hint of every scope and the AI-help hint's old key.
    QCoro::Task<void> resetAll();

    static QString keyFor(const QString& hintId, const QString& scope);
    // The scope from the registry's profile access source; "device" without one or on failure.
    static QCoro::Task<QString> registryScope();

private:
    Preferences& m_preferences;
    std::function<QCoro::Task<QString>()> m_scope;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
