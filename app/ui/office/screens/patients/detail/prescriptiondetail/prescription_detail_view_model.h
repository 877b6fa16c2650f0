#pragma once

#include "core/stream.h"
#include "core/subscription.h"
#include "core/timer_source.h"
#include "data/entities/db/bank_transaction.h"
#include "data/entities/db/gkv_tariff.h"
#include "data/entities/db/health_insurer.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/office.h"
#include "data/entities/db/sent_email.h"
#include "data/entities/db/therapist.h"
#include "data/entities/enums/gkv_enums.h"
#include "data/entities/office_permissions.h"
#include "data/services/gkv_documents_pdf/gkv_back_side_row.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/focus_request.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_rules.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_state.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_insurer_names.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_scan_prefill.h"
#include "data/services/prescription_scan/prescription_scan_service.h"
#include "data/services/prescriptions/prescription_completeness.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/view_model/write_queue.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace halvex {

class AddressService;
class AppointmentService;
class BackendClient;
class BankTransactionService;
class GkvBackSidePdfService;
class GkvCoPaymentPdfService;
class PrescriptionAppointmentsPdfService;
class InvoicePdfService;
class NameService;
class OfficeService;
class PrescriptionService;
class UniversalAssociationService;
class UniversalEntityService;
class TrackingService;
struct DialogAlertArgs;

// How the page was opened: scan data carried into a stored prescription, the data of a captured
// prescription, and whether the form starts in edit mode.
struct PrescriptionDetailOptions {
    bool carryoverFromScan = false;
    std::optional<Json> prefilledScanData;
    bool startInEditMode = false;
};

