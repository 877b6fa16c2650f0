#include "ui/shared/main/onboarding_overlay_model.h"

#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"
#include "data/services/demo_data/demo_data_seeder.h"
#include "ui/shared/main/app_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace halvex {
namespace {

struct OnboardingFixture : ::testing::Test {
    bool signedIn = true;
    bool privacyNeeded = false;
    bool baseLoad = true;
    int marks = 0;
    // The practices the marks were written for, in order.
    std::vector<qint64> markedIds;
    int calendarOpened = 0;
    int acceptances = 0;
    // When set, each privacy acceptance waits for its answer here (false: the write fails).
    std::optional<Stream<bool>> acceptAnswers;
    Stream<AuthState> auth;
    Stream<std::optional<Office>> office;
    Stream<std::vector<TherapistWithDetails>> therapists;
    Stream<bool> baseLoadChanges;

    std::unique_ptr<OnboardingOverlayModel> make(std::function<QCoro::Task<bool>(qint64)> holdsTherapists) {
        return make(true, std::move(holdsTherapists));
    }
    std::unique_ptr<OnboardingOverlayModel> make(bool withBaseLoad = true,
                                                 std::function<QCoro::Task<bool>(qint64)> holdsTherapists = {}) {
        OnboardingOverlayModel::Sources s;
        s.holdsTherapists = std::move(holdsTherapists);
        s.authenticated = [this] { return signedIn; };
        s.authEvents = auth;
        s.office = office;
        s.therapists = therapists;
        if (withBaseLoad) {
            s.baseLoadDone = [this] { return baseLoad; };
            s.baseLoadChanges = baseLoadChanges;
        }
        s.needsPrivacy = [this] { return privacyNeeded; };
        s.acceptPrivacy = [this]() -> QCoro::Task<void> {
            ++acceptances;
            if (acceptAnswers && !(co_await acceptAnswers->first()).value_or(false))
                throw std::runtime_error("the preferences file could not be written");
            privacyNeeded = false;
        };
        s.markOnboardingCompleted = [this](Office o) -> QCoro::Task<void> {
            ++marks;
            markedIds.push_back(o.id.value_or(0));
            co_return;
        };
        s.openCalendar = [this] { ++calendarOpened; };
        return std::make_unique<OnboardingOverlayModel>(std::move(s));
    }

