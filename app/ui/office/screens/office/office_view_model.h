#pragma once

#include "core/stream.h"
#include "data/entities/db/therapist_meeting.h"
#include "data/entities/enums/patient_enums.h"
#include "data/entities/enums/prescription_enums.h"
#include "data/entities/enums/staff_enums.h"
#include "data/entities/office_permissions.h"
#include "data/services/app_context/app_context.h"
#include "data/services/app_lock/app_lock_service.h"
#include "ui/office/screens/office/detail/office_detail_form.h"
#include "ui/office/screens/office/office_settings_options.h"
#include "ui/office/screens/office/office_state.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QtQml/qqmlregistration.h>
#include <QDate>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace halvex {

class OfficeMeetingWriter;
class OfficePictures;
class OfficeSettingsWriter;
enum class OfficePicture;
struct RouteValue;
class UniversalEntityService;

// A file chosen in a file dialog: its name and content (none when it could not be read).
struct PickedDocumentFile {
    QString fileName;
    std::optional<QByteArray> bytes;
};

// The practice screen ("Praxis"): the practice record, the lists its badges count with, the team
// meetings and who acts on the device. Every settings choice is written at once through the office
// service's writer, each with its toast; the fee fields refuse what does not read as a fee.
class OfficeViewModel : public StateViewModel<OfficeState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY accessChanged)
    Q_PROPERTY(bool hasQuestionnairePin READ hasQuestionnairePin NOTIFY accessChanged)
    Q_PROPERTY(QVariantList meetings READ meetingRows NOTIFY meetingsChanged)
    Q_PROPERTY(OfficeDetailForm* details READ details CONSTANT)
    Q_PROPERTY(bool canEditDetails READ canEditDetails NOTIFY accessChanged)
    // The documents tab's uploads, deletions and text editing need the practice-settings right too.
    Q_PROPERTY(bool canEditDocuments READ canEditDetails NOTIFY accessChanged)
