#include "office_screenshots.h"

#include "office_samples.h"
#include "ui/office/screens/invoice/gkv_import/gkv_import_access.h"
#include "ui/office/screens/office/office_tabs.h"
#include "ui/office/screens/office/detail/office_detail_view_model.h"
#include "ui/office/screens/office/office_view_model.h"
#include "ui/shared/views/dns/email_domain_dns_dialog.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

// The import rights of the visual tree (tab pages are items of a view, not its children).
void followBelow(QQuickItem* item, const Stream<OfficePermissions>& rights) {
    for (GkvImportAccess* a : item->findChildren<GkvImportAccess*>(Qt::FindDirectChildrenOnly)) a->follow(rights);
    for (QQuickItem* child : item->childItems()) followBelow(child, rights);
}

}  // namespace

void setUpOfficeScreen(QQuickItem* root, const QString& kind, const QString& tabKey) {
    auto* screen = root->findChild<QQuickItem*>(u"officeScreen"_qs);
    if (!screen) return;
    auto* vm = qobject_cast<OfficeViewModel*>(samples::sampleOfficeViewModel(kind, screen));
    screen->setProperty("viewModel", QVariant::fromValue(static_cast<QObject*>(vm)));
    settle(300);
    // The import entry follows the sample's rights rather than a permission service.
    static const Stream<OfficePermissions> admin = [] {
        auto s = Stream<OfficePermissions>::replaying();
        s.add(OfficePermissions::admin());
        return s;
    }();
    followBelow(root, admin);
    const QVariantList tabs = vm ? vm->tabs() : QVariantList{};
    for (int i = 0; i < tabs.size(); ++i) {
        if (tabs[i].toMap().value(u"key"_qs).toString() != tabKey) continue;
        if (auto* layout = root->findChild<QQuickItem*>(u"officeTabs"_qs))
            if (auto* selection = layout->property("tabSelection").value<QObject*>())
                QMetaObject::invokeMethod(selection, "select", Q_ARG(QVariant, i));
    }
    settle(700);
}