    static Office newPractice(bool completed = false, qint64 id = 4) {
        Office o;
        o.id = id;
        if (completed) o.onboardingCompletedAt = Timestamp::fromMillis(0, true);
        return o;
    }
    static std::vector<TherapistWithDetails> oneTherapist(qint64 officeId = 4) {
        TherapistWithDetails t;
        t.therapist.id = officeId * 10 + 1;
        t.therapist.officeId = officeId;
        return {t};
    }
};

TEST_F(OnboardingFixture, ANewPracticeGetsWelcomePrivacyAndSetupAndIsDismissedByCompletion) {
    auto m = make();
    office.add(newPractice());
    EXPECT_FALSE(m->setupNeeded()) << "the therapists have not been loaded yet";
    therapists.add({});
    EXPECT_TRUE(m->setupNeeded());
    EXPECT_TRUE(m->show());
    EXPECT_TRUE(m->showWelcome());
    EXPECT_TRUE(m->includePrivacy());
    EXPECT_EQ(m->navigatorKey(), u"onboarding-true-false-true"_qs);
    EXPECT_EQ(marks, 0);

    m->done();
    EXPECT_FALSE(m->show()) << "dismissed although setup is still needed";
    EXPECT_TRUE(m->dismissed());
    auth.add({AuthEvent::TokenRefreshed, std::nullopt});
    EXPECT_FALSE(m->show());
    auth.add({AuthEvent::SignedIn, std::nullopt});
    EXPECT_TRUE(m->show()) << "a sign-in brings it back";
    EXPECT_FALSE(m->showWelcome()) << "the welcome was done";
}

TEST_F(OnboardingFixture, APracticeWithTherapistsIsStampedOnceAndOnlyPrivacyIsAsked) {
    privacyNeeded = true;
    auto m = make();
    office.add(newPractice());
    therapists.add(oneTherapist());
    EXPECT_EQ(marks, 1);
    EXPECT_TRUE(m->markedAsSetUp());
    EXPECT_TRUE(m->show());
    EXPECT_FALSE(m->setupNeeded());
    EXPECT_FALSE(m->showWelcome());
    EXPECT_EQ(m->navigatorKey(), u"onboarding-false-true-false"_qs);
    office.add(newPractice());
    therapists.add(oneTherapist());
    EXPECT_EQ(marks, 1) << "stamped once";

    m->acceptPrivacy();
    m->done();
    EXPECT_FALSE(m->show());
}

TEST_F(OnboardingFixture, NothingShowsSignedOutOrWhenEverythingIsDone) {
    signedIn = false;
    privacyNeeded = true;
    auto out = make();
    office.add(newPractice());
    therapists.add({});
    EXPECT_FALSE(out->show());
    EXPECT_EQ(marks, 0);

    signedIn = true;
    privacyNeeded = false;
    auto done = make();
    office.add(newPractice(true));
    therapists.add(oneTherapist());
    EXPECT_FALSE(done->show());
    EXPECT_EQ(marks, 0) << "an already stamped practice is not stamped again";

    // Without a sync orchestrator the base load never counts as done: setup is never needed.
    auto noOrchestrator = make(false);
    office.add(newPractice());
    therapists.add({});
    EXPECT_FALSE(noOrchestrator->setupNeeded());
}

TEST_F(OnboardingFixture, ARestartAsksPrivacyAgainAndStopsTheStamping) {
    baseLoad = false;
    auto m = make();
    office.add(newPractice());
    therapists.add({});
    EXPECT_FALSE(m->show());
    baseLoad = true;
    baseLoadChanges.add(true);
    EXPECT_TRUE(m->setupNeeded());
    m->done();
    ASSERT_FALSE(m->show());

    AppValues::instance().requestOnboardingRestart();
    EXPECT_TRUE(m->show());
    EXPECT_TRUE(m->privacyNeeded());
    EXPECT_TRUE(m->showWelcome());
    therapists.add(oneTherapist());
    EXPECT_EQ(marks, 0) << "no stamping after a restart request";
    EXPECT_FALSE(m->showWelcome());
    EXPECT_EQ(m->navigatorKey(), u"onboarding-false-true-false"_qs);
}

// The therapist stream can still hold the list from before the base load when the load reports done;
// the direct read taken then decides, and the stream's later lists follow as before.
TEST_F(OnboardingFixture, TheReadAfterTheBaseLoadDecidesOverAStaleEmptyList) {
    struct Case {
        bool deviceHoldsTherapists;
        bool setupExpected;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.deviceHoldsTherapists);
        marks = 0;
        baseLoad = false;
        int reads = 0;
        auto m = make([&](qint64) -> QCoro::Task<bool> {
            ++reads;
            co_return c.deviceHoldsTherapists;
        });
        office.add(newPractice());
        therapists.add({});
        std::vector<bool> seen;
        QObject::connect(m.get(), &OnboardingOverlayModel::changed, [&] { seen.push_back(m->setupNeeded()); });
        baseLoad = true;
        baseLoadChanges.add(true);
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(m->setupNeeded(), c.setupExpected);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true) > 0, c.setupExpected)
            << "setup never asked for in a practice with therapists, not even for a moment";
        EXPECT_EQ(marks, c.deviceHoldsTherapists ? 1 : 0);
        if (!c.deviceHoldsTherapists) {
            therapists.add(oneTherapist());
            EXPECT_FALSE(m->setupNeeded()) << "a therapist added later ends the setup";
        }
        baseLoadChanges.add(false);
        EXPECT_FALSE(m->setupNeeded()) << "a new load waits for its own read";
    }
}

