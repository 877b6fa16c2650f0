// The router view over the real router and its preparer: a route that opts in shows a page made
// ahead, opened with the route's record after the push and before any frame shows some of it, and
// every entry gets a fresh page; a route without the opt-in is created when pushed, with its
// properties at completion. On a window that draws with OpenGL (the desktop run under Xvfb), the pages
// made ahead are drawn once beneath a stack page that covers them, and only then.
#include "ui/office/navigation/added_routes.h"
#include "ui/office/navigation/prepared_routes.h"
#include "ui/shared/navigation/app_router.h"

#include "test_support/test_util.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGNode>
#include <QScreen>
#include <QTemporaryDir>

#include <atomic>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// A page of either kind: what it shows is its record, taken when it is opened.
const char* kPage = R"(
import QtQuick
Item {
    objectName: "testPage"
    property bool readyAhead: false
    property string routeName
    property string argsText
    property int entryId
    property var router
    property string shown: ""
    property bool openedAtCompletion: false
    Component.onCompleted: if (!readyAhead) openRoute()
    function openRoute() {
        shown = argsText
        openedAtCompletion = !readyAhead
    }
    Text { text: parent.shown }
}
)";

Session signedIn() {
    Session s;
    s.accessToken = u"token"_qs;
    s.user = Json{{"id", "u1"}, {"app_metadata", Json{{"office_id", 1}}}};
    return s;
}

RouteValue withRecord(const QString& route, const QString& name) {
    return RouteValue{route, makeRouteArgs(PatientDetailRouteArgs{.initialSearchName = name}), {}};
}

// The real router and its view in a window (`windowProperties` sets its size and colour); while it
// lives only `routes` are made ahead.
struct RouterWindow {
    QStringList productRoutes = preparedRoutes();
    std::optional<Session> session = signedIn();
    AppRouter router{AuthGuard([this] { return session; }), OfficeGuard([this] { return session; })};
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* view = nullptr;
    QString error;

    bool pagesPrepared() const { return view->property("pagesPrepared").toBool(); }
    // The page of that name held in the preparer (made ahead, not shown).
    QQuickItem* heldPage(const QString& name) const {
        for (QQuickItem* item : view->childItems())
            for (QQuickItem* held : item->childItems())
                if (held->objectName() == name) return held;
        return nullptr;
    }

    RouterWindow(const QStringList& routes, const QByteArray& windowProperties) {
        setPreparedRoutes(routes);
        engine.addImportPath(u"qrc:/qt/qml"_qs);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Halvex\nWindow {\n    visible: true; " + windowProperties +
                              "\n    required property AppRouter appRouter\n    property alias view: view\n"
                              "    RouterView { id: view; anchors.fill: parent; router: appRouter }\n}",
                          QUrl());
        window.reset(qobject_cast<QQuickWindow*>(
            component.createWithInitialProperties({{u"appRouter"_qs, QVariant::fromValue(&router)}})));
        if (window) view = window->property("view").value<QQuickItem*>();
        error = component.errorString();
    }
    ~RouterWindow() {
        window.reset();
        setPreparedRoutes(productRoutes);
    }
};

// A connection that ends with its scope.
struct ScopedConnection {
    ScopedConnection(QMetaObject::Connection c) : connection(std::move(c)) {}
    ~ScopedConnection() { QObject::disconnect(connection); }
    QMetaObject::Connection connection;
};

