// The wizard's steps from the start mode to the summary: the PIN message, the summary rows, the
// therapist form and list with its leave rule, the working-hours form, the address lookup, and the
// demo start.
#include "ui/office/screens/onboarding/onboarding_step_rules.h"
#include "ui/office/screens/onboarding/onboarding_view_model.h"
#include "ui/office/screens/therapists/detail/working_hours/working_hours_editor_model.h"

#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using S = OnboardingStep;
using test::await;

// Builds a range from two hour and minute pairs: hm(9, 0, 12, 0) is 09:00 to 12:00.
TimeRange hm(int h1, int m1, int h2, int m2) { return TimeRange{.start = {h1, m1}, .end = {h2, m2}}; }

// ---- Pure rules

TEST(OnboardingStepRulesTest, ThePinMessageFollowsTheFirstFailingRule) {
    // `issue` is the message expected for the pair; nullopt means that no message is shown, which
    // holds for a blank pair as well as for an accepted one.
    struct Case {
        QString pin, confirm;
        int length;
        std::optional<QString> issue;
    };
    const std::optional<QString> none;
    // Several rows break more than one rule and so fix the order of the tests. "119990" holds both
    // 999 and 1999, and the repeated digits are named first. "520245" fails for the 2024 inside
    // it, while 1850 in "318504" is let through. "480613" passes every rule on the single field,
    // so only the differing confirmation is left to name. Blanks around either input do not count.
    const std::vector<Case> cases{
        {u""_qs, u" "_qs, 6, none},
        {u"4"_qs, u""_qs, 6, u"Der PIN muss 6 Ziffern haben."_qs},
        {u""_qs, u"480613"_qs, 6, u"Der PIN muss 6 Ziffern haben."_qs},  // the first field is tested first
        {u"123456"_qs, u"123456"_qs, 6, u"Zu einfach: Keine fortlaufende Zahlenfolge."_qs},
        {u"890123"_qs, u"890123"_qs, 6, u"Zu einfach: Keine fortlaufende Zahlenfolge."_qs},  // across 9 to 0
        {u"210987"_qs, u""_qs, 6, u"Zu einfach: Keine fortlaufende Zahlenfolge."_qs},  // descending
        {u"119990"_qs, u""_qs, 6, u"Zu einfach: Keine drei gleichen Ziffern hintereinander."_qs},  // also 1999
        {u"520245"_qs, u""_qs, 6, u"Zu einfach: Keine Jahreszahlen."_qs},
        {u"318504"_qs, u"318504"_qs, 6, none},  // 1850 is no year
        {u"480613"_qs, u"480614"_qs, 6, u"Beide Eingaben müssen übereinstimmen."_qs},
        {u" 480613"_qs, u"480613 "_qs, 6, none},
        // A person who is not an administrator sets a four-digit PIN.
        {u"480613"_qs, u"480613"_qs, 4, u"Der PIN muss 4 Ziffern haben."_qs},
        {u"4806"_qs, u"4806"_qs, 4, none},
    };
    for (const Case& c : cases) {
        const onboarding::PinInputs pin{c.pin, c.confirm, c.length};
        EXPECT_EQ(onboarding::pinIssue(pin), c.issue) << c.pin.toStdString() << '/' << c.confirm.toStdString();
        // The message must be absent exactly when the pair is empty or valid. Testing this on each
        // row keeps the three functions from drifting apart.
        EXPECT_EQ(pin.empty() || pin.valid(), !c.issue.has_value()) << c.pin.toStdString();
    }
}

TEST(OnboardingStepRulesTest, TheSummaryShowsWhatWasAnswered) {
    using Rows = std::vector<std::pair<QString, QString>>;
    // Reduces the rows to label and value, so the comparisons below also fix their order but not
    // their keys.
    auto rows = [](const OnboardingState& s, const QString& name) {
        Rows out;
        for (const onboarding::SummaryRow& r : onboarding::summaryRows(s, name)) out.emplace_back(r.label, r.value);
        return out;
    };
    OnboardingState s;
    s.salutation = Salutation::formal;  // stored, but not chosen in this run
    // A name of blanks counts as missing and gets the placeholder. The salutation yields no row
    // because salutationChosen is still false.
    EXPECT_EQ(rows(s, u"  "_qs), (Rows{{u"Praxis"_qs, u"Deine Praxis"_qs}}));

    s.salutationChosen = true;
    s.billing = BillingChoice::privateOnly;
    s.durationPreset = AppointmentDurationPreset::alwaysHour;
    s.team = TeamChoice::team;
    s.teamCount = 3;
    // The first number, 12, is the one the patient row shows; the second does not appear in the
    // summary.
    s.importResult = PatientImportResult{12, 1};
    s.calendarMatched = {MatchedAppointment{}, MatchedAppointment{}};
    // The grid of 30 minutes was never set here: it is the default of slotMinutes, joined to the
    // duration row. The practice name is shown trimmed.
    EXPECT_EQ(rows(s, u" Physio am Park "_qs), (Rows{{u"Praxis"_qs, u"Physio am Park"_qs},
                                                   {u"Ansprache"_qs, u"Sie (formell)"_qs},
                                                   {u"Abrechnung"_qs, u"Nur privat"_qs},
                                                   {u"Termindauer"_qs, u"Immer eine Stunde · Raster 30 Min."_qs},
                                                   {u"Team"_qs, u"Team · 3 Therapeuten"_qs},
                                                   {u"Patienten"_qs, u"12 importiert"_qs},
                                                   {u"Termine"_qs, u"2 übernommen"_qs}}));

    // Five stands for "five or more" and is shown as "5+", while three above is shown as it is.
    s.teamCount = 5;
    EXPECT_EQ(onboarding::teamLabel(s), u"Team · 5+ Therapeuten"_qs);
    // Once therapists are entered the summary counts them, not the answered size.
    s.therapists = {OnboardingTherapist{.localId = 1, .firstName = u"Lena"_qs}};
    // One entered therapist replaces the answered five and takes the singular form.
    EXPECT_EQ(onboarding::teamLabel(s), u"Team · 1 Therapeut"_qs);
    s.therapists.push_back(OnboardingTherapist{.localId = 2, .firstName = u"Tom"_qs});
    EXPECT_EQ(onboarding::teamLabel(s), u"Team · 2 Therapeuten"_qs);
    s.therapists.clear();
    s.team = TeamChoice::solo;
    EXPECT_EQ(onboarding::teamLabel(s), u"Alleine"_qs);
    EXPECT_EQ(onboarding::durationLabel(AppointmentDurationPreset::basedOnTreatments, 15),
              u"Dynamisch je Behandlung · Raster 15 Min."_qs);
    // Nothing imported and no matched appointments: both rows drop out, which takes the seven rows
    // above down to five (practice, salutation, billing, duration, team).
    s.importResult = PatientImportResult{0, 4};
    s.calendarMatched.clear();
    s.salutation = Salutation::informal;
    const Rows shown = rows(s, u"P"_qs);
    EXPECT_EQ(shown[1], (std::pair{u"Ansprache"_qs, u"Du (persönlich)"_qs}));
    EXPECT_EQ(shown.size(), 5u) << "no patient row for an import of nothing";
}

