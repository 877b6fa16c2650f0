/*
 * Shows the open dialog for one PDF and reads the chosen file whole. A file that cannot be opened
 * or is empty keeps its name but gets no bytes, unlike a cancelled dialog, which gives nullopt.
 */
#include "ui/office/screens/office/documents/pdf_file_picker.h"

#include "ui/shared/views/open_file_dialog.h"

#include <QFile>
#include <QFileInfo>

namespace halvex {

QCoro::Task<std::optional<PickedDocumentFile>> pickPdfFile() {
    const std::optional<QString> path = co_await pickLocalFile(u"PDF auswählen"_qs, u"PDF (*.pdf *.PDF)"_qs);
    if (!path) co_return std::nullopt;
    PickedDocumentFile file{.fileName = QFileInfo(*path).fileName()};
    QFile f(*path);
    if (f.open(QIODevice::ReadOnly)) {
        QByteArray bytes = f.readAll();
        if (!bytes.isEmpty()) file.bytes = std::move(bytes);
    }
    co_return file;
}

}  // namespace halvex
