#pragma once

#include <QObject>

#include <functional>

namespace halvex {

class StateViewModelBase;

// A rebuild that runs at once, except while the view model is in one of its feed callbacks: then it runs
// once at the end of the event-loop pass, however often the feeds of that pass asked for it. User edits
// and focus requests thus find the view rebuilt when they return; feeds that arrive together rebuild once.
class FeedBatchedCall {
public:
    FeedBatchedCall(QObject* owner, std::function<void()> call) : m_owner(owner), m_call(std::move(call)) {}
    FeedBatchedCall(const FeedBatchedCall&) = delete;
    FeedBatchedCall& operator=(const FeedBatchedCall&) = delete;

    void request(const StateViewModelBase* vm);
    // The call ran by other means: the pending run is dropped.
    void ran() { m_pending = false; }
    bool pending() const { return m_pending; }

private:
    QObject* m_owner;
    std::function<void()> m_call;
    bool m_pending = false;
};

}  // namespace halvex
