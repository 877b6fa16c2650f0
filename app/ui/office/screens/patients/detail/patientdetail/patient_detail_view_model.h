#pragma once

#include "core/stream.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient_image.h"
#include "data/entities/enums/appointment_enums.h"
#include "data/entities/office_permissions.h"
#include "data/services/app_lock/app_lock_service.h"
#include "ui/office/screens/patients/detail/patientdetail/anamnese_edit_controller.h"
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_dialog_answers.h"
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_form_values.h"
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_state.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/focus_request.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace halvex {

struct ProposalWrites;

class AddressService;
class AppointmentService;
class BackendClient;
class CardReaderService;
struct InsuredPersonData;
class TrackingService;
class ComplaintService;
class NameService;
class OfficeService;
class PainAreaService;
class PatientImageService;
class PatientService;
class PrescriptionService;
class UniversalEntityService;
namespace db {
class PatientSignatureDao;
}

// The patient detail: one saved patient (or a new one) with its master-data form, the live lists of
// its records, editing, saving and deleting, and the app-wide guard against losing unsaved edits.
class PatientDetailViewModel : public StateViewModel<PatientDetailState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created with its arguments by the page that shows it.")
    Q_PROPERTY(TextController* firstName READ firstName CONSTANT)
    Q_PROPERTY(TextController* lastName READ lastName CONSTANT)
    Q_PROPERTY(TextController* phone READ phone CONSTANT)
    Q_PROPERTY(TextController* email READ email CONSTANT)
    Q_PROPERTY(TextController* zip READ zip CONSTANT)
    Q_PROPERTY(TextController* city READ city CONSTANT)
    Q_PROPERTY(TextController* street READ street CONSTANT)
    Q_PROPERTY(TextController* houseNumber READ houseNumber CONSTANT)
    Q_PROPERTY(TextController* doctor READ doctor CONSTANT)
    Q_PROPERTY(TextController* availability READ availability CONSTANT)
    Q_PROPERTY(TextController* insuranceCompany READ insuranceCompany CONSTANT)
    Q_PROPERTY(TextController* insuranceNumber READ insuranceNumber CONSTANT)
    Q_PROPERTY(TextController* insuredPerson READ insuredPerson CONSTANT)
    Q_PROPERTY(TextController* notes READ notes CONSTANT)
    Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges NOTIFY changed)
    Q_PROPERTY(bool isSaving MEMBER isSaving NOTIFY changed)
    Q_PROPERTY(bool canDeleteRecords MEMBER canDeleteRecords NOTIFY changed)
    Q_PROPERTY(bool canMergePatients READ canMergePatients NOTIFY changed)
    Q_PROPERTY(int activeTab MEMBER activeTab NOTIFY changed)
    Q_PROPERTY(int tabsKeyVersion MEMBER tabsKeyVersion NOTIFY changed)
