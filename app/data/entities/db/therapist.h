#pragma once

#include <QString>

#include <optional>

namespace halvex {

// The therapist record (table "therapist").
struct Therapist {
    std::optional<qint64> id;
    std::optional<QString> gender;  // a GenderType name
};

}  // namespace halvex