// One prescription of one patient, or a new one: its form, its start-up from the record or the patient,
// editing, saving and deleting, and the page's status, action-bar and badge values.
class PrescriptionDetailViewModel : public StateViewModel<PrescriptionDetailState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created with its patient and prescription by the page that shows it.")
public:
    struct Dependencies {
        UniversalEntityService* entities = nullptr;
        UniversalAssociationService* links = nullptr;
        OfficeService* office = nullptr;
        PrescriptionService* prescriptions = nullptr;
        AppointmentService* appointments = nullptr;
        // The shared address lookup; never disposed here.
        AddressService* address = nullptr;
        Stream<OfficePermissions> permissions;
        // Storage of the scan image and the delete procedure.
        BackendClient* backend = nullptr;
        ToastService* toast = nullptr;
        // Asks whether to save a new prescription without treatments; the standard alert when unset.
        std::function<QCoro::Task<bool>(QObject* context)> confirmSaveWithoutTreatments;
        // The recognition of a captured prescription and the usage events.
        PrescriptionScanService* scanner = nullptr;
        TrackingService* tracking = nullptr;
        // Shows a DialogAlert (the AI question, the signature warning); the dialog host's when unset.
        std::function<QCoro::Task<std::optional<bool>>(const DialogAlertArgs& args)> alert;
        // The practice's bank receipts and the stored invoice PDFs.
        BankTransactionService* bankTransactions = nullptr;
        InvoicePdfService* invoicePdf = nullptr;
        // Adds the geocoded "location" of a "zip" to patient fields about to be written (the patient
        // service's through the registry when unset).
        std::function<QCoro::Task<void>(Json& fields, std::optional<Patient> stored)> addLocation;
        // The timer of the differences' fade-out period; the system's when unset.
        TimerSource* timers = nullptr;
        // The printed documents: the appointments overview, the co-payment letters, the back side.
        PrescriptionAppointmentsPdfService* appointmentsPdf = nullptr;
        GkvCoPaymentPdfService* coPaymentPdf = nullptr;
        GkvBackSidePdfService* backSidePdf = nullptr;
    };
    static Dependencies registryDependencies();

    using Options = PrescriptionDetailOptions;

    PrescriptionDetailViewModel(PatientWithDetails patient, std::optional<PrescriptionWithDetails> prescription,
                                Dependencies deps, Options options = {}, QObject* parent = nullptr);
    ~PrescriptionDetailViewModel() override;

    // ---- Start-up

    // The view calls this once after its first frame: the callbacks registered at construction run, in
    // registration order.
    Q_INVOKABLE void firstFrameDrawn();
    // Callbacks the view still has to run after its first frame.
    std::size_t pendingFirstFrameCallbacks() const { return m_afterFirstFrame.size(); }

    // ---- Derived values

    bool showGkvSection() const;
    bool hasPrescriptionImage() const;
    std::vector<AppointmentType> availableTherapyTypes() const;
    std::vector<PrescriptionWithDetails> otherPatientPrescriptions() const;
    bool hasSavedScan() const;
    // The values the completeness checks read, from the form being edited.
    PrescriptionCompletenessInput completenessInput() const;
    // The checked fields that are not filled, in check order.
    std::vector<PrescriptionRequiredField> missingRequiredFields() const;
    bool hasPrintableAppointments() const;
    bool canMarkAsBillable() const;
    std::vector<AppointmentWithDetails> futureCancelableAppointments() const;
    std::optional<PrescriptionStatus> lifecycleStatus() const;
    std::optional<InvoiceStatusInfo> invoiceStatusInfo() const;

    // ---- Page rules

    // Everything the pill and the bar read now; the booking fallback comes from the page's arguments.
    PrescriptionPageInput pageInput(bool bookingFallback = false) const;
    std::optional<PrescriptionStatusPill> statusPill() const { return prescriptionStatusPill(pageInput()); }
    std::array<std::optional<PrescriptionActionEntry>, 5> actionBar(bool bookingFallback = false) const {
        return prescriptionActionBar(pageInput(bookingFallback));
    }
    int overviewBadgeCount() const;
    int appointmentIssueCount() const;
    std::vector<Therapist> distinctTherapists() const;
    Q_INVOKABLE void setActiveTab(int index);
    int activeTab() const { return m_activeTab; }

    // ---- Editing

    Q_INVOKABLE void editPrescription(bool highlightMissing = false);
    PrescriptionDetailState updateDate(std::optional<Timestamp> date);
    PrescriptionDetailState updateBirthDate(std::optional<Timestamp> date);
    PrescriptionDetailState updateAccidentDate(std::optional<Timestamp> date);
    PrescriptionDetailState updateAccidentInsurer(std::optional<qint64> id);
    void updateInsuranceType(std::optional<InsuranceType> type);
    void setFormType(std::optional<PrescriptionFormType> type);
    void setTherapyType(std::optional<AppointmentType> type);
    QCoro::Task<void> setFollowUp(bool value);
    void updateTreatments(std::vector<Treatment> treatments);
    void updateTreatmentCount(qint64 treatmentId, qint64 count);
    void selectName(const QString& name);
    void selectPatientLocality(const Locality& locality);
    void selectOfficeLocality(const Locality& locality);
    void selectPatientStreet(const Street& street);
    void selectOfficeStreet(const Street& street);
    bool hasUnsavedChanges() const;
    Q_INVOKABLE void cancelEditPrescription();
    PrescriptionDetailState clearDiscardWarning();
    Q_INVOKABLE void confirmDiscardUnsavedChanges();

    // ---- Saving and deleting

    QCoro::Task<bool> savePrescription();
    QCoro::Task<bool> deletePrescription();

    // ---- Billing

    // Marks the stored prescription billable by hand (only "manually_billable" is written).
    QCoro::Task<void> markAsBillable();
    // Cancels the future appointments one after another (only their status is written); counts failures.
    QCoro::Task<void> cancelAllFutureAppointments();
    QCoro::Task<void> cancelFutureAndMarkAsBillable();
    // The actions "Abrechenbar setzen" (problems, then the confirmation that fits) and "Termine absagen"
    // (its confirmation); each completes once the operation it started has finished.
    QCoro::Task<void> markAsBillableAction();
    QCoro::Task<void> cancelAppointmentsAction();
    // What keeps the prescription from being billed, in check order (empty when nothing does).
    QStringList billingProblems() const;
    // Offers the invoice's stored PDF in the save dialog.
    QCoro::Task<void> downloadInvoicePdf();

    // ---- Statutory data, co-payment, abort and back side (each write queued on `writes`)

    // The editing copies; saving the prescription writes them.
    void setGkvPrescriptionCategory(std::optional<QString> stored);
    void setGkvCoPaymentStatus(std::optional<QString> stored);
    void setGkvInterruptionMark(std::optional<QString> stored);
    void setGkvUrgent(bool urgent);
    // The stored prescription's documented collection attempts.
    std::vector<GkvCoPaymentAttempt> coPaymentAttempts() const;
    // The co-payment the selected treatments come to (tariff prices, exemption, minors); none without a
    // stored prescription or for a total of 0.
    std::optional<qint64> expectedCoPaymentCents() const;
    bool showCoPaymentCollection() const;
    static constexpr int kMaxCoPaymentAttempts = 3;
    // Records the collection with the next receipt number, then prints and files the receipt.
    QCoro::Task<void> collectCoPayment(qint64 cents);
    // Records the first request date (kept on reprints) and prints the payment request.
    QCoro::Task<void> printCoPaymentReminder(qint64 expectedCents);
    QCoro::Task<void> addCoPaymentAttempt(QString note);
    QCoro::Task<void> printCoPaymentFailedForm(qint64 expectedCents);
    QCoro::Task<void> abortTreatment(QString reason);
    QCoro::Task<void> revertTreatmentAbort();
    // The completed appointments, one row each by start; none: a blocked toast and nothing printed.
    QCoro::Task<void> printBackSideDocumentation();
    static std::vector<GkvBackSideRow> backSideRows(const std::vector<AppointmentWithDetails>& appointments);
    // Replaces the stored prescription of the state (no-op without one).
    void applyCoPaymentUpdate(Prescription updated);
    // Prints and files the appointments overview; a second start while one runs does nothing.
    QCoro::Task<void> printAppointments();

    // ---- Patient master-data differences (each queued on `writes`)

    QCoro::Task<void> applyPrescriptionFieldToPatient(QString key);
    QCoro::Task<void> applyAllPrescriptionFieldsToPatient(QStringList keys);
    QCoro::Task<void> dismissPrescriptionPatientDiff(QString key);
    QCoro::Task<void> dismissAllPrescriptionPatientDiffs(QStringList keys);
    static constexpr TimerSource::Duration kPatientDiffFadeOut{950};
    bool isPatientDiffFadingOut = false;
    // The writes of this view model, one after another.
    WriteQueue& writes() { return m_writes; }

    // ---- Scanning

    // A captured prescription image: kept, recognised with the practice's engine, filled into the form
    // and saved; `closeScanner` closes the scanner once recognition is over (while `context` is shown).
    // Gives the result of the save.
    QCoro::Task<bool> processPrescriptionImage(QByteArray image, QPointer<QObject> context,
                                               std::function<void()> closeScanner = {});
    // Fills the form from recognised values; the scan wins over what the form holds.
    void prefillFromPrescriptionScanData(const Json& data);
    // The "Unterschrift fehlt" dialog when the scan saw no doctor's signature (not awaited).
    void warnIfDoctorSignatureMissing(const Json& data);
    // Mails the stored scan to the patient; completes once its toast is shown.
    QCoro::Task<void> sendPrescriptionScan();

    // ---- Fields

    TextController numberOfAppointmentsController, insuranceCompanyController, diagnosisController,
        firstNameController, lastNameController, patientZipCodeController, patientCityController,
        patientStreetController, patientHouseNumberController, doctorController, additionalDoctorController,
        officePhoneController, officeFaxController, officeNameController, officeZipCodeController,
        officeCityController, officeStreetController, officeHouseNumberController;
    bool addressSuggestionsForPatient = true;
    FocusRequest patientStreetFocus, patientHouseNumberFocus, officeStreetFocus, officeHouseNumberFocus;
    FocusRequest lastNameFocus, numberOfAppointmentsFocus, insuranceCompanyFocus, diagnosisFocus, doctorFocus,
        officePhoneFocus, additionalDoctorFocus, officeFaxFocus, officeNameFocus;
    std::optional<QByteArray> pendingScanImage;
    TextController doctorBsnrController, doctorLanrController, icd10CodeController, indicationKeyController,
        approvalMarkController;
    FocusRequest doctorBsnrFocus, doctorLanrFocus, icd10CodeFocus;
    TextController caseNumberController;
    std::optional<QString> gkvPrescriptionCategory;
    std::optional<QString> gkvCoPaymentStatus;
    bool gkvUrgent = false;
    std::optional<QString> gkvInterruptionMark;
    TextController frequencyPerWeekMinController, frequencyPerWeekMaxController;
    bool gkvEnabled = true;
    bool privatePrescriptionsAllowed = true;
    std::vector<GkvTariff> gkvTariffs;
    std::vector<HealthInsurer> healthInsurers;
    PrescriptionScanEngine scanEngine = PrescriptionScanEngine::ai;
    bool isSingleTherapistPractice = false;
    std::vector<AppointmentType> offeredTherapyTypes{AppointmentType::physiotherapie};
    bool isPrintingAppointments = false;
    bool isDownloadingInvoice = false;
    bool canDeleteRecords = false;
    bool isBilled = false;
    bool hasPaidInvoice = false;
    std::optional<Invoice> primaryInvoice;
    bool openAppointmentsReminded = false;
    bool isDiscardDialogOpen = false;
    bool isNewFromScan = false;
    std::vector<PrescriptionWithDetails> patientPrescriptions;
    std::vector<Invoice> allInvoices;
    // Bank receipts matched to the primary invoice, in cents; none when nothing (or less than a cent).
    std::optional<qint64> assignedCents;
    std::vector<BankTransaction> allBankTransactions;
    std::vector<SentEmail> allSentEmails;
    std::optional<Timestamp> lastDunningSentAt;
    bool reminderSent = false;
    qint64 dunningAfterDays = 30;
    std::optional<qint64> attachedPrescriptionId;
    bool highlightMissing = false;
    bool appointmentCountFromScan = false;
    // Scanned treatments waiting for the treatment catalogue.
    std::vector<ScannedTreatment> pendingScannedTreatments;
    bool isSaving = false;
    // The last save found the prescription deleted at another desk (told; the page closes).
    bool deletedElsewhere = false;

    NameService& nameService() { return *m_nameService; }
    // How many tariff and insurer reads have finished (tests wait for the asynchronous one).
    int gkvLoads() const { return m_gkvLoads; }

    void dispose() override;

