/*
 * Works out which domain a practice could send mail from, using string work alone, with no lookup
 * on the network. suggestedSenderDomain takes the address's domain through mailDomainOf, drops it
 * if the free-mail list holds it, and falls back to the web site's host.
 */
#include "ui/office/screens/onboarding/connect/sender_domain_rules.h"

#include <QRegularExpression>

namespace halvex::onboarding {

QStringList senderLocalParts() { return {u"mail"_qs, u"info"_qs, u"praxis"_qs, u"kontakt"_qs}; }

const QStringList& freeMailDomains() {
    static const QStringList domains = {
        u"gmail.com"_qs,   u"googlemail.com"_qs, u"gmx.de"_qs,     u"gmx.net"_qs,     u"gmx.at"_qs,    u"gmx.ch"_qs,
        u"web.de"_qs,      u"outlook.com"_qs,    u"outlook.de"_qs, u"hotmail.com"_qs, u"hotmail.de"_qs, u"live.com"_qs,
        u"live.de"_qs,     u"yahoo.com"_qs,      u"yahoo.de"_qs,   u"t-online.de"_qs, u"icloud.com"_qs, u"me.com"_qs,
        u"freenet.de"_qs,  u"posteo.de"_qs,      u"aol.com"_qs,    u"mailbox.org"_qs,
    };
    return domains;
}

bool isFreeMailDomain(const QString& domain) { return freeMailDomains().contains(domain.trimmed().toLower()); }

std::optional<QString> mailDomainOf(const QString& address) {
    const QString a = address.trimmed().toLower();
    const qsizetype at = a.lastIndexOf(u'@');
    if (at < 0) return std::nullopt;
    // An address ending in "@" gives an empty string here, not nullopt, so callers have to test
    // for both.
    return a.mid(at + 1);
}

bool isHostName(const QString& domain) {
    // Matches lower case only, so the domain has to be lower-cased beforehand.
    static const QRegularExpression host(uR"(^([a-z0-9]([a-z0-9-]*[a-z0-9])?\.)+[a-z0-9]([a-z0-9-]*[a-z0-9])?$)"_qs);
    return host.match(domain).hasMatch();
}

std::optional<QString> suggestedSenderDomain(const QString& email, const QString& website) {
    const std::optional<QString> mail = mailDomainOf(email);
    QString site = website.trimmed().toLower();
    for (const QString scheme : {u"https://"_qs, u"http://"_qs})
        if (site.startsWith(scheme)) {
            site = site.mid(scheme.size());
            break;
        }
    if (site.startsWith(u"www."_qs)) site = site.mid(4);
    site = site.section(u'/', 0, 0);
    const QString candidate = mail && !mail->isEmpty() && !isFreeMailDomain(*mail) ? *mail : site;
    if (!candidate.contains(u'.') || isFreeMailDomain(candidate)) return std::nullopt;
    return candidate;
}

}  // namespace halvex::onboarding
