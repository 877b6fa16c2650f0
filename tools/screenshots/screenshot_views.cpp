#include "screenshot_views.h"

#include "form_screenshots.h"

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
    static const std::vector<ScreenshotView> views = [] {
        std::vector<ScreenshotView> all = {
            {u"style_sheet"_qs, QUrl(u"qrc:/screenshots/pages/StyleSheetPage.qml"_qs), styleSheetSetup},
        };
        for (auto& v : formScreenshotViews()) all.push_back(std::move(v));
        return all;
    }();
    return views;
}

}  // namespace halvex::screenshots
