// The team tab's own-PIN confirmation before a colleague's PIN is shown, with the services of the signed-in
// program: the function the view model held may end while its dialog is open.
#include "data/services/app_lock/app_lock_service.h"
#include "test_support/freed_memory.h"
#include "test_support/signed_in_app_fixture.h"
#include "ui/office/screens/office/team/office_team_view_model.h"

namespace halvex {
namespace {

using namespace halvex::test;

class OfficeTeamPinITest : public SignedInAppTest {
protected:
    void SetUp() override {
        SignedInAppTest::SetUp();
        if (HasFatalFailure()) return;
        const Practice practice = createPractice(u"Praxis PIN-Anzeige"_qs);
        finishOnboarding(practice.officeId);
        signIn(practice.adminEmail);
        if (HasFatalFailure()) return;
        setUpPin(u"285931"_qs);
    }
};

// The page closes (the view model and its functions are deleted, their memory reused) while the own-PIN
// dialog is open: the answer is still checked with the lock.
TEST_F(OfficeTeamPinITest, TheOwnPinIsCheckedAlsoWhenItsFunctionWentWhileTheDialogWasOpen) {
    struct Case {
        const char* name;
        QString pin;
        bool confirmed;
    };
    const Case cases[] = {{"the own PIN", u"285931"_qs, true}, {"a wrong PIN", u"111111"_qs, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        using Confirm = decltype(OfficeTeamViewModel::Dependencies::confirmOwnPin);
        auto confirm = std::make_unique<Confirm>(OfficeTeamViewModel::registryDependencies(registry()).confirmOwnPin);
        ASSERT_TRUE(*confirm);
        QCoro::Task<bool> running = (*confirm)(QPointer<QObject>(window->contentItem()));
        ASSERT_TRUE(spinUntil([] { return topDialog() != nullptr; }));
        FreedMemory freed;
        freed.destroy(confirm);
        ASSERT_TRUE(DialogHost::shared().closeDialogOf(topDialog(), c.pin, true));
        EXPECT_EQ(await(std::move(running)), c.confirmed);
        EXPECT_EQ(toastShown(u"Falscher PIN."_qs), !c.confirmed);
    }
}

}  // namespace
}  // namespace halvex
