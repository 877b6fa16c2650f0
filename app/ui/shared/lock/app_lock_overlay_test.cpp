// The lock overlay over the real app lock service (hand-fed streams, manual clock): the prompts and
// their answers, what follows an unlock, and the real QML offscreen keeping keys from the app.
#include "data/services/app_lock/app_lock_service_impl.h"
#include "data/services/app_lock/pin_rules.h"
#include "test_support/item_clicks.h"
#include "test_support/test_util.h"
#include "ui/shared/lock/app_lock_overlay_model.h"

#include <QImage>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// The window once two pictures taken 100 ms apart agree (late image loads, fading scroll bars and the
// like have ended); null when it still changes after five seconds.
QImage settledGrab(QQuickWindow& window) {
    // The first picture is only the reference; each round waits 100 ms and compares the new
    // picture with the one before, so 50 rounds make the five seconds.
    QImage last = window.grabWindow();
    for (int i = 0; i < 50; ++i) {
        test::spinFor(100);
        QImage next = window.grabWindow();
        if (next == last) return next;
        last = std::move(next);
    }
    // Two null images compare equal, so a caller that compares two grabs has to rule out null for
    // at least one of them.
    return {};
}


using namespace halvex::test;
using namespace std::chrono_literals;

// Stands in the administrator's profile and as the id in the session's user data, so both name the
// same account.
const QString kUuid = QStringLiteral("22222222-2222-2222-2222-222222222222");

// A template because Therapist and UserProfile carry the same two PIN fields.
template <typename T>
void withPin(T& record, const QString& pin) {
    // The salt comes first, since the hash below is made from it.
    record.unlockPinSalt = PinUtils::generateSalt();
    record.unlockPinHash = PinUtils::hashPin(pin, *record.unlockPinSalt);
}

// A signed-in administrator, a local user, an active and an inactive therapist around a real lock
// service and the model. The model is declared after the service, and both after the streams and
// timers, so destruction takes the model first, then the service, then what they read from. The
// callbacks hold the address of the fixture, so it has to stay where it was built.
struct Fixture {
    Stream<AuthState> auth;
    // The constructor fills therapists and profiles before the service exists, and appointments
    // are added before the unlock that looks them up, so these streams have to give a later
    // subscriber the value added earlier.
    Stream<std::vector<Therapist>> therapists = Stream<std::vector<Therapist>>::replaying();
    Stream<std::vector<UserProfile>> profiles = Stream<std::vector<UserProfile>>::replaying();
    Stream<std::vector<Office>> offices = Stream<std::vector<Office>>::replaying();
    Stream<std::optional<UserProfile>> row = Stream<std::optional<UserProfile>>::replaying();
    Stream<std::vector<AppointmentWithDetails>> appointments = Stream<std::vector<AppointmentWithDetails>>::replaying();
    ManualTimerSource timers;
    // The wall clock of service and model, separate from the manual timers: advancing the timers
    // leaves it where it is, and raising it fires no timer.
    qint64 wallMs = QDateTime::currentMSecsSinceEpoch();
    std::unique_ptr<AppLockServiceImpl> lock;
    std::unique_ptr<AppLockOverlayModel> model;
    // The model's callbacks only leave traces here, in events, a count and appointment ids, which
    // the tests compare with earlier values.
    std::vector<Json> tracked;
    int resets = 0;
    std::vector<qint64> opened;
    // Kept as a member so that a test can copy the signed-in account's row, change it and add it
    // to the stream again.
    UserProfile admin;