public:
    struct Dependencies {
        UniversalEntityService* entities = nullptr;
        OfficeService* office = nullptr;
        PrescriptionService* prescriptions = nullptr;
        AppointmentService* appointments = nullptr;
        PainAreaService* painAreas = nullptr;
        ComplaintService* complaints = nullptr;
        PatientImageService* images = nullptr;
        db::PatientSignatureDao* signatures = nullptr;
        // Geocoding of the postal code.
        PatientService* patients = nullptr;
        // The shared address lookup; never disposed here.
        AddressService* address = nullptr;
        Stream<OfficePermissions> permissions;
        Stream<AppLockState> lockStates;
        ToastService* toast = nullptr;
        // Navigation of the page's context; the router's when unset.
        std::function<void(QObject*, const RouteValue&)> navigate;
        // DialogDiscardChanges; the standard dialog when unset.
        std::function<QCoro::Task<std::optional<bool>>(std::function<void()> discard)> discardDialog;
        // "Rezept erstellen?"; the standard alert when unset.
        std::function<QCoro::Task<PrescriptionPromptChoice>(PrescriptionPromptRequest)> prescriptionPrompt;
        // Makes sure a new prescription has treatments before it is planned; unchanged when unset.
        std::function<QCoro::Task<PrescriptionWithDetails>(QPointer<QObject>, PrescriptionWithDetails)> ensureTreatments;
        // The health-card reader.
        CardReaderService* cardReader = nullptr;
        TrackingService* tracking = nullptr;
        // The AI scan of an identity document; the backend's over `backend` when unset.
        std::function<QCoro::Task<std::optional<Json>>(QByteArray)> scanPatientId;
        // Closes the page after it deleted its patient; the router's pop when unset.
        std::function<void(QObject*)> popPage;
        // The file dialog for one picture: none when cancelled, empty bytes for an unreadable file; the
        // standard picture dialog when unset.
        std::function<QCoro::Task<std::optional<QByteArray>>()> pickImage;
        // The file dialog of the media upload: none when cancelled; the standard media dialog when unset.
        std::function<QCoro::Task<std::optional<PickedMediaFile>>()> pickMediaFile;
        // The media tab's dialogs: the rename dialog (title, text, with "Löschen") answers the text to
        // save, "delete" for "Löschen", or none; the delete confirmation answers true to delete. The
        // standard dialogs when unset.
        std::function<QCoro::Task<MediaRenameAnswer>(QString title, QString text, bool withDelete)> mediaRenameDialog;
        std::function<QCoro::Task<bool>()> mediaDeleteConfirm;
        // Server functions (the questionnaire link, a mail sent again).
        BackendClient* backend = nullptr;
        // "Fragebogen-Link" with the link's QR code; the standard dialog when unset.
        std::function<void(QObject* context, const QString& url, std::function<void()> copy)> qrDialog;
        // The system clipboard when unset.
        std::function<void(const QString&)> copyToClipboard;
    };
    static Dependencies registryDependencies();

    PatientDetailViewModel(std::optional<PatientWithDetails> patientWithDetails, bool focusPhone,
                           std::optional<QString> initialSearchName, std::optional<Json> prefilledScanData,
                           Dependencies deps, QObject* parent = nullptr);
    ~PatientDetailViewModel() override;

    // The view calls this once after its first frame; the focus requests scheduled for it start then.
    Q_INVOKABLE void firstFrameDrawn();
    void dispose() override;

    // ---- Tabs and rights
    Q_INVOKABLE void setActiveTab(int index);
    Q_INVOKABLE void jumpToTab();
    bool canMergePatients() const { return state().stored() && !isTherapistRole; }

    // ---- Unsaved changes and the guard
    bool hasUnsavedChanges() const;
    // The guard body: true when the page may be left.
    QCoro::Task<bool> discardGuardBody();
    Q_INVOKABLE void confirmDiscardUnsavedChanges();
    Q_INVOKABLE void consumeTherapistPickerRequest();

    // ---- Field updates
    void updateTitle(std::optional<TitleType> title);
    void updateGender(std::optional<GenderType> gender);
    void updateBirthDate(std::optional<Timestamp> date);
    void updateSelectedTherapist(std::optional<Therapist> therapist);
    void updateInsuranceType(std::optional<InsuranceType> type);
    Q_INVOKABLE void onInsuranceSelected();
    Q_INVOKABLE void updateBeihilfe(bool value);
    Q_INVOKABLE void updateCoPaymentExempt(bool value);
    void updateCoPaymentExemptUntil(std::optional<Timestamp> date);
    void updatePreferredTherapistGender(std::optional<QString> value);
    void updateSalutation(std::optional<QString> value);
    Q_INVOKABLE void updateBirthdayGreetings(bool value);
    Q_INVOKABLE void updateAppointmentReminders(bool value);
    Q_INVOKABLE void updateReviewRequests(bool value);
    Q_INVOKABLE void updateRecallEmails(bool value);
    Q_INVOKABLE void updateNewsletter(bool value);
    Q_INVOKABLE void updatePostalDispatch(bool value);
    void updateAnamnesisForm(std::optional<qint64> formId);
    const std::map<QString, Json>& pendingPreferences() const { return m_pendingPreferences; }
    std::optional<PatientWithDetails> patientWithPendingPreferences() const;
    Patient applyPendingPreferences(Patient patient) const;
    QCoro::Task<void> toggleReferralContacted(PatientReferral referral);
    bool isSingleTherapistPractice() const;
    void selectLocality(Locality locality);
    void selectStreet(Street street);
    Q_INVOKABLE void selectName(const QString& name);
    // The first-name field lost the focus: title and gender from a known first name.
    Q_INVOKABLE void onFirstNameFocusLost();

    // ---- Editing and saving
    Q_INVOKABLE void editPatient(bool highlightMissing = false);
    Q_INVOKABLE void editPatientForTherapist();
    QCoro::Task<void> savePatient();
    Q_INVOKABLE void cancelEditPatient();
    PatientDetailState clearDiscardWarning();
    // True when the backend marked the patient deleted.
    QCoro::Task<bool> deletePatient();
    static AppointmentType defaultTherapyTypeFor(const PatientWithDetails& patient,
                                                 const std::vector<AppointmentType>& offered);
    // Work scheduled after the current frame still running (tests wait for it).
    bool promptPending() const { return m_promptPending; }

    // ---- Media
    // Refreshes the local copy of the patient's media from the backend; one load at a time.
    QCoro::Task<void> loadPatientImages();
    // True when the medium was deleted (toast by kind); the list follows through the media stream.
    QCoro::Task<bool> deletePatientImage(PatientImage image);
    // A blank text clears the title.
    QCoro::Task<void> updatePatientImageTitle(PatientImage image, QString title);
    // Picks one file and uploads it as document, video or photo; one upload at a time.
    QCoro::Task<void> uploadPatientMediaFromGallery();
    // A camera photo; nothing while an upload runs.
    QCoro::Task<void> uploadPatientImageFromBytes(QByteArray bytes);
    // Opens the medium at this index of the full media list: a document in the PDF viewer (nothing
    // without address), anything else in the media viewer at that index.
    void openPatientImage(int fullIndex);
    // The rename dialog of a tile's long press, with "Löschen", which then asks before deleting.
    QCoro::Task<void> managePatientImage(int fullIndex);
    // The rename dialog; true when the user chose "Löschen" (offered only with `withDelete`).
    QCoro::Task<bool> renamePatientImage(PatientImage image, bool withDelete);
    // Asks "Wirklich löschen?" and deletes; true when the medium was deleted.
    QCoro::Task<bool> confirmAndDeletePatientImage(PatientImage image);

    // ---- Profile completeness and the tab badge
    // Name, contact, street, postal code and city, insurance type, and for `law`, `other` or no type
    // also the insurance company and number: six or eight fields in that order.
    std::vector<ProfileField> profileFields() const;
    int patientMissingFieldCount() const;
    // The master-data and complaint proposals that need a decision.
    int actionableProposalCount() const;
    // The consent documents the patient has not agreed to in their current version (0 to 2).
    int consentPendingCount() const;
    int stammdatenBadgeCount() const {
        return patientMissingFieldCount() + actionableProposalCount() + consentPendingCount();
    }

    // ---- Prescriptions and reports
    // The prescriptions that carry the "Unvollständig" pill.
    int incompletePrescriptionCount() const;
    // The appointments that took place (or should have) without a report.
    int missingReportCount() const;
    std::optional<QString> reportContextLabelFor(const AppointmentWithDetails& appointment) const;

    // ---- Mails
    // The patient's mails that failed or were skipped and still need someone to act.
    int failedEmailsCount() const;
    // True when the backend confirmed sending the mail again to `address`.
    QCoro::Task<bool> retryFailedEmail(SentEmail mail, QString address);
    // True when the mail's "ignored" mark was stored.
    QCoro::Task<bool> ignoreFailedEmail(SentEmail mail);

    // ---- Proposals from the questionnaire
    // The pending master-data proposals whose values differ from the patient's (none without a patient).
    std::vector<PatientSignature> actionableMasterDataProposals() const;
    // The pending complaint proposals with at least one complaint entry.
    std::vector<PatientSignature> actionableComplaintProposals() const;
    // Writes one proposed value into the patient record, marked as the patient's own entry; true when it
    // was written or there was nothing to write.
    QCoro::Task<bool> applyProposalField(PatientSignature proposal, QString key);
    // Marks a master-data proposal "accepted" when any of its keys were taken over, else "rejected".
    QCoro::Task<void> resolveProposal(PatientSignature proposal, std::set<QString> acceptedKeys);
    QCoro::Task<void> rejectAllProposals();
    // The statuses of these master-data proposals (accepted with the keys taken over, else rejected), one after
    // the other, as one confirmed job.
    QCoro::Task<void> resolveProposals(std::vector<std::pair<PatientSignature, std::set<QString>>> decided);
    // These complaint proposals taken over whole, one after the other, as one confirmed job.
    // True when every proposal was taken over.
    QCoro::Task<bool> acceptComplaintProposals(std::vector<PatientSignature> proposals);
    // Creates the complaints at the accepted positions and marks the proposal.
    QCoro::Task<void> resolveComplaintProposal(PatientSignature proposal, std::set<int> acceptedPositions);
    QCoro::Task<void> acceptComplaintProposal(PatientSignature proposal);
    QCoro::Task<void> rejectComplaintProposal(PatientSignature proposal);

    // ---- Identity-document scan and health card (nothing is saved: the form is filled)
    // The scanner dialog that delivered an image: whether it is still open, and closing it.
    struct ScannerDialog {
        std::function<bool()> isOpen;
        std::function<void()> close;
    };
    // Scans the image with the backend's AI, fills the form from the result and closes the scanner.
    // A result that arrives after the page or the scanner is gone is dropped.
    QCoro::Task<void> processPatientIdImage(QByteArray image, ScannerDialog scanner);
    // The scan's keys into the editors and the title, gender, birth date and insurance type.
    void prefillFromIdScanData(const Json& data);
    // Reads the health card into the form; true when it was read and taken over. One read at a time.
    QCoro::Task<bool> readInsuranceCard();
    void prefillFromInsuranceCard(const InsuredPersonData& card);
    bool isReadingCard = false;

    // ---- Duplicates
    // The live patients other than this one that share a name key (current or former name) with it;
    // none for a new patient.
    QCoro::Task<std::vector<Patient>> findDuplicateCandidates();
    // Merges the duplicate into this patient at the backend; true when merged.
    QCoro::Task<bool> mergeDuplicateInto(qint64 duplicateId);

    // ---- Questionnaire link
    // Asks the backend for the patient's questionnaire link and shows it as a QR code.
    QCoro::Task<void> showFormQrCode(QObject* context);

    // ---- Profile picture
    QCoro::Task<void> pickAndUploadAvatarFromGallery();
    QCoro::Task<void> uploadAvatarFromBytes(QByteArray bytes);
    QCoro::Task<void> removeAvatar();
    // The state's patient with this picture address (the empty text for none).
    void applyAvatarUrlLocally(std::optional<QString> address);

    // ---- Fields
    TextController firstNameController, lastNameController, phoneController, emailController, zipController,
        cityController, streetController, houseNumberController, doctorController, availabilityController,
        insuranceCompanyController, insuranceNumberController, insuredPersonController, notesController;
    AnamneseEditController anamneseEditController;
    FocusRequest firstNameFocus, lastNameFocus, streetFocus, houseNumberFocus, birthDateFocus, insuranceNumberFocus,
        emailFocus, phoneFocus, zipFocus, availabilityFocus, doctorFocus, insuranceCompanyFocus, notesFocus;
    std::vector<PatientImage> patientImages;
    bool isLoadingImages = false;
    bool isUploadingMedia = false;
    bool isTherapistRole = false;
    // The device is used in a therapist's session (then the consent card raises no attention).
    bool therapistSession = false;
    bool canDeleteRecords = true;
    std::optional<Office> office;
    int activeTab = 0;
    int tabsKeyVersion = 0;
    std::optional<int> initialTabIndex;
    std::optional<Json> pendingPrescriptionScan;
    bool discardDialogShowing = false;
    bool gkvEnabled = true;
    bool privateInsuranceOffered = true;
    QString initialFirstName;
    std::optional<QByteArray> avatarBytes;
    bool isSaving = false;

    NameService& nameService() { return *m_nameService; }

    TextController* firstName() { return &firstNameController; }
    TextController* lastName() { return &lastNameController; }
    TextController* phone() { return &phoneController; }
    TextController* email() { return &emailController; }
    TextController* zip() { return &zipController; }
    TextController* city() { return &cityController; }
    TextController* street() { return &streetController; }
    TextController* houseNumber() { return &houseNumberController; }
    TextController* doctor() { return &doctorController; }
    TextController* availability() { return &availabilityController; }
    TextController* insuranceCompany() { return &insuranceCompanyController; }
    TextController* insuranceNumber() { return &insuranceNumberController; }
    TextController* insuredPerson() { return &insuredPersonController; }
    TextController* notes() { return &notesController; }

