// The first-run wizard's run: its steps by the flags and the choices, moving between them, what each
// step needs, the progress, the privacy consent, and the hand-over to the save batch.
#include "ui/office/screens/onboarding/onboarding_view_model.h"

#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using S = OnboardingStep;
using test::await;

// The whole set-up run in its fixed order, as buildSteps gives it for setupNeeded alone. It also
// holds the steps that become active only after a choice (workingHours, calendarImport,
// deadlines), so it is the list that indices point into, not the list a user walks through.
const std::vector<S> kSetup{S::startMode, S::practice,  S::salutation, S::billing,        S::duration,
                            S::slotLength, S::team,     S::therapists, S::workingHours,   S::import,
                            S::calendarImport, S::deadlines, S::pin,   S::bankConnect,    S::domainConnect,
                            S::done};

// The first list is taken by value: it grows inside the function and the caller's list, such as
// kSetup, stays as it was.
std::vector<S> concat(std::vector<S> a, const std::vector<S>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The steps are built before the change runs, because a change may call moveTo, which searches
// s.steps. Without a change the state stays as buildSteps and the defaults leave it.
OnboardingState stateOf(OnboardingFlags flags, std::function<void(OnboardingState&)> change = {}) {
    OnboardingState s;
    s.steps = onboarding::buildSteps(flags);
    if (change) change(s);
    return s;
}

// The index counts places in the full list, active or not: with only setupNeeded set, practice is
// index 1. A step missing from the list gives steps.size(), one past the end, so the flags passed
// to stateOf must include the step.
void moveTo(OnboardingState& s, S step) {
    s.currentIndex = int(std::find(s.steps.begin(), s.steps.end(), step) - s.steps.begin());
}

OnboardingTherapist therapist(int localId, QString first, QString last) {
    return OnboardingTherapist{.localId = localId, .firstName = std::move(first), .lastName = std::move(last)};
}

// The flags are given in the order showWelcome, showPrivacy, setupNeeded. Each adds its own part,
// and the parts keep the order welcome, privacy, set-up.
TEST(OnboardingStepsTest, TheStepListFollowsTheThreeFlags) {
    struct Case {
        OnboardingFlags flags;
        std::vector<S> steps;
    };
    const std::vector<Case> cases{
        {{false, false, false}, {}},
        {{true, false, false}, {S::welcome}},
        {{false, true, false}, {S::privacy}},
        {{true, true, false}, {S::welcome, S::privacy}},
        {{false, false, true}, kSetup},
        {{false, true, true}, concat({S::privacy}, kSetup)},
        {{true, true, true}, concat({S::welcome, S::privacy}, kSetup)},
    };
    // A failing case prints its flags as three digits, for example 011 for privacy with set-up.
    for (const Case& c : cases)
        EXPECT_EQ(onboarding::buildSteps(c.flags), c.steps)
            << c.flags.showWelcome << c.flags.showPrivacy << c.flags.setupNeeded;
}

// buildSteps depends on the flags alone; activeSteps then filters that list by the answers in the
// state. The flags are the same for the whole table, so a difference between its rows comes from
// the choices.
TEST(OnboardingStepsTest, ChoicesAddAndRemoveStepsAtOnce) {
    const OnboardingFlags all{true, true, true};
    // The active steps while nothing is chosen: the full list less workingHours, calendarImport
    // and deadlines, which each wait for an answer.
    const std::vector<S> base{S::welcome,    S::privacy,     S::startMode, S::practice, S::salutation,
                              S::billing,    S::duration,    S::slotLength, S::team,    S::therapists,
                              S::import,     S::pin,         S::bankConnect, S::domainConnect, S::done};
    // std::remove only shifts the kept steps forward; the erase cuts off the leftover tail. The
    // list is a copy, so base is unchanged.
    auto without = [](std::vector<S> v, S gone) {
        v.erase(std::remove(v.begin(), v.end(), gone), v.end());
        return v;
    };
    // Walking the full list instead of appending to base puts the added step where the wizard
    // shows it: with(S::deadlines) has it between import and pin, since calendarImport is not in
    // base.
    auto with = [&](S added) {
        // The added step in its place of the full list.
        std::vector<S> out;
        for (S s : concat({S::welcome, S::privacy}, kSetup))
            if (s == added || std::find(base.begin(), base.end(), s) != base.end()) out.push_back(s);
        return out;
    };
    struct Case {
        const char* what;
        std::function<void(OnboardingState&)> change;
        std::vector<S> active;
    };
    // Deadlines come with any billing that includes private patients, workingHours with the first
    // therapist, calendarImport with at least one imported patient: a result of {0, 3} leaves the
    // list alone, {1, 0} adds the step.
    const std::vector<Case> cases{
        {"nothing chosen", {}, base},
        {"demo", [](OnboardingState& s) { s.startMode = StartMode::demo; }, {S::welcome, S::privacy, S::startMode, S::done}},
        {"own", [](OnboardingState& s) { s.startMode = StartMode::own; }, base},
        {"both", [](OnboardingState& s) { s.billing = BillingChoice::both; }, with(S::deadlines)},
        {"private only", [](OnboardingState& s) { s.billing = BillingChoice::privateOnly; }, with(S::deadlines)},
        {"statutory only", [](OnboardingState& s) { s.billing = BillingChoice::statutoryOnly; }, base},
        {"a therapist", [](OnboardingState& s) { s.therapists = {therapist(1, u"Anna"_qs, u"Berg"_qs)}; },
         with(S::workingHours)},
        {"imported none", [](OnboardingState& s) { s.importResult = PatientImportResult{0, 3}; }, base},
        {"imported one", [](OnboardingState& s) { s.importResult = PatientImportResult{1, 0}; }, with(S::calendarImport)},
        {"demo after choices",
         [](OnboardingState& s) {
             // These two choices would add deadlines and workingHours. The demo start overrides
             // them, so the list still shrinks to its four steps.
             s.billing = BillingChoice::both;
             s.therapists = {therapist(1, u"Anna"_qs, u"Berg"_qs)};
             s.startMode = StartMode::demo;
         },
         {S::welcome, S::privacy, S::startMode, S::done}},
    };
    for (const Case& c : cases) EXPECT_EQ(onboarding::activeSteps(stateOf(all, c.change)), c.active) << c.what;
    // Dropping the welcome flag takes away the first step and nothing else.
    EXPECT_EQ(without(base, S::welcome), onboarding::activeSteps(stateOf({false, true, true})));
}

// nextIndex and previousIndex look for the nearest active neighbour, while canGoBack is a separate
// answer. The two can differ: at startMode the previous step is still privacy, yet going back is
// refused.
TEST(OnboardingStepsTest, NavigationSkipsInactiveStepsAndNeverReturnsToPrivacy) {
    struct Case {
        const char* what;
        OnboardingFlags flags;
        std::function<void(OnboardingState&)> setUp;
        std::optional<S> next;
        std::optional<S> back;
        bool canGoBack;
    };
    // The lambda captures step and more by value because it is stored in the table and run by
    // stateOf long after this call has returned.
    auto at = [](S step, std::function<void(OnboardingState&)> more = {}) {
        return [step, more](OnboardingState& s) {
            if (more) more(s);
            moveTo(s, step);
        };
    };
    // With statutoryOnly, deadlines is in the full list but not active, so the current step has no
    // place among the active ones: next restarts at welcome and back finds nothing. The saving and
    // importing rows keep their neighbours and lose only canGoBack.
    const std::vector<Case> cases{
        {"welcome", {true, true, true}, at(S::welcome), S::privacy, std::nullopt, false},
        {"privacy after welcome", {true, true, true}, at(S::privacy), S::startMode, S::welcome, true},
        {"first step after privacy", {true, true, true}, at(S::startMode), S::practice, S::privacy, false},
        {"no therapist: hours skipped", {false, false, true}, at(S::therapists), S::import, S::team, true},
        {"no therapist: back over hours", {false, false, true}, at(S::import), S::pin, S::therapists, true},
        {"hours with a therapist", {false, false, true},
         at(S::therapists, [](OnboardingState& s) { s.therapists = {therapist(1, u"A"_qs, u"B"_qs)}; }),
         S::workingHours, S::team, true},
        {"current step removed: first active next", {true, true, true},
         at(S::deadlines, [](OnboardingState& s) { s.billing = BillingChoice::statutoryOnly; }), S::welcome,
         std::nullopt, false},
        {"saving: no back", {true, true, true}, at(S::practice, [](OnboardingState& s) { s.saving = true; }),
         S::salutation, S::startMode, false},
        {"importing: no back", {true, true, true},
         at(S::practice, [](OnboardingState& s) { s.importPhase = OnboardingImportPhase::importing; }), S::salutation,
         S::startMode, false},
        {"last", {false, false, true}, at(S::done), std::nullopt, S::domainConnect, true},
    };
    for (const Case& c : cases) {
        const OnboardingState s = stateOf(c.flags, c.setUp);
        // The indices refer to s.steps, the full list, so they are looked up there and not in
        // activeSteps. An empty index stays empty and matches the nullopt in the table.
        auto stepAt = [&](std::optional<int> i) { return i ? std::optional<S>(s.steps[std::size_t(*i)]) : std::nullopt; };
        EXPECT_EQ(stepAt(onboarding::nextIndex(s)), c.next) << c.what;
        EXPECT_EQ(stepAt(onboarding::previousIndex(s)), c.back) << c.what;
        EXPECT_EQ(onboarding::canGoBack(s), c.canGoBack) << c.what;
    }
}

TEST(OnboardingStepsTest, SkippingAndWhatEachStepNeeds) {
    struct Case {
        S step;
        std::function<void(OnboardingState&)> meet;
    };
    // The steps that hold the user until an answer is given, each with the smallest change that
    // answers it.
    const std::vector<Case> requirements{
        {S::startMode, [](OnboardingState& s) { s.startMode = StartMode::own; }},
        {S::salutation, [](OnboardingState& s) { s.salutationChosen = true; }},
        {S::billing, [](OnboardingState& s) { s.billing = BillingChoice::privateOnly; }},
        {S::duration, [](OnboardingState& s) { s.durationPreset = AppointmentDurationPreset::alwaysHour; }},
        {S::team, [](OnboardingState& s) { s.team = TeamChoice::solo; }},
    };
    // The same state is asked before and after the change, so the choice alone turns the answer
    // from false to true. The empty braces are the two PIN texts, which play no part on these
    // steps.
    for (const Case& c : requirements) {
        OnboardingState s = stateOf({true, true, true});
        moveTo(s, c.step);
        EXPECT_FALSE(onboarding::canProceed(s, {})) << enumName(c.step).toStdString();
        c.meet(s);
        EXPECT_TRUE(onboarding::canProceed(s, {})) << enumName(c.step).toStdString();
    }
    // These steps can be passed with nothing entered, even therapists and import.
    for (S free : {S::welcome, S::privacy, S::practice, S::slotLength, S::therapists, S::import, S::done}) {
        OnboardingState s = stateOf({true, true, true});
        moveTo(s, free);
        EXPECT_TRUE(onboarding::canProceed(s, {})) << enumName(free).toStdString();
    }

    struct PinCase {
        QString pin, confirm;
        bool proceeds;
    };
    // Both texts are trimmed before they are compared: two blank inputs count as no PIN and may
    // pass, and " 480613 " matches "480613". One filled input is not enough, and two equal ones
    // still fail on a run, on three alike or on four digits.
    const std::vector<PinCase> pins{
        {u""_qs, u""_qs, true},           {u"  "_qs, u" "_qs, true},          {u"480613"_qs, u""_qs, false},
        {u""_qs, u"480613"_qs, false},    {u"480613"_qs, u"480614"_qs, false}, {u"480613"_qs, u" 480613 "_qs, true},
        {u"123456"_qs, u"123456"_qs, false} /* a run */, {u"111480"_qs, u"111480"_qs, false} /* three alike */,
        {u"4806"_qs, u"4806"_qs, false} /* four digits */,
    };
    // One state serves every PIN case, because the typed texts are passed to canProceed as
    // arguments and are not part of the state.
    OnboardingState pin = stateOf({false, false, true});
    moveTo(pin, S::pin);
    for (const PinCase& c : pins)
        EXPECT_EQ(onboarding::canProceed(pin, {c.pin, c.confirm}), c.proceeds) << c.pin.toStdString() << '/'
                                                                                 << c.confirm.toStdString();

    struct SkipCase {
        OnboardingFlags flags;
        S step;
        bool busy;
        bool canSkip;
        QString label;
    };
    // The label does not depend on whether skipping is allowed: welcome, privacy and done refuse
    // it and still have one. The pin step has its own wording, and practice loses its skip while
    // saving.
    const std::vector<SkipCase> skips{
        {{true, true, true}, S::welcome, false, false, u"Überspringen"_qs},
        {{true, true, true}, S::privacy, false, false, u"Überspringen"_qs},
        {{true, true, true}, S::done, false, false, u"Überspringen"_qs},
        {{true, true, true}, S::practice, false, true, u"Überspringen"_qs},
        {{true, true, true}, S::practice, true, false, u"Überspringen"_qs},
        {{true, true, true}, S::pin, false, true, u"Später einrichten"_qs},
        {{true, true, false}, S::privacy, false, false, u"Überspringen"_qs},
    };
    // busy is put into s.saving, the same flag that blocks going back.
    for (const SkipCase& c : skips) {
        OnboardingState s = stateOf(c.flags);
        moveTo(s, c.step);
        s.saving = c.busy;
        EXPECT_EQ(onboarding::canSkip(s, c.flags.setupNeeded), c.canSkip) << enumName(c.step).toStdString();
        EXPECT_EQ(onboarding::skipLabel(s), c.label);
    }
}

// Progress is the position among the active steps divided by their number less one, so inactive
// steps leave no gap in the bar.
TEST(OnboardingStepsTest, ProgressAndTheBodyKey) {
    // Four active steps: 0, 1/3, 2/3, 1.
    OnboardingState four = stateOf({true, true, true}, [](OnboardingState& s) { s.startMode = StartMode::demo; });
    // For privacy: position 1 of four steps, 1 / (4 - 1) = 1/3.
    const std::vector<std::pair<S, double>> fractions{
        {S::welcome, 0.0}, {S::privacy, 1.0 / 3}, {S::startMode, 2.0 / 3}, {S::done, 1.0}};
    for (const auto& [step, fraction] : fractions) {
        moveTo(four, step);
        EXPECT_DOUBLE_EQ(onboarding::progressFraction(four), fraction) << enumName(step).toStdString();
        EXPECT_TRUE(onboarding::showProgress(four));
    }
    // A current step that is no longer active counts as position -1.
    OnboardingState removed = stateOf({false, false, true}, [](OnboardingState& s) { s.startMode = StartMode::demo; });
    // practice is still in the full list, so moveTo finds it, but the demo start leaves only
    // startMode and done active. The plain formula would give -1 / (2 - 1) = -1; the fraction is
    // held at 0 instead.
    moveTo(removed, S::practice);
    EXPECT_EQ(onboarding::activePosition(removed), -1);
    EXPECT_DOUBLE_EQ(onboarding::progressFraction(removed), 0.0);

    // With one step the divisor would be 1 - 1 = 0. The fraction is 1 then, and the progress
    // display is hidden.
    const OnboardingState single = stateOf({false, true, false});
    EXPECT_FALSE(onboarding::showProgress(single));
    EXPECT_DOUBLE_EQ(onboarding::progressFraction(single), 1.0);
    EXPECT_TRUE(onboarding::isLastStep(single));

    struct LabelCase {
        S step;
        const char16_t* label;
    };
    OnboardingState s = stateOf({true, true, true});
    // The first and the last step have wordings of their own; the steps between share one label.
    for (const LabelCase& c : std::vector<LabelCase>{{S::welcome, u"Los geht's"}, {S::done, u"Fertig"},
                                                     {S::privacy, u"Fortschritt"}, {S::pin, u"Fortschritt"}}) {
        moveTo(s, c.step);
        EXPECT_EQ(onboarding::progressLabel(s), QString::fromUtf16(c.label));
    }

    // Both indices are set for all three keys below. The zeros in the expected keys thus show that
    // each index enters the key on its own step only, therapistIndex on therapists and
    // hoursTherapistIndex on workingHours.
    s.therapistIndex = 2;
    s.hoursTherapistIndex = 1;
    const std::vector<std::pair<S, QString>> keys{
        {S::welcome, u"onboarding-step-OnboardingStep.welcome-0-0"_qs},
        {S::therapists, u"onboarding-step-OnboardingStep.therapists-2-0"_qs},
        {S::workingHours, u"onboarding-step-OnboardingStep.workingHours-0-1"_qs},
    };
    // Without a therapist, workingHours would not be an active step.
    s.therapists = {therapist(1, u"A"_qs, u"B"_qs)};
    for (const auto& [step, key] : keys) {
        moveTo(s, step);
        EXPECT_EQ(onboarding::bodyKey(s), key);
    }
}

// ---- The view model

struct Recorder {
    // Counts the calls of the view model's end callback; a run may make only one, however often it
    // is finished.
    int done = 0;
    std::vector<OnboardingSnapshot> persisted;
    std::vector<QString> tracked;
    // Counts each attempt as it begins, so failed and still waiting ones are included.
    int acceptances = 0;
    bool failAcceptance = false;
    // While set, an acceptance waits for acceptGate.
    bool holdAcceptance = false;
    // An event added here lets a held acceptance go on.
    Stream<bool> acceptGate;
    // getOffice waits for an event here, so a test decides when the office record arrives, for
    // example after the user has typed or after disposal.
    Stream<bool> officeGate;
    std::optional<Office> office;
    test::RecordingToasts toasts;

    // The lambdas keep a pointer to this Recorder and the view model gets a pointer to its toasts.
    // The Recorder must therefore outlive the view model; the tests declare it first, so that it
    // is destroyed last.
    OnboardingViewModel::Dependencies deps() {
        OnboardingViewModel::Dependencies d;
        d.getOffice = [this]() -> QCoro::Task<std::optional<Office>> {
            co_await officeGate.first();
            co_return std::optional<Office>(office);
        };
        // The order matters: the attempt is counted, then may wait at the gate, then may fail. A
        // test can thus see an acceptance that has begun but not ended.
        d.markAccepted = [this]() -> QCoro::Task<void> {
            ++acceptances;
            if (holdAcceptance) co_await acceptGate.first();
            if (failAcceptance) throw std::runtime_error("Datei gesperrt");
            co_return;
        };
        d.track = [this](QString event, std::optional<Json>) { tracked.push_back(event); };
        d.persist = [this](OnboardingSnapshot s) { persisted.push_back(std::move(s)); };
        d.toast = &toasts;
        return d;
    }
    std::unique_ptr<OnboardingViewModel> create(OnboardingFlags flags) {
        return std::make_unique<OnboardingViewModel>([this] { ++done; }, flags, deps());
    }
};

// Without set-up, privacy is the only step: accepting it ends the run, and no snapshot is handed
// over.
TEST(OnboardingViewModelTest, APrivacyOnlyRunAcceptsOnceAndEnds) {
    Recorder r;
    auto vm = r.create({false, true, false});
    EXPECT_EQ(vm->currentStep(), S::privacy);
    EXPECT_FALSE(vm->showProgress());
    EXPECT_FALSE(vm->canGoBack());
    EXPECT_FALSE(vm->canSkip());

    // A failed acceptance must leave the run as it was: an error toast, saving reset, still on
    // privacy, no end. Otherwise the second attempt below could not start.
    r.failAcceptance = true;
    await(vm->acceptPrivacyTask());
    EXPECT_EQ(r.toasts.of(u"error"_qs), QStringList{u"Die Zustimmung konnte nicht gespeichert werden."_qs});
    EXPECT_FALSE(vm->saving());
    EXPECT_EQ(vm->currentStep(), S::privacy);
    EXPECT_EQ(r.done, 0);

    r.failAcceptance = false;
    r.holdAcceptance = true;
    // The task is kept and not awaited: it has already run up to the gate, which is why saving is
    // true on the next line.
    auto first = vm->acceptPrivacyTask();
    EXPECT_TRUE(vm->saving());
    await(vm->acceptPrivacyTask());  // pressed again while the first is stored: nothing
    // One failed attempt and one held at the gate make two; the press during saving added none.
    EXPECT_EQ(r.acceptances, 2);
    EXPECT_EQ(r.done, 0);
    r.acceptGate.add(true);
    await(std::move(first));
    EXPECT_EQ(r.acceptances, 2);
    EXPECT_EQ(r.done, 1);
    EXPECT_TRUE(r.persisted.empty()) << "a run without set-up saves nothing";
    // The run has already ended with the acceptance, so a further finish must not call the end
    // callback again.
    vm->finish();
    EXPECT_EQ(r.done, 1);
}

// The office record arrives asynchronously, so it can meet inputs the user has already filled, or
// a view model that is already disposed.
TEST(OnboardingViewModelTest, InitFillsOnlyUntypedInputsAndDisposalStopsIt) {
    Recorder r;
    r.office = Office{};
    r.office->id = 7;
    r.office->name = u"Physio am Markt"_qs;
    r.office->city = u"Kassel"_qs;
    r.office->paymentReminderAfterDays = 21;
    r.office->dunningFeeCents = 750;
    r.office->patientSalutation = u"formal"_qs;
    auto vm = r.create({true, true, true});
    vm->cityInput()->setText(u"Göttingen"_qs);  // typed before the record arrived
    r.officeGate.add(true);
    // officeId is set from the record, so its presence shows that the record has arrived.
    test::processEventsUntil([&] { return vm->state().officeId.has_value(); });
    EXPECT_EQ(vm->practiceNameInput()->text(), u"Physio am Markt"_qs);
    EXPECT_EQ(vm->cityInput()->text(), u"Göttingen"_qs);
    EXPECT_EQ(vm->reminderDaysInput()->text(), u"21"_qs);
    // The record above sets no dunning days, and the input shows 14.
    EXPECT_EQ(vm->dunningDaysInput()->text(), u"14"_qs);
    EXPECT_EQ(vm->dunningFeeInput()->text(), u"7,50"_qs);
    EXPECT_EQ(vm->state().salutation, Salutation::formal);
    EXPECT_EQ(*vm->state().officeId, 7);

    Recorder late;
    late.office = r.office;
    auto gone = late.create({false, false, true});
    // Disposed while getOffice still waits at the gate. The object itself lives on, so its inputs
    // can be read afterwards to show that the late record changed nothing.
    gone->dispose();
    late.officeGate.add(true);
    // Gives the released wait a chance to go on; without it the checks below could pass just
    // because nothing had run yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(gone->practiceNameInput()->text(), QString());
    EXPECT_FALSE(gone->state().officeId.has_value());
}

// The answers are cleaned up when the snapshot is made: texts are trimmed, a blank one becomes
// absent, and numbers that cannot be used fall back to their defaults.
TEST(OnboardingViewModelTest, FinishClosesOnceThenHandsOverTheAnswers) {
    Recorder r;
    auto vm = r.create({false, false, true});
    // Each input stands for one rule: surrounding spaces go, a blank street is left out, "zehn"
    // and "-3" both become 14 days, and "7,5" becomes 750 cents.
    vm->practiceNameInput()->setText(u"  Praxis Nord  "_qs);
    vm->streetInput()->setText(u"   "_qs);
    vm->reminderDaysInput()->setText(u"zehn"_qs);
    vm->dunningDaysInput()->setText(u"-3"_qs);
    vm->dunningFeeInput()->setText(u"7,5"_qs);
    vm->pinInput()->setText(u"480613"_qs);
    vm->pinConfirmInput()->setText(u"480613"_qs);
    vm->setStartMode(StartMode::own);
    // Choosing the same mode again must not track the start a second time.
    vm->setStartMode(StartMode::own);
    EXPECT_EQ(r.tracked, std::vector<QString>{u"onboarding_started"_qs});
    // The wizard is closed before the batch gets its answers.
    vm->finish();
    // A repeated finish neither closes again nor hands over a second snapshot.
    vm->finish();
    EXPECT_EQ(r.done, 1);
    // An assertion that stops the test, because front() on an empty vector is undefined.
    ASSERT_EQ(r.persisted.size(), 1u);
    const OnboardingSnapshot& s = r.persisted.front();
    EXPECT_EQ(s.practiceName, u"Praxis Nord"_qs);
    EXPECT_FALSE(s.street.has_value());
    EXPECT_EQ(s.reminderDays, 14);
    EXPECT_EQ(s.dunningDays, 14);
    EXPECT_EQ(s.dunningFeeCents, 750);
    EXPECT_EQ(s.pin, u"480613"_qs);
    EXPECT_FALSE(s.salutation.has_value()) << "no salutation chosen";
    EXPECT_EQ(s.startMode, StartMode::own);

    // The PINs differ in their last two digits. Finishing is not held up by this: the snapshot is
    // still handed over, but without a PIN.
    Recorder mismatch;
    auto other = mismatch.create({false, false, true});
    other->pinInput()->setText(u"480613"_qs);
    other->pinConfirmInput()->setText(u"480631"_qs);
    other->finish();
    EXPECT_FALSE(mismatch.persisted.at(0).pin.has_value());
}

// Days must be a whole number of zero or more, else 14 is taken: "0" stays 0, while "2,5" gives
// 14. A fee accepts a decimal comma and a euro sign; a negative, empty or unreadable one becomes
// 0.
TEST(OnboardingViewModelTest, TheNumbersTypedForDeadlinesAndFees) {
    const std::vector<std::pair<QString, int>> days{{u"14"_qs, 14}, {u" 30 "_qs, 30}, {u"0"_qs, 0},
                                                    {u"-1"_qs, 14}, {u"abc"_qs, 14}, {u""_qs, 14}, {u"2,5"_qs, 14}};
    for (const auto& [text, value] : days) EXPECT_EQ(onboarding::parseDays(text), value) << text.toStdString();
    const std::vector<std::pair<QString, qint64>> fees{{u"5,00"_qs, 500}, {u"7,5"_qs, 750}, {u"12 €"_qs, 1200},
                                                       {u"-5,00"_qs, 0},  {u"abc"_qs, 0},   {u""_qs, 0}};
    for (const auto& [text, cents] : fees)
        EXPECT_EQ(onboarding::parseDunningFeeCents(text), cents) << text.toStdString();
    EXPECT_EQ(OnboardingViewModel::centsInputText(500), u"5,00"_qs);
    // No thousands separator is put in: the text is for an input field.
    EXPECT_EQ(OnboardingViewModel::centsInputText(123456), u"1234,56"_qs);
    EXPECT_EQ(onboarding::dateOnly(QDate(2025, 3, 3)), u"2025-03-03"_qs);
    // The year is padded to four digits.
    EXPECT_EQ(onboarding::dateOnly(QDate(987, 11, 20)), u"0987-11-20"_qs);
}

// An option counts through the existing therapists first and then through the wizard's. A negative
// option means no therapist.
TEST(OnboardingViewModelTest, TheCalendarTherapistByOption) {
    // Existing 100, 200; wizard therapists with local ids 1, 2, 3, of which 1 was not created.
    const std::map<int, qint64> ids{{2, 12}, {3, 13}};
    const std::vector<int> wizard{1, 2, 3};
    const std::vector<qint64> created{12, 13};
    const std::vector<qint64> existing{100, 200};
    // Options 0 and 1 are the existing ones, so 2 is wizard place 0, local id 1. That id is not in
    // the map, so the first created, 12, is used. Option 4 is place 2, local id 3, which gives 13.
    // Option 9 lies past both lists and also falls back to 12.
    const std::vector<std::pair<int, std::optional<qint64>>> cases{
        {-1, std::nullopt}, {0, 100}, {1, 200}, {2, 12} /* not created: first created */, {3, 12}, {4, 13}, {9, 12}};
    for (const auto& [option, id] : cases)
        EXPECT_EQ(onboarding::resolveCalendarTherapistId(ids, wizard, created, existing, option), id) << option;
    // With nothing created, the fallback goes on to the first existing therapist; with neither,
    // there is no id.
    EXPECT_EQ(onboarding::resolveCalendarTherapistId({}, {}, {}, {100}, 5), 100);
    EXPECT_EQ(onboarding::resolveCalendarTherapistId({}, {}, {}, {}, 0), std::nullopt);
    // Ids follow the therapist, not its place: the second of {2, 3} after the first was removed is 3.
    EXPECT_EQ(onboarding::resolveCalendarTherapistId(ids, {3}, created, {}, 0), 13);
}

}  // namespace
}  // namespace halvex