public:
    struct Dependencies {
        Stream<std::optional<Office>> office;
        Stream<std::vector<Treatment>> treatments;
        Stream<std::vector<HeilpraktikerServiceBlock>> serviceBlocks;
        Stream<std::vector<Therapist>> therapists;
        Stream<std::vector<OfficeDocument>> documents;
        // Every meeting row, deleted ones included.
        Stream<std::vector<TherapistMeeting>> meetings;
        Stream<AppLockState> lockStates;
        // The acting person's rights.
        Stream<OfficePermissions> permissions;
        // None: the settings are not written.
        std::shared_ptr<OfficeSettingsWriter> settings;
        // None: the meetings are not written.
        std::shared_ptr<OfficeMeetingWriter> meetingWriter;
        // Makes the running application address patients by the stored policy text.
        std::function<void(const QString& policy)> applySalutation;
        // Asks for and stores the questionnaire PIN on the screen's context.
        std::function<QCoro::Task<bool>(QPointer<QObject> context)> promptQuestionnairePin;
        // Opens the master-data edit screen with the record and the field to focus (none: the name).
        std::function<void(QObject* context, std::optional<Office> office, std::optional<QString> focusField)>
            openDetails;
        // The backend's server functions and the practice id their bodies carry; none: the bank
        // actions fail with their toasts.
        FunctionInvoker invokeFunction;
        std::function<QCoro::Task<qint64>()> getOfficeId;
        // The return address handed to the bank's web form (bankCallbackAddress).
        QString bankCallbackUrl;
        // Opens an address in the browser; QDesktopServices when not given.
        std::function<bool(const QUrl&)> openUrl;
        // Whether the application was started from the bank's return address.
        std::function<bool()> startedFromBankReturn;
        // None: the picture tiles upload nothing (and say so).
        std::shared_ptr<OfficePictures> pictures;
        // The sender domain's dialogs; the dialog host's when not given.
        std::function<QCoro::Task<void>(QVariantList records)> showDnsRecords;
        std::function<QCoro::Task<std::optional<QString>>()> askCloudflareToken;
        // The documents tab: the file dialog for one PDF (name and bytes; none when cancelled), the upload
        // to bucket "documents" answering the file's stored address, the row writes and the page pushes.
        std::function<QCoro::Task<std::optional<PickedDocumentFile>>()> pickPdf;
        std::function<QCoro::Task<QString>(QString path, QByteArray bytes)> uploadDocument;
        std::function<QCoro::Task<std::optional<OfficeDocument>>(OfficeDocument)> addDocument;
        std::function<QCoro::Task<bool>(qint64)> removeDocument;
        std::function<void(QObject* context, const RouteValue& route)> push;
        // The anamnesis forms (not deleted) and their soft deletion at the backend.
        Stream<std::vector<AnamnesisForm>> anamnesisForms;
        std::function<QCoro::Task<bool>(qint64)> removeAnamnesisForm;
        // The confirmation dialog; the dialog host's DialogAlert when not given.
        std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert;
        ToastService* toast = nullptr;
    };
    // From the service registry; a service that is not registered leaves its part silent.
    static Dependencies registryDependencies();
    // The documents stream, the upload to bucket "documents" and the row writes over the entity service.
    static void wireDocuments(Dependencies& d, UniversalEntityService& entities);
    // The anamnesis forms' stream and deletion over the entity service.
    static void wireAnamnesisForms(Dependencies& d, UniversalEntityService& entities);

    explicit OfficeViewModel(QObject* parent = nullptr);
    OfficeViewModel(Dependencies deps, QObject* parent = nullptr);

    bool isAdmin() const { return m_lock.effectiveRole == UserRole::admin; }
    bool can(OfficePermission permission) const { return m_rights.can(permission); }
    bool hasQuestionnairePin() const { return m_lock.hasQuestionnairePin(); }
    // The shown tabs ({key, label, icon, badge}), by the acting person and the practice record.
    Q_INVOKABLE QVariantList tabs() const;

    // ---- Settings: each writes at once, also a choice that is already current.
    // A choice of a drop-down by its setting ("salutationPolicy", "homeVisits", "noShowFee",
    // "onlineBooking", "insuranceScope", "letterStationery", "scanEngine", "weekends", "schedulingMode",
    // "roomManagement", "slotLength", "durationPreset") and the choice's value (OfficeSettingsChoices).
    Q_INVOKABLE void selectSetting(const QString& setting, const QVariant& value);
    QCoro::Task<void> select(QString setting, QVariant value);
    // An entered fee ("homeVisitFee" or "noShowValue"): false when it is refused (an error toast,
    // nothing written); otherwise the write has started.
    Q_INVOKABLE bool submitFee(const QString& field, const QString& text);

    QCoro::Task<void> updatePatientSalutation(SalutationPolicy policy);
    QCoro::Task<void> updateHomeVisitsEnabled(bool enabled);
    QCoro::Task<void> updateHomeVisitFeeCents(std::optional<qint64> cents);
    QCoro::Task<void> updateNoShowFee(std::optional<qint64> cents, std::optional<QString> mode,
                                      std::optional<qint64> percent);
    QCoro::Task<void> updateInsuranceScope(InsuranceScope scope);
    QCoro::Task<void> updateOnlineBooking(OnlineBookingOption option);
    QCoro::Task<void> updateUsesOwnLetterStationery(bool own);
    QCoro::Task<void> updateScanEngine(PrescriptionScanEngine engine);
    QCoro::Task<void> updateShowWeekends(bool show);
    QCoro::Task<void> updateRoomManagementEnabled(bool enabled);
    QCoro::Task<void> updateAppointmentDurationPreset(AppointmentDurationPreset preset);
    // Not shown before it is stored: the grid follows the stored record.
    QCoro::Task<void> updateSlotLength(SlotLength length);
    // Asks first; shown once it is stored.
    QCoro::Task<void> updateSchedulingMode(SchedulingMode mode);

    // ---- Master data: the read-only block shows the record's texts; editing is the edit screen's and
    // needs the practice-settings right.
    OfficeDetailForm* details() { return &m_details; }
    bool canEditDetails() const { return can(OfficePermission::officeSettings); }
    // "invoiceVatId" focuses the VAT id, anything else the name. Nothing without the right.
    Q_INVOKABLE void openDetails(const QString& focusField = {});

    // ---- Pictures: picked and stored at once, shown when the record comes back over its channel. Both
    // need the practice-settings right.
    Q_INVOKABLE void pickPicture(bool invoiceLogo);
    QCoro::Task<void> pickAndUpload(OfficePicture picture);

    // ---- Bank account: connecting opens the bank's web form (https only); the status follows the
    // record, which only the backend writes. Both need the practice-settings right.
    Q_INVOKABLE void connectBank() { (void)connectBankAccount(); }
    Q_INVOKABLE void disconnectBank() { (void)disconnectBankAccount(); }
    QCoro::Task<void> connectBankAccount();
    // Asks first.
    QCoro::Task<void> disconnectBankAccount();
    // The receipts fetch after a return from the bank; at most one per view model.
    QCoro::Task<void> fetchBankTransactions();
    int bankFetchCount() const { return m_bankFetches; }

    // ---- Sender domain: connected from the e-mail's or website's own domain (no free-mail provider),
    // its DNS records entered by hand or set through Cloudflare; a pending domain is verified once per
    // screen. The status follows the record, which only the backend writes. All need the
    // practice-settings right.
    Q_INVOKABLE void connectDomain() { (void)connectEmailDomain(); }
    Q_INVOKABLE void showDomainRecords() { (void)showEmailDomainDns(); }
    Q_INVOKABLE void disconnectDomain() { (void)disconnectEmailDomain(); }
    QCoro::Task<void> connectEmailDomain();
    QCoro::Task<void> setupEmailDomainViaCloudflare();
    // Nothing without records held.
    QCoro::Task<void> showEmailDomainDns();
    // Asks first.
    QCoro::Task<void> disconnectEmailDomain();
    bool autoVerifyAsked() const { return m_domainVerifyAsked; }

    // ---- Questionnaire PIN and meetings
    Q_INVOKABLE void setQuestionnairePin();
    QCoro::Task<void> promptQuestionnairePin();

    // The practice's meetings that are not deleted, as the meetings section reads them: id, therapistId
    // (null for the whole practice), officeId, createdAt (ISO text), title, weekday, startMinutes and
    // endMinutes (minutes since midnight).
    QVariantList meetingRows() const;
    const std::vector<TherapistMeeting>& meetings() const { return m_meetings; }
    // The record of a changed meeting's map (as meetingRows'), over the stored meeting with that id;
    // none without one.
    std::optional<TherapistMeeting> changedMeeting(const QVariantMap& changed) const;
    Q_INVOKABLE void saveMeeting(const QString& title, int weekday, int startMinutes, int endMinutes);
    // `opened`: the meeting's map as its editor opened with it (the stored meeting when not given);
    // only what differs from it is sent, so what another device changed since in the other fields stays.
    Q_INVOKABLE void updateMeeting(const QVariantMap& changed, const QVariantMap& opened = {});
    // As updateMeeting; true when the meeting was stored.
    QCoro::Task<bool> onUpdateMeeting(QVariantMap changed, QVariantMap opened);
    // Asks first (the standard alert dialog).
    Q_INVOKABLE void deleteMeeting(qint64 id);
    QCoro::Task<void> onDeleteMeeting(TherapistMeeting meeting);

    // ---- Documents: uploaded PDFs (newest first) and the cards of the two texts patients sign.
    // The live documents whose type begins with "general", by creation time, newest first.
    std::vector<OfficeDocument> generalDocuments() const;
    // {id, title, fileUrl, deleteMessage} per general document.
    Q_INVOKABLE QVariantList generalDocumentRows() const;
    // The card of a signed text's kind: {title, subtitle}: "Eigener Text" when the kind's current row
    // holds text, else "Standardtext".
    Q_INVOKABLE QVariantMap practiceTextCard(const QString& kind) const;
    Q_INVOKABLE void uploadDocument() { (void)createGeneralDocument(); }
    Q_INVOKABLE void removeDocument(qint64 id) { (void)deleteDocument(id); }
    // Opens a general document in the PDF viewer (nothing without a stored file).
    Q_INVOKABLE void openDocument(qint64 id);
    Q_INVOKABLE void editPracticeText(const QString& kind);
    QCoro::Task<void> createGeneralDocument();
    QCoro::Task<void> deleteDocument(qint64 id);

    // ---- Anamnesis forms: the list opens the editor (new or stored form) and deletes.
    const std::vector<AnamnesisForm>& anamnesisForms() const { return state().anamnesisForms; }
    // {id, name, fieldCount, defaultLabel} per form: the decoded fields (0 when they do not decode) and
    // the default's therapy-type label ("-" without one).
    Q_INVOKABLE QVariantList anamnesisFormRows() const;
    Q_INVOKABLE void openAnamnesisForm(qint64 id);
    Q_INVOKABLE void createAnamnesisForm();
    // Deletes (the list asks first) and reports by toast; no other form's default changes.
    Q_INVOKABLE void removeAnamnesisForm(qint64 id) { (void)deleteAnamnesisForm(id); }
    QCoro::Task<void> deleteAnamnesisForm(qint64 id);

