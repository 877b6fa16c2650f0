#pragma once

#include "data/entities/db/office.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/salutation/name_service.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/focus_request.h"
#include "ui/office/screens/patients/slot_booking.h"
#include "ui/office/screens/patients/wizard/patient_wizard_state.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace halvex {

class UniversalAssociationService;

// The patient and the prescriptions of a finish as its confirmed job writes them (it goes on when the wizard goes), shared
// with the wizard: what an earlier, failed finish stored already (the new prescriptions by draft key, the
// drafts whose treatment links stand) is taken up again; what this finish saved the wizard reads once the
// job has ended.
struct WizardPrescriptionWrites {
    std::optional<PatientWithDetails> createdPatient;  // the patient the finish wrote or was given
    std::map<int, Prescription> storedDrafts;
    std::set<int> linkedDrafts;
    std::vector<PrescriptionWithDetails> saved;
    std::optional<PrescriptionWithDetails> primary;
    bool created = false;  // a new prescription (not only taken-over ones)
    std::map<qint64, std::vector<qint64>> therapistsByPrescription;
};

// The treatment links of a prescription the wizard wrote, with their counts; nothing without treatments.
QCoro::Task<void> saveWizardTreatments(UniversalAssociationService* links, Prescription prescription,
                                       PatientWizardPrescription draft, std::optional<qint64> count);

class OfficeService;
class UniversalAssociationService;
class UniversalEntityService;

// The new-patient wizard: which pages are asked, moving between them, when a page lets the user go on,
// the prefill from the route, writing what was collected, and where the wizard leads afterwards.
class PatientWizardViewModel : public StateViewModel<PatientWizardState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList activeSteps READ activeStepNames NOTIFY stateChanged)
    Q_PROPERTY(bool isLastStep READ isLastStep NOTIFY stateChanged)
    Q_PROPERTY(bool canProceed READ canProceed NOTIFY stateChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY stateChanged)
    Q_PROPERTY(bool canSkip READ canSkip NOTIFY stateChanged)
    Q_PROPERTY(QString nextLabel READ nextLabel NOTIFY stateChanged)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY stateChanged)
    Q_PROPERTY(QString patientName READ patientName NOTIFY stateChanged)
    Q_PROPERTY(bool hasPatient READ hasPatient NOTIFY argumentsChanged)
    Q_PROPERTY(bool hasSlot READ hasSlot NOTIFY argumentsChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool hasEnteredData READ hasEnteredData NOTIFY stateChanged)
    Q_PROPERTY(TextController* firstNameController READ firstName CONSTANT)
    Q_PROPERTY(TextController* lastNameController READ lastName CONSTANT)
    Q_PROPERTY(TextController* emailController READ email CONSTANT)
    Q_PROPERTY(TextController* phoneController READ phone CONSTANT)
    Q_PROPERTY(TextController* availabilityController READ availability CONSTANT)
    Q_PROPERTY(TextController* treatmentSearchController READ treatmentSearch CONSTANT)
    Q_PROPERTY(TextController* streetController READ street CONSTANT)
    Q_PROPERTY(TextController* houseNumberController READ houseNumber CONSTANT)
    Q_PROPERTY(TextController* zipController READ zip CONSTANT)
    Q_PROPERTY(TextController* cityController READ city CONSTANT)
    Q_PROPERTY(TextController* insuranceCompanyController READ insuranceCompany CONSTANT)
    Q_PROPERTY(TextController* insuranceNumberController READ insuranceNumber CONSTANT)
    Q_PROPERTY(FocusRequest* lastNameFocus READ lastNameFocusRequest CONSTANT)
    Q_PROPERTY(FocusRequest* streetFocus READ streetFocusRequest CONSTANT)
    Q_PROPERTY(FocusRequest* houseNumberFocus READ houseNumberFocusRequest CONSTANT)
    Q_PROPERTY(QString titleName READ titleName NOTIFY stateChanged)
    Q_PROPERTY(QString genderName READ genderName NOTIFY stateChanged)
    Q_PROPERTY(QStringList firstNameSuggestions READ firstNameSuggestions NOTIFY stateChanged)
    Q_PROPERTY(bool moreFieldsShown READ showMoreFields NOTIFY stateChanged)
    Q_PROPERTY(QStringList streetSuggestionNames READ streetSuggestionNames NOTIFY stateChanged)
    Q_PROPERTY(QVariant birthDateValue READ birthDateValue NOTIFY stateChanged)
    Q_PROPERTY(QVariantList formTypeOptions READ formTypeOptions NOTIFY stateChanged)
    Q_PROPERTY(QString formTypeHint READ formTypeHint NOTIFY stateChanged)
    Q_PROPERTY(QStringList insurerNames READ insurerNames CONSTANT)
    Q_PROPERTY(bool canAddPrescription READ canAddPrescription NOTIFY stateChanged)
    Q_PROPERTY(bool offersTherapyTypes READ offersTherapyTypes NOTIFY stateChanged)
    Q_PROPERTY(QVariantList drafts READ draftViews NOTIFY stateChanged)
    Q_PROPERTY(QString noPrescriptionText READ noPrescriptionText NOTIFY argumentsChanged)

