#pragma once

#include <QString>

namespace halvex {

// A value with the text under which a selection control shows it.
template <typename V>
struct LabelValue {
    QString label;
    V value;
};

}  // namespace halvex