TEST(OnboardingStepRulesTest, TherapistLabelsAndTheLeaveRule) {
    OnboardingTherapist t{.firstName = u"Lena"_qs, .lastName = u"Berg"_qs, .gender = GenderType::female,
                          .roles = {TherapistRole::physiotherapist, TherapistRole::heilpraktiker}};
    // The detail line joins gender and roles, and the role names keep their base form even for a
    // woman. Only roleChipLabel, tested below, adapts the role to the gender.
    EXPECT_EQ(onboarding::therapistDetailLine(t), u"Weiblich · Physiotherapeut, Heilpraktiker"_qs);
    t.roles.clear();
    EXPECT_EQ(onboarding::therapistDetailLine(t), u"Weiblich"_qs);
    // This gender adds no text, so together with the empty role list the whole line is empty.
    t.gender = GenderType::diverse;
    EXPECT_EQ(onboarding::therapistDetailLine(t), QString());
    EXPECT_EQ(onboarding::roleChipLabel(TherapistRole::sportTherapist, GenderType::female), u"Sporttherapeutin"_qs);
    EXPECT_EQ(onboarding::roleChipLabel(TherapistRole::sportTherapist, GenderType::male), u"Sporttherapeut"_qs);

    struct Case {
        std::optional<TeamChoice> team;
        int count;
        int listed;
        bool leaves;
    };
    // Solo leaves with the first therapist, whatever count is stored. A team leaves once the list
    // reaches the count: 2 of 3 stays, 3 of 3 leaves. Five is open-ended, so even nine therapists
    // do not leave by themselves, and neither do four while the team question is unanswered.
    const std::vector<Case> cases{
        {TeamChoice::solo, 2, 1, true},   {TeamChoice::solo, 2, 0, false}, {std::nullopt, 2, 4, false},
        {TeamChoice::team, 3, 2, false},  {TeamChoice::team, 3, 3, true},  {TeamChoice::team, 5, 9, false},
    };
    for (const Case& c : cases) {
        OnboardingState s;
        s.team = c.team;
        s.teamCount = c.count;
        // Default therapists are enough, because the rule looks at how many there are and not at
        // what they hold.
        s.therapists.resize(std::size_t(c.listed));
        EXPECT_EQ(onboarding::leavesTherapistsStep(s), c.leaves) << c.count << '/' << c.listed;
    }
}

TEST(OnboardingStepRulesTest, TheHoursFormRefusesOverlapsAndShowsTheWeekendOnlyWhenUsed) {
    onboarding::FormHours form;
    // withRange takes week, day and range and returns a changed copy, or nothing on an overlap.
    // The result is dereferenced directly here because these ranges do not overlap.
    form = *onboarding::withRange(form, 0, 1, hm(12, 0, 14, 0));
    form = *onboarding::withRange(form, 0, 1, hm(9, 0, 12, 0));  // touching, added out of order
    // The ranges come back sorted by start. An end at 12:00 and a start at 12:00 do not collide.
    EXPECT_EQ(form[0][1], (std::vector<TimeRange>{hm(9, 0, 12, 0), hm(12, 0, 14, 0)}));
    EXPECT_FALSE(onboarding::withRange(form, 0, 1, hm(11, 0, 13, 0)));
    // 08:00 to 18:00 encloses both ranges. A test that only asked whether the new start or end
    // lies inside an existing range would miss this one.
    EXPECT_FALSE(onboarding::withRange(form, 0, 1, hm(8, 0, 18, 0)));
    EXPECT_TRUE(onboarding::withRange(form, 0, 2, hm(11, 0, 13, 0))) << "another day";
    // An index or week that does not exist changes nothing. The comparison covers the whole form,
    // so not even an empty entry for week 2 may appear.
    EXPECT_EQ(onboarding::withoutRange(form, 0, 1, 5), form);
    EXPECT_EQ(onboarding::withoutRange(form, 2, 1, 0), form);

    EXPECT_EQ(onboarding::visibleDayCount(form, 1), 5);
    // Week 1 is the second week of the rotation and day 5 is Saturday. With a rotation of one only
    // week 0 is looked at, hence five days; with two weeks the Saturday counts and both weekend
    // days are shown.
    onboarding::FormHours weekend = *onboarding::withRange(form, 1, 5, hm(9, 0, 12, 0));
    EXPECT_EQ(onboarding::visibleDayCount(weekend, 1), 5) << "a weekend of a week beyond the rotation";
    EXPECT_EQ(onboarding::visibleDayCount(weekend, 2), 7);
    EXPECT_EQ(onboarding::visibleDayCount(onboarding::withoutRange(weekend, 1, 5, 0), 2), 5);
    EXPECT_TRUE(onboarding::hasAnyHours(onboarding::copyWeeks(weekend, 2)));
    // Copying one week keeps week 0 and leaves out the Saturday's week.
    EXPECT_EQ(onboarding::copyWeeks(weekend, 1).count(1), 0u);

    const AvailabilityService parser;
    const std::optional<OnboardingWeekHours> weekdays = onboarding::weekFromFreeText(parser.parseAvailability(u"Mo-Fr 9-12 Uhr"_qs));
    ASSERT_TRUE(weekdays);
    // All seven days are present, the weekend with empty lists, so that at(5) below finds an entry
    // rather than throwing.
    EXPECT_EQ(weekdays->size(), 7u);
    EXPECT_EQ(weekdays->at(0), (std::vector<TimeRange>{hm(9, 0, 12, 0)}));
    EXPECT_TRUE(weekdays->at(5).empty());
    const std::optional<OnboardingWeekHours> daily = onboarding::weekFromFreeText(parser.parseAvailability(u"9-17"_qs));
    ASSERT_TRUE(daily);
    EXPECT_EQ(daily->at(6), (std::vector<TimeRange>{hm(9, 0, 17, 0)})) << "times without a day: every day";
    EXPECT_FALSE(onboarding::weekFromFreeText(parser.parseAvailability(u"nach Absprache"_qs)))
        << "words without times are not recognised";
    // An empty parser result is refused in the same way and does not turn into a week without
    // hours.
    EXPECT_FALSE(onboarding::weekFromFreeText({}));
}

