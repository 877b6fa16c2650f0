/*
 * Judges typed field values by pattern and answers with a German message for the user, or with
 * none. The three checks work on a trimmed copy and share no state beyond patterns compiled once.
 */
#include "utils/field_text_check.h"

#include <QRegularExpression>
#include <QUrl>

namespace halvex {

namespace {

const QRegularExpression& emailPattern() {
    static const QRegularExpression re(uR"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"_qs);
    return re;
}

const QRegularExpression& phonePattern() {
    // After the prefix at least six more characters must follow, and blanks, brackets and hyphens
    // count among them. A slash is refused, as in "030/123456".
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

std::optional<QString> postcodeIssue(const QString& value) {
    static const QRegularExpression fiveDigits(u"^[0-9]{5}$"_qs);
    const QString t = value.trimmed();
    if (t.isEmpty() || fiveDigits.match(t).hasMatch()) return std::nullopt;
    return u"Bitte eine gültige Postleitzahl (5 Ziffern) eingeben."_qs;
}

std::optional<QString> webAddressIssue(const QString& value) {
    const QString t = value.trimmed();
    if (t.isEmpty()) return std::nullopt;
    static const QRegularExpression scheme(u"^[A-Za-z][A-Za-z0-9+.-]*:"_qs);
    const QUrl url(scheme.match(t).hasMatch() ? t : u"https://"_qs + t, QUrl::StrictMode);
    // The last label takes letters only, which refuses numeric hosts such as 192.168.0.1.
    static const QRegularExpression host(u"^([a-z0-9äöüß-]+\\.)+[a-z]{2,}$"_qs);
    const bool ok = url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
                    !t.contains(u' ') && host.match(url.host().toLower()).hasMatch();
    if (ok) return std::nullopt;
    return u"Bitte eine gültige Webadresse wie www.praxis.de eingeben."_qs;
}

}  // namespace halvex
