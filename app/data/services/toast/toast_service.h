#pragma once

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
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

private:
    friend class ToastRef;
    // Ends with the service: a ToastRef taken from it tells through the process-wide one afterwards.
    std::shared_ptr<const char> m_lifetime = std::make_shared<const char>(0);
};

// The toast service a coroutine takes before its first wait, to tell after it (with the context taken
// then): the service while it exists, the process-wide one once it has gone — a registry reset ends the
// registered service while a page's write may still be running.
class ToastRef {
public:
    explicit ToastRef(ToastService& service) : m_service(&service), m_lifetime(service.m_lifetime) {}
    // None: the process-wide service.
    explicit ToastRef(ToastService* service)
        : m_service(service), m_lifetime(service ? service->m_lifetime : std::shared_ptr<const char>()) {}

    ToastService* get() const { return m_service && !m_lifetime.expired() ? m_service : &ToastService::shared(); }
    ToastService* operator->() const { return get(); }
    ToastService& operator*() const { return *get(); }
    operator ToastService*() const { return get(); }  // NOLINT(google-explicit-constructor): for APIs taking one

private:
    ToastService* m_service;
    std::weak_ptr<const char> m_lifetime;
};

// Whether a view context can still show a toast: present and, for a view item, in a window.
bool isContextMounted(QObject* context);

// While set, a toast shows only when the filter lets its context through (questionnaire mode: only the
// questionnaire's own pages tell anything); the debug line is written either way.
void setToastContextFilter(std::function<bool(QObject* context)> filter);

}  // namespace halvex
