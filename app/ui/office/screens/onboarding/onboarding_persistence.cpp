/*
 * Stores the answers of the first-run wizard in one batch of awaited steps and tells the user
 * which of them were not saved. persistSnapshot moves the answers and the service pointers into a
 * shared Batch, raises the process-wide running flag and awaits run(), which writes the practice
 * settings, then therapists, hours, PIN, treatments and appointments, and at the end the
 * completion mark. The order matters: therapists() fills the map from wizard ids to stored ids
 * that the hours and the calendar import look up. Guarded steps collect their labels in the
 * result, while an exception outside a guard ends the batch as aborted.
 */
#include "ui/office/screens/onboarding/onboarding_persistence.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/billing/money/money_format.h"
#include "data/di/service_registry.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/therapist_working_hour.h"
#include "data/entities/db/treatment.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/calendar_import/calendar_import_service.h"
#include "data/services/default_treatment_import/default_treatment_import.h"
#include "data/services/office/office_service.h"
#include "data/services/office/office_settings_writer.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "data/utils/reminder_inputs.h"
#include "ui/shared/main/app_values.h"
#include "ui/shared/navigation/app_router.h"

#include <QQuickItem>

#include <climits>

namespace halvex {

namespace {

// Builds the key under which two spellings of a name count as one therapist: " jonas" and "WEBER "
// give "jonas|weber". Stored and typed names must both pass through here, or the lookup in
// therapists() misses and a second record is created.
QString nameKey(const QString& firstName, const QString& lastName) {
    return firstName.trimmed().toLower() + u'|' + lastName.trimmed().toLower();
}

QString quotedName(const OnboardingTherapist& t) { return u'"' + t.fullName() + u'"'; }

// The running flag for the batch's lifetime, also when it ends by an exception.
struct RunningFlag {
    RunningFlag() { AppValues::instance().setOnboardingPersistenceRunning(true); }
    ~RunningFlag() { AppValues::instance().setOnboardingPersistenceRunning(false); }
    // The destructor of a copy would switch the flag off while the batch is still running.
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;
};

// The batch's own values, alive until its end: the frame of the run that awaits its steps holds it.
struct HALVEX_OUTLIVES_ITS_COROUTINES Batch {
    OnboardingSnapshot snapshot;
    OnboardingPersistenceServices services;
    OnboardingPersistenceResult result;
    // Holds the ids of therapists found by name as well as of new ones, in the wizard's order; the
    // first is a fallback for the calendar import.
    std::vector<qint64> createdTherapistIds;
    std::map<int, qint64> therapistIdByLocalId;
    // The stored therapist matched by name, by local id (its rotation may need to be set back).
    std::map<int, Therapist> existingByLocalId;
    // Keyed by nameKey(). New therapists join it as they are created, so a name typed twice in the
    // wizard yields one record.
    std::map<QString, Therapist> existingByName;

    // One guarded step: a failure (an exception, or an action answering false) is logged and recorded,
    // and the batch goes on.
    QCoro::Task<bool> step(QString label, std::function<QCoro::Task<bool>()> action) {
        QString error;
        bool ok = false;
        try {
            // The action was taken by value, so its captures live in this coroutine's frame until
            // the awaited task ends; a lambda coroutine still reads them through its closure after
            // a suspension.
            ok = co_await action();
            if (!ok) error = u"nicht gespeichert"_qs;
        } catch (...) {
            error = failureMessage(std::current_exception());
        }
        if (!ok) {
            debugLog(u"⚠️ Onboarding-Schritt \""_qs + label + u"\" fehlgeschlagen: "_qs + error);
            result.failed << label;
        }
        co_return ok;
    }

