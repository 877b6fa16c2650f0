// The calendar's day actions: the day note and the printed day plan and appointment list.
#include "ui/office/screens/calendar/calendar_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/database/daos/calendar_day_note_dao.h"
#include "data/services/day_plan_pdf/day_plan_pdf.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/calendar/calendar_actions_support.h"
#include "ui/shared/views/dialog_host.h"

#include <algorithm>

namespace halvex {

using namespace calendar_actions;

namespace {

// Edits the note of a calendar day and prints the day plan and the appointment list of the quick
// view. A note goes from the dialog to saveDayNote(), which decides from the text and the loaded
// row whether to change, add or delete. Each print has a flag against a second run, gathers its
// data from the members before the first wait, and reports through handles taken before it.
// Exceptions from saving and printing are caught here, logged and turned into a toast.
const QString kDayNoteFailed = u"Tagesnotiz konnte nicht gespeichert werden."_qs;

}  // namespace

// ---- Day notes

QString CalendarViewModel::dayNoteDialogTitle(const QDate& day) {
    // Day and month are padded to two digits: 7 January 2030 gives "Tagesnotiz 07.01.2030".
    return u"Tagesnotiz "_qs + QStringLiteral("%1.%2.%3")
                                   .arg(day.day(), 2, 10, QChar(u'0'))
                                   .arg(day.month(), 2, 10, QChar(u'0'))
                                   .arg(day.year());
}

QCoro::Task<void> CalendarViewModel::openDayNoteDialog(QDate day) {
    if (!context()) co_return;
    const auto it = m_dayNotesByKey.find(dateKey(day));
    const QString current = it == m_dayNotesByKey.end() ? QString() : it->second.note;
    const std::optional<QString> holiday = m_deps.holidays.holidayLabel(day, m_officeZip);
    OwnerGuard<CalendarViewModel> self(this);
    const DialogResult result = co_await dialogs().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/calendar/dialogs/DayNoteDialogContent.qml"_qs,
        {{u"title"_qs, dayNoteDialogTitle(day)},
         {u"initialNote"_qs, current},
         {u"holidayLabel"_qs, holiday.value_or(QString())}});
    // A canceled dialog has no result and changes nothing. That differs from a confirmed empty
    // text, which deletes the note.
    if (!self || isDisposed() || !result) co_return;
    co_await saveDayNote(day, result->toMap().value(u"note"_qs).toString());
}

// Four cases follow from the trimmed text and the loaded row: text with a row updates it, text
// without one adds it, no text with a row deletes it, and no text without a row does nothing. A
// text of spaces only counts as no text.
QCoro::Task<void> CalendarViewModel::saveDayNote(QDate day, QString text) {
    const QString note = text.trimmed();
    // Looked up again because the notes may have changed while the dialog was open. The row is
    // copied, since an iterator into the map might not survive the waits below.
    const auto it = m_dayNotesByKey.find(dateKey(day));
    const std::optional<CalendarDayNote> existing =
        it == m_dayNotesByKey.end() ? std::nullopt : std::optional<CalendarDayNote>(it->second);
    if (!m_officeId) {
        toast().logError(context(), u"Praxisdaten konnten nicht geladen werden."_qs);
        co_return;
    }
    UniversalEntityService* entities = m_deps.actions.entities;
    db::CalendarDayNoteDao* dao = m_deps.actions.dayNoteDao;
    if (!entities || !dao) co_return;
    const bool hasExisting = existing && existing->id;
    if (note.isEmpty() && !hasExisting) co_return;
    OwnerGuard<CalendarViewModel> self(this);
    // The toasts after a wait go through this helper, which drops them once the view model or its
    // context is gone.
    auto show = [self](auto fn) {
        if (self && !self->isDisposed() && self->contextMounted()) fn(self->toast(), self->context());
    };
    try {
        const Timestamp now = Clock::now();
        if (!note.isEmpty() && hasExisting) {
            // Setting deleted to false also brings back a row that was marked as deleted.
            const bool ok = co_await entities->updateFields<CalendarDayNote>(
                *existing->id, Json{{"note", note.toStdString()}, {"updated_at", now.toIsoUtc().toStdString()}, {"deleted", false}});
            if (ok) {
                // The cache has the backend's row from the update.
                show([](ToastService& t, QObject* c) { t.logInfo(c, u"Tagesnotiz gespeichert."_qs); });
            } else {
                show([](ToastService& t, QObject* c) { t.logError(c, kDayNoteFailed); });
            }
        } else if (!note.isEmpty()) {
            // The day from the local calendar fields: the row carries the date as written, not converted.
            CalendarDayNote fresh{.officeId = *m_officeId,
                                  .date = Timestamp::localMidnight(day),
                                  .note = note,
                                  .createdAt = now,
                                  .updatedAt = now,
                                  .deleted = false};
            const std::optional<CalendarDayNote> stored = co_await entities->add(fresh);
            if (stored) {
                // The cache gets the returned row and not the local one, because only the returned
                // one can carry the backend's id, which a later update or delete needs.
                co_await dao->insertOrUpdate(*stored);
                show([](ToastService& t, QObject* c) { t.logInfo(c, u"Tagesnotiz gespeichert."_qs); });
            } else {
                show([](ToastService& t, QObject* c) { t.logError(c, kDayNoteFailed); });
            }
        } else {
            const bool ok = co_await entities->delete_<CalendarDayNote>(*existing->id);
            if (!ok) {
                show([](ToastService& t, QObject* c) { t.logError(c, u"Tagesnotiz konnte nicht gelöscht werden."_qs); });
            } else {
                // The cached row goes only after the backend has deleted its own; after a failed
                // delete the note stays visible.
                co_await dao->deleteById(*existing->id);
                show([](ToastService& t, QObject* c) { t.logInfo(c, u"Tagesnotiz gelöscht."_qs); });
            }
        }
    } catch (...) {
        debugLog(u"❌ Failed to save calendar day note: "_qs + failureCode(std::current_exception()));
        show([](ToastService& t, QObject* c) { t.logError(c, kDayNoteFailed); });
    }
}

