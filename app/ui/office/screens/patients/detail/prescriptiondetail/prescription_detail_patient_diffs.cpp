// The differences between the prescription and the patient record: taking values over into the record
// and dismissing them, each queued on the view model's writes, and the section's fade-out.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include "core/debug_log.h"
#include "data/services/patient/patient_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/patient_diff.h"

namespace halvex {

// ---- Patient master-data differences

QCoro::Task<void> PrescriptionDetailViewModel::addLocation(Json& fields, std::optional<Patient> stored) {
    // An injected addLocation takes the place of the geocoding. Either one receives fields by
    // reference and adds to it in place, which is why the caller reads the result from its own
    // fields.
    if (m_deps.addLocation) co_await m_deps.addLocation(fields, std::move(stored));
    else co_await addGeocodedLocationToFields(fields, std::move(stored));
}

// The work is wrapped in a lambda so that applyFields reads the state only when its turn in the
// queue comes, after earlier writes have updated it.
QCoro::Task<void> PrescriptionDetailViewModel::applyPrescriptionFieldToPatient(QString key) {
    co_await m_writes.run([this, key]() -> QCoro::Task<void> { co_await applyFields({key}, true); });
}

// Passing false changes two things in applyFields: the wording of the logged failure, and that a
// patient without an id ends the call quietly.
QCoro::Task<void> PrescriptionDetailViewModel::applyAllPrescriptionFieldsToPatient(QStringList keys) {
    co_await m_writes.run([this, keys]() -> QCoro::Task<void> { co_await applyFields(keys, false); });
}

QCoro::Task<void> PrescriptionDetailViewModel::dismissPrescriptionPatientDiff(QString key) {
    co_await m_writes.run([this, key]() -> QCoro::Task<void> { co_await persistDismissedKeys({key}); });
}

QCoro::Task<void> PrescriptionDetailViewModel::dismissAllPrescriptionPatientDiffs(QStringList keys) {
    co_await m_writes.run([this, keys]() -> QCoro::Task<void> { co_await persistDismissedKeys(keys); });
}

// Collects the values for the keys, adds the location, writes them to the patient, announces the
// new patient and then dismisses the keys. It must run inside m_writes. For the same reason it
// calls persistDismissedKeys directly: queueing that step and awaiting it from here would wait for
// an operation that cannot start before this one ends.
QCoro::Task<void> PrescriptionDetailViewModel::applyFields(QStringList keys, bool single) {
    if (isDisposed() || !state().prescription || !m_deps.entities) co_return;
    // The view model may go away during any co_await, so alive is tested before members are used
    // again. The toast service, its context and the entity service are held in locals for use
    // after that point.
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const Prescription prescription = state().prescription->prescription;
    const Patient stored = state().patient->patient;
    // A single take-over goes on without an id and fails at the throw below, so the user sees an
    // error toast.
    if (!single && !stored.id) co_return;
    Json fields = Json::object();
    Patient working = stored;
    for (const QString& key : keys)
        if (const auto value = prescriptionValueForKey(key, prescription)) {
            // Each value is kept twice: as text in fields for the update, and in working for the
            // case where the cache has no row to read back.
            fields[key.toStdString()] = value->toStdString();
            working = patientWithField(working, key, *value);
        }
    // Keys without a value in the prescription are skipped. If none has one, nothing is written,
    // no key is dismissed and no toast appears.
    if (fields.empty()) co_return;
    co_await addLocation(fields, stored);
    if (!alive) co_return;
    // The history is built from stored, the patient before the change, since working already
    // carries the new names.
    const Json update = Patient::withNameHistoryForUpdate(stored, fields);
    const QString failed = single ? u"❌ Failed to apply prescription field to patient: "_qs
                                  : u"❌ Failed to apply prescription fields to patient: "_qs;
    UniversalEntityService* entities = m_deps.entities;
    QString error;
    try {
        if (!stored.id) throw std::runtime_error("patient without id");
        const bool ok = co_await entities->updateFields<Patient>(*stored.id, update);
        // A refused update leaves the keys undismissed, so the differences stay on offer.
        if (!ok) {
            toasts->logError(where, u"Aktualisierung fehlgeschlagen."_qs);
            co_return;
        }
        if (!alive) co_return;
        // The row as the backend returned it (with the name history), mirrored into the cache by the
        // update; the patient with the written fields when the cache has none.
        std::optional<Patient> updated = co_await entities->getConfig<Patient>().dao->getById(*stored.id);
        if (!alive) co_return;
        if (!updated) {
            // working holds only the prescription's values. The location that addLocation put into
            // fields has to be merged in before the row goes into the cache.
            updated = withLocationFromFields(working, fields);
            co_await entities->getConfig<Patient>().dao->insertOrUpdate(*updated);
            if (!alive) co_return;
        }
        // The patient is replaced before the keys are dismissed, because the fade-out check at the
        // end of persistDismissedKeys compares against the patient in the state.
        announce(state().copyWith({.patient = std::make_shared<const PatientWithDetails>(
                                       state().patient->copyWith(*updated))}));
        notify();
        co_await persistDismissedKeys(keys);
        toasts->logInfo(where, u"Patient aktualisiert."_qs);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (error.isEmpty()) co_return;
    debugLog(failed + error);
    toasts->logError(where, u"Aktualisierung fehlgeschlagen."_qs);
}

// Writes the whole merged list, not just the new keys. Two overlapping runs could therefore each
// drop the other's keys, and running inside m_writes prevents that.
QCoro::Task<void> PrescriptionDetailViewModel::persistDismissedKeys(QStringList keys) {
    if (isDisposed() || !state().prescription || !state().prescription->prescription.id || !m_deps.entities) co_return;
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const qint64 id = *state().prescription->prescription.id;
    const QStringList merged = mergedDismissedKeys(state().prescription->prescription.dismissedPatientDiffKeys, keys);
    Json list = Json::array();
    for (const QString& k : merged) list.push_back(k.toStdString());
    try {
        const bool ok = co_await m_deps.entities->updateFields<Prescription>(id, Json{{"dismissed_patient_diff_keys", list}});
        if (!ok) {
            toasts->logError(where, u"Änderung konnte nicht gespeichert werden."_qs);
            co_return;
        }
        if (!alive) co_return;
        // The state may hold another prescription by the time the update returns, so the id is
        // compared first. The keys are merged again with the current ones to keep any that arrived
        // during the wait.
        if (state().prescription && state().prescription->prescription.id == id) {
            PrescriptionWithDetails copy = *state().prescription;
            copy.prescription.dismissedPatientDiffKeys = mergedDismissedKeys(copy.prescription.dismissedPatientDiffKeys, merged);
            announce(state().copyWith({.prescription = std::make_shared<const PrescriptionWithDetails>(std::move(copy))}));
        }
        notify();
        maybeStartPatientDiffFadeOut();
    } catch (const std::exception& e) {
        debugLog(u"❌ Failed to persist dismissed_patient_diff_keys: "_qs + QString::fromUtf8(e.what()));
    }
}

// Starts the fade-out only once no difference is left, with dismissed ones not counting. With two
// differences, dismissing the first returns here early and dismissing the second starts the timer.
void PrescriptionDetailViewModel::maybeStartPatientDiffFadeOut() {
    if (!state().prescription) return;
    if (hasPatientDiffs(state().patient->patient, state().prescription->prescription)) return;
    // The flag stays true for kPatientDiffFadeOut. Listeners are notified at both ends, as the
    // timer's change would otherwise go unnoticed.
    isPatientDiffFadingOut = true;
    notify();
    TimerSource& timers = m_deps.timers ? *m_deps.timers : TimerSource::system();
    m_patientDiffFadeOutTimer = timers.singleShot(kPatientDiffFadeOut, [this] {
        isPatientDiffFadingOut = false;
        notify();
    });
}

}  // namespace halvex
