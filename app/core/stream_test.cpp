/*
 * Checks streams and the operators built on them by what their listeners receive: values, errors
 * and the done callback. A test attaches listeners, drives the source by hand through add,
 * addError and close, and compares what was collected. Plain delivery is expected to be complete
 * when add returns, while timers and suspended tasks need the event loop, which the test helpers
 * run. Subscriptions are kept in locals or in a Seen, because dropping one ends its listener. Gate
 * holds a task open until the test releases it, so that the order in which tasks finish is under
 * control.
 */
#include "core/stream.h"
#include "core/ended_stream.h"
#include "core/share_replay.h"
#include "core/stream_ops.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

using namespace halvex;

TEST(StreamTest, BroadcastsUntilSubscriptionEnds) {
    Stream<int> s;
    std::vector<int> a, b;
    auto subA = s.listen([&](const int& v) { a.push_back(v); });
    {
        // subB ends with this block, so b gets 1 but not 2. subA lives on and is ended by hand, so
        // a misses just the 3.
        auto subB = s.listen([&](const int& v) { b.push_back(v); });
        s.add(1);
    }
    s.add(2);
    subA.cancel();
    s.add(3);
    EXPECT_EQ(a, (std::vector<int>{1, 2}));
    EXPECT_EQ(b, (std::vector<int>{1}));
}

TEST(StreamTest, ReplayingHandsLastValueToNewListeners) {
    auto s = Stream<QString>::replaying();
    // Nobody listens yet. Of these two values the stream keeps the later one, which reaches the
    // listener ahead of the live "c".
    s.add(u"a"_qs);
    s.add(u"b"_qs);
    QStringList got;
    auto sub = s.listen([&](const QString& v) { got << v; });
    s.add(u"c"_qs);
    EXPECT_EQ(got, (QStringList{u"b"_qs, u"c"_qs}));
}

TEST(StreamTest, AnEndedStreamIsDoneForEveryListenerAndNeverDelivers) {
    const Stream<int> s = endedStream<int>();
    EXPECT_TRUE(s.isClosed());
    int values = 0, done = 0;
    // The returned subscriptions are dropped at once and no event loop runs here, so done has to
    // be called synchronously for the count to reach 2.
    for (int i = 0; i < 2; ++i) s.listen(nullptr, [&](const int&) { ++values; }, [&] { ++done; });
    s.add(1);
    EXPECT_EQ(values, 0);
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(s.hasListeners());
}

TEST(StreamTest, DropsListenersOfDestroyedContexts) {
    Stream<int> s;
    int calls = 0;
    auto ctx = std::make_unique<QObject>();
    // Two things can end this listener: sub, which stays alive to the end of the test, and ctx,
    // whose destruction alone must be enough.
    auto sub = s.listen(ctx.get(), [&](const int&) { ++calls; });
    s.add(1);
    ctx.reset();
    s.add(2);
    EXPECT_EQ(calls, 1);
}

TEST(StreamTest, LazyHooksAndOperators) {
    Stream<int> s;
    int first = 0, last = 0;
    s.setHooks([&] { ++first; }, [&] { ++last; });
    // Building the chain must not attach it to the source. The first hook runs when mapped gets
    // its listener.
    auto mapped = s.map([](const int& v) { return v * 10; }).distinct();
    EXPECT_EQ(first, 0);
    std::vector<int> got;
    {
        auto sub = mapped.listen([&](const int& v) { got.push_back(v); });
        EXPECT_EQ(first, 1);
        // distinct() compares neighbours, not the whole history: 10, 10, 20, 20, 10 leaves 10, 20,
        // 10.
        for (int v : {1, 1, 2, 2, 1}) s.add(v);
    }
    // Ending the one subscription at the end of the chain has to travel up through distinct and
    // map to the source.
    EXPECT_EQ(last, 1);
    EXPECT_EQ(got, (std::vector<int>{10, 20, 10}));
}

