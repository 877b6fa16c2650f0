// The selection of the statistics screen's first tab and its figures, over the encrypted cache: the
// filter rules, the selection's pain areas and patients, the e-mail button, the age bars, the gender
// ring and the body map's drawing.
#include "ui/office/screens/statistics/statistics_test_harness.h"

#include "ui/office/screens/statistics/charts/statistics_chart_rules.h"
#include "ui/office/screens/statistics/complaints/statistic_body_widget.h"

namespace halvex {
namespace {

using namespace halvex::test;

// Thirty days are an exact span back from now, time of day included. The month ranges go back by
// calendar month to local midnight and stop at the month's last day: three months before 31 May is
// 28 February, or 29 in a leap year.
TEST(StatisticsFiltersTest, TimeRangesCountFromTheirCutOff) {
    const Timestamp may31 = at(QDate(2025, 5, 31), 15, 20);
    struct Case {
        const char* name;
        StatisticsTimeRange range;
        Timestamp now;
        std::optional<Timestamp> start;
    };
    const Case cases[] = {
        {"all", StatisticsTimeRange::all, may31, std::nullopt},
        {"30 days of 24 hours", StatisticsTimeRange::last30Days, may31, may31.addMicros(-qint64(2'592'000) * 1'000'000)},
        {"3 months from 31 May", StatisticsTimeRange::last3Months, may31, Timestamp::localMidnight(QDate(2025, 2, 28))},
        {"3 months in a leap year", StatisticsTimeRange::last3Months, at(QDate(2024, 5, 31)), Timestamp::localMidnight(QDate(2024, 2, 29))},
        {"6 months", StatisticsTimeRange::last6Months, may31, Timestamp::localMidnight(QDate(2024, 11, 30))},
        {"12 months", StatisticsTimeRange::last12Months, may31, Timestamp::localMidnight(QDate(2024, 5, 31))},
    };
    // The rows share one assertion, so the name in the message tells which one failed.
    for (const Case& c : cases) EXPECT_EQ(statisticsRangeStart(c.range, c.now), c.start) << c.name;
    EXPECT_EQ(label(StatisticsTimeRange::last30Days), u"Letzte 30 Tage"_qs);
    EXPECT_EQ(toString(StatisticsTimeRange::last30Days), u"StatisticsTimeRange.last30Days"_qs);
}

// The birthday itself completes the year: on 14 March the age is still 44, on 15 March it is 45.
TEST(StatisticsFiltersTest, AgesAndGendersByTheirRules) {
    EXPECT_EQ(ageInYears(QDate(1980, 3, 15), QDate(2025, 3, 14)), 44);
    EXPECT_EQ(ageInYears(QDate(1980, 3, 15), QDate(2025, 3, 15)), 45);
    struct AgeCase {
        int age;
        StatisticsAgeGroup group;
        bool in;
    };
    // An age on a shared limit belongs to the upper group: 5 is outside 0 to 5 and inside 5 to 15.
    // The group 75 to 85 includes its 85, and the oldest group ends at 120. Under all, even -1
    // passes.
    const AgeCase ages[] = {{85, StatisticsAgeGroup::age75to85, true},  {86, StatisticsAgeGroup::age75to85, false},
                            {86, StatisticsAgeGroup::age86plus, true},  {120, StatisticsAgeGroup::age86plus, true},
                            {121, StatisticsAgeGroup::age86plus, false}, {4, StatisticsAgeGroup::age0to5, true},
                            {5, StatisticsAgeGroup::age0to5, false},    {5, StatisticsAgeGroup::age5to15, true},
                            {-1, StatisticsAgeGroup::age0to5, false},   {-1, StatisticsAgeGroup::all, true}};
    for (const AgeCase& c : ages) EXPECT_EQ(isAgeInGroup(c.age, c.group), c.in) << c.age << " " << toString(c.group).toStdString();
    struct GenderCase {
        std::optional<QString> text;
        std::optional<StatisticsGender> gender;
    };
    // Case and surrounding spaces do not matter, and German and English words both count. The
    // single letters "w" and "m" are not recognised and give nothing, as do empty and missing
    // texts.
    const GenderCase genders[] = {{u"  weiblich "_qs, StatisticsGender::female}, {u"FRAU"_qs, StatisticsGender::female},
                                  {u"female"_qs, StatisticsGender::female},      {u"Männlich"_qs, StatisticsGender::male},
                                  {u"mann"_qs, StatisticsGender::male},          {u"divers"_qs, StatisticsGender::diverse},
                                  {u"w"_qs, std::nullopt},                       {u"m"_qs, std::nullopt},
                                  {u"unbekannt"_qs, std::nullopt},               {u""_qs, std::nullopt},
                                  {std::nullopt, std::nullopt}};
    for (const GenderCase& c : genders) EXPECT_EQ(normalizeGender(c.text), c.gender) << c.text.value_or(u"(none)"_qs).toStdString();
}

// Anna (female, 45, two appointments, one complaint on both), Lukas (male, 30), Jo (no gender, no
// birth date, e-mail of spaces), Eva (diverse, 86, appointment exactly 30 days ago), Zoe (female, 4,
// appointment ahead), Karl (female text "Frau" for a test of normalisation, 121 years).
struct SelectionPractice : Practice {
    // A member of the derived struct, so it is destroyed before the Practice base it was opened
    // from.
    std::unique_ptr<StatisticsViewModel> vm;
    SelectionPractice() {
        // The ages named above hold from Lukas's 30th birthday to the end of that year, as the
        // other birthdays fall on 1 or 2 January. Moving the test's today beyond that span changes
        // the expected groups and bars.
        addPatients({{1, "Anna", "Müller", u"weiblich"_qs, QDate(1981, 1, 2), u"anna@example.org"_qs},
                     {2, "Lukas", "Becker", u"male"_qs, QDate(1996, 5, 1), u"lukas@example.org"_qs},
                     {3, "Jo", "Klein", {}, {}, u"   "_qs},
                     {4, "Eva", "Alt", u"divers"_qs, QDate(1940, 1, 1), u"eva@example.org"_qs},
                     {5, "Zoe", "Kind", u"Frau"_qs, QDate(2022, 1, 1), u"zoe@example.org"_qs},
                     {6, "Karl", "Uralt", u"mann"_qs, QDate(1905, 1, 1), u"karl@example.org"_qs}});
        // Two points here and a single one in the next complaint; the body map test counts on
        // these numbers.
        addComplaint(11, 1, {{0.3, 0.3}, {0.32, 0.35}});
        addComplaint(12, 2, {{0.7, 0.5}});
        addAppointment(1, at(kToday.addDays(-100)));
        addAppointment(1, at(kToday.addDays(-10)));
        addAppointment(2, at(kToday.addDays(-40)));
        addAppointment(3, at(kToday.addDays(-5)));
        // Exactly on the cut-off of the 30 days. The case holds only while the clock stands still:
        // one microsecond later the cut-off would have passed this appointment.
        addAppointment(4, Clock::now().addMicros(-qint64(2'592'000) * 1'000'000));
        addAppointment(5, at(kToday.addDays(20)), "planned");
        addAppointment(6, at(kToday.addDays(-3)));
        vm = open();
        // The appointments arrive while the event loop runs, so the tests must not read before all
        // seven are there. A constructor cannot use ASSERT_TRUE, so after a failed wait the test
        // still goes on.
        EXPECT_TRUE(spinUntil([&] { return vm->activeAppointments().size() == 7; }));
    }
    std::vector<qint64> emailIds() { return vm->selectedPatientIdsForDirectEmail(); }
};

TEST(StatisticsSelectionTest, TheFilterChainNarrowsPainAreasAndPatients) {
    SelectionPractice f;
    auto& vm = *f.vm;
    // All: sorted by name, Jo (spaces) left out, Anna once.
    EXPECT_EQ(f.emailIds(), (std::vector<qint64>{1, 4, 6, 2, 5}));
    // Anna's complaint hangs on both her appointments but counts once; the other area is Lukas's.
    EXPECT_EQ(vm.filteredPainAreas().size(), 2u);
    struct Case {
        const char* name;
        std::optional<StatisticsTimeRange> range;
        std::optional<StatisticsGender> gender;
        std::optional<StatisticsAgeGroup> age;
        std::vector<qint64> patients;
        std::size_t painAreas;
    };
    // An empty filter lets everyone through. Thirty days drop Lukas, 40 days back, but keep Zoe's
    // planned appointment, since the range has no upper end. Anna stays through her appointment 10
    // days ago and brings the one area. Karl, at 121, is too old for 86+, and Jo has no birth date
    // to match a group.
    const Case cases[] = {
        {"30 days, cut-off included, future counts", StatisticsTimeRange::last30Days, {}, {}, {1, 4, 6, 5}, 1},
        {"female", {}, StatisticsGender::female, {}, {1, 5}, 1},
        {"diverse leaves out the empty gender", {}, StatisticsGender::diverse, {}, {4}, 0},
        {"86+", {}, {}, StatisticsAgeGroup::age86plus, {4}, 0},
        {"0-4", {}, {}, StatisticsAgeGroup::age0to5, {5}, 0},
        {"male and 25-34", {}, StatisticsGender::male, StatisticsAgeGroup::age25to35, {2}, 1},
        {"3 months", StatisticsTimeRange::last3Months, {}, {}, {1, 4, 6, 2, 5}, 2},
    };
    for (const Case& c : cases) {
        // Sets all three filters in each round, so no row inherits one from the row before.
        vm.selectTimeRange(c.range), vm.selectGender(c.gender), vm.selectAgeGroup(c.age);
        EXPECT_EQ(f.emailIds(), c.patients) << c.name;
        EXPECT_EQ(vm.filteredPainAreas().size(), c.painAreas) << c.name;
    }
    vm.selectTimeRange(StatisticsTimeRange::last3Months);
    EXPECT_EQ(vm.selectedTimeRangeLabel(), u"Letzte 3 Monate"_qs);
    // Clearing the range shows the same word as choosing all.
    vm.selectTimeRange(std::nullopt);
    EXPECT_EQ(vm.selectedTimeRangeLabel(), u"Alle"_qs);
}

TEST(StatisticsSelectionTest, TheEmailButtonFollowsTheWidthTheSelectionAndTheSwitch) {
    SelectionPractice f;
    auto& vm = *f.vm;
    struct Case {
        qreal width;
        const char* text;
    };
    // Widths on and just below the limits: 249.9 is still the short text, while 250 and 360 are
    // the first to get the longer ones. The five are everyone but Jo, whose address is only
    // spaces.
    for (const Case& c : {Case{236, "E-Mail (5)"}, Case{249.9, "E-Mail (5)"}, Case{250, "E-Mail an Auswahl (5)"},
                          Case{360, "E-Mail an Auswahl schicken (5)"}})
        EXPECT_EQ(vm.emailButtonText(c.width), QString::fromUtf8(c.text)) << c.width;
    EXPECT_EQ(vm.emailButtonHint(), u""_qs);
    // Nobody in the practice is between 15 and 24, so the selection is empty.
    vm.selectAgeGroup(StatisticsAgeGroup::age15to25);
    EXPECT_EQ(vm.selectionCount(), 0);
    EXPECT_EQ(vm.emailButtonHint(), u"Erst Patienten über die Filter auswählen — dann geht die E-Mail an genau diese Auswahl."_qs);
    // Switched off while the selection is still empty, so both hints would apply and the one about
    // messaging must win. It stays when the filter is cleared and goes only when messaging is on
    // again.
    f.messaging.add(false);
    EXPECT_FALSE(vm.messagingEnabled());
    const QString off = u"Der Nachrichtenversand ist deaktiviert — es würde nichts zugestellt. Wieder einschalten unter Nachrichten → Einstellungen."_qs;
    EXPECT_EQ(vm.emailButtonHint(), off);
    vm.selectAgeGroup(std::nullopt);
    EXPECT_EQ(vm.emailButtonHint(), off);
    f.messaging.add(true);
    EXPECT_EQ(vm.emailButtonHint(), u""_qs);
}

TEST(StatisticsDemographicsTest, AgeBarsPerGroupOrPerYear) {
    SelectionPractice f;
    auto& vm = *f.vm;
    // Anna 45, Lukas 30, Eva 86, Zoe 4, Karl 121 (no bar); Jo has no birth date.
    std::vector<qint64> counts;
    for (const auto& b : vm.ageDistributionBars()) counts.push_back(b.count);
    // Ten bars in the order of the groups: Zoe in 0-4, Lukas in 25-34, Anna in 45-54 and Eva in
    // 86+.
    EXPECT_EQ(counts, (std::vector<qint64>{1, 0, 0, 1, 0, 1, 0, 0, 0, 1}));
    struct Case {
        StatisticsAgeGroup group;
        std::size_t bars;
        const char* first;
        const char* last;
    };
    // A chosen group gives one bar per year with both ends included, empty years too: 75 to 85
    // makes 11, 86 to 120 makes 35, 0 to 4 makes 5.
    for (const Case& c : {Case{StatisticsAgeGroup::age75to85, 11, "75", "85"}, Case{StatisticsAgeGroup::age86plus, 35, "86", "120"},
                          Case{StatisticsAgeGroup::age0to5, 5, "0", "4"}}) {
        vm.selectAgeGroup(c.group);
        const auto bars = vm.ageDistributionBars();
        // Stops the test here on a wrong size, as front() and back() need at least one bar.
        ASSERT_EQ(bars.size(), c.bars);
        EXPECT_EQ(bars.front().label, QString::fromUtf8(c.first));
        EXPECT_EQ(bars.back().label, QString::fromUtf8(c.last));
    }
    // The age chart ignores the age group of the selection but not its gender.
    EXPECT_EQ(vm.ageDistributionBars()[4].count, 1);
    vm.selectGender(StatisticsGender::male);
    EXPECT_EQ(vm.ageDistributionBars()[4].count, 0);
}

TEST(StatisticsDemographicsTest, AxisAndLabelSteps) {
    // The rows fit a fifth of the highest count, rounded up and at least 1: 7 gives 2, 50 gives
    // 10, 51 gives 11.
    for (auto [max, step] : std::vector<std::pair<qint64, qint64>>{{0, 1}, {5, 1}, {7, 2}, {10, 2}, {25, 5}, {50, 10}, {51, 11}, {100, 20}})
        EXPECT_EQ(ageAxisStep(max), step) << max;
    struct Case {
        int bars;
        qreal width;
        int step;
    };
    // A step of 1 labels every bar, as ten bars get even at a width of 50. A step equal to the
    // number of bars leaves a single label: 35 bars at a width of 93.
    for (const Case& c : {Case{1, 10, 1}, Case{10, 50, 1}, Case{10, 490, 1}, Case{35, 490, 4}, Case{35, 93, 35}, Case{11, 60, 11}})
        EXPECT_EQ(ageLabelStep(c.bars, c.width), c.step) << c.bars << " bars, " << c.width;
    // Ten bars are still wide; the eleventh already makes them narrower.
    EXPECT_EQ(ageBarWidth(10), 18);
    EXPECT_EQ(ageBarWidth(11), 12);
    EXPECT_EQ(ageBarWidth(16), 8);
}

// One male, one female and 198 diverse patients. One of 200 is 0.5 percent, which rounds up to 1,
// so the three titles add up to 101.
TEST(StatisticsDemographicsTest, GenderRingPercentsRoundPerSection) {
    Practice f;
    std::vector<PatientSpec> patients;
    for (qint64 i = 0; i < 200; ++i)
        patients.push_back({i + 1, "P", "X", i == 0 ? u"male"_qs : i == 1 ? u"female"_qs : u"divers"_qs});
    f.addPatients(patients);
    f.addAppointmentsYesterday(1, 200);
    // A second appointment for patient 1 makes 201 appointments, yet the counts below must still
    // show one male.
    f.addAppointment(1, at(kToday.addDays(-2)));
    auto vm = f.open();
    ASSERT_TRUE(spinUntil([&] { return vm->activeAppointments().size() == 201; }));
    EXPECT_EQ(vm->genderPatientCounts(), (StatisticsGenderDistribution{1, 1, 198}));
    QStringList titles;
    for (const QVariant& s : vm->genderSections()) titles << s.toMap().value(u"title"_qs).toString();
    EXPECT_EQ(titles, (QStringList{u"Männlich 1%"_qs, u"Weiblich 1%"_qs, u"Divers 99%"_qs}));
    // With female selected, one section of 100 %.
    vm->selectGender(StatisticsGender::female);
    titles.clear();
    for (const QVariant& s : vm->genderSections()) titles << s.toMap().value(u"title"_qs).toString();
    EXPECT_EQ(titles, QStringList{u"Weiblich 100%"_qs});
}

TEST(StatisticsDemographicsTest, OneMaleAmongThreeHundredGetsNoSection) {
    Practice f;
    std::vector<PatientSpec> patients;
    for (qint64 i = 0; i < 300; ++i) patients.push_back({i + 1, "P", "X", i == 0 ? u"male"_qs : u"female"_qs});
    f.addPatients(patients);
    f.addAppointmentsYesterday(1, 300);
    auto vm = f.open();
    ASSERT_TRUE(spinUntil([&] { return vm->activeAppointments().size() == 300; }));
    const QVariantList sections = vm->genderSections();
    // Must hold before sections[0] is read.
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(sections[0].toMap().value(u"title"_qs).toString(), u"Weiblich 100%"_qs);
}

TEST(StatisticsDemographicsTest, HeatmapPointsSeparateAreasByOneGap) {
    SelectionPractice f;
    const QVariantList points = f.vm->heatmapPoints();
    // Two areas (two points, one point) with one gap between, none at the end.
    ASSERT_EQ(points.size(), 4);
    EXPECT_EQ(std::count_if(points.begin(), points.end(), [](const QVariant& p) { return p.isNull(); }), 1);
    EXPECT_FALSE(points.first().isNull());
    EXPECT_FALSE(points.last().isNull());
}

// Alpha of the pixel at (x, y) of a rendering.
int alphaAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)); }

