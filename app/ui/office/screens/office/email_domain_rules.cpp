/*
 * Reduces typed addresses to bare domains, checks a domain against a fixed set, and flattens a
 * JSON list into maps of text. E-mail and website go through the same extraction, so either field
 * may hold either form.
 */
#include "ui/office/screens/office/email_domain_rules.h"

#include <QSet>
#include <QVariantMap>

namespace halvex {

std::optional<QString> extractEmailDomain(const QString& text) {
    QString t = text.trimmed().toLower();
    if (t.isEmpty()) return std::nullopt;
    // A text without "@" stays whole, which lets a web address or a bare domain pass through the
    // same steps.
    if (const qsizetype at = t.lastIndexOf(u'@'); at >= 0) t = t.mid(at + 1);
    if (t.startsWith(u"http://"_qs))
        t = t.mid(7);
    else if (t.startsWith(u"https://"_qs))
        t = t.mid(8);
    if (const qsizetype slash = t.indexOf(u'/'); slash >= 0) t = t.left(slash);
    if (t.startsWith(u"www."_qs)) t = t.mid(4);
    t = t.trimmed();
    if (!t.contains(u'.')) return std::nullopt;
    return t;
}

std::optional<QString> deriveOwnEmailDomain(const QString& email, const QString& website) {
    const std::optional<QString> own = extractEmailDomain(email);
    // An e-mail text without a "." such as "kein-at" yields no domain, so the website decides just
    // as for an empty field.
    if (own && !own->isEmpty()) return own;
    return extractEmailDomain(website);
}

bool isFreeMailDomain(const QString& domain) {
    static const QSet<QString> kFreeMail{
        u"gmail.com"_qs,   u"googlemail.com"_qs, u"web.de"_qs,     u"gmx.de"_qs,     u"gmx.at"_qs,
        u"gmx.ch"_qs,      u"gmx.net"_qs,        u"gmx.com"_qs,    u"t-online.de"_qs, u"outlook.com"_qs,
        u"outlook.de"_qs,  u"hotmail.com"_qs,    u"hotmail.de"_qs, u"live.com"_qs,   u"live.de"_qs,
        u"msn.com"_qs,     u"yahoo.com"_qs,      u"yahoo.de"_qs,   u"icloud.com"_qs, u"me.com"_qs,
        u"mac.com"_qs,     u"aol.com"_qs,        u"mail.com"_qs,   u"freenet.de"_qs, u"arcor.de"_qs,
        u"yandex.com"_qs,  u"proton.me"_qs,      u"protonmail.com"_qs,
    };
    return kFreeMail.contains(domain.toLower());
}

QVariantList parseDnsRecords(const Json& value) {
    QVariantList out;
    if (!value.is_array()) return out;
    for (const Json& element : value) {
        if (!element.is_object()) continue;
        QVariantMap record;
        // dump() would put quotes around a string, so strings are taken directly; a number 10
        // becomes "10".
        for (const auto& [key, v] : element.items())
            record.insert(QString::fromStdString(key), v.is_string() ? QString::fromStdString(v.get<std::string>())
                                                                     : QString::fromStdString(v.dump()));
        out << record;
    }
    return out;
}

}  // namespace halvex
