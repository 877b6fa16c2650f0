// Creating the planner's confirmed slots as appointments, and the side actions around it.
#include "ui/office/screens/patients/detail/addappointment/add_appointment_view_model.h"

#include "core/clock.h"
#include "core/confirmed_writes.h"
#include "core/debug_log.h"
#include "data/database/app_database.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "data/entities/db/treatment_links.h"
#include "data/entities/db/waitlist_entry.h"
#include "data/services/appointmentfinder/local_time.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/main/app_values.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace halvex {

namespace {

// Serves twice: as the name of the confirmed job and as the action handed to the permission check,
// so both show the user the same wording.
const QString kCreateAction = u"Termine erstellen"_qs;

QString describe(const std::exception_ptr& error) { return failureMessage(error); }

QString hhmm(const Timestamp& t) { return t.toLocal().toQDateTime().toString(u"HH:mm"_qs); }

// Used by findOccupiedSlot to leave such therapists out of the occupancy check. One matching role
// is enough, whatever other roles the therapist holds.
bool isSportTherapist(const Therapist& t) {
    const std::vector<TherapistRole> roles = t.roleList();
    return std::find(roles.begin(), roles.end(), TherapistRole::sportTherapist) != roles.end();
}

// A stored row and the slot it was built from share start, end, therapist and prescription.
using RowKey = std::tuple<qint64, qint64, qint64, qint64>;
// A missing prescription becomes -1, so rows without one still compare equal to each other. The
// times enter as microseconds, which makes the match exact rather than to the minute.
RowKey keyOf(const Appointment& a) {
    return {a.start.micros(), a.end.micros(), a.therapistId, a.prescriptionId.value_or(-1)};
}

}  // namespace

static QString takeSuggestionsMessage(int suggestions) {
    return u"Es sind keine Termine ausgewählt, aber es liegen "_qs + QString::number(suggestions) +
           u" Vorschläge vor. Sollen diese übernommen und als Termine angelegt werden?"_qs;
}

// Noun and verb follow the counts: 1 selected and 2 open gives "Sie haben 1 Termin ausgewählt. 2
// weitere Vorschläge sind noch offen."
static QString openSuggestionsMessage(int selected, int open) {
    return u"Sie haben "_qs + QString::number(selected) + (selected == 1 ? u" Termin"_qs : u" Termine"_qs) +
           u" ausgewählt. "_qs + QString::number(open) + u" weitere "_qs +
           (open == 1 ? u"Vorschlag ist"_qs : u"Vorschläge sind"_qs) + u" noch offen."_qs;
}

// Settles what to do with open suggestions, then hands over to createAppointments. With 0 selected
// and 3 open it asks whether to take them; with 2 selected and 1 open it asks what to do with the
// rest; without a selected therapist suggestions can't be taken, so 2 selected go straight to
// creation and 0 selected ends with a hint. The result is true only when appointments were
// created.
QCoro::Task<bool> AddAppointmentViewModel::handleCreate() {
    // The view model can be destroyed while a dialog or the creation is awaited. Members may be
    // touched after a co_await only once alive() has held, and the dependencies are copied so that
    // their callbacks stay usable regardless.
    OwnerGuard<AddAppointmentViewModel> self(this);
    const auto alive = [&] { return self && !self->isDisposed(); };
    const Dependencies deps = m_deps;
    const int selected = int(state().confirmedSlots().size());
    const int open = int(state().suggestions().size() + state().pairedSuggestions().size());
    const bool takeable = open >= 1 && state().selectedTherapist().has_value();
    if (selected == 0 && !takeable) {
        toast().logInfo(context(), u"Wähle Termine aus oder klicke auf Vorschläge übernehmen"_qs);
        co_return false;
    }
    if (selected == 0) {
        // Without a dialog callback the answer counts as no, so suggestions are never taken over
        // unasked.
        const bool confirmed = deps.confirmTakeSuggestions ? co_await deps.confirmTakeSuggestions(takeSuggestionsMessage(open)) : false;
        if (!confirmed || !alive()) co_return false;
        // Has to run before createAppointments, which reads the confirmed slots from the state
        // again instead of using the count taken above.
        confirmAll(true);
    } else if (takeable) {
        const SuggestionChoice choice = deps.askOpenSuggestions
                                            ? co_await deps.askOpenSuggestions(openSuggestionsMessage(selected, open))
                                            : SuggestionChoice::cancel;
        if (choice == SuggestionChoice::cancel || !alive()) co_return false;
        // A choice that is neither cancel nor takeAll falls through: the open suggestions stay as
        // they are and just the slots already confirmed are created.
        if (choice == SuggestionChoice::takeAll) confirmAll(true);
    }
    const bool created = co_await createAppointments();
    if (created && alive() && deps.closePlanner) deps.closePlanner(context());
    co_return created;
}