TEST(StreamTest, FirstAwaitsNextValueAndCloseEndsListeners) {
    Stream<int> s;
    bool done = false;
    auto sub = s.listen(
        nullptr, [](const int&) {}, [&] { done = true; });
    // The lambda captures a copy of s. Copies share their listeners, so a value added to the copy
    // reaches the first() waiting on the original.
    QTimer::singleShot(10, [s] { s.add(7); });
    EXPECT_EQ(test::await(s.first()), 7);
    s.close();
    EXPECT_TRUE(done);
    // No value can come from a closed stream, so first() gives an empty optional instead of
    // waiting forever.
    EXPECT_FALSE(test::await(s.first()).has_value());
}

TEST(StreamTest, FirstWaitsPastAnErrorOrThrowsItWhenAsked) {
    Stream<int> s;
    // The error arrives well before the value. By default first() ignores it and keeps waiting for
    // the 3.
    QTimer::singleShot(5, [s] { s.addError({u"kaputt"_qs, {}}); });
    QTimer::singleShot(20, [s] { s.add(3); });
    EXPECT_EQ(test::await(s.first()), 3);

    // This error carries no cause, so a std::runtime_error is thrown in its place.
    QTimer::singleShot(5, [s] { s.addError({u"kaputt"_qs, {}}); });
    EXPECT_THROW(test::await(s.first(FirstError::Throw)), std::runtime_error);
    // The error's own cause is what is thrown.
    QTimer::singleShot(5, [s] { s.addError({u"weg"_qs, std::make_exception_ptr(std::logic_error("cause"))}); });
    EXPECT_THROW(test::await(s.first(FirstError::Throw)), std::logic_error);
    QTimer::singleShot(5, [s] { s.add(5); });
    EXPECT_EQ(test::await(s.first(FirstError::Throw)), 5);
    s.close();
    EXPECT_FALSE(test::await(s.first(FirstError::Throw)).has_value());
}

TEST(StreamTest, DebounceEmitsTheLastValueAfterAQuietPeriod) {
    Stream<int> s;
    std::vector<int> got;
    auto sub = s.debounce(60).listen([&](const int& v) { got.push_back(v); });
    // The three values come without a pause, so each one replaces the pending one and the 3 is
    // left.
    for (int v : {1, 2, 3}) s.add(v);
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(test::spinUntil([&] { return !got.empty(); }));
    s.add(4);
    test::spinFor(20);
    // About 20 ms after the 4 and so within its 60 ms wait: the 5 replaces it and starts the wait
    // again.
    s.add(5);
    ASSERT_TRUE(test::spinUntil([&] { return got.size() == 2; }));
    // Two more quiet periods, long enough for a wrongly kept 4 to show up in got.
    test::spinFor(120);
    EXPECT_EQ(got, (std::vector<int>{3, 5}));
    // A pending value is emitted when the source closes.
    bool done = false;
    // Ten seconds will not pass during the test, so on this listener the 6 can only come from
    // close().
    auto sub2 = s.debounce(10000).listen(
        nullptr, [&](const int& v) { got.push_back(v); }, [&] { done = true; });
    s.add(6);
    s.close();
    EXPECT_TRUE(done);
    EXPECT_EQ(got.back(), 6);
}

TEST(StreamTest, CombineLatestStartsOnceBothHaveAValue) {
    // a replays and b does not: the 1 added before anyone listens still becomes half of the first
    // pair.
    auto a = Stream<int>::replaying();
    Stream<QString> b;
    a.add(1);
    std::vector<std::pair<int, QString>> got;
    bool done = false;
    auto sub = combineLatestAll(a, b).listen(
        nullptr, [&](const std::tuple<int, QString>& v) { got.emplace_back(std::get<0>(v), std::get<1>(v)); }, [&] { done = true; });
    EXPECT_TRUE(got.empty());
    b.add(u"x"_qs);
    a.add(2);
    b.add(u"y"_qs);
    EXPECT_EQ(got, (std::vector<std::pair<int, QString>>{{1, u"x"_qs}, {2, u"x"_qs}, {2, u"y"_qs}}));
    // One closed input is not the end, since b could still produce new pairs with the last value
    // of a.
    a.close();
    EXPECT_FALSE(done);
    b.close();
    EXPECT_TRUE(done);
}

