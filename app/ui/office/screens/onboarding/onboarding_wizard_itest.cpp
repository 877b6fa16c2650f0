// The first-run wizard as a new practice meets it after signing in: the overlay shows it with the
// welcome, the consent and the set-up; its end closes it at once and the registry's save batch writes the
// answers to the stand-in.
#include "ui/office/screens/onboarding/onboarding_view_model.h"

#include "data/services/demo_data/demo_data_seeder.h"
#include "data/services/office/office_service.h"
#include "data/services/therapist/therapist_service.h"
#include "default_catalogue.h"
#include "test_support/recording_documents.h"
#include "test_support/signed_in_app_fixture.h"
#include "ui/office/screens/invoice/invoice_view_model.h"
#include "ui/shared/main/app_values.h"

namespace halvex {
namespace {

using namespace halvex::test;

class OnboardingWizardITest : public SignedInAppTest {
protected:
    // Signs the new practice's admin in and takes the wizard's demo start ("Demo-Praxis öffnen") until the
    // wizard has closed over the seeded practice.
    void startTheDemo(const Practice& practice) {
        signIn(practice.adminEmail);
        if (HasFatalFailure()) return;
        QQuickItem* screen = waitFor(u"onboardingScreen"_qs, nullptr, 15000);
        ASSERT_TRUE(screen);
        ASSERT_TRUE(spinUntil([&] { return screen->property("vm").value<OnboardingViewModel*>() != nullptr; }));
        QPointer<OnboardingViewModel> vm = screen->property("vm").value<OnboardingViewModel*>();
        vm->next();
        vm->acceptPrivacy();
        ASSERT_TRUE(spinUntil([&] { return vm->currentStep() == OnboardingStep::startMode; }));
        ASSERT_TRUE(waitFor(u"startModeDemo"_qs, screen));
        vm->chooseStartMode(u"demo"_qs);
        // The footer's buttons are made anew with each change: the one labelled for the demo.
        QQuickItem* open = nullptr;
        ASSERT_TRUE(spinUntil([&] {
            open = find(u"onboardingNext"_qs, screen);
            return open && open->property("label").toString() == u"Demo-Praxis öffnen"_qs;
        }));
        spinFor(300);
        click(find(u"onboardingNext"_qs, screen));
        ASSERT_TRUE(spinUntil([&] { return !vm || vm->saving() || vm->finishing(); }, 10000));
        QPointer<QQuickItem> shown(screen);
        EXPECT_TRUE(vm && vm->state().currentStep() == OnboardingStep::startMode);
        ASSERT_TRUE(spinUntil([&] { return !shown || !shown->isVisible() || !shown->window(); }, 240000));
    }
};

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

// The demo start: the mode is stored, the demo practice is seeded while the wizard shows its ring (the
// overlay keeps the wizard although the practice now has therapists), then the wizard closes, its batch
// marks the practice as set up and the calendar is shown.
TEST_F(OnboardingWizardITest, TheDemoStartSeedsThePracticeAndOpensTheCalendar) {
    const Practice practice = createPractice(u"Praxis Demo"_qs);
    startTheDemo(practice);
    if (HasFatalFailure()) return;

    // The save batch runs on after the wizard has closed; it ends before the test does.
    ASSERT_TRUE(spinUntil([] { return !AppValues::instance().onboardingPersistenceRunning(); }, 60000));
    const auto value = [&](const QString& q) { return StandIn::instance().psql(q.arg(practice.officeId)).trimmed(); };
    EXPECT_EQ(value(u"SELECT start_mode FROM public.office WHERE id = %1"_qs), u"demo"_qs);
    EXPECT_EQ(value(u"SELECT count(*) FROM public.therapist WHERE office_id = %1"_qs), u"2"_qs);
    EXPECT_EQ(value(u"SELECT count(*) FROM public.patient WHERE office_id = %1"_qs), u"50"_qs);
    ASSERT_TRUE(spinUntil([&] {
        return value(u"SELECT onboarding_completed_at IS NOT NULL FROM public.office WHERE id = %1"_qs) == u"t";
    }, 30000));
    QQuickItem* calendar = waitFor(u"calendarScreen"_qs, nullptr, 15000);
    ASSERT_TRUE(calendar);
    EXPECT_TRUE(spinUntil([&] { return calendar->isVisible(); }));
    EXPECT_FALSE(DemoDataSeeder::demoJustSeeded()) << "taken by the overlay";
    EXPECT_FALSE(find(u"onboardingScreen"_qs)) << "not offered again";
}

// The statutory billing of the practice the demo start made: the GKV tab offers the seeded ready
// prescriptions and its badge counts them; a billing run of them, made and saved as the tab does it, empties
// the tab's list and takes the badge away.
TEST_F(OnboardingWizardITest, ABillingRunInTheDemoPracticeTakesTheGkvBadgeAway) {
    const DefaultCatalogue catalogue;
    const Practice practice = createPractice(u"Praxis Demo GKV"_qs);
    startTheDemo(practice);
    if (HasFatalFailure()) return;
    ScopedDocumentOutput saved;
    click(waitFor(u"railDestination_invoice"_qs, nullptr, 15000));
    QQuickItem* screen = waitFor(u"invoiceScreen"_qs, nullptr, 15000);
    ASSERT_TRUE(screen);
    auto* vm = screen->property("viewModel").value<InvoiceViewModel*>();
    ASSERT_TRUE(vm);
    // The count the GKV tab's badge shows; 0 without a badge.
    int gkvIndex = -1;
    const auto badgeCount = [&]() -> int {
        QQuickItem* tab = find(u"detailTab"_qs + QString::number(gkvIndex), screen);
        QQuickItem* badge = tab ? find(u"tabBadge"_qs, tab) : nullptr;
        return badge ? badge->property("badge").toMap().value(u"count"_qs).toInt() : 0;
    };
    ASSERT_TRUE(spinUntil([&] { return (gkvIndex = int(vm->tabKindNames().indexOf(u"gkv"_qs))) >= 0; }, 15000));
    click(waitFor(u"detailTab"_qs + QString::number(gkvIndex), screen));
    QQuickItem* create = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (create = find(u"gkvCreateRun"_qs, screen)) != nullptr; }, 20000));
    const int ready = create->property("label").toString().section(u' ', 0, 0).toInt();
    ASSERT_GT(ready, 0) << create->property("label").toString().toStdString();
    ASSERT_TRUE(spinUntil([&] { return badgeCount() == ready; }, 20000)) << badgeCount();

    click(create);
    ASSERT_TRUE(spinUntil([] { return topDialog() && topDialog()->property("title").toString() == u"Abrechnung erstellen?"_qs; }));
    QQuickItem* confirm = find(u"confirmButtonInline"_qs, topDialog());
    click(confirm ? confirm : find(u"confirmButton"_qs, topDialog()));
    ASSERT_TRUE(spinUntil([&] { return saved->saveNames.size() == 1 && find(u"gkvEmptyHint"_qs, screen); }, 20000));
    EXPECT_TRUE(spinUntil([&] { return badgeCount() == 0; }, 20000)) << badgeCount();
    EXPECT_EQ(vm->gkvReadyCount(), 0);
}

