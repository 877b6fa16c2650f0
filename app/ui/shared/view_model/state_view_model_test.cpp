#include "ui/shared/view_model/state_view_model.h"

#include "data/services/toast/toast_service_impl.h"
#include "test_support/counter_view_model.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using namespace halvex;

namespace {

using test::CounterState;
using test::CounterViewModel;

// A guard that answers as told and counts its questions.
struct TestGuard {
    std::shared_ptr<int> asked = std::make_shared<int>(0);
    std::shared_ptr<bool> answer = std::make_shared<bool>(false);
    DiscardGuard guard() const {
        return [asked = asked, answer = answer]() -> QCoro::Task<bool> {
            ++*asked;
            co_return bool(*answer);
        };
    }
};

struct ClearSlot {
    ~ClearSlot() { UnsavedChangesGuard::setCurrentDiscardGuard(nullptr); }
};

}  // namespace

TEST(StateViewModel, EveryWriteNotifiesTheViewTheHolderSkipsEqualRecords) {
    CounterViewModel vm;
    QSignalSpy notified(&vm, &StateViewModelBase::stateChanged);
    std::vector<int> held;
    auto sub = vm.states().listen([&](const CounterState& s) { held.push_back(s.count); });
    EXPECT_EQ(held, std::vector<int>{0});  // the holder replays the current record

    vm.setState({1, u"a"_qs});
    vm.setState({1, u"a"_qs});  // equal: the view still rebuilds
    vm.setState({2, u"a"_qs});
    EXPECT_EQ(notified.count(), 3);
    EXPECT_EQ(held, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(vm.state().count, 2);
    // QML reads the record as a gadget.
    const QVariant v = vm.property("state");
    ASSERT_TRUE(v.canConvert<CounterState>());
    EXPECT_EQ(v.value<CounterState>().count, 2);
}

TEST(StateViewModel, ListenToEndsOnDispose) {
    CounterViewModel vm;
    Stream<int> a, b;
    std::vector<int> seen;
    vm.listenTo(a, [&](int v) { seen.push_back(v); });
    vm.listenTo(b, [&](int v) { seen.push_back(v * 10); });
    EXPECT_EQ(vm.subscriptionCount(), 2u);
    a.add(1);
    b.add(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 20}));

    QSignalSpy notified(&vm, &StateViewModelBase::stateChanged);
    vm.dispose();
    EXPECT_TRUE(vm.isDisposed());
    EXPECT_EQ(vm.subscriptionCount(), 0u);
    EXPECT_FALSE(a.hasListeners());
    EXPECT_FALSE(b.hasListeners());
    a.add(3);
    b.add(4);
    vm.setState({5, {}});  // no more change notification
    EXPECT_EQ(seen, (std::vector<int>{1, 20}));
    EXPECT_EQ(notified.count(), 0);
    vm.dispose();  // a second dispose changes nothing
}

TEST(StateViewModel, ListenersEndWithTheViewModel) {
    Stream<int> a;
    int calls = 0;
    {
        CounterViewModel vm;
        vm.listenTo(a, [&](int) { ++calls; });
        a.add(1);
    }
    a.add(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(a.hasListeners());
}

TEST(StateViewModel, ToastServiceFromTheRegistryOrGiven) {
    ToastOverlayModel overlay(nullptr);
    ToastServiceImpl own(&overlay, nullptr);
    CounterViewModel given(&own);
    EXPECT_EQ(&given.toast(), &own);

    ToastService::setShared(&own);
    CounterViewModel fromRegistry;
    EXPECT_EQ(&fromRegistry.toast(), &own);
    ToastService::setShared(nullptr);
    CounterViewModel fallback;
    EXPECT_EQ(&fallback.toast(), &ToastService::shared());

    // Toasts of the view model use the attached view as their context.
    QQuickWindow window;
    auto* view = new QQuickItem(window.contentItem());
    given.attachContext(view);
    given.toast().logInfo(given.context(), u"Gespeichert."_qs);
    EXPECT_EQ(overlay.count(), 1);
}

// A failing feed's toast: one for the feeds over one failing source; a failure replayed before the view
// attached itself waits for it, and one never shown is still logged when the view model ends.
TEST(StateViewModel, FeedErrorToastsOncePerFailureAndWaitForTheView) {
    test::RecordingToasts toasts;
    const QString text = u"Laden der Warteliste fehlgeschlagen."_qs;
    auto feed = Stream<int>::replaying();
    feed.addError({u"kaputt"_qs, {}});
    CounterViewModel vm(&toasts);
    vm.listenTo(
        feed, [](int) {}, vm.errorToast(text));
    vm.listenTo(
        feed, [](int) {}, vm.errorToast(text));
    EXPECT_TRUE(toasts.shown.empty());
    QObject view;
    vm.attachContext(&view);
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList{text});
    feed.add(1);
    feed.addError({u"wieder"_qs, {}});
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList(2, text));

    CounterViewModel unseen(&toasts);
    unseen.listenTo(
        feed, [](int) {}, unseen.errorToast(text));
    EXPECT_EQ(toasts.of(u"error"_qs).size(), 2);
    // Disposed before any view showed it: reported, shown nowhere.
    unseen.dispose();
    EXPECT_EQ(toasts.of(u"error"_qs).size(), 2);
    EXPECT_EQ(toasts.reported, QStringList(3, text));
}

TEST(UnsavedChangesGuard, EmptySlotAnswersYes) {
    ClearSlot clear;
    EXPECT_TRUE(test::await(confirmDiscardIfNeeded()));
}

TEST(UnsavedChangesGuard, RegisteredWhenTheViewAttachesAndClearedOnlyByItsOwner) {
    ClearSlot clear;
    QQuickWindow window;
    auto* view = new QQuickItem(window.contentItem());
    TestGuard first, second;

    auto older = std::make_unique<CounterViewModel>();
    older->setDiscardGuard(first.guard());
    EXPECT_FALSE(UnsavedChangesGuard::currentDiscardGuard());  // not before the view attaches
    older->attachContext(view);
    EXPECT_EQ(UnsavedChangesGuard::currentDiscardGuard(), older->discardGuard());
    EXPECT_FALSE(test::await(confirmDiscardIfNeeded()));
    EXPECT_EQ(*first.asked, 1);

    auto newer = std::make_unique<CounterViewModel>();
    newer->setDiscardGuard(second.guard());
    newer->attachContext(view);
    *second.answer = true;

    // The older screen goes away after the newer one registered: the newer guard stays.
    older->dispose();
    EXPECT_EQ(UnsavedChangesGuard::currentDiscardGuard(), newer->discardGuard());
    EXPECT_TRUE(test::await(confirmDiscardIfNeeded()));
    EXPECT_EQ(*second.asked, 1);
    EXPECT_EQ(*first.asked, 1);

    newer.reset();  // destruction disposes
    EXPECT_FALSE(UnsavedChangesGuard::currentDiscardGuard());
    EXPECT_TRUE(test::await(confirmDiscardIfNeeded()));
    EXPECT_EQ(*second.asked, 1);
}
