#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace halvex::onboarding {

// The example address of the sender field's hint and of its validation message.
inline QString exampleSenderAddress() { return QStringLiteral("mail@praxis-mueller.de"); }

// The local parts the sender step offers, in order.
QStringList senderLocalParts();
// The public mail services' domains (22) that cannot be a practice's own domain; lower case.
const QStringList& freeMailDomains();
bool isFreeMailDomain(const QString& domain);
// The part after the last "@" of the trimmed, lower-cased address; none without an "@".
std::optional<QString> mailDomainOf(const QString& address);
// Letters, digits and hyphens in two or more labels (none empty, none starting or ending in "-").
bool isHostName(const QString& domain);
// The practice's own domain: that of the e-mail address unless it is free mail, else the web site's host
// (without scheme, "www." and path); none unless it holds a "." and is no free-mail domain.
std::optional<QString> suggestedSenderDomain(const QString& email, const QString& website);

}  // namespace halvex::onboarding