    QCoro::Task<void> therapists();
    QCoro::Task<bool> workingHours();
    QCoro::Task<void> run();
};

QCoro::Task<void> Batch::therapists() {
    // Not caught here: a failed lookup leaves therapists() and run(), and persistSnapshot marks
    // the batch aborted, since the new records need the practice id.
    const qint64 officeId = co_await services.office->getOfficeId();
    try {
        // A failed load costs only the duplicate check: the map stays empty and the wizard's
        // therapists are created as new ones.
        const std::vector<Therapist> loaded = co_await services.entities->getAll<Therapist>();
        for (const Therapist& t : loaded)
            if (!t.deleted) existingByName[nameKey(t.firstName, t.lastName)] = t;
    } catch (...) {
        debugLog(u"⚠️ Bestehende Therapeuten nicht ladbar (Dedup): "_qs + failureMessage(std::current_exception()));
    }
    bool anyFailed = false;
    for (std::size_t i = 0; i < snapshot.therapists.size(); ++i) {
        const OnboardingTherapist& wizard = snapshot.therapists[i];
        try {
            const QString key = nameKey(wizard.firstName, wizard.lastName);
            // A match is not written to. Its id is reused so that hours and appointments reach the
            // stored therapist, while the gender, roles and picture from the wizard are left out.
            if (const auto found = existingByName.find(key); found != existingByName.end()) {
                if (found->second.id) {
                    createdTherapistIds.push_back(*found->second.id);
                    therapistIdByLocalId[wizard.localId] = *found->second.id;
                    existingByLocalId[wizard.localId] = found->second;
                }
                debugLog(u"ℹ️ Therapeut "_qs + quotedName(wizard) + u" existiert bereits — übersprungen."_qs);
                continue;
            }
            Therapist record;
            record.firstName = wizard.firstName;
            record.lastName = wizard.lastName;
            // The colour follows the position in the wizard's list, matched therapists included:
            // positions 0 to 9 give 0 to 9, and the eleventh entry starts again at 0.
            record.color = qint64(i % 10);
            record.officeId = officeId;
            record.roles = encodeTherapistRoleList(wizard.roles);
            if (wizard.gender) record.gender = enumName(*wizard.gender);
            record.active = true;
            record.deleted = false;
            const std::optional<Therapist> added = co_await services.entities->add(record);
            // An answer without an id counts as a failure, because the hours and the calendar
            // import could not refer to the record.
            if (!added || !added->id) {
                debugLog(u"⚠️ Therapeut "_qs + quotedName(wizard) + u" nicht angelegt: keine Antwort mit Id"_qs);
                anyFailed = true;
                continue;
            }
            const qint64 id = *added->id;
            createdTherapistIds.push_back(id);
            therapistIdByLocalId[wizard.localId] = id;
            existingByName[key] = *added;
            if (wizard.imageBytes && services.therapists) {
                TherapistService* pictures = services.therapists;
                const QByteArray bytes = *wizard.imageBytes;
                const QString extension = wizard.imageExtension;
                // The picture is a step of its own: its failure is recorded under its own label
                // and does not throw, so the therapist created above still counts as stored.
                co_await step(u"Therapeuten-Foto"_qs, [pictures, id, bytes, extension]() -> QCoro::Task<bool> {
                    co_return co_await pictures->uploadImageFromBytes(id, bytes, extension);
                });
            }
        } catch (...) {
            debugLog(u"⚠️ Therapeut "_qs + quotedName(wizard) + u" nicht angelegt: "_qs +
                     failureMessage(std::current_exception()));
            anyFailed = true;
        }
    }
    // One label, however many therapists failed. Being added after the loop, it follows the labels
    // of failed pictures.
    if (anyFailed) result.failed << u"Therapeuten"_qs;
}

// Writes rotation and hours therapist by therapist, in order of local id. A refused write is
// remembered and the loop goes on; an exception ends the loop and is recorded by step(), so the
// therapists after it are not reached.
QCoro::Task<bool> Batch::workingHours() {
    const qint64 officeId = co_await services.office->getOfficeId();
    const QString anchor = onboarding::dateOnly(anchorForCurrentWeekIndex().date());
    bool allStored = true;
    for (const auto& [localId, hours] : snapshot.hoursByTherapist) {
        const auto idIt = therapistIdByLocalId.find(localId);
        // A therapist that could not be created has no id here. therapists() has already reported
        // that, so the skip leaves this step's outcome alone.
        if (idIt == therapistIdByLocalId.end()) continue;
        const qint64 therapistId = idIt->second;
        // The count is held within 1 to 3, and weeks at or past it are dropped below: a count of 2
        // keeps weeks 0 and 1 and drops week 2, even if the wizard still holds hours for it.
        const int weeks = std::clamp(hours.rotationWeeks, 1, 3);
        std::vector<TherapistWorkingHour> rows;
        for (const auto& [week, days] : hours.hoursByWeek) {
            if (week < 0 || week >= weeks) continue;
            for (const auto& [weekday, ranges] : days)
                for (const TimeRange& r : ranges)
                    rows.push_back(TherapistWorkingHour{.createdAt = Clock::now().toLocal(),
                                                        .therapistId = therapistId,
                                                        .weekday = weekday,
                                                        .startTime = r.start,
                                                        .endTime = r.end,
                                                        .officeId = officeId,
                                                        .weekIndex = week});
        }
        // Without hours neither the rotation nor the stored hours are touched; going on would
        // replace the stored hours with nothing.
        if (rows.empty()) continue;
        // The rotation goes with the rows: a stored therapist of a longer rotation that now gets one
        // week is set back to one, so that its replaced hours hold in every week.
        std::optional<Json> rotation;
        if (weeks > 1) {
            rotation = Json{{"rotation_weeks", weeks}, {"rotation_anchor_date", anchor.toStdString()}};
        } else if (const auto existing = existingByLocalId.find(localId);
                   existing != existingByLocalId.end() && existing->second.rotationWeeks.value_or(1) > 1) {
            rotation = Json{{"rotation_weeks", 1}};
        }
        // The rotation goes first, and a refusal skips the rows: hours of a second week would not
        // fit a therapist still stored with one week.
        if (rotation && !(co_await services.entities->updateFields<Therapist>(therapistId, *rotation))) {
            allStored = false;
            continue;
        }
        // The setup replaces the hours the device holds for the therapist (none for a new one).
        std::vector<TherapistWorkingHour> held = co_await services.children->getAllForParent<TherapistWorkingHour>(therapistId);
        // A result other than Updated fails the step, but the rotation written above stays and the
        // next therapist is still handled.
        if (co_await services.children->replaceAllForParent(std::move(rows), therapistId, std::move(held)) !=
            UpdateResult::Updated)
            allStored = false;
    }
    co_return allStored;
}

QCoro::Task<void> Batch::run() {
    const OnboardingSnapshot& s = snapshot;
    // The lambdas below capture this plain pointer; the shared pointer in services keeps the
    // writer alive until the last step has been awaited.
    OfficeSettingsWriter* writer = services.officeWriter.get();

    OfficeSettingsWriter::PracticeData practice{.name = s.practiceName,
                                                .street = s.street,
                                                .houseNumber = s.houseNumber,
                                                .zip = s.zip,
                                                .city = s.city,
                                                .phoneNumber = s.phone,
                                                .email = s.email,
                                                .website = s.website};
    // The practice these answers are stored for: the completion is written for it alone.
    std::optional<qint64> practiceId;
    const bool practiceSaved =
        co_await step(u"Praxisdaten"_qs, [this, writer, practice, id = &practiceId]() -> QCoro::Task<bool> {
            // The id leaves the step through a pointer into run()'s frame, which is valid because
            // run() waits for the step. A failed lookup leaves it empty and does not fail the step
            // by itself.
            try {
                *id = co_await services.office->getOfficeId();
            } catch (const std::exception&) {
                // No practice stored: the writer says so and writes nothing.
            }
            // Success here means only that nothing was thrown; the same goes for the other steps
            // that return true after their call.
            co_await writer->updatePracticeData(practice);
            co_return true;
        });

    // A question left unanswered has no value and runs no step, so the stored setting stays as it
    // is.
    if (s.salutation) {
        const QString text = toDb(*s.salutation);
        co_await step(u"Anrede"_qs, [writer, text]() -> QCoro::Task<bool> {
            co_await writer->updatePatientSalutation(text);
            co_return true;
        });
    }
    if (s.billing) {
        const InsuranceScope scope = insuranceScopeOf(*s.billing);
        co_await step(u"Abrechnung"_qs, [writer, scope]() -> QCoro::Task<bool> {
            co_await writer->updateInsuranceScope(scope);
            co_return true;
        });
    }
    // With statutoryOnly, or without an answer, the stored deadlines and fee are left alone.
    if (s.billing && *s.billing != BillingChoice::statutoryOnly) {
        const OfficeSettingsWriter::AutoReminderSettings settings{.dunningAfterReminderDays = s.dunningDays,
                                                                  .dunningFeeCents = s.dunningFeeCents,
                                                                  .paymentReminderAfterDays = s.reminderDays};
        co_await step(u"Fristen"_qs, [writer, settings]() -> QCoro::Task<bool> {
            co_return co_await writer->updateAutoReminderSettings(settings);
        });
    }
    if (s.durationPreset) {
        const QString preset = storedText(*s.durationPreset);
        const int minutes = s.slotMinutes;
        // Two writes share one label: if the preset throws, the slot length is not sent.
        co_await step(u"Termindauer"_qs, [writer, preset, minutes]() -> QCoro::Task<bool> {
            co_await writer->updateAppointmentDurationPreset(preset);
            co_await writer->updateSlotLength(minutes);
            co_return true;
        });
    }
    // Outside every guard: without a practice record the batch ends here.
    if (!s.therapists.empty()) co_await therapists();

    // Must follow therapists(): with the id map still empty, the hours of all therapists would be
    // skipped.
    if (!s.hoursByTherapist.empty())
        co_await step(u"Arbeitszeiten"_qs, [this]() -> QCoro::Task<bool> { co_return co_await workingHours(); });

    if (s.pin && services.appLock) {
        AppLockService* lock = services.appLock;
        const QString pin = *s.pin;
        // The lock's answer is the step's result, so a refused PIN is reported under this label.
        co_await step(u"PIN"_qs, [lock, pin]() -> QCoro::Task<bool> { co_return co_await lock->setOwnPin(pin); });
    }

    co_await step(u"Standardbehandlungen"_qs, [this]() -> QCoro::Task<bool> {
        const qint64 officeId = co_await services.office->getOfficeId();
        const std::vector<Treatment> treatments = co_await services.entities->getAll<Treatment>();
        // Treatments marked deleted do not count as live, so a practice with nothing but deleted
        // ones gets the defaults too. The import receives the whole list, deleted ones included.
        const bool hasLive = std::any_of(treatments.begin(), treatments.end(), [](const Treatment& t) { return !t.deleted; });
        if (!hasLive) co_await importDefaultTreatments(*services.entities, treatments, officeId);
        co_return true;
    });

    if (!s.calendarMatched.empty()) {
        // Kept in list order because the option counts positions: with one existing therapist,
        // option 2 means the second wizard entry.
        std::vector<int> wizardIds;
        for (const OnboardingTherapist& t : s.therapists) wizardIds.push_back(t.localId);
        const std::optional<qint64> therapistId = onboarding::resolveCalendarTherapistId(
            therapistIdByLocalId, wizardIds, createdTherapistIds, s.existingTherapistIds, s.calendarTherapistOptionIndex);
        // Recorded by hand under the label of the guarded step, so the user reads the same message
        // whether the import failed or could not start.
        if (!therapistId || !services.calendar) {
            debugLog(u"⚠️ Kalender-Import übersprungen: kein Therapeut wählbar."_qs);
            result.failed << u"Termin-Import"_qs;
        } else {
            const qint64 id = *therapistId;
            co_await step(u"Termin-Import"_qs, [this, id]() -> QCoro::Task<bool> {
                const qint64 officeId = co_await services.office->getOfficeId();
                co_await services.calendar->importAppointments(snapshot.calendarMatched, officeId, id);
                co_return true;
            });
        }
    }

    // Without the practice data the set-up is offered again at the next start.
    if (practiceSaved) {
        // Comes after the other writes. Of their failures only that of the practice data holds the
        // mark back; the others just appear in the report.
        result.completionMarked = co_await step(u"Abschluss"_qs, [writer, practiceId]() -> QCoro::Task<bool> {
            if (practiceId)
                co_await writer->markOnboardingCompleted(*practiceId);
            else
                debugLog(u"No office found to mark onboarding completed."_qs);
            co_return true;
        });
    } else {
        debugLog(u"⚠️ Onboarding-Abschluss nicht gesetzt: die Praxisdaten wurden nicht gespeichert."_qs);
    }

    // Sent also when steps failed or the mark was not set, but not after an abort, which leaves
    // run() earlier. A missing start mode is sent as "own".
    if (services.tracking)
        services.tracking->track(u"onboarding_completed"_qs,
                                 Json{{"mode", s.startMode == StartMode::demo ? "demo" : "own"}});
}

// Joins the labels into one sentence: "PIN" and "Termin-Import" read "… gespeichert: PIN,
// Termin-Import." The closing sentence appears only while the completion mark is unset.
QString unsavedMessage(const QStringList& failed, bool markSkipped) {
    QString text = u"Nicht alles aus der Einrichtung wurde gespeichert: "_qs + failed.join(u", "_qs) +
                   u". Bitte in den Praxiseinstellungen prüfen."_qs;
    if (markSkipped) text += u" Die Einrichtung ist noch nicht abgeschlossen."_qs;
    return text;
}

}  // namespace

OnboardingPersistenceServices OnboardingPersistenceServices::fromRegistry() {
    ServiceRegistry& r = ServiceRegistry::instance();
    OnboardingPersistenceServices s;
    s.officeWriter = OfficeSettingsWriter::fromRegistry();
    if (r.isRegistered<OfficeService>()) s.office = &r.get<OfficeService>();
    // Being registered is not enough here: until the entity service is ready the pointer stays
    // null, and persistSnapshot aborts a batch started with it.
    if (r.isReady<UniversalEntityService>()) s.entities = &r.get<UniversalEntityService>();
    if (r.isRegistered<UniversalOneToManyService>()) s.children = &r.get<UniversalOneToManyService>();
    if (r.isRegistered<TherapistService>()) s.therapists = &r.get<TherapistService>();
    if (r.isRegistered<AppLockService>()) s.appLock = &r.get<AppLockService>();
    if (r.isRegistered<CalendarImportService>()) s.calendar = &r.get<CalendarImportService>();
    if (r.isRegistered<TrackingService>()) s.tracking = &r.get<TrackingService>();
    s.reportUnsaved = [](const QStringList& failed, bool markSkipped) {
        // Router and shell are looked up when the report is made, not when the services are
        // gathered; without a router the shell is null.
        AppRouter* router = AppRouter::shared();
        QObject* shell = router ? static_cast<QObject*>(router->navigator()) : nullptr;
        ToastService::shared().logError(shell, unsavedMessage(failed, markSkipped));
    };
    return s;
}

namespace onboarding {

// Capped before narrowing: a parsed 3000000000 becomes 2147483647 instead of wrapping to a
// negative number of days.
int parseDays(const QString& text) { return int(std::min<qint64>(parseReminderDays(text, 14), INT_MAX)); }

// The qualifier is needed: the bare name would find this function itself and recurse without end.
qint64 parseDunningFeeCents(const QString& text) { return halvex::parseDunningFeeCents(text); }

// With existing ids {5}, wizard ids {7, 9} and 7 stored as 42, option 0 gives 5, and option 1
// gives position 0, local id 7 and so 42.
std::optional<qint64> resolveCalendarTherapistId(const std::map<int, qint64>& idByLocalId,
                                                 const std::vector<int>& wizardLocalIds,
                                                 const std::vector<qint64>& createdIds,
                                                 const std::vector<qint64>& existingIds, int option) {
    if (option < 0) return std::nullopt;
    if (option < int(existingIds.size())) return existingIds[std::size_t(option)];
    const int wizardPosition = option - int(existingIds.size());
    // A wizard therapist without a stored id falls through to the same fallbacks as an option past
    // the list.
    if (wizardPosition < int(wizardLocalIds.size())) {
        const auto it = idByLocalId.find(wizardLocalIds[std::size_t(wizardPosition)]);
        if (it != idByLocalId.end()) return it->second;
    }
    if (!createdIds.empty()) return createdIds.front();
    if (!existingIds.empty()) return existingIds.front();
    return std::nullopt;
}

// Pads month and day to two digits: 5 January 2026 gives "2026-01-05", the form written as the
// rotation anchor.
QString dateOnly(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QCoro::Task<OnboardingPersistenceResult> persistSnapshot(OnboardingSnapshot snapshot,
                                                         OnboardingPersistenceServices services) {
    auto batch = std::make_shared<Batch>();
    batch->snapshot = std::move(snapshot);
    batch->services = std::move(services);
    {
        // The enclosing block ends before the report, so the flag is already off when
        // reportUnsaved runs.
        const RunningFlag running;
        // run() uses these four without a check, so a missing one stops the batch before its first
        // write. The other services are checked where they are used.
        if (!batch->services.officeWriter || !batch->services.office || !batch->services.entities ||
            !batch->services.children) {
            debugLog(u"❌ Onboarding nicht gespeichert: Dienste fehlen."_qs);
            batch->result.aborted = true;
        } else {
            try {
                co_await batch->run();
            } catch (...) {
                // Nothing is rolled back: what earlier steps wrote stays stored, and the labels
                // gathered so far stay in the result.
                debugLog(u"❌ Onboarding-Speicherung abgebrochen: "_qs + failureMessage(std::current_exception()));
                batch->result.aborted = true;
            }
        }
    }
    const OnboardingPersistenceResult result = batch->result;
    if ((!result.failed.isEmpty() || result.aborted) && batch->services.reportUnsaved) {
        QStringList failed = result.failed;
        // Added to a copy: the user's message mentions the steps not reached, while the returned
        // list holds only labels of steps that failed.
        if (result.aborted) failed << u"übrige Schritte"_qs;
        batch->services.reportUnsaved(failed, !result.completionMarked);
    }
    co_return result;
}

}  // namespace onboarding
}  // namespace halvex