// ---- The view model's operations

struct FakeAddress : AddressService {
    // The tests play the service by adding answers to these two streams. The getters below return
    // them by value, and the view model still hears what is added here, so copies of a Stream
    // share their listeners.
    Stream<QList<Locality>> localities;
    Stream<QList<Street>> streets;
    // The text of each change is recorded in order, which shows what the view model passes on.
    QStringList postalCodes;
    QStringList queries;
    // Null until a locality is selected; a test resets it to see whether a later answer selects
    // again.
    LocalityRef selected;
    void setPostalCodeInput(const QString& t) override { postalCodes << t; }
    void setStreetQueryInput(const QString& t) override { queries << t; }
    void setSelectedLocalityObject(LocalityRef l) override { selected = std::move(l); }
    Stream<QList<Locality>> localityResults() const override { return localities; }
    Stream<QList<Street>> streetResults() const override { return streets; }
};

struct Steps {
    int done = 0;
    std::vector<OnboardingSnapshot> persisted;
    QStringList startModes;
    QStringList aiInputs;
    bool seedFails = false;
    bool savingWhileSeeding = false;
    int seeded = 0;
    int pinLength = 6;
    std::optional<PickedImage> picked;
    std::optional<Office> office;
    FakeAddress address;
    test::RecordingToasts toasts;
    QObject view;
    std::unique_ptr<OnboardingViewModel> vm;

    explicit Steps(OnboardingFlags flags = {false, false, true}, std::optional<Office> stored = std::nullopt)
        : office(std::move(stored)) {
        OnboardingViewModel::Dependencies d;
        d.persist = [this](OnboardingSnapshot s) { persisted.push_back(std::move(s)); };
        d.toast = &toasts;
        // Returns a copy of the stored office on each call, so the fixture's own value stays
        // unchanged.
        d.getOffice = [this]() -> QCoro::Task<std::optional<Office>> { co_return std::optional<Office>(office); };
        d.updateStartMode = [this](QString m) { startModes << m; };
        d.seedDemo = [this]() -> QCoro::Task<void> {
            // Counted before the possible failure, so `seeded` tells whether seeding was tried and
            // not whether it worked.
            ++seeded;
            // Samples the flag in the middle of the seeding, since it is cleared again by the time
            // the awaited task returns.
            savingWhileSeeding = vm->saving();
            // Thrown inside a coroutine, so the exception is kept in the task and comes out at the
            // view model's co_await, inside its try block.
            if (seedFails) throw std::runtime_error("keine Praxis");
            co_return;
        };
        d.address = &address;
        d.parseAvailability = [](QString text) { return AvailabilityService().parseAvailability(text); };
        d.parseAvailabilityAsWritten = [](QString text) { return AvailabilityService().parseAvailabilityAsWritten(text); };
        d.logAiInput = [this](QString source, QString text) { aiInputs << source + u'|' + text; };
        d.pinLength = [this] { return pinLength; };
        d.pickImage = [this]() -> QCoro::Task<std::optional<PickedImage>> { co_return std::optional<PickedImage>(picked); };
        // `done` counts the calls of the finish callback. The showLoginOption dependency stays
        // unset, and one test below relies on that.
        vm = std::make_unique<OnboardingViewModel>([this] { ++done; }, flags, std::move(d));
        vm->attachContext(&view);
    }
    void moveTo(S step) {
        // The limit ends the loop when a step cannot be reached. Twenty is enough for any run, as
        // the enum has 18 steps. A failing ASSERT leaves only this helper, and the calling test
        // goes on.
        for (int i = 0; i < 20 && vm->currentStep() != step; ++i) vm->next();
        ASSERT_EQ(vm->currentStep(), step);
    }
    // Without a second argument the last name is emptied, so nothing is left over from the
    // therapist typed before.
    void type(const QString& first, const QString& last = {}) {
        vm->therapistFirstNameInput()->setText(first);
        vm->therapistLastNameInput()->setText(last);
    }
    const OnboardingState& s() const { return vm->state(); }
};

TEST(OnboardingStepOpsTest, TheDemoStartStoresTheModeSeedsAndEnds) {
    // Both outcomes go through the same expectations: a failed seeding may differ in nothing that
    // is checked here.
    for (const bool fails : {false, true}) {
        Steps t({true, true, true});
        t.seedFails = fails;
        t.moveTo(S::startMode);
        t.vm->setStartMode(StartMode::demo);
        // Choosing the demo start takes the practice questions out of the run, leaving four steps.
        EXPECT_EQ(t.vm->activeSteps(), (std::vector<S>{S::welcome, S::privacy, S::startMode, S::done}));
        // Awaits the task itself, because advanceStartMode() returns nothing a test could wait
        // for.
        await(t.vm->advanceStartModeTask());
        EXPECT_EQ(t.startModes, QStringList{u"demo"_qs});
        EXPECT_TRUE(t.savingWhileSeeding) << "the ring replaces the footer while seeding";
        EXPECT_FALSE(t.vm->saving());
        EXPECT_EQ(t.done, 1) << "the wizard closes also after a failed seeding";
        ASSERT_EQ(t.persisted.size(), 1u);
        EXPECT_EQ(t.persisted[0].startMode, StartMode::demo);
        EXPECT_TRUE(t.persisted[0].therapists.empty());
    }

    // Changing the answer stores nothing yet. Only advancing passes the mode on, so "own" is the
    // single entry recorded and no seeding takes place.
    Steps own;
    own.moveTo(S::startMode);
    own.vm->setStartMode(StartMode::demo);
    own.vm->setStartMode(StartMode::own);
    await(own.vm->advanceStartModeTask());
    EXPECT_EQ(own.startModes, QStringList{u"own"_qs});
    EXPECT_EQ(own.seeded, 0);
    EXPECT_EQ(own.vm->currentStep(), S::practice);
}

