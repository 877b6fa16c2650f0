#pragma once

// The comparisons and the one-key sort of the invoice area's lists.
#include "core/timestamp.h"

#include <QString>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace halvex::invoice_sorting {

template <typename T>
int compareValues(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// By UTF-16 code units, case-sensitive.
inline int compareTexts(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive); }

// An entry with a date before one without; two without are equal.
inline int compareDatesUndatedLast(const std::optional<Timestamp>& a, const std::optional<Timestamp>& b) {
    if (a && b) return compareValues(*a, *b);
    if (a) return -1;
    if (b) return 1;
    return 0;
}

// Sorts by one precomputed key per entry: ascending by `compare`, negated in whole when descending;
// equal entries keep their order.
template <typename T, typename Key, typename KeyOf, typename Compare>
std::vector<T> sortedByKey(std::vector<T> list, bool ascending, KeyOf keyOf, Compare compare) {
    std::vector<std::pair<Key, std::size_t>> keys;
    keys.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) keys.emplace_back(keyOf(list[i]), i);
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const int c = compare(a.first, b.first);
        return ascending ? c < 0 : c > 0;
    });
    std::vector<T> out;
    out.reserve(list.size());
    for (const auto& k : keys) out.push_back(std::move(list[k.second]));
    return out;
}

}  // namespace halvex::invoice_sorting
