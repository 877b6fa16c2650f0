// The finish: the patient, the new prescriptions and their treatment links written (an earlier, failed
// finish's writes taken up again), then the slot booked or the planner opened.
#include "ui/office/screens/patients/wizard/patient_wizard_view_model.h"

#include "core/clock.h"
#include "core/confirmed_writes.h"
#include "core/debug_log.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/office/office_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/detail/addappointment/planner_entry.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"

#include <QPointer>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace halvex {

namespace {

// Blank or space-only input becomes nullopt, so an empty field is stored as null and not as an
// empty string: " 79098 " gives "79098", "  " gives nullopt. runFinish also relies on this when it
// compares the availability, where a missing value and an empty text must count as equal.
std::optional<QString> orNull(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}


// What the debug line names of a failed finish.
QString failureCode(std::exception_ptr error) {
    // This text survives only for exceptions that are neither a BackendException nor a
    // std::exception, as the last handler leaves it alone. The result goes to the debug line; the
    // user sees a fixed toast text instead.
    QString code = u"local failure"_qs;
    try {
        std::rethrow_exception(error);
    } catch (const BackendException& e) {
        // The backend's code is optional: without one the text ends after the status, as in
        // "status 500".
        code = u"status "_qs + QString::number(e.status) + (e.code ? u" code "_qs + *e.code : QString());
    } catch (const std::exception& e) {
        code = QString::fromUtf8(e.what());
    } catch (...) {
    }
    return code;
}

// A finish's prescriptions as the confirmed writes hold them: the drafts (their form resolved), the
// prescriptions the wizard was given, the services written through and the wizard's toast context.
struct WizardPrescriptionRun {
    // Shared with the view model, which gives the same object to each finish. What one attempt
    // stored is therefore known to the next, and the job can go on writing here after the view
    // model is gone.
    std::shared_ptr<WizardPrescriptionWrites> writes;
    // The patient: made new (once; an earlier finish's stays), or the given one with the fields it gets.
    std::optional<Patient> newPatient;
    // Set when the practice has a single active therapist. runFinish puts its id on a new patient,
    // and the writes put the same therapist into the patient's details, so the two agree.
    std::optional<Therapist> sole;
    // Either this or newPatient is set, depending on whether the wizard was opened for an existing
    // patient.
    std::optional<PatientWithDetails> given;
    // Holds only the fields that changed; while it is empty, the given patient is not written at
    // all.
    Json givenFields = Json::object();
    bool withoutPrescription = false;
    OfficeService* office = nullptr;
    std::vector<PatientWizardPrescription> drafts;
    std::vector<PrescriptionWithDetails> active;
    UniversalEntityService* entities = nullptr;
    UniversalAssociationService* links = nullptr;
    ToastRef toasts{static_cast<ToastService*>(nullptr)};
    // Turns null when the view is destroyed, so a toast or a booking after a long wait gets null
    // and not a dangling pointer.
    QPointer<QObject> where;
    // An earlier finish stored everything: only the slot is booked.
    bool written = false;
    // The calendar slot the finish books ("Patient und Termin erstellen"), with what it needs.
    std::optional<QDateTime> slotStart;
    std::optional<qint64> slotTherapistId;
    SlotBooking::Create book;
    // Called only when no saved prescription is there for the slot. It may be unset, which
    // orphanPrescriptionFor treats like a failure.
    std::function<QCoro::Task<std::optional<Prescription>>(qint64 officeId, qint64 patientId)> orphanPrescription;
    std::function<QCoro::Task<std::optional<AppointmentType>>(std::optional<qint64> therapistId)> therapyTypeFor;
    // A shared flag, because the run is copied into each coroutine: a plain bool set in
    // bookWizardSlot would change that copy only and never reach runFinish, which holds the same
    // pointer.
    std::shared_ptr<bool> booked = std::make_shared<bool>(false);
};

// Every draft stored (or taken up again from an earlier, failed finish), its treatments linked and its
// count written, also when the wizard went meanwhile. True unless a write failed.
QCoro::Task<bool> writeWizardPrescriptions(WizardPrescriptionRun run, ConfirmedJob* job) {
    // The reference stays valid across the waits: run is a by-value parameter, so it lives in the
    // coroutine frame and keeps the shared writes alive.
    WizardPrescriptionWrites& w = *run.writes;
    std::exception_ptr error;
    qint64 officeId = 0;
    try {
        // Missing services are thrown as local errors so that they take the same way out as a
        // failed request: the text goes to the debug line, the general message to the user.
        if (!run.office) throw std::logic_error("Keine Praxis.");
        officeId = co_await run.office->getOfficeId();
        if (!run.entities) throw std::logic_error("Keine Dienste zum Speichern.");
        if (!run.given) {
            // A patient stored by an earlier attempt is already in createdPatient, because
            // runFinish puts it there before the job starts. Without this check a retry after a
            // failed prescription would insert the patient a second time.
            if (!w.createdPatient && run.newPatient) {
                Patient p = *run.newPatient;
                p.officeId = officeId;
                const std::optional<Patient> stored = co_await run.entities->add(p);
                // An insert that returns nothing ends the finish here, as the prescriptions below
                // need the patient's id.
                if (!stored) {
                    run.toasts->logError(run.where, u"Patient konnte nicht angelegt werden."_qs);
                    co_return false;
                }
                w.createdPatient = PatientWithDetails{.patient = *stored, .therapist = run.sole};
            }
        } else {
            const Patient& given = run.given->patient;
            if (given.id && !run.givenFields.empty()) {
                const bool ok = co_await run.entities->updateFields<Patient>(*given.id, run.givenFields);
                // A refused update is told but does not end the finish: the given patient exists
                // already, so the prescriptions can still be written. An exception from the same
                // call does end it, through the handler below.
                if (!ok) run.toasts->logError(run.where, u"Die Angaben am Patienten konnten nicht gespeichert werden."_qs);
            }
            w.createdPatient = *run.given;
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ Patienten-Assistent: "_qs + failureCode(error));
        run.toasts->logError(run.where, u"Anlegen fehlgeschlagen. Bitte erneut versuchen."_qs);
        co_return false;
    }
    // Leaves before the result lists are reset; runFinish does not read them back in this case
    // either.
    if (run.withoutPrescription) co_return true;
    // createdPatient is filled at this point, since runFinish sets either the given patient or
    // newPatient and a failed insert has returned above.
    const std::optional<qint64> patientId = w.createdPatient->patient.id;
    // The results are rebuilt on each attempt, while storedDrafts and linkedDrafts are kept. A
    // draft taken up again is thus listed once, without being written again.
    w.saved.clear();
    w.primary.reset();
    w.created = false;
    w.therapistsByPrescription.clear();
    // Called once for each draft that went through, in draft order, so the first one noted becomes
    // the primary prescription. A draft that is skipped or fails is not noted and cannot become
    // primary.
    const auto note = [&w](PrescriptionWithDetails details, const PatientWizardPrescription& draft, std::optional<qint64> id) {
        w.saved.push_back(details);
        // Also set for a draft stored by an earlier attempt: what counts is that it began in this
        // wizard, not that this run inserted it.
        if (!draft.existingId) w.created = true;
        if (!w.primary) w.primary = details;
        std::vector<qint64> therapists;
        for (const Therapist& t : draft.therapists)
            if (t.id) therapists.push_back(*t.id);
        if (id && !draft.therapists.empty()) w.therapistsByPrescription[*id] = therapists;
    };
    bool countFailed = false;
    try {
        for (const PatientWizardPrescription& draft : run.drafts) {
            // No number leaves n empty: the test's "viele" is stored as a null count on the
            // prescription.
            const std::optional<qint64> n = parseAppointmentCount(draft.appointmentCount);
            if (!draft.existingId) {
                std::optional<Prescription> stored;
                // The draft's key identifies it across attempts, so edits between two finishes do
                // not make it look like a new draft.
                if (auto it = w.storedDrafts.find(draft.key); it != w.storedDrafts.end()) {
                    stored = it->second;
                } else {
                    Prescription p;
                    p.createdAt = Clock::now();
                    p.patientId = patientId;
                    p.officeId = officeId;
                    p.numberOfAppointments = n;
                    if (draft.formType) p.formType = storedText(*draft.formType);
                    p.therapyType = value(draft.therapyType);
                    stored = co_await run.entities->add(p);
                    if (!stored) {
                        run.toasts->logError(run.where, u"Rezept konnte nicht erstellt werden."_qs);
                        continue;
                    }
                    // Remembered before the treatments are linked. If linking throws, the next
                    // finish finds the prescription here and only the links are left to do.
                    w.storedDrafts[draft.key] = *stored;
                }
                if (!w.linkedDrafts.contains(draft.key)) {
                    co_await saveWizardTreatments(run.links, *stored, draft, n);
                    // Marked only after the links were saved; an exception from the line above
                    // leaves the key out, and the next finish tries the links again.
                    w.linkedDrafts.insert(draft.key);
                }
                // Each treatment counts at least once: 8 stays 8, while 0 or an unreadable count
                // becomes 1. The prescription itself keeps n as it was parsed.
                const qint64 count = n && *n >= 1 ? *n : 1;
                std::map<qint64, qint64> counts;
                for (const Treatment& t : draft.treatments)
                    if (t.id) counts[*t.id] = count;
                note(PrescriptionWithDetails{.prescription = *stored, .treatments = draft.treatments, .treatmentCounts = counts},
                     draft, stored->id);
            } else {
                const auto given = std::find_if(run.active.begin(), run.active.end(),
                                                [&draft](const PrescriptionWithDetails& p) { return p.prescription.id == draft.existingId; });
                if (given == run.active.end()) continue;
                const PrescriptionWithDetails existing = *given;
                // Treatments are added only to a prescription that came without any; existing
                // links are left as they are. The key check is needed on a retry, because
                // run.active still shows the prescription without treatments after they were
                // linked.
                if (existing.treatments.empty() && !draft.treatments.empty() && !w.linkedDrafts.contains(draft.key)) {
                    co_await saveWizardTreatments(run.links, existing.prescription, draft, n);
                    w.linkedDrafts.insert(draft.key);
                }
                // A count not stored ends the finish as failed: the wizard stays, and the next finish writes
                // it (and nothing else twice).
                if (n && *n >= 1 && n != existing.prescription.numberOfAppointments &&
                    !co_await run.entities->updateFields<Prescription>(*draft.existingId, Json{{"number_of_appointments", *n}})) {
                    // Reached only when an update was due and refused. A blank count, 0, or the
                    // stored value again (10 on 10) sends no update. The loop goes on, so later
                    // drafts are still stored in this attempt.
                    countFailed = true;
                    continue;
                }
                note(existing.copyWith({.treatments = draft.treatments}), draft, draft.existingId);
            }
            // Skipped drafts do not advance this, because their continue jumps past it: with one
            // of two drafts refused, the progress ends at 1 of 2.
            job->setProgress(int(w.saved.size()), int(run.drafts.size()));
        }
    } catch (...) {
        error = std::current_exception();
    }
    // An exception takes precedence: it has cut the loop short, so the general message below fits
    // better than the one about the count.
    if (!error && countFailed) {
        run.toasts->logError(run.where, u"Die Terminanzahl des Rezepts konnte nicht gespeichert werden."_qs);
        co_return false;
    }
    if (!error) co_return true;
    debugLog(u"❌ Patienten-Assistent: "_qs + failureCode(error));
    run.toasts->logError(run.where, u"Anlegen fehlgeschlagen. Bitte erneut versuchen."_qs);
    co_return false;
}

// The saved prescription the slot goes on: the first of the slot therapist's therapy type, else the primary.
QCoro::Task<std::optional<PrescriptionWithDetails>> prescriptionForSlot(WizardPrescriptionRun run) {
    const WizardPrescriptionWrites& w = *run.writes;
    // Nothing saved, as after a finish without prescription: the caller then turns to the holder
    // prescription.
    if (w.saved.empty()) co_return std::nullopt;
    // Copies: the task's promise moves from a non-const lvalue handed to co_return.
    std::optional<PrescriptionWithDetails> primary = w.primary;
    std::optional<AppointmentType> type;
    // The type may stay unknown, either because no lookup was given or because it finds none; the
    // primary prescription is then used without comparing.
    if (run.therapyTypeFor) type = co_await run.therapyTypeFor(run.slotTherapistId);
    if (!type) co_return primary;
    for (const PrescriptionWithDetails& p : w.saved)
        if (appointmentTypeFromValue(p.prescription.therapyType) == *type) co_return PrescriptionWithDetails(p);
    co_return primary;
}

// The patient's holder of appointments without prescription, found or made; none (told) when that failed.
QCoro::Task<std::optional<PrescriptionWithDetails>> orphanPrescriptionFor(WizardPrescriptionRun run,
                                                                          PatientWithDetails patient) {
    if (!patient.patient.id) co_return std::nullopt;
    std::optional<Prescription> holder;
    try {
        // If either is missing, holder stays empty and the toast below tells it, just as for a
        // failed request.
        if (run.office && run.orphanPrescription) {
            const qint64 officeId = co_await run.office->getOfficeId();
            holder = co_await run.orphanPrescription(officeId, *patient.patient.id);
        }
    } catch (...) {
        // An exception must not leave this step: the patient is already stored and the job marked
        // as succeeded, so only the appointment is reported as not prepared.
        holder.reset();
    }
    if (holder) co_return PrescriptionWithDetails{.prescription = *holder};
    run.toasts->logError(run.where, u"Termin ohne Rezept konnte nicht vorbereitet werden."_qs);
    co_return std::nullopt;
}

// The slot booked on the prescription that fits it (or the holder of appointments without prescription);
// when it was not booked and the wizard is still there, the dragged length waits for the planner again.
QCoro::Task<void> bookWizardSlot(WizardPrescriptionRun run, ConfirmedJob* job) {
    const std::optional<PatientWithDetails> patient = run.writes->createdPatient;
    if (!patient) co_return;
    // Taken before the first wait, so the length belongs to this booking even if the wizard is
    // gone by the time the prescription is chosen.
    const std::optional<int> duration = DraggedSlotDuration::consumeFor(run.slotStart);
    std::optional<PrescriptionWithDetails> prescription = co_await prescriptionForSlot(run);
    if (!prescription) prescription = co_await orphanPrescriptionFor(run, *patient);
    if (prescription && run.book)
        *run.booked = co_await run.book(run.where, duration, *prescription, *patient, run.slotTherapistId, *run.slotStart);
    // Put back only while someone still follows the job, because only then can the planner open
    // next and use it.
    if (!*run.booked && job->followed()) DraggedSlotDuration::request(run.slotStart, duration);
}

// The whole finish: the patient and the prescriptions, then the slot when one is given. Succeeds when the
// writes stood.
QCoro::Task<void> finishWizard(WizardPrescriptionRun run, ConfirmedJob* job) {
    // After a complete finish, written is set and a further attempt goes straight to the booking,
    // without touching patient or prescriptions.
    if (!run.written && !co_await writeWizardPrescriptions(run, job)) co_return;
    // Set before the booking on purpose of order: a slot that cannot be booked does not turn
    // stored data into a failed finish. The booking's outcome travels separately in the booked
    // flag.
    job->setSucceeded(true);
    if (run.slotStart) co_await bookWizardSlot(run, job);
}

}  // namespace

QCoro::Task<bool> PatientWizardViewModel::finish() { co_return co_await runFinish(false); }

QCoro::Task<bool> PatientWizardViewModel::runFinish(bool withSlot) {
    // A second call during a running finish returns false at once and starts no second job.
    if (state().saving) co_return false;
    const bool bookSlot = withSlot && m_args.preSelectedStart;
    // A completed wizard has nothing more to write. With a slot it still goes on, since the
    // booking may have failed last time.
    if (m_finished && !bookSlot) co_return true;
    // Has to run before the drafts are copied into the run further down, which carry the count
    // texts to the job.
    commitCounts();
    setSaving(true);
    // Confirmed: the patient, its prescriptions and the slot belong to the confirmed writes from here on.
    m_writes->createdPatient = m_createdPatient;
    // Everything the job needs is copied in here, so that it never reads a member of the view
    // model, which may be deleted while the job runs.
    WizardPrescriptionRun run{.writes = m_writes,
                              .sole = TherapistService::soleActiveTherapist(state().allTherapists.items()),
                              .given = m_args.patient,
                              .withoutPrescription = state().withoutPrescription,
                              .office = m_deps.office,
                              .active = m_args.activePrescriptions,
                              .entities = m_deps.entities,
                              .links = m_deps.links,
                              .toasts = ToastRef(toast()),
                              .where = context(),
                              .written = m_finished};
    // Without these fields slotStart stays empty, and finishWizard then ends after the writes.
    if (bookSlot) {
        run.slotStart = m_args.preSelectedStart;
        run.slotTherapistId = m_args.preSelectedTherapistId;
        run.book = m_deps.booking.create;
        run.orphanPrescription = m_deps.orphanPrescription;
        run.therapyTypeFor = m_deps.therapyTypeFor;
    }
    if (!m_args.patient) {
        Patient p;
        p.firstName = m_firstName.text().trimmed();
        p.lastName = m_lastName.text().trimmed();
        if (m_title) p.title = enumName(*m_title);
        if (m_gender) p.gender = enumName(*m_gender);
        if (m_birthDate) p.birthDate = Timestamp::localMidnight(*m_birthDate);
        p.street = orNull(m_street.text());
        p.houseNumber = orNull(m_houseNumber.text());
        p.zip = orNull(m_zip.text());
        p.city = orNull(m_city.text());
        p.email = orNull(m_email.text());
        p.phoneNumber = orNull(m_phone.text());
        p.availability = orNull(m_availability.text());
        p.insuranceCompany = orNull(m_insuranceCompany.text());
        p.insuranceNumber = orNull(m_insuranceNumber.text());
        if (state().insuranceType) p.insuranceType = dbValue(*state().insuranceType);
        if (run.sole) p.therapistId = run.sole->id;
        p.createdAt = Clock::now();
        run.newPatient = std::move(p);
    } else {
        const Patient& given = m_args.patient->patient;
        const std::optional<QString> availability = orNull(m_availability.text());
        // Both sides are trimmed first, so " vormittags " against a stored "vormittags" is no
        // change. A field that was emptied is sent as null, which clears the stored value.
        if (availability != orNull(given.availability.value_or(QString())))
            run.givenFields["availability"] = availability ? Json(availability->toStdString()) : Json(nullptr);
        // Only fills a gap: an insurance type the patient already has is not overwritten by the
        // wizard.
        if (!given.insuranceType && state().insuranceType)
            run.givenFields["insurance_type"] = dbValue(*state().insuranceType).toStdString();
    }
    for (PatientWizardPrescription draft : state().prescriptions) {
        // Resolved on the copy, so the draft in the wizard's state keeps its form type unset.
        if (!draft.formType) draft.formType = effectiveFormType();
        run.drafts.push_back(std::move(draft));
    }
    // Both values are read before the run is moved into the job's lambda below.
    const bool withoutPrescription = run.withoutPrescription;
    const std::shared_ptr<const bool> booked = run.booked;
    ConfirmedJob* job = startConfirmed(u"Patienten-Assistent"_qs,
                                       [run = std::move(run)](ConfirmedJob* j) { return finishWizard(run, j); });
    // The guard notices when the view model is deleted during the wait. After that no member may
    // be touched, so the method returns false even though the job may have stored everything.
    OwnerGuard<PatientWizardViewModel> self(this);
    co_await job->untilEnded();
    if (!self) co_return false;
    // Read back after a failure too: this is how the next finish learns that the patient exists.
    m_createdPatient = m_writes->createdPatient;
    if (!withoutPrescription) {
        m_savedPrescriptions = m_writes->saved;
        m_primaryPrescription = m_writes->primary;
        m_prescriptionCreated = m_writes->created;
        m_therapistsByPrescription = m_writes->therapistsByPrescription;
    }
    m_slotBooked = *booked;
    setSaving(false);
    if (!job->succeeded()) co_return false;
    // A finish without prescription does not set this, so a later finish runs again and takes up
    // the new patient from m_createdPatient.
    if (!withoutPrescription) m_finished = true;
    co_return true;
}

// Dropping the task does not stop the coroutine: a QCoro task runs on by itself once started.
void PatientWizardViewModel::startFinish() { auto t = finishAndLeave(); }

QCoro::Task<void> PatientWizardViewModel::finishAndLeave() {
    OwnerGuard<PatientWizardViewModel> self(this);
    // The slot's appointment is part of the finish: booked also when the wizard goes meanwhile.
    const bool ok = co_await runFinish(true);
    // The order matters: self is checked before isDisposed() and m_createdPatient, which belong to
    // the view model and may be gone after the wait.
    if (!ok || !self || isDisposed() || !m_createdPatient) co_return;
    // Booked: the booking closed the picking screens and told it.
    if (m_slotBooked) co_return;
    const Arguments args = m_args;
    // Stays empty, rather than holding an empty map, when no draft had a therapist chosen.
    std::optional<std::map<qint64, std::vector<TherapistWithDetails>>> therapists;
    if (!m_therapistsByPrescription.empty()) {
        therapists.emplace();
        for (const auto& [prescriptionId, ids] : m_therapistsByPrescription) {
            // The entry is made before the ids are looked up, so a prescription keeps its place
            // even if none of its therapists is in the current list.
            auto& list = (*therapists)[prescriptionId];
            for (qint64 id : ids)
                for (const Therapist& t : state().allTherapists)
                    if (t.id == id) list.push_back(TherapistWithDetails{.therapist = t});
        }
    }
    const RouteValue planner = routeTo(AddAppointmentFinderRouteArgs{
        .selectedPatient = *m_createdPatient,
        .selectedPrescription = m_primaryPrescription,
        .preSelectedStart = args.preSelectedStart,
        .preSelectedTherapistId = args.preSelectedTherapistId,
        .initialAvailability = m_availability.text().trimmed(),
        .prescriptionStepSkipped = true,
        .prescriptionJustCreated = m_primaryPrescription.has_value() && m_prescriptionCreated,
        .initialTherapistsByPrescription = std::move(therapists)});
    if (m_deps.replaceRoute) m_deps.replaceRoute(context(), planner);
}

void PatientWizardViewModel::cancelToFullForm() {
    // Blocked while saving, so the user is not led to the full form while a finish is still
    // writing the same patient.
    if (state().saving || !m_deps.navigate) return;
    if (m_args.patient) {
        m_deps.navigate(context(), routeTo(PatientDetailRouteArgs{.patientWithDetails = *m_args.patient}));
        return;
    }
    // The typed name is carried over as the search text; an empty one is passed as nullopt and not
    // as an empty search.
    const QString name = patientName();
    m_deps.navigate(context(), routeTo(PatientDetailRouteArgs{
                                   .initialSearchName = name.isEmpty() ? std::nullopt : std::optional<QString>(name)}));
}

}  // namespace halvex