// A team of two through the wizard's own operations: the city from the postal code's one locality, a
// suggested street, the two therapists with their hours, a PIN; afterwards the practice holds both
// therapists with their working hours, as the calendar reads them.
TEST_F(OnboardingWizardITest, ATeamOfTwoIsSetUpAndTheCalendarHasTheirHours) {
    const Practice practice = createPractice(u"Praxis Team"_qs);
    signIn(practice.adminEmail);
    if (HasFatalFailure()) return;
    QQuickItem* screen = waitFor(u"onboardingScreen"_qs, nullptr, 15000);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(spinUntil([&] { return screen->property("vm").value<OnboardingViewModel*>() != nullptr; }));
    auto* vm = screen->property("vm").value<OnboardingViewModel*>();
    vm->next();
    vm->acceptPrivacy();
    ASSERT_TRUE(spinUntil([&] { return vm->currentStep() == OnboardingStep::startMode; }));
    EXPECT_FALSE(vm->showLoginOption()) << "signed in";
    vm->setStartMode(StartMode::own);
    await(vm->advanceStartModeTask());
    ASSERT_EQ(vm->currentStep(), OnboardingStep::practice);
    ASSERT_TRUE(waitFor(u"onboardingPracticeStep"_qs, screen));

    // Every listener of the application's address service asks once (uses: more than one).
    scriptFunction("lookup_address", Json{{"type", "locality"}, {"postal_code", "79098"}}, 200,
                   Json{{"ok", true}, {"results", Json::array({{{"postalCode", "79098"}, {"name", "Freiburg im Breisgau"}, {"municipality", {{"key", "08311000"}}}}})}},
                   3);
    scriptFunction("lookup_address", Json{{"type", "streets"}, {"locality", "Freiburg im Breisgau"}}, 200,
                   Json{{"ok", true}, {"results", Json::array({{{"name", "Kaiser-Joseph-Straße"}}, {{"name", "Kaiserstuhlstraße"}}})}},
                   3);
    vm->practiceNameInput()->setText(u"Physio am Münster"_qs);
    vm->zipInput()->setText(u"79098"_qs);
    ASSERT_TRUE(spinUntil([&] { return vm->cityInput()->text() == u"Freiburg im Breisgau"_qs; }, 10000));
    vm->streetInput()->setText(u"Kaiser"_qs);
    ASSERT_TRUE(spinUntil([&] { return vm->streetSuggestionNames().size() == 2; }, 10000));
    vm->pickStreetName(u"Kaiser-Joseph-Straße"_qs);
    QQuickItem* houseNumber = find(u"practiceHouseNumber"_qs, screen);
    ASSERT_TRUE(houseNumber);
    ASSERT_TRUE(spinUntil([&] {
        auto* input = houseNumber->property("input").value<QQuickItem*>();
        return input && input->hasActiveFocus();
    })) << "typing goes on in \"Nr.\"";
    vm->houseNumberInput()->setText(u"12"_qs);
    vm->next();

    vm->setSalutationName(u"informal"_qs);
    vm->setBillingName(u"both"_qs);
    vm->setDurationPresetName(u"alwaysHalfHour"_qs);
    vm->setTeamName(u"team"_qs);
    vm->setTeamCount(2);
    while (vm->currentStep() != OnboardingStep::therapists) vm->next();
    vm->setFormGenderName(u"female"_qs);
    vm->therapistFirstNameInput()->setText(u"Lena"_qs);
    vm->therapistLastNameInput()->setText(u"Berg"_qs);
    vm->advanceTherapists();
    vm->therapistFirstNameInput()->setText(u"Jonas"_qs);
    vm->therapistLastNameInput()->setText(u"Weber"_qs);
    vm->advanceTherapists();
    ASSERT_EQ(vm->currentStep(), OnboardingStep::workingHours);
    vm->applyHoursFreeText(u"Mo-Do 9-12 und 13-18 Uhr, Fr 9-12 Uhr"_qs);
    vm->advanceWorkingHours();
    vm->setFormRotationWeeks(2);
    vm->applyHoursFreeText(u"Di 8-14 Uhr"_qs);
    vm->setFormTextTargetWeek(1);
    vm->applyHoursFreeText(u"Mi 10-16 Uhr"_qs);
    vm->advanceWorkingHours();
    while (vm->currentStep() != OnboardingStep::pin) vm->next();
    vm->pinInput()->setText(u"480613"_qs);
    vm->pinConfirmInput()->setText(u"480613"_qs);
    ASSERT_TRUE(vm->canProceed());
    vm->next();
    // The bank account and the sender domain are left for later.
    for (OnboardingStep later : {OnboardingStep::bankConnect, OnboardingStep::domainConnect}) {
        ASSERT_EQ(vm->currentStep(), later);
        vm->next();
    }
    ASSERT_EQ(vm->currentStep(), OnboardingStep::done);
    QQuickItem* finish = waitFor(u"onboardingFinish"_qs, screen);
    ASSERT_TRUE(finish);
    EXPECT_EQ(finish->property("label").toString(), u"Jetzt loslegen"_qs);
    vm->finish();

    ASSERT_TRUE(spinUntil([] { return !AppValues::instance().onboardingPersistenceRunning(); }, 60000));
    const auto value = [](const QString& q) { return StandIn::instance().psql(q).trimmed(); };
    ASSERT_TRUE(spinUntil([&] {
        return value(u"SELECT onboarding_completed_at IS NOT NULL FROM public.office WHERE id = %1"_qs.arg(practice.officeId)) == u"t";
    }, 30000));
    // Street, house number, city and last names are stored enciphered: read through the device.
    const std::optional<Office> office = await(registry().get<OfficeService>().getOffice());
    ASSERT_TRUE(office);
    ASSERT_TRUE(spinUntil([&] {
        const std::optional<Office> o = await(registry().get<OfficeService>().getOffice());
        return o && o->street == u"Kaiser-Joseph-Straße"_qs;
    }, 20000));
    const std::optional<Office> saved = await(registry().get<OfficeService>().getOffice());
    EXPECT_EQ(saved->name, u"Physio am Münster"_qs);
    EXPECT_EQ(saved->houseNumber, u"12"_qs);
    EXPECT_EQ(saved->city, u"Freiburg im Breisgau"_qs);
    EXPECT_EQ(value(u"SELECT string_agg(first_name || ':' || coalesce(gender, '') || ':' || rotation_weeks, ',' "
                    u"ORDER BY first_name) FROM public.therapist WHERE office_id = %1"_qs.arg(practice.officeId)),
              u"Jonas::2,Lena:female:1"_qs);
    EXPECT_EQ(value(u"SELECT count(*) FROM public.therapist_working_hours h JOIN public.therapist t ON t.id = h.therapist_id "
                    u"WHERE t.office_id = %1 AND t.first_name = 'Lena'"_qs.arg(practice.officeId)),
              u"9"_qs);  // Monday to Thursday twice, Friday once
    EXPECT_EQ(value(u"SELECT string_agg(h.week_index || ':' || h.weekday || ':' || h.start_time || '-' || h.end_time, ',' "
                    u"ORDER BY h.week_index) FROM public.therapist_working_hours h JOIN public.therapist t ON t.id = h.therapist_id "
                    u"WHERE t.office_id = %1 AND t.first_name = 'Jonas'"_qs.arg(practice.officeId)),
              u"0:1:08:00:00-14:00:00,1:2:10:00:00-16:00:00"_qs);

    // The calendar's source: both therapists with their hours in the device's cache.
    TherapistService& therapists = registry().get<TherapistService>();
    std::vector<TherapistWithDetails> shown;
    Subscription sub = therapists.observeTherapistsWithDetails().listen(
        nullptr, [&](const std::vector<TherapistWithDetails>& all) { shown = all; });
    ASSERT_TRUE(spinUntil([&] {
        int withHours = 0;
        for (const TherapistWithDetails& t : shown) withHours += t.workingHours.empty() ? 0 : 1;
        return withHours == 2;
    }, 30000));
}

}  // namespace
}  // namespace halvex
