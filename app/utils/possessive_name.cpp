/*
 * Trims the name and appends an s, or just an apostrophe after a final s, ß, x or z in either
 * case.
 */
#include "utils/possessive_name.h"

namespace halvex {

QString possessiveName(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return trimmed;
    const QString last = trimmed.right(1).toLower();
    if (last == u"s" || last == u"ß" || last == u"x" || last == u"z") return trimmed + u'\'';
    return trimmed + u's';
}

}  // namespace halvex
