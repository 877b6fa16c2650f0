/*
 * Covers the pure state (labels and fractions) with a table of cases, and the service by walking
 * through one load from start to finish and into the next. The walk is cumulative: every expected
 * count builds on the calls before it, and the totals at the end tell accepted calls from ignored
 * ones.
 */
#include "data/services/sync_progress/sync_progress_service.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace halvex;

namespace {

// Sets the fields directly, so cases outside 0..total can be built that the service's step would
// clamp away.
SyncProgressState state(int completed, int total, bool rows) {
    SyncProgressState s;
    s.isActive = true;
    s.completed = completed;
    s.total = total;
    s.countsRows = rows;
    return s;
}

TEST(SyncProgressStateTest, CounterLabelAndProgress) {
    struct Case {
        int completed, total;
        bool rows;
        QString label;
        std::optional<double> progress;
    };
    // The label shows the numbers as they are, while the fraction is clamped: 40 of 37 reads "40 /
    // 37" but gives 1.0. Grouping dots appear just in row mode, so 1234 of 5678 tables stays
    // undotted.
    for (const Case& c : {
             Case{0, 1234567, true, u"0 von 1.234.567 Datensätzen"_qs, 0.0},
             Case{999, 1000, true, u"999 von 1.000 Datensätzen"_qs, 0.999},
             Case{5, 37, false, u"5 / 37"_qs, 5.0 / 37.0},
             Case{1234, 5678, false, u"1234 / 5678"_qs, 1234.0 / 5678.0},
             Case{0, 0, false, u"0 / 0"_qs, std::nullopt},
             Case{40, 37, false, u"40 / 37"_qs, 1.0},
             Case{-3, 37, false, u"-3 / 37"_qs, 0.0},
         }) {
        SCOPED_TRACE(c.label.toStdString());
        const auto s = state(c.completed, c.total, c.rows);
        EXPECT_EQ(s.counterLabel(), c.label);
        EXPECT_EQ(s.progress(), c.progress);
        EXPECT_EQ(s.title(), u"Synchronisiere Daten"_qs);
    }
    EXPECT_EQ(groupedNumber(999), u"999"_qs);
    EXPECT_EQ(groupedNumber(1000000), u"1.000.000"_qs);
    EXPECT_EQ(groupedNumber(12345), u"12.345"_qs);
    // The missing fraction reaches QML as an invalid QVariant, not as 0.
    EXPECT_FALSE(SyncProgressState{}.progressValue().isValid());
}

TEST(SyncProgressServiceTest, LoadLifecycleAndCallsInTheWrongStateAreIgnored) {
    SyncProgressService progress;
    QSignalSpy changed(&progress, &SyncProgressService::stateChanged);
    std::vector<SyncProgressState> seen;
    auto sub = progress.observeState().listen([&](const SyncProgressState& s) { seen.push_back(s); });
    // The stream replays, so listening delivers the initial state at once; that one entry puts
    // seen ahead of the signal count.
    ASSERT_EQ(seen.size(), 1u);  // the current state
    EXPECT_EQ(seen[0], SyncProgressState{});

    // Ignored while inactive.
    progress.step();
    progress.switchToRowCounting(u"Daten werden geladen…"_qs, 10);
    progress.finish();
    EXPECT_EQ(changed.count(), 0);

    progress.start(u"Datenmenge wird ermittelt…"_qs, 37);
    // Fields not named keep their defaults, so this also checks that completed is 0 and tables are
    // counted.
    EXPECT_EQ(progress.state(),
              (SyncProgressState{.isActive = true, .total = 37, .message = u"Datenmenge wird ermittelt…"_qs}));
    progress.step(1, u"Praxisdaten"_qs);
    progress.step();
    EXPECT_EQ(progress.state().completed, 2);
    EXPECT_EQ(progress.state().message, u"Praxisdaten"_qs);  // kept when none is given
    progress.switchToRowCounting(u"x"_qs, 0);                // no rows: stays in table mode
    EXPECT_FALSE(progress.state().countsRows);
    // 2 + 100 is cut to the total of 37; the -50 after it would give -13 and is raised to 0.
    progress.step(100);
    EXPECT_EQ(progress.state().completed, 37);  // clamped to the total
    progress.step(-50);
    EXPECT_EQ(progress.state().completed, 0);

    progress.switchToRowCounting(u"Daten werden geladen…"_qs, 1234567);
    // The counter begins at 0 again and the total is now the number of rows, no longer the 37
    // tables.
    EXPECT_EQ(progress.state(),
              (SyncProgressState{
                  .isActive = true, .total = 1234567, .message = u"Daten werden geladen…"_qs, .countsRows = true}));
    progress.step(500);
    EXPECT_EQ(progress.state().counterLabel(), u"500 von 1.234.567 Datensätzen"_qs);
    progress.finish();
    EXPECT_FALSE(progress.state().isActive);
    EXPECT_EQ(progress.state().completed, 500);  // counts and message kept
    EXPECT_EQ(progress.state().message, u"Daten werden geladen…"_qs);
    // Both calls come after finish and must change nothing, nor be counted below.
    progress.step();
    progress.finish();
    EXPECT_EQ(progress.state().completed, 500);

    // A new start begins afresh.
    progress.start(u"Änderungen werden geladen…"_qs, 37);
    EXPECT_EQ(progress.state(),
              (SyncProgressState{.isActive = true, .total = 37, .message = u"Änderungen werden geladen…"_qs}));
    // Nine accepted calls: two starts, four steps up to the clamping ones, one switch, one step by
    // 500 and one finish. The ignored calls, the switch with 0 rows among them, add nothing, and
    // the stream has one entry more for the replayed initial state.
    EXPECT_EQ(changed.count(), 9);
    EXPECT_EQ(seen.size(), 10u);
    EXPECT_EQ(seen.back(), progress.state());
}

}  // namespace
