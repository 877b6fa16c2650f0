#include "office_screenshots.h"

#include "office_samples.h"
#include "ui/office/screens/invoice/gkv_import/gkv_import_access.h"
#include "ui/office/screens/office/office_tabs.h"
#include "ui/office/screens/office/detail/office_detail_view_model.h"
#include "ui/office/screens/office/office_view_model.h"
#include "ui/office/screens/office/team/office_team_view_model.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

// The import rights of the visual tree (tab pages are items of a view, not its children).
void followBelow(QQuickItem* item, const Stream<OfficePermissions>& rights) {
    for (GkvImportAccess* a : item->findChildren<GkvImportAccess*>(Qt::FindDirectChildrenOnly)) a->follow(rights);
    for (QQuickItem* child : item->childItems()) followBelow(child, rights);
}

template <typename T>
Stream<T> holding(T value) {
    auto s = Stream<T>::replaying();
    s.add(std::move(value));
    return s;
}

// The team of the sample practice: the signed-in admin, a therapist's account, a local reception
// without e-mail, two therapists; the admin signed in on two devices.
OfficeTeamViewModel* sampleTeamViewModel(QObject* parent) {
    auto person = [](qint64 id, const char16_t* uuid, const char16_t* first, const char16_t* last, const char16_t* email,
                     const char16_t* role, bool pin) {
        UserProfile p;
        p.id = id, p.uuid = QString::fromUtf16(uuid), p.officeId = 1, p.email = QString::fromUtf16(email);
        p.firstName = QString::fromUtf16(first), p.lastName = QString::fromUtf16(last), p.role = QString::fromUtf16(role);
        if (pin) p.unlockPinHash = u"x"_qs;
        return p;
    };
    std::vector<UserProfile> users{
        person(1, u"u-admin", u"Katrin", u"Weiß", u"k.weiss@praxis-weiss.de", u"admin", true),
        person(2, u"u-thera", u"Jonas", u"Becker", u"jonas.becker@praxis-weiss.de", u"therapist", true),
        person(3, u"u-local", u"Empfang", u"Vormittag", u"", u"receptionist", false),
    };
    auto therapist = [](qint64 id, const char16_t* first, const char16_t* last, qint64 color, bool pin) {
        Therapist t;
        t.id = id, t.firstName = QString::fromUtf16(first), t.lastName = QString::fromUtf16(last), t.color = color;
        if (pin) t.unlockPinHash = u"x"_qs;
        return t;
    };
    std::vector<Therapist> therapists{therapist(7, u"Lena", u"Schröder", 2, true), therapist(8, u"Mehmet", u"Arslan", 5, false)};
    OfficeDevice laptop, tablet;
    laptop.userUuid = tablet.userUuid = u"u-admin"_qs;
    AppLockState lock;
    lock.authenticatedUser = users[0];
    lock.effectiveRole = UserRole::admin;
    lock.activeAccessType = ActiveAccessType::authenticatedUser;
    OfficeTeamViewModel::Dependencies d;
    d.users = holding(users);
    d.therapists = holding(therapists);
    d.devices = holding(std::vector<OfficeDevice>{laptop, tablet});
    d.lockStates = holding(lock);
    return new OfficeTeamViewModel(std::move(d), parent);
}

}  // namespace

void setUpOfficeScreen(QQuickItem* root, const QString& kind, const QString& tabKey) {
    auto* screen = root->findChild<QQuickItem*>(u"officeScreen"_qs);
    if (!screen) return;
    auto* vm = qobject_cast<OfficeViewModel*>(samples::sampleOfficeViewModel(kind, screen));
    screen->setProperty("viewModel", QVariant::fromValue(static_cast<QObject*>(vm)));
    if (tabKey == u"benutzer"_qs)
        screen->setProperty("teamViewModel", QVariant::fromValue(static_cast<QObject*>(sampleTeamViewModel(screen))));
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
    for (const char* kind : {"bank-pending", "bank-error", "bank-connected", "private"})
        out.push_back({u"office_stammdaten_"_qs + QString::fromUtf8(kind), page, shot(QString::fromUtf8(kind), u"stammdaten"_qs)});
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
