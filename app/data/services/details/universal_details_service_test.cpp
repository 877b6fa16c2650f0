/*
 * Exercises the pipeline behind observeList and observeSingle: combining the latest inputs,
 * throttling, running the combiner in sequence and dropping failures. Two clocks are at work.
 * Windows run on a manual timer source that moves only through advance(), whereas database answers
 * and coroutines need the real event loop, which spinUntil and spinFor turn. A typical test
 * therefore feeds the inputs, advances the manual clock to close the window, then spins until the
 * result arrives.
 */
#include "data/services/details/universal_details_service.h"

#include "data/database/daos/room_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_crash_reporter.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace halvex;
using namespace std::chrono_literals;

namespace {

// The name of this type appears in the expected log lines and in the report's detailType tag, so
// renaming it breaks those checks.
struct RoomLabel {
    QString text;
    friend bool operator==(const RoomLabel&, const RoomLabel&) = default;
};

// Keeps combineDebounce as it was before the test.
struct DebounceGuard {
    UniversalDetailsService::Duration saved = UniversalDetailsService::combineDebounce();
    // The debounce is process-wide, so without this a test that sets 2 s would slow lists in the
    // tests that follow it in the same process.
    ~DebounceGuard() { UniversalDetailsService::setCombineDebounce(saved); }
};

Room room(qint64 id, QString name) { return Room{.id = id, .name = std::move(name), .officeId = 2}; }
Therapist therapist(qint64 id, QString first) {
    Therapist t;
    t.id = id;
    t.firstName = std::move(first);
    t.lastName = u"T"_qs;
    t.officeId = 2;
    return t;
}

// Listens from construction until destruction. The callback captures this, so a recorder must stay
// where it was built and must not be copied or moved.
template <typename T>
struct Recorder {
    std::vector<std::pair<T, qint64>> values;  // value and manual time of arrival
    // Declared after values, so that the list exists before the first delivery and the
    // subscription ends before the list is destroyed.
    Subscription sub;
    Recorder(const Stream<T>& s, const ManualTimerSource& timers)
        : sub(s.listen([this, &timers](const T& v) { values.emplace_back(v, timers.monotonicMs()); })) {}
};

class UniversalDetailsServiceTest : public ::testing::Test {
protected:
    test::DatabaseFixture f;
    ManualTimerSource timers;
    test::RecordingCrashReporter reporter;
    // Keeps pointers to the reporter and the timers, which are therefore declared before it.
    UniversalDetailsService details{reporter, timers};
    DebounceGuard guard;

