// The practice settings' way to the GKV master-data import, on the practice page while its screen is
// not built: shown to those who may change the practice's settings, and only on the practice page.
#include "ui/office/screens/invoice/gkv_import/gkv_import_access.h"

#include "test_support/dialog_window_fixture.h"
#include "ui/office/navigation/app_router.h"

#include <QJSValue>
#include <QQmlComponent>

#include <gtest/gtest.h>

namespace halvex {
namespace {

QQuickItem* itemNamed(QQuickItem* root, const QString& name) {
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) return child;
        if (QQuickItem* found = itemNamed(child, name)) return found;
    }
    return nullptr;
}

class GkvImportSettingsTest : public test::DialogWindowTest {
protected:
    Session session = [] {
        Session s;
        s.accessToken = u"token"_qs;
        s.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", 1}}}};
        return s;
    }();
    SessionSource source = [this] { return std::optional<Session>(session); };
    AppRouter router{AuthGuard(source), OfficeGuard(source)};

    // The placeholder page of a route, with the acting person's rights fed to its import entry.
    std::unique_ptr<QQuickItem> page(const char* routeName, Stream<OfficePermissions> rights) {
        QQmlComponent component(engine.get());
        // The practice tab has a page of its own (its meetings need no services here).
        const QByteArray body = QByteArray(routeName) == "OfficeRoute"
                                    ? QByteArray("OfficePlaceholderPage { width: 800; height: 600; viewModel: null }")
                                    : QByteArray("PlaceholderPage { width: 800; height: 600; routeName: \"") + routeName + "\" }";
        component.setData("import QtQuick\nimport Halvex\n" + body, QUrl());
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.create()));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        if (!item) return item;
        item->setProperty("router", QVariant::fromValue<QObject*>(&router));
        item->setParentItem(window->contentItem());
        if (auto* access = item->findChild<GkvImportAccess*>()) access->follow(rights);
        test::spinFor(50);
        return item;
    }
};

TEST_F(GkvImportSettingsTest, ThePracticePageListsTheImportForThoseWhoMayChangeSettings) {
    router.start();
    struct Case {
        const char* name;
        const char* route;
        OfficePermissions rights;
        bool shown;
    };
    const Case cases[] = {
        {"administration on the practice page", "OfficeRoute", OfficePermissions::admin(), true},
        {"reception on the practice page", "OfficeRoute", OfficePermissions::resolve(UserRole::receptionist, std::nullopt), false},
        {"administration on another page", "StatisticsRoute", OfficePermissions::admin(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream<OfficePermissions> rights = Stream<OfficePermissions>::replaying();
        rights.add(c.rights);
        const auto p = page(c.route, rights);
        ASSERT_TRUE(p);
        QQuickItem* entry = itemNamed(p.get(), u"gkvImportSettings"_qs);
        EXPECT_EQ(entry && entry->isVisible(), c.shown);
    }

    // The right given later shows the entry; its button opens the import.
    Stream<OfficePermissions> rights = Stream<OfficePermissions>::replaying();
    const auto p = page("OfficeRoute", rights);
    ASSERT_TRUE(p);
    QQuickItem* entry = itemNamed(p.get(), u"gkvImportSettings"_qs);
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->isVisible());
    rights.add(OfficePermissions::admin());
    EXPECT_TRUE(entry->isVisible());
    QQuickItem* button = itemNamed(entry, u"gkvImportSettingsButton"_qs);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->property("label").toString(), u"GKV-Stammdaten importieren"_qs);
    button->property("pressAction").value<QJSValue>().call();
    EXPECT_EQ(router.topRouteName(), u"GkvStammdatenImportRoute"_qs);
}

}  // namespace
}  // namespace halvex
