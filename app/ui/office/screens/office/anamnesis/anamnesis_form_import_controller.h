#pragma once

#include "data/services/anamnesis/anamnesis_form_import_helper.h"
#include "ui/office/screens/office/office_view_model.h"

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace halvex {

class AnamnesisFormEditorViewModel;
class ToastService;

// The import dialog's state: choosing (the capture tabs) or analysing a file or a captured picture
// (shown while it is read). A captured picture is checked for mirroring first. A result with fields or
// skipped questions ends the dialog (finished); none, or nothing recognised, goes back to choosing with
// an error toast. After close() nothing of a running analysis has an effect.
class AnamnesisFormImportController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool analysing READ analysing NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    // The editor that receives the fields; its drafts number the new ids.
    Q_PROPERTY(QObject* editor READ editor WRITE setEditor NOTIFY changed)
    Q_PROPERTY(bool skipComplaintQuestions MEMBER m_skip NOTIFY changed)
public:
    using MirrorCheck = std::function<QCoro::Task<QByteArray>(QByteArray)>;
    struct Dependencies {
        std::shared_ptr<AnamnesisFormImportHelper> helper;
        // The backend's mirror detection when not given.
        MirrorCheck mirrorCheck;
        // The file dialog: name and content (content none when unreadable); none when cancelled.
        std::function<QCoro::Task<std::optional<PickedDocumentFile>>()> pickFile;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();
    // Every controller made from QML takes these when set (tests and pictures).
    static void setDefaultDependencies(std::optional<Dependencies> deps);

    explicit AnamnesisFormImportController(QObject* parent = nullptr);
    AnamnesisFormImportController(Dependencies deps, QObject* parent = nullptr);

    bool analysing() const { return m_analysing; }
    QString imageUrl() const;
    const QByteArray& picture() const { return m_picture; }
    QObject* editor() const;
    void setEditor(QObject* editor);
    bool closed() const { return m_closed; }

    Q_INVOKABLE void pickFile() { (void)pickAndAnalyse(); }
    Q_INVOKABLE void capture(const QByteArray& bytes) { (void)onCaptured(bytes); }
    // The back button: a running analysis ends without effect.
    Q_INVOKABLE void close() { m_closed = true; }

    QCoro::Task<void> pickAndAnalyse();
    QCoro::Task<void> onCaptured(QByteArray bytes);
    // A PDF by its name's final extension, a picture otherwise.
    QCoro::Task<void> analyseFile(QString fileName, QByteArray bytes);
    static bool isPdfName(const QString& fileName);

Q_SIGNALS:
    void changed();
    // {fields: [field maps], skipped: [texts]}.
    void finished(const QVariantMap& result);
    void resultReady(const AnamnesisFormImportResult& result);

private:
    void handleResult(const std::optional<AnamnesisFormImportResult>& result);
    void setAnalysing(bool on, QByteArray picture);
    AnamnesisFormImportHelper::IdMaker ids() const;
    ToastService& toasts() const;

    Dependencies m_deps;
    QPointer<AnamnesisFormEditorViewModel> m_editor;
    QByteArray m_picture;
    bool m_analysing = false;
    bool m_skip = false;
    bool m_closed = false;
};

}  // namespace halvex
