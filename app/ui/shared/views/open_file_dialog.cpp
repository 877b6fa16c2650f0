#include "ui/shared/views/open_file_dialog.h"

#include "ui/shared/views/dialog_host.h"

#include <QStringList>
#include <QUrl>

namespace halvex {

QCoro::Task<std::optional<QString>> pickLocalFile(QString title, QString nameFilter) {
    const DialogResult result = co_await DialogHost::shared().show(
        u"OpenFileDialog"_qs, {{u"title"_qs, title}, {u"nameFilters"_qs, QStringList{nameFilter}}},
        {.barrierDismissible = false});
    const QString path = result ? QUrl(result->toString()).toLocalFile() : QString();
    if (path.isEmpty()) co_return std::nullopt;
    co_return path;
}

}  // namespace halvex
