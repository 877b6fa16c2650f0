/*
 * Carries one opening of the help chat from the button press to the followed link. openHelpChat
 * gathers the screen label, the role word and a PNG of the window, hands them to the dialog as
 * properties, waits for its result and passes a pressed link on to the router. Inputs that cannot
 * be had do not stop the chat: without a router the label is "unbekannt", and without a capture
 * the dialog opens with no screenshot.
 */
#include "ui/shared/help/help_chat.h"

#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/toast/toast_service.h"
#include "ui/shared/help/help_links.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/views/dialog_host.h"

#include <QBuffer>
#include <QPointer>
#include <QQuickItemGrabResult>
#include <QQuickWindow>

#include <qcoro/qcorosignal.h>

namespace halvex {

namespace {
const QString kDialogUrl = QStringLiteral("qrc:/qt/qml/Halvex/ui/shared/help/HelpChatDialog.qml");

// Goes up to the window's content item first, so any item of the window will do as a starting
// point, then searches the whole tree below it by object name. The result is null for a null item,
// an item that is not in a window, or a window without a view of that name.
QQuickItem* findCaptureItem(QQuickItem* item) {
    if (!item || !item->window()) return nullptr;
    QQuickItem* root = item->window()->contentItem();
    if (!root) return nullptr;
    if (root->objectName() == kScreenCaptureKey) return root;
    return root->findChild<QQuickItem*>(kScreenCaptureKey);
}
}  // namespace

QCoro::Task<std::optional<QByteArray>> captureCurrentScreen(QQuickItem* anyItemOfTheWindow) {
    QPointer<QQuickItem> target = findCaptureItem(anyItemOfTheWindow);
    if (!target || target->width() <= 0 || target->height() <= 0) co_return std::nullopt;
    try {
        // Both sides are scaled and rounded to whole pixels: a view of 801 x 600 gives 1202 x 900,
        // as qRound takes 1201.5 up.
        const QSize size(qRound(target->width() * 1.5), qRound(target->height() * 1.5));
        QSharedPointer<QQuickItemGrabResult> grab = target->grabToImage(size);
        if (!grab) co_return std::nullopt;
        // grabToImage only schedules the grab, and the image can be read once ready has fired. The
        // shared pointer in this coroutine's frame keeps the result object alive until then.
        co_await qCoro(grab.data(), &QQuickItemGrabResult::ready);
        QImage image = grab->image();
        if (image.isNull()) co_return std::nullopt;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) co_return std::nullopt;
        co_return png;
    } catch (...) {
        co_return std::nullopt;
    }
}

QString currentScreenLabel() {
    AppRouter* router = AppRouter::shared();
    if (!router) return u"unbekannt"_qs;
    const QString route = currentRouteName(*router);
    return route.isEmpty() ? u"unbekannt"_qs : screenLabelForRoute(route);
}

QCoro::Task<QString> currentHelpRoleWord() {
    auto& registry = ServiceRegistry::instance();
    if (!registry.isReady<AppLockService>()) co_return helpRoleWord(std::nullopt);
    // Takes one value of the observed state and stops there: a role change while the chat is open
    // does not alter the word it was opened with.
    const std::optional<AppLockState> state = co_await registry.get<AppLockService>().observeState().first();
    co_return helpRoleWord(state ? state->effectiveRole : std::nullopt);
}

QCoro::Task<std::optional<QString>> showHelpChatDialog(const QString& screenLabel, const QString& roleWord,
                                                       const std::optional<QByteArray>& screenshot,
                                                       const HelpChatOptions& options) {
    QVariantMap properties{{u"screenLabel"_qs, screenLabel},
                           {u"roleWord"_qs, roleWord},
                           {u"functionName"_qs, options.functionName},
                           {u"startInFeedbackMode"_qs, options.feedbackMode}};
    // The screenshot and the colours are left out of the map when absent, rather than passed as
    // empty values. The foreground colour reaches the dialog under the name accentColor.
    if (screenshot) properties[u"screenshot"_qs] = *screenshot;
    if (options.backgroundColor) properties[u"backgroundColor"_qs] = *options.backgroundColor;
    if (options.foregroundColor) properties[u"accentColor"_qs] = *options.foregroundColor;
    const DialogResult result = co_await DialogHost::shared().show(kDialogUrl, properties);
    // A dialog closed without a result and one closed with an empty string both count as no link
    // pressed.
    if (!result || result->toString().isEmpty()) co_return std::nullopt;
    co_return result->toString();
}

// The options are taken by value because HelpChat::open does not wait for the task: its local
// options are gone after the first suspension here, while the dialog still needs them later.
QCoro::Task<void> openHelpChat(QQuickItem* context, HelpChatOptions options) {
    QPointer<QQuickItem> guard(context);
    QString label;
    try {
        label = currentScreenLabel();
    } catch (...) {
        label = u"unbekannt"_qs;
    }
    const QString role = co_await currentHelpRoleWord();
    const std::optional<QByteArray> screenshot = co_await captureCurrentScreen(context);
    // The view may have been destroyed or left during the two waits above. The QPointer is null in
    // the first case, and no dialog is opened in either.
    if (!guard || !isContextMounted(guard)) co_return;
    const std::optional<QString> link = co_await showHelpChatDialog(label, role, screenshot, options);
    if (!link) co_return;
    followHelpLink(*link, [](const QString& route) {
        if (AppRouter* router = AppRouter::shared()) router->navigateTo(route);
    });
}

void HelpChat::open(QQuickItem* context, bool feedbackMode, const QVariant& backgroundColor,
                    const QVariant& foregroundColor) {
    HelpChatOptions options{.feedbackMode = feedbackMode};
    // An undefined colour from QML cannot be converted. A string can be, even if it names no
    // colour, so the converted value is checked as well; otherwise the option stays unset.
    if (backgroundColor.canConvert<QColor>() && backgroundColor.value<QColor>().isValid())
        options.backgroundColor = backgroundColor.value<QColor>();
    if (foregroundColor.canConvert<QColor>() && foregroundColor.value<QColor>().isValid())
        options.foregroundColor = foregroundColor.value<QColor>();
    (void)openHelpChat(context, options);
}

QString HelpChat::screenLabelForRoute(const QString& routeName) const { return halvex::screenLabelForRoute(routeName); }

bool HelpChat::followLink(const QString& key) const {
    return followHelpLink(key, [](const QString& route) {
        if (AppRouter* router = AppRouter::shared()) router->navigateTo(route);
    });
}

}  // namespace halvex
