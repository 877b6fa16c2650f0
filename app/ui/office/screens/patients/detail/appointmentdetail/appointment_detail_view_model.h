#pragma once

#include "core/stream.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/office.h"
#include "data/entities/db/therapist.h"
#include "data/services/universal/update_result.h"
#include "data/services/app_lock/app_lock_service.h"
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_state.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/event/appointment_indicators.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <coroutine>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace halvex {

class AppointmentService;
class BackendClient;
class DialogHost;
class ComplaintService;
class OfficeService;
class PainAreaService;
class PatientImageService;
class PatientService;
class PermissionService;
class PrescriptionAppointmentsPdfService;
class PrescriptionService;
class UniversalAssociationService;
class UniversalEntityService;
class UniversalOneToManyService;
namespace db {
class PatientSignatureDao;
}

// The live no-show invoice of exactly this one appointment: the first in list order that is not
// deleted, of type "no_show", whose metadata lists this appointment id alone.
std::optional<Invoice> noShowInvoiceFor(const std::vector<Invoice>& invoices, qint64 appointmentId);

// "Fragebogen-Link": the link as a QR code; "Link kopieren" runs `copy` and closes, "Schließen" closes.
void openFormQrLinkDialog(DialogHost& host, const QString& url, std::function<void()> copy);

// A file chosen in the open dialog; `bytes` is none when its content could not be read.
struct PickedImageFile {
    std::optional<QByteArray> bytes;
};

// One appointment's detail page: the state that follows the local cache, the values derived from it,
// the status actions, the field edits and the side actions.
class AppointmentDetailViewModel : public StateViewModel<AppointmentDetailState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created with its appointment by the page that shows it.")
    Q_PROPERTY(TextController* report READ report CONSTANT)
    Q_PROPERTY(int activeTab READ activeTab NOTIFY changed)
    Q_PROPERTY(bool isUploadingImage MEMBER isUploadingImage NOTIFY changed)
    Q_PROPERTY(bool isProcessingRequest MEMBER isProcessingRequest NOTIFY changed)
    Q_PROPERTY(bool isPrintingPrescriptionAppointments MEMBER isPrintingPrescriptionAppointments NOTIFY changed)
    Q_PROPERTY(bool prescriptionBilled MEMBER prescriptionBilled NOTIFY changed)
    Q_PROPERTY(bool canDeleteAppointment READ canDeleteAppointment NOTIFY changed)
    Q_PROPERTY(bool canDetachFromPrescription READ canDetachFromPrescription NOTIFY changed)
    Q_PROPERTY(int overviewTabBadgeCount READ overviewTabBadgeCount NOTIFY changed)
    Q_PROPERTY(int missingPrescriptionReportCount READ missingPrescriptionReportCount NOTIFY changed)
public:
    struct Dependencies {
        UniversalEntityService* entities = nullptr;
        UniversalAssociationService* links = nullptr;
        OfficeService* office = nullptr;
        PrescriptionService* prescriptions = nullptr;
        AppointmentService* appointments = nullptr;
        PatientService* patients = nullptr;
        PainAreaService* painAreas = nullptr;
        ComplaintService* complaints = nullptr;
        PatientImageService* images = nullptr;
        db::PatientSignatureDao* signatures = nullptr;
        PermissionService* permissions = nullptr;
        // The device's lock state: the effective role and the therapist session.
        Stream<AppLockState> lockStates;
        // Server functions (the questionnaire link).
        BackendClient* backend = nullptr;
        PrescriptionAppointmentsPdfService* appointmentsPdf = nullptr;
        ToastService* toast = nullptr;
        // "Rezept ist bereits voll"; the standard alert when unset. Completes when it closed.
        std::function<QCoro::Task<void>(QObject* context)> prescriptionFullDialog;
        // "Fragebogen-Link" with the link's QR code; `copy` is the confirm action. A dialog view when unset.
        std::function<void(QObject* context, const QString& url, std::function<void()> copy)> qrDialog;
        // Puts plain text on the clipboard; the system clipboard when unset.
        std::function<void(const QString&)> copyToClipboard;
        // The open dialog for one image file; none when the user cancelled.
        std::function<QCoro::Task<std::optional<PickedImageFile>>()> pickImageFile;
        // The appointment's fee items and the service blocks' items.
        UniversalOneToManyService* children = nullptr;
        // The fee catalogue; the loader's over `backend` when unset.
        std::function<QCoro::Task<std::vector<HeilpraktikerCatalogEntry>>()> loadHeilpraktikerCatalog;
    };
    static Dependencies registryDependencies();

    AppointmentDetailViewModel(AppointmentWithDetails appointment, Dependencies deps, QObject* parent = nullptr);
    ~AppointmentDetailViewModel() override;

    // Reads the patient's live signatures once into the state.
    QCoro::Task<void> refreshSignatures();
    void dispose() override;

    // ---- Derived values, computed on every read; now is the clock's (appointment_detail_derived.cpp)
    bool canDeleteAppointment() const;
    bool canDetachFromPrescription() const;
    int consentPendingCount() const;
    std::vector<AppointmentIndicator> overviewIndicators() const;
    bool prescriptionComplete() const;
    int overviewHintCount() const;
    int overviewTabBadgeCount() const;
    std::vector<AppointmentType> availableAppointmentTypes() const;
    bool typeSelectionAvailable() const { return availableAppointmentTypes().size() >= 2; }
    std::optional<AppointmentWithDetails> previousPrescriptionAppointment() const;
    std::optional<AppointmentWithDetails> nextPrescriptionAppointment() const;
    std::optional<QString> prescriptionSequenceLabel() const;
    bool noShowAlreadyBilled() const { return state().currentAppointment().nonBillable; }
    bool canCreateNoShowInvoice() const;
    bool hasPrintablePrescriptionAppointments() const { return !prescriptionAppointments.empty(); }
    std::vector<Appointment> futureCancelablePrescriptionAppointments() const;
    std::optional<AppointmentWithDetails> previousTherapistDayAppointment() const;
    std::optional<AppointmentWithDetails> nextTherapistDayAppointment() const;
    std::optional<QString> therapistDayLabel() const;
    int missingPrescriptionReportCount() const;
    bool isTherapistSession() const { return activeTherapistId().has_value(); }
    std::optional<qint64> activeTherapistId() const;
    Q_INVOKABLE void setActiveTab(int index);
    int activeTab() const { return m_activeTab; }

    // ---- Status actions (appointment_detail_status.cpp)
    bool prescriptionIsFull() const;
    QCoro::Task<void> changeState(AppointmentStatus status, std::optional<QString> statusReason = std::nullopt);
    QCoro::Task<void> confirmRequest();
    QCoro::Task<void> declineRequest();
    QCoro::Task<void> cancelFuturePrescriptionAppointments();
    QCoro::Task<bool> deleteAppointment();
    QCoro::Task<void> detachFromPrescription();

    // ---- Edits (appointment_detail_edits.cpp) and side actions (appointment_detail_side_actions.cpp)
    QCoro::Task<void> updateNote(std::optional<QString> text);
    QCoro::Task<void> updateType(AppointmentType type);
    QCoro::Task<std::map<qint64, QString>> occupiedRoomHints();
    QCoro::Task<void> updateRoom(std::optional<qint64> roomId);
    QCoro::Task<void> updateAppointmentTreatments(std::vector<Treatment> treatments);
    QCoro::Task<void> updateHomeVisit(bool value);
    QCoro::Task<bool> saveAnamneseData(Json answers);
    QCoro::Task<void> showFormQrCode(QObject* context);
    QCoro::Task<void> printPrescriptionAppointments();
    QCoro::Task<void> uploadPatientImageFromGallery();
    QCoro::Task<void> uploadPatientImageFromBytes(QByteArray bytes);
    QCoro::Task<void> loadPatientImages();

    // ---- Heilpraktiker fee items (appointment_detail_heilpraktiker.cpp). Edits run one at a time, each on
    // the list the page shows when its turn comes, and are saved as a change of the stored items that list
    // was read from: an item another desk added stays, and an edit of an item another desk changed or
    // removed meanwhile is refused and told, and the page then shows the stored items. An item is found
    // again by its position key (type|code). Nothing is edited before the items have loaded, nor after
    // their load failed.
    QCoro::Task<void> loadHeilpraktikerData();
    QCoro::Task<void> updateHeilpraktikerItem(int index, bool isAnalog, qint64 priceCents);
    QCoro::Task<void> removeHeilpraktikerItem(int index);
    QCoro::Task<void> addHeilpraktikerCatalogEntries(std::vector<HeilpraktikerCatalogEntry> entries);
    QCoro::Task<void> addServiceBlocksToAppointment(std::vector<qint64> blockIds);
    bool heilpraktikerEditable() const { return heilpraktikerLoaded && !heilpraktikerLoadFailed; }
    // Whether the appointment's therapist bills as a Heilpraktiker.
    bool therapistIsHeilpraktiker() const;

    // ---- Fields beside the state
    TextController reportController;
    bool isUploadingImage = false;
    std::vector<AppointmentWithDetails> patientAppointments;
    std::optional<AppointmentWithDetails> nextAppointment;
    std::optional<Office> office;
    std::vector<Therapist> therapists;
    bool isSingleTherapistPractice = false;
    bool prescriptionBilled = false;
    std::optional<Invoice> noShowInvoice;
    bool isProcessingRequest = false;
    std::vector<AppointmentWithDetails> prescriptionAppointments;
    std::vector<AppointmentWithDetails> therapistDayAppointments;
    bool isPrintingPrescriptionAppointments = false;
    bool heilpraktikerLoaded = false;
    bool heilpraktikerLoadFailed = false;

    TextController* report() { return &reportController; }
    std::optional<qint64> patientId() const { return m_patientId; }
    const AppointmentIndicators& indicators() const { return m_indicators; }

Q_SIGNALS:
    // Listeners are to rebuild without a new state value.
    void changed();

private:
    void notify() { Q_EMIT changed(); }
    void announce(AppointmentDetailState next) {
        setState(std::move(next));
        notify();
    }
    bool contextShown() const;
    std::optional<UserRole> effectiveRole() const { return m_lock ? m_lock->effectiveRole : std::nullopt; }

    // Feeds (appointment_detail_feeds.cpp).
    void listenForPrescription();
    void listenForPrescriptionAppointmentDetails();
    void listenForPrescriptionInvoices();
    void listenForNoShowInvoice();
    void listenForPatient();
    void listenForAppointment();
    void listenForPatientAppointments();
    void listenForTherapistDayAppointments();
    void listenForPatientRecords();
    void listenForPracticeRecords();
    void onAppointment(const std::optional<Appointment>& value);
    void onTherapistDay(const std::vector<AppointmentWithDetails>& all);
    void onOffice(const std::optional<Office>& value);
    void updateNextAppointment();

    // Derived values.
    std::vector<AppointmentWithDetails> prescriptionSequence() const;
    static int indexOf(const std::vector<AppointmentWithDetails>& list, const std::optional<qint64>& id);

    // Writes and status actions.
    // Writes the given columns of an appointment: Updated when the backend took them, Gone when another
    // desk deleted it meanwhile. Static, so that a loop of writes goes on after the view model is gone.
    static QCoro::Task<UpdateResult> writeFields(UniversalEntityService* entities, qint64 id, Json fields);
    QCoro::Task<UpdateResult> writeFields(qint64 id, Json fields) {
        return writeFields(m_deps.entities, id, std::move(fields));
    }
    QCoro::Task<bool> requestFrame(AppointmentStatus next, QString success, QString failure);
    QString patientEmail() const;

    // Heilpraktiker fee items.
    struct HeilpraktikerEdit;
    QCoro::Task<void> runHeilpraktikerEdit(std::shared_ptr<HeilpraktikerEdit> edit);
    // One edit on the shown items, saved against the rows they were read from.
    QCoro::Task<bool> applyHeilpraktikerEdit(std::shared_ptr<HeilpraktikerEdit> edit);
    // The appointment's live item rows in the local cache, in their order.
    QCoro::Task<std::vector<AppointmentHeilpraktikerItem>> cachedHeilpraktikerRows();
    // The shown list becomes the rows the cache holds now (and the base of the next edit).
    QCoro::Task<bool> showStoredHeilpraktikerItems();
    // Saves `items` as a change of the rows the shown list was read from.
    QCoro::Task<UpdateResult> persistHeilpraktikerItems(std::vector<ServiceBlockItemDraft> items);
    QCoro::Task<void> awaitHeilpraktikerTurn();
    void releaseHeilpraktikerTurn();

    Dependencies m_deps;
    AppointmentIndicators m_indicators;
    std::optional<AppLockState> m_lock;
    std::optional<qint64> m_appointmentId;
    std::optional<qint64> m_prescriptionId;
    std::optional<qint64> m_patientId;
    // The therapist of the session when the page opened: the key of the therapist's day.
    std::optional<qint64> m_dayTherapistId;
    int m_activeTab = 0;
    bool m_heilpraktikerBusy = false;
    // The stored rows the shown fee items were read from.
    std::vector<AppointmentHeilpraktikerItem> m_heilpraktikerRows;
    std::deque<std::coroutine_handle<>> m_heilpraktikerWaiters;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
