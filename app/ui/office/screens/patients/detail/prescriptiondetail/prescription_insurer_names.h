#pragma once

#include <QString>

#include <vector>

namespace halvex {

// The 70 statutory and the 26 private health insurers offered for "Versicherung".
const std::vector<QString>& statutoryInsurerNames();
const std::vector<QString>& privateInsurerNames();

}  // namespace halvex
