/*
 * Makes one picture for each of five gallery pages by setting the root's `page` property; the name
 * is captured by value because the callback outlives the loop.
 */
#include "layout_screenshots.h"

#include <QQuickItem>

namespace halvex::screenshots {

std::vector<ScreenshotView> layoutScreenshotViews() {
    const QUrl gallery(u"qrc:/screenshots/pages/LayoutGalleryPage.qml"_qs);
    std::vector<ScreenshotView> views;
    for (const char* page : {"basics", "detail", "detailTabs", "table", "tabbed"}) {
        const QString name = QString::fromLatin1(page);
        views.push_back({u"layout_"_qs + name, gallery, [name](QQuickItem* root) { root->setProperty("page", name); }});
    }
    return views;
}

}  // namespace halvex::screenshots