namespace {

// A task that finishes when the test says so.
struct Gate {
    // Replaying, so a gate opened before its task starts to wait lets the task through as well.
    Stream<int> opened = Stream<int>::replaying();
    QCoro::Task<QString> wait(QString v) {
        co_await opened.first();
        co_return v;
    }
};

QCoro::Task<QString> failing(QString) {
    throw std::runtime_error("lookup failed");
    // Never reached, but the keyword makes the function a coroutine. Without it the exception
    // would leave the call itself instead of ending up in the returned task.
    co_return QString();
}

}  // namespace

TEST(StreamTest, SwitchMapEmitsOnlyTheResultOfTheLatestValue) {
    Stream<QString> s;
    std::map<QString, std::shared_ptr<Gate>> gates;
    auto results = switchMap(s, [&](const QString& v) {
        auto g = std::make_shared<Gate>();
        gates[v] = g;
        // g and v are passed as parameters, which are copied into the coroutine frame. Captures
        // would live in the lambda object, a temporary that is gone while the task is still
        // suspended.
        return [](std::shared_ptr<Gate> g, QString v) -> QCoro::Task<QString> { co_return co_await g->wait(v); }(g, v);
    });
    QStringList got;
    bool done = false;
    auto sub = results.listen(
        nullptr, [&](const QString& v) { got << v; }, [&] { done = true; });
    s.add(u"alt"_qs);
    s.add(u"neu"_qs);
    gates[u"neu"_qs]->opened.add(1);
    ASSERT_TRUE(test::spinUntil([&] { return !got.isEmpty(); }));
    // The older task ends later; its result is dropped.
    gates[u"alt"_qs]->opened.add(1);
    // Gives the older result time to arrive, since a missing value can only be seen by waiting.
    test::spinFor(30);
    EXPECT_EQ(got, QStringList{u"neu"_qs});
    // The stream closes after the source closed and the latest task ended.
    s.add(u"letzt"_qs);
    s.close();
    EXPECT_FALSE(done);
    gates[u"letzt"_qs]->opened.add(1);
    ASSERT_TRUE(test::spinUntil([&] { return done; }));
    EXPECT_EQ(got, (QStringList{u"neu"_qs, u"letzt"_qs}));

    // A failing task emits nothing and the stream goes on.
    Stream<QString> t;
    QStringList got2;
    auto sub2 = switchMap(t, [](const QString& v) {
                    return v == u"x" ? failing(v) : [](QString v) -> QCoro::Task<QString> { co_return v; }(v);
                }).listen([&](const QString& v) { got2 << v; });
    t.add(u"x"_qs);
    t.add(u"y"_qs);
    // Neither task suspends, so the result is there as soon as add returns.
    EXPECT_EQ(got2, QStringList{u"y"_qs});
}

namespace {

// What one listener saw: values and errors in the order they came.
struct Seen {
    QStringList events;
    // Declared after events and so destroyed before it: the listener ends while the list it writes
    // to still exists.
    Subscription sub;
    template <typename T>
    void listen(const Stream<T>& s) {
        // The callbacks capture this, so a Seen must stay where it is while it listens. The empty
        // braces leave out the done callback.
        sub = s.listen(
            nullptr, [this](const T& v) { events << QString::number(v); }, {},
            [this](const StreamError& e) { events << u"error "_qs + e.message; });
    }
};

}  // namespace

TEST(StreamErrorTest, ErrorsReachOnlyTheListenersThatHandleThemAndTheStreamGoesOn) {
    Stream<int> s;
    std::vector<int> plain;
    // Has no error callback: the error passes it by and does not end its subscription.
    auto plainSub = s.listen([&](const int& v) { plain.push_back(v); });
    Seen handled;
    handled.listen(s);
    s.add(1);
    s.addError({u"gelesen"_qs, {}});
    s.add(2);
    EXPECT_EQ(plain, (std::vector<int>{1, 2}));
    EXPECT_EQ(handled.events, (QStringList{u"1"_qs, u"error gelesen"_qs, u"2"_qs}));

    // A replaying stream hands a new listener its last value and then the error no value has followed.
    auto r = Stream<int>::replaying();
    r.add(1);
    r.addError({u"kaputt"_qs, {}});
    Seen late;
    late.listen(r);
    EXPECT_EQ(late.events, (QStringList{u"1"_qs, u"error kaputt"_qs}));
    // A new value replaces the 1 and clears the kept error, so the next listener sees nothing but
    // the 2.
    r.add(2);
    Seen later;
    later.listen(r);
    EXPECT_EQ(later.events, QStringList{u"2"_qs});
}

