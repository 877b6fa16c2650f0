#pragma once

#include "channel_frame.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace halvex::host {

// The one worker thread of a device channel: a device serves one call at a time and its calls take seconds,
// so they run here, in order, and are answered on the thread that created the worker (the GUI thread).
class ChannelWorker {
public:
    // `cancel`, when given, is called first when the worker goes: it ends the wait of a running call.
    explicit ChannelWorker(std::function<void()> cancel = {})
        : m_pool(std::make_unique<QThreadPool>()), m_answers(new QObject, [](QObject* o) { o->deleteLater(); }),
          m_cancel(std::move(cancel)) {
        m_pool->setMaxThreadCount(1);
        m_pool->setExpiryTimeout(-1);  // the same thread for every call
    }
    // Waits for the call that runs; its answer still arrives, later ones are not started.
    ~ChannelWorker() {
        m_pool->clear();
        if (m_cancel) m_cancel();
        m_pool->waitForDone();
    }
    ChannelWorker(const ChannelWorker&) = delete;
    ChannelWorker& operator=(const ChannelWorker&) = delete;

    // Runs `work` on the worker and hands its value to `answer` on the answering thread; the worker keeps no
    // reference to the result, so only that thread answers and releases it.
    template <typename Work, typename Answer>
    void run(std::shared_ptr<MethodResult> result, Work work, Answer answer) {
        m_pool->start([answers = m_answers, result = std::move(result), work = std::move(work), answer = std::move(answer)]() mutable {
            auto value = work();
            QMetaObject::invokeMethod(
                answers.get(), [result = std::move(result), value = std::move(value), answer = std::move(answer)] { answer(*result, value); },
                Qt::QueuedConnection);
        });
    }

private:
    std::unique_ptr<QThreadPool> m_pool;
    std::shared_ptr<QObject> m_answers;
    std::function<void()> m_cancel;
};

}  // namespace halvex::host
