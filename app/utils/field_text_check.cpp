#include "utils/field_text_check.h"

#include <QRegularExpression>

namespace halvex {

namespace {

const QRegularExpression& emailPattern() {
    static const QRegularExpression re(uR"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"_qs);
    return re;
}

const QRegularExpression& phonePattern() {
    static const QRegularExpression re(uR"(^(?:\+?[0-9]{1,3}|0)[0-9 ()-]{6,}$)"_qs);
    return re;
}

}  // namespace

FieldCheck checkFieldText(const QString& value, bool required, bool isEmail, bool isPhone) {
    const QString t = value.trimmed();
    if (t.isEmpty()) return {required ? std::optional<QString>(u"Pflichtfeld"_qs) : std::nullopt, false};
    if (isEmail && !emailPattern().match(t).hasMatch()) return {u"Bitte eine gültige E-Mail-Adresse eingeben."_qs, false};
    if (isPhone && !phonePattern().match(t).hasMatch()) return {u"Bitte eine gültige Telefonnummer eingeben."_qs, false};
    return {std::nullopt, true};
}

}  // namespace halvex
