/*
 * Builds the views of the practice screen and of its edit screen over sample data. Views of the
 * practice screen go through setUpOfficeScreen, which puts in the sample view models, hands out
 * import rights and opens a tab by its key. Views that need a dialog or a scrolled page then read
 * the view model back from the screen's property, act on it and settle again. The edit screen has
 * its own page and path, in which a sample form is filled and then saved or cancelled. The setups
 * run after the list is returned, so their lambdas hold copies of what they use.
 */
#include "office_screenshots.h"

#include "office_samples.h"
#include "ui/office/screens/invoice/gkv_import/gkv_import_access.h"
#include "ui/office/screens/office/office_tabs.h"
#include "ui/office/screens/office/detail/office_detail_view_model.h"
#include "ui/office/screens/office/office_view_model.h"
#include "ui/shared/views/dns/email_domain_dns_dialog.h"
#include "core/clock.h"
#include "ui/office/screens/office/history/history_view_model.h"
#include "ui/office/screens/office/team/office_team_view_model.h"
#include "ui/shared/views/pin_dialogs.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

// The import rights of the visual tree (tab pages are items of a view, not its children).
void followBelow(QQuickItem* item, const Stream<OfficePermissions>& rights) {
    // Looks only at direct children because the recursion visits each visual item itself. A
    // recursive search here would reach the same access object again from several ancestors and
    // make it follow the stream more than once.
    for (GkvImportAccess* a : item->findChildren<GkvImportAccess*>(Qt::FindDirectChildrenOnly)) a->follow(rights);
    for (QQuickItem* child : item->childItems()) followBelow(child, rights);
}

// Wraps a fixed value as a stream. The value is added before anyone listens, so the stream has to
// be a replaying one; a listener that comes later would otherwise miss it.
template <typename T>
Stream<T> holding(T value) {
    auto s = Stream<T>::replaying();
    s.add(std::move(value));
    return s;
}

