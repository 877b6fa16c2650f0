#pragma once

#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"
#include "ui/shared/view_model/feed_batched_call.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace halvex {

// How the page was reached: the booking of an appointment for a patient without active prescription
// carries the picked slot and the waitlist values on to the booking after the save.
struct PrescriptionBookingFallback {
    bool enabled = false;
    std::optional<QDateTime> preSelectedStart;
    std::optional<qint64> therapistId;
    std::optional<QString> initialAvailability;
    std::optional<int> waitlistWeeks;
    std::optional<qint64> waitlistEntryId;
};

// What the booking after a save calls: the slot booking and the waitlist clean-up (the registry's by
// default).
struct PrescriptionBookingOps {
    std::function<QCoro::Task<bool>(QPointer<QObject> context, PrescriptionWithDetails prescription,
                                    PatientWithDetails patient, std::optional<qint64> therapistId, QDateTime start)>
        bookSlot;
    std::function<QCoro::Task<void>(std::optional<qint64> waitlistEntryId)> deleteWaitlistEntry;
    static PrescriptionBookingOps fromRegistry();
};

// The values the page's sections draw, built from the view model on every change.
// Dates shown as "dd.MM.yyyy"; a prescription's title by its date, "Neues Rezept" or "Ohne Rezept".
QString prescriptionPageTitle(const PrescriptionDetailState& state);
// "Jo Weiss' Rezept", "Anna Berg Termine" for the orphan holder.
QString prescriptionHeaderTitle(const Patient& patient, bool orphan);
// The address line: street and house number, then postal code and city; empty parts left out.
QString joinedAddress(const QString& street, const QString& houseNumber, const QString& zip, const QString& city);
// "4 von 10", or "4" without a prescribed number.
QString appointmentCountText(int planned, qint64 prescribed);
// "1 Termin noch nicht geplant · 2 Termine ohne Bericht"; empty when every count is below 1.
QString appointmentBadgeHint(int toPlan, int withoutStatus, int withoutReport);
// Appointments section sort: by "date" (start) or "status" (the displayed label); ascending or not.
std::vector<AppointmentWithDetails> sortedAppointmentRows(std::vector<AppointmentWithDetails> rows, const QString& key,
                                                          bool ascending);
// Not deleted, not cancelled, blank report, and past planned or completed; earliest first.
std::vector<AppointmentWithDetails> appointmentsWithoutReport(const std::vector<AppointmentWithDetails>& list,
                                                              const Timestamp& now);
// Not deleted, report not blank; earliest first.
std::vector<AppointmentWithDetails> appointmentsWithReport(const std::vector<AppointmentWithDetails>& list);
// The empty reports tab's appointment: the last one that ended, else the earliest; cancelled ones skipped.
std::optional<AppointmentWithDetails> reportAppointmentToOpen(const std::vector<AppointmentWithDetails>& list,
                                                              const Timestamp& now);
// The values of the reports tab over these appointments: "missing" ({id, start, therapist, detail}),
// "cards" ({id, start, subtitle, report}) and "openId"; `contextLabelFor` names an appointment's
// prescription in front of the therapist.
using ReportContextLabel = std::function<std::optional<QString>(const AppointmentWithDetails&)>;
QVariantMap reportsTabValues(const std::vector<AppointmentWithDetails>& all, const Timestamp& now,
                             const ReportContextLabel& contextLabelFor = {});

// The QML side of the prescription detail screen: builds the view model from the route's arguments,
// turns its state into the plain values each section draws and runs the page's actions.
class PrescriptionDetailPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* viewModel READ viewModelObject NOTIFY openedChanged)
    Q_PROPERTY(bool opened READ opened NOTIFY openedChanged)
    Q_PROPERTY(QVariantMap page READ page NOTIFY pageChanged)
    Q_PROPERTY(QVariantMap overview READ overview NOTIFY overviewChanged)
    Q_PROPERTY(QVariantMap details READ details NOTIFY detailsChanged)
    Q_PROPERTY(QVariantMap treatments READ treatments NOTIFY treatmentsChanged)
    Q_PROPERTY(QVariantMap patientInfo READ patientInfo NOTIFY patientInfoChanged)
    Q_PROPERTY(QVariantMap appointments READ appointments NOTIFY appointmentsChanged)
    Q_PROPERTY(QVariantMap history READ history NOTIFY historyChanged)
    Q_PROPERTY(QVariantMap reports READ reports NOTIFY reportsChanged)
    Q_PROPERTY(QVariantList notes READ notes NOTIFY notesChanged)
    Q_PROPERTY(QVariantMap completeness READ completeness NOTIFY completenessChanged)
    Q_PROPERTY(QVariantMap gkv READ gkv NOTIFY gkvChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY changed)
    Q_PROPERTY(bool editWarning READ editWarning NOTIFY changed)
    Q_PROPERTY(qint64 markedAppointmentId READ markedAppointmentIdValue NOTIFY markedAppointmentIdChanged)
