#pragma once

#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <string_view>

namespace halvex {

// The shape of a page answer: whether it is an array, the number of its elements, and the integer
// "id" of its last element when that element is an object with one.
struct PageShape {
    bool array = false;
    std::size_t count = 0;
    std::optional<qint64> lastId;
};

// Reads the shape of `text` in one pass without building any value; none when `text` is not JSON
// (the same texts the JSON decoding refuses, nesting limits aside).
std::optional<PageShape> scanPage(std::string_view text);

}  // namespace halvex
