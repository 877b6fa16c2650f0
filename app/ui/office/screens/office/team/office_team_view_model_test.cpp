// The team tab's users without a backend: the rows and their editable rule, the active devices, the
// refusals before anything is called, the PIN flow and the toasts of a failed user deletion.
#include "ui/office/screens/office/team/office_team_view_model.h"

#include "data/services/backend/backend_exception.h"
#include "test_support/freed_memory.h"
#include "test_support/held_waits.h"
#include "test_support/lock_states.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"
#include "ui/office/screens/office/team/team_users.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Every profile gets the last name Brandt, so the expected texts read "Lea Brandt" or "Max
// Brandt". The email is kept as given, spaces included, and the PIN hash is a dummy whose presence
// is what counts.
UserProfile profile(qint64 id, QString uuid, QString first, QString email, QString role, bool pin = false) {
    UserProfile p;
    p.id = id;
    p.uuid = uuid;
    p.firstName = first;
    p.lastName = u"Brandt"_qs;
    p.email = email;
    p.role = role;
    if (pin) p.unlockPinHash = u"h"_qs;
    return p;
}

// Builds a device in one of its sign-out stages. Both marks use the same instant, since the tests
// depend on whether a mark is set and not on its time.
OfficeDevice device(QString user, bool signedOut, bool requested) {
    OfficeDevice d;
    d.userUuid = user;
    if (requested) d.signOutRequestedAt = Timestamp::fromMillis(1767000000000, true);
    if (signedOut) d.signOutAt = Timestamp::fromMillis(1767000000000, true);
    return d;
}

TEST(TeamUserRows, ProfilesThenLiveTherapistsWithTheirTexts) {
    Therapist t;
    t.id = 7;
    t.firstName = u"Jana"_qs;
    t.lastName = u"Ott"_qs;
    t.unlockPinHash = u"x"_qs;
    Therapist gone = t;
    // Same therapist with another id but marked deleted. It must not get a row, so two profiles
    // and two therapists give three rows.
    gone.id = 8;
    gone.deleted = true;
    const std::vector<UserProfile> users{profile(1, u"me"_qs, u"Anna"_qs, u" anna@praxis.de "_qs, u"admin"_qs, true),
                                         profile(2, u"l1"_qs, u"Lea"_qs, u""_qs, u"receptionist"_qs)};
    // Anna has three devices, of which one is signed out. The one with a mere sign-out request
    // still counts as active, which gives "2 Geräte"; Lea's single device gives the singular "1
    // Gerät".
    const std::vector<OfficeDevice> devices{device(u"me"_qs, false, false), device(u"me"_qs, false, true),
                                            device(u"me"_qs, true, true), device(u"l1"_qs, false, false)};
    const QVariantList rows = teamUserRows(users, {t, gone}, devices, true, u"me"_qs);
    ASSERT_EQ(rows.size(), 3);
    struct Expect {
        QString kind, name, subtitle, roleLabel;
        bool hasPin, editable;
    };
    // Anna is the acting person, so her own row is not editable although she is an admin; Lea's
    // is, and a therapist's row is not. The spaces around Anna's email are gone, and Lea's empty
    // email turns into the text about having no access.
    const Expect expected[] = {
        {u"user"_qs, u"Anna Brandt"_qs, u"anna@praxis.de · 2 Geräte"_qs, u"Admin"_qs, true, false},
        {u"user"_qs, u"Lea Brandt"_qs, u"Kein Zugang — Anmeldung nur per PIN · 1 Gerät"_qs, u"Empfang"_qs, false, true},
        {u"therapist"_qs, u"Jana Ott"_qs, u"Anmeldung am Sperrbildschirm"_qs, u"Therapeut"_qs, true, false},
    };
    for (int i = 0; i < 3; ++i) {
        const QVariantMap row = rows[i].toMap();
        // Adds the row's index to a failure message, since all rows share the same checks.
        SCOPED_TRACE(i);
        EXPECT_EQ(row[u"kind"_qs].toString(), expected[i].kind);
        EXPECT_EQ(row[u"name"_qs].toString(), expected[i].name);
        EXPECT_EQ(row[u"subtitle"_qs].toString(), expected[i].subtitle);
        EXPECT_EQ(row[u"roleLabel"_qs].toString(), expected[i].roleLabel);
        EXPECT_EQ(row[u"hasPin"_qs].toBool(), expected[i].hasPin);
        EXPECT_EQ(row[u"editable"_qs].toBool(), expected[i].editable);
    }
    // The initials of this therapist row come from the first name alone: Jana Ott gives "J", not
    // "JO".
    EXPECT_EQ(rows[2].toMap()[u"initials"_qs].toString(), u"J"_qs);
    // Without the admin right nothing is editable.
    for (const QVariant& row : teamUserRows(users, {t}, devices, false, u"me"_qs))
        EXPECT_FALSE(row.toMap()[u"editable"_qs].toBool());
    EXPECT_EQ(activeDeviceCount(devices, QString()), 0);
}

