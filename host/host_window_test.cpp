#include "host_window.h"

#include "build_settings.h"
#include "ui/shared/views/info/brand_info.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>

#include <gtest/gtest.h>

namespace halvex::host {
namespace {

TEST(HostWindow, TheProgramCarriesTheBuildsVersion) {
    setApplicationIdentity();
    EXPECT_EQ(QCoreApplication::applicationName(), u"praxis"_qs);
    EXPECT_EQ(QCoreApplication::organizationName(), u"halvex"_qs);
    // The profile's version line and the what's-new check read it.
    EXPECT_FALSE(QCoreApplication::applicationVersion().isEmpty());
    EXPECT_EQ(QCoreApplication::applicationVersion(), QString::fromUtf8(build::kVersion));
    EXPECT_EQ(BrandInfo::version(), QString::fromUtf8(build::kVersion));
}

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

// The items of the application object: what the item views handed over to be deleted later.
int itemsLeftWithTheApplication() {
    int n = 0;
    for (QObject* o : QCoreApplication::instance()->children()) n += qobject_cast<QQuickItem*>(o) ? 1 : 0;
    return n;
}

TEST(HostWindow, TheDelegatesItsViewsDropAreDeletedWhenTheWindowCloses) {
    auto window = std::make_unique<QQuickView>();
    prepareTopLevelWindow(*window, u"halvex"_qs);
    QQmlComponent c(window->engine());
    c.setData("import QtQuick\n"
              "Item {\n"
              "  property alias rows: dropped.model\n"
              "  ListView { id: dropped; width: 200; height: 200; model: 3\n"
              "    delegate: Text { width: ListView.view ? ListView.view.width : 10; text: 'Zeile ' + index } }\n"
              "  ListView { y: 200; width: 200; height: 200; model: 3\n"
              "    delegate: Text { width: ListView.view ? ListView.view.width : 10; text: 'Termin ' + index } }\n"
              "}",
              QUrl(u"root.qml"_qs));
    QObject* root = c.create();
    ASSERT_TRUE(root) << c.errorString().toStdString();
    window->setContent(QUrl(u"root.qml"_qs), &c, root);
    window->show();
    QCoreApplication::processEvents();
    const int before = itemsLeftWithTheApplication();

    // A model change in the loop's last turn: its delegates wait for a deletion that no loop runs any more.
    root->setProperty("rows", 0);
    ASSERT_GT(itemsLeftWithTheApplication(), before);

    closeAtEndOfRun(std::move(window));
    EXPECT_EQ(itemsLeftWithTheApplication(), before);
}

TEST(HostWindow, AWindowWhoseContentIsNotReadyStaysHiddenUntilItIs) {
    QQuickView window;
    prepareTopLevelWindow(window, u"halvex"_qs);
    QQmlComponent c(window.engine());
    c.setData("import QtQuick\nRectangle { color: 'teal'; property bool ready: false }", QUrl(u"root.qml"_qs));
    QObject* root = c.create();
    ASSERT_TRUE(root);
    window.setContent(QUrl(u"root.qml"_qs), &c, root);  // the window owns it from here
    ASSERT_EQ(window.rootObject(), root);

    bool swapped = false;
    QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { swapped = true; });
    showAfterFirstFrame(window);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(swapped);

    root->setProperty("ready", true);
    EXPECT_TRUE(window.isVisible());
    t.restart();
    while (!swapped && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(swapped);
    EXPECT_EQ(window.opacity(), 1.0);
}

}  // namespace
}  // namespace halvex::host
