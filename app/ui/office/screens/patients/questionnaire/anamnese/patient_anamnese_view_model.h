#pragma once

#include "core/stream.h"
#include "data/entities/db/anamnesis_form.h"
#include "data/entities/db/patient_signature.h"
#include "data/entities/db/patient_with_details.h"
#include "ui/office/screens/patients/questionnaire/anamnese/anamnese_data.h"
#include "ui/office/screens/patients/questionnaire/anamnese/patient_anamnese_state.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_page_life.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_proposal_row.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/standard_dialogs.h"
#include "ui/shared/views/text_controller.h"

#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace halvex {

// The questionnaire's anamnesis page: the complaints with their body markings and either the default
// questions or the practice's anamnesis form (the patient's own form, else the form for the appointment
// type, else the physiotherapy form; chosen once, on the first list that holds a form). Saving stores an
// "anamnese" row (review status "new"), marks the prescription's anamnesis as completed and stores one
// "complaint_proposal" row (review status "pending") for the complaints with a description or a
// marking. A retry after a failure writes the entries as they stand into the rows an earlier press
// stored, and stores what is not stored yet. Counts itself into
// questionnaire mode while it lives.
class PatientAnamneseViewModel : public StateViewModel<PatientAnamneseState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString mainLabel READ mainLabel NOTIFY changed)
    Q_PROPERTY(bool formal READ formal NOTIFY changed)
    Q_PROPERTY(bool usesForm READ usesForm NOTIFY changed)
    Q_PROPERTY(QVariantList entries READ entries NOTIFY changed)
    Q_PROPERTY(QList<QObject*> descriptions READ descriptions NOTIFY changed)
    Q_PROPERTY(QStringList conditionChoices READ conditionChoices NOTIFY changed)
    Q_PROPERTY(QStringList activityChoices READ activityChoices CONSTANT)
    Q_PROPERTY(QVariantList fields READ fields NOTIFY formChanged)
    Q_PROPERTY(QVariantMap controllers READ controllers NOTIFY formChanged)
    Q_PROPERTY(QVariantMap keys READ keys NOTIFY formChanged)
    Q_PROPERTY(TextController* medications READ medications CONSTANT)
    Q_PROPERTY(TextController* otherConditions READ otherConditions CONSTANT)
    Q_PROPERTY(TextController* occupation READ occupation CONSTANT)
    Q_PROPERTY(TextController* sport READ sport CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
public:
    struct Dependencies {
        Stream<std::vector<AnamnesisForm>> forms;
        std::function<QCoro::Task<qint64>()> getOfficeId;
        // Inserts at the backend and mirrors the stored rows into the local signature table.
        std::function<QCoro::Task<std::vector<PatientSignature>>(std::vector<PatientSignature>)> addAll;
        // Writes fields of a stored signature row at the backend and mirrors the row; false when refused.
        std::function<QCoro::Task<bool>(qint64 id, Json fields)> updateSignature;
        std::function<QCoro::Task<bool>(qint64 prescriptionId, Json fields)> updatePrescription;
        std::function<void(bool)> setQuestionnaireMode;
        std::function<void()> lock;
        std::function<bool()> formal;
        std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit PatientAnamneseViewModel(QObject* parent = nullptr);
    PatientAnamneseViewModel(PatientAnamneseRouteArgs args, Dependencies deps, QObject* parent = nullptr);
    ~PatientAnamneseViewModel() override;

    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void start(PatientAnamneseRouteArgs args);

    // ---- Values
    QString title() const;
    QString mainLabel() const;
    bool formal() const;
    bool usesForm() const { return !state().customFields.empty(); }
    const QString& appointmentType() const { return m_appointmentType; }
    QVariantList entries() const;
    QList<QObject*> descriptions() const;
    QStringList conditionChoices() const;
    QStringList activityChoices() const;
    QVariantList fields() const;
    QVariantMap controllers() const;
    QVariantMap keys() const;
    TextController* medications() const { return m_medications.get(); }
    TextController* otherConditions() const { return m_otherConditions.get(); }
    TextController* occupation() const { return m_occupation.get(); }
    TextController* sport() const { return m_sport.get(); }
    TextController* descriptionAt(int index) const;
    TextController* fieldInput(const QString& fieldId) const;
    bool saving() const { return m_saving; }
    Json collectData() const;

    // ---- Changes
    Q_INVOKABLE void addComplaint();
    Q_INVOKABLE void deleteComplaint(int index);
    Q_INVOKABLE void updateComplaintDuration(int index, const QVariant& duration);
    Q_INVOKABLE void updatePainLevel(int index, double level);
    Q_INVOKABLE void togglePainCharacter(int index, const QString& character);
    Q_INVOKABLE void updateOperated(int index, const QVariant& operated);
    // A point {x, y}, or anything else for the end of a stroke.
    Q_INVOKABLE void addBodyPoint(int index, const QVariant& point);
    Q_INVOKABLE void clearBodyPoints(int index);
    Q_INVOKABLE void toggleCondition(const QString& condition);
    Q_INVOKABLE void updateActivityLevel(const QVariant& level);
    Q_INVOKABLE void updateCustomValue(const QString& fieldId, const QVariant& value);
    // The required form fields left empty (marked on the page); empty with the default questions.
    Q_INVOKABLE QStringList validateCustomFields();
    // None while a save runs; otherwise whether everything was stored.
    QCoro::Task<std::optional<bool>> saveAnamnese(qint64 patientId);

    // ---- The page's actions
    Q_INVOKABLE void pressMain() { (void)mainFlow(); }
    QCoro::Task<void> mainFlow();
    Q_INVOKABLE void pressCancel() { (void)cancelFlow(); }
    QCoro::Task<void> cancelFlow();

    void dispose() override;

Q_SIGNALS:
    void changed();
    void formChanged();
    // The page scrolls the block with this object name into view.
    void scrollRequested(const QString& key);
    void closeRequested(const QVariant& result);

private:
    void update(PatientAnamneseState next);
    void change(int index, const std::function<void(AnamneseComplaint&)>& edit);
    void chooseForm(const std::vector<AnamnesisForm>& forms);
    QString descriptionText(int index) const;
    QCoro::Task<bool> storeAnamnese(qint64 patientId, qint64 officeId);
    QCoro::Task<bool> storeComplaintProposals(qint64 patientId);
    PatientSignature proposalRow(qint64 officeId, qint64 patientId, const QString& type, Json data,
                                 const QString& reviewStatus) const;

    PatientAnamneseRouteArgs m_args;
    Dependencies m_deps;
    QString m_appointmentType;
    QuestionnairePageLife m_life;
    bool m_formChosen = false;
    bool m_saving = false;
    // What a failed save already stored; a retry writes the current entries into these rows.
    std::optional<StoredProposalRow> m_storedAnamnese;
    bool m_prescriptionMarked = false;
    std::optional<StoredProposalRow> m_storedComplaints;
    std::unique_ptr<TextController> m_medications = std::make_unique<TextController>();
    std::unique_ptr<TextController> m_otherConditions = std::make_unique<TextController>();
    std::unique_ptr<TextController> m_occupation = std::make_unique<TextController>();
    std::unique_ptr<TextController> m_sport = std::make_unique<TextController>();
    std::vector<std::unique_ptr<TextController>> m_descriptions;
    std::map<QString, std::unique_ptr<TextController>> m_fieldInputs;
    std::map<QString, QString> m_anchors;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
