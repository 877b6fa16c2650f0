/*
 * Turns a save dialog's answer into a local path and writes the bytes there. The first step works
 * on the text alone, the second checks the disk. An empty result means "no usable file" from
 * savedFilePath but success from writeSavedFile.
 */
#include "ui/shared/views/pdf/save_target.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace halvex {

QString savedFilePath(const QString& answer, const QString& extension) {
    const QString text = answer.trimmed();
    if (text.isEmpty()) return {};
    QString path;
    const QUrl url(text);
    if (url.isLocalFile()) {
        path = url.toLocalFile();
    } else if (url.scheme().isEmpty() || text.startsWith(u'/')) {
        path = text;
        // Has to run before cleanPath, which would merge the slashes. "/home/a//tmp/b" has "//" at
        // 7, so mid(8) leaves "/tmp/b".
        const qsizetype joined = path.indexOf(u"//"_qs);
        if (joined >= 0) path = path.mid(joined + 1);
    } else {
        return {};
    }
    path = QDir::cleanPath(path);
    const QFileInfo info(path);
    const QString suffix = extension.isEmpty() ? QString() : u'.' + extension;
    const QString typed = info.fileName().trimmed();
    QString base = typed;
    const bool hasSuffix = !suffix.isEmpty() && base.endsWith(suffix, Qt::CaseInsensitive);
    if (hasSuffix) base.chop(suffix.size());
    QString cleaned = base.trimmed();
    while (cleaned.endsWith(u'.')) cleaned = cleaned.chopped(1).trimmed();
    if (cleaned.isEmpty()) return {};
    // "Befund.PDF" keeps its spelling, "Befund..pdf" becomes "Befund.pdf", and ".pdf" alone was
    // already refused as empty.
    return QDir(info.path()).filePath(hasSuffix && cleaned == base ? typed : cleaned + suffix);
}

QString writeSavedFile(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    const QString folder = QDir::toNativeSeparators(info.absolutePath());
    if (info.isDir()) return u"„%1“ ist ein Ordner."_qs.arg(QDir::toNativeSeparators(path));
    if (!info.dir().exists()) return u"Den Ordner „%1“ gibt es nicht."_qs.arg(folder);
    if (info.exists() && !info.isWritable()) return u"Die Datei „%1“ ist schreibgeschützt."_qs.arg(info.fileName());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (!QFileInfo(info.absolutePath()).isWritable())
            return u"Im Ordner „%1“ darf nicht geschrieben werden."_qs.arg(folder);
        return u"Die Datei „%1“ konnte nicht angelegt werden (%2)."_qs.arg(info.fileName(), file.errorString());
    }
    // Without a successful commit, QSaveFile discards its temporary file and an existing target
    // keeps its content.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return u"Die Datei „%1“ konnte nicht geschrieben werden (%2)."_qs.arg(info.fileName(), file.errorString());
    return {};
}

}  // namespace halvex