Q_SIGNALS:
    // Listeners are to rebuild without a new state value.
    void changed();

private:
    void notify() { Q_EMIT changed(); }
    void announce(PrescriptionDetailState next) { setState(std::move(next)); }
    void afterFirstFrame(std::function<void()> callback) { m_afterFirstFrame.push_back(std::move(callback)); }

    void initializeWithPatientData();
    void initializeWithPrescription(const PrescriptionWithDetails& p);
    void applyDefaultAppointmentCount(std::optional<InsuranceType> previous = std::nullopt);
    void attachPrescriptionStreams(std::optional<qint64> id);
    void listenForAddressSuggestions();
    void listenToCurrentUserRole();
    QCoro::Task<void> loadGkvTariffs();
    void listenForAccidentInsurers();
    void listenForInvoices(qint64 id);
    void listenForAppointments(qint64 id);
    void listenForAllPrescriptions();
    void listenForTherapists();
    void listenForOffice();
    void listenForTreatments();
    void attachTextListeners();
    void updateInsuranceSuggestions();
    bool treatmentSelectionChanged() const;
    bool blockIfBilled(const QString& message = QString());
    // The future appointments cancelled, then the prescription marked billable when asked: one confirmed job.
    QCoro::Task<void> cancelFutureAppointments(bool thenMarkBillable);
    void recomputeAssignedCents();
    void recomputeEmailDerivedFlags(qint64 prescriptionId);
    QCoro::Task<void> readDunningDays();
    QCoro::Task<void> applyFields(QStringList keys, bool single);
    QCoro::Task<void> persistDismissedKeys(QStringList keys);
    void maybeStartPatientDiffFadeOut();
    QCoro::Task<void> addLocation(Json& fields, std::optional<Patient> stored);
    // One column write of the stored prescription: false on refusal or failure (logged).
    QCoro::Task<bool> writePrescriptionFields(qint64 id, Json fields);
    QCoro::Task<void> collectCoPaymentNow(qint64 cents);
    // The page shows the prescription's written columns once the job reports its first step.
    void showOnceWritten(ConfirmedJob* job, Prescription updated);
    QCoro::Task<void> printCoPaymentReminderNow(qint64 expectedCents);
    QCoro::Task<void> addCoPaymentAttemptNow(QString note);
    QCoro::Task<void> setTreatmentAbort(std::optional<Timestamp> at, std::optional<QString> reason);

    QCoro::Task<bool> confirmSaveWithoutTreatments();
    QCoro::Task<std::optional<bool>> alert(DialogAlertArgs args);
    QCoro::Task<std::optional<Json>> extractPrescriptionData(QByteArray image, QPointer<QObject> context);
    QCoro::Task<bool> askToUseAiAfterOcr(QPointer<QObject> context, PrescriptionScanStatus status);
    void prefillGkvFieldsFromScan(const Json& data);
    void resolveScannedTreatments(const std::vector<ScannedTreatment>& scanned);
    QCoro::Task<bool> savePrescriptionInternal();
    Prescription buildRow(qint64 officeId, const std::optional<std::pair<QString, QString>>& upload) const;
    Json formColumns(const Prescription& row) const;
    std::map<qint64, Json> buildTreatmentCountExtraFields() const;
    QCoro::Task<std::optional<std::pair<QString, QString>>> uploadPendingPrescriptionImage(qint64 officeId,
                                                                                          qint64 patientId);
    static QCoro::Task<void> deletePrescriptionImageIfExists(BackendClient* backend, QString path);
    QCoro::Task<void> propagateTreatmentsToAppointments(std::vector<qint64> treatmentIds);
    void setSaving(bool saving);

    Dependencies m_deps;
    Options m_options;
    std::unique_ptr<NameService> m_nameService;
    std::vector<std::function<void()>> m_afterFirstFrame;
    bool m_firstFrameDone = false;
    int m_activeTab = 0;
    int m_gkvLoads = 0;
    WriteQueue m_writes;
    Subscription m_patientDiffFadeOutTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