    explicit Fixture(bool inputFilter = false) {
        admin.id = 1;
        admin.uuid = kUuid;
        admin.officeId = 7;
        admin.email = u"chefin@praxis.de"_qs;
        admin.role = u"admin"_qs;
        withPin(admin, u"482917"_qs);
        // Has the therapist role but no Therapist record, which is what sets this person apart
        // from Lena after an unlock.
        UserProfile desk;
        desk.id = 2;
        desk.firstName = u"Mara"_qs;
        desk.lastName = u"Keller"_qs;
        desk.role = u"therapist"_qs;
        withPin(desk, u"5820"_qs);
        Therapist lena;
        lena.id = 5;
        lena.firstName = u"Lena"_qs;
        lena.lastName = u"Wagner"_qs;
        lena.color = 13;  // palette index 3
        withPin(lena, u"4821"_qs);
        // A copy that differs in id and active flag alone, so a missing tile can only come from
        // the flag.
        Therapist gone = lena;
        gone.id = 6;
        gone.active = false;
        therapists.add({lena, gone});
        profiles.add({admin, desk});
        Session s;
        s.accessToken = u"t"_qs;
        // The office id agrees with the administrator's profile and with the office of the
        // questionnaire test; all three are 7.
        s.user = Json{{"id", kUuid.toStdString()}, {"app_metadata", {{"office_id", 7}}}};
        // Built before the model, which takes the service as a plain pointer.
        lock = std::make_unique<AppLockServiceImpl>(
            AppLockServiceImpl::Sources{
                .authEvents = auth,
                .currentSession = [s] { return std::optional(s); },
                .therapists = therapists,
                .profiles = profiles,
                .offices = offices,
                .profileByUuid = [this](const QString&) { return row; },
                .nowMs = [this] { return wallMs; },
            },
            timers);
        // The lookup by uuid ignores its argument and returns this one stream, so whatever is
        // added here is the account's row.
        row.add(admin);
        model = std::make_unique<AppLockOverlayModel>(AppLockOverlayModel::Sources{
            .lock = lock.get(),
            .track = [this](const QString& e, const Json& p) { tracked.push_back(Json{{"event", e.toStdString()}, {"p", p}}); },
            .appointments = [this] { return appointments; },
            .resetNavigation = [this] { ++resets; },
            .openAppointment = [this](const AppointmentWithDetails& a) { opened.push_back(*a.appointment.id); },
            .nowMs = [this] { return wallMs; },
            .installInputFilter = inputFilter,
        });
    }
    // An appointment running now: 600,000 ms back is a start ten minutes ago, 1,200,000 ms ahead
    // is an end in twenty minutes.
    void appointmentNow(qint64 id, qint64 therapist) {
        AppointmentWithDetails a;
        a.appointment.id = id;
        a.appointment.therapistId = therapist;
        a.appointment.start = Timestamp::fromMillis(wallMs - 600'000, false);
        a.appointment.end = Timestamp::fromMillis(wallMs + 1'200'000, false);
        a.appointment.status = u"planned"_qs;
        appointments.add({a});
    }
};

// The signed-in account's tile and prompt name the person as the team does; without a name, the address.
TEST(AppLockOverlay, TheAccountIsNamedAsInTheTeam) {
    Fixture f;
    EXPECT_EQ(f.model->tiles()[0].toMap()[u"name"_qs].toString(), u"chefin@praxis.de"_qs);
    // The copy keeps id, uuid and PIN, so only the name changes.
    UserProfile named = f.admin;
    named.firstName = u"Demo"_qs;
    named.lastName = u"Admin"_qs;
    f.row.add(named);
    ASSERT_TRUE(spinUntil([&] { return f.model->tiles()[0].toMap()[u"name"_qs].toString() == u"Demo Admin"_qs; }));
    // The prompt holds its title as a text of its own, so it is opened only once the tile shows
    // the new name.
    f.model->openPrompt(u"authenticated_user"_qs);
    ASSERT_TRUE(f.model->promptOpen());
    EXPECT_EQ(f.model->promptTitle(), u"PIN von Demo Admin"_qs);
}

TEST(AppLockOverlay, TilesPromptsAndTheirAnswers) {
    Fixture f;
    ASSERT_TRUE(f.model->locked());
    const QVariantList tiles = f.model->tiles();
    ASSERT_EQ(tiles.size(), 3) << "the account, the local user and the active therapist";
    const struct {
        QString key, name, subtitle;
        bool active;
    } expected[] = {{u"authenticated_user"_qs, u"chefin@praxis.de"_qs, u"Admin"_qs, true},
                    {u"user_profile_2"_qs, u"Mara Keller"_qs, u"Therapeut"_qs, false},
                    {u"therapist_5"_qs, u"Lena Wagner"_qs, u"Therapeut"_qs, false}};
    // Compared by position, so the order is fixed as well: the account, the local user, the
    // therapist.
    for (int i = 0; i < 3; ++i) {
        const QVariantMap t = tiles[i].toMap();
        EXPECT_EQ(t[u"key"_qs].toString(), expected[i].key);
        EXPECT_EQ(t[u"name"_qs].toString(), expected[i].name);
        EXPECT_EQ(t[u"subtitle"_qs].toString(), expected[i].subtitle);
        EXPECT_EQ(t[u"active"_qs].toBool(), expected[i].active);
    }

    f.model->openPrompt(u"therapist_5"_qs);
    ASSERT_TRUE(f.model->promptOpen());
    EXPECT_EQ(f.model->promptTitle(), u"PIN von Lena Wagner"_qs);
    EXPECT_EQ(f.model->promptSubtitle(), u"Bitte 4-stelligen PIN eingeben."_qs);
    EXPECT_EQ(f.model->promptBackground(), QColor::fromRgba(0xFF466495));
    EXPECT_EQ(f.model->promptButton(), QColor::fromRgba(0xFF577DBA));
    f.model->submitPin(u"1111"_qs);
    EXPECT_EQ(f.model->promptError(), u"PIN ist nicht korrekt."_qs);
    f.model->submitPin(u"2222"_qs);
    EXPECT_EQ(f.model->promptError(), u"PIN ist nicht korrekt."_qs);
    // The second failure starts the wait: the tile shows it and takes no taps.
    f.model->closePrompt();
    // The list is read again because the one fetched above is a copy from before the failures.
    const QVariantMap waiting = f.model->tiles()[2].toMap();
    EXPECT_EQ(waiting[u"failedCount"_qs].toInt(), 2);
    // The wall clock has not moved since the second failure, so the end is exactly 20,000 ms
    // ahead. A double holds milliseconds since the epoch without loss.
    EXPECT_EQ(qint64(waiting[u"cooldownUntilMs"_qs].toDouble()), f.wallMs + 20000);
    f.model->openPrompt(u"therapist_5"_qs);
    EXPECT_FALSE(f.model->promptOpen());

    // The administrator's 6-digit prompt; the answer of a missing PIN names what to do.
    f.model->openPrompt(u"authenticated_user"_qs);
    // The therapist's wait does not hold up the account. A closed prompt would report a length of
    // 4, so the 6 also shows that this one is open.
    EXPECT_EQ(f.model->promptPinLength(), 6);
    EXPECT_EQ(f.model->promptLegacyLength(), 0) << "a PIN of the current form has no shorter path";
    // Only the missing PIN passes the given text on; the two results below have fixed texts and
    // get an empty one.
    EXPECT_EQ(AppLockOverlayModel::errorTextFor(PinVerificationResult::missingPin, u"fehlt"_qs), u"fehlt"_qs);
    EXPECT_EQ(AppLockOverlayModel::errorTextFor(PinVerificationResult::unavailable, {}), u"PIN konnte nicht geprüft werden."_qs);
    EXPECT_EQ(AppLockOverlayModel::errorTextFor(PinVerificationResult::forbidden, {}), u"Dafür fehlt die Berechtigung."_qs);
}

TEST(AppLockOverlay, AnotherPersonClosesTheOpenScreensAndATherapistGetsTheCurrentAppointment) {
    Fixture f;
    // Added before the first unlock, so it is there for each person who unlocks; only therapist 5
    // may have it opened.
    f.appointmentNow(77, 5);
    // The start-up cover ends with the account; the same account after the inactivity lock keeps
    // its screens.
    f.model->openPrompt(u"authenticated_user"_qs);
    f.model->submitPin(u"482917"_qs);
    ASSERT_FALSE(f.model->locked());
    EXPECT_FALSE(f.model->promptOpen());
    // Lets the work that follows an unlock finish before the resets are counted.
    spinFor(20);
    // Later checks count from here, so they do not depend on how many resets the first unlock
    // causes.
    const int afterStart = f.resets;
    // 300 s without activity is the limit at which the device locks itself.
    f.timers.advance(300s);
    ASSERT_TRUE(f.model->locked());
    f.model->openPrompt(u"authenticated_user"_qs);
    f.model->submitPin(u"482917"_qs);
    spinFor(20);
    EXPECT_EQ(f.resets, afterStart);
    ASSERT_GE(f.tracked.size(), 2u);
    EXPECT_EQ(f.tracked.back()["p"]["role"], "admin");

    // The therapist: screens closed, then the appointment running now.
    f.lock->lock();
    f.model->openPrompt(u"therapist_5"_qs);
    f.model->submitPin(u"4821"_qs);
    // The appointment arrives through a stream, so the test waits for it; the reset has happened
    // by then and can be counted.
    ASSERT_TRUE(spinUntil([&] { return !f.opened.empty(); }));
    EXPECT_EQ(f.resets, afterStart + 1);
    EXPECT_EQ(f.opened, std::vector<qint64>{77});
    EXPECT_EQ(f.tracked.back()["p"]["role"], "therapist");

    // A local user with the therapist role: closed screens, no appointment.
    f.lock->lock();
    f.model->openPrompt(u"user_profile_2"_qs);
    f.model->submitPin(u"5820"_qs);
    // That nothing opens can only be judged after the event loop has had time to open something.
    spinFor(20);
    EXPECT_EQ(f.resets, afterStart + 2);
    EXPECT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.tracked.back()["p"]["role"], "therapist") << "the event carries the effective role";
}

