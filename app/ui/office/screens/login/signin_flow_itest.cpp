// The whole sign-in as a user goes through it: the registry filled as at start-up against the stand-in,
// the real root view offscreen, the credentials typed into the login screen, the first load, the
// logout back to the login screen.
#include "data/di/database_location.h"
#include "data/di/service_locator.h"
#include "data/di/service_registry.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/preferences/preferences.h"
#include "data/services/session/session_handler.h"
#include "data/services/toast/toast_overlay.h"
#include "data/services/universal/subscription_service.h"
#include "stand_in.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/test_util.h"
#include "ui/office/navigation/app_router.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

QQuickItem* findItem(QObject* root, const QString& name) {
    if (!root) return nullptr;
    for (auto* item : root->findChildren<QQuickItem*>(name))
        if (item->isVisible()) return item;
    return nullptr;
}

// Gives the field's input the focus and types the text key by key.
void typeInto(QQuickWindow& window, QQuickItem* field, const QString& text) {
    ASSERT_TRUE(field);
    QMetaObject::invokeMethod(field, "focusInput");
    ASSERT_TRUE(spinUntil([&] { return window.activeFocusItem() && field->isAncestorOf(window.activeFocusItem()); }, 3000));
    for (QChar c : text) QTest::keyClick(&window, c.toLatin1());
}

void click(QQuickWindow& window, QQuickItem* item) {
    ASSERT_TRUE(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}

bool toastShown(const QString& message) {
    ToastOverlayModel* model = ToastOverlayModel::instance();
    for (int i = 0; i < model->rowCount(); ++i)
        if (model->data(model->index(i), ToastOverlayModel::TitleRole).toString() == message) return true;
    return false;
}

TEST(SignInFlowITest, TypedCredentialsSignInLoadTheCacheAndTheLogoutReturnsToTheLogin) {
    const Practice practice = createPractice(u"Praxis Ende-zu-Ende"_qs);
    auto dir = tempDir();
    InMemorySecureStorage storage;
    RecordingCrashReporter crash;
    InMemoryPreferences preferences;
    BackendClient backend({StandIn::instance().url(), StandIn::instance().publishableKey()}, storage);
    await(backend.auth().initialize());

    ServiceRegistry& registry = ServiceRegistry::instance();
    ServiceLocatorContext context;
    context.storage = &storage;
    context.backend = &backend;
    context.crashReporter = &crash;
    context.location = DatabaseLocation{dir->path() + u"/databases"_qs, dir->path() + u"/legacy"_qs};
    context.databaseKey = testKey();
    context.installedVersion = u"1.0.0"_qs;
    context.preferences = &preferences;
    QDir().mkpath(context.location.folder);
    await(initServiceLocator(registry, context));
    SessionHandler session(backend, preferences, registry);
    SessionHandler::setShared(&session);

    {
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_qs);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Halvex\n"
                          "Item {\n"
                          "  width: 1200; height: 900\n"
                          "  MovariApp { objectName: \"app\"; anchors.fill: parent }\n"
                          "  Loader { anchors.fill: parent; active: LogoutOverlay.shown; sourceComponent: LogoutOverlayView {} }\n"
                          "  DialogLayer { anchors.fill: parent }\n"
                          "  ToastOverlay {}\n"
                          "}\n",
                          QUrl(u"qrc:/signin_flow_itest.qml"_qs));
        QQuickWindow window;
        window.resize(1200, 900);
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* rootItem = qobject_cast<QQuickItem*>(root.get());
        rootItem->setParentItem(window.contentItem());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        await(initSupabase());

        // Without a session the guards show the login screen.
        AppRouter* router = AppRouter::shared();
        ASSERT_TRUE(router);
        ASSERT_TRUE(spinUntil([&] { return findItem(rootItem, u"loginScreen"_qs); }, 5000));
        EXPECT_EQ(router->topRouteName(), u"LoginRoute"_qs);

        click(window, findItem(rootItem, u"passwordLoginButton"_qs));
        ASSERT_TRUE(spinUntil([&] { return findItem(rootItem, u"passwordForm"_qs); }, 3000));
        typeInto(window, findItem(findItem(rootItem, u"passwordForm"_qs), u"emailField"_qs), practice.adminEmail);
        typeInto(window, findItem(findItem(rootItem, u"passwordForm"_qs), u"passwordField"_qs), kPassword);
        QTest::keyClick(&window, Qt::Key_Return);

        // Signed in: the calendar, then the first load fills the cache.
        ASSERT_TRUE(spinUntil([&] { return router->topRouteName() == u"MainScaffold"_qs; }, 15000)) << router->topRouteName().toStdString();
        ASSERT_TRUE(spinUntil([&] { return registry.get<SubscriptionService>().baseLoadDone(); }, 60000));
        EXPECT_EQ(backend.auth().currentSession()->email(), practice.adminEmail.toLower());
        EXPECT_FALSE(findItem(rootItem, u"loginScreen"_qs));

        // Signing out: the cover, then the login screen with the toast, and no session.
        auto logout = logoutSupabase();
        EXPECT_TRUE(LogoutOverlay::instance()->shown());
        await(std::move(logout));
        EXPECT_FALSE(LogoutOverlay::instance()->shown());
        EXPECT_FALSE(backend.auth().currentSession());
        EXPECT_EQ(router->topRouteName(), u"LoginRoute"_qs);
        EXPECT_TRUE(spinUntil([&] { return findItem(rootItem, u"loginScreen"_qs); }, 5000));
        EXPECT_TRUE(toastShown(u"Erfolgreich ausgeloggt."_qs));
        EXPECT_FALSE(registry.get<SubscriptionService>().baseLoadDone());
        root.reset();
    }
    SessionHandler::setShared(nullptr);
    await(registry.reset());
    ToastOverlayModel::instance()->clear();
}

}  // namespace
}  // namespace halvex
