#include "utils/patient_utils.h"

#include <array>

namespace halvex {

namespace {

// The first code point of a text, upper-cased on its own (a surrogate pair stays whole).
QString firstUpper(const QString& text) {
    if (text.isEmpty()) return {};
    const char32_t c = text.at(0).isHighSurrogate() && text.size() > 1
                           ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                           : char32_t(text.at(0).unicode());
    return QString::fromUcs4(std::array{QChar::toUpper(c)}.data(), 1);
}

}  // namespace

QString normalizeForSearch(const QString& text) {
    QString s = text.toLower();
    s.replace(u'ä', u"ae"_qs).replace(u'ö', u"oe"_qs).replace(u'ü', u"ue"_qs).replace(u'ß', u"ss"_qs);
    return s;
}

QStringList duplicateNameKeys(const Patient& patient) {
    QStringList keys;
    const auto add = [&](const QString& first, const QString& last) {
        const QString key = normalizeForSearch(first.trimmed()) + u'|' + normalizeForSearch(last.trimmed());
        if (!keys.contains(key)) keys << key;
    };
    add(patient.firstName, patient.lastName);
    for (const PreviousName& n : patient.previousNamesList()) add(n.firstName, n.lastName);
    return keys;
}

QString patientInitials(const QString& firstName, const QString& lastName) {
    return firstUpper(firstName) + firstUpper(lastName);
}

}  // namespace halvex
