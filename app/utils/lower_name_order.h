#pragma once

#include <algorithm>
#include <vector>

namespace halvex {

// The records ordered by their names in lower case, compared by UTF-16 code unit (no collation: "Ä"
// after "z"); equal names keep their order.
template <typename T>
std::vector<T> sortedByLowerName(std::vector<T> list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const T& a, const T& b) { return a.name.toLower() < b.name.toLower(); });
    return list;
}

}  // namespace halvex