// Signals real changes only. The cleanup in createAppointments therefore may call it with false on
// every exit, even where the flag was never raised, without a needless signal.
void AddAppointmentViewModel::setCreating(bool creating) {
    if (m_isCreating == creating) return;
    m_isCreating = creating;
    Q_EMIT isCreatingChanged();
}

// The selected prescription's treatments are read from the current selection, those of another
// prescription from its plan. With prescription 7 selected, a slot for 9 gets the treatments of
// the plan for 9, and a slot for 7 gets the current selection. A slot without a prescription, or
// one whose plan isn't found, falls back to the current selection too.
std::vector<Treatment> AddAppointmentViewModel::treatmentsFor(std::optional<qint64> prescriptionId) const {
    const auto& selected = state().selectedPrescription();
    if (prescriptionId && (!selected || selected->prescription.id != prescriptionId))
        for (const FinderPlan& plan : state().plans())
            if (plan.prescriptionId() == prescriptionId)
                return {plan.selectedTreatments().begin(), plan.selectedTreatments().end()};
    return {state().selectedTreatments().begin(), state().selectedTreatments().end()};
}

// Returns the first slot, in the given order, that overlaps a booked appointment or an earlier
// slot of the same therapist, or nothing when all are free. The first pass loads the bookings per
// therapist, the second compares. The slots come by value because the coroutine suspends between
// the two and must own what it iterates over.
QCoro::Task<std::optional<FinderSlot>> AddAppointmentViewModel::findOccupiedSlot(std::vector<FinderSlot> slots) {
    db::AppointmentDao* dao = m_deps.database ? &m_deps.database->appointmentDao() : nullptr;
    // A slot without a therapist id has nobody to be compared with, and sport therapists may have
    // overlapping appointments; neither is ever reported as a collision.
    const auto checked = [](const FinderSlot& s) { return s.therapist.id && !isSportTherapist(s.therapist); };
    std::map<qint64, std::vector<Appointment>> booked;
    for (const FinderSlot& slot : slots) {
        // The entry in booked is created even when the query fails, so each therapist is queried
        // once at most, however many slots they have.
        if (!checked(slot) || booked.count(*slot.therapist.id)) continue;
        const qint64 id = *slot.therapist.id;
        Timestamp from = slot.range.start, to = slot.range.end;
        for (const FinderSlot& s : slots)
            if (s.therapist.id == id) {
                // The query spans all of this therapist's slots plus one day on either side. Slots
                // on Monday 09:00–09:30 and Thursday 15:00–15:30 ask for Sunday 09:00 to Friday
                // 15:30. Surplus rows do no harm, since the second pass compares the exact ranges.
                from = std::min(from, s.range.start);
                to = std::max(to, s.range.end);
            }
        std::vector<Appointment>& list = booked[id];
        std::exception_ptr error;
        try {
            if (dao) list = co_await dao->getAppointmentsForTherapistWithinRange(id, from.addMicros(-kMicrosPerMinute * 24 * 60),
                                                                               to.addMicros(kMicrosPerMinute * 24 * 60));
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            debugLog(u"⚠️ Belegungsprüfung fehlgeschlagen: "_qs + describe(error));
            // A failed read doesn't block the creation. The list is left empty, so for this
            // therapist only overlaps among the new slots are found here, and an overlap refused
            // by the write itself is reported by createConfirmedAppointments.
            list.clear();
        }
    }
    // Holds the slots already passed, per therapist, to catch collisions within the new batch.
    // With 09:00–09:30 and 09:15–09:45 for one therapist, the second is returned; with two
    // therapists both pass.
    std::map<qint64, std::vector<DateTimeRange>> seen;
    for (const FinderSlot& slot : slots) {
        if (!checked(slot)) continue;
        const qint64 id = *slot.therapist.id;
        for (const Appointment& a : booked[id])
            if (rangesOverlap(slot.range, {a.start, a.end})) co_return slot;
        std::vector<DateTimeRange>& mine = seen[id];
        for (const DateTimeRange& r : mine)
            if (rangesOverlap(slot.range, r)) co_return slot;
        mine.push_back(slot.range);
    }
    co_return std::nullopt;
}

