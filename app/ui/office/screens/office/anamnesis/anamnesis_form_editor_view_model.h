#pragma once

#include "data/services/universal/update_result.h"
#include "data/entities/db/anamnesis_form.h"
#include "data/services/anamnesis/anamnesis_form_import_helper.h"
#include "ui/office/screens/office/anamnesis/anamnesis_field_draft.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/standard_dialogs.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

struct AnamnesisFormEditorState {
    Q_GADGET
    Q_PROPERTY(bool isSaving MEMBER isSaving)
public:
    bool isSaving = false;
    friend bool operator==(const AnamnesisFormEditorState&, const AnamnesisFormEditorState&) = default;
};

// The editor of one anamnesis form (new, or a stored one): name, complaints flag, the therapy type it
// is the default of, and the field drafts, which fall into sections as runs of an equal trimmed
// section name. Saving validates, asks before taking the default from another form, and writes through
// the sync engine; after a success the page closes (closeRequested). Imported fields are appended as
// drafts.
class AnamnesisFormEditorViewModel : public StateViewModel<AnamnesisFormEditorState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(TextController* name READ name CONSTANT)
    Q_PROPERTY(bool showComplaints READ showComplaints WRITE setShowComplaints NOTIFY changed)
    // The stored value of the default's therapy type; "none" for no default.
    Q_PROPERTY(QString defaultType READ defaultTypeValue WRITE setDefaultTypeValue NOTIFY changed)
    Q_PROPERTY(QList<QObject*> drafts READ draftObjects NOTIFY draftsChanged)
    Q_PROPERTY(int draftCount READ draftCount NOTIFY draftsChanged)
    Q_PROPERTY(QStringList skipped READ skipped NOTIFY changed)
    // Raised whenever what the page derives from the drafts' texts changes (sections, previews).
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    // {value, label}: "none" ("Kein Standard") and the three therapy types.
    Q_PROPERTY(QVariantList defaultTypeItems READ defaultTypeItems CONSTANT)
    // {value, label} of the eight field kinds in their order.
    Q_PROPERTY(QVariantList fieldTypeItems READ fieldTypeItems CONSTANT)
public:
    struct Dependencies {
        // The stored forms of the local cache.
        std::function<QCoro::Task<std::vector<AnamnesisForm>>()> getAll;
        std::function<QCoro::Task<std::optional<AnamnesisForm>>(AnamnesisForm)> add;
        // The changed form and the one it was changed from.
        std::function<QCoro::Task<UpdateResult>(AnamnesisForm, AnamnesisForm)> update;
        std::function<QCoro::Task<qint64>()> getOfficeId;
        // The standard alert dialog when not given.
        std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert;
        // Microseconds since the epoch for new field ids; the application clock when not given.
        std::function<qint64()> micros;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit AnamnesisFormEditorViewModel(QObject* parent = nullptr);
    AnamnesisFormEditorViewModel(Dependencies deps, QObject* parent = nullptr);
    ~AnamnesisFormEditorViewModel() override;

    // The form from the router's page arguments (once).
    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    // Fills the editor from the stored form, or empty for a new one (once).
    void open(std::optional<AnamnesisForm> form);

    QString pageTitle() const;
    QString headerTitle() const;
    TextController* name() { return &m_name; }
    bool showComplaints() const { return m_showComplaints; }
    void setShowComplaints(bool show);
    QString defaultTypeValue() const { return m_defaultType.value_or(u"none"_qs); }
    void setDefaultTypeValue(const QString& value);
    const std::optional<QString>& defaultType() const { return m_defaultType; }
    QList<QObject*> draftObjects() const;
    const std::vector<AnamnesisFieldDraft*>& drafts() const { return m_drafts; }
    int draftCount() const { return int(m_drafts.size()); }
    QStringList skipped() const { return m_skipped; }
    int revision() const { return m_revision; }
    static QVariantList defaultTypeItems();
    static QVariantList fieldTypeItems();

    // "f" + microseconds + "_" + n.
    QString newFieldId(int n) const;
    Q_INVOKABLE void addField();
    // Nothing when the target lies outside the list.
    Q_INVOKABLE void move(int index, int step);
    Q_INVOKABLE void confirmRemove(int index) { (void)askRemove(index); }
    QCoro::Task<void> askRemove(int index);
    Q_INVOKABLE void removeField(int index);
    Q_INVOKABLE void setFieldType(int index, const QString& type);
    Q_INVOKABLE void setFieldRequired(int index, bool required);
    Q_INVOKABLE void dismissSkipped();

    // The draft positions per section: runs of an equal trimmed section name.
    std::vector<std::vector<int>> groupDraftIndexes() const;
    // {title, start, end} of the draft's section: its trimmed name or "Fragen", and whether the draft
    // begins or ends the run.
    Q_INVOKABLE QVariantMap sectionOf(int index) const;
    // The draft's field as its preview shows it (as a field map).
    Q_INVOKABLE QVariantMap previewField(int index) const;
    // The fields to store: drafts without label are left out.
    std::vector<AnamnesisFormField> collectFields() const;
    Q_INVOKABLE QVariantList collectedFields() const;
    Q_INVOKABLE QString trimmedName() const { return m_name.text().trimmed(); }

    Q_INVOKABLE void save() { (void)saveForm(); }
    // True when stored.
    QCoro::Task<bool> saveForm();

    // The ids an import's field k gets: "f" + microseconds + "_" + (k + the drafts held now).
    AnamnesisFormImportHelper::IdMaker importIds() const;
    // Appends the fields of an import as drafts, replaces the skipped questions and says how many.
    void applyImport(const AnamnesisFormImportResult& result);
    // The import dialog's result: {fields: [field maps], skipped: [texts]}.
    Q_INVOKABLE void applyImportResult(const QVariantMap& result);

    void dispose() override;

Q_SIGNALS:
    void changed();
    void draftsChanged();
    void closeRequested();

private:
    AnamnesisFieldDraft* makeDraft(AnamnesisFieldDraft* draft);
    void rebuild();
    QCoro::Task<std::optional<bool>> alert(DialogAlertArgs args);

    Dependencies m_deps;
    std::optional<AnamnesisForm> m_form;
    TextController m_name;
    bool m_showComplaints = true;
    std::optional<QString> m_defaultType;
    std::vector<AnamnesisFieldDraft*> m_drafts;
    QStringList m_skipped;
    int m_revision = 0;
    bool m_opened = false;
};

}  // namespace halvex
