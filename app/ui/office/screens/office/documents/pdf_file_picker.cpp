#include "ui/office/screens/office/documents/pdf_file_picker.h"

#include "ui/shared/views/dialog_host.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace halvex {

QCoro::Task<std::optional<PickedDocumentFile>> pickPdfFile() {
    const DialogResult result = co_await DialogHost::shared().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/office/documents/PdfFileDialog.qml"_qs, {}, {.barrierDismissible = false});
    const QString path = result ? QUrl(result->toString()).toLocalFile() : QString();
    if (path.isEmpty()) co_return std::nullopt;
    PickedDocumentFile file{.fileName = QFileInfo(path).fileName()};
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
        QByteArray bytes = f.readAll();
        if (!bytes.isEmpty()) file.bytes = std::move(bytes);
    }
    co_return file;
}

}  // namespace halvex