TEST(TeamUserRows, DeleteFailureTextByCode) {
    // Two codes have a text of their own. Another code and a missing code both fall back to the
    // general text, so an unfamiliar answer still tells the user that the deletion failed.
    const std::pair<std::optional<QString>, QString> cases[] = {
        {u"self_delete_forbidden"_qs, u"Du kannst deinen eigenen Benutzer nicht löschen."_qs},
        {u"admin_required"_qs, u"Nur Admins können Benutzer löschen."_qs},
        {u"user_not_found"_qs, u"Benutzer konnte nicht gelöscht werden."_qs},
        {std::nullopt, u"Benutzer konnte nicht gelöscht werden."_qs},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(deleteUserFailureText(code), text);
}

struct TeamFixture : ::testing::Test {
    test::RecordingToasts toasts;
    Stream<AppLockState> lock = Stream<AppLockState>::replaying();
    QObject screen;
    std::vector<std::pair<int, QString>> prompts;  // length, title
    // The PIN the replaced dialog returns; resetting it plays a cancelled dialog.
    std::optional<QString> answer = u"4711"_qs;
    std::vector<QString> storedPins;
    // Set to false to let the PIN's storing report a refusal.
    bool storeResult = true;

    // Fills in the lock states, the toasts, the PIN dialog and the PIN store, and replaces
    // whatever the caller had set for these four. A test that needs its own dialog or store has to
    // build the view model itself.
    std::unique_ptr<OfficeTeamViewModel> make(OfficeTeamViewModel::Dependencies d = {}) {
        d.lockStates = lock;
        d.toast = &toasts;
        d.promptNewPin = [this](QPointer<QObject>, int n, QString, QString title)
            -> QCoro::Task<std::optional<QString>> {
            prompts.emplace_back(n, title);
            co_return std::optional<QString>(answer);
        };
        d.setUserProfilePin = [this](UserProfile, QString pin) -> QCoro::Task<bool> {
            // Records the PIN before the result is decided, so storedPins counts attempts, refused
            // ones included.
            storedPins.push_back(pin);
            co_return bool(storeResult);
        };
        auto vm = std::make_unique<OfficeTeamViewModel>(std::move(d));
        vm->attachContext(&screen);
        return vm;
    }
    // Starts from a signed-in admin and changes just effectiveRole, the value canManageUserRoles()
    // compares with admin.
    void actAs(UserRole role) {
        AppLockState s = test::adminSignedIn();
        s.effectiveRole = role;
        lock.add(s);
    }
};

TEST_F(TeamFixture, CreateLocalUserRefusesThenAsksForAFourDigitPin) {
    int created = 0;
    OfficeTeamViewModel::Dependencies d;
    d.createLocalUser = [&](QString first, QString last) -> QCoro::Task<std::optional<UserProfile>> {
        ++created;
        co_return profile(5, u"l5"_qs, first, QString(), u"receptionist"_qs);
    };
    auto vm = make(d);
    // The form empties once the user exists, before the PIN is asked for.
    int createdSignals = 0;
    // Starts at a count the prompts do not reach here, so the later check for 0 can pass only if
    // the signal's handler really ran.
    std::size_t promptsAtSignal = 99;
    QObject::connect(vm.get(), &OfficeTeamViewModel::localUserCreated, [&] {
        ++createdSignals;
        promptsAtSignal = prompts.size();
    });
    actAs(UserRole::receptionist);
    EXPECT_FALSE(test::await(vm->createLocalUser(u"Eva"_qs, u""_qs)));
    actAs(UserRole::admin);
    // Names made of spaces count as empty. The role check has passed by now, so the second error
    // is the one about the names.
    EXPECT_FALSE(test::await(vm->createLocalUser(u"  "_qs, u" "_qs)));
    EXPECT_EQ(created, 0);
    EXPECT_EQ(toasts.of(u"error"_qs),
              (QStringList{u"Nur Admins können Benutzer anlegen."_qs, u"Bitte Vor- und Nachname eingeben."_qs}));

    EXPECT_EQ(createdSignals, 0);
    EXPECT_TRUE(test::await(vm->createLocalUser(u" Eva "_qs, u""_qs)));
    EXPECT_EQ(createdSignals, 1);
    EXPECT_EQ(promptsAtSignal, 0u);
    ASSERT_EQ(prompts.size(), 1u);
    // The title takes its name from the profile that createLocalUser returned, not from the form:
    // the form gave no last name, and the fake's profile adds Brandt.
    EXPECT_EQ(prompts[0], (std::pair<int, QString>{4, u"PIN für Eva Brandt"_qs}));
    EXPECT_EQ(toasts.of(u"info"_qs), (QStringList{u"Eva Brandt wurde angelegt."_qs, u"PIN für Eva Brandt gespeichert."_qs}));
}

TEST_F(TeamFixture, PinLengthByRoleAndTheRefusedStore) {
    auto vm = make();
    actAs(UserRole::admin);
    // The length follows the role of the person who gets the PIN, not of the one acting: six
    // digits for an admin, four for a therapist.
    test::await(vm->setUserPin(profile(3, u"a"_qs, u"Ida"_qs, u"i@p.de"_qs, u"admin"_qs)));
    storeResult = false;
    test::await(vm->setUserPin(profile(4, u"b"_qs, u"Max"_qs, u"m@p.de"_qs, u"therapist"_qs)));
    answer.reset();
    test::await(vm->setUserPin(profile(4, u"b"_qs, u"Max"_qs, u"m@p.de"_qs, u"therapist"_qs)));
    ASSERT_EQ(prompts.size(), 3u);
    EXPECT_EQ(prompts[0].first, 6);
    EXPECT_EQ(prompts[1].first, 4);
    EXPECT_EQ(storedPins.size(), 2u);  // the cancelled prompt stores nothing
    // One error for three calls: it belongs to the refused store, while the cancelled dialog stays
    // silent.
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList{u"PIN konnte nicht gespeichert werden."_qs});
}

