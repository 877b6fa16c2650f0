/*
 * Tests the list filter and the card texts as plain functions, then the view model on top of them.
 * The fixture feeds hand-made streams into the view model's dependencies and records navigation
 * instead of performing it, so no service registry is involved. The tests rely on an added value
 * having reached the state by the time add returns. Small builders at the top create records with
 * just the fields that matter to a test.
 */
#include "ui/office/screens/therapists/therapists_view_model.h"

#include "core/clock.h"
#include "test_support/recording_toasts.h"
#include "ui/office/screens/therapists/therapist_card_values.h"

#include <gtest/gtest.h>

#include <set>

namespace halvex {
namespace {

// Duration and office are fixed filler; the tests look at the id and the two names.
Treatment listTreatment(qint64 id, const QString& name, std::optional<QString> shortName = std::nullopt) {
    return Treatment{.id = id, .name = name, .shortName = std::move(shortName), .duration = 20, .officeId = 1};
}

TherapistWithDetails listed(qint64 id, const QString& first, const QString& last, bool active = true,
                            std::vector<Treatment> treatments = {}) {
    TherapistWithDetails t;
    t.therapist.id = id, t.therapist.officeId = 1, t.therapist.firstName = first, t.therapist.lastName = last;
    t.therapist.active = active;
    t.treatments = std::move(treatments);
    return t;
}

// Full hours only, and the same id for every row, because the tests tell rows apart by weekday,
// time and rotation week.
TherapistWorkingHour hours(int weekday, int fromHour, int toHour, int week = 0) {
    return TherapistWorkingHour{.id = 1, .therapistId = 1, .weekday = weekday, .startTime = {fromHour, 0},
                                .endTime = {toHour, 0}, .officeId = 1, .weekIndex = week};
}

// A status of std::nullopt stands for an absence that carries none.
TherapistAbsence absence(std::optional<QString> status, bool deleted = false) {
    return TherapistAbsence{.id = 1, .therapistId = 1, .officeId = 1, .status = std::move(status), .deleted = deleted};
}

std::vector<qint64> idsOf(const std::vector<TherapistWithDetails>& list) {
    std::vector<qint64> out;
    // A missing id shows up as 0, which no therapist here uses, so it would fail the comparison.
    for (const auto& t : list) out.push_back(t.therapist.id.value_or(0));
    return out;
}

// Kai and Lea offer treatments; Mia is inactive; Nils offers none.
std::vector<TherapistWithDetails> team() {
    // Mia stands second on purpose of the order checks: with inactive ones shown she has to move
    // to the end, giving 1, 3, 4, 2.
    return {listed(1, u"Kai"_qs, u"Berger"_qs, true, {listTreatment(1, u"Manuelle Therapie"_qs), listTreatment(2, u"Krankengymnastik"_qs)}),
            listed(2, u"Mia"_qs, u"Fuchs"_qs, false, {listTreatment(2, u"Krankengymnastik"_qs)}),
            listed(3, u"Lea"_qs, u"Sommer"_qs, true, {listTreatment(3, u"Lymphdrainage"_qs)}),
            listed(4, u"Nils"_qs, u"Adler"_qs, true)};
}

TEST(TherapistsFilterTest, QueriesOverNamesAndJoinedTreatmentNames) {
    struct Case {
        const char* name;
        QString query;
        bool showInactive;
        std::vector<qint64> ids;
    };
    // Kai's joined names are "manuelle therapie krankengymnastik", which is why "therapie kranken"
    // finds him although no single treatment contains it.
    for (const Case& c : std::vector<Case>{
             {"no query: the active ones", u""_qs, false, {1, 3, 4}},
             {"blanks only filter nothing", u"   "_qs, false, {1, 3, 4}},
             {"a name, in any case", u"LEA"_qs, false, {3}},
             {"first and last name together", u"kai ber"_qs, false, {1}},
             {"a treatment lists everyone offering it", u"krankengym"_qs, true, {1, 2}},
             {"across the end of one treatment and the start of the next", u"therapie kranken"_qs, false, {1}},
             {"a leading blank counts", u" sommer"_qs, false, {3}},
             {"a leading blank where none stands matches nothing", u" lea"_qs, false, {}},
             {"inactive ones follow the active ones", u""_qs, true, {1, 3, 4, 2}},
             {"only inactive ones match", u"fuchs"_qs, false, {}},
         }) {
        // The case name is printed on failure, since all cases share this one line.
        EXPECT_EQ(idsOf(filterTherapists(team(), c.showInactive, c.query)), c.ids) << c.name;
    }
}

// The ids 5 and 4 stand in falling order, so sorting by id or name inside a group would be
// noticed.
TEST(TherapistsFilterTest, ActiveFirstKeepsTheServiceOrderWithinEachGroup) {
    std::vector<TherapistWithDetails> list{listed(5, u"E"_qs, u""_qs, false), listed(1, u"A"_qs, u""_qs),
                                           listed(4, u"D"_qs, u""_qs, false), listed(2, u"B"_qs, u""_qs),
                                           listed(3, u"C"_qs, u""_qs)};
    EXPECT_EQ(idsOf(filterTherapists(list, true, {})), (std::vector<qint64>{1, 2, 3, 5, 4}));
}

TEST(WorkingHoursLinesTest, WeekdaysAlwaysWeekendOnlyWithRowsRangesSortedAndJoined) {
    // Monday's afternoon row comes before the morning row, so the expected text proves the
    // sorting.
    const auto lines = workingHoursLines({hours(0, 13, 17), hours(0, 8, 12), hours(2, 9, 15), hours(5, 10, 12)});
    // Stops the test here if the size is wrong, because the lines below index up to 5.
    ASSERT_EQ(lines.size(), 6u);  // Saturday, but no Sunday
    EXPECT_EQ(lines[0], (WorkingHoursLine{u"Montag:"_qs, u"08:00–12:00 Uhr und 13:00–17:00 Uhr"_qs}));
    EXPECT_EQ(lines[1], (WorkingHoursLine{u"Dienstag:"_qs, u"frei"_qs}));
    EXPECT_EQ(lines[2].text, u"09:00–15:00 Uhr"_qs);
    EXPECT_EQ(lines[4].day, u"Freitag:"_qs);
    EXPECT_EQ(lines[5], (WorkingHoursLine{u"Samstag:"_qs, u"10:00–12:00 Uhr"_qs}));
    // No rows at all still gives Monday to Friday.
    EXPECT_EQ(workingHoursLines({}).size(), 5u);
}

TEST(TherapistOfferTest, TreatmentsOrServiceBlocksByRole) {
    const std::map<qint64, QString> blocks{{7, u"Akupunktur"_qs}, {8, u"Erstanamnese"_qs}};
    TherapistWithDetails physio = listed(1, u"Kai"_qs, u""_qs, true,
                                         {listTreatment(1, u"Manuelle Therapie"_qs, u"MT"_qs), listTreatment(2, u"Fango"_qs)});
    physio.therapist.roles = u"physiotherapist"_qs;
    // Fango has no short name, so the narrow text further down mixes "MT" with a full name.
    EXPECT_EQ(therapistOffer(physio, blocks, false), (TherapistOffer{u"Behandlungen"_qs, u"Manuelle Therapie, Fango\n"_qs}));
    // Narrow screens: short names, the name where there is none.
    EXPECT_EQ(therapistOffer(physio, blocks, true).text, u"MT, Fango\n"_qs);

    TherapistWithDetails healer = listed(2, u"Mia"_qs, u""_qs);
    healer.therapist.roles = u"heilpraktiker"_qs;
    // No block ids are set yet, so the placeholder appears, without a line break.
    EXPECT_EQ(therapistOffer(healer, blocks, false), (TherapistOffer{u"Heilpraktiker-Leistungen"_qs, u"keine"_qs}));
    // The ids are not in rising order, and the map is sorted by id, so the expected text shows
    // that the therapist's own order wins.
    healer.therapist.serviceBlockIds = u"8,9,7"_qs;  // 9 is no known block
    EXPECT_EQ(therapistOffer(healer, blocks, false).text, u"Erstanamnese, Akupunktur\n"_qs);
    // A Heilpraktiker who is a physiotherapist as well lists treatments.
    healer.therapist.roles = u"heilpraktiker,physiotherapist"_qs;
    // The block ids are still set but no longer count; the treatments do, and there are none.
    EXPECT_EQ(therapistOffer(healer, blocks, false), (TherapistOffer{u"Behandlungen"_qs, u"keine"_qs}));
}

TEST(TherapistCardValuesTest, RolesColoursAndTheCurrentRotationWeek) {
    TherapistWithDetails t = listed(9, u"Lea"_qs, u"Sommer"_qs, false);
    // Outside the palette on purpose: 13 leaves 3, which the colour checks below expect.
    t.therapist.color = 13;
    t.therapist.roles = u"heilpraktiker,sport_therapist,physiotherapist"_qs;
    t.therapist.rotationWeeks = 2;
    // 1 January 2024 is a Monday, so whole weeks counted from it begin on Mondays.
    t.therapist.rotationAnchorDate = Timestamp::localMidnight(QDate(2024, 1, 1));
    t.workingHours = {hours(0, 8, 12, 0), hours(0, 14, 18, 1)};

    // The week of Monday 25 March 2024 holds the change to summer time; it is week 12 after the anchor,
    // rotation week 0, also on its Sunday.
    for (const QDate day : {QDate(2024, 3, 25), QDate(2024, 3, 31)}) {
        const QVariantMap card = therapistCardValues(t, {}, true, 0, day);
        EXPECT_EQ(card[u"hoursLines"_qs].toList()[0].toMap()[u"text"_qs].toString(), u"08:00–12:00 Uhr"_qs)
            << day.toString().toStdString();
    }
    // 91 days after the anchor begins week 13, so rotation week 1. Where the clocks went forward
    // the day before, one hour is missing: dividing elapsed hours by 24 would give 90 whole days
    // and still week 12.
    const QVariantMap card = therapistCardValues(t, {}, true, 2, QDate(2024, 4, 1));
    EXPECT_EQ(card[u"hoursLines"_qs].toList()[0].toMap()[u"text"_qs].toString(), u"14:00–18:00 Uhr"_qs);
    EXPECT_EQ(card[u"hoursHeading"_qs].toString(), u"Arbeitszeiten (aktuelle Woche)"_qs);
    EXPECT_EQ(card[u"tag"_qs].toString(), u"therapist_9"_qs);
    EXPECT_EQ(card[u"gridColor"_qs].value<QColor>(), QColor(0xFF9E9E9E));
    EXPECT_EQ(card[u"paletteColor"_qs].value<QColor>(), therapistPaletteColor(3));
    // Being inactive greys gridColor alone; the other two colours stay those of index 3.
    EXPECT_EQ(card[u"darkColor"_qs].value<QColor>(), therapistDarkColor(3));
    EXPECT_EQ(card[u"requestLabel"_qs].toString(), u"2 Abwesenheits-Anträge"_qs);
    QStringList tooltips;
    for (const QVariant& r : card[u"roles"_qs].toList()) tooltips << r.toMap()[u"tooltip"_qs].toString();
    // The stored roles name them in the opposite order, so the order shown does not come from the
    // record.
    EXPECT_EQ(tooltips, (QStringList{u"Physiotherapie"_qs, u"Sporttherapie"_qs, u"Heilpraktiker"_qs}));

    // The anchor date stays set. Without a number of weeks the rows of week 0 apply, on the same
    // date that gave 14:00 to 18:00 above.
    t.therapist.rotationWeeks.reset();
    t.therapist.active = true;
    const QVariantMap single = therapistCardValues(t, {}, false, 0, QDate(2024, 4, 1));
    EXPECT_EQ(single[u"hoursHeading"_qs].toString(), u"Arbeitszeiten"_qs);
    EXPECT_EQ(single[u"gridColor"_qs].value<QColor>(), therapistPaletteColor(3));
    EXPECT_EQ(single[u"requestLabel"_qs].toString(), u""_qs);
    EXPECT_EQ(single[u"hoursLines"_qs].toList()[0].toMap()[u"text"_qs].toString(), u"08:00–12:00 Uhr"_qs);
}

// Keeps the sending ends of the streams, the rights and the record of opened pages. The functions
// built in make() refer to the fixture itself, so a view model must not outlive it.
struct TherapistsViewModelFixture : ::testing::Test {
    test::RecordingToasts toasts;
    Stream<std::vector<TherapistWithDetails>> therapists = Stream<std::vector<TherapistWithDetails>>::replaying();
    Stream<std::optional<Office>> office = Stream<std::optional<Office>>::replaying();
    Stream<std::vector<HeilpraktikerServiceBlock>> blocks = Stream<std::vector<HeilpraktikerServiceBlock>>::replaying();
    std::set<OfficePermission> rights{OfficePermission::createTherapists, OfficePermission::manageAbsences};
    bool withPermissions = true;
    std::vector<std::pair<QString, TherapistDetailRouteArgs>> opened;

