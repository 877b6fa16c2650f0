#pragma once

#include "core/stream.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex::invoice_editor {

template <typename T>
std::optional<T> flatten(std::optional<std::optional<T>> v) {
    return v ? std::move(*v) : std::nullopt;
}

// The live row by id of a feed, none when it is missing or deleted; a failed read is thrown.
template <typename T>
QCoro::Task<std::optional<T>> firstRow(Stream<std::optional<T>> stream) {
    co_return flatten(co_await stream.first(FirstError::Throw));
}

}  // namespace halvex::invoice_editor
