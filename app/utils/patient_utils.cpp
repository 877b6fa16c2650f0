#include "utils/patient_utils.h"

namespace halvex {

QString normalizeForSearch(const QString& text) {
    QString out = text.toLower();
    out.replace(u'ä', u"ae"_qs).replace(u'ö', u"oe"_qs).replace(u'ü', u"ue"_qs).replace(u'ß', u"ss"_qs);
    return out;
}

}  // namespace halvex