// "Zustimmen" waits for the acceptance to be stored; the screen moves on only then. A failed write keeps
// the step (and may be tried again); a second press meanwhile asks nothing.
TEST_F(OnboardingFixture, ThePrivacyStepMovesOnOnlyOnceTheAcceptanceIsStored) {
    test::RecordingToasts toasts;
    privacyNeeded = true;
    auto m = make();
    office.add(newPractice(true));
    int movedOn = 0;
    QObject::connect(m.get(), &OnboardingOverlayModel::privacyAccepted, [&] { ++movedOn; });
    acceptAnswers = Stream<bool>();
    m->acceptPrivacy();
    m->acceptPrivacy();
    EXPECT_EQ(acceptances, 1);
    EXPECT_TRUE(m->savingPrivacy());
    EXPECT_EQ(movedOn, 0);

    acceptAnswers->add(false);
    ASSERT_TRUE(test::spinUntil([&] { return !m->savingPrivacy(); }));
    EXPECT_EQ(movedOn, 0);
    EXPECT_TRUE(m->show());
    EXPECT_EQ(m->navigatorKey(), u"onboarding-false-true-false"_qs);
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList{u"Die Zustimmung konnte nicht gespeichert werden."_qs});

    m->acceptPrivacy();
    acceptAnswers->add(true);
    ASSERT_TRUE(test::spinUntil([&] { return !m->savingPrivacy(); }));
    EXPECT_EQ(acceptances, 2);
    EXPECT_EQ(movedOn, 1);
}

// For a new practice the first load ends while the privacy step is open; a change of the screen's values
// then waits for an acceptance under way, and the screen starts afresh with the new steps only after it.
TEST_F(OnboardingFixture, TheEndOfTheFirstLoadWaitsForTheAcceptanceUnderWay) {
    baseLoad = false;
    privacyNeeded = true;
    auto m = make();
    office.add(newPractice());
    therapists.add({});
    int movedOn = 0;
    QObject::connect(m.get(), &OnboardingOverlayModel::privacyAccepted, [&] { ++movedOn; });
    const QString privacyOnly = u"onboarding-false-true-false"_qs;
    ASSERT_EQ(m->navigatorKey(), privacyOnly);
    acceptAnswers = Stream<bool>();
    m->acceptPrivacy();

    baseLoad = true;
    baseLoadChanges.add(true);
    EXPECT_TRUE(m->setupNeeded());
    EXPECT_EQ(m->navigatorKey(), privacyOnly);
    EXPECT_FALSE(m->screenShowsWelcome());
    EXPECT_FALSE(m->screenNeedsSetup());
    EXPECT_TRUE(m->screenIncludesPrivacy());

    acceptAnswers->add(true);
    ASSERT_TRUE(test::spinUntil([&] { return !m->savingPrivacy(); }));
    EXPECT_FALSE(privacyNeeded) << "stored";
    EXPECT_EQ(movedOn, 0) << "the old screen does not end the run";
    EXPECT_EQ(m->navigatorKey(), u"onboarding-true-true-true"_qs);
    EXPECT_TRUE(m->screenNeedsSetup());
    EXPECT_FALSE(m->dismissed());
}

TEST_F(OnboardingFixture, TheDemoPracticeOpensTheCalendarOnce) {
    auto m = make();
    AppValues::instance().markDemoSeeded();
    m->done();
    EXPECT_EQ(calendarOpened, 1);
    m->done();
    EXPECT_EQ(calendarOpened, 1);
    // The seeder's own flag, taken once.
    DemoDataSeeder::setDemoJustSeeded(true);
    m->done();
    EXPECT_EQ(calendarOpened, 2);
    EXPECT_FALSE(DemoDataSeeder::demoJustSeeded());
    m->done();
    EXPECT_EQ(calendarOpened, 2);
}

