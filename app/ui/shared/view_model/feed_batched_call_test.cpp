#include "ui/shared/view_model/feed_batched_call.h"

#include "test_support/counter_view_model.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace halvex;

namespace {

using test::CounterViewModel;

// A rebuild asked for by feeds and edits: how often it ran, and what it saw each time.
struct Rebuilds {
    CounterViewModel vm;
    std::vector<int> seen;
    FeedBatchedCall call{&vm, [this] { seen.push_back(vm.state().count); }};
    void ask() { call.request(&vm); }
};

}  // namespace

// Feeds of one event-loop pass rebuild once, after the pass, from their last value; anything else (an
// edit, a focus request's state change) rebuilds at once, also while a batched rebuild waits, which is
// then dropped. Callbacks nest when a feed writes to a stream another one reads.
TEST(FeedBatchedCall, FeedsOfOnePassRebuildOnceEditsAtOnce) {
    struct Case {
        const char* name;
        std::function<void(Rebuilds&, Stream<int>&, Stream<int>&)> act;
        std::vector<int> atOnce;     // after the acts, before the pass ends
        std::vector<int> afterPass;  // after the pass
    } cases[] = {
        {"an edit", [](Rebuilds& r, Stream<int>&, Stream<int>&) { r.vm.setState({1, {}}), r.ask(); }, {1}, {1}},
        {"three feed values", [](Rebuilds&, Stream<int>& a, Stream<int>&) { a.add(1), a.add(2), a.add(3); }, {}, {3}},
        {"two feeds", [](Rebuilds&, Stream<int>& a, Stream<int>& b) { a.add(1), b.add(20); }, {}, {20}},
        {"an edit after feeds",
         [](Rebuilds& r, Stream<int>& a, Stream<int>&) { a.add(1), a.add(2), r.vm.setState({5, {}}), r.ask(); }, {5}, {5}},
        {"a feed after an edit",
         [](Rebuilds& r, Stream<int>& a, Stream<int>&) { r.vm.setState({5, {}}), r.ask(), a.add(6); }, {5}, {5, 6}},
        {"a feed writing to another feed", [](Rebuilds&, Stream<int>& a, Stream<int>&) { a.add(-7); }, {}, {7}},
    };
    for (const Case& c : cases) {
        Rebuilds r;
        Stream<int> a, b;
        bool nestedSawFeed = false;
        r.vm.listenTo(a, [&](int v) {
            if (v < 0) {
                b.add(-v);
                nestedSawFeed = r.vm.inFeed();
                return;
            }
            r.vm.setState({v, {}});
            r.ask();
        });
        r.vm.listenTo(b, [&](int v) {
            r.vm.setState({v, {}});
            r.ask();
        });
        EXPECT_FALSE(r.vm.inFeed()) << c.name;
        c.act(r, a, b);
        EXPECT_FALSE(r.vm.inFeed()) << c.name;
        EXPECT_EQ(r.seen, c.atOnce) << c.name;
        QCoreApplication::processEvents();
        EXPECT_EQ(r.seen, c.afterPass) << c.name;
        EXPECT_FALSE(r.call.pending()) << c.name;
        if (QByteArray(c.name).contains("another")) EXPECT_TRUE(nestedSawFeed);
    }
}

// A batched rebuild whose owner went before the pass ended does not run.
TEST(FeedBatchedCall, ARebuildWaitingForAGoneOwnerIsDropped) {
    int runs = 0;
    Stream<int> a;
    {
        CounterViewModel vm;
        FeedBatchedCall call(&vm, [&] { ++runs; });
        vm.listenTo(a, [&](int) { call.request(&vm); });
        a.add(1);
        EXPECT_TRUE(call.pending());
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}
