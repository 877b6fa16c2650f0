/*
 * Prepares the help chat, the feedback form, a one-time hint and the profile screen for three
 * roles. The chat talks to an assistant with a fixed answer, so nothing leaves the machine, and
 * the dialogs are driven through the objects and methods of their QML. A profile view gets its own
 * view model, fed by a source that already holds lock state and access, while the therapists come
 * from a small database shared by all profile views.
 */
#include "help_screenshots.h"
#include "screenshot_views.h"

#include "data/database/app_database.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/database_key.h"
#include "data/database/migrations.h"
#include "data/services/help_assistant/help_assistant_service.h"
#include "data/services/user_profile/profile_access.h"
#include "ui/office/screens/profile/profile_view_model.h"
#include "ui/shared/help/help_chat.h"
#include "ui/shared/help/help_chat_session.h"
#include "ui/shared/help/one_time_hints.h"
#include "ui/shared/views/dialog_host.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

namespace halvex::screenshots {

namespace {

const QUrl kBackdrop(u"qrc:/screenshots/pages/DialogBackdropPage.qml"_qs);

// The assistant's answer for the fixture conversation.
class FixtureAssistant : public HelpAssistantService {
public:
    // Ignores the question and answers at once. The reply contains bold text and a GOTO marker
    // with target and label, so the view covers more than plain text.
    QCoro::Task<std::optional<QString>> sendMessage(QString, QList<HelpChatMessage>, QString, QString) override {
        co_return u"Offene Rechnungen findest du in der **Abrechnung** unter dem Reiter **Offen**. Dort kannst du sie "
                  "filtern und Mahnungen starten. [[GOTO:Abrechnung:Offen|Zu den offenen Rechnungen]]"_qs;
    }
};

QByteArray fixtureScreenshot() {
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(QColor(0x06, 0x67, 0x5F));
    QPainter p(&image);
    p.fillRect(0, 0, 640, 48, QColor(0x0B, 0x4F, 0x49));
    p.setPen(Qt::white);
    p.drawText(16, 30, u"Abrechnung · Offene Rechnungen"_qs);
    // Six bars, 50 apart, from y = 70 to y = 320; the last ends at 356, inside the height of 400.
    // The alpha of 40 lets the background show through.
    for (int i = 0; i < 6; ++i) p.fillRect(16, 70 + i * 50, 608, 36, QColor(255, 255, 255, 40));
    // Painting has to be finished before the image is saved.
    p.end();
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return png;
}

void chatSetup(QQuickItem*) {
    // Static, because the session defaults keep a pointer to it after this function has returned.
    static FixtureAssistant assistant;
    // Set before the dialog opens, so that its session starts with this assistant.
    HelpChatSession::setDefaultServices(&assistant, nullptr);
    (void)showHelpChatDialog(u"Abrechnung"_qs, u"admin"_qs, std::nullopt, {});
    settle(100);
    const auto views = DialogHost::shared().openViews();
    if (views.isEmpty()) return;
    views.last()->findChild<QQuickItem*>(u"helpInput"_qs)->setProperty("text", u"Wo sehe ich offene Rechnungen?"_qs);
    // Sends through the dialog's own function, so question and answer go the same way as a user's.
    QMetaObject::invokeMethod(views.last(), "sendInput");
    // Longer than the wait after opening, as the answer arrives and has to be laid out too.
    settle(400);
}

void feedbackSetup(QQuickItem*) {
    (void)showHelpChatDialog(u"Abrechnung"_qs, u"admin"_qs, fixtureScreenshot(), {.feedbackMode = true});
    settle(100);
    const auto views = DialogHost::shared().openViews();
    if (views.isEmpty()) return;
    QQuickItem* view = views.last();
    view->findChild<QQuickItem*>(u"feedbackText"_qs)->setProperty("text", u"Die Summe der offenen Rechnungen stimmt nicht mit der Liste überein."_qs);
    // The image was handed over on opening; this turns on its attachment, so the form is shown
    // with it.
    view->property("session").value<HelpChatSession*>()->setAttachScreenshot(true);
    settle(200);
}

// Who uses the device in the profile fixtures.
class FixtureAccess : public AppLockService, public ProfileAccessSource {
public:
    // Both streams replay, so a view model created after the values were added still receives
    // them. One object plays the lock service and the access source, which keeps the two
    // consistent.
    Stream<AppLockState> states = Stream<AppLockState>::replaying();
    Stream<ProfileAccess> accesses = Stream<ProfileAccess>::replaying();
    Stream<AppLockState> observeState() const override { return states; }
    void lock() override {}
    Stream<ProfileAccess> observeAccess() const override { return accesses; }
    QCoro::Task<bool> setOwnPin(QString) override { co_return true; }
};

UserProfile fixtureProfile(qint64 id, QString email, QString role, QString first, QString last) {
    UserProfile p;
    p.id = id;
    p.email = std::move(email);
    p.role = std::move(role);
    p.firstName = std::move(first);
    p.lastName = std::move(last);
    return p;
}

// The practice's therapists, in an encrypted database of its own for the run of the harness.
db::TherapistDao& fixtureTherapists() {
    // Declared before the database on purpose: statics are destroyed in reverse order, so the
    // database is closed before its directory is removed.
    static QTemporaryDir dir;
    // Built once, on the first call, and shared by later ones. waitFor blocks until each step is
    // done, so callers get a database that is ready.
    static const std::unique_ptr<db::AppDatabase> database = [] {
        auto d = QCoro::waitFor(db::AppDatabase::databaseBuilder(dir.path() + u"/fixture.db"_qs)
                                    .addMigrations(db::appMigrations())
                                    .setConfigure([](db::SqliteConnection& c) {
                                        // The key must be the first thing a connection receives,
                                        // since an encrypted database can't be read before it.
                                        c.query(DatabaseKeyService::pragmaKeyStatement(DatabaseKeyService::key()));
                                    })
                                    .build());
        Therapist lena;
        // The same id as activeTherapistId in the therapist's profile view, which is how that view
        // finds a name.
        lena.id = 3;
        lena.firstName = u"Lena"_qs;
        lena.lastName = u"Wagner"_qs;
        QCoro::waitFor(d->therapistDao().insertOrUpdate(lena));
        return d;
    }();
    return database->therapistDao();
}

std::function<void(QQuickItem*)> profileSetup(AppLockState lock, ProfileAccess access) {
    return [lock, access](QQuickItem* root) {
        auto* source = new FixtureAccess();
        // State and access are in the streams before the view model exists, so it starts with them
        // and not with an empty profile.
        source->states.add(lock);
        source->accesses.add(access);
        auto* screen = root->findChild<QQuickItem*>(u"profileScreen"_qs);
        if (!screen) return;
        // Owned by the screen, so it goes away with the page. The same source serves as access and
        // lock.
        auto* vm = new ProfileViewModel(
            ProfileViewModel::Dependencies{
                .access = source,
                .lock = source,
                .therapists = &fixtureTherapists(),
                .sessionEmail = [] { return u"leitung@physio-am-hafen.de"_qs; },
            },
            screen);
        screen->setProperty("viewModel", QVariant::fromValue(vm));
        vm->attachContext(screen);
        settle(150);
    };
}

}  // namespace

std::vector<ScreenshotView> helpScreenshotViews() {
    const QUrl profile(u"qrc:/screenshots/pages/ProfilePage.qml"_qs);
    // Also the authenticated user of the therapist's and the receptionist's view: the device stays
    // signed in to this account while another person uses it.
    const UserProfile admin = fixtureProfile(2, u"leitung@physio-am-hafen.de"_qs, u"admin"_qs, u"Miriam"_qs, u"Hafner"_qs);
    // Has no email address, and its id 7 matches activeUserProfileId below.
    const UserProfile desk = fixtureProfile(7, QString(), u"receptionist"_qs, u"Lena"_qs, u"Vogt"_qs);
    return {
        {u"help_chat"_qs, kBackdrop, chatSetup},
        {u"help_feedback"_qs, kBackdrop, feedbackSetup},
        {u"help_hint"_qs, QUrl(u"qrc:/screenshots/pages/HelpHintPage.qml"_qs), [](QQuickItem*) { settle(1300); }},
        {u"profile_admin"_qs, profile,
         profileSetup({.effectiveRole = UserRole::admin, .currentAccessNeedsPinSetup = true},
                      {.kind = ProfileAccessKind::authenticatedUser, .authenticatedUser = admin, .currentUserProfile = admin,
                       .canLogout = true})},
        {u"profile_therapist"_qs, profile,
         profileSetup({.effectiveRole = UserRole::therapist},
                      {.kind = ProfileAccessKind::therapist, .activeTherapistId = 3, .authenticatedUser = admin})},
        {u"profile_receptionist"_qs, profile,
         profileSetup({.effectiveRole = UserRole::receptionist},
                      {.kind = ProfileAccessKind::localUser, .activeUserProfileId = 7, .authenticatedUser = admin,
                       .currentUserProfile = desk})},
    };
}

}  // namespace halvex::screenshots
