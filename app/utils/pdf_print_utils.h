#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace halvex {

// At least 8 bytes, with "%PDF-" wholly inside the first 1024 bytes.
bool looksLikePdf(const QByteArray& bytes);
// The bytes when they look like a PDF; otherwise FormatError "Das Dokument ist kein gültiges PDF.".
QByteArray requirePdfBytes(const QByteArray& bytes);
// Prints through the print dialog, or shares when the dialog cannot be opened. False (and nothing shown)
// for bytes that are not a PDF; a failure of sharing reaches the caller.
QCoro::Task<bool> printOrSharePdf(QByteArray bytes, QString documentName);

}  // namespace halvex
