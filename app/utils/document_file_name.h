#pragma once

#include <QString>

namespace halvex {

// The file name of a document from its title (numbers, names and titles go into it unchecked): path
// separators become "-", control characters are dropped, leading dots and blanks removed; an empty
// result becomes "Dokument". The extension (without dot) is appended unless the name already ends
// with it.
QString documentFileName(const QString& title, const QString& extension = QStringLiteral("pdf"));

}  // namespace halvex
