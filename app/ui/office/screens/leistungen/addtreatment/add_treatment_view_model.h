#pragma once

#include "data/entities/db/office.h"
#include "data/entities/db/treatment.h"
#include "data/services/universal/update_result.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class OfficeService;
class UniversalEntityService;

// The treatment editor's state: the entry edited (none for a new one), the two switches, whether the
// practice uses room management, and the entry's kind.
struct AddTreatmentState {
    Q_GADGET
    Q_PROPERTY(bool withoutTherapist MEMBER withoutTherapist)
    Q_PROPERTY(bool initialConsultation MEMBER initialConsultation)
    Q_PROPERTY(bool roomManagementEnabled MEMBER roomManagementEnabled)
    Q_PROPERTY(QString therapyType MEMBER therapyType)
    Q_PROPERTY(bool isNew READ isNew)
    Q_PROPERTY(bool isSport READ isSport)
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString breadcrumbId READ breadcrumbId)
    Q_PROPERTY(QString breadcrumbLabel READ breadcrumbLabel)
public:
    std::optional<Treatment> treatment;
    bool withoutTherapist = false;
    bool initialConsultation = false;
    bool roomManagementEnabled = false;
    QString therapyType = u"physiotherapie"_qs;

    bool isNew() const { return !treatment.has_value(); }
    bool isSport() const { return therapyType == u"sporttherapie"; }
    // "Sporttherapie" for sport therapy, "Behandlung" for everything else.
    QString kindLabel() const { return isSport() ? u"Sporttherapie"_qs : u"Behandlung"_qs; }
    QString title() const { return kindLabel() + (isNew() ? u" erstellen"_qs : u" bearbeiten"_qs); }
    QString breadcrumbId() const;
    QString breadcrumbLabel() const { return treatment ? treatment->name : QString(); }

    friend bool operator==(const AddTreatmentState&, const AddTreatmentState&) = default;
};

// The page's hero tag: "treatment_" and the entry's id; without an entry "sport_treatment_null" for
// sport therapy, else "treatment_null".
QString treatmentHeroTag(const std::optional<Treatment>& treatment, const std::optional<QString>& therapyType);

// Creates or edits one treatment of the catalogue. The private duration has no field here and is written
// back as it was; the statutory position number is edited for treatments that are no sport therapy.
class AddTreatmentViewModel : public StateViewModel<AddTreatmentState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController* name READ name CONSTANT)
    Q_PROPERTY(TextController* shortName READ shortName CONSTANT)
    Q_PROPERTY(TextController* duration READ duration CONSTANT)
    Q_PROPERTY(TextController* durationPrivate READ durationPrivate CONSTANT)
    Q_PROPERTY(TextController* price READ price CONSTANT)
    Q_PROPERTY(TextController* bgPrice READ bgPrice CONSTANT)
    Q_PROPERTY(TextController* selfPayPrice READ selfPayPrice CONSTANT)
    Q_PROPERTY(TextController* positionNumber READ positionNumber CONSTANT)
    Q_PROPERTY(QString heroTag READ heroTag NOTIFY routeChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
public:
    struct Dependencies {
        std::function<QCoro::Task<std::optional<Office>>()> getOffice;
        std::function<QCoro::Task<qint64>()> getOfficeId;
        // The live treatments of the local cache.
        std::function<QCoro::Task<std::vector<Treatment>>()> treatments;
        std::function<QCoro::Task<std::optional<Treatment>>(Treatment)> add;
        // The changed treatment and the one the editor opened.
        std::function<QCoro::Task<UpdateResult>(Treatment, Treatment)> update;
        ToastService* toast = nullptr;
        // "Änderungen verwerfen?" on leaving with unsaved input: true to leave. The shared dialog when not given.
        std::function<QCoro::Task<std::optional<bool>>()> discardDialog = {};
    };
    static Dependencies registryDependencies();
    // The practice record, the local treatments and the writes over one device's services.
    static Dependencies entityDependencies(UniversalEntityService& entities, OfficeService& office);

    // Over the registry's services; the entry comes with openRoute.
    explicit AddTreatmentViewModel(QObject* parent = nullptr);
    // For the entry (none: a new one of the kind); the room setting is read at once.
    AddTreatmentViewModel(std::optional<QString> therapyType, std::optional<Treatment> treatment, Dependencies deps,
                          QObject* parent = nullptr);

    // Takes the entry and kind of the router's page with this entry id, once.
    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    // Completes when the room setting was read.
    QCoro::Task<void> loaded();

    TextController* name() { return &m_name; }
    TextController* shortName() { return &m_shortName; }
    TextController* duration() { return &m_duration; }
    TextController* durationPrivate() { return &m_durationPrivate; }
    TextController* price() { return &m_price; }
    TextController* bgPrice() { return &m_bgPrice; }
    TextController* selfPayPrice() { return &m_selfPayPrice; }
    TextController* positionNumber() { return &m_positionNumber; }
    QString heroTag() const { return treatmentHeroTag(state().treatment, m_routeTherapyType); }
    bool saving() const { return m_saving; }

    Q_INVOKABLE AddTreatmentState updateWithoutTherapist(bool value);
    Q_INVOKABLE AddTreatmentState updateInitialConsultation(bool value);
    // The form's message for a field ("name", "duration", "price", "bgPrice", "selfPayPrice") and its
    // text; empty when it is valid. A duration of no minutes and a price that reads as no amount are refused.
    Q_INVOKABLE QString validationMessage(const QString& field, const QString& text) const;

    // Stores the entry; true when it was stored. A form that a field's check refuses stores nothing.
    QCoro::Task<bool> saveTreatment();
    // The page's save: asks the page to close once the entry was stored.
    Q_INVOKABLE void save();
    // A text or switch differs from what the page opened with or last stored.
    bool hasUnsavedChanges() const;

Q_SIGNALS:
    void routeChanged();
    void savingChanged();
    void closeRequested();

private:
    AddTreatmentViewModel(Dependencies deps, QObject* parent);
    void start(std::optional<QString> therapyType, std::optional<Treatment> treatment);
    QCoro::Task<void> loadRoomSetting();
    QCoro::Task<void> saveAndClose();
    void setSaving(bool saving);
    // The form's texts and switches in one text, to tell an edited form from the stored one.
    QString formKey() const;

    Dependencies m_deps;
    QString m_storedFormKey;
    TextController m_name, m_shortName, m_duration, m_durationPrivate, m_price, m_bgPrice, m_selfPayPrice,
        m_positionNumber;
    std::optional<QString> m_routeTherapyType;
    bool m_started = false;
    bool m_saving = false;
    std::shared_ptr<Stream<bool>> m_loaded = std::make_shared<Stream<bool>>(Stream<bool>::replaying());
};

}  // namespace halvex
