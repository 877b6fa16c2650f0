#include "ui/office/screens/onboarding/imports/onboarding_file_picker.h"

#include "ui/shared/views/dialog_host.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace halvex {

OnboardingPickedFile readOnboardingFile(const QString& path, qsizetype maxBytes) {
    OnboardingPickedFile file{.name = QFileInfo(path).fileName()};
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) file.bytes = f.read(maxBytes + 1);
    return file;
}

QCoro::Task<std::optional<OnboardingPickedFile>> pickOnboardingFile(QString filterName, QStringList extensions,
                                                                    qsizetype maxBytes) {
    QStringList patterns;
    for (const QString& e : extensions) patterns << u"*."_qs + e.toLower() << u"*."_qs + e.toUpper();
    const DialogResult result = co_await DialogHost::shared().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/onboarding/imports/OnboardingFileDialog.qml"_qs,
        {{u"nameFilters"_qs, QStringList{filterName + u" ("_qs + patterns.join(u' ') + u')'}}},
        {.barrierDismissible = false});
    const QString path = result ? QUrl(result->toString()).toLocalFile() : QString();
    if (path.isEmpty()) co_return std::nullopt;
    co_return readOnboardingFile(path, maxBytes);
}

}  // namespace halvex