public:
    explicit PrescriptionDetailPage(QObject* parent = nullptr);
    ~PrescriptionDetailPage() override;

    // Takes the arguments of the router's page with this entry id and builds the view model.
    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    // The same from values (tests, pictures); the page owns the view model.
    void open(std::unique_ptr<PrescriptionDetailViewModel> vm, PrescriptionBookingFallback fallback = {});
    PrescriptionDetailViewModel* viewModel() const { return m_vm.get(); }
    QObject* viewModelObject() const { return m_vm.get(); }
    bool opened() const { return bool(m_vm); }
    // The appointment whose page embeds this content: its row is marked, and opening it (or its report)
    // only tells that page; another row's report then opens that appointment's page.
    void setMarkedAppointmentId(std::optional<qint64> id);
    qint64 markedAppointmentIdValue() const { return m_markedAppointmentId.value_or(0); }
    // Recomputes the drawn values (after members of the view model were set directly).
    Q_INVOKABLE void refresh();

    QVariantMap page() const { return m_page; }
    QVariantMap overview() const { return m_overview; }
    QVariantMap details() const { return m_details; }
    QVariantMap treatments() const { return m_treatments; }
    QVariantMap patientInfo() const { return m_patientInfo; }
    QVariantMap appointments() const { return m_appointments; }
    QVariantMap history() const { return m_history; }
    QVariantMap reports() const { return m_reports; }
    QVariantList notes() const { return m_notes; }
    // The completeness card of a stored prescription: "shown", "complete", "ringValue", "percentText",
    // "missingCount", "chips" (field, label, icon, tooltip, focusTarget) and "offersManual".
    QVariantMap completeness() const { return m_completeness; }
    // The statutory sections: "GKV-Abrechnung", "Zuzahlung" and "Rückseite der Verordnung".
    QVariantMap gkv() const { return m_gkv; }
    bool editing() const { return m_vm && m_vm->state().prescriptionEditMode; }
    bool editWarning() const { return m_vm && m_vm->state().editWarning; }

    // The text field and focus request of the view model by member name ("doctor", "lastName", …).
    Q_INVOKABLE QObject* text(const QString& name) const;
    Q_INVOKABLE QObject* focusRequest(const QString& name) const;

    // The appointments section's rows in the given order.
    Q_INVOKABLE QVariantList appointmentRows(const QString& key, bool ascending) const;

    // ---- Actions
    Q_INVOKABLE void attach(QObject* context);
    Q_INVOKABLE void firstFrameDrawn();
    Q_INVOKABLE void setActiveTab(int index);
    // An action of the bar by its name (the entries' "action"); absent operations do nothing.
    Q_INVOKABLE void trigger(const QString& action);
    Q_INVOKABLE void edit();
    // A tap on an empty read field: edit mode, then the named input takes the focus 80 ms later.
    Q_INVOKABLE void editAndFocus(const QString& name);
    // Escape: true when edit mode took it (the page stays).
    Q_INVOKABLE bool escapePressed();
    Q_INVOKABLE void clearDiscardWarning();
    Q_INVOKABLE void confirmDiscard();
    Q_INVOKABLE void setDate(const QVariant& date);
    Q_INVOKABLE void setBirthDate(const QVariant& date);
    Q_INVOKABLE void setAccidentDate(const QVariant& date);
    Q_INVOKABLE void setFormType(const QString& stored);
    Q_INVOKABLE void setInsuranceType(const QString& stored);
    Q_INVOKABLE void setTherapyType(const QString& stored);
    Q_INVOKABLE void setAccidentInsurer(qint64 id);
    Q_INVOKABLE void setFollowUp(bool value);
    Q_INVOKABLE void setTreatments(const QVariantList& ids);
    Q_INVOKABLE void setTreatmentCount(qint64 treatmentId, qint64 count);
    Q_INVOKABLE void removeTreatment(qint64 treatmentId);
    Q_INVOKABLE void selectName(const QString& name);
    Q_INVOKABLE void selectPatientStreet(const QString& name);
    Q_INVOKABLE void selectOfficeStreet(const QString& name);
    // Saves; after a new prescription of a booking fallback the appointment is booked or planned.
    Q_INVOKABLE void save();
    // Deletes; on success the page and the one below it close (never the router's first page).
    Q_INVOKABLE void deletePrescription();
    Q_INVOKABLE void openHistoryPrescription(int index);
    Q_INVOKABLE void openAppointment(qint64 appointmentId);
    Q_INVOKABLE void openReport(qint64 appointmentId);
    Q_INVOKABLE void planMissingAppointments();
    // The stored PDF scan in the viewer titled "Rezept-Scan".
    Q_INVOKABLE void openScanPdf();
    Q_INVOKABLE void openPatient();
    // The status pill's tap when it shows the invoice state: that invoice's page.
    Q_INVOKABLE void openInvoice();
    Q_INVOKABLE void openTherapist(qint64 therapistId);
    // The differences section: take one or all values over into the patient record, or reject them.
    Q_INVOKABLE void applyPatientDiff(const QString& key);
    Q_INVOKABLE void applyAllPatientDiffs(const QStringList& keys);
    Q_INVOKABLE void dismissPatientDiff(const QString& key);
    Q_INVOKABLE void dismissAllPatientDiffs(const QStringList& keys);
    Q_INVOKABLE void dispose();

    // ---- Statutory data, co-payment and back side (an empty text stands for none)
    Q_INVOKABLE void setGkvCategory(const QString& stored);
    Q_INVOKABLE void setGkvCoPaymentStatus(const QString& stored);
    Q_INVOKABLE void setGkvUrgent(bool urgent);
    Q_INVOKABLE void setGkvInterruptionMark(const QString& stored);
    // The collect dialog's amount: above 0 it is collected, anything else is refused with a toast.
    // The collect dialog's message for a typed amount: "Ungültiger Betrag" unless it is above 0, else empty.
    Q_INVOKABLE QString coPaymentAmountError(const QString& amount) const;
    Q_INVOKABLE void collectCoPayment(const QString& amount);
    Q_INVOKABLE void printCoPaymentReminder();
    Q_INVOKABLE void addCoPaymentAttempt(const QString& note);
    Q_INVOKABLE void printCoPaymentFailedForm();
    Q_INVOKABLE void abortTreatment(const QString& reason);
    Q_INVOKABLE void revertTreatmentAbort();
    Q_INVOKABLE void printBackSide();

    // ---- Completing and scanning
    // A chip's jump: edit mode with the missing fields marked, the field's input focused 80 ms later.
    Q_INVOKABLE void jumpToField(const QString& field);
    // "Manuell vervollständigen" without an action of its own: the jump to the first missing field.
    Q_INVOKABLE void completeManually();
    // The scanner opens: notes whether a successful scan continues to the booking.
    Q_INVOKABLE void beginScan();
    // The scanner's captured image: recognised, filled in and saved; the scanner closes once it is read.
    Q_INVOKABLE void processScannedImage(const QByteArray& image);
    QCoro::Task<bool> processScannedImageFlow(QByteArray image);
    Q_INVOKABLE void sendScan();

    // What the save and delete flows did last (tests).
    int saves() const { return m_saves; }
    void setBookingOps(PrescriptionBookingOps ops) { m_ops = std::move(ops); }
    // After a new prescription of a booking fallback was saved: books the picked slot (and deletes the
    // waitlist entry), or replaces the page by the planner.
    QCoro::Task<void> continueToAppointmentAfterCreate();
    // After a delete: this page and the one below it close, but never the router's first page.
    void closeAfterDelete();