TEST(OnboardingStepOpsTest, TheLoginOptionLeadsToThePrivacyStepFirst) {
    // Welcome is at index 0 and privacy at index 1. The first call finds 0 below 1 and jumps; the
    // second finds 1 and finishes.
    Steps t({true, true, true});
    t.vm->continueToLogin();
    EXPECT_EQ(t.vm->currentStep(), S::privacy);
    EXPECT_EQ(t.done, 0);
    t.vm->continueToLogin();
    EXPECT_EQ(t.done, 1) << "past the consent the run ends";

    // This run has no privacy step, so its index counts as -1 and the first call already ends the
    // run, here with nothing persisted.
    Steps welcomeOnly({true, false, false});
    welcomeOnly.vm->continueToLogin();
    EXPECT_EQ(welcomeOnly.done, 1);
    EXPECT_TRUE(welcomeOnly.persisted.empty());
    EXPECT_FALSE(welcomeOnly.vm->showLoginOption()) << "without a backend client";
}

TEST(OnboardingStepOpsTest, TheAddressLookupFillsTheCityAndOffersStreets) {
    Steps t;
    // The view model hands on the incomplete postal code too; it leaves it to the service to
    // decide when to search.
    t.vm->zipInput()->setText(u"1011"_qs);
    t.vm->zipInput()->setText(u"10115"_qs);
    EXPECT_EQ(t.address.postalCodes, (QStringList{u"1011"_qs, u"10115"_qs}));

    // Several localities: nothing filled in.
    t.address.localities.add({Locality{u"10115"_qs, u"Berlin"_qs}, Locality{u"10115"_qs, u"Mitte"_qs}});
    EXPECT_TRUE(t.vm->cityInput()->text().isEmpty());
    EXPECT_FALSE(t.address.selected);
    // One locality while the city is empty: postal code and city, and the street lookup searches there.
    t.address.localities.add({Locality{u"10115"_qs, u"Berlin"_qs}});
    // The single match goes through selectLocality, which fills the field and also tells the
    // service, as the next lines check.
    EXPECT_EQ(t.vm->cityInput()->text(), u"Berlin"_qs);
    ASSERT_TRUE(t.address.selected);
    EXPECT_EQ(t.address.selected->name, u"Berlin"_qs);
    // A city typed before the answer stays.
    t.address.selected.reset();
    t.vm->cityInput()->setText(u"Berlin-Mitte"_qs);
    t.address.localities.add({Locality{u"10117"_qs, u"Berlin"_qs}});
    EXPECT_EQ(t.vm->cityInput()->text(), u"Berlin-Mitte"_qs);
    // A single match is not enough: because the city is no longer empty, the locality is not
    // selected at the service either.
    EXPECT_FALSE(t.address.selected);

    t.vm->streetInput()->setText(u"Inva"_qs);
    EXPECT_EQ(t.address.queries.last(), u"Inva"_qs);
    t.address.streets.add({Street{u"Invalidenstraße"_qs}, Street{u"Invalidenstraße"_qs}, Street{u"Invalidenpark"_qs}});
    // The doubled name is offered once and the order of the answer is kept.
    EXPECT_EQ(t.vm->streetSuggestionNames(), (QStringList{u"Invalidenstraße"_qs, u"Invalidenpark"_qs}));
    // The counter only grows, so the checks compare with its value before the choice.
    const int focusBefore = t.vm->houseNumberFocus()->count();
    // A name that is not among the suggestions is ignored, so the focus does not move to the house
    // number.
    t.vm->pickStreetName(u"Unbekannt"_qs);
    EXPECT_EQ(t.vm->houseNumberFocus()->count(), focusBefore);
    t.vm->pickStreetName(u"Invalidenpark"_qs);
    EXPECT_EQ(t.vm->streetInput()->text(), u"Invalidenpark"_qs);
    EXPECT_TRUE(t.vm->streetSuggestionNames().isEmpty());
    EXPECT_EQ(t.vm->houseNumberFocus()->count(), focusBefore + 1);
    EXPECT_EQ(t.vm->houseNumberFocus()->lastTiming(), FocusRequest::AfterFrame);

    // After disposal the answers change nothing.
    t.vm->dispose();
    // The list was emptied by the choice above, so it can only stay empty if this answer is
    // dropped.
    t.address.streets.add({Street{u"Chausseestraße"_qs}});
    EXPECT_TRUE(t.vm->streetSuggestionNames().isEmpty());
}