TEST_F(TeamFixture, RevealNeedsTheAdminsOwnPinFirst) {
    int reveals = 0;
    bool confirmed = false;
    QStringList shown;
    OfficeTeamViewModel::Dependencies d;
    d.confirmOwnPin = [&](QPointer<QObject>) -> QCoro::Task<bool> { co_return bool(confirmed); };
    d.revealPin = [&](qint64, UnlockPinOwner) -> QCoro::Task<std::optional<QString>> {
        ++reveals;
        // The first call has a readable PIN and later ones have none, which covers both outcomes
        // with the same profile.
        co_return reveals == 1 ? std::optional<QString>(u"5820"_qs) : std::nullopt;
    };
    d.showPin = [&](QPointer<QObject>, QString title, QString text, QString pin) -> QCoro::Task<void> {
        shown << title << text << pin;
        co_return;
    };
    auto vm = make(d);
    const UserProfile lea = profile(2, u"l"_qs, u"Lea"_qs, QString(), u"receptionist"_qs, true);
    test::await(vm->revealPin(lea, std::nullopt));
    // A failed confirmation has to stop the flow before the PIN is read at all, not merely before
    // it is shown.
    EXPECT_EQ(reveals, 0);
    confirmed = true;
    test::await(vm->revealPin(lea, std::nullopt));
    EXPECT_EQ(shown, (QStringList{u"PIN von Lea Brandt"_qs, u"Mit diesem PIN entsperrt Lea Brandt das Gerät."_qs, u"5820"_qs}));
    test::await(vm->revealPin(lea, std::nullopt));
    // A PIN may be set and still have no readable copy. That is told as an info toast asking for a
    // new PIN, not as an error.
    EXPECT_EQ(toasts.of(u"info"_qs),
              QStringList{u"Für Lea Brandt liegt keine lesbare Kopie des PINs vor — bitte den PIN einmal neu vergeben."_qs});
}