public:
    struct Arguments {
        std::optional<QString> initialName;
        std::optional<PatientWithDetails> patient;
        std::vector<PrescriptionWithDetails> activePrescriptions;
        std::optional<QDateTime> preSelectedStart;
        std::optional<qint64> preSelectedTherapistId;
    };
    struct Dependencies {
        UniversalEntityService* entities = nullptr;
        UniversalAssociationService* links = nullptr;
        OfficeService* office = nullptr;
        // The shared address lookup; never disposed here.
        AddressService* address = nullptr;
        ToastService* toast = nullptr;
        Stream<std::vector<Therapist>> therapists;
        Stream<std::vector<Treatment>> treatments;
        Stream<std::optional<Office>> practice;
        // Where the wizard leads: the slot booking, the holder of appointments without prescription, the
        // slot therapist's therapy type, and the router.
        SlotBooking booking;
        std::function<QCoro::Task<std::optional<Prescription>>(qint64 officeId, qint64 patientId)> orphanPrescription;
        std::function<QCoro::Task<std::optional<AppointmentType>>(std::optional<qint64> therapistId)> therapyTypeFor;
        std::function<void(QObject* context, const RouteValue& route)> replaceRoute;
        std::function<void(QObject* context, const RouteValue& route)> navigate;
    };
    static Dependencies registryDependencies();

    // QML's form: the registry's services; the arguments come with openRoute.
    explicit PatientWizardViewModel(QObject* parent = nullptr);
    PatientWizardViewModel(Arguments args, Dependencies deps, QObject* parent = nullptr);
    ~PatientWizardViewModel() override;

    // Takes the arguments of the router's page with this entry id and starts.
    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    // Whether the router's top page is the page with this entry id.
    Q_INVOKABLE bool isCurrentRoute(QObject* router, int entryId) const;
    void dispose() override;

    // ---- Derived values

    std::vector<PatientWizardStep> activeSteps() const;
    QStringList activeStepNames() const;
    bool isLastStep() const;
    bool canProceed() const;
    bool canGoBack() const;
    bool canSkip() const;
    QString nextLabel() const;
    double progressFraction() const;
    QString patientName() const;
    bool asksPrescriptions() const;
    bool asksPrescriptionForm() const;
    std::vector<PrescriptionFormType> prescriptionFormTypes() const;
    std::optional<PrescriptionFormType> effectiveFormType() const;
    std::optional<AppointmentType> slotTherapyType() const;
    Q_INVOKABLE TextController* countControllerFor(int key);
    bool hasPatient() const { return m_args.patient.has_value(); }
    bool hasSlot() const { return m_args.preSelectedStart.has_value(); }
    // The therapists and the practice have both been delivered once.
    bool loaded() const { return m_therapistsLoaded && m_officeLoaded; }
    // The user typed or chose something since the wizard opened (the prefill from the route does not
    // count): leaving then asks first.
    bool hasEnteredData() const { return m_entered; }

    // ---- Actions

    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    void addPrescription(std::optional<AppointmentType> type = std::nullopt);
    Q_INVOKABLE void addDraft() {
        markEntered();
        addPrescription(std::nullopt);
    }
    Q_INVOKABLE void skipPrescriptions();
    void selectLocality(const Locality& locality);
    // Writes what was collected; true when it is stored (or was by an earlier finish).
    QCoro::Task<bool> finish();
    // The screen's finish: writes, then books the slot or replaces the wizard by the planner.
    QCoro::Task<void> finishAndLeave();
    Q_INVOKABLE void startFinish();
    // "Zur Patientenmaske": the patient form (new patient) or the patient's page.
    Q_INVOKABLE void cancelToFullForm();

    // ---- Operations of the step views

    Q_INVOKABLE void takeFirstNameSuggestion();
    // The field has written the picked name already; the focus goes on to the last name after the frame.
    Q_INVOKABLE void selectFirstName(const QString& name);
    Q_INVOKABLE void toggleMoreFields();
    void updateTitle(std::optional<TitleType> title);
    void updateGender(std::optional<GenderType> gender);
    void updateBirthDate(std::optional<QDate> date);
    Q_INVOKABLE void showMore() { m_showMoreFields = true; notifyStateChanged(); }
    void selectStreet(const Street& street);
    bool canAddPrescription() const;
    std::vector<AppointmentType> selectableTypesFor(const PatientWizardPrescription& draft) const;
    std::vector<Treatment> selectableTreatmentsFor(const PatientWizardPrescription& draft) const;
    std::vector<Therapist> selectableTherapistsFor(const PatientWizardPrescription& draft) const;
    void selectPrescriptionFormType(std::optional<PrescriptionFormType> type);
    void selectInsuranceType(std::optional<InsuranceType> type);
    void selectTherapyType(int key, AppointmentType type);
    Q_INVOKABLE void removePrescription(int key);
    void toggleTreatment(int key, const Treatment& treatment);
    void toggleTherapist(int key, const Therapist& therapist);

    // ---- The step views' forms of the operations: enumeration members by name, records by id

    Q_INVOKABLE void chooseTitle(const QString& name);
    Q_INVOKABLE void chooseGender(const QString& name);
    Q_INVOKABLE void chooseBirthDate(const QVariant& date);
    // The first street suggestion with exactly this name.
    Q_INVOKABLE void chooseStreet(const QString& name);
    Q_INVOKABLE void chooseFormType(const QString& name);
    Q_INVOKABLE void chooseTherapyType(int key, const QString& name);
    Q_INVOKABLE void toggleTreatmentId(int key, qint64 id);
    Q_INVOKABLE void toggleTherapistId(int key, qint64 id);

    QString titleName() const;
    QString genderName() const;
    QStringList firstNameSuggestions() const;
    QStringList streetSuggestionNames() const;
    QVariant birthDateValue() const;
    // {name, label, selected} of every offered form type, in order.
    QVariantList formTypeOptions() const;
    QString formTypeHint() const;
    QStringList insurerNames() const;
    bool offersTherapyTypes() const { return state().therapyTypes.size() >= 2; }
    // Per draft: key, heading (empty with one draft), the type, treatment and therapist choices.
    QVariantList draftViews() const;
    QString noPrescriptionText() const;

    // ---- Fields

    TextController* firstName() { return &m_firstName; }
    TextController* lastName() { return &m_lastName; }
    TextController* email() { return &m_email; }
    TextController* phone() { return &m_phone; }
    TextController* availability() { return &m_availability; }
    TextController* treatmentSearch() { return &m_treatmentSearch; }
    TextController* street() { return &m_street; }
    TextController* houseNumber() { return &m_houseNumber; }
    TextController* zip() { return &m_zip; }
    TextController* city() { return &m_city; }
    TextController* insuranceCompany() { return &m_insuranceCompany; }
    TextController* insuranceNumber() { return &m_insuranceNumber; }
    FocusRequest* lastNameFocusRequest() { return &m_lastNameFocus; }
    FocusRequest* streetFocusRequest() { return &m_streetFocus; }
    FocusRequest* houseNumberFocusRequest() { return &m_houseNumberFocus; }

    std::optional<QDate> birthDate() const { return m_birthDate; }
    std::optional<TitleType> title() const { return m_title; }
    std::optional<GenderType> gender() const { return m_gender; }
    std::optional<QString> firstNameSuggestion() const { return m_firstNameSuggestion; }
    bool showMoreFields() const { return m_showMoreFields; }
    const std::vector<Street>& streetSuggestions() const { return m_streetSuggestions; }
    std::optional<PrescriptionFormType> selectedFormType() const { return m_selectedFormType; }
    const Arguments& arguments() const { return m_args; }

    // ---- Results of the finish

    const std::optional<PatientWithDetails>& createdPatient() const { return m_createdPatient; }
    const std::optional<PrescriptionWithDetails>& primaryPrescription() const { return m_primaryPrescription; }
    const std::vector<PrescriptionWithDetails>& savedPrescriptions() const { return m_savedPrescriptions; }
    const std::map<qint64, std::vector<qint64>>& therapistsByPrescription() const { return m_therapistsByPrescription; }
    bool finished() const { return m_finished; }

