#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace halvex {

// The one channel through which the application tells the user what happened. Every call writes
// its debug line first, also when no toast can be shown. A toast whose context (the page) is absent or
// no longer shown goes by its kind: success and information stay quiet, a warning, an error or a refusal
// is shown in the shell (a confirmed write that failed after its page went is never told to nobody).
// All calls run on the user-interface thread and never throw.
class ToastService {
public:
    virtual ~ToastService() = default;

    // Success or information; background the accent colour, else the theme's primary colour.
    virtual void logInfo(QObject* context, const QString& message,
                         std::optional<QColor> accentColor = std::nullopt) = 0;
    // Information with one button, or two when both secondaryLabel and onSecondary are given.
    virtual void logInfoWithAction(QObject* context, const QString& message, const QString& actionLabel,
                                   std::function<void()> onAction, std::optional<QString> secondaryLabel = std::nullopt,
                                   std::function<void()> onSecondary = {}) = 0;
    // A recoverable problem.
    virtual void logWarning(QObject* context, const QString& message) = 0;
    // A failed action (a fault); also sent to crash reporting.
    virtual void logError(QObject* context, const QString& message) = 0;
    // An error toast that stays off crash reporting: input the user must correct (an empty or invalid
    // field, a name taken, nothing selected, a wrong PIN) is no fault; nor is an error the caller reports
    // itself.
    virtual void logErrorUnreported(QObject* context, const QString& message) { logError(context, message); }
    // An error toast whose shown text may hold outside detail: the debug line and the crash report carry
    // `logText` instead.
    virtual void logErrorWithLogText(QObject* context, const QString& message, const QString& logText) {
        (void)logText;
        logError(context, message);
    }
    // An error that is written to the debug log and reported but shown nowhere (a page's failed feed that no
    // view ever showed).
    virtual void logErrorNotShown(const QString& message) { (void)message; }
    // An action refused by a permission or a business rule.
    virtual void logBlocked(QObject* context, const QString& message) = 0;
    // A blocked toast whose shown text names a person: the debug line carries `logText` instead.
    virtual void logBlockedWithLogText(QObject* context, const QString& message, const QString& logText) {
        (void)logText;
        logBlocked(context, message);
    }

    // The process-wide service, set by the service registry first of all. Until then (and in
    // tools) a service on the shared overlay without crash reporting.
    static ToastService& shared();
    static void setShared(ToastService* service);
};

// Whether a view context can still show a toast: present and, for a view item, in a window.
bool isContextMounted(QObject* context);

// While set, a toast shows only when the filter lets its context through (questionnaire mode: only the
// questionnaire's own pages tell anything); the debug line is written either way.
void setToastContextFilter(std::function<bool(QObject* context)> filter);

}  // namespace halvex
