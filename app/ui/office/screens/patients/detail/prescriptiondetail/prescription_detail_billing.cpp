// Billing of the prescription: the problems that keep it from being billed, marking it billable,
// cancelling its future appointments and the invoice PDF.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include "core/clock.h"
#include "core/confirmed_writes.h"
#include "core/debug_log.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/detail/shared/cancel_future_question.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QPointer>

#include <algorithm>

namespace halvex {

// ---- Billing

QStringList PrescriptionDetailViewModel::billingProblems() const {
    // Collects the problems instead of stopping at the first, so that the dialog can list them
    // together; an empty list lets the billing go on.
    QStringList problems;
    const Timestamp now = Clock::now();
    const auto& list = state().appointments;
    if (std::any_of(list.begin(), list.end(), [](const AppointmentWithDetails& a) { return a.appointment.isPastPlanned(); }))
        problems << u"Bei mindestens einem Termin fehlt der Status."_qs;
    if (std::any_of(list.begin(), list.end(),
                    [&](const AppointmentWithDetails& a) { return appointmentReportMissing(a.appointment, now); }))
        problems << u"Bei mindestens einem Termin fehlt der Bericht."_qs;
    const Patient& p = state().patient->patient;
    // A text of blanks counts as missing, just like an unset value: a zip of two spaces yields the
    // address problem.
    const auto blank = [](const std::optional<QString>& v) { return !v || v->trimmed().isEmpty(); };
    if (blank(p.street) || blank(p.zip) || blank(p.city)) problems << u"Die Adresse des Patienten ist unvollständig."_qs;
    return problems;
}

QCoro::Task<void> PrescriptionDetailViewModel::markAsBillableAction() {
    // Taken before the first co_await: the view model can go while a dialog is open, and after
    // that no member may be touched.
    const OwnerGuard alive(this, m_alive);
    const QStringList problems = billingProblems();
    if (!problems.isEmpty()) {
        QStringList lines{u"Bitte korrigiere zuerst folgende Punkte:"_qs};
        for (const QString& p : problems) lines << u"•  "_qs + p;
        co_await alert({.title = u"Abrechnen noch nicht möglich"_qs,
                        .message = lines.join(u'\n'),
                        .confirmLabel = u"Verstanden"_qs,
                        .cancelLabel = QString()});
        co_return;
    }
    // This count serves the wording and the choice of path; the list to cancel is read again once
    // the person has agreed.
    const int k = int(futureCancelableAppointments().size());
    // Without a prescription or a planned number m is 0, and the question about too few
    // appointments is skipped.
    const qint64 m = state().prescription ? state().prescription->prescription.numberOfAppointments.value_or(0) : 0;
    const int n = int(state().appointments.size());
    // With 4 of 6 appointments created, n is 4 and m is 6, so this question is asked. It also
    // mentions the cancellations, which is why the branch ends without asking the second question.
    if (m > 0 && n < m) {
        QString message = u"Es wurden erst %1 von %2 Terminen angelegt. Wenn du das Rezept jetzt als abrechenbar setzt, "
                          u"wird es trotz fehlender Termine abgerechnet."_qs.arg(n).arg(m);
        if (k == 1) message += u" Der zukünftige Termin wird abgesagt."_qs;
        else if (k > 1) message += u" Die %1 zukünftigen Termine werden abgesagt."_qs.arg(k);
        const auto answer = co_await alert({.title = u"Rezept noch nicht vollständig"_qs,
                                            .message = message,
                                            .maximumWidth = 380,
                                            .confirmLabel = u"Trotzdem setzen"_qs,
                                            .confirmIcon = prescription_icons::receipt,
                                            .destructive = true});
        // An answer of true is needed to go on; the guard is tested first because the calls below
        // use the view model.
        if (!alive || answer != true) co_return;
        if (k < 1) co_await markAsBillable();
        else co_await cancelFutureAndMarkAsBillable();
        co_return;
    }
    // Enough appointments and nothing left to cancel: the prescription is marked without a
    // question.
    if (k < 1) {
        co_await markAsBillable();
        co_return;
    }
    const auto answer = co_await alert(
        {.title = u"Als abrechenbar setzen"_qs,
         .message = k == 1 ? u"Es gibt 1 zukünftigen Termin zu diesem Rezept. Dieser wird abgesagt und das Rezept wird "
                             u"als abrechenbar gesetzt."_qs
                           : u"Es gibt %1 zukünftige Termine zu diesem Rezept. Diese werden abgesagt und das Rezept "
                             u"wird als abrechenbar gesetzt."_qs.arg(k),
         .confirmLabel = u"Ja, absagen und setzen"_qs,
         .confirmIcon = prescription_icons::eventBusy});
    if (!alive || answer != true) co_return;
    co_await cancelFutureAndMarkAsBillable();
}

QCoro::Task<void> PrescriptionDetailViewModel::cancelAppointmentsAction() {
    const OwnerGuard alive(this, m_alive);
    // The count serves the question alone. A count of 0 does not end the action here;
    // cancelFutureAppointments reads the list anew and handles an empty one.
    const int k = int(futureCancelableAppointments().size());
    const auto answer =
        co_await alert({.title = u"Termine absagen"_qs,
                        .message = cancelFutureAppointmentsQuestion(k),
                        .maximumWidth = 380,
                        .confirmLabel = u"Ja, absagen"_qs,
                        .confirmIcon = prescription_icons::eventBusy,
                        .destructive = true});
    if (!alive || answer != true) co_return;
    co_await cancelAllFutureAppointments();
}

QCoro::Task<void> PrescriptionDetailViewModel::markAsBillable() {
    // Marks directly, without a confirmed job, for the case in which nothing has to be cancelled.
    // A prescription without an id has no stored row to update, so nothing happens.
    if (!state().prescription || !state().prescription->prescription.id || !m_deps.entities) co_return;
    const OwnerGuard alive(this, m_alive);
    // Toast service and context are taken before the write, because the failure message below is
    // shown without asking whether the view model still exists.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const qint64 id = *state().prescription->prescription.id;
    const bool ok = co_await m_deps.entities->updateFields<Prescription>(id, Json{{"manually_billable", true}});
    if (!ok) {
        toasts->logError(where, u"Fehler beim Aktualisieren des Rezepts"_qs);
        co_return;
    }
    if (!alive) co_return;
    // While the write ran, the state may have moved to another prescription or to newer data, so
    // the id is compared and the copy is made from the present state.
    if (state().prescription && state().prescription->prescription.id == id) {
        PrescriptionWithDetails copy = *state().prescription;
        copy.prescription.manuallyBillable = true;
        announce(state().copyWith({.prescription = std::make_shared<const PrescriptionWithDetails>(std::move(copy))}));
    }
    notify();
    toasts->logInfo(where, u"Rezept als abrechenbar markiert"_qs);
}

QCoro::Task<void> PrescriptionDetailViewModel::cancelAllFutureAppointments() { co_await cancelFutureAppointments(false); }

QCoro::Task<void> PrescriptionDetailViewModel::cancelFutureAndMarkAsBillable() { co_await cancelFutureAppointments(true); }

namespace {

// What the person confirmed, as the confirmed writes hold it: the appointments to cancel, the prescription
// to mark billable afterwards, the services written through and the page's toast context.
struct FutureCancellation {
    std::vector<AppointmentWithDetails> appointments;
    std::optional<qint64> markBillable;
    UniversalEntityService* entities = nullptr;
    ToastRef toasts{static_cast<ToastService*>(nullptr)};
    // Becomes null by itself when the context object is destroyed, so the job can outlive the page
    // without a dangling pointer.
    QPointer<QObject> where;
};

// Every appointment is cancelled and the prescription marked also when the page went; the outcome is told
// in the page's context (a failure in the shell when the page is gone). The job succeeds when the
// prescription was marked.
QCoro::Task<void> runFutureCancellation(FutureCancellation run, ConfirmedJob* job) {
    const ToastRef toasts = run.toasts;
    UniversalEntityService* entities = run.entities;
    // n is 0 when there was nothing to cancel or the cancellation was blocked; the job then goes
    // straight to the marking.
    const int n = int(run.appointments.size());
    if (n > 0) {
        int failures = 0;
        int done = 0;
        QString error;
        // An exception ends the loop, so later appointments are not tried, whereas a write that
        // returns false is counted and the loop goes on.
        try {
            for (const AppointmentWithDetails& a : run.appointments) {
                // Only the status columns: other writers' changes to the appointment stay.
                bool ok = false;
                // An appointment without an id cannot be written; ok stays false and it counts as
                // a failure.
                if (a.appointment.id)
                    ok = co_await entities->updateFields<Appointment>(
                        *a.appointment.id, Json{{"status", "canceledByOffice"}, {"status_reason", nullptr}});
                if (!ok) ++failures;
                // Progress counts attempts, not successes: with 3 appointments and one failed
                // write it still reaches 3 of 3.
                job->setProgress(++done, n);
            }
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!error.isEmpty()) {
            debugLog(u"❌ Failed to cancel future appointments: "_qs + error);
            toasts->logError(run.where, u"Termine konnten nicht abgesagt werden."_qs);
        } else if (failures >= 1) {
            toasts->logError(run.where, QString::number(failures) + u' ' +
                                            (failures == 1 ? u"Termin konnte"_qs : u"Termine konnten"_qs) +
                                            u" nicht abgesagt werden."_qs);
        } else {
            QString message = QString::number(n) + u' ' + (n == 1 ? u"Termin"_qs : u"Termine"_qs) + u" abgesagt."_qs;
            // The appointments come from one prescription, so the first one's patient stands for
            // the rest; front is valid because n is above 0.
            if (!run.appointments.front().patient.email.value_or(QString()).trimmed().isEmpty())
                message += u" Der Patient erhält in Kürze eine Benachrichtigung."_qs;
            toasts->logInfo(run.where, message);
        }
    }
    // A plain cancellation ends here without setSucceeded; the caller does not read the result in
    // that case.
    if (!run.markBillable) co_return;
    const bool marked = co_await entities->updateFields<Prescription>(*run.markBillable, Json{{"manually_billable", true}});
    if (!marked) {
        toasts->logError(run.where, u"Fehler beim Aktualisieren des Rezepts"_qs);
        co_return;
    }
    job->setSucceeded(true);
    toasts->logInfo(run.where, u"Rezept als abrechenbar markiert"_qs);
}

}  // namespace

QCoro::Task<void> PrescriptionDetailViewModel::cancelFutureAppointments(bool thenMarkBillable) {
    FutureCancellation run{.entities = m_deps.entities, .toasts = ToastRef(toast()), .where = context()};
    const bool blocked =
        blockIfBilled(u"Das Rezept wurde bereits abgerechnet – die Termine können nicht mehr abgesagt werden."_qs);
    // A billed prescription blocks the cancellation but not the marking: with thenMarkBillable the
    // run goes on with no appointments to cancel.
    if (blocked && !thenMarkBillable) co_return;
    if (!blocked) {
        run.appointments = futureCancelableAppointments();
        if (run.appointments.empty()) {
            toast().logInfo(context(), u"Keine zukünftigen Termine zum Absagen"_qs);
            if (!thenMarkBillable) co_return;
        }
    }
    if (!m_deps.entities) co_return;
    if (thenMarkBillable && state().prescription && state().prescription->prescription.id)
        run.markBillable = state().prescription->prescription.id;
    if (run.appointments.empty() && !run.markBillable) co_return;
    // run is moved into the job below, so the id needed after the wait is copied first.
    const std::optional<qint64> markBillable = run.markBillable;
    // Confirmed: the writes belong to the confirmed writes from here on, the page shows them while it exists.
    ConfirmedJob* job = startConfirmed(
        u"Zukünftige Termine absagen"_qs, [run = std::move(run)](ConfirmedJob* j) { return runFutureCancellation(run, j); });
    const OwnerGuard alive(this, m_alive);
    co_await job->untilEnded();
    // The members may be used again only while the guard holds; when the marking failed, the shown
    // state stays as it was.
    if (!alive || !markBillable || !job->succeeded()) co_return;
    if (state().prescription && state().prescription->prescription.id == markBillable) {
        PrescriptionWithDetails copy = *state().prescription;
        copy.prescription.manuallyBillable = true;
        announce(state().copyWith({.prescription = std::make_shared<const PrescriptionWithDetails>(std::move(copy))}));
    }
    notify();
}

QCoro::Task<void> PrescriptionDetailViewModel::downloadInvoicePdf() {
    if (!primaryInvoice || !primaryInvoice->id || isDownloadingInvoice || !m_deps.invoicePdf) co_return;
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const qint64 id = *primaryInvoice->id;
    InvoicePdfService* pdf = m_deps.invoicePdf;
    // Set before the first co_await, since control can return to the event loop there; a second
    // call then ends at the check on top.
    isDownloadingInvoice = true;
    notify();
    try {
        const bool stored = co_await pdf->hasStoredDocument(id);
        if (!stored) {
            toasts->logWarning(where, u"Zu dieser Rechnung ist kein PDF hinterlegt. Übernommene Rechnungen stehen "
                                          u"bei den Dokumenten des Patienten."_qs);
        } else if (alive) {
            const bool saved = co_await pdf->savePdfForInvoiceId(id);
            if (saved) toasts->logInfo(where, u"Rechnung wurde gespeichert."_qs);
            else toasts->logError(where, u"Rechnung konnte nicht gespeichert werden."_qs);
        }
    } catch (const std::exception& e) {
        debugLog(u"❌ downloadInvoicePdf failed: "_qs + QString::fromUtf8(e.what()));
        toasts->logError(where, u"Rechnung konnte nicht gespeichert werden."_qs);
    }
    // The catch above lets a failed download reach this point too, so the flag does not stay set.
    // It is a member and is left alone when the view model is gone.
    if (!alive) co_return;
    isDownloadingInvoice = false;
    notify();
}

}  // namespace halvex