TEST(AppLockOverlay, TheQuestionnaireLockAnswersWithItsTexts) {
    Fixture f;
    Office office;
    // Has to be the administrator's office, or the PIN below would belong to another one.
    office.id = 7;
    office.questionnairePinSalt = PinUtils::generateSalt();
    office.questionnairePinHash = PinUtils::hashPin(u"7305"_qs, *office.questionnairePinSalt);
    f.offices.add({office});
    // Unlocks through the service itself, as the prompt plays no part here.
    ASSERT_EQ(f.lock->unlockAuthenticatedUserWithPin(u"482917"_qs), PinVerificationResult::success);
    // Set before lock(), so that the lock that follows is the questionnaire's.
    f.lock->setQuestionnaireActive(true);
    f.lock->lock();
    ASSERT_TRUE(f.model->questionnaireLock());
    f.model->unlockQuestionnaire(u"1111"_qs);
    EXPECT_EQ(f.model->questionnaireError(), u"PIN ist nicht korrekt."_qs);
    f.model->unlockQuestionnaire(u"2222"_qs);
    EXPECT_EQ(f.model->questionnaireError(), u"PIN ist nicht korrekt."_qs);
    // The right PIN, yet refused: two failures have started the wait, and while it runs the PIN
    // does not count.
    f.model->unlockQuestionnaire(u"7305"_qs);
    EXPECT_EQ(f.model->questionnaireError(), u"Zu viele Fehlversuche. Bitte warten."_qs);
    // Moving the wall clock by exactly 20 s is enough to end the wait; no timer has to fire.
    f.wallMs += 20000;
    f.model->unlockQuestionnaire(u"7305"_qs);
    EXPECT_FALSE(f.model->questionnaireLock());
    EXPECT_TRUE(f.model->locked()) << "back to the ordinary lock screen";
}

