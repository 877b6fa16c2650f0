#pragma once

#include <QThreadPool>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace halvex {

namespace detail {

// Runs job on `pool` and resumes the caller on its own thread once it has ended. The job catches what it
// throws: it is the part of runOnPool that does not depend on the function, compiled once.
QCoro::Task<void> runJobOnPool(QThreadPool* pool, std::function<void()> job);

}  // namespace detail

// Runs f on `pool` and gives its result (or rethrows its exception) on the caller's thread.
template <typename F>
auto runOnPool(QThreadPool* pool, F f) -> QCoro::Task<std::invoke_result_t<F>> {
    using R = std::invoke_result_t<F>;
    // Shared with the job: a caller that stops waiting leaves it to the job, which may still be running.
    struct Outcome {
        explicit Outcome(F fn) : f(std::move(fn)) {}
        F f;
        std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value{};
        std::exception_ptr error;
    };
    auto out = std::make_shared<Outcome>(std::move(f));
    co_await detail::runJobOnPool(pool, [out] {
        try {
            if constexpr (std::is_void_v<R>)
                out->f();
            else
                out->value.emplace(out->f());
        } catch (...) {
            out->error = std::current_exception();
        }
    });
    if (out->error) std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<R>) co_return std::move(*out->value);
}

}  // namespace halvex
