// The invitation form without a backend: the address checks that call nothing, the request's body and
// progress, the form emptied after success and kept after each failure, and the failure texts.
#include "ui/office/screens/office/team/office_team_view_model.h"

#include "data/services/backend/backend_exception.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Runs the invitation form and the device list on lambdas in place of the services, with streams
// as gates that hold a call until the test lets it go on. The fixture's backend function records
// the body, waits at `gate` and then throws `failWith` if one is set. A test can thus look at the
// view model in the middle of a request or after a chosen failure. The device test holds back the
// key in the same way and counts how often the list is opened.
struct InviteFixture : ::testing::Test {
    test::RecordingToasts toasts;
    QObject screen;
    std::vector<Json> sent;
    std::optional<BackendException> failWith;
    Stream<bool> gate = Stream<bool>::replaying();
    // Declared last and so destroyed first, while the toasts, the screen and the members its
    // lambdas use still exist.
    std::unique_ptr<OfficeTeamViewModel> vm;

    void SetUp() override {
        // A replaying stream hands its last value to later listeners, so with this value requests
        // pass without stopping.
        gate.add(true);
        OfficeTeamViewModel::Dependencies d;
        d.toast = &toasts;
        d.getOfficeId = []() -> QCoro::Task<qint64> { co_return 42; };
        d.inviteAtBackend = [this](Json body) -> QCoro::Task<void> {
            // Recorded before the wait, so the body is there even while the request is held.
            sent.push_back(body);
            co_await gate.first();
            if (failWith) throw *failWith;
        };
        vm = std::make_unique<OfficeTeamViewModel>(std::move(d));
        vm->attachContext(&screen);
    }
    void fill(QString email) {
        vm->inviteEmail()->setText(email);
        // The spaces show the trimming: the request carries "Eva", while the field itself is left
        // as typed.
        vm->inviteFirstName()->setText(u" Eva "_qs);
        vm->inviteLastName()->setText(u"Ott"_qs);
    }
};

TEST_F(InviteFixture, AddressChecksCallNothing) {
    // Three spaces trim to nothing and get the first text; the others lack the @, the part before
    // it or the part after it.
    for (const QString& email : {u"   "_qs, u"eva.praxis.de"_qs, u"@praxis.de"_qs, u"eva@"_qs}) {
        fill(email);
        test::await(vm->inviteUser());
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(toasts.of(u"error"_qs),
              (QStringList{u"Bitte eine E-Mail eingeben."_qs, u"Bitte eine gültige E-Mail-Adresse eingeben."_qs,
                           u"Bitte eine gültige E-Mail-Adresse eingeben."_qs, u"Bitte eine gültige E-Mail-Adresse eingeben."_qs}));
    EXPECT_EQ(toasts.reported, QStringList{}) << "refused input is no fault for crash reporting";
}

TEST_F(InviteFixture, SuccessSendsTheFiveMembersAndEmptiesTheFormButKeepsTheRole) {
    vm->updateInviteRole(u"therapist"_qs);
    fill(u" eva@praxis.de "_qs);
    // A fresh gate without a value holds the request. It has to be swapped in before inviteUser,
    // whose backend function reads `gate` when it runs.
    gate = Stream<bool>::replaying();
    // The task runs at once up to the gate, so the progress flag can be checked before anything is
    // awaited.
    auto running = vm->inviteUser();
    EXPECT_TRUE(vm->inviting());
    gate.add(true);
    test::await(std::move(running));
    EXPECT_FALSE(vm->inviting());
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Json{{"email", "eva@praxis.de"}, {"office_id", 42}, {"first_name", "Eva"}, {"last_name", "Ott"},
                             {"role", "therapist"}}));
    EXPECT_EQ(vm->inviteEmail()->text(), QString());
    EXPECT_EQ(vm->inviteFirstName()->text(), QString());
    EXPECT_EQ(vm->inviteLastName()->text(), QString());
    EXPECT_EQ(vm->inviteRoleText(), u"therapist"_qs);
    EXPECT_EQ(toasts.of(u"info"_qs), QStringList{u"Einladung an eva@praxis.de gesendet."_qs});
    // An empty role falls back to receptionist.
    vm->updateInviteRole(QString());
    EXPECT_EQ(vm->inviteRoleText(), u"receptionist"_qs);
}