// The team of the sample practice: the signed-in admin, a therapist's account, a local reception
// without e-mail, two therapists; the admin signed in on two devices.
OfficeTeamViewModel* sampleTeamViewModel(QObject* parent) {
    // The ids and uuids tie the samples together: devices name their user by uuid, and the team
    // views further down address account 3 and therapist 7 by id.
    auto person = [](qint64 id, const char16_t* uuid, const char16_t* first, const char16_t* last, const char16_t* email,
                     const char16_t* role, bool pin) {
        UserProfile p;
        p.id = id, p.uuid = QString::fromUtf16(uuid), p.officeId = 1, p.email = QString::fromUtf16(email);
        p.firstName = QString::fromUtf16(first), p.lastName = QString::fromUtf16(last), p.role = QString::fromUtf16(role);
        // Without pin the hash keeps its default, so the account or therapist counts as having no
        // PIN. Account 3 is such a case and is the one office_team_pin_set uses.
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
    auto device = [](const char16_t* id, const char16_t* user, const char16_t* name, const char16_t* platform,
                     const char16_t* version, int daysAgo) {
        OfficeDevice d;
        d.id = QString::fromUtf16(id), d.officeId = 1, d.userUuid = QString::fromUtf16(user);
        // The key is derived from the id, so device 1 gets key-1, the value the deviceKey
        // dependency returns below. That makes the laptop the device the screen runs on.
        d.deviceKey = u"key-"_qs + d.id, d.deviceName = QString::fromUtf16(name);
        d.platform = QString::fromUtf16(platform), d.appVersion = QString::fromUtf16(version);
        // Last seen the given number of days and one hour ago, so 0 gives one hour and 2 gives 49
        // hours. The widening to qint64 is needed: 45 days are 3,888,000,000 ms, more than a
        // 32-bit int holds.
        d.lastSeenAt = Timestamp::fromMillis((Clock::now().micros() / 1000) - qint64(daysAgo) * 86400000 - 3600000, false);
        return d;
    };
    OfficeDevice laptop = device(u"1", u"u-admin", u"MacBook Pro Empfang", u"macOS", u"3.4.1", 0);
    OfficeDevice tablet = device(u"2", u"u-admin", u"iPad Behandlungsraum", u"iOS", u"3.4.1", 1);
    OfficeDevice desk = device(u"3", u"u-local", u"Empfangs-PC", u"Windows", u"3.4.0", 2);
    // Asked to sign out ten minutes ago, with signOutAt left unset: the request is still open.
    desk.signOutRequestedAt = Timestamp::fromMillis((Clock::now().micros() / 1000) - 600000, false);
    OfficeDevice old = device(u"4", u"u-thera", u"Galaxy Tab", u"Android", u"3.1.0", 45);
    // Its user uuid belongs to none of the sample accounts, and an empty version is passed. It
    // covers a device whose owner is not in the list.
    OfficeDevice gone = device(u"5", u"u-gone", u"Laptop Praktikum", u"Linux", u"", 3);
    // Both times are set to the same moment a day ago, so this sign-out is finished, unlike the
    // one of the desk device.
    gone.signOutRequestedAt = gone.signOutAt = Timestamp::fromMillis((Clock::now().micros() / 1000) - 86400000, false);
    OfficeInvitation invitation;
    invitation.id = 11, invitation.officeId = 1, invitation.email = u"neu@praxis-weiss.de"_qs;
    AppLockState lock;
    // The session belongs to the first sample account, so users[0] has to stay the admin for the
    // role set below to fit.
    lock.authenticatedUser = users[0];
    lock.effectiveRole = UserRole::admin;
    lock.activeAccessType = ActiveAccessType::authenticatedUser;
    OfficeTeamViewModel::Dependencies d;
    d.users = holding(users);
    d.therapists = holding(therapists);
    const std::vector<OfficeDevice> devices{laptop, tablet, desk, old, gone};
    d.deviceKey = []() -> QCoro::Task<QString> { co_return u"key-1"_qs; };
    // Each call gives a new stream that already holds the five devices, so the card has its rows
    // without a backend.
    d.devices = [devices]() -> QCoro::Task<Stream<std::vector<OfficeDevice>>> { co_return holding(devices); };
    d.invitations = holding(std::vector<OfficeInvitation>{invitation});
    Office office;
    office.id = 1;
    // An object of roles, each with an object of rights. Only finance_statistics is entered for
    // the receptionist; nothing is entered for the other roles.
    office.rolePermissions = Json{{"receptionist", {{"finance_statistics", true}}}};
    d.office = holding(std::optional<Office>(office));
    // The reveal confirms at once and shows a fixed PIN.
    d.confirmOwnPin = [](QPointer<QObject>) -> QCoro::Task<bool> { co_return true; };
    d.revealPin = [](qint64, UnlockPinOwner) -> QCoro::Task<std::optional<QString>> { co_return u"5820"_qs; };
    // The dialog function takes length, message and title directly, and its task is handed back to
    // the caller. The guard object is not needed for it and is dropped.
    d.promptNewPin = [](QPointer<QObject>, int length, QString message, QString title) {
        return promptForNewPin(length, message, title);
    };
    d.showPin = [](QPointer<QObject>, QString title, QString text, QString pin) -> QCoro::Task<void> {
        // The callback gets title, text and PIN, while the dialog takes them the other way round.
        // All three are QString, so a mix-up would compile and show the PIN as the title.
        co_await showGeneratedPinDialog(pin, text, title);
    };
    d.lockStates = holding(lock);
    return new OfficeTeamViewModel(std::move(d), parent);
}

// A page of the practice's history: a questionnaire entry, a PIN, a price, a picture and a payment.
HistoryViewModel* sampleHistoryViewModel(QObject* parent) {
    auto entry = [](QString table, qint64 id, QString op, QString actor, QString subject, Json changes, int minutesAgo) {
        // Fills only the fields given. A null changes value leaves the entry's changes untouched,
        // as in the insert and reveal entries, which have no old and new values to show.
        AuditEntry e;
        e.tableName = table, e.recordId = id, e.operation = op, e.actorName = actor, e.subjectLabel = subject;
        if (!changes.is_null()) e.changes = changes;
        // Minutes become microseconds: 5 minutes are 300,000,000. From 36 minutes on the product
        // no longer fits a 32-bit int, hence the qint64.
        e.createdAt = Timestamp::fromMicros(Clock::now().micros() - qint64(minutesAgo) * 60000000, false);
        return e;
    };
    // One changed column in the stored form, an object with old and new. The price entry, for
    // example, becomes old 2650 and new 2890.
    auto change = [](Json old, Json next) { return Json{{"old", old}, {"new", next}}; };
    // The entries run from newest to oldest, 5 to 900 minutes back. The invoice's notes go from
    // null to a string that itself contains JSON, so that entry needs a second parse to get at the
    // payment reason.
    QList<AuditEntry> page{
        entry(u"patient"_qs, 4, u"update"_qs, u"Lena Schröder"_qs, u"Erika Mustermann"_qs,
              Json{{"phone_number", change("0761 1234", "0761 98765")}, {"insurance_type", change("law", "private")}}, 5),
        entry(u"therapist"_qs, 7, u"update"_qs, u"k.weiss@praxis-weiss.de"_qs, u"Lena Schröder"_qs,
              Json{{"unlock_pin_hash", change("a", "b")}, {"unlock_pin_salt", change("c", "d")}}, 30),
        entry(u"treatment"_qs, 2, u"update"_qs, u"k.weiss@praxis-weiss.de"_qs, u"Krankengymnastik"_qs,
              Json{{"price_cents", change(2650, 2890)}}, 90),
        entry(u"invoice"_qs, 31, u"update"_qs, u"Empfang Vormittag"_qs, u"RE-2026-0031"_qs,
              Json{{"notes", change(nullptr, R"({"manual_payment_reason":"Bar bezahlt"})")}}, 180),
        entry(u"appointment"_qs, 88, u"insert"_qs, QString(), QString(), Json(), 600),
        entry(u"user_profile"_qs, 3, u"reveal"_qs, u"k.weiss@praxis-weiss.de"_qs, u"Empfang Vormittag"_qs, Json(), 900),
    };
    // Goes by position: the patient entry has to stay first to be the one marked as coming from
    // the questionnaire.
    page[0].source = u"questionnaire"_qs;
    HistoryViewModel::Dependencies d;
    // The arguments are ignored, so a request for another page or filter returns the same six
    // entries.
    d.fetchPage = [page](int, std::optional<qint64>, std::optional<QString>) -> QCoro::Task<QList<AuditEntry>> {
        co_return QList<AuditEntry>(page);
    };
    return new HistoryViewModel(std::move(d), parent);
}

}  // namespace

