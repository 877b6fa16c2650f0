#include "core/stream.h"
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