TEST(OnboardingStepOpsTest, PracticeDataAndDeadlinesAreCheckedAsTheyAreTyped) {
    struct Case {
        S step;
        // A pointer to the getter, so that one loop can type into a different field for each row.
        TextController* (OnboardingViewModel::*input)() const;
        const char* key;
        const char16_t* text;
        const char16_t* issue;  // empty: taken
    };
    const char16_t* zip = u"Bitte eine gültige Postleitzahl (5 Ziffern) eingeben.";
    const char16_t* phone = u"Bitte eine gültige Telefonnummer eingeben.";
    const char16_t* mail = u"Bitte eine gültige E-Mail-Adresse eingeben.";
    const char16_t* days = u"Bitte eine ganze Zahl von Tagen (0 oder mehr) eingeben.";
    using V = OnboardingViewModel;
    // Each field gets a refused text and an accepted one where both matter: "7909" is too short
    // and "7909A8" has a letter, "info@physio" lacks the ending of the domain. Zero days is
    // allowed, minus five is not. The fee takes a decimal comma, as in "0,5".
    const std::vector<Case> cases{
        {S::practice, &V::zipInput, "zip", u"7909A8", zip},
        {S::practice, &V::zipInput, "zip", u"7909", zip},
        {S::practice, &V::zipInput, "zip", u"79098", u""},
        {S::practice, &V::phoneInput, "phone", u"abc", phone},
        {S::practice, &V::phoneInput, "phone", u"0761 2345670", u""},
        {S::practice, &V::emailInput, "email", u"info@physio", mail},
        {S::practice, &V::emailInput, "email", u"info@physio-markt.de", u""},
        {S::practice, &V::websiteInput, "website", u"htp:/x", u"Bitte eine gültige Webadresse wie www.praxis.de eingeben."},
        {S::practice, &V::websiteInput, "website", u"www.physio-markt.de", u""},
        {S::deadlines, &V::reminderDaysInput, "reminderDays", u"-5", days},
        {S::deadlines, &V::dunningDaysInput, "dunningDays", u"zwei", days},
        {S::deadlines, &V::dunningDaysInput, "dunningDays", u"0", u""},
        {S::deadlines, &V::dunningFeeInput, "dunningFee", u"-5x", u"Ungültiger Betrag"},
        {S::deadlines, &V::dunningFeeInput, "dunningFee", u"-5", u"Ungültiger Betrag"},
        {S::deadlines, &V::dunningFeeInput, "dunningFee", u"0,5", u""},
    };
    for (const Case& c : cases) {
        Steps t;
        // The deadlines step is inactive for statutory billing only, so moveTo could not reach it
        // without a suitable answer.
        t.vm->setBilling(BillingChoice::both);
        t.moveTo(c.step);
        // The step must let the user on before the typing, or the last check could not tell that
        // the typed text is what blocks it.
        ASSERT_TRUE(t.vm->canProceed());
        (t.vm.get()->*c.input)()->setText(QString::fromUtf16(c.text));
        const QString issue = QString::fromUtf16(c.issue);
        EXPECT_EQ(t.vm->fieldIssue(QString::fromLatin1(c.key)), issue) << c.key << ' ' << QString::fromUtf16(c.text).toStdString();
        // The single lookup and the map must agree. A key absent from the map reads as an empty
        // string too, which fits an accepted value.
        EXPECT_EQ(t.vm->fieldIssues().value(QString::fromLatin1(c.key)).toString(), issue);
        EXPECT_EQ(t.vm->canProceed(), issue.isEmpty()) << c.key << ' ' << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(OnboardingStepOpsTest, ARefusedPracticeValueSkippedIsNotSaved) {
    Steps t;
    t.moveTo(S::practice);
    t.vm->zipInput()->setText(u"7909A8"_qs);
    t.vm->phoneInput()->setText(u"abc"_qs);
    t.vm->emailInput()->setText(u"info@physio"_qs);
    t.vm->websiteInput()->setText(u"htp:/x"_qs);
    t.vm->cityInput()->setText(u"Freiburg"_qs);
    // Skipping is possible although the four refused values would hold up the normal way on.
    t.vm->skipStep();
    EXPECT_NE(t.vm->currentStep(), S::practice);
    const OnboardingSnapshot snap = t.vm->snapshot();
    // Each refused value is left out by itself, while the city from the same step is still saved.
    EXPECT_EQ(snap.zip, std::nullopt);
    EXPECT_EQ(snap.phone, std::nullopt);
    EXPECT_EQ(snap.email, std::nullopt);
    EXPECT_EQ(snap.website, std::nullopt);
    EXPECT_EQ(snap.city, u"Freiburg"_qs);
}

TEST(OnboardingStepOpsTest, AValueStoredBeforeTheChecksDoesNotBlockTheStep) {
    // Both values are ones the tests above see refused when they are typed.
    Office stored;
    stored.id = 7;
    stored.zip = u"7909A8"_qs;
    stored.email = u"info@physio"_qs;
    Steps t({false, false, true}, stored);
    t.moveTo(S::practice);
    // Makes sure that the stored office has reached the field; otherwise the missing issue below
    // would prove nothing.
    ASSERT_EQ(t.vm->zipInput()->text(), u"7909A8"_qs);
    EXPECT_TRUE(t.vm->fieldIssue(u"zip"_qs).isEmpty());
    EXPECT_TRUE(t.vm->canProceed());
    EXPECT_EQ(t.vm->snapshot().zip, u"7909A8"_qs) << "written back unchanged";
    // From here on the text differs from the stored one, so the exemption ends and four digits are
    // refused.
    t.vm->zipInput()->setText(u"7909"_qs);
    EXPECT_FALSE(t.vm->canProceed()) << "a changed value is checked";
    t.vm->zipInput()->setText(u"79098"_qs);
    EXPECT_TRUE(t.vm->canProceed());
}

TEST(OnboardingStepOpsTest, TheOptionSettersChangeOnlyTheirField) {
    Steps t;
    t.vm->setSalutationName(u"formal"_qs);
    t.vm->setBillingName(u"statutoryOnly"_qs);
    t.vm->setDurationPresetName(u"alwaysHalfHour"_qs);
    t.vm->setSlotMinutes(15);
    t.vm->setTeamName(u"team"_qs);
    t.vm->setTeamCount(4);
    t.vm->setTeamName(u"solo"_qs);
    // Starts from the defaults and compares the whole state, so a setter that touched another
    // field would be noticed. Steps and index come from the run itself because the setters are not
    // what this test checks them for.
    OnboardingState expected;
    expected.steps = t.s().steps;
    expected.currentIndex = t.s().currentIndex;
    expected.salutation = Salutation::formal;
    expected.salutationChosen = true;
    expected.billing = BillingChoice::statutoryOnly;
    expected.durationPreset = AppointmentDurationPreset::alwaysHalfHour;
    expected.slotMinutes = 15;
    expected.team = TeamChoice::solo;
    expected.teamCount = 4;  // kept for a later "team"
    EXPECT_EQ(t.s(), expected);
    // Billing decides on this step: statutory only switches it off, private only brings it back.
    EXPECT_FALSE(onboarding::isActive(t.s(), S::deadlines));
    t.vm->setBillingName(u"privateOnly"_qs);
    EXPECT_TRUE(onboarding::isActive(t.s(), S::deadlines));
}

TEST(OnboardingStepOpsTest, TherapistsAreAddedOnceAndTheStepLeavesByTheTeamAnswer) {
    Steps t;
    t.vm->setTeamName(u"team"_qs);
    t.vm->setTeamCount(3);
    t.moveTo(S::therapists);

    // Blank inputs leave at once and add nothing; with no therapist the hours step is skipped.
    t.type(u"  "_qs, u" "_qs);
    t.vm->advanceTherapists();
    EXPECT_EQ(t.vm->currentStep(), S::import);
    // Going back passes over the hours step as well while there is no therapist.
    t.vm->back();
    EXPECT_EQ(t.vm->currentStep(), S::therapists);

    t.vm->setFormGenderName(u"female"_qs);
    // The form starts with the physiotherapist role. The first toggle adds a second role and the
    // next one takes the default away, which leaves a single role.
    t.vm->toggleFormRoleName(u"heilpraktiker"_qs);
    t.vm->toggleFormRoleName(u"physiotherapist"_qs);
    // Only bytes are given here, no extension. The form's preset "png" becomes "jpg", as the
    // stored therapist shows below.
    t.vm->setFormImageBytes(QByteArray("jpegbytes"));
    t.type(u" Lena "_qs, u"Berg"_qs);
    t.vm->advanceTherapists();
    ASSERT_EQ(t.s().therapists.size(), 1u);
    // Refers into the current state, which is replaced on each change, so it is read only before
    // the next operation.
    const OnboardingTherapist& lena = t.s().therapists[0];
    EXPECT_EQ(lena.firstName, u"Lena"_qs);
    EXPECT_EQ(lena.gender, GenderType::female);
    EXPECT_EQ(lena.roles, std::vector<TherapistRole>{TherapistRole::heilpraktiker});
    EXPECT_EQ(lena.imageExtension, u"jpg"_qs);
    // The form is fresh, the step stays (1 of 3), and the body is keyed anew.
    EXPECT_EQ(t.s().therapistIndex, 1);
    EXPECT_FALSE(t.s().formGender);
    EXPECT_EQ(t.s().formRoles, std::vector<TherapistRole>{TherapistRole::physiotherapist});
    EXPECT_FALSE(t.s().formImageBytes);
    EXPECT_EQ(t.s().formImageExtension, u"png"_qs);
    EXPECT_TRUE(t.vm->therapistFirstNameInput()->text().isEmpty());
    EXPECT_EQ(t.vm->currentStep(), S::therapists);

    // The same name in other letter case is not added again; the form is cleared all the same.
    t.type(u"lena"_qs, u"BERG"_qs);
    t.vm->advanceTherapists();
    EXPECT_EQ(t.s().therapists.size(), 1u);
    // The index counts completed forms and not therapists: it is 2 although the list still holds
    // one. That way the body gets a new key for the emptied form too.
    EXPECT_EQ(t.s().therapistIndex, 2);
    // A first name alone is enough; the third therapist leaves the step.
    t.type(u"Tom"_qs);
    t.vm->advanceTherapists();
    EXPECT_EQ(t.vm->currentStep(), S::therapists);
    // A last name alone is refused as on the therapist's page; the form stays as typed.
    t.type(QString(), u"Kranz"_qs);
    t.vm->advanceTherapists();
    EXPECT_EQ(t.vm->currentStep(), S::therapists);
    EXPECT_EQ(t.vm->therapistFirstNameError(), u"Vorname ist ein Pflichtfeld"_qs);
    EXPECT_EQ(t.s().therapists.size(), 2u);
    EXPECT_EQ(t.vm->therapistLastNameInput()->text(), u"Kranz"_qs);
    // Typing a first name takes the error away at once, without another attempt to advance.
    t.vm->therapistFirstNameInput()->setText(u"Jan"_qs);
    EXPECT_TRUE(t.vm->therapistFirstNameError().isEmpty());
    t.vm->advanceTherapists();
    EXPECT_EQ(t.vm->currentStep(), S::workingHours);
    ASSERT_EQ(t.s().therapists.size(), 3u);
    // A set drops equal ids, so three therapists give a size of three only if no id was handed out
    // twice.
    std::set<int> ids;
    for (const OnboardingTherapist& th : t.s().therapists) ids.insert(th.localId);
    EXPECT_EQ(ids.size(), 3u) << "each therapist has its own local id";
    EXPECT_EQ(t.vm->therapistRows()[2].toMap()[u"name"_qs], u"Jan Kranz"_qs);

    // Out of range: nothing.
    t.vm->removeTherapist(3);
    t.vm->removeTherapist(-1);
    EXPECT_EQ(t.s().therapists.size(), 3u);
}

TEST(OnboardingStepOpsTest, TheNameSuggestionAndThePicture) {
    Steps t;
    t.vm->therapistFirstNameInput()->setText(u"M"_qs);
    EXPECT_TRUE(t.vm->therapistNameSuggestions().isEmpty()) << "one character";
    // Three letters bring up exactly one suggestion; whatever name it is, it has to start with
    // them.
    t.vm->therapistFirstNameInput()->setText(u"Mar"_qs);
    ASSERT_EQ(t.vm->therapistNameSuggestions().size(), 1);
    const QString name = t.vm->therapistNameSuggestions().front();
    EXPECT_TRUE(name.startsWith(u"Mar"_qs));
    t.vm->selectTherapistFirstName(name);
    EXPECT_EQ(t.vm->therapistFirstNameInput()->text(), name);
    EXPECT_TRUE(t.vm->therapistNameSuggestions().isEmpty());
    EXPECT_FALSE(t.s().formGender) << "the gender is never taken from the name";

    // The extension handed over with the picture is used, in lower case, although the bytes name
    // another format.
    t.picked = PickedImage{QByteArray("\x89PNG-bytes"), u"JPEG"_qs};
    await(t.vm->pickFormImageTask());
    EXPECT_EQ(t.s().formImageExtension, u"jpeg"_qs);
    EXPECT_TRUE(t.s().formImageBytes);
    t.vm->removeFormImage();
    EXPECT_FALSE(t.s().formImageBytes);
    // Removing the picture clears only the bytes, and hasFormImage() depends on nothing else.
    EXPECT_EQ(t.s().formImageExtension, u"jpeg"_qs);

    // A picture without bytes is a failed read and is reported. No picture at all, as further
    // down, is a cancelled dialog and adds no second toast.
    t.picked = PickedImage{QByteArray(), u"png"_qs};
    await(t.vm->pickFormImageTask());
    EXPECT_EQ(t.toasts.of(u"error"_qs), QStringList{u"Bild konnte nicht gelesen werden."_qs});
    EXPECT_FALSE(t.s().formImageBytes);
    t.picked.reset();
    await(t.vm->pickFormImageTask());
    EXPECT_EQ(t.toasts.shown.size(), 1u) << "a cancelled dialog says nothing";
}

// Overlapping times in the free text are named as the therapist's working-hours editor names them, and
// the form keeps what it held; they are not joined.
TEST(OnboardingStepOpsTest, OverlappingFreeTextTimesAreNamedAsOnTheTherapistPageAndNotJoined) {
    Steps t;
    t.vm->setTeamName(u"team"_qs);
    t.vm->setTeamCount(1);
    t.moveTo(S::therapists);
    t.type(u"Anna"_qs, u"Roth"_qs);
    t.vm->advanceTherapists();
    ASSERT_EQ(t.vm->currentStep(), S::workingHours);
    // The expected message is taken from the model of the therapist's page itself, so both places
    // have to keep the same wording.
    WorkingHoursEditorModel therapistPage;
    therapistPage.open(1, WorkingHoursPlan{});
    // In the first text every named day overlaps. In the second only Wednesday does, 10 to 11
    // lying within 8 to 12, and still the valid Monday is not taken over either.
    for (const QString text : {u"Di-Fr 8-12 und 11-19 Uhr"_qs, u"Mo 9-17, Mi 8-12 und 10-11"_qs}) {
        // Gives the form something to lose, so that "nothing replaced" is more than an empty form
        // staying empty.
        t.vm->applyHoursFreeText(u"Mo 7-9 Uhr"_qs);
        const auto before = t.s().formHoursByWeek;
        // Drops the toasts of the previous round, as exactly one warning is expected below.
        t.toasts.shown.clear();
        t.vm->applyHoursFreeText(text);
        const QString named = therapistPage.readFreeText(text)[u"overlap"_qs].toString();
        ASSERT_FALSE(named.isEmpty()) << text.toStdString();
        EXPECT_EQ(t.toasts.of(u"warning"_qs), QStringList{named}) << text.toStdString();
        EXPECT_EQ(t.s().formHoursByWeek, before) << text.toStdString() << ": nothing replaced";
    }
    // The comparison above would also pass if both places changed together, so the wording itself
    // is fixed once here, with every affected day listed.
    EXPECT_EQ(therapistPage.readFreeText(u"Di-Fr 8-12 und 11-19 Uhr"_qs)[u"overlap"_qs].toString(),
              u"Die Zeiten 08:00–12:00 und 11:00–19:00 überschneiden sich (Dienstag, Mittwoch, Donnerstag, Freitag)."_qs);
    // Touching times are no overlap: taken as the parser reads them.
    t.vm->applyHoursFreeText(u"Di 8-12 und 12-14 Uhr"_qs);
    // Day 1 is Tuesday, the day named in the text.
    EXPECT_FALSE(t.vm->formRanges(0, 1).empty());
}

TEST(OnboardingStepOpsTest, HoursGoPerTherapistAndStayWithThemWhenOthersAreRemoved) {
    Steps t;
    t.vm->setTeamName(u"team"_qs);
    t.vm->setTeamCount(3);
    t.moveTo(S::therapists);
    // The third name reaches the answered team size, so the last call moves on to the hours.
    for (const QString& n : {u"Anna"_qs, u"Ben"_qs, u"Cem"_qs}) {
        t.type(n, u"Roth"_qs);
        t.vm->advanceTherapists();
    }
    ASSERT_EQ(t.vm->currentStep(), S::workingHours);
    EXPECT_EQ(t.vm->hoursEyebrow(), u"Therapeut 1 von 3"_qs);
    EXPECT_EQ(t.vm->hoursTitle(), u"Wann arbeitet Anna Roth?"_qs);
    // The last number changes with the therapist whose hours are shown; it is 1 for Ben below,
    // which gives him a fresh body.
    EXPECT_EQ(onboarding::bodyKey(t.s()), u"onboarding-step-OnboardingStep.workingHours-0-0"_qs);

    // Anna: by hand, with the overlap refused and the touching range taken.
    EXPECT_TRUE(t.vm->addFormRangeMinutes(0, 0, 9 * 60, 12 * 60));
    t.vm->addFormRangeFromDialog(0, 0, 11 * 60, 13 * 60);
    EXPECT_EQ(t.toasts.of(u"warning"_qs), QStringList{u"Die Arbeitszeit überschneidet sich mit einer bestehenden."_qs});
    EXPECT_TRUE(t.vm->addFormRangeMinutes(0, 0, 12 * 60, 14 * 60));
    EXPECT_EQ(t.vm->formRanges(0, 0), (std::vector<TimeRange>{hm(9, 0, 12, 0), hm(12, 0, 14, 0)}));
    // Stores Anna's hours and turns to Ben. The step itself stays until the last therapist is
    // done.
    t.vm->advanceWorkingHours();
    EXPECT_EQ(t.vm->currentStep(), S::workingHours);
    EXPECT_EQ(t.vm->hoursTitle(), u"Wann arbeitet Ben Roth?"_qs);
    EXPECT_FALSE(t.vm->formHasAnyHours()) << "Ben's form starts empty";
    EXPECT_EQ(onboarding::bodyKey(t.s()), u"onboarding-step-OnboardingStep.workingHours-0-1"_qs);

    // Ben: two weeks, the free text fills only the second; words without times change nothing.
    t.vm->setFormRotationWeeks(2);
    t.vm->setFormTextTargetWeek(1);
    const int focusBefore = t.vm->hoursFreeTextFocus()->count();
    t.vm->applyHoursFreeText(u"  Sa 8-12 Uhr "_qs);
    // The text is logged without the blanks around it.
    EXPECT_EQ(t.aiInputs, QStringList{u"working_hours|Sa 8-12 Uhr"_qs});
    EXPECT_EQ(t.vm->formRanges(1, 5), (std::vector<TimeRange>{hm(8, 0, 12, 0)}));
    EXPECT_TRUE(t.vm->formRanges(0, 5).empty());
    // Saturday of the second week is enough to show all seven days, since the rotation covers both
    // weeks.
    EXPECT_EQ(t.vm->visibleDayCount(), 7);
    EXPECT_EQ(t.vm->hoursFreeTextFocus()->count(), focusBefore + 1);
    t.vm->applyHoursFreeText(u"nach Absprache"_qs);
    EXPECT_EQ(t.toasts.of(u"warning"_qs).last(), u"Der Text konnte nicht als Arbeitszeiten erkannt werden."_qs);
    EXPECT_EQ(t.vm->formRanges(1, 5), (std::vector<TimeRange>{hm(8, 0, 12, 0)}));
    t.vm->applyHoursFreeText(u"   "_qs);
    // The unrecognised text was logged as well, which makes two entries; the blank one never gets
    // that far.
    EXPECT_EQ(t.aiInputs.size(), 2) << "an empty text does nothing";
    // Three weeks, then one: the target week falls back, the other weeks are not stored.
    t.vm->setFormRotationWeeks(3);
    t.vm->setFormTextTargetWeek(2);
    t.vm->setFormRotationWeeks(1);
    // Week 2 no longer exists in a rotation of one, so the target goes back to the first week.
    EXPECT_EQ(t.s().formTextTargetWeek, 0);
    // Ben's Saturday belongs to the second week, which the rotation no longer covers, so only five
    // days are shown. The form still holds it, hence the hours found by the next check; it is
    // dropped on storing.
    EXPECT_EQ(t.vm->visibleDayCount(), 5);
    EXPECT_TRUE(t.vm->formHasAnyHours());
    // Wednesday of week 0: the one range that is left once the hours are stored.
    t.vm->addFormRangeMinutes(0, 2, 8 * 60, 10 * 60);
    t.vm->advanceWorkingHours();

    // Cem: nothing, and "Weiter" leaves the step.
    EXPECT_EQ(t.vm->hoursEyebrow(), u"Therapeut 3 von 3"_qs);
    t.vm->advanceWorkingHours();
    EXPECT_EQ(t.vm->currentStep(), S::import);

    const int anna = t.s().therapists[0].localId, ben = t.s().therapists[1].localId;
    // Cem's form was empty and leaves no entry, so there are two for three therapists.
    ASSERT_EQ(t.s().hoursByTherapist.size(), 2u);
    EXPECT_EQ(t.s().hoursByTherapist.at(ben).rotationWeeks, 1);
    EXPECT_EQ(t.s().hoursByTherapist.at(ben).hoursByWeek.count(1), 0u) << "weeks beyond the rotation are dropped";

    // Anna is removed: Ben keeps his hours, and the index still names the same therapist.
    t.moveTo(S::done);
    while (t.vm->currentStep() != S::therapists) t.vm->back();
    // Cem was last on screen at index 2. With Anna gone the index has to drop to 1 to mean him
    // still.
    t.vm->removeTherapist(0);
    EXPECT_EQ(t.s().hoursByTherapist.count(ben), 1u);
    EXPECT_EQ(t.s().hoursByTherapist.count(anna), 1u) << "stored under her id, and saved for nobody";
    EXPECT_EQ(t.s().hoursTherapistIndex, 1);
    EXPECT_EQ(onboarding::hoursTherapist(t.s())->firstName, u"Cem"_qs);

    // Coming back shows what is stored for the therapist on screen; an untouched "Weiter" keeps it.
    t.vm->removeTherapist(1);  // Cem
    EXPECT_EQ(t.s().hoursTherapistIndex, 1);
    t.vm->advanceTherapists();
    ASSERT_EQ(t.vm->currentStep(), S::workingHours);
    EXPECT_EQ(t.vm->hoursTitle(), u"Wann arbeitet dein Team?"_qs) << "past the end of the list";
    t.vm->advanceWorkingHours();
    EXPECT_EQ(t.vm->currentStep(), S::import);
    EXPECT_EQ(t.s().hoursByTherapist.count(ben), 1u);
}

TEST(OnboardingStepOpsTest, ComingBackToTheHoursShowsWhatIsStored) {
    Steps t;
    t.vm->setTeamName(u"solo"_qs);
    t.moveTo(S::therapists);
    t.type(u"Ida"_qs, u"Lenz"_qs);
    t.vm->advanceTherapists();
    ASSERT_EQ(t.vm->currentStep(), S::workingHours);
    // For a single therapist the line carries no count.
    EXPECT_EQ(t.vm->hoursEyebrow(), u"Arbeitszeiten"_qs);
    t.vm->setFormRotationWeeks(2);
    t.vm->addFormRangeMinutes(1, 3, 8 * 60, 16 * 60);
    t.vm->advanceWorkingHours();
    ASSERT_EQ(t.vm->currentStep(), S::import);
    // A copy, because the state it comes from is replaced by the steps that follow.
    const OnboardingWorkingHours stored = t.s().hoursByTherapist.begin()->second;

    t.vm->back();
    ASSERT_EQ(t.vm->currentStep(), S::workingHours);
    // Going back fills the form from the stored entry, including the number of weeks.
    EXPECT_EQ(t.s().formRotationWeeks, 2);
    EXPECT_EQ(t.vm->formRanges(1, 3), (std::vector<TimeRange>{hm(8, 0, 16, 0)}));
    t.vm->advanceWorkingHours();
    // Storing the untouched form again gives an equal entry, so going back and forth loses
    // nothing.
    EXPECT_EQ(t.s().hoursByTherapist.begin()->second, stored);

    // An edit left by "Überspringen" is still there on return; "Später einstellen" drops it.
    t.vm->back();
    // The only range is removed in the form alone; the stored entry still has it, and the two ways
    // of skipping treat that difference differently.
    t.vm->removeFormRange(1, 3, 0);
    t.vm->skipStep();
    t.vm->back();
    EXPECT_FALSE(t.vm->formHasAnyHours());
    t.vm->skipWorkingHoursStep();
    EXPECT_EQ(t.s().hoursByTherapist.begin()->second, stored) << "nothing stored for the one on screen";
    t.vm->back();
    EXPECT_TRUE(t.vm->formHasAnyHours()) << "the stored hours again";
    // An emptied form removes the stored entry.
    t.vm->removeFormRange(1, 3, 0);
    t.vm->advanceWorkingHours();
    // Advancing with an empty form erases the entry, so "no hours" is stored as a missing entry
    // and not as an empty one.
    EXPECT_TRUE(t.s().hoursByTherapist.empty());
}

TEST(OnboardingStepOpsTest, ThePinFieldsAskForTheLengthTheAppLockTakes) {
    Steps t;
    t.pinLength = 4;
    t.moveTo(S::pin);
    EXPECT_EQ(t.vm->pinLength(), 4);
    t.vm->pinInput()->setText(u"4806"_qs);
    // The length of four is met, so the first thing left to name is the empty confirmation.
    EXPECT_EQ(t.vm->pinIssueText(), u"Beide Eingaben müssen übereinstimmen."_qs);
    EXPECT_FALSE(t.vm->canProceed());
    t.vm->pinConfirmInput()->setText(u"4806"_qs);
    EXPECT_TRUE(t.vm->canProceed());
    EXPECT_EQ(t.vm->snapshot().pin, u"4806"_qs);
    // The same input is judged anew when the length changes. Four digits are now too few, and a
    // PIN that fails the rules is left out of the snapshot.
    t.pinLength = 6;
    EXPECT_EQ(t.vm->pinIssueText(), u"Der PIN muss 6 Ziffern haben."_qs);
    EXPECT_FALSE(t.vm->snapshot().pin);
}

}  // namespace
}  // namespace halvex
