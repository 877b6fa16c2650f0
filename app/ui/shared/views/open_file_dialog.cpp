/*
 * Shows the file-open dialog, waits for its answer and turns the returned URL into a local path. A
 * cancelled dialog and a URL that is not a local file both end as none, and only a real path
 * updates the remembered folder.
 */
#include "ui/shared/views/open_file_dialog.h"

#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/file_dialog_folder.h"

#include <QStringList>
#include <QUrl>

namespace halvex {

QCoro::Task<std::optional<QString>> pickLocalFile(QString title, QString nameFilter) {
    const DialogResult result = co_await DialogHost::shared().show(
        u"OpenFileDialog"_qs,
        {{u"title"_qs, title},
         {u"nameFilters"_qs, QStringList{nameFilter}},
         {u"folder"_qs, QUrl::fromLocalFile(fileDialogStartFolder())}},
        {.barrierDismissible = false});
    const QString path = result ? QUrl(result->toString()).toLocalFile() : QString();
    if (path.isEmpty()) co_return std::nullopt;
    rememberFileDialogFolder(path);
    co_return path;
}

}  // namespace halvex