// Items by object name through the visual tree (delegates are not QObject children of the view).
QQuickItem* findItem(QQuickItem* from, const QString& name) {
    if (!from) return nullptr;
    if (from->objectName() == name) return from;
    // Depth first in child order, so the first match wins when several items share a name.
    for (QQuickItem* c : from->childItems())
        if (QQuickItem* found = findItem(c, name)) return found;
    return nullptr;
}

TEST(AppLockOverlay, WhileLockedKeysReachOnlyTheLockLayer) {
    // Declared before the engine and the window, so the QML objects are gone before the model they
    // use.
    Fixture f(/*inputFilter=*/true);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Halvex
        Window {
            width: 900; height: 700; visible: true
            required property AppLockOverlayModel lockModel
            property int appKeys: 0
            property alias overlay: overlay
            AppLockOverlay {
                id: overlay
                anchors.fill: parent
                model: lockModel
                Rectangle {
                    objectName: "appContent"
                    anchors.fill: parent
                    color: "#FF00FF"
                    focus: true
                    Keys.onPressed: event => appKeys++
                }
            }
        })",
                      QUrl());
    std::unique_ptr<QObject> root(component.createWithInitialProperties({{u"lockModel"_qs, QVariant::fromValue(f.model.get())}}));
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    ASSERT_TRUE(window);
    auto* content = findItem(window->contentItem(), u"appContent"_qs);
    ASSERT_TRUE(content);
    // Sent through the application object to the window, so an application-wide event filter sees
    // each key before the window does.
    auto key = [&](int k, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(window, &down);
        QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(window, &up);
    };
    // The content gets the focus on purpose: without the lock, both keys below would raise
    // appKeys.
    content->forceActiveFocus();
    ASSERT_TRUE(spinUntil([&] { return findItem(window->contentItem(), u"lockTile_therapist_5"_qs) != nullptr; }));
    key(Qt::Key_F5);
    key(Qt::Key_A, u"a"_qs);
    EXPECT_EQ(root->property("appKeys").toInt(), 0);

    // Nothing of the application shows through the locked screen, once its fade-in has ended.
    auto* overlay = root->property("overlay").value<QObject*>();
    ASSERT_TRUE(overlay);
    ASSERT_TRUE(spinUntil([&] { return overlay->property("v").toReal() >= 1.0; }));
    const QImage before = settledGrab(*window);
    ASSERT_FALSE(before.isNull()) << "the lock screen keeps changing";
    // From magenta to green over the whole window, so even a faint trace of the content would
    // change the picture.
    content->setProperty("color", QColor(u"#00FF00"_qs));
    spinFor(100);
    const QImage after = settledGrab(*window);
    EXPECT_EQ(after, before);

    // A tap on the therapist's tile opens the prompt; the typed PIN unlocks.
    spinFor(100);
    QQuickItem* tile = nullptr;
    // Looked up afresh and awaited until it has a width, since a tile without a size cannot be
    // clicked.
    ASSERT_TRUE(spinUntil([&] { return (tile = findItem(window->contentItem(), u"lockTile_therapist_5"_qs)) && tile->width() > 0; }));
    ASSERT_TRUE(clickWhenShown(window, tile));
    ASSERT_TRUE(spinUntil([&] { return f.model->promptOpen(); }));
    auto* entry = findItem(window->contentItem(), u"lockPinEntry"_qs);
    ASSERT_TRUE(entry);
    // Keys go to the item with the focus, so digits typed before the field has it would be lost.
    ASSERT_TRUE(spinUntil([&] {
        auto* field = entry->property("pinField").value<QQuickItem*>();
        return field && field->hasActiveFocus();
    }));
    // The digit is added to Qt::Key_0, so '4' becomes Qt::Key_4. No confirming key follows: the
    // fourth digit completes the PIN and submits it.
    for (const QChar c : u"4821"_qs) key(Qt::Key_0 + (c.unicode() - u'0'), QString(c));
    ASSERT_TRUE(spinUntil([&] { return !f.model->locked(); }));
    EXPECT_EQ(f.lock->currentState().activeTherapistId, 5);
    // Unlocked: the keys reach the application again and count as activity.
    content->forceActiveFocus();
    f.timers.advance(200s);
    key(Qt::Key_A, u"a"_qs);
    // One key alone: the digits typed into the prompt never reached the content.
    EXPECT_EQ(root->property("appKeys").toInt(), 1);
    // Now 499 s after the unlock but 299 s after the last key, so the device stays open only if
    // that key restarted the limit; one more second reaches 300.
    f.timers.advance(299s);
    EXPECT_FALSE(f.model->locked());
    f.timers.advance(1s);
    EXPECT_TRUE(f.model->locked());
    ASSERT_TRUE(spinUntil([&] { return findItem(window->contentItem(), u"lockScreen"_qs) != nullptr; }));
}

}  // namespace
}  // namespace halvex