TEST(StreamErrorTest, OperatorsPassErrorsOnAndKeepListening) {
    struct Case {
        const char* name;
        std::function<Stream<int>(Stream<int>)> apply;
    };
    // Each operator is set up so that a 1 goes in and a 1 comes out, which lets one set of
    // expectations serve all cases.
    const std::vector<Case> cases = {
        {"map", [](Stream<int> s) { return s.map([](const int& v) { return v; }); }},
        {"distinct", [](Stream<int> s) { return s.distinct(); }},
        {"debounce", [](Stream<int> s) { return s.debounce(1); }},
        {"switchMap",
         [](Stream<int> s) { return switchMap(s, [](const int& v) -> QCoro::Task<int> { co_return v; }); }},
        {"shareReplay", [](Stream<int> s) { return shareReplay(s); }},
        {"combineLatest",
         [](Stream<int> s) {
             // The second input needs a value from the start, or no pair would ever form. The map
             // below takes the first half back out.
             auto other = Stream<int>::replaying();
             other.add(0);
             return combineLatestAll(s, other).map([](const std::tuple<int, int>& t) { return std::get<0>(t); });
         }},
        {"throttle",
         [](Stream<int> s) {
             return throttleTrailing<int>(
                 s, [] { return TimerSource::Duration(1); }, TimerSource::system());
         }},
        {"asyncMapSequential",
         [](Stream<int> s) { return asyncMapSequential(s, [](const int& v) -> QCoro::Task<int> { co_return v; }); }},
        {"filterMap", [](Stream<int> s) { return filterMap(s, [](const int& v) { return std::optional<int>(v); }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stream<int> source;
        Seen seen;
        // The derived stream is a temporary. From here on the subscription held in seen has to
        // keep the chain working.
        seen.listen(c.apply(source));
        source.add(1);
        ASSERT_TRUE(test::spinUntil([&] { return seen.events == QStringList{u"1"_qs}; }));
        source.addError({u"weg"_qs, {}});
        // Checked without running the event loop: errors must pass straight through, even where
        // values wait for a timer.
        EXPECT_EQ(seen.events, (QStringList{u"1"_qs, u"error weg"_qs}));
        // The value after the error still arrives, also when it equals the one before.
        source.add(1);
        EXPECT_TRUE(test::spinUntil([&] { return seen.events.size() == 3; }));
        EXPECT_EQ(seen.events.value(2), u"1"_qs);
    }
}

TEST(StreamErrorTest, CombineLatestReportsOneFailureUntilItsInputsRecover) {
    auto a = Stream<int>::replaying();
    auto b = Stream<int>::replaying();
    Seen seen;
    // Both inputs become digits of one number: a = 1 and b = 2 show up as 12.
    seen.listen(
        combineLatestAll(a, b).map([](const std::tuple<int, int>& t) { return std::get<0>(t) * 10 + std::get<1>(t); }));
    // An input that fails before its first value is told as well.
    a.addError({u"a"_qs, {}});
    a.add(1);
    b.add(2);
    b.addError({u"b"_qs, {}});
    a.addError({u"a"_qs, {}});  // b has not recovered: the same failure
    a.add(3);
    b.addError({u"b"_qs, {}});
    b.add(4);  // all recovered
    a.addError({u"a"_qs, {}});
    // Adding 1 to a emits nothing, as b has no value yet. After b fails, values still come through
    // (32), but further errors stay silent until the 4 ends the failure. The next error is then a
    // new one and is reported.
    EXPECT_EQ(seen.events, (QStringList{u"error a"_qs, u"12"_qs, u"error b"_qs, u"32"_qs, u"34"_qs, u"error a"_qs}));
}
