// The first-run wizard as a new practice meets it after signing in: the overlay shows it with the
// welcome, the consent and the set-up; its end closes it at once and the registry's save batch writes the
// answers to the stand-in.
#include "ui/office/screens/onboarding/onboarding_view_model.h"

#include "test_support/signed_in_app_fixture.h"
#include "ui/shared/main/app_values.h"

namespace halvex {
namespace {

using namespace halvex::test;

class OnboardingWizardITest : public SignedInAppTest {};

TEST_F(OnboardingWizardITest, ANewPracticeIsLedThroughTheWizardAndItsAnswersAreSaved) {
    const Practice practice = createPractice(u"Praxis Neu"_qs);
    signIn(practice.adminEmail);
    if (HasFatalFailure()) return;
    QQuickItem* screen = waitFor(u"onboardingScreen"_qs, nullptr, 15000);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(spinUntil([&] { return screen->property("vm").value<OnboardingViewModel*>() != nullptr; }));
    auto* vm = screen->property("vm").value<OnboardingViewModel*>();
    const QStringList steps = vm->stepNames();
    ASSERT_GE(steps.size(), 3);
    EXPECT_EQ(steps.mid(0, 3), (QStringList{u"welcome"_qs, u"privacy"_qs, u"startMode"_qs}));
    EXPECT_EQ(steps.back(), u"done"_qs);

    vm->practiceNameInput()->setText(u"  Praxis am See "_qs);
    vm->zipInput()->setText(u"79098"_qs);
    vm->next();
    vm->acceptPrivacy();
    ASSERT_TRUE(spinUntil([&] { return vm->currentStep() == OnboardingStep::startMode; }));
    while (vm->currentStep() != OnboardingStep::done) vm->skipStep();

    std::vector<bool> running;
    QObject watcher;
    QObject::connect(&AppValues::instance(), &AppValues::onboardingPersistenceRunningChanged, &watcher,
                     [&] { running.push_back(AppValues::instance().onboardingPersistenceRunning()); });
    QPointer<QQuickItem> shown(screen);
    vm->finish();
    // The wizard is gone at once; the answers follow in the background.
    ASSERT_TRUE(spinUntil([&] { return !shown || !shown->isVisible() || !shown->window(); }));
    const auto column = [&](const char* name) {
        return StandIn::instance()
            .psql(u"SELECT %1 FROM public.office WHERE id = %2"_qs.arg(QString::fromUtf8(name)).arg(practice.officeId))
            .trimmed();
    };
    ASSERT_TRUE(spinUntil([&] { return column("onboarding_completed_at IS NOT NULL") == u"t"; }, 20000));
    EXPECT_EQ(column("name"), u"Praxis am See"_qs);
    EXPECT_EQ(column("federal_state"), u"BW"_qs);
    ASSERT_TRUE(spinUntil([&] { return running.size() >= 2; }));
    EXPECT_EQ(running, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace halvex