Q_SIGNALS:
    // Any drawn value changed; each map also has its own signal and changes only with its values.
    void changed();
    void pageChanged();
    void overviewChanged();
    void detailsChanged();
    void treatmentsChanged();
    void patientInfoChanged();
    void appointmentsChanged();
    void historyChanged();
    void reportsChanged();
    void notesChanged();
    void completenessChanged();
    void gkvChanged();
    void markedAppointmentIdChanged();
    void markedAppointmentOpened();
    void markedReportOpened();
    // "Scannen" was chosen: the view opens the scanner.
    void scanRequested();

    void openedChanged();
    // The page closes itself twice after a delete.
    void closeRequested(int pages);

private:
    QCoro::Task<void> saveFlow();
    QCoro::Task<void> deleteFlow();
    void openPlanner(bool withPrescription);
    std::optional<AppointmentWithDetails> findAppointment(qint64 id) const;

    std::unique_ptr<PrescriptionDetailViewModel> m_vm;
    PrescriptionBookingFallback m_fallback;
    // The prescription the page was opened with (its breadcrumb and hero tag).
    std::optional<qint64> m_openedWithId;
    std::optional<qint64> m_markedAppointmentId;
    PrescriptionBookingOps m_ops = PrescriptionBookingOps::fromRegistry();
    QPointer<QObject> m_context;
    QVariantMap m_page, m_overview, m_details, m_treatments, m_patientInfo, m_appointments, m_history, m_reports;
    QVariantList m_notes;
    QVariantMap m_completeness;
    QVariantMap m_gkv;
    // Edit mode and warning as the last change announced them.
    bool m_shownEditing = false;
    bool m_shownEditWarning = false;
    // Feeds that arrive in one event-loop pass rebuild the values once.
    FeedBatchedCall m_refresh{this, [this] { refresh(); }};
    bool m_scanContinuesToBooking = false;
    int m_saves = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
