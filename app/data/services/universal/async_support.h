#pragma once

#include "core/worker.h"

#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace halvex {

// A request that did not answer within its time limit.
class TimeoutError : public std::runtime_error {
public:
    explicit TimeoutError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

namespace detail {

template <typename T>
struct TimedOutcome {
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
    std::exception_ptr error;
    bool done = false;
    std::coroutine_handle<> waiter;

    void wake() {
        if (auto h = std::exchange(waiter, {})) h.resume();
    }
};

template <typename T>
QCoro::Task<void> runTimed(QCoro::Task<T> task, std::shared_ptr<TimedOutcome<T>> out) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            out->value.emplace(co_await std::move(task));
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    out->wake();
}

}  // namespace detail

// Awaits `task` for at most `timeoutMs`; after that throws TimeoutError and leaves the task to finish
// on its own (its result is dropped).
template <typename T>
QCoro::Task<T> withTimeout(QCoro::Task<T> task, int timeoutMs) {
    auto out = std::make_shared<detail::TimedOutcome<T>>();
    detail::runTimed<T>(std::move(task), out);
    if (!out->done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [out] { out->wake(); });
        struct Wait {
            std::shared_ptr<detail::TimedOutcome<T>> out;
            QTimer* timer;
            int ms;
            bool await_ready() const noexcept { return out->done; }
            void await_suspend(std::coroutine_handle<> h) {
                out->waiter = h;
                timer->start(ms);
            }
            void await_resume() const noexcept {}
        };
        co_await Wait{out, &timer, timeoutMs};
        timer.stop();
        if (!out->done) {
            out->waiter = {};
            throw TimeoutError(u"timed out after "_qs + QString::number(timeoutMs) + u" ms"_qs);
        }
    }
    if (out->error) std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<T>) co_return std::move(*out->value);
}

// Runs f on the shared worker pool and gives its result (or rethrows its exception) on the caller's
// thread. For CPU work on data the caller hands over (decoding rows); f must not touch the caller's objects.
template <typename F>
auto onWorker(F f) -> QCoro::Task<std::invoke_result_t<F>> {
    return runOnPool(QThreadPool::globalInstance(), std::move(f));
}

}  // namespace halvex