// ---- Prints

QCoro::Task<void> CalendarViewModel::printDayPlan(QDate day) {
    if (m_printingDayPlan) co_return;
    m_printingDayPlan = true;
    // An empty selection means that all therapists are in view. The reference points into the
    // state, so it is used only before the first wait.
    const auto& inView = state().selectedTherapists.empty() ? state().therapists : state().selectedTherapists;
    QSet<qint64> ids;
    for (const Therapist& t : inView)
        if (t.id) ids.insert(*t.id);
    std::vector<TherapistWithDetails> therapists;
    for (const TherapistWithDetails& d : m_therapistsWithDetails)
        if (d.therapist.id && ids.contains(*d.therapist.id)) therapists.push_back(d);
    // Puts the therapists in order of id, whatever order they were loaded in. The filter above let
    // in only rows with an id, so the fallback 0 is never used.
    std::stable_sort(therapists.begin(), therapists.end(), [](const TherapistWithDetails& a, const TherapistWithDetails& b) {
        return a.therapist.id.value_or(0) < b.therapist.id.value_or(0);
    });
    std::vector<AppointmentWithDetails> appointments;
    for (const auto& e : m_store.eventsOnDay(day, false))
        if (e.payload && e.payload->therapist.id && ids.contains(*e.payload->therapist.id))
            appointments.push_back(*e.payload);
    OwnerGuard<CalendarViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    DayPlanPdfService* service = m_deps.actions.dayPlan;
    std::optional<QString> failure;
    try {
        // A missing service ends in false without a call and so gives the same toast as a print
        // that did not succeed.
        const bool ok = service && co_await service->printDayPlan(std::move(appointments), day, std::move(therapists));
        if (!ok) failure = u"Tagesplan konnte nicht erstellt werden."_qs;
    } catch (...) {
        debugLog(u"❌ Day plan print failed: "_qs + failureCode(std::current_exception()));
        failure = u"Drucken des Tagesplans fehlgeschlagen."_qs;
    }
    if (failure) toasts->logError(where, *failure);
    // The toast needs only local handles and is shown even when the view model is gone; the flag
    // can be reset only while it lives.
    if (!self) co_return;
    m_printingDayPlan = false;
}

QCoro::Task<void> CalendarViewModel::printQuickViewAppointments() {
    if (!m_quickViewAppointment || !m_quickViewPrescription || m_printingQuickView) co_return;
    m_printingQuickView = true;
    // Listeners are told at the start and at the end of the print, so the view can follow the
    // running state.
    notifyStateChanged();
    // This is a reference into a member that setQuickView() can replace, so it is read only before
    // the wait. The prescription is copied because the print call still uses it.
    const AppointmentWithDetails& shown = *m_quickViewAppointment;
    const PrescriptionWithDetails prescription = *m_quickViewPrescription;
    std::vector<AppointmentWithDetails> active, canceled;
    for (const Appointment& a : prescription.appointments) {
        if (a.deleted) continue;
        AppointmentWithDetails d{.appointment = a, .patient = shown.patient, .treatments = shown.treatments};
        // Appointments of one prescription can belong to different therapists, so each is looked
        // up; one that is not loaded falls back to the therapist of the shown appointment. Patient
        // and treatments are taken from the shown appointment for all rows.
        d.therapist = therapistById(a.therapistId).value_or(shown.therapist);
        (a.wasCanceled() ? canceled : active).push_back(std::move(d));
    }
    PatientWithDetails patient;
    patient.patient = shown.patient;
    OwnerGuard<CalendarViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    PrescriptionAppointmentsPdfService* service = m_deps.actions.prescriptionList;
    // Three outcomes: empty after an exception, false without a service or when no list was made,
    // and true on success.
    std::optional<bool> ok;
    try {
        // The canceled appointments go in first and the active ones fourth. Both lists have the
        // same type, so the compiler would not notice a swap.
        if (service)
            ok = co_await service->printAppointments(std::move(canceled), prescription.prescription.numberOfAppointments.value_or(0),
                                                     std::move(patient), std::move(active), prescription);
        else
            ok = false;
    } catch (...) {
        debugLog(u"❌ Appointment list print failed: "_qs + failureCode(std::current_exception()));
    }
    // This asks whether there is a value at all, not whether it is false; the value itself is
    // tested in the next branch.
    if (!ok)
        toasts->logError(where, u"Drucken der Termine fehlgeschlagen."_qs);
    else if (*ok)
        toasts->logInfo(where, u"Terminübersicht abgelegt unter den Dokumenten des Patienten."_qs);
    else
        toasts->logError(where, u"Terminübersicht konnte nicht erstellt werden."_qs);
    if (!self) co_return;
    m_printingQuickView = false;
    notifyStateChanged();
}

}  // namespace halvex