TEST_F(InviteFixture, FailuresKeepTheFormAndNameTheirCode) {
    // Builds the error of a backend function that answered with the given body; the cases differ
    // in that body alone.
    auto functionError = [](Json body) {
        return BackendException(BackendException::Kind::Function, 400, std::nullopt, u"x"_qs, std::nullopt, std::nullopt,
                                std::move(body));
    };
    struct Case {
        BackendException error;
        QString text;
        bool reported;  // a fault for crash reporting; an address already taken is none
    };
    const Case cases[] = {
        {functionError(Json{{"error", "already_member"}}), u"Diese E-Mail gehört bereits zu einem Benutzer dieser Praxis."_qs, false},
        {functionError(Json{{"error", "email_in_use"}}), u"Diese E-Mail wird bereits in einer anderen Praxis verwendet."_qs, false},
        {functionError(Json{{"error", "rate_limited"}}), u"Benutzer konnte nicht eingeladen werden. Bitte versuche es erneut."_qs, true},
        {functionError(Json()), u"Benutzer konnte nicht eingeladen werden. Bitte versuche es erneut."_qs, true},
        {BackendException::network(u"offline"_qs), u"Benutzer konnte nicht eingeladen werden. Bitte versuche es erneut."_qs, true},
    };
    for (const auto& [error, text, reported] : cases) {
        SCOPED_TRACE(text.toStdString());
        fill(u"eva@praxis.de"_qs);
        failWith = error;
        // Cleared in each round, so the list compared below holds this round's report only. The
        // error toasts pile up instead, which is why the last one is read.
        toasts.reported.clear();
        test::await(vm->inviteUser());
        EXPECT_EQ(toasts.of(u"error"_qs).value(toasts.of(u"error"_qs).size() - 1), text);
        EXPECT_EQ(toasts.reported, reported ? QStringList{text} : QStringList{});
        EXPECT_EQ(vm->inviteEmail()->text(), u"eva@praxis.de"_qs);
        // Still with its spaces: a failure leaves the fields untouched and does not write back the
        // trimmed text.
        EXPECT_EQ(vm->inviteFirstName()->text(), u" Eva "_qs);
        EXPECT_FALSE(vm->inviting());
    }
    // Holds over all the rounds: no failure was also announced as a success.
    EXPECT_TRUE(toasts.of(u"info"_qs).isEmpty());
}

// The device list follows only after this installation's key is known, and not at all when the view
// model was disposed meanwhile.
TEST(TeamDevices, TheListFollowsTheKeyAndNotADisposedViewModel) {
    // The rounds differ only in whether the view model is disposed while its key is still awaited.
    for (const bool disposeFirst : {false, true}) {
        SCOPED_TRACE(disposeFirst);
        Stream<bool> keyGate = Stream<bool>::replaying();
        int listsOpened = 0;
        auto list = Stream<std::vector<OfficeDevice>>::replaying();
        OfficeDevice own;
        own.id = u"1"_qs;
        own.deviceKey = u"k1"_qs;
        // Added in advance; the replaying stream delivers it as soon as the view model listens.
        list.add({own});
        OfficeTeamViewModel::Dependencies d;
        test::RecordingToasts toasts;
        d.toast = &toasts;
        d.deviceKey = [&]() -> QCoro::Task<QString> {
            co_await keyGate.first();
            co_return u"k1"_qs;
        };
        d.devices = [&]() -> QCoro::Task<Stream<std::vector<OfficeDevice>>> {
            ++listsOpened;
            co_return Stream<std::vector<OfficeDevice>>(list);
        };
        // Construction alone starts following the devices. It stops at the key gate, so no list
        // has been opened yet.
        auto vm = std::make_unique<OfficeTeamViewModel>(std::move(d));
        EXPECT_EQ(listsOpened, 0);
        if (disposeFirst) vm->dispose();
        keyGate.add(true);
        // Gives the event loop time to resume the coroutine and deliver the list.
        test::spinFor(10);
        EXPECT_EQ(listsOpened, disposeFirst ? 0 : 1);
        EXPECT_EQ(vm->deviceRows().size(), disposeFirst ? 0 : 1);
        // The device's key "k1" equals the one read for this installation, which marks the row as
        // the own device.
        if (!disposeFirst) EXPECT_TRUE(vm->deviceRows()[0].toMap()[u"own"_qs].toBool());
    }
}

}  // namespace
}  // namespace halvex