Q_SIGNALS:
    // The acting person or their rights changed: the tabs and the PIN card read again.
    void accessChanged();
    void meetingsChanged();

private:
    // The settings pattern: the change shown at once (when there is a record), the write awaited, its
    // toast; on failure the record from before put back into the then current state.
    QCoro::Task<void> optimistic(QString operation, Office::Changes changes,
                                 std::function<QCoro::Task<void>(OfficeSettingsWriter&)> write, QString success,
                                 QString failure);
    QCoro::Task<std::optional<bool>> alert(DialogAlertArgs args);
    // A server function with the practice id in its body. It takes copies of what it calls, so it runs to its
    // end when the view model goes meanwhile; without a backend it fails.
    static QCoro::Task<Json> callForOffice(FunctionInvoker invoke, std::function<QCoro::Task<qint64>()> officeId,
                                           QString function, Json body);
    void setBankConnecting(bool on);
    // After each record: a pending connection (or a start from the return address) fetches once.
    void maybeHandleBankReturn();
    void setDomainState(std::function<void(OfficeState&)> change);
    QCoro::Task<void> askDnsSetupMethod(QVariantList records);
    QCoro::Task<void> showDnsRecords(QVariantList records);
    // After each record: a pending domain is verified once per view model.
    void maybeAutoVerifyEmailDomain();

    Dependencies m_deps;
    AppLockState m_lock;
    OfficePermissions m_rights;
    std::vector<TherapistMeeting> m_meetings;
    OfficeDetailForm m_details;
    bool m_bankReturnHandled = false;
    bool m_domainVerifyAsked = false;
    int m_bankFetches = 0;
};

}  // namespace halvex