// Checks single pixels of render() without a window, first for strokes that add up, then for the
// mask.
TEST(StatisticBodyWidgetTest, FaintStrokesAddUpAndTheFigureMasksThem) {
    StatisticBodyWidget w;
    w.setStrokeColor(QColor::fromRgbF(1, 0, 0, 0.01));
    const QVariantMap dot{{u"x"_qs, 0.5}, {u"y"_qs, 0.5}};
    // One tap: a round dot 18 wide.
    w.setPoints({dot});
    QImage one = w.render(QSize(100, 100));
    // An alpha of 0.01 is 2.55 of 255, so the stored byte may be 2 or 3.
    EXPECT_GE(alphaAt(one, 50, 50), 2);
    EXPECT_LE(alphaAt(one, 50, 50), 3);
    // The dot's radius is 9 around (50, 50): 7 below the centre is inside, 11 below is outside.
    EXPECT_GT(alphaAt(one, 50, 57), 0);
    EXPECT_EQ(alphaAt(one, 50, 61), 0);
    // Ten taps on the same place: darker.
    QVariantList many;
    // The gap after each dot keeps it a stroke of its own; without it the points would be joined
    // as lines. Ten layers of 2 to 3 give an alpha of at least 20.
    for (int i = 0; i < 10; ++i) many << dot << QVariant();
    w.setPoints(many);
    EXPECT_GE(alphaAt(w.render(QSize(100, 100)), 50, 50), 20);

    // A stroke across the figure's edge shows only inside: a figure opaque on its left half.
    QTemporaryDir dir;
    QImage figure(100, 100, QImage::Format_ARGB32);
    figure.fill(Qt::transparent);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x) figure.setPixel(x, y, qRgba(0, 0, 0, 255));
    // PNG keeps the alpha channel, which the mask is made of.
    const QString path = dir.filePath(u"figure.png"_qs);
    ASSERT_TRUE(figure.save(path));
    // Opaque strokes, so that a low alpha further down can only come from the mask.
    w.setStrokeColor(QColor(255, 0, 0, 255));
    // At a size of 100 the line runs from x = 20 to x = 80 at y = 50, across the figure's edge at
    // 50.
    w.setPoints({QVariantMap{{u"x"_qs, 0.2}, {u"y"_qs, 0.5}}, QVariantMap{{u"x"_qs, 0.8}, {u"y"_qs, 0.5}}});
    // Shows that the line reaches x = 70 without a figure; otherwise the 0 after masking would
    // prove nothing.
    EXPECT_GT(alphaAt(w.render(QSize(100, 100)), 70, 50), 0);
    w.setFigure(path);
    const QImage masked = w.render(QSize(100, 100));
    // x = 30 lies on the opaque half and keeps its stroke, x = 70 on the transparent half and
    // loses it completely.
    EXPECT_GT(alphaAt(masked, 30, 50), 200);
    EXPECT_EQ(alphaAt(masked, 70, 50), 0);
}

}  // namespace
}  // namespace halvex
