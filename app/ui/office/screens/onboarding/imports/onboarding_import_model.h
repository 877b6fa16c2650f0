#pragma once

#include "data/services/patient_import/patient_import_service.h"
#include "ui/office/screens/onboarding/imports/onboarding_file_picker.h"
#include "ui/office/screens/onboarding/onboarding_state.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>

namespace halvex {

class OnboardingViewModel;

// The wizard's patient import: a CSV or Excel file read on the device, its columns assigned to patient
// fields (by the backend from the header texts, else by the alias heuristic), a preview, and the patients
// stored at once. Works on the import fields of the wizard's state.
class OnboardingImportModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the wizard")
    Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
    Q_PROPERTY(bool mappingLoading READ mappingLoading NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(int previewCount READ previewCount NOTIFY changed)
    Q_PROPERTY(QString previewHeading READ previewHeading NOTIFY changed)
    Q_PROPERTY(QVariantList previewRows READ previewRows NOTIFY changed)
    Q_PROPERTY(QString previewMoreLine READ previewMoreLine NOTIFY changed)
    Q_PROPERTY(int importCount READ importCount NOTIFY changed)
    Q_PROPERTY(QString importButtonLabel READ importButtonLabel NOTIFY changed)
    Q_PROPERTY(QString finishedTitle READ finishedTitle NOTIFY changed)
    Q_PROPERTY(QString finishedSkippedLine READ finishedSkippedLine NOTIFY changed)
    Q_PROPERTY(QString finishedExistingLine READ finishedExistingLine NOTIFY changed)
    // What the preview leaves out or changes beyond the rows without a name, and what the import did.
    Q_PROPERTY(QStringList previewNotes READ previewNotes NOTIFY changed)
    Q_PROPERTY(QStringList finishedNotes READ finishedNotes NOTIFY changed)

public:
    static constexpr int kPreviewRows = 5;
    // Notices of single cells listed by name; the rest are counted.
    static constexpr int kListedNotices = 5;

    struct Dependencies {
        std::function<QCoro::Task<std::optional<OnboardingPickedFile>>()> pickFile;
        // The backend's header mapping, or none.
        std::function<QCoro::Task<std::optional<PatientImportMapping>>(QStringList headers)> requestMapping;
        // Stores the built patients; a failure is thrown.
        std::function<QCoro::Task<PatientImportResult>(PatientImportBuildResult built)> importPatients;
    };
    static Dependencies registryDependencies();

    OnboardingImportModel(OnboardingViewModel& wizard, Dependencies deps, QObject* parent = nullptr);

    Q_INVOKABLE void pickImportFile() { auto task = pickImportFileTask(); }
    QCoro::Task<void> pickImportFileTask();
    // Reads a picked file (the dialog's part done) and determines its mapping.
    QCoro::Task<void> loadFile(OnboardingPickedFile file);
    QCoro::Task<void> loadMapping(QStringList headers);
    Q_INVOKABLE void runImport() { auto task = runImportTask(); }
    QCoro::Task<void> runImportTask();
    Q_INVOKABLE void resetImportFile();

    // The patients of the current table and mapping; built again only when either changes.
    const PatientImportBuildResult& importPreview() const;

    QString phaseName() const;
    bool mappingLoading() const;
    QString error() const;
    QString description() const;
    int previewCount() const { return int(importPreview().patients.size()); }
    QString previewHeading() const;
    // The first kPreviewRows patients: {name, birthDate, contact, place}.
    QVariantList previewRows() const;
    QString previewMoreLine() const;
    // What the import button stores: none while the mapping loads.
    int importCount() const { return mappingLoading() ? 0 : previewCount(); }
    QString importButtonLabel() const;
    QString finishedTitle() const;
    QString finishedSkippedLine() const;
    QString finishedExistingLine() const;
    // Repeated and empty rows, then the unreadable cells of the first kListedNotices patients and the
    // count of the others.
    QStringList previewNotes() const;
    // The same of the finished import, after the lines on rows without a name and patients present.
    QStringList finishedNotes() const;

Q_SIGNALS:
    void changed();

private:
    const OnboardingState& state() const;
    void update(const std::function<void(OnboardingState&)>& change);
    void toastError(const QString& message);

    OnboardingViewModel& m_wizard;
    Dependencies m_deps;
    // Counts the files loaded and unloaded: a mapping answer for an earlier one is dropped, and the
    // preview is built again for a new one.
    quint64 m_fileGeneration = 0;
    // The current file's rows without text (the state keeps only the rows with text).
    int m_emptyRows = 0;
    mutable std::optional<PatientImportBuildResult> m_memo;
    mutable std::map<int, std::optional<PatientImportField>> m_memoMapping;
    mutable quint64 m_memoGeneration = 0;
    mutable qint64 m_memoOfficeId = 0;
};

}  // namespace halvex
