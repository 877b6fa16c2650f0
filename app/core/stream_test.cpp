#include "core/stream.h"
#include "core/stream_ops.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

using namespace halvex;

TEST(StreamTest, BroadcastsUntilSubscriptionEnds) {
    Stream<int> s;
    std::vector<int> a, b;
    auto subA = s.listen([&](const int& v) { a.push_back(v); });
    {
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
    s.add(u"a"_qs);
    s.add(u"b"_qs);
    QStringList got;
    auto sub = s.listen([&](const QString& v) { got << v; });
    s.add(u"c"_qs);
    EXPECT_EQ(got, (QStringList{u"b"_qs, u"c"_qs}));
}

TEST(StreamTest, DropsListenersOfDestroyedContexts) {
    Stream<int> s;
    int calls = 0;
    auto ctx = std::make_unique<QObject>();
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
    auto mapped = s.map([](const int& v) { return v * 10; }).distinct();
    EXPECT_EQ(first, 0);
    std::vector<int> got;
    {
        auto sub = mapped.listen([&](const int& v) { got.push_back(v); });
        EXPECT_EQ(first, 1);
        for (int v : {1, 1, 2, 2, 1}) s.add(v);
    }
    EXPECT_EQ(last, 1);
    EXPECT_EQ(got, (std::vector<int>{10, 20, 10}));
}

TEST(StreamTest, FirstAwaitsNextValueAndCloseEndsListeners) {
    Stream<int> s;
    bool done = false;
    auto sub = s.listen(
        nullptr, [](const int&) {}, [&] { done = true; });
    QTimer::singleShot(10, [s] { s.add(7); });
    EXPECT_EQ(test::await(s.first()), 7);
    s.close();
    EXPECT_TRUE(done);
    EXPECT_FALSE(test::await(s.first()).has_value());
}

TEST(StreamTest, DebounceEmitsTheLastValueAfterAQuietPeriod) {
    Stream<int> s;
    std::vector<int> got;
    auto sub = s.debounce(60).listen([&](const int& v) { got.push_back(v); });
    for (int v : {1, 2, 3}) s.add(v);
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(test::spinUntil([&] { return !got.empty(); }));
    s.add(4);
    test::spinFor(20);
    s.add(5);
    ASSERT_TRUE(test::spinUntil([&] { return got.size() == 2; }));
    test::spinFor(120);
    EXPECT_EQ(got, (std::vector<int>{3, 5}));
    // A pending value is emitted when the source closes.
    bool done = false;
    auto sub2 = s.debounce(10000).listen(
        nullptr, [&](const int& v) { got.push_back(v); }, [&] { done = true; });
    s.add(6);
    s.close();
    EXPECT_TRUE(done);
    EXPECT_EQ(got.back(), 6);
}

TEST(StreamTest, CombineLatestStartsOnceBothHaveAValue) {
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
    a.close();
    EXPECT_FALSE(done);
    b.close();
    EXPECT_TRUE(done);
}

namespace {

// A task that finishes when the test says so.
struct Gate {
    Stream<int> opened = Stream<int>::replaying();
    QCoro::Task<QString> wait(QString v) {
        co_await opened.first();
        co_return v;
    }
};

QCoro::Task<QString> failing(QString) {
    throw std::runtime_error("lookup failed");
    co_return QString();
}

}  // namespace

TEST(StreamTest, SwitchMapEmitsOnlyTheResultOfTheLatestValue) {
    Stream<QString> s;
    std::map<QString, std::shared_ptr<Gate>> gates;
    auto results = switchMap(s, [&](const QString& v) {
        auto g = std::make_shared<Gate>();
        gates[v] = g;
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
    EXPECT_EQ(got2, QStringList{u"y"_qs});
}
