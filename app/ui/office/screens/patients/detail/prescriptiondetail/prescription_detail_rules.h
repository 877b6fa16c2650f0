#pragma once

#include "core/timestamp.h"
#include "data/entities/db/appointment.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/therapist.h"
#include "data/services/prescriptions/prescription_status.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace halvex {

// The page rules of the prescription detail screen: the status pill, the five positions of the action
// bar and the tab badges, each a function of plain values so the page only draws what they give.

// Material Symbols code points of the page's icons.
namespace prescription_icons {
constexpr int eventBusy = 0xE615;
constexpr int mail = 0xE158;
constexpr int receipt = 0xE8B0;
constexpr int print = 0xE8AD;
constexpr int calendarAdd = 0xEF85;
constexpr int close = 0xE5CD;
constexpr int scan = 0xE5FA;
constexpr int download = 0xF090;
constexpr int edit = 0xE3C9;
constexpr int save = 0xE161;
constexpr int description = 0xE873;
constexpr int notes = 0xE26C;
constexpr int stickyNote = 0xF1FC;
constexpr int paid = 0xF041;
constexpr int pending = 0xEF64;
constexpr int overpaid = 0xE002;  // warning
constexpr int partial = 0xEF63;   // payments
constexpr int overdue = 0xE8B5;   // schedule
constexpr int dunning = 0xF187;   // forward_to_inbox
constexpr int reminder = 0xE7F4;  // notifications
constexpr int draft = 0xE745;     // edit_note
constexpr int doneAll = 0xE877;
}  // namespace prescription_icons

constexpr quint32 kPrescriptionTeal = 0xFF008EA8;
constexpr quint32 kPrescriptionGreen = 0xFF318843;
constexpr quint32 kPrescriptionRed = 0xFFC34A36;

// The invoice state the pill shows first: label, colour and icon.
struct InvoiceStatusInfo {
    QString label;
    quint32 color = 0;
    int icon = 0;
    friend bool operator==(const InvoiceStatusInfo&, const InvoiceStatusInfo&) = default;
};

// Everything the pill and the action bar read, taken from the view model on each build.
struct PrescriptionPageInput {
    bool stored = false;
    bool orphan = false;
    bool editing = false;
    int activeTab = 0;  // 0 overview, 1 reports, 2 notes
    bool billable = false;      // the prescription can be marked billable by hand
    bool cancelable = false;    // it has future appointments to cancel
    bool printable = false;     // it has appointments to print
    bool hasSavedScan = false;  // a stored scan can be sent
    bool showsBillable = false; // marked billable by hand, or all prescribed appointments ended
    std::optional<InvoiceStatusInfo> invoiceStatus;
    bool invoiceHasId = false;  // the prescription's invoice has an id (download, tap on the pill)
    bool openAppointmentsReminded = false;
    std::optional<PrescriptionStatus> lifecycleStatus;
    bool isPrintingAppointments = false;
    bool isDownloadingInvoice = false;
    bool isSaving = false;
    bool bookingFallback = false;  // opened to book an appointment for a patient without prescription
};

struct PrescriptionStatusPill {
    QString label;
    quint32 color = 0;
    int icon = 0;  // 0: none
    std::optional<QString> tooltip;
    bool opensInvoice = false;
    friend bool operator==(const PrescriptionStatusPill&, const PrescriptionStatusPill&) = default;
};

// The pill of a stored prescription; none while not stored.
std::optional<PrescriptionStatusPill> prescriptionStatusPill(const PrescriptionPageInput& in);
// The billing rules' explanation of the label, else the page's own sentence; none for other labels.
std::optional<QString> prescriptionStatusPillTooltip(const QString& label);

enum class PrescriptionAction {
    printAppointments,
    sendScan,
    bookWithoutPrescription,
    cancelEdit,
    cancelAppointments,
    scan,
    markAsBillable,
    downloadInvoice,
    edit,
    save,
};

struct PrescriptionActionEntry {
    PrescriptionAction action;
    QString label;
    int icon = 0;
    bool enabled = true;
    friend bool operator==(const PrescriptionActionEntry&, const PrescriptionActionEntry&) = default;
};

// Positions 1 to 5 of the action bar (index 0 to 4), left to right; position 5 is the filled main
// button. An empty position is not shown.
std::array<std::optional<PrescriptionActionEntry>, 5> prescriptionActionBar(const PrescriptionPageInput& in);

// At least one prescribed appointment, at least that many appointments, and every one ended before now.
bool allPrescribedAppointmentsEnded(std::optional<qint64> numberOfAppointments,
                                    const std::vector<AppointmentWithDetails>& appointments, const Timestamp& now);

// Past planned or completed, not cancelled, not deleted, and the report blank.
bool appointmentReportMissing(const Appointment& appointment, const Timestamp& now);

// What the badge counts read of a stored prescription (appointments: live, not cancelled).
struct PrescriptionBadgeInput {
    bool stored = false;
    bool orphan = false;
    bool manuallyBillable = false;
    std::optional<qint64> numberOfAppointments;
    std::vector<Appointment> appointments;
    int missingFieldCount = 0;  // of the completeness checks (0 for an orphan)
    int patientDiffCount = 0;   // differences between the prescription and the patient's master data
};

// Unplanned units, past planned appointments and missing reports; 0 when not stored.
int prescriptionAppointmentIssueCount(const PrescriptionBadgeInput& in, const Timestamp& now);
// Missing fields, patient differences and the appointment issues; 0 when not stored.
int prescriptionOverviewBadgeCount(const PrescriptionBadgeInput& in, const Timestamp& now);

// The therapists of the appointments and then of the cancelled ones, each id once in order of first
// occurrence; therapists without id left out.
std::vector<Therapist> distinctPrescriptionTherapists(const std::vector<AppointmentWithDetails>& appointments,
                                                      const std::vector<AppointmentWithDetails>& canceled);

}  // namespace halvex