// The order matters: the view models go in first, the screen settles, rights are handed out, and
// only then is the tab selected. Without an officeScreen in the page nothing happens.
void setUpOfficeScreen(QQuickItem* root, const QString& kind, const QString& tabKey) {
    auto* screen = root->findChild<QQuickItem*>(u"officeScreen"_qs);
    if (!screen) return;
    auto* vm = qobject_cast<OfficeViewModel*>(samples::sampleOfficeViewModel(kind, screen));
    // Stored as a plain QObject pointer, the type the setups below ask for when they read the
    // property back and cast it to its class.
    screen->setProperty("viewModel", QVariant::fromValue(static_cast<QObject*>(vm)));
    if (tabKey == u"benutzer"_qs)
        screen->setProperty("teamViewModel", QVariant::fromValue(static_cast<QObject*>(sampleTeamViewModel(screen))));
    settle(300);
    // The import entry follows the sample's rights rather than a permission service.
    static const Stream<OfficePermissions> admin = [] {
        // Built on the first call and shared by later ones, so the stream lives as long as the
        // program and outlasts the pages that follow it. It grants admin rights whatever the kind
        // is, the receptionist included.
        auto s = Stream<OfficePermissions>::replaying();
        s.add(OfficePermissions::admin());
        return s;
    }();
    // Reaches only items that exist by now, which is why the settle comes before it.
    followBelow(root, admin);
    const QVariantList tabs = vm ? vm->tabs() : QVariantList{};
    // Turns the key into its position in the view model's list, which is the index the selection
    // takes. With the key at the third place, select gets 2. A key that is not in the list selects
    // nothing, and the tab shown at the start stays open.
    for (int i = 0; i < tabs.size(); ++i) {
        if (tabs[i].toMap().value(u"key"_qs).toString() != tabKey) continue;
        if (auto* layout = root->findChild<QQuickItem*>(u"officeTabs"_qs))
            if (auto* selection = layout->property("tabSelection").value<QObject*>())
                QMetaObject::invokeMethod(selection, "select", Q_ARG(QVariant, i));
    }
    settle(700);
    // The history page is looked up by name after its tab has been opened and settled. Its view
    // model is set before start is called, so the page is already bound when the entries come in.
    if (tabKey == u"historie"_qs)
        if (auto* history = findItem(root, u"officeTab_historie"_qs)) {
            auto* sample = sampleHistoryViewModel(history);
            history->setProperty("viewModel", QVariant::fromValue(static_cast<QObject*>(sample)));
            sample->start(history);
            settle(500);
        }
}

