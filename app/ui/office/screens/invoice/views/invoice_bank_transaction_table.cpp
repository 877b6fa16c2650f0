/*
 * Masks by position alone: an eight-character text keeps four, then asterisks.
 */
#include "ui/office/screens/invoice/views/invoice_bank_transaction_table.h"

namespace halvex {

QString maskIban(const QString& iban) {
    if (iban.size() < 8) return iban;
    return iban.left(4) + u"****"_qs + iban.mid(8);
}

}  // namespace halvex