Q_SIGNALS:
    // Listeners are to rebuild without a new state value.
    void changed();

private:
    void notify() { Q_EMIT changed(); }
    void announce(PatientDetailState next) {
        setState(std::move(next));
        notify();
    }
    bool mounted() const { return context() && !isDisposed(); }
    void afterFirstFrame(std::function<void()> callback);
    void afterCurrentFrame(std::function<void()> callback);
    void focusAfterFirstFrame(FocusRequest& focus);

    void initializeWithPatient(const PatientWithDetails& p);
    void startPatientListeners();
    void listenForPrescriptions();
    void listenForAppointments();
    void listenForInvoices();
    void listenForSentEmails();
    void listenForPainAreas();
    void listenForReferrals();
    void listenForPatientImages();
    void listenForTherapists();
    void listenForPatientUpdates();
    void listenToCurrentUserRole();
    void listenForAddressSuggestions();
    void listenForOffice();
    QCoro::Task<void> autoApplyAvailabilityFromProposals(std::vector<PatientSignature> proposals);
    // The services and the toast context a confirmed proposal job writes through.
    ProposalWrites proposalWrites();
    void attachEditorListeners();
    void updateInsuranceSuggestions();
    void updateAppointmentsWithoutPrescription(std::optional<std::vector<PrescriptionWithDetails>> prescriptions,
                                               std::optional<std::vector<AppointmentWithDetails>> appointments);
    void setPendingPreference(const QString& key, Json value);
    void setSaving(bool saving);

    QCoro::Task<void> uploadAvatarBytes(qint64 patientId, QByteArray bytes);
    QCoro::Task<void> uploadPatientImageBytes(QByteArray bytes);
    void setUploadingMedia(bool value);
    QCoro::Task<void> savePatientInternal(bool isRetry = false);
    // The save found the patient deleted at another desk (its caller tells it): edit mode left, back to the list.
    void leaveDeletedPatient();
    QCoro::Task<void> saveAnamneseChanges();
    QCoro::Task<bool> saveAnamneseData(Json answers);
    QCoro::Task<bool> dropVanishedTherapistAssignment(std::optional<qint64> therapistId);
    void promptCreatePrescriptionAfterCreate(PatientWithDetails patient);
    QCoro::Task<void> runPrescriptionPrompt(PatientWithDetails patient);
    QCoro::Task<void> createPrescriptionAndPlanAppointments(PatientWithDetails patient, std::optional<qint64> count,
                                                            AppointmentType type);
    void navigateTo(const RouteValue& route);

    Dependencies m_deps;
    std::unique_ptr<NameService> m_nameService;
    std::map<QString, Json> m_pendingPreferences;
    // The record the editors were last loaded from: a save sends only what differs from it.
    std::optional<Patient> m_formBase;
    std::vector<std::function<void()>> m_afterFirstFrame;
    bool m_firstFrameDone = false;
    bool m_patientListenersStarted = false;
    // The postal-code editor changed while this form is open: only then a locality answer is taken.
    bool m_zipTyped = false;
    // The editors are being loaded from a record (or a picked suggestion): no lookups.
    bool m_loading = false;
    // A value was picked for these since the form was loaded; until then a stored text is kept.
    bool m_titleTouched = false;
    bool m_genderTouched = false;
    bool m_insuranceTypeTouched = false;
    bool m_promptPending = false;
    // The availability text being taken over from a proposal right now.
    std::optional<QString> m_availabilityInFlight;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