TEST_F(TeamFixture, DeleteUserMapsTheAnswer) {
    std::vector<qint64> removedLocally;
    int call = 0;
    OfficeTeamViewModel::Dependencies d;
    // Plays four answers in turn: success, a refusal thrown with its code, a refusal inside an
    // ordinary answer body, and a network failure. Both ways of refusing must lead to the text for
    // their code, and the network failure to the general one.
    d.deleteUserAtBackend = [&](qint64) -> QCoro::Task<Json> {
        switch (call++) {
        case 0: co_return Json{{"success", true}};
        case 1: throw BackendException(BackendException::Kind::Function, 403, u"admin_required"_qs, u"x"_qs,
                                       std::nullopt, std::nullopt, Json{{"error", "admin_required"}});
        case 2: co_return Json{{"success", false}, {"error", "self_delete_forbidden"}};
        default: throw BackendException::network(u"offline"_qs);
        }
    };
    d.deleteLocalProfile = [&](qint64 id) -> QCoro::Task<void> {
        removedLocally.push_back(id);
        co_return;
    };
    auto vm = make(d);
    for (int i = 0; i < 4; ++i) test::await(vm->deleteUser(9));
    // Four deletions of user 9 leave a single local removal, so the cached profile goes only after
    // the backend reported success.
    EXPECT_EQ(removedLocally, std::vector<qint64>{9});
    EXPECT_EQ(toasts.of(u"info"_qs), QStringList{u"Benutzer wurde gelöscht und der Zugang entzogen."_qs});
    EXPECT_EQ(toasts.of(u"error"_qs), (QStringList{u"Nur Admins können Benutzer löschen."_qs,
                                                   u"Du kannst deinen eigenen Benutzer nicht löschen."_qs,
                                                   u"Benutzer konnte nicht gelöscht werden."_qs}));
}

TEST_F(TeamFixture, RoleChangeOnlyForAdminsAndOnlyWhenItDiffers) {
    std::vector<QString> written;
    OfficeTeamViewModel::Dependencies d;
    d.updateRole = [&](qint64, QString role) -> QCoro::Task<bool> {
        written.push_back(role);
        co_return true;
    };
    auto vm = make(d);
    // The fake does not change this profile, so Max remains a therapist for all three calls.
    const UserProfile max = profile(4, u"b"_qs, u"Max"_qs, u"m@p.de"_qs, u"therapist"_qs);
    actAs(UserRole::therapist);
    test::await(vm->updateUserRole(max, UserRole::admin));
    actAs(UserRole::admin);
    // Max already has this role, so nothing is written and no toast appears; the one role written
    // below comes from the last call.
    test::await(vm->updateUserRole(max, UserRole::therapist));
    test::await(vm->updateUserRole(max, UserRole::receptionist));
    EXPECT_EQ(written, std::vector<QString>{u"receptionist"_qs});
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList{u"Nur Admins können Rollen ändern."_qs});
    EXPECT_EQ(toasts.of(u"info"_qs), QStringList{u"Rolle von Max Brandt wurde auf Empfang gesetzt."_qs});
}

// A backend answer held until the test lets it go.
struct HeldAnswer {
    Stream<bool> gate;
    // Suspends until the gate's first value, which release() adds; the value itself carries no
    // meaning.
    QCoro::Task<void> wait() { co_await gate.first(); }
    void release() { gate.add(true); }
};

