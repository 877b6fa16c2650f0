#pragma once

#include "data/entities/db/base_entity.h"
#include "data/entities/db/office.h"
#include "data/entities/enums/patient_enums.h"
#include "data/entities/enums/prescription_enums.h"
#include "data/entities/enums/staff_enums.h"
#include "data/services/messages/mail_automation_settings.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace halvex {

class BackendClient;
class OfficeService;
class UniversalEntityService;
namespace db {
class OfficeDao;
class UserProfileDao;
}  // namespace db

// The two-letter code of the German federal state of a postal code, none when it belongs to none.
using FederalStateOfPostalCode = std::function<std::optional<QString>(const std::optional<QString>& zip)>;

// A write of the practice row that the backend answered without a row: no row had that id, or the
// access rules hid it. Nothing was stored.
class OfficeRowNotUpdated : public std::runtime_error {
public:
    explicit OfficeRowNotUpdated(qint64 officeId);
};

// A write decided for one practice while another is the current one now (the practice changed
// meanwhile). Nothing was stored.
class OfficeNoLongerCurrent : public std::runtime_error {
public:
    OfficeNoLongerCurrent(qint64 decidedFor, std::optional<qint64> current);
};

// Reads and writes the current practice record. The settings write the backend row first and the row it
// returns replaces the local practice record; the mail automation and the messaging switch live only in
// the backend row and are read and written there each time. Without a practice record an operation
// writes a debug line and nothing else; a failed request, and a write that reaches no row, reach the
// caller (the two counters answer false for the latter).
class OfficeSettingsWriter {
public:
    // Without `federalStateOf` a changed postal code leaves the backend's `federal_state` as it is.
    OfficeSettingsWriter(UniversalEntityService& entities, db::OfficeDao& dao, OfficeService& office,
                         FederalStateOfPostalCode federalStateOf = {});
    // Over the registered services (with the federal states of postal codes and the user profiles);
    // none while one of them is missing.
    static std::shared_ptr<OfficeSettingsWriter> fromRegistry();
    // The profiles whose confirmation resetActivePrescriptionConfirmation sets back; without them it
    // does nothing.
    void setUserProfiles(db::UserProfileDao* profiles) { m_profiles = profiles; }

    // The local record of the current practice; none when it is not stored.
    QCoro::Task<std::optional<Office>> getOffice();

    // ---- Settings of the practice record

    struct PracticeData {
        std::optional<QString> name, street, houseNumber, zip, city, phoneNumber, email, website;
    };
    // Writes only the values given; a postal code also sets the federal state.
    QCoro::Task<void> updatePracticeData(PracticeData data);
    // `insurance_scope` and `gkv_enabled` (false only for private-only practices).
    QCoro::Task<void> updateInsuranceScope(InsuranceScope scope);
    // The stored text of an AppointmentDurationPreset.
    QCoro::Task<void> updateAppointmentDurationPreset(QString preset);
    QCoro::Task<void> updateSlotLength(int minutes);
    QCoro::Task<void> updateSchedulingMode(SchedulingMode mode);
    QCoro::Task<void> updateRoomManagementEnabled(bool enabled);
    QCoro::Task<void> updateShowWeekends(bool show);
    QCoro::Task<void> updateScanEngine(PrescriptionScanEngine engine);
    QCoro::Task<void> updateUsesOwnLetterStationery(bool own);
    QCoro::Task<void> updateOnlineBookingSettings(bool autoConfirm, bool enabled);
    // The three no-show columns together; a mode of none switches the fee off.
    QCoro::Task<void> updateNoShowFee(std::optional<qint64> cents, std::optional<QString> mode,
                                      std::optional<qint64> percent);
    QCoro::Task<void> updateHomeVisitFeeCents(std::optional<qint64> cents);
    QCoro::Task<void> updateHomeVisitsEnabled(bool enabled);
    // "informal", "formal" or "ask".
    QCoro::Task<void> updatePatientSalutation(QString policy);
    // "demo" or "own"; any other text is ignored before the practice is read.
    QCoro::Task<void> updateStartMode(QString mode);
    // The first-run wizard ends (now, UTC) for the practice it was decided for; refused with
    // OfficeNoLongerCurrent when that is no longer the current practice.
    QCoro::Task<void> markOnboardingCompleted(qint64 officeId);
    // The first-run wizard starts again.
    QCoro::Task<void> resetOnboarding();
    // Every user profile whose confirmation before booking onto the active prescription is switched off
    // asks again (one request for all of them). Leaves the practice row alone.
    QCoro::Task<void> resetActivePrescriptionConfirmation();