    // Waits until the throttle holds a pending value (its window timer runs).
    void waitForWindow() {
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs
        // on. The count of exactly one assumes a single pipeline with an open window.
        ASSERT_TRUE(test::spinUntil([&] { return timers.activeTimers() == 1; }));
    }
};

// Rooms joined with the number of therapists.
auto roomsWithTherapistCount(int* calls = nullptr) {
    // Each label mixes both inputs, such as "Raum 1/1" for one therapist, so a stale value on
    // either side shows in the text. The optional counter also counts runs whose result never
    // reaches a listener.
    return [calls](const std::vector<Room>& rooms,
                   const std::vector<Therapist>& therapists) -> QCoro::Task<std::vector<RoomLabel>> {
        if (calls) ++*calls;
        std::vector<RoomLabel> out;
        for (const auto& r : rooms) out.push_back({r.name + u"/"_qs + QString::number(therapists.size())});
        co_return out;
    };
}

TEST_F(UniversalDetailsServiceTest, ListCombinesTheLatestValuesOfRealTableStreamsOncePerWindow) {
    int calls = 0;
    DebugLogCapture log;
    auto stream = details.observeList(f.db->roomDao().observeAll(), std::tuple{f.db->therapistDao().observeAll()},
                                      roomsWithTherapistCount(&calls));
    Recorder<std::vector<RoomLabel>> rec(stream, timers);
    // Both observing queries answer (empty tables): one window, then the first result.
    waitForWindow();
    // One millisecond short of the default 150 ms window, the result must still be held back; the
    // next step closes the window exactly.
    timers.advance(149ms);
    EXPECT_TRUE(rec.values.empty());
    timers.advance(1ms);
    ASSERT_TRUE(test::spinUntil([&] { return rec.values.size() == 1; }));
    EXPECT_TRUE(rec.values[0].first.empty());
    EXPECT_EQ(rec.values[0].second, 150);
    EXPECT_TRUE(log.contains(u"📦 Combining streams to build list of 'RoomLabel' from primary 'Room'."_qs));
    EXPECT_TRUE(log.contains(u"✅ Successfully combined list of 0 'RoomLabel' items."_qs));

    // A burst of writes to both tables: the re-run queries' results are combined per window, ending
    // with the last state (how many windows the burst spans depends on the database worker).
    test::await(f.db->roomDao().insertOrUpdate(room(1, u"Raum 1"_qs)));
    waitForWindow();
    test::await(f.db->therapistDao().insertOrUpdate(therapist(1, u"Anna"_qs)));
    test::await(f.db->roomDao().insertOrUpdate(room(2, u"Raum 2"_qs)));
    const std::vector<RoomLabel> expected{{u"Raum 1/1"_qs}, {u"Raum 2/1"_qs}};
    // The condition itself moves the manual clock whenever a window is open, so the wait succeeds
    // whether the burst falls into one window or several. Intermediate results may arrive, hence
    // the look at the last one only.
    ASSERT_TRUE(test::spinUntil([&] {
        if (timers.activeTimers() > 0) timers.advance(150ms);
        return rec.values.size() > 1 && rec.values.back().first == expected;
    }));
    // Three writes follow the first result, each making one query run again, which gives 1 + 3 =
    // 4.
    EXPECT_LE(calls, 4);  // the first result and at most one per query answer
    // Real time passes here so that a late query answer could still open a window; none may.
    test::spinFor(30);
    EXPECT_EQ(timers.activeTimers(), 0);
    EXPECT_EQ(rec.values.back().first, expected);
}

TEST_F(UniversalDetailsServiceTest, NothingIsCombinedWhileARelatedStreamHasNotEmitted) {
    Stream<std::vector<Room>> primary;
    // Never emits, so the primary's three values must not even start a window, which the timer
    // count of zero at the end shows.
    Stream<std::vector<Therapist>> silent;
    int calls = 0;
    Recorder<std::vector<RoomLabel>> rec(
        details.observeList(primary, std::tuple{silent}, roomsWithTherapistCount(&calls)), timers);
    for (int i = 0; i < 3; ++i) primary.add({room(i, u"R"_qs)});
    timers.advance(1s);
    test::spinFor(20);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(rec.values.empty());
    EXPECT_EQ(timers.activeTimers(), 0);
}

TEST_F(UniversalDetailsServiceTest, ThreeChangesWithinTheWindowGiveOneCombinationOfTheLast) {
    Stream<std::vector<Room>> primary;
    // A replaying stream hands its last value to a new listener, so it can be filled before the
    // recorder exists. The primary does not replay and gets its values only after the
    // subscription.
    auto related = Stream<std::vector<Therapist>>::replaying();
    related.add({});
    int calls = 0;
    Recorder<std::vector<RoomLabel>> rec(
        details.observeList(primary, std::tuple{related}, roomsWithTherapistCount(&calls)), timers);
    primary.add({room(1, u"A"_qs)});
    timers.advance(40ms);
    primary.add({room(1, u"B"_qs)});
    timers.advance(60ms);
    primary.add({room(1, u"C"_qs)});
    // The changes came at 0, 40 and 100 ms, and this step reaches 150 ms. Later changes replace
    // the pending value but do not restart the window; if they did, it would close only at 250 ms.
    timers.advance(50ms);
    ASSERT_TRUE(test::spinUntil([&] { return rec.values.size() == 1; }));
    EXPECT_EQ(rec.values[0].first, (std::vector<RoomLabel>{{u"C/0"_qs}}));
    EXPECT_EQ(rec.values[0].second, 150);
    EXPECT_EQ(calls, 1);
}

TEST_F(UniversalDetailsServiceTest, ALongerDebounceSlowsListsAndTheDefaultReturnsAfterwards) {
    Stream<std::vector<Room>> primary;
    auto related = Stream<std::vector<Therapist>>::replaying();
    related.add({});
    Recorder<std::vector<RoomLabel>> rec(details.observeList(primary, std::tuple{related}, roomsWithTherapistCount()),
                                         timers);
    // Set after the subscription on purpose: the length is read when a window opens, so an
    // existing stream follows the change.
    UniversalDetailsService::setCombineDebounce(2s);
    for (int i = 0; i < 10; ++i) {
        primary.add({room(1, QString::number(i))});
        timers.advance(300ms);
    }
    test::spinFor(20);
    // Changes every 300 ms for 3 s: the first window closes at 2 s, the next opens with the change at 2.1 s.
    ASSERT_EQ(rec.values.size(), 1u);
    // The seventh step moves the clock from 1800 to 2100 ms, yet the arrival is stamped 2000,
    // because the timer fires at its due time within advance() and this combiner never suspends.
    // The latest value by then is "6", added at 1800 ms.
    EXPECT_EQ(rec.values[0].second, 2000);
    EXPECT_EQ(rec.values[0].first[0].text, u"6/0"_qs);
    // The loop ended at 3000 ms, so this reaches 4099, one short of the end of the window opened
    // at 2100. The pending value is "9", added at 2700 ms.
    timers.advance(1099ms);
    EXPECT_EQ(rec.values.size(), 1u);
    timers.advance(1ms);
    ASSERT_TRUE(test::spinUntil([&] { return rec.values.size() == 2; }));
    EXPECT_EQ(rec.values[1].second, 4100);
    EXPECT_EQ(rec.values[1].first[0].text, u"9/0"_qs);

    UniversalDetailsService::setCombineDebounce(UniversalDetailsService::kDefaultCombineDebounce);
    // No window is open at 4100 ms, so this change opens a new one with the restored length,
    // ending at 4250.
    primary.add({room(1, u"x"_qs)});
    timers.advance(150ms);
    ASSERT_TRUE(test::spinUntil([&] { return rec.values.size() == 3; }));
    EXPECT_EQ(rec.values[2].second, 4250);
}

TEST_F(UniversalDetailsServiceTest, AFailingCombinationIsReportedAndSkippedAndTheStreamGoesOn) {
    struct Case {
        const char* name;
        bool throwing;
        bool failingTask;
    };
    // The cases share the fixture's reporter and manual clock, so the recorded exceptions are
    // cleared for each; streams, recorder and log capture are created anew.
    for (const Case& c : {Case{"the report succeeds", false, false}, Case{"the report throws", true, false},
                          Case{"the report's task fails", false, true}}) {
        SCOPED_TRACE(c.name);
        reporter.exceptions.clear();
        reporter.throwing = c.throwing;
        reporter.failingTask = c.failingTask;
        Stream<std::vector<Room>> primary;
        auto related = Stream<std::vector<Therapist>>::replaying();
        related.add({});
        DebugLogCapture log;
        auto combiner = [](const std::vector<Room>& rooms,
                           const std::vector<Therapist>&) -> QCoro::Task<std::vector<RoomLabel>> {
            // Thrown inside a coroutine, the exception is stored in the task and surfaces at the
            // pipeline's co_await, where it is caught.
            if (rooms.at(0).name == u"kaputt") throw std::runtime_error("Kein Raum");
            co_return std::vector<RoomLabel>{{rooms[0].name}};
        };
        Recorder<std::vector<RoomLabel>> rec(details.observeList(primary, std::tuple{related}, combiner), timers);
        primary.add({room(1, u"kaputt"_qs)});
        timers.advance(150ms);
        ASSERT_TRUE(test::spinUntil([&] { return reporter.exceptions.size() == 1; }));
        // Sent through the same subscription as the failing value, which proves that neither the
        // failed combination nor a failing report ended the stream.
        primary.add({room(1, u"gut"_qs)});
        timers.advance(150ms);
        ASSERT_TRUE(test::spinUntil([&] { return rec.values.size() == 1; }));
        EXPECT_EQ(rec.values[0].first, (std::vector<RoomLabel>{{u"gut"_qs}}));
        // Still one after the good value: a successful combination reports nothing.
        ASSERT_EQ(reporter.exceptions.size(), 1u);
        EXPECT_EQ(reporter.exceptions[0].what(), u"Kein Raum"_qs);
        EXPECT_EQ(reporter.exceptions[0].stack, QString());
        EXPECT_EQ(reporter.exceptions[0].scope.tags, (QMap<QString, QString>{{u"detailType"_qs, u"RoomLabel"_qs}}));
        EXPECT_TRUE(log.contains(u"❌ Kombinierer fuer Liste 'RoomLabel' fehlgeschlagen: Kein Raum"_qs));
    }
}

TEST_F(UniversalDetailsServiceTest, CombinationsRunOneAtATimeAndInOrder) {
    Stream<std::vector<Room>> primary;
    auto related = Stream<std::vector<Therapist>>::replaying();
    related.add({});
    int running = 0, maxRunning = 0;
    // Waits 40 ms of real time, while advancing the manual clock takes next to none, so all three
    // windows close during the first run. Combinations running in parallel would push maxRunning
    // above 1.
    auto slow = [&](const std::vector<Room>& rooms,
                    const std::vector<Therapist>&) -> QCoro::Task<std::vector<RoomLabel>> {
        ++running;
        maxRunning = std::max(maxRunning, running);
        QTimer t;
        t.setSingleShot(true);
        t.start(40);
        co_await t;
        --running;
        // Reads rooms after the suspension, although it is only a reference, so the pipeline has
        // to keep the inputs alive until the task is done.
        co_return std::vector<RoomLabel>{{rooms[0].name}};
    };
    Recorder<std::vector<RoomLabel>> rec(details.observeList(primary, std::tuple{related}, slow), timers);
    for (const char* name : {"a", "b", "c"}) {
        primary.add({room(1, QString::fromLatin1(name))});
        timers.advance(150ms);  // each closes a window while the first combination still runs
    }
    ASSERT_TRUE(test::spinUntil([&] { return rec.values.size() == 3; }));
    EXPECT_EQ(maxRunning, 1);
    std::vector<QString> order;
    for (const auto& [v, _] : rec.values) order.push_back(v[0].text);
    EXPECT_EQ(order, (std::vector<QString>{u"a"_qs, u"b"_qs, u"c"_qs}));
}

TEST_F(UniversalDetailsServiceTest, SingleUsesA16MsWindowAndEmitsNone) {
    DebugLogCapture log;
    auto combiner = [](const std::optional<Room>& r,
                       const std::vector<Therapist>& therapists) -> QCoro::Task<std::optional<RoomLabel>> {
        // An empty optional is a valid result and is emitted, unlike the exception below, which
        // yields no value at all.
        if (!r) co_return std::nullopt;
        if (r->name == u"kaputt") throw std::runtime_error("nope");
        co_return RoomLabel{r->name + u"/"_qs + QString::number(therapists.size())};
    };
    // The single stream must keep its fixed 16 ms despite this; if it used the list setting,
    // advancing by 16 ms would deliver nothing.
    UniversalDetailsService::setCombineDebounce(2s);  // lists only
    test::await(f.db->roomDao().insertOrUpdate(room(7, u"Raum 7"_qs)));
    Recorder<std::optional<RoomLabel>> rec(
        details.observeSingle(f.db->roomDao().observeById(7), std::tuple{f.db->therapistDao().observeAll()}, combiner),
        timers);
    waitForWindow();
    test::spinFor(30);  // both queries have answered within the window
    timers.advance(16ms);
    ASSERT_TRUE(test::spinUntil([&] { return rec.values.size() == 1; }));
    EXPECT_EQ(rec.values[0].first, RoomLabel{u"Raum 7/0"_qs});
    EXPECT_EQ(rec.values[0].second, 16);
    EXPECT_TRUE(log.contains(u"✅ Successfully combined single 'RoomLabel' item."_qs));

    // A failing combination is skipped; a deleted record gives none.
    test::await(f.db->roomDao().insertOrUpdate(room(7, u"kaputt"_qs)));
    // Each write is followed by its own window before the next one, otherwise the failing state
    // could be replaced by the deletion and never be combined.
    waitForWindow();
    timers.advance(16ms);
    ASSERT_TRUE(test::spinUntil([&] { return reporter.exceptions.size() == 1; }));
    EXPECT_TRUE(log.contains(u"❌ Kombinierer fuer 'RoomLabel' fehlgeschlagen: nope"_qs));
    test::await(f.db->roomDao().deleteById(7));
    waitForWindow();
    timers.advance(16ms);
    ASSERT_TRUE(test::spinUntil([&] { return rec.values.size() == 2; }));
    // Being the second entry, directly after "Raum 7/0", it also shows that the failed combination
    // left nothing behind.
    EXPECT_EQ(rec.values[1].first, std::nullopt);
    EXPECT_TRUE(log.contains(u"📦 Combining streams to build single item of 'RoomLabel' from primary 'Room'."_qs));
    EXPECT_TRUE(log.contains(u"✅ Successfully combined streams, resulting in a null 'RoomLabel' item."_qs));
}

TEST_F(UniversalDetailsServiceTest, CancellingLetsTheInputsGoAndAnEndedInputFlushesThePendingValue) {
    Stream<std::vector<Room>> primary;
    auto related = Stream<std::vector<Therapist>>::replaying();
    related.add({});
    auto stream = details.observeList(primary, std::tuple{related}, roomsWithTherapistCount());
    {
        // Leaving this block destroys the recorder and with it the subscription, which must travel
        // up the whole pipeline to both inputs.
        Recorder<std::vector<RoomLabel>> rec(stream, timers);
        EXPECT_TRUE(primary.hasListeners());
        EXPECT_TRUE(related.hasListeners());
    }
    EXPECT_FALSE(primary.hasListeners());
    EXPECT_FALSE(related.hasListeners());

    bool ended = false;
    std::vector<std::vector<RoomLabel>> got;
    // The same stream object is listened to a second time, so cancelling the first subscription
    // must not have used it up; the related stream replays its value again.
    auto sub = stream.listen(
        nullptr, [&](const auto& v) { got.push_back(v); }, [&] { ended = true; });
    primary.add({room(1, u"last"_qs)});
    // The manual clock is never advanced in this test, so the pending value can arrive only
    // because the end of the inputs flushes the open window. Both inputs are closed before the end
    // is awaited.
    primary.close();
    related.close();
    ASSERT_TRUE(test::spinUntil([&] { return ended; }));
    EXPECT_EQ(got, (std::vector<std::vector<RoomLabel>>{{{u"last/0"_qs}}}));
}

}  // namespace
