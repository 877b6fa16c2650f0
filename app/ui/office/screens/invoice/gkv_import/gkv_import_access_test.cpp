// The practice settings' way to the GKV master-data import, on the practice screen's settings tab:
// shown to those who may change the practice's settings, and only on the practice screen.
#include "ui/office/screens/invoice/gkv_import/gkv_import_access.h"

#include "test_support/dialog_window_fixture.h"
#include "ui/office/screens/office/office_view_model.h"
#include "ui/shared/navigation/app_router.h"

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

// The import rights of the visual tree below an item (tab pages are items of a view, not its children).
std::vector<GkvImportAccess*> accessesBelow(QQuickItem* root) {
    std::vector<GkvImportAccess*> out;
    for (GkvImportAccess* a : root->findChildren<GkvImportAccess*>(Qt::FindDirectChildrenOnly)) out.push_back(a);
    for (QQuickItem* child : root->childItems())
        for (GkvImportAccess* a : accessesBelow(child)) out.push_back(a);
    return out;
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

    Stream<AppLockState> lock = Stream<AppLockState>::replaying();
    std::vector<std::unique_ptr<OfficeViewModel>> models;

    // The page of a route, with the acting person's rights fed to the practice screen and to every import
    // entry on it.
    std::unique_ptr<QQuickItem> page(const char* routeName, Stream<OfficePermissions> rights) {
        QQmlComponent component(engine.get());
        const QByteArray body =
            QByteArray(routeName) == "OfficeRoute"
                ? QByteArray("OfficeScreen { width: 1000; height: 800; viewModel: null }")
                : QByteArray("Item { width: 800; height: 600; property var router; property string routeName: \"") + routeName +
                      "\" }";
        component.setData("import QtQuick\nimport Halvex\n" + body, QUrl());
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.create()));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        if (!item) return item;
        item->setProperty("router", QVariant::fromValue<QObject*>(&router));
        item->setParentItem(window->contentItem());
        if (QByteArray(routeName) == "OfficeRoute") {
            models.push_back(std::make_unique<OfficeViewModel>(
                OfficeViewModel::Dependencies{.lockStates = lock, .permissions = rights}));
            item->setProperty("viewModel", QVariant::fromValue<QObject*>(models.back().get()));
        }
        followRights(item.get(), rights);
        return item;
    }
    // Once the tab pages stand.
    void followRights(QQuickItem* item, const Stream<OfficePermissions>& rights) {
        test::spinFor(300);
        for (auto* access : accessesBelow(item)) access->follow(rights);
        test::spinFor(50);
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
        {"reception on the practice page", "OfficeRoute",
         OfficePermissions::resolve(UserRole::receptionist, std::nullopt), false},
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

    // The right given later brings the settings tab with the entry; its button opens the import.
    Stream<OfficePermissions> rights = Stream<OfficePermissions>::replaying();
    const auto p = page("OfficeRoute", rights);
    ASSERT_TRUE(p);
    EXPECT_FALSE(itemNamed(p.get(), u"gkvImportSettings"_qs));
    rights.add(OfficePermissions::admin());
    followRights(p.get(), rights);
    QQuickItem* entry = itemNamed(p.get(), u"gkvImportSettings"_qs);
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isVisible());
    QQuickItem* button = itemNamed(entry, u"gkvImportSettingsButton"_qs);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->property("label").toString(), u"GKV-Stammdaten importieren"_qs);
    button->property("pressAction").value<QJSValue>().call();
    EXPECT_EQ(router.topRouteName(), u"GkvStammdatenImportRoute"_qs);
}

}  // namespace
}  // namespace halvex