    // The automatic payment reminders and dunning notices; the optional values are written only when
    // given.
    struct AutoReminderSettings {
        qint64 dunningAfterReminderDays = 0;
        qint64 dunningFeeCents = 0;
        qint64 paymentReminderAfterDays = 0;
        std::optional<bool> autoSendPaymentReminders;
        std::optional<qint64> invoiceDunningAfterDays;
        std::optional<bool> autoSendDunning;
    };
    // All values in one update; false when nothing was stored (no practice record, or no row reached).
    // A failed request throws.
    QCoro::Task<bool> updateAutoReminderSettings(AutoReminderSettings settings);
    // The counter of the next public invoice number; false when nothing was stored (a number below 1,
    // no practice record, or no row reached). A failed request throws.
    QCoro::Task<bool> updateInvoiceNumberNext(qint64 number);

    // Updates the practice row with that id at the backend (enciphered where the table requires) and
    // replaces the local record by the returned row; throws OfficeRowNotUpdated when no row comes back.
    QCoro::Task<void> updateOfficeFieldsAndMirror(qint64 officeId, Json fields);

    // ---- Columns only the backend row holds

    // Each value falls back to its own default when the row holds none or a value of another kind;
    // without a practice record or row every default. A failed read throws.
    // True unless the row holds exactly false; the value read is kept in MessagingSwitch.
    QCoro::Task<bool> getMessagingEnabled();
    // Stored in MessagingSwitch once the backend took it.
    QCoro::Task<void> setMessagingEnabled(bool enabled);
    // "appointment_reminder", "birthday_greeting", "wrong_amount_notice": off only for exactly false.
    QCoro::Task<AlwaysOnMailSettings> getAlwaysOnMailSettings();
    // An unknown key writes nothing.
    QCoro::Task<void> setAlwaysOnMail(QString key, bool enabled);
    // "payment_reminder", "dunning", "open_appointments", "recall", "birthday", "review_request": sent
    // without approval only for exactly true.
    QCoro::Task<AutoSendMailSettings> getAutoSendMailSettings();
    // An unknown key writes a debug line and nothing else.
    QCoro::Task<void> setAutoSendMail(QString key, bool autoSend);
    // True only for exactly true.
    QCoro::Task<bool> getOpenAppointmentsReminderEnabled();
    QCoro::Task<void> setOpenAppointmentsReminderEnabled(bool enabled);
    // The flags count only for exactly true; each day count is its number (a whole part), else 3 or 14.
    QCoro::Task<PatientMailAutomationSettings> getPatientMailAutomationSettings();
    // The four columns in one request.
    QCoro::Task<void> setPatientMailAutomationSettings(PatientMailAutomationSettings settings);

private:
    // The practice record's id, or a debug line "No office found to <what>" and none.
    QCoro::Task<std::optional<qint64>> currentId(QString what);
    // One settings update of the practice record: its columns in one request, a success line. With
    // `decidedFor`, only while that practice is the current one (else OfficeNoLongerCurrent).
    QCoro::Task<void> updateSetting(QString what, Json fields, std::optional<qint64> decidedFor = std::nullopt);
    // The backend row's columns (joined by ","), none without a practice record or row.
    QCoro::Task<std::optional<Json>> readBackendColumns(QString columns);
    // Writes the columns of the backend row only; false without a practice record (nothing written).
    QCoro::Task<bool> writeBackendColumns(QString what, Json fields);

    UniversalEntityService& m_entities;
    db::OfficeDao& m_dao;
    OfficeService& m_office;
    FederalStateOfPostalCode m_federalStateOf;
    db::UserProfileDao* m_profiles = nullptr;
};

}  // namespace halvex
