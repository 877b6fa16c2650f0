#include "screenshot_views.h"

#include "data/services/toast/toast_service.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

// The style sheet shows two live toasts of the real service in its overlay.
void styleSheetSetup(QQuickItem* root) {
    auto& toast = ToastService::shared();
    toast.logError(root, u"Die Rechnung RE-2025-0147 konnte nicht gespeichert werden."_qs);
    toast.logInfoWithAction(root, u"Termin von Lena Wagner auf Do., 13.03. 09:30 verschoben."_qs, u"Rückgängig"_qs,
                            [] {});
}

}  // namespace

const std::vector<ScreenshotView>& screenshotViews() {
    static const std::vector<ScreenshotView> views = {
        {u"style_sheet"_qs, QUrl(u"qrc:/screenshots/pages/StyleSheetPage.qml"_qs), styleSheetSetup},
        {u"display_views"_qs, QUrl(u"qrc:/screenshots/pages/DisplayViewsPage.qml"_qs), nullptr},
        {u"overlays"_qs, QUrl(u"qrc:/screenshots/pages/OverlaysPage.qml"_qs), nullptr},
        {u"boot_error"_qs, QUrl(u"qrc:/screenshots/pages/BootErrorPage.qml"_qs), nullptr},
        {u"logout_overlay"_qs, QUrl(u"qrc:/screenshots/pages/LogoutPage.qml"_qs), nullptr},
    };
    return views;
}

}  // namespace halvex::screenshots
