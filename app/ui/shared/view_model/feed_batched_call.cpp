#include "ui/shared/view_model/feed_batched_call.h"

#include "ui/shared/view_model/state_view_model.h"

#include <utility>

namespace halvex {

void FeedBatchedCall::request(const StateViewModelBase* vm) {
    if (!vm || !vm->inFeed()) {
        m_pending = false;
        m_call();
        return;
    }
    if (std::exchange(m_pending, true)) return;
    // Posted now, it runs after the events already queued in this pass (the other feeds' deliveries).
    QMetaObject::invokeMethod(
        m_owner,
        [this] {
            if (std::exchange(m_pending, false)) m_call();
        },
        Qt::QueuedConnection);
}

}  // namespace halvex