TEST(PagePreparer, AReadyPageShowsOnlyItsOwnRecordAndOtherRoutesAreCreatedWhenPushed) {
    QTemporaryDir dir;
    QFile file(dir.filePath(u"TestPage.qml"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(kPage) > 0);
    file.close();
    const QUrl page = QUrl::fromLocalFile(file.fileName());
    addRoute(RouteDefinition{.name = u"PreparedTestRoute"_qs, .page = page});
    addRoute(RouteDefinition{.name = u"PlainTestRoute"_qs, .page = page});
    EXPECT_TRUE(preparedAhead(u"PatientDetailRoute"_qs));
    EXPECT_FALSE(preparedAhead(u"PlainTestRoute"_qs));
    // Only the test's route, here (the product's pages need the services).
    RouterWindow shown({u"PreparedTestRoute"_qs}, "width: 800; height: 600");
    ASSERT_TRUE(shown.window && shown.view) << shown.error.toStdString();
    AppRouter& router = shown.router;
    QQuickWindow* quickWindow = shown.window.get();
    QQuickItem* view = shown.view;
    const auto current = [&] { return view->property("currentItem").value<QQuickItem*>(); };
    const auto prepared = [&] { return shown.pagesPrepared(); };
    // The page waiting for the route, not shown and without any record.
    const auto waitingPage = [&] { return shown.heldPage(u"testPage"_qs); };

    router.navigate(withRecord(u"PlainTestRoute"_qs, u"Startseite"_qs));
    ASSERT_TRUE(spinUntil(prepared));
    QPointer<QQuickItem> first = waitingPage();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->property("shown").toString(), QString());

    // Each frame synchronised while a page made ahead is on top: how much of it showed, and whether it
    // was open by then.
    struct Frame {
        qreal opacity;
        bool open;
    };
    std::vector<Frame> frames;
    // Ends before the locals it reads: the window, destroyed last, still synchronises.
    const ScopedConnection watch = QObject::connect(
        quickWindow, &QQuickWindow::beforeSynchronizing, quickWindow,
        [&] {
            QQuickItem* top = current();
            if (!top || !top->property("readyAhead").toBool()) return;
            qreal opacity = 1;
            for (QQuickItem* p = top; p; p = p->parentItem()) opacity *= p->opacity();
            frames.push_back({opacity, !top->property("shown").toString().isEmpty()});
        },
        Qt::DirectConnection);

    // Opened for Anna Berg: the page made ahead, with her record, once the push has returned; no frame
    // showed any of it before.
    router.navigate(withRecord(u"PreparedTestRoute"_qs, u"Anna Berg"_qs));
    ASSERT_EQ(current(), first.data());
    EXPECT_TRUE(first->property("readyAhead").toBool());
    EXPECT_EQ(first->property("shown").toString(), QString());
    ASSERT_TRUE(spinUntil([&] { return first->property("shown").toString().contains(u"Anna Berg"_qs); }));
    EXPECT_GT(first->property("entryId").toInt(), 0);
    ASSERT_TRUE(spinUntil([&] { return !view->property("busy").toBool() && !frames.empty() && frames.back().opacity >= 1; }))
        << frames.size() << " " << (frames.empty() ? -1 : frames.back().opacity) << " " << view->property("busy").toBool();
    for (const Frame& f : frames) EXPECT_TRUE(f.open || f.opacity <= 0) << "a frame showed the page unopened";

    // Back: her page goes; the next one is fresh.
    router.pop();
    ASSERT_TRUE(spinUntil([&] { return first.isNull() && prepared(); }));
    QPointer<QQuickItem> second = waitingPage();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->property("shown").toString(), QString());

    // Pushed and given back at once: never opened, and gone.
    router.navigate(withRecord(u"PreparedTestRoute"_qs, u"Dora Lenz"_qs));
    ASSERT_EQ(current(), second.data());
    router.pop();
    bool opened = false;
    ASSERT_TRUE(spinUntil([&] {
        if (second && !second->property("shown").toString().isEmpty()) opened = true;
        return second.isNull() && prepared();
    }));
    EXPECT_FALSE(opened);
    second = waitingPage();
    ASSERT_TRUE(second);

    // Opened for Ben Kraus: nothing of Anna Berg, and again no frame showed it unopened; even when the
    // window draws a frame before the event loop came back (the page is then opened in that frame).
    frames.clear();
    router.navigate(withRecord(u"PreparedTestRoute"_qs, u"Ben Kraus"_qs));
    ASSERT_EQ(current(), second.data());
    second->setOpacity(1);
    QEvent update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(quickWindow, &update);
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(frames.front().open);
    EXPECT_TRUE(second->property("shown").toString().contains(u"Ben Kraus"_qs));
    EXPECT_FALSE(second->property("shown").toString().contains(u"Anna"_qs));
    ASSERT_TRUE(spinUntil([&] { return !view->property("busy").toBool(); }));
    for (const Frame& f : frames) EXPECT_TRUE(f.open || f.opacity <= 0) << "a frame showed the page unopened";

    // A route without the opt-in: created at the push, with its record at completion; the page made
    // ahead for the other route stays where it waits.
    ASSERT_TRUE(spinUntil(prepared));
    QPointer<QQuickItem> third = waitingPage();
    router.navigate(withRecord(u"PlainTestRoute"_qs, u"Clara Vogt"_qs));
    QQuickItem* plain = current();
    ASSERT_TRUE(plain);
    EXPECT_NE(plain, third.data());
    EXPECT_FALSE(plain->property("readyAhead").toBool());
    EXPECT_TRUE(plain->property("openedAtCompletion").toBool());
    EXPECT_TRUE(plain->property("shown").toString().contains(u"Clara Vogt"_qs));
    EXPECT_EQ(waitingPage(), third.data());
}

