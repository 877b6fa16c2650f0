// What the form changed against the stored patient and the guard against leaving with it, the save
// (with the anamnesis answers and the retry without a vanished therapist), and the delete.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/services/office/office_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/views/standard_dialogs.h"

#include <algorithm>
#include <exception>

namespace halvex {

namespace {

// One text for a failed insert, a failed update and an exception in between.
const QString kSaveFailed = u"Fehler beim Speichern. Bitte versuche es erneut."_qs;

// Makes a missing value, an empty text and pure blanks equal, so an untouched empty editor does
// not count as a change to a null column.
QString storedTrimmed(const std::optional<QString>& v) { return v.value_or(QString()).trimmed(); }

// Calendar dates compare by their local date part.
std::optional<QDate> localDate(const std::optional<Timestamp>& t) {
    // Converting before taking the date matters near midnight: 23:00 UTC on 1 May is already 2 May
    // at UTC+2. Two times on the same local day count as equal.
    if (!t) return std::nullopt;
    return t->toLocal().date();
}

std::optional<QString> nameOf(const auto& v) {
    return v ? std::optional<QString>(enumName(*v)) : std::nullopt;
}

}  // namespace

// ---- Unsaved changes and the guard

bool PatientDetailViewModel::hasUnsavedChanges() const {
    // Compares the editors and the state with the stored patient, or with an empty form while
    // there is none. Both sides are trimmed, so blanks at the ends are no change. A field added to
    // savePatientInternal needs its comparison here too, or the guard lets its edits go without
    // asking.
    const PatientDetailState& s = state();
    const auto edited = [](const TextController& c) { return c.text().trimmed(); };
    if (!s.patient()) {
        // A new patient: anything entered counts (the preselected sole therapist does not).
        for (const TextController* c : {&firstNameController, &lastNameController, &phoneController, &emailController,
                                        &zipController, &cityController, &streetController, &houseNumberController,
                                        &doctorController, &availabilityController, &insuranceCompanyController,
                                        &insuranceNumberController, &insuredPersonController, &notesController})
            if (!edited(*c).isEmpty()) return true;
        if (s.title() || s.gender() || s.birthDate() || s.insuranceType() || s.beihilfe() || s.coPaymentExempt() ||
            s.coPaymentExemptUntil() || !m_pendingPreferences.empty())
            return true;
        // With one sole active therapist preselected, that choice is no input, while another one
        // is. When soleActiveTherapist finds none, a selection counts as entered.
        if (s.selectedTherapist()) {
            const std::vector<Therapist> list(s.therapists().begin(), s.therapists().end());
            const auto sole = TherapistService::soleActiveTherapist(list);
            if (!sole || sole->id != s.selectedTherapist()->id) return true;
        }
        return anamneseEditController.hasChanges();
    }
    const Patient& r = s.patient()->patient;
    const auto differs = [&](const std::optional<QString>& stored, const TextController& c) {
        return storedTrimmed(stored) != edited(c);
    };
    if (r.firstName.trimmed() != edited(firstNameController) || r.lastName.trimmed() != edited(lastNameController) ||
        differs(r.email, emailController) || differs(r.phoneNumber, phoneController) ||
        differs(r.street, streetController) || differs(r.houseNumber, houseNumberController) ||
        differs(r.zip, zipController) || differs(r.city, cityController) || differs(r.doctor, doctorController) ||
        differs(r.notes, notesController))
        return true;
    // A stored text that names no member stays as stored until a value is picked.
    if (m_insuranceTypeTouched ? nameOf(s.insuranceType()) != r.insuranceType
                               : insuranceTypeFromDbValue(r.insuranceType) != s.insuranceType())
        return true;
    if (differs(r.insuranceCompany, insuranceCompanyController) || differs(r.insuranceNumber, insuranceNumberController))
        return true;
    if (r.beihilfe != s.beihilfe() || r.coPaymentExempt != s.coPaymentExempt()) return true;
    if (localDate(r.coPaymentExemptUntil) != localDate(s.coPaymentExemptUntil())) return true;
    if (differs(r.insuredPerson, insuredPersonController) || differs(r.availability, availabilityController)) return true;
    if (localDate(r.birthDate) != localDate(s.birthDate())) return true;
    // An empty selection gives an empty id, so removing a stored therapist counts as a change just
    // as swapping one does.
    const std::optional<qint64> therapistId = s.selectedTherapist() ? s.selectedTherapist()->id : std::nullopt;
    if (r.therapistId != therapistId) return true;
    // Untouched, the stored text is compared by its parsed value: a text that parses to nothing
    // matches an empty selection. Once touched, the exact name counts, so clearing the field over
    // such a text is a change.
    if (m_titleTouched ? nameOf(s.title()) != r.title : titleFromStored(r.title) != s.title()) return true;
    if (m_genderTouched ? nameOf(s.gender()) != r.gender : genderFromStored(r.gender) != s.gender()) return true;
    if (!m_pendingPreferences.empty()) return true;
    return anamneseEditController.hasChanges();
}

// The answer is whether the page may be left: true at once when not editing, when nothing changed,
// or when there is no context to show a dialog on.
QCoro::Task<bool> PatientDetailViewModel::discardGuardBody() {
    if (!state().patientEditMode() || !hasUnsavedChanges()) co_return true;
    if (!context()) co_return true;
    const OwnerGuard alive(this, m_alive);
    // The dialog calls this while or after the coroutine waits, so the lambda carries its own copy
    // of the guard and does nothing once the view model is gone.
    const auto discard = [this, alive] {
        if (alive) confirmDiscardUnsavedChanges();
    };
    const std::optional<bool> answer = m_deps.discardDialog ? co_await m_deps.discardDialog(discard)
                                                            : co_await showDiscardChangesDialog(discard);
    // A dialog closed without an answer gives an empty optional, which compares unequal to true
    // and so keeps the page open.
    co_return answer == true;
}

void PatientDetailViewModel::confirmDiscardUnsavedChanges() {
    if (state().patient()) {
        // Loads the editors again from the patient in the state, which undoes the typed text.
        initializeWithPatient(*state().patient());
    } else {
        m_pendingPreferences.clear();
    }
    // Leaving edit mode also opens the guard: discardGuardBody lets a page outside edit mode go
    // without a second question.
    announce(state().copyWith({.patientEditMode = false, .highlightMissingFields = false, .editWarning = false}));
    toast().logInfo(context(), u"Änderungen verworfen."_qs);
}

// ---- Saving

void PatientDetailViewModel::setSaving(bool saving) {
    // The flag is a plain member and not part of the state, so listeners are told through notify
    // instead of announce.
    isSaving = saving;
    notify();
}

QCoro::Task<void> PatientDetailViewModel::savePatient() {
    // A second call during a running save returns at once; otherwise a double press could insert a
    // new patient twice.
    if (isSaving || isDisposed()) co_return;
    const OwnerGuard alive(this, m_alive);
    setSaving(true);
    // The exception is held back so that the saving flag is cleared first. Rethrown straight from
    // the catch, it would leave isSaving set and block later saves.
    std::exception_ptr error;
    try {
        co_await savePatientInternal();
    } catch (...) {
        error = std::current_exception();
    }
    // If the owner died during the save there is no flag left to reset, and a held exception is
    // dropped with it.
    if (!alive) co_return;
    setSaving(false);
    if (error) std::rethrow_exception(error);
}

// Fills a Patient from the form and inserts or updates it. A save that fails because its therapist
// has vanished runs once more through this same method; isRetry stops a third round.
QCoro::Task<void> PatientDetailViewModel::savePatientInternal(bool isRetry) {
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // A copy, so that state changes arriving during the waits do not mix into this save. The retry
    // takes a fresh copy and thereby sees the therapist dropped.
    const PatientDetailState s = state();
    const std::optional<Patient> old = s.patient() ? std::optional<Patient>(s.patient()->patient) : std::nullopt;
    const auto text = [](const TextController& c) { return c.text().trimmed(); };

    // Applies to new patients alone: an existing one may be saved with both fields empty.
    if (!old && text(emailController).isEmpty() && text(phoneController).isEmpty()) {
        toasts->logBlocked(where, u"Bitte E-Mail oder Telefonnummer angeben."_qs);
        co_return;
    }
    if (!m_deps.entities || !m_deps.office) co_return;
    UniversalEntityService* entities = m_deps.entities;

    std::optional<qint64> therapistId = s.selectedTherapist() ? s.selectedTherapist()->id : std::nullopt;
    std::optional<Therapist> therapist = s.selectedTherapist();
    // Without a selection the sole active therapist is assigned. If soleActiveTherapist finds
    // none, the id stays empty and the patient is stored without one.
    if (!therapist) {
        const std::vector<Therapist> list(s.therapists().begin(), s.therapists().end());
        therapist = TherapistService::soleActiveTherapist(list);
        therapistId = therapist ? therapist->id : std::nullopt;
    }

    try {
        Patient p;
        if (old) {
            // Starting from the old record keeps the columns this form does not edit.
            p = applyPendingPreferences(*old);
        } else {
            p.officeId = co_await m_deps.office->getOfficeId();
            if (!alive) co_return;
            p.birthdayGreetingsEnabled = p.appointmentRemindersEnabled = p.reviewRequestsEnabled =
                p.recallEmailsEnabled = p.newsletterEnabled = true;
            p.postalDispatch = false;
            p.deleted = false;
        }
        // A stored text that names no member is kept until a value is picked.
        const auto keepOrName = [](bool touched, const auto& value, const std::optional<QString>& stored,
                                   auto fromStored) -> std::optional<QString> {
            // Three outcomes: untouched text that parses to nothing is kept; untouched text that
            // parses to the current value keeps its stored spelling; otherwise the value's name is
            // stored, or null after clearing.
            if (!touched && !value && stored && !fromStored(stored)) return stored;
            if (!touched && value && stored && fromStored(stored) == value) return stored;
            return nameOf(value);
        };
        p.title = keepOrName(m_titleTouched, s.title(), old ? old->title : std::nullopt, titleFromStored);
        p.gender = keepOrName(m_genderTouched, s.gender(), old ? old->gender : std::nullopt, genderFromStored);
        p.insuranceType = keepOrName(m_insuranceTypeTouched, s.insuranceType(), old ? old->insuranceType : std::nullopt,
                                     [](const std::optional<QString>& t) { return insuranceTypeFromDbValue(t); });
        // Unlike title and gender, an untouched insurance type that parses is brought to the
        // spelling of dbValue, so an older spelling is replaced with the next save.
        if (p.insuranceType && !m_insuranceTypeTouched && s.insuranceType() &&
            insuranceTypeFromDbValue(p.insuranceType) == s.insuranceType())
            p.insuranceType = dbValue(*s.insuranceType());
        // The record the editors were loaded from: an editor left as it was keeps its stored value.
        const std::optional<Patient> loaded = old && m_formBase && m_formBase->id == old->id ? m_formBase : old;
        const auto edited = [&](const TextController& c, std::optional<QString> Patient::*field) -> std::optional<QString> {
            const QString now = text(c);
            // Stored "Berlin " shown and left alone comes back with its blank, and an untouched
            // null stays null. Emptying "Berlin" stores an empty text, not null. A new patient has
            // no base, so its empty editors give empty texts.
            if (loaded && ((*loaded).*field).value_or(QString()).trimmed() == now) return (*loaded).*field;
            return now;
        };
        p.firstName = text(firstNameController);
        p.lastName = text(lastNameController);
        p.birthDate = s.birthDate();
        p.street = edited(streetController, &Patient::street);
        p.houseNumber = edited(houseNumberController, &Patient::houseNumber);
        p.zip = edited(zipController, &Patient::zip);
        p.city = edited(cityController, &Patient::city);
        p.phoneNumber = edited(phoneController, &Patient::phoneNumber);
        p.email = edited(emailController, &Patient::email);
        p.notes = edited(notesController, &Patient::notes);
        p.doctor = edited(doctorController, &Patient::doctor);
        p.insuranceCompany = edited(insuranceCompanyController, &Patient::insuranceCompany);
        p.insuranceNumber = edited(insuranceNumberController, &Patient::insuranceNumber);
        p.beihilfe = s.beihilfe();
        p.coPaymentExempt = s.coPaymentExempt();
        p.coPaymentExemptUntil = s.coPaymentExemptUntil();
        p.insuredPerson = edited(insuredPersonController, &Patient::insuredPerson);
        p.availability = edited(availabilityController, &Patient::availability);
        p.therapistId = therapistId;
        // Has to follow the two name assignments above, since it works on the new record against
        // the loaded one.
        if (loaded) p = p.recordNameChangeFrom(*loaded);

        // p.zip is dereferenced below without a test of its own, so needsZipGeocoding must answer
        // true only for a zip that is set.
        if (m_deps.patients && needsZipGeocoding(old ? &*old : nullptr, p.zip)) {
            PatientService* patients = m_deps.patients;
            const std::optional<QString> location = co_await patients->geocodeZip(p.zip->trimmed());
            if (!alive) co_return;
            // A lookup without a result leaves the previous location and does not stop the save.
            if (location) p.location = location;
        }

        if (!old) {
            const std::optional<Patient> stored = co_await entities->add(p);
            // A row without an id counts as failed, because the steps after creation need to
            // address the stored patient.
            if (!stored || !stored->id) {
                // The guard is tested before the call, as dropVanishedTherapistAssignment is a
                // member and must not run on a destroyed view model.
                if (!isRetry && alive && co_await dropVanishedTherapistAssignment(therapistId)) {
                    if (!alive) co_return;
                    co_await savePatientInternal(true);
                    co_return;
                }
                toasts->logError(where, kSaveFailed);
                co_return;
            }
            if (!alive) co_return;
            const PatientWithDetails created{.patient = *stored, .therapist = therapist};
            // The state gets the stored patient first; the form, the tab and the listeners are
            // then set up for a record that has an id.
            announce(state().copyWith({.patient = created, .patientEditMode = false}));
            initializeWithPatient(created);
            jumpToTab();
            toasts->logInfo(where, u"Patient erfolgreich gespeichert: "_qs + stored->formattedName());
            startPatientListeners();
            if (pendingPrescriptionScan) {
                // The exchange empties the member before navigating, so a scan opens one
                // prescription and is not used again by a later save.
                const Json scan = *std::exchange(pendingPrescriptionScan, std::nullopt);
                if (mounted()) navigateTo(routeTo(PrescriptionDetailRouteArgs{.patient = created, .prefilledScanData = scan}));
            } else {
                // Asked only without a scan: the scan already leads to a new prescription.
                promptCreatePrescriptionAfterCreate(created);
            }
            co_return;
        }

        // A failure here shows its own toast and does not hold back the update of the patient
        // below.
        co_await saveAnamneseChanges();
        if (!alive) co_return;
        // Only what differs from the record the form was loaded from: what another device changed since stays.
        const UpdateResult result = co_await updateChecked(*entities, p, loaded.value_or(p));
        // A deleted patient cannot be saved by trying again, so this comes before the retry. The
        // toast uses locals and appears even if the page is gone; leaving needs the living owner.
        if (result == UpdateResult::Gone) {
            tellDeletedElsewhere(*toasts, where, u"Der Patient"_qs);
            if (alive) leaveDeletedPatient();
            co_return;
        }
        if (!alive) co_return;
        const bool updated = result == UpdateResult::Updated;
        // The flag is tested before the wait, so the retry does not load the therapists a second
        // time.
        if (!updated && !isRetry && co_await dropVanishedTherapistAssignment(therapistId)) {
            if (!alive) co_return;
            co_await savePatientInternal(true);
            co_return;
        }
        if (!updated) {
            // The form keeps what was typed, and the preferences stay pending, for another try.
            toasts->logError(where, kSaveFailed);
            co_return;
        }
        if (!alive) co_return;
        // The row as the backend stored it (mirrored by the update), so server-set columns stay.
        std::optional<Patient> returned;
        try {
            // If this read throws or finds nothing, the record just sent stands in for it below;
            // the update itself has already succeeded.
            returned = co_await entities->getConfig<Patient>().dao->getById(*p.id);
        } catch (...) {
        }
        if (!alive) co_return;
        // Builds on the patient now in the state, so details loaded beside the record during the
        // save are kept.
        const PatientWithDetails saved =
            (state().patient() ? *state().patient() : PatientWithDetails{}).copyWith(returned ? *returned : p, therapist);
        PatientWithDetails next = saved;
        // Set directly so that an empty therapist also replaces the earlier one, whatever copyWith
        // does with an empty argument.
        next.therapist = therapist;
        announce(state().copyWith({.patient = next, .patientEditMode = false, .highlightMissingFields = false}));
        // Makes the saved record the new basis of the form, so that hasUnsavedChanges starts from
        // it again.
        initializeWithPatient(next);
        const QString message = u"Patient erfolgreich aktualisiert: "_qs + next.patient.formattedName();
        debugLog(message);
        toasts->logInfo(where, message);
    } catch (const std::exception& e) {
        // Catches std::exception alone. Anything else travels up to savePatient, which clears the
        // flag and passes it on.
        debugLog(u"❌ Fehler beim Speichern des Patienten: "_qs + QString::fromUtf8(e.what()));
        toasts->logError(where, kSaveFailed);
    }
}

void PatientDetailViewModel::leaveDeletedPatient() {
    // Nothing of the form can be stored any more: the page leaves edit mode and the list follows.
    m_pendingPreferences.clear();
    // Edit mode ends before the navigation, so the guard does not ask about changes that have no
    // patient left.
    announce(state().copyWith({.patientEditMode = false, .highlightMissingFields = false, .editWarning = false}));
    navigateTo(routeNamed(route_names::kPatients));
}

QCoro::Task<void> PatientDetailViewModel::saveAnamneseChanges() {
    if (!anamneseEditController.hasChanges()) co_return;
    co_await saveAnamneseData(anamneseEditController.collect());
}

// Stores the answers as a new signature row for review instead of changing an earlier one. It
// needs a patient that already has an id.
QCoro::Task<bool> PatientDetailViewModel::saveAnamneseData(Json answers) {
    if (!state().patient() || !state().patientId() || !m_deps.entities) co_return false;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // One reading of the clock serves both columns, so signedAt and createdAt are equal.
    const Timestamp now = Clock::now();
    PatientSignature row;
    row.officeId = state().patient()->patient.officeId;
    row.patientId = *state().patientId();
    row.documentType = u"anamnese"_qs;
    row.documentVersion = u"1.0"_qs;
    row.storagePath = QString();
    // Answers that are no object, such as null or an array, are stored as an empty object, so
    // readers can rely on the shape.
    row.proposedData = answers.is_object() ? answers : Json::object();
    row.reviewStatus = u"new"_qs;
    row.signedAt = now;
    row.createdAt = now;
    row.deleted = false;
    std::vector<PatientSignature> stored;
    bool failed = false;
    try {
        stored = co_await m_deps.entities->addAll(std::vector<PatientSignature>{row});
    } catch (...) {
        failed = true;
    }
    // An exception and an empty result are treated alike: without a returned row the answers do
    // not count as stored.
    if (failed || stored.empty()) {
        toasts->logError(where, u"Fehler beim Speichern der Anamnese."_qs);
        co_return false;
    }
    // addAll mirrored the stored row into the local cache.
    co_return true;
}

// True means that the therapist was missing and has been removed from the state, so another save
// can turn out differently. In the other cases it is false and the caller reports its failure.
QCoro::Task<bool> PatientDetailViewModel::dropVanishedTherapistAssignment(std::optional<qint64> therapistId) {
    if (!therapistId || !m_deps.entities) co_return false;
    const OwnerGuard alive(this, m_alive);
    std::vector<Therapist> live;
    try {
        live = co_await m_deps.entities->getAll<Therapist>();
    } catch (...) {
        // Without the list nothing shows that the therapist is gone, so the selection stays.
        co_return false;
    }
    if (!alive) co_return false;
    // therapistId is known to be set here, so a listed therapist without an id cannot match by
    // both being empty.
    if (std::any_of(live.begin(), live.end(), [&](const Therapist& t) { return t.id == therapistId; })) co_return false;
    // With 7 selected and 3 and 5 in the list, the selection is cleared and the list replaced. The
    // retry reads both from the state, so its search for a sole therapist uses the fresh list.
    announce(state().copyWith({.selectedTherapist = std::nullopt, .therapists = live}));
    toast().logInfo(context(), u"Der zugeordnete Therapeut existiert nicht mehr — Patient wird ohne Zuordnung gespeichert."_qs);
    co_return true;
}

// ---- Deleting

QCoro::Task<bool> PatientDetailViewModel::deletePatient() {
    if (!state().patientId() || !m_deps.entities) co_return false;
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    bool ok = false;
    try {
        ok = co_await m_deps.entities->delete_<Patient>(*state().patientId());
    } catch (...) {
        ok = false;
    }
    // A refusal and an exception look the same to the user, and the page stays open.
    if (!ok) {
        toasts->logError(where, u"Fehler beim Löschen des Patienten. Bitte versuche es erneut."_qs);
        co_return false;
    }
    // False therefore also covers a patient that was deleted while the page went away; there is no
    // page left to close then.
    if (!alive) co_return false;
    // The toast overlay outlives the page: the message stays on the page below.
    toasts->logInfo(where, u"Patient erfolgreich gelöscht."_qs);
    // A hook that is set replaces the normal way back, and the context is tested only for the
    // latter.
    if (m_deps.popPage)
        m_deps.popPage(context());
    else if (context())
        popOnce(context());
    co_return true;
}

}  // namespace halvex