std::vector<ScreenshotView> officeScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/OfficeScreenPage.qml"_qs);
    auto shot = [page](QString kind, QString tab) {
        return std::function<void(QQuickItem*)>([kind, tab](QQuickItem* root) { setUpOfficeScreen(root, kind, tab); });
    };
    std::vector<ScreenshotView> out;
    // kind picks the sample view model and is part of the view's name, while access only decides
    // which tab keys are gone through. The two have to describe the same person. For admin, a key
    // historie gives the view office_admin_historie.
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
    // Wraps an action on the team view model. It works only because setUpOfficeScreen sets
    // teamViewModel for the benutzer tab. The action is called without a test for empty, so a
    // callable has to be passed; the settle after it gives a dialog time to open.
    auto team = [](std::function<void(QQuickItem*, OfficeTeamViewModel&)> then) {
        return std::function<void(QQuickItem*)>([then](QQuickItem* root) {
            setUpOfficeScreen(root, u"admin"_qs, u"benutzer"_qs);
            auto* screen = root->findChild<QQuickItem*>(u"officeScreen"_qs);
            if (auto* vm = screen ? qobject_cast<OfficeTeamViewModel*>(screen->property("teamViewModel").value<QObject*>())
                                  : nullptr)
                then(root, *vm);
            settle(600);
        });
    };
    // The team tab scrolled to one of its cards.
    for (const char* section : {"invitationsSection", "devicesSection", "rolePermissionsSection"})
        out.push_back({u"office_team_"_qs + QString::fromUtf8(section), page,
                       team([name = QString::fromUtf8(section)](QQuickItem* root, OfficeTeamViewModel&) {
                           // Both lookups go through the visual tree, and the card is searched
                           // only inside the team tab. If either is missing, the page stays
                           // unscrolled.
                           auto* tab = findItem(root, u"officeTab_benutzer"_qs);
                           auto* card = tab ? findItem(tab, name) : nullptr;
                           // y is measured in the card's parent, so it serves as contentY as long
                           // as the card sits directly in the scrolled content.
                           if (card) tab->setProperty("contentY", card->y());
                       })});
    out.push_back({u"office_team_pin_set"_qs, page, team([](QQuickItem*, OfficeTeamViewModel& vm) { vm.setPinFor(u"user"_qs, 3); })});
    // Therapist 7 is the one with a PIN hash; therapist 8 has none.
    out.push_back({u"office_team_pin_reveal"_qs, page,
                   team([](QQuickItem*, OfficeTeamViewModel& vm) { vm.revealPinFor(u"therapist"_qs, 7); })});
    out.push_back({u"office_team_delete_user"_qs, page, team([](QQuickItem*, OfficeTeamViewModel& vm) { vm.deleteUserById(3); })});
    // Device 2 is the signed-in admin's tablet, not the device whose key the screen takes as its
    // own.
    out.push_back({u"office_team_sign_out_device"_qs, page,
                   team([](QQuickItem*, OfficeTeamViewModel& vm) { vm.signOutDeviceById(u"2"_qs); })});
    out.push_back({u"office_settings_with_pin"_qs, page, shot(u"admin-pin"_qs, u"einstellungen"_qs)});
    out.push_back({u"office_settings_without_practice"_qs, page, shot(u"none"_qs, u"einstellungen"_qs)});
    out.push_back({u"office_meeting_delete"_qs, page, [](QQuickItem* root) {
                       setUpOfficeScreen(root, u"admin"_qs, u"stammdaten"_qs);
                       auto* screen = root->findChild<QQuickItem*>(u"officeScreen"_qs);
                       // The screen and its view model can each be missing. The check for an empty
                       // meeting list has to come before front(), which is undefined on an empty
                       // container.
                       auto* vm = screen
                                      ? qobject_cast<OfficeViewModel*>(screen->property("viewModel").value<QObject*>())
                                      : nullptr;
                       if (vm && !vm->meetings().empty()) vm->deleteMeeting(*vm->meetings().front().id);
                       settle(600);
                   }});
    // Each kind is both the sample to load and the end of the name, hyphens kept, as in
    // office_stammdaten_bank-pending.
    for (const char* kind : {"bank-pending", "bank-error", "bank-connected", "private", "domain-pending", "domain-error",
                             "domain-connected", "domain-records"})
        out.push_back({u"office_stammdaten_"_qs + QString::fromUtf8(kind), page, shot(QString::fromUtf8(kind), u"stammdaten"_qs)});
    // The sender domain's dialogs: the set-up method after connecting, the records, the token, the
    // refused free-mail address.
    auto domainAction = [](QString kind, std::function<void(OfficeViewModel&)> act) {
        // The counterpart of team for the master data tab: it reads viewModel instead of
        // teamViewModel and also expects a callable.
        return std::function<void(QQuickItem*)>([kind, act](QQuickItem* root) {
            setUpOfficeScreen(root, kind, u"stammdaten"_qs);
            auto* screen = root->findChild<QQuickItem*>(u"officeScreen"_qs);
            if (auto* vm = screen ? qobject_cast<OfficeViewModel*>(screen->property("viewModel").value<QObject*>()) : nullptr)
                act(*vm);
            settle(700);
        });
    };
    // The same call as in office_domain_freemail; only the sample behind it differs, and with it
    // the dialog that opens.
    out.push_back({u"office_domain_setup_method"_qs, page, domainAction(u"admin"_qs, [](OfficeViewModel& vm) { vm.connectDomain(); })});
    out.push_back({u"office_domain_records_dialog"_qs, page,
                   domainAction(u"domain-records"_qs, [](OfficeViewModel& vm) { vm.showDomainRecords(); })});
    // Opens the dialog directly, without the view model. The result is dropped because the setup
    // has to return while the dialog is still open.
    out.push_back({u"office_domain_token_dialog"_qs, page,
                   domainAction(u"domain-pending"_qs, [](OfficeViewModel&) { (void)showCloudflareTokenDialog(); })});
    out.push_back({u"office_domain_freemail"_qs, page,
                   domainAction(u"domain-freemail"_qs, [](OfficeViewModel& vm) { vm.connectDomain(); })});
    out.push_back({u"office_domain_remove"_qs, page,
                   domainAction(u"domain-connected"_qs, [](OfficeViewModel& vm) { vm.disconnectDomain(); })});
    // Starts from the connected sample, since the question about removing a bank needs one to
    // remove.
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
        // This page has an officeDetailScreen and takes its view model as model, not viewModel, so
        // setUpOfficeScreen cannot be used. The first settle lets the form fill before then
        // changes it.
        return std::function<void(QQuickItem*)>([kind, then](QQuickItem* root) {
            auto* screen = root->findChild<QQuickItem*>(u"officeDetailScreen"_qs);
            if (!screen) return;
            auto* vm = qobject_cast<OfficeDetailViewModel*>(samples::sampleOfficeDetailViewModel(kind, screen));
            screen->setProperty("model", QVariant::fromValue(static_cast<QObject*>(vm)));
            settle(600);
            // Views without an action pass an empty function, and calling that would throw.
            if (vm && then) then(*vm);
            settle(600);
        });
    };
    out.push_back({u"office_detail_edit"_qs, detail, edit(u"admin"_qs, {})});
    out.push_back({u"office_detail_readonly"_qs, detail, edit(u"receptionist"_qs, {})});
    out.push_back({u"office_detail_domain_connected"_qs, detail, edit(u"domain-connected"_qs, {})});
    out.push_back({u"office_detail_discard"_qs, detail, edit(u"admin"_qs, [](OfficeDetailViewModel& vm) {
                       // Leaves an unsaved change in the form, so that cancelling leads to the
                       // discard question instead of closing at once.
                       vm.form()->field(OfficeDetailField::city).setText(u"Freiburg"_qs);
                       vm.handleCancel();
                   })});
    out.push_back({u"office_detail_refused"_qs, detail, edit(u"admin"_qs, [](OfficeDetailViewModel& vm) {
                       // The check digits do not fit: the well-known example number ends in 00,
                       // and the last digit raised by one moves the mod 97 remainder from 1 to 28.
                       // The length and grouping stay right, so only the checksum can refuse it.
                       vm.form()->field(OfficeDetailField::invoiceIban).setText(u"DE89 3704 0044 0532 0130 01"_qs);
                       vm.handleSave();
                   })});
    // The institution code's message of two lines in the line kept free under it.
    out.push_back({u"office_detail_refused_ik"_qs, detail, edit(u"admin"_qs, [](OfficeDetailViewModel& vm) {
                       // Eight digits, one short of the nine an institution code has.
                       vm.form()->field(OfficeDetailField::ik).setText(u"46081234"_qs);
                       vm.handleSave();
                   })});
    // Six refusals at once, each under its own field.
    out.push_back({u"office_detail_refused_several"_qs, detail, edit(u"admin"_qs, [](OfficeDetailViewModel& vm) {
                       // All six fields are set before the single save, so one check has to report
                       // them together: an address without a domain, letters as a phone number, a
                       // letter in the postcode, five digits as institution code, an IBAN with a
                       // wrong checksum and a BIC of three characters.
                       OfficeDetailForm& form = *vm.form();
                       form.field(OfficeDetailField::email).setText(u"praxis@"_qs);
                       form.field(OfficeDetailField::phoneNumber).setText(u"abc"_qs);
                       form.field(OfficeDetailField::zip).setText(u"7909A"_qs);
                       form.field(OfficeDetailField::ik).setText(u"12345"_qs);
                       form.field(OfficeDetailField::invoiceIban).setText(u"DE89 3704 0044 0532 0130 01"_qs);
                       form.field(OfficeDetailField::invoiceBic).setText(u"XYZ"_qs);
                       vm.handleSave();
                   })});
    return out;
}

}  // namespace halvex::screenshots
