#pragma once

#include "data/database/converters.h"

#include <QString>
#include <QVariantList>

#include <optional>

namespace halvex {

// The domain of an e-mail address or web address: lower case, after the last "@", without a leading
// "http://" or "https://", before the first "/", without a leading "www."; none unless it holds a ".".
std::optional<QString> extractEmailDomain(const QString& text);
// The practice's own domain: the e-mail field's, else the website field's (the texts as typed).
std::optional<QString> deriveOwnEmailDomain(const QString& email, const QString& website);
// Whether the domain is exactly one of the public free-mail providers' domains.
bool isFreeMailDomain(const QString& domain);
// The DNS records of a connect answer's "dns_records": each map element, in order, with its values
// in their text form (a JSON null reads "null", a missing key is missing); anything but a list gives no record.
QVariantList parseDnsRecords(const Json& value);

}  // namespace halvex