std::vector<ScreenshotView> officeScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/OfficeScreenPage.qml"_qs);
    auto shot = [page](QString kind, QString tab) {
        return std::function<void(QQuickItem*)>([kind, tab](QQuickItem* root) { setUpOfficeScreen(root, kind, tab); });
    };
    std::vector<ScreenshotView> out;
    const struct {
        const char16_t* kind;
        OfficeTabAccess access;
    } people[] = {
        {u"admin", {.admin = true, .settingsRight = true, .historyRight = true, .roomManagement = true}},
        {u"receptionist", {.historyRight = true, .roomManagement = true}},
    };
    for (const auto& p : people)
        for (const QString& key : officeTabKeys(p.access))
            out.push_back(
                {u"office_"_qs + QString::fromUtf16(p.kind) + u'_' + key, page, shot(QString::fromUtf16(p.kind), key)});
    out.push_back({u"office_settings_with_pin"_qs, page, shot(u"admin-pin"_qs, u"einstellungen"_qs)});
    out.push_back({u"office_settings_without_practice"_qs, page, shot(u"none"_qs, u"einstellungen"_qs)});
    out.push_back({u"office_meeting_delete"_qs, page, [](QQuickItem* root) {
                       setUpOfficeScreen(root, u"admin"_qs, u"stammdaten"_qs);
                       auto* screen = root->findChild<QQuickItem*>(u"officeScreen"_qs);
                       auto* vm = screen
                                      ? qobject_cast<OfficeViewModel*>(screen->property("viewModel").value<QObject*>())
                                      : nullptr;
                       if (vm && !vm->meetings().empty()) vm->deleteMeeting(*vm->meetings().front().id);
                       settle(600);
                   }});
    for (const char* kind : {"bank-pending", "bank-error", "bank-connected", "private", "domain-pending", "domain-error",
                             "domain-connected", "domain-records"})
        out.push_back({u"office_stammdaten_"_qs + QString::fromUtf8(kind), page, shot(QString::fromUtf8(kind), u"stammdaten"_qs)});
    // The sender domain's dialogs: the set-up method after connecting, the records, the token, the
    // refused free-mail address.
    auto domainAction = [](QString kind, std::function<void(OfficeViewModel&)> act) {
        return std::function<void(QQuickItem*)>([kind, act](QQuickItem* root) {
            setUpOfficeScreen(root, kind, u"stammdaten"_qs);
            auto* screen = root->findChild<QQuickItem*>(u"officeScreen"_qs);
            if (auto* vm = screen ? qobject_cast<OfficeViewModel*>(screen->property("viewModel").value<QObject*>()) : nullptr)
                act(*vm);
            settle(700);
        });
    };
    out.push_back({u"office_domain_setup_method"_qs, page, domainAction(u"admin"_qs, [](OfficeViewModel& vm) { vm.connectDomain(); })});
    out.push_back({u"office_domain_records_dialog"_qs, page,
                   domainAction(u"domain-records"_qs, [](OfficeViewModel& vm) { vm.showDomainRecords(); })});
    out.push_back({u"office_domain_token_dialog"_qs, page,
                   domainAction(u"domain-pending"_qs, [](OfficeViewModel&) { (void)showCloudflareTokenDialog(); })});
    out.push_back({u"office_domain_freemail"_qs, page,
                   domainAction(u"domain-freemail"_qs, [](OfficeViewModel& vm) { vm.connectDomain(); })});
    out.push_back({u"office_domain_remove"_qs, page,
                   domainAction(u"domain-connected"_qs, [](OfficeViewModel& vm) { vm.disconnectDomain(); })});
    out.push_back({u"office_bank_disconnect"_qs, page, [](QQuickItem* root) {
                       setUpOfficeScreen(root, u"bank-connected"_qs, u"stammdaten"_qs);
                       auto* screen = root->findChild<QQuickItem*>(u"officeScreen"_qs);
                       if (auto* vm = screen ? qobject_cast<OfficeViewModel*>(screen->property("viewModel").value<QObject*>())
                                             : nullptr)
                           vm->disconnectBank();
                       settle(600);
                   }});

    const QUrl detail(u"qrc:/screenshots/pages/OfficeDetailScreenPage.qml"_qs);
    auto edit = [](QString kind, std::function<void(OfficeDetailViewModel&)> then) {
        return std::function<void(QQuickItem*)>([kind, then](QQuickItem* root) {
            auto* screen = root->findChild<QQuickItem*>(u"officeDetailScreen"_qs);
            if (!screen) return;
            auto* vm = qobject_cast<OfficeDetailViewModel*>(samples::sampleOfficeDetailViewModel(kind, screen));
            screen->setProperty("model", QVariant::fromValue(static_cast<QObject*>(vm)));
            settle(600);
            if (vm && then) then(*vm);
            settle(600);
        });
    };
    out.push_back({u"office_detail_edit"_qs, detail, edit(u"admin"_qs, {})});
    out.push_back({u"office_detail_readonly"_qs, detail, edit(u"receptionist"_qs, {})});
    out.push_back({u"office_detail_domain_connected"_qs, detail, edit(u"domain-connected"_qs, {})});
    out.push_back({u"office_detail_discard"_qs, detail, edit(u"admin"_qs, [](OfficeDetailViewModel& vm) {
                       vm.form()->field(OfficeDetailField::city).setText(u"Freiburg"_qs);
                       vm.handleCancel();
                   })});
    out.push_back({u"office_detail_refused"_qs, detail, edit(u"admin"_qs, [](OfficeDetailViewModel& vm) {
                       vm.form()->field(OfficeDetailField::invoiceIban).setText(u"DE89 3704 0044 0532 0130 01"_qs);
                       vm.handleSave();
                   })});
    return out;
}

}  // namespace halvex::screenshots