// Counts the frames that draw it: the renderer preprocesses a node only where its subtree is drawn.
std::atomic<int> g_probeFrames{0};
class DrawProbe : public QQuickItem {
public:
    DrawProbe() { setFlag(ItemHasContents, true); }

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData*) override {
        struct Counting : QSGNode {
            Counting() { setFlag(UsePreprocess, true); }
            void preprocess() override { ++g_probeFrames; }
        };
        return node ? node : new Counting;
    }
};

QUrl writePage(const QTemporaryDir& dir, const QString& name, const QByteArray& qml) {
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(qml) != qml.size()) return {};
    return QUrl::fromLocalFile(file.fileName());
}

// The page made ahead: red all over, with the probe and a listener that takes the keys when it is
// shown. The stack's pages: one opaque with a focused field,
// and one that lets what lies beneath show through.
const char* kRedPage = R"(
import QtQuick
import Halvex
import PreparerTest
Rectangle {
    objectName: "redPage"
    property bool readyAhead: false
    property string routeName
    property string argsText
    property int entryId
    property var router
    function openRoute() {}
    color: "red"
    DrawProbe { width: 20; height: 20 }
    Text { anchors.centerIn: parent; text: "Vorab gezeichnet" }
    // Takes the keys once it is shown, as the calendar does.
    DirectionKeyListener { objectName: "arrows"; width: 10; height: 10 }
}
)";
const char* kCoverPage = R"(
import QtQuick
Rectangle {
    property string routeName
    property string argsText
    property int entryId
    property var router
    color: "white"
    TextInput { objectName: "field"; width: 200; height: 30; focus: true; text: "Anna" }
}
)";
const char* kSeeThroughPage = R"(
import QtQuick
Rectangle {
    property string routeName
    property string argsText
    property int entryId
    property var router
    color: "#80ffffff"
}
)";

bool showsRed(const QImage& image) {
    for (int y = 0; y < image.height(); y += 4)
        for (int x = 0; x < image.width(); x += 4) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80) return true;
        }
    return false;
}

