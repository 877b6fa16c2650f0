#pragma once

#include "ui/office/screens/onboarding/onboarding_state.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace halvex {

class AppLockService;
class CalendarImportService;
class OfficeService;
class OfficeSettingsWriter;
class TherapistService;
class TrackingService;
class UniversalEntityService;
class UniversalOneToManyService;

// Everything the save batch writes, taken once when the wizard ends: the batch reads nothing else. The
// PIN is held only here until it is handed to the app lock; the record has no text form.
struct OnboardingSnapshot {
    std::optional<QString> practiceName;
    std::optional<QString> street;
    std::optional<QString> houseNumber;
    std::optional<QString> zip;
    std::optional<QString> city;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> website;
    std::optional<Salutation> salutation;
    std::optional<BillingChoice> billing;
    std::optional<AppointmentDurationPreset> durationPreset;
    int slotMinutes = 30;
    std::vector<OnboardingTherapist> therapists;
    // Keyed by the wizard therapist's local id.
    std::map<int, OnboardingWorkingHours> hoursByTherapist;
    std::optional<QString> pin;
    int reminderDays = 14;
    int dunningDays = 14;
    qint64 dunningFeeCents = 0;
    std::vector<MatchedAppointment> calendarMatched;
    int calendarTherapistOptionIndex = 0;
    std::vector<qint64> existingTherapistIds;
    // For the completion event only.
    std::optional<StartMode> startMode;
};

// The services the batch writes through. Every one must outlive the batch (the registry's singletons
// do); a missing therapist service only skips the pictures.
struct OnboardingPersistenceServices {
    std::shared_ptr<OfficeSettingsWriter> officeWriter;
    OfficeService* office = nullptr;
    UniversalEntityService* entities = nullptr;
    UniversalOneToManyService* children = nullptr;
    TherapistService* therapists = nullptr;
    AppLockService* appLock = nullptr;
    CalendarImportService* calendar = nullptr;
    TrackingService* tracking = nullptr;
    // Tells the user what was not saved: the labels of the failed steps, and whether the completion mark
    // was left unset. Not called when everything was saved.
    std::function<void(const QStringList& failed, bool markSkipped)> reportUnsaved;

    // The registry's services; the report shows one error toast in the main shell.
    static OnboardingPersistenceServices fromRegistry();
};

// The outcome of a batch, for its callers and tests.
struct OnboardingPersistenceResult {
    // The labels of the steps that failed, in order.
    QStringList failed;
    bool completionMarked = false;
    // The batch ended early (no practice record for the therapists).
    bool aborted = false;
};

namespace onboarding {

// The whole number of days typed (0 or more), else 14.
int parseDays(const QString& text);
// The euro amount typed in cents (0 or more), else 0.
qint64 parseDunningFeeCents(const QString& text);
// The therapist of the calendar import: option `option` among the existing therapists' ids and then
// the wizard's therapists (by local id, in list order); an option past them all falls back to the
// first therapist the batch found or created, then the first existing one.
std::optional<qint64> resolveCalendarTherapistId(const std::map<int, qint64>& idByLocalId,
                                                 const std::vector<int>& wizardLocalIds,
                                                 const std::vector<qint64>& createdIds,
                                                 const std::vector<qint64>& existingIds, int option);
// "yyyy-MM-dd" of a date, the year padded to four digits.
QString dateOnly(const QDate& date);

// Runs the save steps in order, each awaited before the next; a failing step is logged and the next one
// runs. Sets the process-wide running flag for its duration. Ends with the report to the user when
// something was not saved.
QCoro::Task<OnboardingPersistenceResult> persistSnapshot(OnboardingSnapshot snapshot,
                                                         OnboardingPersistenceServices services);

}  // namespace onboarding
}  // namespace halvex
