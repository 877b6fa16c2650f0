// The router view over the real router and its preparer: a route that opts in shows a page made
// ahead, opened with the route's record after the push and before any frame shows some of it, and
// every entry gets a fresh page; a route without the opt-in is created when pushed, with its
// properties at completion.
#include "ui/office/navigation/added_routes.h"
#include "ui/office/navigation/app_router.h"
#include "ui/office/navigation/prepared_routes.h"

#include "test_support/test_util.h"

#include <QFile>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>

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
    const QStringList productRoutes = preparedRoutes();
    setPreparedRoutes({u"PreparedTestRoute"_qs});
    struct Restore {
        QStringList routes;
        ~Restore() { setPreparedRoutes(routes); }
    } restore{productRoutes};

    const std::optional<Session> session = signedIn();
    const SessionSource source = [&] { return session; };
    AppRouter router{AuthGuard(source), OfficeGuard(source)};
    QQmlEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_qs);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Halvex
        Window {
            width: 800; height: 600; visible: true
            required property AppRouter appRouter
            property alias view: view
            RouterView { id: view; anchors.fill: parent; router: appRouter }
        })",
                      QUrl());
    std::unique_ptr<QObject> window(component.createWithInitialProperties({{u"appRouter"_qs, QVariant::fromValue(&router)}}));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    auto* view = window->property("view").value<QQuickItem*>();
    ASSERT_TRUE(view);
    const auto current = [&] { return view->property("currentItem").value<QQuickItem*>(); };
    const auto prepared = [&] { return view->property("pagesPrepared").toBool(); };
    // The page waiting for the route, not shown and without any record.
    const auto waitingPage = [&]() -> QQuickItem* {
        for (QQuickItem* item : view->childItems())
            for (QQuickItem* held : item->childItems())
                if (held->objectName() == u"testPage"_qs) return held;
        return nullptr;
    };

    router.navigate(withRecord(u"PlainTestRoute"_qs, u"Startseite"_qs));
    ASSERT_TRUE(spinUntil(prepared));
    QPointer<QQuickItem> first = waitingPage();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(first->property("shown").toString(), QString());

    // Each frame synchronised while a page made ahead is on top: how much of it showed, and whether it
    // was open by then.
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.get());
    ASSERT_TRUE(quickWindow);
    struct Frame {
        qreal opacity;
        bool open;
    };
    std::vector<Frame> frames;
    QObject::connect(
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

}  // namespace
}  // namespace halvex
