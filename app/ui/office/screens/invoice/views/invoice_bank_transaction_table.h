#pragma once

#include <QString>

namespace halvex {

// The IBAN as the bank receipts table shows it: characters 5 to 8 replaced by "****", the length kept;
// a text shorter than 8 characters unchanged (so "-" stays "-").
QString maskIban(const QString& iban);

}  // namespace halvex
