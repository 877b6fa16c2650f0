#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

// A file picked in the wizard: its name, and its content when it could be read.
struct OnboardingPickedFile {
    QString name;
    std::optional<QByteArray> bytes;
};

// The file-open dialog for one file with one of `extensions` (without dot); none when cancelled or when
// no dialog host exists. At most `maxBytes` + 1 bytes are read, so that a reader with that limit still
// sees the file as too large without the whole of it in memory.
QCoro::Task<std::optional<OnboardingPickedFile>> pickOnboardingFile(QString filterName, QStringList extensions,
                                                                    qsizetype maxBytes);

// Reads the file at `path` as pickOnboardingFile does; no bytes when it cannot be opened.
OnboardingPickedFile readOnboardingFile(const QString& path, qsizetype maxBytes);

}  // namespace halvex
