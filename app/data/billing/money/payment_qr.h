#pragma once

#include <QImage>
#include <QString>

namespace halvex {

// The text of the payment QR code on invoices: an EPC SEPA credit transfer ("GiroCode"), version 002,
// UTF-8, eleven lines joined by "\n". An empty payee name reads "Praxis", an empty remittance "Rechnung".
// Within the format's limits: the name cut to 70 characters, the remittance to 140, then the longer of
// the two shortened until the text has at most 331 bytes; a BIC over 11 or an IBAN over 34 characters
// is left out rather than cut.
QString buildSepaPaymentQrPayload(const QString& bic, const QString& iban, const QString& payeeName,
                                  const QString& remittance, double amountEuros);

// The QR code of a text (UTF-8 bytes, error correction level M as the EPC guidelines ask), black modules
// on white with a quiet zone of four modules, `pixelsPerModule` pixels each; a null image when the text
// does not fit into a QR code.
QImage qrCodeImage(const QString& text, int pixelsPerModule = 4);

}  // namespace halvex
