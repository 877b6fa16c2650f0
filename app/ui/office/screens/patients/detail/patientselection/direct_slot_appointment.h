#pragma once

#include "core/ended_stream.h"
#include "core/stream.h"
#include "data/billing/small_business.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/user_profile.h"
#include "data/services/toast/toast_service.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvex {

class BackendClient;
class DialogHost;
class OfficeService;
class PermissionService;
class TrackingService;
class UniversalAssociationService;
class UniversalEntityService;
namespace db {
class AppointmentDao;
}

// What booking one appointment in a calendar slot reads and writes. Missing services make the step
// that needs them fail safe (no right, no write).
struct SlotBookingDependencies {
    UniversalEntityService* entities = nullptr;
    UniversalAssociationService* links = nullptr;
    OfficeService* office = nullptr;
    db::AppointmentDao* appointments = nullptr;
    PermissionService* permissions = nullptr;
    TrackingService* tracking = nullptr;
    BackendClient* backend = nullptr;
    ToastService* toast = nullptr;
    DialogHost* dialogs = nullptr;
    // The practice's therapists; closed (none) unless given.
    Stream<std::vector<Therapist>> therapists = endedStream<std::vector<Therapist>>();
    // The revenue of the current year without prescription; a failure is thrown.
    std::function<QCoro::Task<SmallBusinessUsage>()> smallBusinessUsage;
    // The acting user's profile (the local user, else the signed-in account); none without one.
    std::function<std::optional<UserProfile>()> currentProfile;
    // The root navigator's view: toasts after the picking screens closed, and the mail action.
    std::function<QObject*()> rootContext;
    // The practice's messaging switch (true until read otherwise).
    std::function<bool()> messagingEnabled;
    // Closes the picking screens: the caller's router back to its first route.
    std::function<void(QObject* caller)> closePickers;
    // Opens the held mail of the patient (id and formatted name).
    std::function<void(QObject* context, qint64 patientId, QString name)> openHeldMail;

    static SlotBookingDependencies fromRegistry();
};

// The one-line summary of the prescription in the question.
QString activePrescriptionSummary(const PrescriptionWithDetails& prescription);

// Asks, unless the acting user switched the question off, whether the slot may go onto the prescription.
QCoro::Task<bool> confirmActivePrescriptionForSlot(QPointer<QObject> context, PrescriptionWithDetails prescription,
                                                   QDateTime start, SlotBookingDependencies deps);

// The first line of the success toast.
QString appointmentCreatedLine(const PrescriptionWithDetails& prescription);
// The success toast: the created line, the warning and the mail line, one a line.
QString appointmentCreatedToastMessage(bool mailPrepared, const PrescriptionWithDetails& prescription,
                                       const std::optional<QString>& smallBusinessWarning);

// Books one appointment in the slot on the prescription, links the prescription's treatments, closes the
// picking screens and reports in one toast; true when the appointment stands with its treatments.
QCoro::Task<bool> createAppointmentForSlot(QPointer<QObject> context, std::optional<int> durationMinutes,
                                           PrescriptionWithDetails prescription, PatientWithDetails patient,
                                           std::optional<qint64> therapistId, QDateTime start,
                                           SlotBookingDependencies deps);

// Has the backend prepare the new-appointments mail and hold it for approval; true when one waits. A failure
// is told through `toasts`, taken before the caller's first wait.
QCoro::Task<bool> prepareNewAppointmentsMail(qint64 patientId, SlotBookingDependencies deps, ToastRef toasts);

}  // namespace halvex
