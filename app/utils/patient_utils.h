#pragma once

#include <QString>

namespace halvex {

// The one text folding of searches: lower case, then "ä" → "ae", "ö" → "oe", "ü" → "ue", "ß" → "ss".
// Nothing is trimmed.
QString normalizeForSearch(const QString& text);

}  // namespace halvex