Q_SIGNALS:
    void argumentsChanged();

private:
    void start();
    std::vector<PatientWizardStep> buildSteps() const;
    void recomputeSteps();
    int position() const;
    void commitCounts();
    void onFirstNameChanged();
    void suggestSalutation();
    void applyInitialName();
    void applyExistingPatient();
    void applyExistingPrescriptions();
    void ensureFirstPrescription();
    bool insuranceWasMissing() const;
    AppointmentType defaultTherapyType() const;
    TextController& countField(int key, const QString& initialText);
    void setSaving(bool saving);
    void markEntered();
    void updateDraft(int key, const std::function<void(PatientWizardPrescription&)>& change);
    // The finish as one confirmed job: the writes and, `withSlot` and a slot given, the slot's appointment.
    QCoro::Task<bool> runFinish(bool withSlot);

    Arguments m_args;
    Dependencies m_deps;
    bool m_started = false;
    TextController m_firstName, m_lastName, m_email, m_phone, m_availability, m_treatmentSearch, m_street,
        m_houseNumber, m_zip, m_city, m_insuranceCompany, m_insuranceNumber;
    FocusRequest m_lastNameFocus, m_streetFocus, m_houseNumberFocus;
    std::optional<QDate> m_birthDate;
    std::optional<TitleType> m_title;
    std::optional<GenderType> m_gender;
    bool m_salutationChosen = false;
    bool m_entered = false;
    std::optional<QString> m_firstNameSuggestion;
    bool m_showMoreFields = false;
    std::vector<Street> m_streetSuggestions;
    std::map<int, std::unique_ptr<TextController>> m_countControllers;
    int m_nextPrescriptionKey = 1;
    std::optional<PrescriptionFormType> m_selectedFormType;
    mutable std::optional<bool> m_insuranceWasMissing;
    bool m_asksTreatments = true;
    bool m_therapistsLoaded = false;
    bool m_officeLoaded = false;
    bool m_slotPrescriptionEnsured = false;
    bool m_finished = false;
    // The last finish booked the slot.
    bool m_slotBooked = false;
    bool m_leaving = false;
    std::optional<PatientWithDetails> m_createdPatient;
    std::optional<PrescriptionWithDetails> m_primaryPrescription;
    // The last finish wrote a new prescription (not only taken-over ones).
    bool m_prescriptionCreated = false;
    std::vector<PrescriptionWithDetails> m_savedPrescriptions;
    std::map<qint64, std::vector<qint64>> m_therapistsByPrescription;
    // The prescriptions' writes, shared with the confirmed job that makes them.
    std::shared_ptr<WizardPrescriptionWrites> m_writes = std::make_shared<WizardPrescriptionWrites>();
    NameService m_names;
};

}  // namespace halvex
