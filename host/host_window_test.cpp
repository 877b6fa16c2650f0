#include "host_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

namespace halvex::host {
namespace {

TEST(HostWindow, FramelessSizedAndShownAfterItsFirstFrame) {
    QQuickView window;
    prepareTopLevelWindow(window, u"halvex"_qs);
    EXPECT_TRUE(window.flags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(window.geometry(), QRect(10, 10, 1280, 720));
    EXPECT_EQ(window.minimumSize(), QSize(400, 600));
    EXPECT_EQ(window.title(), u"halvex"_qs);

    QQmlComponent c(window.engine());
    c.setData("import QtQuick\nRectangle { color: 'teal' }", QUrl(u"root.qml"_qs));
    auto* item = qobject_cast<QQuickItem*>(c.create());
    ASSERT_TRUE(item);
    item->setParentItem(window.contentItem());

    bool swapped = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    showAfterFirstFrame(window);
    EXPECT_EQ(window.opacity(), 0.0);  // transparent until the first frame is drawn
    QElapsedTimer t;
    t.start();
    while (!swapped && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(window.opacity(), 1.0);
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
}  // namespace halvex::host
