/*
 * Filters the title in one pass, then cleans its ends, so " ../a/b" becomes " ..-a-b" in the loop
 * and "-a-b.pdf" at the end.
 */
#include "utils/document_file_name.h"

namespace halvex {

QString documentFileName(const QString& title, const QString& extension) {
    QString name;
    name.reserve(title.size());
    for (const QChar c : title) {
        if (c == u'/' || c == u'\\')
            name += u'-';
        else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            continue;
        else
            name += c;
    }
    // Dots and blanks are skipped together because they may alternate: ". .x" becomes "x".
    qsizetype start = 0;
    while (start < name.size() && (name[start] == u'.' || name[start].isSpace())) ++start;
    name = name.mid(start).trimmed();
    if (name.isEmpty()) name = u"Dokument"_qs;
    const QString suffix = extension.isEmpty() ? QString() : u'.' + extension;
    // The comparison ignores case, so "Brief.PDF" does not become "Brief.PDF.pdf".
    if (!suffix.isEmpty() && !name.endsWith(suffix, Qt::CaseInsensitive)) name += suffix;
    return name;
}

}  // namespace halvex
