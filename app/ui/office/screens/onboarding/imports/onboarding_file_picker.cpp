/*
 * Turns the extensions into a dialog filter, awaits the chosen path and reads that file up to a
 * cap.
 */
#include "ui/office/screens/onboarding/imports/onboarding_file_picker.h"

#include "ui/shared/views/open_file_dialog.h"

#include <QFile>
#include <QFileInfo>

namespace halvex {

OnboardingPickedFile readOnboardingFile(const QString& path, qsizetype maxBytes) {
    OnboardingPickedFile file{.name = QFileInfo(path).fileName()};
    QFile f(path);
    // A failed open leaves bytes unset, while an empty file gives an array of size 0.
    if (f.open(QIODevice::ReadOnly)) file.bytes = f.read(maxBytes + 1);
    return file;
}

QCoro::Task<std::optional<OnboardingPickedFile>> pickOnboardingFile(QString filterName, QStringList extensions,
                                                                    qsizetype maxBytes) {
    QStringList patterns;
    // csv gives *.csv and *.CSV, so upper-case names pass a case-sensitive filter.
    for (const QString& e : extensions) patterns << u"*."_qs + e.toLower() << u"*."_qs + e.toUpper();
    const std::optional<QString> path =
        co_await pickLocalFile(u"Datei auswählen"_qs, filterName + u" ("_qs + patterns.join(u' ') + u')');
    if (!path) co_return std::nullopt;
    co_return readOnboardingFile(*path, maxBytes);
}

}  // namespace halvex
