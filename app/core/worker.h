#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace halvex {

// Runs f on `pool` and gives its result (or rethrows its exception) on the caller's thread.
template <typename F>
auto runOnPool(QThreadPool* pool, F f) -> QCoro::Task<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    struct Outcome {
        std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value{};
        std::exception_ptr error;
    };
    auto future = QtConcurrent::run(pool, [f = std::move(f)]() mutable -> std::shared_ptr<Outcome> {
        auto out = std::make_shared<Outcome>();
        try {
            if constexpr (std::is_void_v<R>)
                f();
            else
                out->value.emplace(f());
        } catch (...) {
            out->error = std::current_exception();
        }
        return out;
    });
    std::shared_ptr<Outcome> out = co_await future;
    if (out->error) std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<R>) co_return std::move(*out->value);
}

}  // namespace halvex
