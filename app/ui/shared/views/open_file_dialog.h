#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

// The file-open dialog for one file (OpenFileDialog over the dialog host) with its title and one name
// filter ("PDF (*.pdf *.PDF)"), opened where the last file was picked or saved: the chosen file's local
// path; none when cancelled or without a dialog host.
QCoro::Task<std::optional<QString>> pickLocalFile(QString title, QString nameFilter);

}  // namespace halvex