// The page closes (its view model is deleted) while the backend's answer is held: what the backend has
// done still reaches the local table and the toasts, and nothing of the deleted view model is touched.
TEST_F(TeamFixture, AnInvitationDeletedWhileThePageClosesStillLeavesTheListAndSaysWhatHappened) {
    struct Case {
        const char* name;
        bool backendFails, localFails;
        // The ids for which the local deletion was tried. An attempt that then throws is included,
        // hence {5} in the second case as well.
        std::vector<qint64> removedHere;
        test::RecordedToast toast;
    };
    const Case cases[] = {
        {"deleted", false, false, {5}, {u"info"_qs, u"Einladung wurde gelöscht."_qs}},
        {"the local step fails after the backend deleted it", false, true, {5},
         {u"warning"_qs, u"Einladung wurde gelöscht. Die Liste zeigt sie bis zum nächsten Abgleich noch an."_qs}},
        {"the backend refuses", true, false, {}, {u"error"_qs, u"Einladung konnte nicht gelöscht werden."_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's recorder, so it is emptied to compare one case's toasts
        // alone.
        toasts.shown.clear();
        HeldAnswer held;
        std::vector<qint64> removedHere;
        OfficeTeamViewModel::Dependencies d;
        d.deleteInvitationAtBackend = [&held, &c](qint64) -> QCoro::Task<void> {
            co_await held.wait();
            if (c.backendFails) throw std::runtime_error("refused");
        };
        d.deleteLocalInvitation = [&removedHere, &c](qint64 id) -> QCoro::Task<void> {
            // Recorded before the possible throw, so the test can tell a failed local step from
            // one that was never reached.
            removedHere.push_back(id);
            if (c.localFails) throw std::runtime_error("disk full");
            // Makes the lambda a coroutine, so the exception above travels through the task and is
            // thrown where the task is awaited.
            co_return;
        };
        auto vm = make(d);
        // The task starts at once and runs up to the held answer. The view model has to be deleted
        // after that and before the release, so that the rest of the deletion runs without it.
        QCoro::Task<void> running = vm->deleteInvitation(5);
        vm.reset();
        held.release();
        test::await(std::move(running));
        EXPECT_EQ(removedHere, c.removedHere);
        // Exactly one toast per case. A failed local step is a warning and not an error, because
        // the invitation is already gone at the backend.
        EXPECT_EQ(toasts.shown, std::vector<test::RecordedToast>{c.toast});
    }
}

// The dependencies' coroutines take what they record as arguments: the functions holding them end with the
// view model.
QCoro::Task<std::optional<UserProfile>> createdUser(test::HeldWaits* waits, int* users, QString first) {
    co_await waits->pass();
    // Counts after the wait, so a creation still held does not count as done; storedPin records
    // its PIN in the same way.
    ++*users;
    co_return profile(5, u"l5"_qs, first, QString(), u"receptionist"_qs);
}
QCoro::Task<std::optional<QString>> enteredPin(test::HeldWaits* waits) {
    co_await waits->pass();
    co_return std::optional<QString>(u"4711"_qs);
}
QCoro::Task<bool> storedPin(test::HeldWaits* waits, QStringList* pins, QString pin) {
    co_await waits->pass();
    *pins << pin;
    co_return true;
}

// The tab closes (its view model is deleted, its memory reused) at each wait of a new local user in turn: its
// creation, the PIN dialog, the PIN's storing. Nothing of the closed tab is touched; what was created or
// stored stays and is told, and a PIN is asked for only while the tab is there.
TEST_F(TeamFixture, ALocalUserClosedAtEachOfItsWaitsKeepsWhatWasStored) {
    const QString created = u"Eva Brandt wurde angelegt."_qs, stored = u"PIN für Eva Brandt gespeichert."_qs;
    int waitCount = 0;
    // Has no upper limit: each round holds one wait later than the round before, and the loop ends
    // in the first round that finishes without reaching its hold.
    for (int holdAt = 1;; ++holdAt) {
        SCOPED_TRACE(holdAt);
        toasts.shown.clear();
        test::HeldWaits waits(holdAt);
        int users = 0;
        QStringList pins;
        OfficeTeamViewModel::Dependencies d;
        // Built by hand, because make() would replace the PIN dialog and the PIN store used here.
        d.lockStates = lock;
        d.toast = &toasts;
        // Creation, dialog and store share one HeldWaits, so their waits are numbered in the order
        // they occur: 1, 2 and 3.
        d.createLocalUser = [&](QString first, QString) { return createdUser(&waits, &users, first); };
        d.promptNewPin = [&](QPointer<QObject>, int, QString, QString) { return enteredPin(&waits); };
        d.setUserProfilePin = [&](UserProfile, QString pin) { return storedPin(&waits, &pins, pin); };
        auto vm = std::make_unique<OfficeTeamViewModel>(std::move(d));
        vm->attachContext(&screen);
        actAs(UserRole::admin);
        QCoro::Task<bool> running = vm->createLocalUser(u"Eva"_qs, QString());
        // With holdAt 4 the whole flow runs through without stopping, and passed() then tells how
        // many waits it has.
        if (!waits.reached(running)) {
            waitCount = waits.passed();
            break;
        }
        test::FreedMemory freed;
        // Destroyed before the release, so everything after the held wait runs with the view model
        // gone.
        freed.destroy(vm);
        waits.release();
        // The result tells whether the user was created, so it stays true even when closing the
        // tab cuts the PIN step short.
        EXPECT_TRUE(test::await(std::move(running)));
        EXPECT_EQ(users, 1);
        EXPECT_EQ(waits.passed(), holdAt);  // nothing is asked or stored after the tab went
        // Held at 1, the user is created and no PIN is asked for. Held at 2, the dialog still
        // answers 4711 but it is not stored. Held at 3, the storing was already under way, so the
        // PIN is kept and the second toast appears.
        EXPECT_EQ(pins, holdAt == 3 ? QStringList{u"4711"_qs} : QStringList{});
        EXPECT_EQ(toasts.of(u"info"_qs), (holdAt == 3 ? QStringList{created, stored} : QStringList{created}));
        EXPECT_TRUE(toasts.of(u"error"_qs).isEmpty());
    }
    // Shows that the loop covered all three waits. A step added to or dropped from the flow fails
    // here, and the expectations for holdAt above then have to be adapted.
    EXPECT_EQ(waitCount, 3);
}

}  // namespace
}  // namespace halvex