TEST(PagePreparerOnScreen, APageMadeAheadIsDrawnOnceBeneathACoveringPageAndNeverShows) {
    if (QGuiApplication::platformName() != u"xcb"_qs) GTEST_SKIP() << "drawn with OpenGL on an X display (the desktop run)";
    qmlRegisterType<DrawProbe>("PreparerTest", 1, 0, "DrawProbe");
    QTemporaryDir dir;
    const QUrl red = writePage(dir, u"RedPage.qml"_qs, kRedPage);
    const QUrl cover = writePage(dir, u"CoverPage.qml"_qs, kCoverPage);
    const QUrl seeThrough = writePage(dir, u"SeeThroughPage.qml"_qs, kSeeThroughPage);
    ASSERT_TRUE(red.isValid() && cover.isValid() && seeThrough.isValid());
    addRoute(RouteDefinition{.name = u"RedAheadTestRoute"_qs, .page = red});
    addRoute(RouteDefinition{.name = u"CoverTestRoute"_qs, .page = cover});
    addRoute(RouteDefinition{.name = u"SeeThroughTestRoute"_qs, .page = seeThrough});
    // What the X server shows after every frame, and how often the page made ahead changed its visibility.
    // Declared before the window: its destruction still swaps frames and hides the pages.
    bool redShown = false;
    int framesSeen = 0;
    int visibilityChanges = 0;
    RouterWindow shown({u"RedAheadTestRoute"_qs}, "width: 400; height: 300; color: \"black\"");
    ASSERT_TRUE(shown.window && shown.view) << shown.error.toStdString();
    AppRouter& router = shown.router;
    QQuickWindow* window = shown.window.get();
    QQuickItem* view = shown.view;
    window->requestActivate();
    ASSERT_TRUE(spinUntil([&] { return window->isExposed() && window->isActive(); }));
    ASSERT_NE(window->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    const auto prepared = [&] { return shown.pagesPrepared(); };
    const auto redPage = [&] { return shown.heldPage(u"redPage"_qs); };
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&framesSeen, &redShown, window] {
        ++framesSeen;
        if (showsRed(window->screen()->grabWindow(window->winId()).toImage())) redShown = true;
    }, Qt::QueuedConnection);

    // Beneath a page that lets it show through, the page made ahead is not drawn.
    g_probeFrames = 0;
    router.navigate(RouteValue{u"SeeThroughTestRoute"_qs, {}, {}});
    ASSERT_TRUE(spinUntil(prepared));
    QPointer<QQuickItem> held = redPage();
    ASSERT_TRUE(held);
    spinFor(300);
    EXPECT_EQ(g_probeFrames, 0);

    // Beneath an opaque page: drawn in its two frames once the stack is still, and hidden again; the page
    // stays invisible to its items, the focused field keeps the keys, and no frame shows any red.
    QObject::connect(held, &QQuickItem::visibleChanged, held, [&visibilityChanges] { ++visibilityChanges; });
    router.navigate(RouteValue{u"CoverTestRoute"_qs, {}, {}});
    auto* field = view->property("currentItem").value<QQuickItem*>()->findChild<QQuickItem*>(u"field"_qs);
    ASSERT_TRUE(field);
    field->forceActiveFocus();
    ASSERT_TRUE(spinUntil([&] { return prepared() && g_probeFrames >= 2; }, 15000)) << g_probeFrames;
    const int drawn = g_probeFrames;
    for (int i = 0; i < 5; ++i) {
        window->update();
        spinFor(60);
    }
    EXPECT_EQ(g_probeFrames, drawn) << "drawn again after its two frames";
    EXPECT_GT(framesSeen, 2);
    EXPECT_FALSE(redShown) << "a frame showed the page made ahead";
    EXPECT_EQ(redPage(), held.data());
    EXPECT_FALSE(held->isVisible());
    EXPECT_EQ(visibilityChanges, 0);
    auto* arrows = held->findChild<QQuickItem*>(u"arrows"_qs);
    ASSERT_TRUE(arrows);
    EXPECT_FALSE(arrows->property("focusTaken").toBool());
    EXPECT_EQ(window->activeFocusItem(), field);

    // Pushed, it shows red at once, and its listener takes the keys now: the page drawn ahead is the one
    // the route shows.
    router.navigate(RouteValue{u"RedAheadTestRoute"_qs, {}, {}});
    EXPECT_EQ(view->property("currentItem").value<QQuickItem*>(), held.data());
    ASSERT_TRUE(spinUntil([&] { return !view->property("busy").toBool() && redShown; }, 5000));
    EXPECT_TRUE(arrows->property("focusTaken").toBool());
}

}  // namespace
}  // namespace halvex
