#pragma once

#include <optional>
#include <utility>

namespace halvex {

// A copyWith argument of a nullable field with three states: not given (keeps the value), given as
// none (`std::nullopt`, clears it) or given as a value (sets it).
template <typename T>
class CopyArg {
public:
    CopyArg() = default;
    CopyArg(std::nullopt_t) : m_given(true) {}
    template <typename U>
    requires std::is_constructible_v<T, U&&> CopyArg(U&& value) : m_given(true), m_value(T(std::forward<U>(value))) {}
    CopyArg(std::optional<T> value) : m_given(true), m_value(std::move(value)) {}

    bool given() const { return m_given; }
    // The field's new value: the given one, or `current` when not given.
    std::optional<T> apply(const std::optional<T>& current) const { return m_given ? m_value : current; }

private:
    bool m_given = false;
    std::optional<T> m_value;
};

// A copyWith argument of a non-nullable field: not given and none both keep the value.
template <typename T>
T keepOr(const std::optional<T>& arg, const T& current) {
    return arg ? *arg : current;
}

}  // namespace halvex
