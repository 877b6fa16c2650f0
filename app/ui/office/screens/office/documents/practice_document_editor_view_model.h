#pragma once

#include "core/stream.h"
#include "data/entities/db/office.h"
#include "data/entities/db/office_document.h"
#include "data/entities/office_permissions.h"
#include "data/services/universal/update_result.h"
#include "ui/shared/views/standard_dialogs.h"
#include "ui/shared/views/text_controller.h"
#include "ui/shared/view_model/state_view_model.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

struct PracticeDocumentEditorState {
    Q_GADGET
    Q_PROPERTY(bool isSaving MEMBER isSaving)
public:
    bool isSaving = false;
    friend bool operator==(const PracticeDocumentEditorState&, const PracticeDocumentEditorState&) = default;
};

// The text after putting `placeholder` in place of the characters from start to end (a collapsed range
// inserts; a negative start or end counts as the end of the text), and the cursor right behind it.
struct PlaceholderInsertion {
    QString text;
    int cursor = 0;
};
PlaceholderInsertion insertPlaceholderAt(const QString& text, int start, int end, const QString& placeholder);

// The editor of one text patients sign ("datenschutz" or "einwilligung"): the wording starts as the
// kind's current text, the preview fills in the practice's data, and a save writes the wording with
// its new version into the kind's current row (the lowest id), or a new row, and marks any further rows
// of the kind deleted. Saving needs the practice-settings right and the practice record.
class PracticeDocumentEditorViewModel : public StateViewModel<PracticeDocumentEditorState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(TextController* text READ text CONSTANT)
    Q_PROPERTY(bool isDefault READ isDefault NOTIFY changed)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
    Q_PROPERTY(QString previewText READ previewText NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool canEdit READ canEdit NOTIFY changed)
    Q_PROPERTY(bool practiceLoaded READ practiceLoaded NOTIFY changed)
    // {placeholder, description} in the offered order.
    Q_PROPERTY(QVariantList placeholders READ placeholders CONSTANT)
public:
    struct Dependencies {
        Stream<std::vector<OfficeDocument>> documents;
        Stream<std::optional<Office>> office;
        Stream<OfficePermissions> permissions;
        std::function<QCoro::Task<qint64>()> getOfficeId;
        std::function<QCoro::Task<std::optional<OfficeDocument>>(OfficeDocument)> add;
        // The changed document and the one it was changed from.
        // updateChecked: Gone when another desk deleted the row meanwhile.
        std::function<QCoro::Task<UpdateResult>(OfficeDocument, OfficeDocument)> update;
        std::function<QCoro::Task<bool>(qint64)> remove;
        // The standard dialogs when not given.
        std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert;
        std::function<QCoro::Task<std::optional<bool>>()> discardDialog;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit PracticeDocumentEditorViewModel(QObject* parent = nullptr);
    PracticeDocumentEditorViewModel(QString kind, Dependencies deps, QObject* parent = nullptr);

    // The kind from the router's page arguments (once).
    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void setKind(const QString& kind);

    QString kind() const { return m_kind; }
    QString title() const;
    QString defaultTemplate() const;
    TextController* text() { return &m_text; }
    bool isDefault() const;
    bool hasChanges() const;
    QString previewText() const;
    bool canEdit() const { return m_canEdit; }
    bool practiceLoaded() const { return m_officeArrived; }
    bool canSave() const;
    bool loaded() const { return m_loaded; }
    static QVariantList placeholders();

    // Puts the placeholder at the selection (the field's cursor positions); answers the new cursor.
    Q_INVOKABLE int insertPlaceholder(const QString& placeholder, int selectionStart, int selectionEnd);
    Q_INVOKABLE void resetToDefault();
    // The page's "Abbrechen" and "Speichern": ask where the Part's page asks, then close (closeRequested).
    Q_INVOKABLE void handleCancel() { (void)cancel(); }
    Q_INVOKABLE void handleSave() { (void)saveFlow(); }
    QCoro::Task<void> cancel();
    QCoro::Task<void> saveFlow();
    // Writes the wording; true when stored. An empty text is refused with the blocked toast.
    QCoro::Task<bool> save();

    void dispose() override;

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    QCoro::Task<std::optional<bool>> alert(DialogAlertArgs args);

    QString m_kind;
    Dependencies m_deps;
    TextController m_text;
    std::optional<Office> m_office;
    bool m_officeArrived = false;
    std::vector<OfficeDocument> m_documents;
    bool m_loaded = false;
    bool m_canEdit = false;
    bool m_started = false;
};

}  // namespace halvex
