#pragma once

#include <nlohmann/json.hpp>

#include <concepts>
#include <optional>

namespace halvex {

using Json = nlohmann::ordered_json;

// Every stored record: an id (optional on most records) and its backend row.
template <typename T>
concept BaseEntity = requires(const T& t) {
    {t.id};
    { t.toJson() } -> std::convertible_to<Json>;
};

}  // namespace halvex
