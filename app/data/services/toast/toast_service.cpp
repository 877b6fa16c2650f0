/*
 * Turns each report into a debug line and, where allowed, into a ToastRequest for the overlay.
 * Information is dropped when its context is not mounted; warnings, errors and refusals go through
 * showFailure(), which replaces a lost context with null so that they can still be shown. The
 * shared service and the context filter are process-wide variables without a lock, which is why
 * calls must stay on one thread.
 */
#include "data/services/toast/toast_service_impl.h"

#include "core/debug_log.h"
#include "data/services/crash_report/crash_reporter.h"
#include "utils/toast_reading_time.h"

#include <QQuickItem>

#include <memory>

namespace halvex {

namespace {

// Not owned. Whoever set it must set another service or null before destroying it, since shared()
// dereferences it unchecked.
ToastService* g_shared = nullptr;
std::function<bool(QObject*)> g_contextFilter;

// True means the toast must not be shown. Without a filter nothing is held back. The filter can be
// called with a null context, because showFailure() passes null for a page that has gone.
bool heldBack(QObject* context) {
    if (!g_contextFilter || g_contextFilter(context)) return false;
    debugLog(u"⏭️ Toast im Fragebogen-Modus zurückgehalten."_qs);
    return true;
}

ToastType customType(char32_t icon) { return ToastType{QString(), icon}; }

}  // namespace

ToastService& ToastService::shared() {
    if (g_shared) return *g_shared;
    // Built on first use and kept until exit, so references to it stay valid after setShared()
    // names another service. setShared(nullptr) leads back to this same object.
    static ToastServiceImpl fallback(ToastOverlayModel::instance(), nullptr);
    return fallback;
}

void ToastService::setShared(ToastService* service) { g_shared = service; }

void setToastContextFilter(std::function<bool(QObject* context)> filter) { g_contextFilter = std::move(filter); }

bool isContextMounted(QObject* context) {
    if (!context) return false;
    // An item taken out of its window counts as unmounted. Other objects count as mounted whenever
    // the pointer is not null, so a caller must not pass one that has been destroyed.
    if (auto* item = qobject_cast<QQuickItem*>(context)) return item->window() != nullptr;
    return true;
}

ToastServiceImpl::ToastServiceImpl(ToastOverlay* overlay, CrashReporter* crashReporter)
    : m_overlay(overlay), m_crashReporter(crashReporter) {}

void ToastServiceImpl::showFailure(ToastRole role, QObject* context, const QString& message, char32_t icon,
                                   std::optional<char32_t> explicitIcon) {
    // The page went (or never had a view): the shell tells it, with no page of its own.
    if (!isContextMounted(context)) context = nullptr;
    showToast(role, std::nullopt, context, message, icon, explicitIcon);
}

void ToastServiceImpl::showToast(ToastRole role, std::optional<QColor> accentColor, QObject* context,
                                 const QString& message, char32_t icon, std::optional<char32_t> explicitIcon) {
    // The callers have written their debug line by now, so only the toast itself is lost here.
    if (!m_overlay || heldBack(context)) return;
    ToastRequest r;
    r.title = message;
    r.titleMaxLines = 4;
    r.type = customType(icon);
    r.role = role;
    r.accentColor = accentColor;
    r.explicitIcon = explicitIcon;
    // Replaces the request's default of 4000 with a time worked out from the message.
    r.autoCloseMs = int(toastReadingTime(message).count());
    m_overlay->show(context, std::move(r));
}

void ToastServiceImpl::logInfo(QObject* context, const QString& message, std::optional<QColor> accentColor) {
    debugLog(u"show info toast: "_qs + message);
    // Checked here because showToast() accepts a null context, which showFailure() relies on.
    if (!isContextMounted(context)) return;
    showToast(ToastRole::Info, accentColor, context, message, kCheckIcon, std::nullopt);
}

void ToastServiceImpl::logWarning(QObject* context, const QString& message) {
    debugLog(u"show warning toast: "_qs + message);
    showFailure(ToastRole::Warning, context, message, kWarningIcon, std::nullopt);
}

void ToastServiceImpl::logError(QObject* context, const QString& message) {
    debugLog(u"❌ "_qs + message);
    // Reported before the toast is tried, so an error that is held back or has no overlay is still
    // reported.
    reportToCrashReporting(message);
    showFailure(ToastRole::Error, context, message, kErrorIcon, std::nullopt);
}

void ToastServiceImpl::logErrorUnreported(QObject* context, const QString& message) {
    debugLog(u"❌ "_qs + message);
    showFailure(ToastRole::Error, context, message, kErrorIcon, std::nullopt);
}

// Without this override the base class would drop logText and pass the shown message to the log
// and the crash report.
void ToastServiceImpl::logErrorWithLogText(QObject* context, const QString& message, const QString& logText) {
    debugLog(u"❌ "_qs + logText);
    reportToCrashReporting(logText);
    showFailure(ToastRole::Error, context, message, kErrorIcon, std::nullopt);
}

void ToastServiceImpl::logErrorNotShown(const QString& message) {
    debugLog(u"❌ "_qs + message);
    reportToCrashReporting(message);
}

void ToastServiceImpl::logBlocked(QObject* context, const QString& message) {
    debugLog(u"🚫 "_qs + message);
    showFailure(ToastRole::Blocked, context, message, kBlockedIcon, kBlockedIcon);
}

void ToastServiceImpl::logBlockedWithLogText(QObject* context, const QString& message, const QString& logText) {
    debugLog(u"🚫 "_qs + logText);
    showFailure(ToastRole::Blocked, context, message, kBlockedIcon, kBlockedIcon);
}

void ToastServiceImpl::logInfoWithAction(QObject* context, const QString& message, const QString& actionLabel,
                                         std::function<void()> onAction, std::optional<QString> secondaryLabel,
                                         std::function<void()> onSecondary) {
    debugLog(u"show info toast with action: "_qs + message);
    // This path builds its own request with buttons and needs the handle back, so it repeats the
    // checks of logInfo() and showToast().
    if (!isContextMounted(context) || !m_overlay || heldBack(context)) return;
    // The handle is known once the overlay has shown the toast; a button then closes it.
    auto handle = std::make_shared<int>(0);
    // The buttons capture the overlay and not this, so a press after the service has gone does not
    // touch it. The overlay must outlive the toast's buttons.
    ToastOverlay* overlay = m_overlay;
    auto button = [handle, overlay](std::function<void()> callback) {
        return [handle, overlay, callback = std::move(callback)] {
            // The callback runs first, then the toast closes. If show() returned 5, the press ends
            // in dismiss(5); should the callback have closed the toast already, the overlay
            // ignores the unknown handle. A value of 0 means show() has not returned yet.
            if (callback) callback();
            if (*handle > 0) overlay->dismiss(*handle);
        };
    };
    ToastRequest r;
    r.title = message;
    r.titleMaxLines = 4;
    r.type = customType(kCheckIcon);
    r.role = ToastRole::Info;
    r.autoCloseMs = int(toastReadingTime(message, true).count());
    r.actions.push_back({actionLabel, button(std::move(onAction))});
    // A second label without a callback gives a toast with one button. The first button is added
    // even with an empty callback and then merely closes the toast.
    if (secondaryLabel && onSecondary) r.actions.push_back({*secondaryLabel, button(std::move(onSecondary))});
    *handle = overlay->show(context, std::move(r));
}

void ToastServiceImpl::reportToCrashReporting(const QString& message) {
    // The fallback service from shared() has no reporter, so its errors end in the debug log and
    // the toast.
    if (!m_crashReporter) return;
    // Reporting never disturbs the caller.
    CrashScope scope;
    // Errors from logErrorNotShown() carry this tag too, although no toast was shown for them.
    scope.tags.insert(u"source"_qs, u"error_toast"_qs);
    reportMessageDetached(*m_crashReporter, message, CrashLevel::Error, std::move(scope));
}

}  // namespace halvex
