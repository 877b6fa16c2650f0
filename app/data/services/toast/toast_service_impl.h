#pragma once

#include "data/services/toast/toast_overlay.h"
#include "data/services/toast/toast_service.h"

namespace halvex {

class CrashReporter;

class ToastServiceImpl : public ToastService {
public:
    // The overlay draws the toasts; the crash reporter (may be null) receives the error toasts.
    ToastServiceImpl(ToastOverlay* overlay, CrashReporter* crashReporter);

    void logInfo(QObject* context, const QString& message, std::optional<QColor> accentColor = std::nullopt) override;
    void logInfoWithAction(QObject* context, const QString& message, const QString& actionLabel,
                           std::function<void()> onAction, std::optional<QString> secondaryLabel = std::nullopt,
                           std::function<void()> onSecondary = {}) override;
    void logWarning(QObject* context, const QString& message) override;
    void logError(QObject* context, const QString& message) override;
    void logErrorUnreported(QObject* context, const QString& message) override;
    void logErrorWithLogText(QObject* context, const QString& message, const QString& logText) override;
    void logErrorNotShown(const QString& message) override;
    void logBlocked(QObject* context, const QString& message) override;
    void logBlockedWithLogText(QObject* context, const QString& message, const QString& logText) override;

    // Icons of the toast types (code points of the icon font).
    static constexpr char32_t kCheckIcon = 0xE668;
    static constexpr char32_t kWarningIcon = 0xF083;
    static constexpr char32_t kErrorIcon = 0xF8B6;
    static constexpr char32_t kBlockedIcon = 0xE615;

private:
    // A failure shown in its context while that is shown, else in the shell.
    void showFailure(ToastRole role, QObject* context, const QString& message, char32_t icon,
                     std::optional<char32_t> explicitIcon);
    void showToast(ToastRole role, std::optional<QColor> accentColor, QObject* context, const QString& message,
                   char32_t icon, std::optional<char32_t> explicitIcon);
    void reportToCrashReporting(const QString& message);

    ToastOverlay* m_overlay;
    CrashReporter* m_crashReporter;
};

}  // namespace halvex