TEST_F(OnboardingFixture, TheWizardIsKeptWhileTheDemoPracticeIsSeeded) {
    auto m = make();
    office.add(newPractice());
    therapists.add({});
    ASSERT_TRUE(m->show());
    const QString key = m->navigatorKey();
    m->holdScreen();
    // The seeder's therapists arrive: the practice no longer needs the set-up, the screen stays as it was.
    therapists.add(oneTherapist());
    EXPECT_FALSE(m->setupNeeded());
    EXPECT_TRUE(m->show());
    EXPECT_EQ(m->navigatorKey(), key);
    EXPECT_TRUE(m->screenNeedsSetup());
    DemoDataSeeder::setDemoJustSeeded(true);
    m->done();
    EXPECT_EQ(calendarOpened, 1);
    EXPECT_TRUE(m->show()) << "held until the wizard has ended";
    int changes = 0;
    QObject::connect(m.get(), &OnboardingOverlayModel::changed, [&] { ++changes; });
    m->releaseScreen();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(m->show());
    m->releaseScreen();
    EXPECT_EQ(changes, 1);
}

// The practice made anew behind the device: the cache is emptied (no practice record for a moment) and
// the new practice's record arrives while the therapist list is still the old practice's, or the read
// after the load answers for the old one. Nothing of the old practice stamps the new one, and the
// stamping of the old one does not keep the new one from its own.
TEST_F(OnboardingFixture, WhatTheOverlayKnowsBelongsToThePracticeItWasLearntFor) {
    auto m = make();
    office.add(newPractice(false, 4));
    therapists.add(oneTherapist(4));
    ASSERT_EQ(markedIds, std::vector<qint64>{4});
    EXPECT_TRUE(m->markedAsSetUp());

    office.add(std::nullopt);  // the cache emptied
    office.add(newPractice(false, 5));
    EXPECT_EQ(markedIds, std::vector<qint64>{4}) << "the old practice's therapist stamped the new practice";
    EXPECT_FALSE(m->markedAsSetUp());
    therapists.add({});
    EXPECT_TRUE(m->setupNeeded());
    therapists.add(oneTherapist(5));
    EXPECT_EQ(markedIds, (std::vector<qint64>{4, 5})) << "the new practice is stamped for its own therapist";

    // A new practice record straight after the old one, the stream's list still the old one's.
    auto direct = make();
    markedIds.clear();
    office.add(newPractice(true, 6));
    therapists.add(oneTherapist(6));
    office.add(newPractice(false, 7));
    EXPECT_TRUE(markedIds.empty());
    EXPECT_TRUE(direct->setupNeeded()) << "the old practice's therapist counted for the new one";
}

// The read after the base load answers for the practice it was asked for: an answer that arrives after
// the practice changed decides nothing, and the new practice is read again.
TEST_F(OnboardingFixture, TheReadAfterTheLoadCountsOnlyForThePracticeItAskedAbout) {
    baseLoad = false;
    std::vector<qint64> asked;
    // Each practice's read waits for its own answer; the device still holds the old practice's therapist.
    std::map<qint64, Stream<bool>> answers{{4, {}}, {5, {}}};
    int answered = 0;
    auto m = make([&](qint64 officeId) -> QCoro::Task<bool> {
        asked.push_back(officeId);
        const bool holds = (co_await answers.at(officeId).first()).value_or(false);
        ++answered;
        co_return holds;
    });
    office.add(newPractice(false, 4));
    therapists.add({});
    baseLoad = true;
    baseLoadChanges.add(true);
    ASSERT_EQ(asked, std::vector<qint64>{4});
    office.add(std::nullopt);
    office.add(newPractice(false, 5));
    ASSERT_EQ(asked, (std::vector<qint64>{4, 5})) << "the new practice is read for itself";
    answers.at(4).add(true);
    ASSERT_TRUE(test::spinUntil([&] { return answered == 1; }, 20000));
    EXPECT_TRUE(markedIds.empty()) << "the old practice's answer stamped the new practice";
    EXPECT_FALSE(m->setupNeeded()) << "not before its own read answered";
    answers.at(5).add(false);
    ASSERT_TRUE(test::spinUntil([&] { return answered == 2; }, 20000));
    EXPECT_TRUE(test::spinUntil([&] { return m->setupNeeded(); }, 20000));
    EXPECT_TRUE(markedIds.empty());
}

}  // namespace
}  // namespace halvex
