#pragma once

#include "core/stream.h"
#include "data/entities/db/accident_insurer.h"
#include "data/entities/office_permissions.h"
#include "data/services/universal/update_result.h"
#include "ui/shared/view_model/qml_answer.h"
#include "ui/shared/views/text_controller.h"
#include "ui/shared/view_model/state_view_model.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class OfficeService;
class UniversalEntityService;

// The practice's live accident insurers by lower-case name, the search text and whether the acting
// person may change them.
struct AccidentInsurersState {
    Q_GADGET
    Q_PROPERTY(QString query MEMBER query)
    Q_PROPERTY(bool canEdit MEMBER canEdit)
public:
    std::vector<AccidentInsurer> insurers;
    QString query;
    bool canEdit = false;

    friend bool operator==(const AccidentInsurersState&, const AccidentInsurersState&) = default;
};

// The editor dialog's texts as typed: "name", "ik", "street", "houseNumber", "zip", "city", "email".
// Blanks around each are dropped and an empty optional field is absent. Over `base` (an existing
// insurer) every field is replaced, so an emptied field is cleared.
AccidentInsurer accidentInsurerFromFields(const std::optional<AccidentInsurer>& base, const QVariantMap& fields);

// The accident insurers tab ("Berufsgenossenschaften"): search by name, IK and city, the editor, the
// deletion and the catalogue import. Without the practice-settings right it only lists.
class AccidentInsurersViewModel : public StateViewModel<AccidentInsurersState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController* search READ search CONSTANT)
    // {id, name, ik, city, deleteMessage, fields} per shown insurer (fields: the editor's texts).
    Q_PROPERTY(QVariantList rows READ rows NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    struct Dependencies {
        Stream<std::vector<AccidentInsurer>> insurers;
        Stream<OfficePermissions> permissions;
        std::function<QCoro::Task<qint64>()> getOfficeId;
        std::function<QCoro::Task<std::optional<AccidentInsurer>>(AccidentInsurer)> add;
        // The changed insurer and the one it was changed from.
        std::function<QCoro::Task<UpdateResult>(AccidentInsurer, AccidentInsurer)> update;
        std::function<QCoro::Task<bool>(qint64)> remove;
        // The backend procedure seed_accident_insurers with its parameters; its answer.
        std::function<QCoro::Task<Json>(Json)> seed;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();
    static Dependencies entityDependencies(UniversalEntityService& entities, OfficeService& office);

    explicit AccidentInsurersViewModel(QObject* parent = nullptr);
    AccidentInsurersViewModel(Dependencies deps, QObject* parent = nullptr);

    TextController* search() { return &m_search; }
    bool saving() const { return m_saving; }
    void setQuery(const QString& query);
    // The insurers whose lower-case name, IK as stored or lower-case city holds the trimmed, lower-case
    // query; all without one.
    std::vector<AccidentInsurer> filtered() const;
    QVariantList rows() const;

    // The editor's "Speichern" for the insurer with that id (none: a new one); answers true once stored.
    // `loaded`: the texts the editor opened with; only the fields typed differently are written.
    Q_INVOKABLE QmlAnswer* saveFields(const QVariant& id, const QVariantMap& fields, const QVariantMap& loaded = {});
    Q_INVOKABLE void remove(qint64 id) { (void)deleteInsurer(id); }
    Q_INVOKABLE void importCatalogue() { (void)importCatalog(); }

    // Creates (without id) or updates; false when nothing was stored (the toast told why), also for an
    // empty name or while another save runs.
    // `base`: the insurer as the editor showed it (the stored one when none).
    QCoro::Task<bool> save(AccidentInsurer insurer, std::optional<AccidentInsurer> base = std::nullopt);
    QCoro::Task<void> deleteInsurer(qint64 id);
    QCoro::Task<void> importCatalog();

    void dispose() override;

Q_SIGNALS:
    void savingChanged();

private:
    void setSaving(bool on);

    Dependencies m_deps;
    TextController m_search;
    bool m_saving = false;
};

}  // namespace halvex
