#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <vector>

class QQuickItem;

namespace halvex::screenshots {

// One view that scripts/screenshots renders: its name (the file name), its page, the fixture setup that
// runs once the page is shown (fills view models, shows toasts …) and, optionally, what runs before the
// page is made (the devices it finds when it is built). Every view starts from no camera and no
// remembered capture source.
struct ScreenshotView {
    QString name;
    QUrl page;
    std::function<void(QQuickItem* root)> setup;
    std::function<void()> before = {};
};

// Runs the event loop for `ms` milliseconds, with the deletions objects asked for (there is no
// running event loop that would carry them out).
void settle(int ms);

// The first visible item below `item` (itself included) with that object name, through the visual tree.
QQuickItem* findItem(QQuickItem* item, const QString& name);

// Every registered view, in order. Later screens add their rows in screenshot_views.cpp.
const std::vector<ScreenshotView>& screenshotViews();

}  // namespace halvex::screenshots
