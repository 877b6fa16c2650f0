#pragma once

#include "core/stream.h"
#include "data/entities/db/office.h"
#include "data/entities/db/office_document.h"
#include "data/entities/db/patient_signature.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/treatment.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_page_life.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/standard_dialogs.h"
#include "utils/salutation.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace halvex {

// What the overview has seen of its feeds; each value is the newest emission.
struct PatientFormOverviewState {
    Q_GADGET
    Q_PROPERTY(bool starting MEMBER starting)
public:
    std::vector<OfficeDocument> documents;
    std::vector<PatientSignature> signatures;  // the patient's, not deleted
    std::vector<Treatment> treatments;
    std::optional<PrescriptionWithDetails> prescription;
    bool starting = false;

    friend bool operator==(const PatientFormOverviewState&, const PatientFormOverviewState&) = default;
};

// The first page of the questionnaire: the steps ahead and "Starten". Starting checks the questionnaire
// PIN, asks the form of address when the practice leaves it to the patient, and pushes the documents
// page (when the patient has a document to sign) or the master-data page. However the chain of pages
// ends, the overview goes: on success to the completion page, otherwise onto the questionnaire lock.
// The form of address is reset to the practice's on every way out. Counts itself into questionnaire
// mode while it lives.
class PatientFormOverviewViewModel : public StateViewModel<PatientFormOverviewState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QVariantList steps READ steps NOTIFY changed)
    Q_PROPERTY(bool needsDocuments READ needsDocuments NOTIFY changed)
    Q_PROPERTY(int totalPages READ totalPages NOTIFY changed)
    Q_PROPERTY(bool formal READ formal NOTIFY changed)
    Q_PROPERTY(QString intro READ intro NOTIFY changed)
    Q_PROPERTY(QString encryptedNote READ encryptedNote NOTIFY changed)
public:
    struct Dependencies {
        Stream<std::vector<OfficeDocument>> documents;
        std::function<Stream<std::vector<PatientSignature>>(qint64 patientId)> signatures;
        Stream<std::vector<Treatment>> treatments;
        Stream<std::optional<Office>> office;
        Stream<std::vector<PrescriptionWithDetails>> prescriptions;
        // The questionnaire PIN check before the first page (the gate's by default).
        std::function<QCoro::Task<bool>(QObject* context)> ensurePin;
        std::function<void(bool)> setQuestionnaireMode;
        std::function<void()> lock;
        // The form of address: the practice's policy text, the current form, the patient's own (becomes
        // current), a chosen one (becomes current) and back to the practice's.
        std::function<std::optional<QString>()> salutationPolicy;
        std::function<bool()> formal;
        std::function<void(const std::optional<QString>& patientValue)> applyForPatient;
        std::function<void()> resetToOffice;
        // Asks the patient "Du" or "Sie": "informal", "formal" or none when cancelled.
        std::function<QCoro::Task<std::optional<QString>>(QObject* context)> askSalutation;
        // Writes the patient's salutation column.
        std::function<QCoro::Task<bool>(qint64 patientId, QString value)> writeSalutation;
        std::function<QCoro::Task<QVariant>(QObject* context, RouteValue route)> push;
        // Leaves the overview: to the completion page when true, else just off the stack.
        std::function<void(QObject* context, bool completed)> leave;
        std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit PatientFormOverviewViewModel(QObject* parent = nullptr);
    PatientFormOverviewViewModel(PatientFormOverviewRouteArgs args, Dependencies deps, QObject* parent = nullptr);
    ~PatientFormOverviewViewModel() override;

    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void start(PatientFormOverviewRouteArgs args);

    // Whether the patient has a practice document (or the fee agreement) to sign in its current version.
    bool needsDocuments() const;
    std::optional<QString> feeAgreementVersion() const;
    int totalPages() const;
    QString title() const;
    // [{number, key, title, subtitle, icon}] of the shown steps.
    QVariantList steps() const;
    bool formal() const;
    QString intro() const;
    QString encryptedNote() const;

    // "Starten" (also a tap on a step).
    Q_INVOKABLE void pressStart() { (void)startFlow(); }
    QCoro::Task<void> startFlow();
    // "Abbrechen": asks, then locks and leaves.
    Q_INVOKABLE void pressCancel() { (void)cancelFlow(); }
    QCoro::Task<void> cancelFlow();
    // Asks the form of address when pending; false when the patient cancelled.
    QCoro::Task<bool> askSalutationIfPending();

    void dispose() override;

Q_SIGNALS:
    void changed();

private:
    void update(PatientFormOverviewState next);
    void finish(bool completed);

    PatientFormOverviewRouteArgs m_args;
    Dependencies m_deps;
    QuestionnairePageLife m_life;
    bool m_finished = false;
    std::optional<Office> m_office;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