namespace {

using OrphanPrescription = std::function<QCoro::Task<std::optional<Prescription>>(qint64 officeId, qint64 patientId)>;

// The id of the patient's holder prescription; throws when none could be had.
QCoro::Task<qint64> orphanPrescriptionId(OrphanPrescription orphanPrescription, qint64 officeId, qint64 patientId) {
    // A missing callback, an empty result and a prescription without an id all end in the same
    // exception, so callers get either a usable id or a throw, never a placeholder.
    std::optional<Prescription> orphan;
    if (orphanPrescription) orphan = co_await orphanPrescription(officeId, patientId);
    if (!orphan || !orphan->id) throw std::runtime_error("Orphan prescription could not be created.");
    co_return qint64(*orphan->id);
}

// The backend's mail of the new appointments; a failure is told in the application's view.
QCoro::Task<NewAppointmentsMail> sendNewAppointmentsMail(BackendClient* backend, ToastRef toasts,
                                                         std::function<QObject*()> root, qint64 patientId) {
    Json body;
    std::exception_ptr error;
    try {
        // Thrown inside the try on purpose: a missing client then takes the same path as a failed
        // call, with a log entry, an error message and the result none.
        if (!backend) throw std::logic_error("no backend client");
        body = co_await invokeFunction(*backend, u"send_new_appointments_email"_qs, Json{{"patient_id", patientId}});
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ send_new_appointments_email failed: "_qs + describe(error));
        toasts->logError(root ? root() : nullptr, u"Termine erstellt, aber E-Mail konnte nicht gesendet werden."_qs);
        co_return NewAppointmentsMail::none;
    }
    // Every field is checked for its type before it is read, as the payload comes from outside.
    // {"ok":true} means sent, {"ok":true,"held":true} means held, and a non-null "skipped" wins
    // over "held". {"ok":"true"} is not a boolean and ends as an unexpected payload, which is
    // logged but not shown.
    if (body.is_object() && body.contains("ok") && body["ok"].is_boolean() && body["ok"].get<bool>()) {
        if (body.contains("skipped") && !body["skipped"].is_null()) co_return NewAppointmentsMail::none;
        if (body.contains("held") && body["held"].is_boolean() && body["held"].get<bool>()) {
            AppValues::instance().setHeldMailTriggeredByUser(true);
            co_return NewAppointmentsMail::held;
        }
        co_return NewAppointmentsMail::sent;
    }
    debugLog(u"⚠️ send_new_appointments_email returned unexpected payload: "_qs + QString::fromStdString(body.dump()));
    co_return NewAppointmentsMail::none;
}

QCoro::Task<void> mailNewAppointments(BackendClient* backend, ToastRef toasts, std::function<QObject*()> root,
                                      qint64 patientId) {
    // The result none gets no message here: a failed call has already been reported by
    // sendNewAppointmentsMail, and a skipped mail needs no notice.
    const NewAppointmentsMail mail = co_await sendNewAppointmentsMail(backend, toasts, root, patientId);
    if (mail == NewAppointmentsMail::sent)
        toasts->logInfo(root ? root() : nullptr, u"Patient wurde per E-Mail benachrichtigt."_qs);
    else if (mail == NewAppointmentsMail::held)
        toasts->logInfo(root ? root() : nullptr, u"E-Mail an den Patienten liegt unter Nachrichten › Freigabe bereit."_qs);
}

// The planner's confirmed slots as the confirmed writes create them: what the planner read before, and
// the services and functions it writes through.
struct AppointmentCreation {
    // Everything is held by value, because the job may outlive the planner and its view model.
    // Nothing in here may point back into the view model's state.
    AddAppointmentViewModel::Dependencies deps;
    Patient patient;
    std::vector<FinderSlot> slots;
    // Runs parallel to slots: entry i holds the treatments of slot i. Both must keep the same
    // length and order, as the linking step looks treatments up by row index.
    std::vector<std::vector<Treatment>> slotTreatments;
    std::vector<Treatment> activeTreatments;
    // The therapist selected in the planner, who need not be the therapist of the first slot. It
    // becomes the patient's therapist.
    std::optional<Therapist> firstTherapist;
    std::optional<qint64> waitlistEntry;
    ToastRef toasts{static_cast<ToastService*>(nullptr)};
    // Turns null by itself when the planner's object is destroyed, after which messages go to the
    // application's root view.
    QPointer<QObject> shown;
};

// A prescription that has no id yet counts as none, so such a slot goes to the patient's holder
// prescription.
bool hasPrescription(const FinderSlot& s) { return s.prescription && s.prescription->prescription.id; }

// The appointments in one batch, their treatment links, the patient's therapist, the waitlist entry and
// the messages; the mail to the patient as a job of its own. Succeeds once the appointments stand.
QCoro::Task<void> createConfirmedAppointments(AppointmentCreation run, ConfirmedJob* job) {
    const AddAppointmentViewModel::Dependencies& deps = run.deps;
    const ToastRef toasts = run.toasts;
    const qint64 patientId = *run.patient.id;
    const std::vector<FinderSlot>& slots = run.slots;
    std::vector<Appointment> rows;
    std::vector<Appointment> stored;
    std::optional<SmallBusinessUsage> usage;
    std::exception_ptr failure;
    // Covers everything up to and including the write. Any exception in here means that the
    // appointments are reported as not created and the job isn't marked as succeeded.
    try {
        if (!deps.officeService) throw std::logic_error("no office service");
        const qint64 officeId = co_await deps.officeService->getOfficeId();

        std::optional<qint64> orphanId;
        // Needed only when at least one slot lacks a prescription. The revenue figures merely
        // serve a later warning, so their failure is logged and dropped; a missing holder
        // prescription, in contrast, aborts the creation, because those rows would have nothing to
        // belong to.
        if (std::any_of(slots.begin(), slots.end(), [&](const FinderSlot& s) { return !hasPrescription(s); })) {
            std::exception_ptr usageError;
            try {
                if (!deps.smallBusinessUsage) throw std::logic_error("no revenue source");
                usage = co_await deps.smallBusinessUsage();
            } catch (...) {
                usageError = std::current_exception();
            }
            if (usageError) {
                debugLog(u"⚠️ Kleinunternehmer-Prüfung fehlgeschlagen: "_qs + describe(usageError));
                usage.reset();
            }
            orphanId = co_await orphanPrescriptionId(deps.orphanPrescription, officeId, patientId);
        }

        // Builds rows[i] from slots[i]. The later steps rely on this shared index, so no slot may
        // be skipped here.
        for (const FinderSlot& s : slots) {
            Appointment a;
            a.patientId = patientId;
            a.therapistId = s.therapist.id.value_or(0);
            a.officeId = officeId;
            a.start = s.range.start;
            a.end = s.range.end;
            a.prescriptionId = hasPrescription(s) ? s.prescription->prescription.id : orphanId;
            a.status = u"planned"_qs;
            // The prescription's therapy type decides when it is set; otherwise the type follows
            // from the therapist's roles.
            const AppointmentType type = s.prescription && s.prescription->prescription.therapyType
                                             ? appointmentTypeFromValue(s.prescription->prescription.therapyType)
                                             : appointmentTypeFromTherapistRoles(s.therapist.roleList());
            a.type = value(type);
            a.nonBillable = false;
            a.homeVisit = false;
            a.blocker = false;
            a.deleted = false;
            rows.push_back(std::move(a));
        }
        if (!deps.entities) throw std::logic_error("no entity service");
        stored = co_await deps.entities->addAll(rows, true);
    } catch (...) {
        failure = std::current_exception();
    }
    // A message goes on the planner while it is there, else in the application's view.
    const auto where = [&]() -> QObject* {
        if (run.shown && job->followed()) return run.shown;
        return deps.rootContext ? deps.rootContext() : nullptr;
    };
    if (failure) {
        const QString text = describe(failure);
        debugLog(u"❌ createAppointments failed: "_qs + text);
        toasts->logError(where(), text.contains(u"Overlapping")
                                      ? u"Termine konnten nicht erstellt werden — mindestens ein Zeitraum ist beim "
                                        u"Therapeuten bereits belegt."_qs
                                      : u"Termine konnten nicht erstellt werden."_qs);
        co_return;
    }

    // From here on the appointments exist: nothing below reports them as not created.
    job->setSucceeded(true);

    // Stored rows are matched to the built ones by content, not by position, so the order in which
    // they come back doesn't matter. Each match is erased, so one built row can hand its
    // treatments to one stored row only.
    std::multimap<RowKey, std::size_t> byKey;
    for (std::size_t i = 0; i < rows.size(); ++i) byKey.emplace(keyOf(rows[i]), i);
    std::vector<IdPair> pairs;
    for (const Appointment& row : stored) {
        if (!row.id) continue;
        const auto it = byKey.find(keyOf(row));
        if (it == byKey.end()) continue;
        for (const Treatment& t : run.slotTreatments[it->second])
            if (t.id) pairs.push_back(IdPair{.firstId = *row.id, .secondId = *t.id});
        byKey.erase(it);
    }
    if (!pairs.empty()) {
        // A failed link is reported but stops nothing: the appointments stand, and the remaining
        // steps still run.
        std::exception_ptr linkError;
        try {
            if (!deps.links) throw std::logic_error("no link service");
            co_await deps.links->addAssociations<AppointmentTreatment, Appointment, Treatment>(std::move(pairs));
        } catch (...) {
            linkError = std::current_exception();
        }
        if (linkError) {
            debugLog(u"❌ createAppointments: treatment links failed: "_qs + describe(linkError));
            toasts->logError(where(), u"Termine erstellt, aber die Behandlungen konnten nicht verknüpft werden."_qs);
        }
    }

    const std::optional<Therapist>& firstTherapist = run.firstTherapist;
    if (firstTherapist && firstTherapist->id && firstTherapist->id != run.patient.therapistId) {
        std::exception_ptr error;
        try {
            const bool updated =
                co_await deps.entities->updateFields<Patient>(patientId, Json{{"therapist_id", *firstTherapist->id}});
            // The local copy follows only after the update was confirmed. It is read afresh, so
            // that just the therapist changes and the other fields keep what the database holds
            // now, not what the planner read earlier.
            if (updated && deps.database) {
                std::vector<Patient> local = co_await deps.database->patientsDao().getByIds({patientId});
                if (!local.empty()) {
                    Patient p = local.front();
                    p.therapistId = *firstTherapist->id;
                    co_await deps.database->patientsDao().insertOrUpdate(p);
                }
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (error) debugLog(u"⚠️ createAppointments: patient's therapist not updated: "_qs + describe(error));
    }

    if (deps.tracking) deps.tracking->trackAppointmentCreated(int(rows.size()));
    toasts->logInfo(where(), QString::number(rows.size()) + (rows.size() == 1 ? u" Termin"_qs : u" Termine"_qs) +
                                 u" erstellt."_qs);

    // Set only if some slot had no prescription and the figures could be read. Treatments of 3000
    // and 1500 cents make 4500 per appointment; with three such slots, one of them next year, two
    // count and 9000 cents go into the warning check.
    if (usage) {
        qint64 price = 0;
        for (const Treatment& t : run.activeTreatments) price += treatmentUnitPriceCents(t, run.patient.insuranceType);
        // Only the new appointments without prescription add to the small-business revenue.
        const int year = Clock::now().toLocal().date().year();
        qint64 count = 0;
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (!hasPrescription(slots[i]) && rows[i].start.toLocal().date().year() == year) ++count;
        if (const auto warning = smallBusinessWarningMessage(price * count, *usage)) toasts->logWarning(where(), *warning);
    }

    if (run.waitlistEntry) {
        bool deleted = false;
        std::exception_ptr error;
        try {
            // The flag is set before the local delete, whose own failure is swallowed, so the
            // message still appears once the entity service has deleted the entry.
            deleted = co_await deps.entities->delete_<WaitlistEntry>(*run.waitlistEntry);
            if (deleted && deps.database) {
                try {
                    co_await deps.database->waitlistEntryDao().deleteById(*run.waitlistEntry);
                } catch (const std::exception&) {
                    // The row is marked deleted and no longer listed.
                }
            }
        } catch (...) {
            error = std::current_exception();
        }
        if (error) debugLog(u"⚠️ createAppointments: waitlist entry not deleted: "_qs + describe(error));
        if (deleted) toasts->logInfo(where(), u"Warteeintrag gelöscht."_qs);
    }

    // Without a callback messaging counts as enabled, and an address of blanks counts as none. The
    // mail job captures its own copies, because this coroutine and its run may be gone before the
    // mail is sent.
    const bool messaging = deps.messagingEnabled ? deps.messagingEnabled() : true;
    if (messaging && !run.patient.email.value_or(QString()).trimmed().isEmpty())
        ConfirmedWrites::shared().start(u"Terminbenachrichtigung"_qs,
                                        [backend = deps.backend, toasts, root = deps.rootContext, patientId](ConfirmedJob*) {
                                            return mailNewAppointments(backend, toasts, root, patientId);
                                        });
}

}  // namespace

QCoro::Task<bool> AddAppointmentViewModel::createAppointments() {
    // Set before the first suspension, so a second call arriving while this one waits returns
    // false instead of creating the same slots again.
    if (m_creationRunning) co_return false;
    m_creationRunning = true;
    OwnerGuard<AddAppointmentViewModel> self(this);
    // Resets both flags on every exit, including early returns and exceptions. The pointer is
    // checked first, since the view model may have been destroyed during an await.
    struct EndRun {
        QPointer<AddAppointmentViewModel> vm;
        ~EndRun() {
            if (vm) {
                vm->m_creationRunning = false;
                vm->setCreating(false);
            }
        }
    } endRun{self};
    const auto alive = [&] { return self && !self->isDisposed(); };
    const ToastRef toasts(toast());
    const QPointer<QObject> shown = context();

    // No permission service means no permission: the creation is blocked with a message rather
    // than let through.
    const std::optional<QString> block =
        m_deps.permissions ? m_deps.permissions->appointmentTimeChangeBlock(kCreateAction)
                           : std::optional<QString>(kCreateAction + u" — dafür fehlt dieser Rolle das Recht."_qs);
    if (block) {
        toasts->logBlocked(shown, *block);
        co_return false;
    }
    const std::optional<Patient> patient = state().selectedPatient();
    if (!patient || !patient->id) {
        toasts->logError(shown, u"Erstellen der Termine fehlgeschlagen."_qs);
        co_return false;
    }
    // A range confirmed twice is one appointment.
    std::vector<FinderSlot> slots;
    for (const FinderSlot& s : state().confirmedSlots())
        if (std::none_of(slots.begin(), slots.end(), [&](const FinderSlot& o) { return o.range == s.range; }))
            slots.push_back(s);
    if (slots.empty()) {
        toasts->logErrorUnreported(shown, u"Keine Termine ausgewählt."_qs);
        co_return false;
    }
    const std::optional<FinderSlot> collision = co_await findOccupiedSlot(slots);
    // Uses only locals, so the message can be given before the check whether the view model still
    // exists.
    if (collision) {
        const DateTimeRange& r = collision->range;
        toasts->logBlocked(shown, r.start.toLocal().toQDateTime().toString(u"dd.MM.yyyy"_qs) + u", "_qs + hhmm(r.start) +
                                      u"–"_qs + hhmm(r.end) + u" ist bei "_qs + collision->therapist.formattedName() +
                                      u" schon belegt. Bitte einen anderen Zeitraum wählen."_qs);
        co_return false;
    }
    if (!alive()) co_return false;

    // Copied from the state in one go before the next suspension, so the job writes the slots that
    // were just checked even if the selection changes meanwhile.
    AppointmentCreation run{.deps = m_deps,
                            .patient = *patient,
                            .slots = slots,
                            .activeTreatments = {state().selectedTreatments().begin(), state().selectedTreatments().end()},
                            .firstTherapist = state().selectedTherapist(),
                            .waitlistEntry = m_waitlistEntryId,
                            .toasts = toasts,
                            .shown = shown};
    for (const FinderSlot& s : slots)
        run.slotTreatments.push_back(treatmentsFor(s.prescription ? s.prescription->prescription.id : std::nullopt));

    setCreating(true);
    // Returns to the event loop once, so the interface can show the busy state before the work
    // starts. The view model may vanish in that moment too, hence the check after it.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!alive()) co_return false;

    // From its first write to its last message the creation belongs to the confirmed writes; the planner
    // shows it while it is there.
    ConfirmedJob* job = startConfirmed(kCreateAction, [run = std::move(run)](ConfirmedJob* j) {
        return createConfirmedAppointments(run, j);
    });
    // Only this waiting is tied to the planner, not the job. The result is true as soon as the
    // appointments were stored, even if linking treatments or removing the waitlist entry failed
    // afterwards.
    co_await job->untilEnded();
    const bool created = job->succeeded();
    // A second press finds no slots to create again.
    if (created && alive()) setState(state().copyWith({.confirmedSlots = std::vector<FinderSlot>{}}));
    co_return created;
}

// Deletes through the entity service first and touches the local row and the planner's state only
// after that has succeeded. A missing service or an exception leaves the entry and the selection
// as they were and shows an error.
QCoro::Task<bool> AddAppointmentViewModel::deleteWaitlistEntry() {
    if (!m_waitlistEntryId) co_return false;
    OwnerGuard<AddAppointmentViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const qint64 id = *m_waitlistEntryId;
    const Dependencies deps = m_deps;
    bool deleted = false;
    try {
        if (deps.entities) deleted = co_await deps.entities->delete_<WaitlistEntry>(id);
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Warteeintrag nicht gelöscht: "_qs + QString::fromUtf8(e.what()));
        deleted = false;
    }
    if (!deleted) {
        toasts->logError(where, u"Warteeintrag konnte nicht gelöscht werden."_qs);
        co_return false;
    }
    // The entry is already gone at this point, so the result stays true even though there is no
    // planner left to update.
    if (!self || self->isDisposed()) co_return deleted;
    if (deps.database) {
        try {
            co_await deps.database->waitlistEntryDao().deleteById(id);
        } catch (const std::exception&) {
            // The row is marked deleted and no longer listed.
        }
        if (!self || self->isDisposed()) co_return true;
    }
    // Forgetting the id makes a repeated call return false at once and keeps a later creation from
    // trying to delete the same entry.
    m_waitlistEntryId.reset();
    setState(state().copyWith({.confirmedSlots = std::vector<FinderSlot>{}, .suggestions = std::vector<DateTimeRange>{}}));
    toasts->logInfo(where, u"Warteeintrag gelöscht."_qs);
    co_return true;
}

QCoro::Task<qint64> AddAppointmentViewModel::findOrCreateOrphanPrescriptionId(qint64 officeId, qint64 patientId) {
    co_return co_await orphanPrescriptionId(m_deps.orphanPrescription, officeId, patientId);
}

}  // namespace halvex
