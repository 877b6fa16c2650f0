#pragma once

// Integration tests only (needs the stand-in): the application as it runs once someone signed in. The
// registry is filled as at start-up against the stand-in, the real root view with the dialog layer and
// the toasts lies in an offscreen window, and an account signs in through the session handling (the
// shell shown, the first load done). Tests drive it the way a user does: clicks, keys, objectNames.
#include "data/di/database_location.h"
#include "data/di/service_locator.h"
#include "data/di/service_registry.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/preferences/preferences.h"
#include "data/services/privacy_consent/privacy_consent_service.h"
#include "data/services/salutation/salutation_service.h"
#include "data/services/session/session_handler.h"
#include "data/services/toast/toast_overlay.h"
#include "data/services/universal/subscription_service.h"
#include "stand_in.h"
#include "test_support/item_clicks.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/test_util.h"
#include "ui/office/main/view_services.h"
#include "ui/office/navigation/session_navigation.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/views/dialog_host.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace halvex::test {

class SignedInAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        backend = std::make_unique<BackendClient>(
            BackendConfig{StandIn::instance().url(), StandIn::instance().publishableKey()}, storage);
        await(backend->auth().initialize());
        context.storage = &storage;
        context.backend = backend.get();
        context.crashReporter = &crash;
        context.location = DatabaseLocation{dir->path() + u"/databases"_qs, dir->path() + u"/legacy"_qs};
        context.databaseKey = testKey();
        context.installedVersion = u"1.0.0"_qs;
        context.preferences = &preferences;
        context.registerViewServices = provideViewServices;
        QDir().mkpath(context.location.folder);
        await(initServiceLocator(registry(), context));
        registry().get<SalutationService>().bindToLocalOffice();
        // This device accepted the privacy terms earlier: no first-run screen over the pages.
        await(registry().get<PrivacyConsentService>().markAccepted());
        session = std::make_unique<SessionHandler>(*backend, preferences, registry(), sessionNavigation.rootView());
        sessionNavigation.follow(*session);
        SessionHandler::setShared(session.get());

        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(u"qrc:/qt/qml"_qs);
        QQmlComponent component(engine.get());
        component.setData(
            "import QtQuick\nimport Halvex\n"
            "Item {\n"
            "  MovariApp { anchors.fill: parent }\n"
            "  Loader { anchors.fill: parent; active: LogoutOverlay.shown; sourceComponent: LogoutOverlayView {} }\n"
            "  DialogLayer { anchors.fill: parent }\n"
            "  ToastOverlay {}\n"
            "}\n",
            QUrl(u"qrc:/signed_in_app_fixture.qml"_qs));
        window = std::make_unique<QQuickWindow>();
        window->resize(1200, 900);
        root.reset(qobject_cast<QQuickItem*>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        // As the program's view holds its root: a child of the content item, visually and as an object.
        root->setParentItem(window->contentItem());
        root->setParent(window->contentItem());
        root->setSize(QSizeF(1200, 900));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        await(initSupabase());
        ASSERT_TRUE(spinUntil([] { return AppRouter::shared() != nullptr; }));
    }

    void TearDown() override {
        DialogHost::shared().dismissAll();
        root.reset();
        window.reset();
        engine.reset();
        SessionHandler::setShared(nullptr);
        session.reset();
        await(registry().reset());
        ToastOverlayModel::instance()->clear();
    }

    static ServiceRegistry& registry() { return ServiceRegistry::instance(); }
    static AppRouter& router() { return *AppRouter::shared(); }

    // The practice's first-run set-up is behind it (no first-run screen over the shell); further columns
    // of its record as given.
    static void finishOnboarding(qint64 officeId, Json columns = Json::object()) {
        columns["onboarding_completed_at"] = "2024-03-05T13:00:00.000Z";
        TestClient service = serviceClient();
        await(service->from(u"office"_qs).update(columns).eq(u"id"_qs, officeId).execute());
    }

    // Signs the account in as the login screen would and waits for the shell and the first load.
    void signIn(const QString& email) {
        await(backend->auth().signInWithPassword(email, kPassword));
        ASSERT_TRUE(spinUntil([] { return router().topRouteName() == u"MainScaffold"_qs; }, 15000))
            << router().topRouteName().toStdString();
        ASSERT_TRUE(spinUntil([] { return registry().get<SubscriptionService>().baseLoadDone(); }, 60000));
    }

    // A new account has no PIN yet (the device cannot be locked until it has one): it gets one, as
    // the profile's "PIN vergeben" stores it.
    void setUpPin(const QString& pin) {
        AppLockService& lock = registry().get<AppLockService>();
        ASSERT_TRUE(lock.currentState().currentAccessNeedsPinSetup);
        ASSERT_TRUE(await(lock.setOwnPin(pin)));
        ASSERT_TRUE(spinUntil([&] { return !lock.currentState().currentAccessNeedsPinSetup; }, 15000));
    }

    // Someone new on this device sees the hint on the rail's help button first and taps it away.
    void dismissHelpHint() {
        click(waitFor(u"hintUnderstood"_qs, nullptr, 10000));
        ASSERT_TRUE(spinUntil([&] { return !find(u"hintUnderstood"_qs); }));
    }

    // The first visible item of that name below the item (the whole window when none is given).
    QQuickItem* find(const QString& name, QQuickItem* below = nullptr) const {
        return findVisible(below ? below : window->contentItem(), name);
    }
    QQuickItem* waitFor(const QString& name, QQuickItem* below = nullptr, int timeoutMs = 5000) const {
        QQuickItem* found = nullptr;
        spinUntil([&] { return (found = find(name, below)) != nullptr; }, timeoutMs);
        return found;
    }
    // Every visible item of that name below the item.
    QList<QQuickItem*> findAll(const QString& name, QQuickItem* below) const {
        QList<QQuickItem*> out;
        collectVisible(below, name, out);
        return out;
    }
    // The dialog shown last, none when none is open.
    static QQuickItem* topDialog() {
        const auto views = DialogHost::shared().openViews();
        return views.isEmpty() ? nullptr : views.last();
    }

    // Clicks the item's centre once it is shown there and at rest (sheets and pages slide in, a tab's page
    // comes into view); a tab until it is the selected one (item_clicks.h).
    void click(QQuickItem* item) {
        ASSERT_TRUE(item);
        clickWhenShown(window.get(), item);
    }
    // Clicks into the field and types the text key by key.
    void typeInto(QQuickItem* field, const QString& text) {
        ASSERT_TRUE(field);
        click(field);
        ASSERT_TRUE(spinUntil(
            [&] { return window->activeFocusItem() == field || field->isAncestorOf(window->activeFocusItem()); }));
        typeText(text);
    }
    // Types into whatever has the focus (ASCII text).
    void typeText(const QString& text) {
        for (QChar c : text) QTest::keyClick(window.get(), c.toLatin1());
    }
    void pressKey(Qt::Key key) { QTest::keyClick(window.get(), key); }

    static bool toastShown(const QString& message) {
        ToastOverlayModel* model = ToastOverlayModel::instance();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->data(model->index(i), ToastOverlayModel::TitleRole).toString() == message) return true;
        return false;
    }

    std::unique_ptr<QTemporaryDir> dir = tempDir();
    InMemorySecureStorage storage;
    RecordingCrashReporter crash;
    InMemoryPreferences preferences;
    std::unique_ptr<BackendClient> backend;
    ServiceLocatorContext context;
    SessionNavigation sessionNavigation;
    std::unique_ptr<SessionHandler> session;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> root;

private:
    static QQuickItem* findVisible(QQuickItem* item, const QString& name) {
        if (!item) return nullptr;
        for (QQuickItem* child : item->childItems()) {
            if (!child->isVisible()) continue;
            if (child->objectName() == name) return child;
            if (QQuickItem* found = findVisible(child, name)) return found;
        }
        return nullptr;
    }
    static void collectVisible(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
        if (!item) return;
        for (QQuickItem* child : item->childItems()) {
            if (!child->isVisible()) continue;
            if (child->objectName() == name) out << child;
            collectVisible(child, name, out);
        }
    }
};

}  // namespace halvex::test