    std::unique_ptr<TherapistsViewModel> make() {
        TherapistsViewModel::Dependencies d{.therapists = therapists, .office = office, .serviceBlocks = blocks};
        // The rights are looked up at each call, so changing them affects a view model that
        // already exists. withPermissions, by contrast, is read once and has to be set before
        // make().
        if (withPermissions) d.can = [this](OfficePermission p) { return rights.count(p) > 0; };
        // The two functions record different words, which lets a test tell navigating from
        // pushing.
        d.openDetail = [this](QObject*, TherapistDetailRouteArgs a) { opened.push_back({u"navigate"_qs, std::move(a)}); };
        d.createDetail = [this](QObject*, TherapistDetailRouteArgs a) { opened.push_back({u"push"_qs, std::move(a)}); };
        d.toast = &toasts;
        return std::make_unique<TherapistsViewModel>(std::move(d));
    }
};

// The steps build on each other: the query and the switch set early on still apply to every later
// list.
TEST_F(TherapistsViewModelFixture, ListsFiltersAndNamesTheServiceBlocks) {
    auto vm = make();
    EXPECT_FALSE(vm->state().loaded);
    therapists.add(team());
    EXPECT_TRUE(vm->state().loaded);
    EXPECT_EQ(idsOf(vm->state().filteredTherapists), (std::vector<qint64>{1, 3, 4}));
    // Goes through the search field rather than updateFilterQuery, so the connection between the
    // two is tested as well.
    vm->search()->setText(u"Krankengymnastik"_qs);
    EXPECT_EQ(vm->state().query, u"Krankengymnastik"_qs);
    EXPECT_EQ(idsOf(vm->state().filteredTherapists), (std::vector<qint64>{1}));
    vm->setShowInactive(true);
    EXPECT_EQ(idsOf(vm->state().filteredTherapists), (std::vector<qint64>{1, 2}));
    // A new list of the service is filtered with the settings as they are.
    auto next = team();
    // Removes Kai, the active match, so that Mia alone is left for the query that is still set.
    next.erase(next.begin());
    therapists.add(next);
    EXPECT_EQ(idsOf(vm->state().filteredTherapists), (std::vector<qint64>{2}));
    EXPECT_EQ(vm->state().filteredIds(), (QVariantList{qint64(2)}));

    EXPECT_TRUE(vm->toggleFilterRow());
    EXPECT_TRUE(vm->state().showFilterRow);
    EXPECT_FALSE(vm->toggleFilterRow());

    blocks.add({HeilpraktikerServiceBlock{.id = 7, .name = u"Akupunktur"_qs, .officeId = 1},
                HeilpraktikerServiceBlock{.name = u"Ohne Id"_qs, .officeId = 1}});
    // The block without an id is dropped, because the map has no key for it.
    EXPECT_EQ(vm->state().serviceBlockNamesById, (std::map<qint64, QString>{{7, u"Akupunktur"_qs}}));

    // After dispose nothing reaches the state any more.
    vm->dispose();
    // The full team would bring Kai back and give 1, 2; the unchanged list shows that the view
    // model no longer listens.
    therapists.add(team());
    EXPECT_EQ(idsOf(vm->state().filteredTherapists), (std::vector<qint64>{2}));
}

// The same therapist is judged under both modes: first with working hours but no shifts, later
// with both.
TEST_F(TherapistsViewModelFixture, MissingWorkingTimeFollowsTheSchedulingMode) {
    auto vm = make();
    TherapistWithDetails t = listed(1, u"Kai"_qs, u""_qs);
    t.workingHours = {hours(0, 8, 12)};
    EXPECT_FALSE(vm->hasNoAvailability(t));
    int modeChanges = 0;
    QObject::connect(vm.get(), &TherapistsViewModel::schedulingModeChanged, [&] { ++modeChanges; });
    Office roster;
    roster.id = 1, roster.schedulingMode = u"roster"_qs;
    office.add(roster);
    // The repeated record is deliberate: the mode is the same, so the count of signals has to stay
    // at 1.
    office.add(roster);
    EXPECT_EQ(modeChanges, 1);  // only a change of the mode rebuilds
    EXPECT_TRUE(vm->rosterMode());
    EXPECT_TRUE(vm->hasNoAvailability(t));  // no shifts, whatever the working hours
    t.shifts.push_back(TherapistShift{.id = 1, .therapistId = 1, .date = Timestamp::localMidnight(QDate(2024, 5, 6)),
                                      .startTime = {8, 0}, .endTime = {12, 0}, .officeId = 1});
    EXPECT_FALSE(vm->hasNoAvailability(t));
}

TEST_F(TherapistsViewModelFixture, OpenRequestsCountOnlyForThoseWhoManageAbsences) {
    TherapistWithDetails t = listed(1, u"Kai"_qs, u""_qs);
    // Two of the four count: the second is deleted and the third has no status.
    t.absences = {absence(u"requested"_qs), absence(u"requested"_qs, true), absence(std::nullopt), absence(u"requested"_qs)};
    // Each check makes a new view model, and no stream is needed, since the absences are passed in
    // directly.
    EXPECT_EQ(make()->openAbsenceRequestCount(t), 2);
    rights.erase(OfficePermission::manageAbsences);
    EXPECT_EQ(make()->openAbsenceRequestCount(t), 0);
    EXPECT_TRUE(make()->canCreateTherapists());
    // Now there is no permission function at all, which has to act like a missing right and not
    // throw.
    withPermissions = false;
    EXPECT_EQ(make()->openAbsenceRequestCount(t), 0);
    EXPECT_FALSE(make()->canCreateTherapists());
}

TEST_F(TherapistsViewModelFixture, ACardOpensItsTherapistAndCreatingHandsOverTheWholeList) {
    auto vm = make();
    therapists.add(team());
    // Therapist 3 is active and there is no query, so she is among those shown.
    vm->openTherapist(3);
    vm->openTherapist(2);  // inactive, not shown: nothing
    vm->createTherapist();
    // Stops here if the count is wrong, because the checks below index both entries. A third entry
    // would mean that the hidden therapist had opened.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].first, u"navigate"_qs);
    ASSERT_TRUE(opened[0].second.therapist.has_value());
    EXPECT_EQ(opened[0].second.therapist->therapist.id, 3);
    EXPECT_TRUE(opened[0].second.existingTherapists.empty());
    EXPECT_EQ(opened[0].second.initialTab, 0);
    EXPECT_EQ(opened[1].first, u"push"_qs);
    EXPECT_FALSE(opened[1].second.therapist.has_value());  // the page creates one
    // Therapist 2 is included although she is not shown, and the order is that of the service, not
    // of the display.
    EXPECT_EQ(idsOf(opened[1].second.existingTherapists), (std::vector<qint64>{1, 2, 3, 4}));
    // The same rule as for opening: a hidden therapist has no card.
    EXPECT_TRUE(vm->card(2).isEmpty());
    EXPECT_EQ(vm->card(3)[u"name"_qs].toString(), u"Lea Sommer"_qs);
}

}  // namespace
}  // namespace halvex
