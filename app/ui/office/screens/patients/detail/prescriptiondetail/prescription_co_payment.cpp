// The statutory co-payment, the treatment abort, the back side and the appointments overview of the
// prescription detail view model.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

#include "core/clock.h"
#include "core/confirmed_writes.h"
#include "core/debug_log.h"
#include "data/billing/gkv/gkv_billing.h"
#include "data/billing/gkv/gkv_co_payment.h"
#include "data/services/gkv_documents_pdf/gkv_back_side_pdf_service.h"
#include "data/services/gkv_documents_pdf/gkv_co_payment_pdf_service.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service.h"
#include "data/services/universal/universal_entity_service.h"

#include <algorithm>

namespace halvex {

namespace {

// Works out the co-payment of a prescription, records its collection, reminders and failed
// attempts, and prints the related documents. A write changes a copy of the prescription, sends
// only the affected columns, and puts the copy into the state once they are stored, so the page
// does not show values that failed to save. Collection and reminder run as confirmed jobs on
// values taken beforehand and can outlast the page. Attempts and the treatment abort write
// directly and check that the view model is still alive before touching it again.
QString trimmedText(const std::optional<QString>& text) { return text.value_or(QString()).trimmed(); }

}  // namespace

// ---- Editing copies

void PrescriptionDetailViewModel::setGkvPrescriptionCategory(std::optional<QString> stored) {
    // Changes only the copy being edited and tells the listeners; nothing is stored here.
    gkvPrescriptionCategory = std::move(stored);
    notify();
}

void PrescriptionDetailViewModel::setGkvCoPaymentStatus(std::optional<QString> stored) {
    // expectedCoPaymentCents and showCoPaymentCollection read this copy, so a changed status
    // affects the amount and the collection section before it is saved.
    gkvCoPaymentStatus = std::move(stored);
    notify();
}

void PrescriptionDetailViewModel::setGkvInterruptionMark(std::optional<QString> stored) {
    gkvInterruptionMark = std::move(stored);
    notify();
}

void PrescriptionDetailViewModel::setGkvUrgent(bool urgent) {
    gkvUrgent = urgent;
    notify();
}

// ---- Derived values

std::vector<GkvCoPaymentAttempt> PrescriptionDetailViewModel::coPaymentAttempts() const {
    // Without a saved prescription there are no attempts; otherwise the list is parsed anew from
    // the text column on each call.
    if (!state().prescription) return {};
    return parseCoPaymentAttempts(state().prescription->prescription.coPaymentAttempts);
}

// Adds up the tariff prices of the selected treatments and derives the co-payment from that sum.
// An empty result means the amount is unknown, because there is no prescription or no price, which
// differs from a known amount of zero.
std::optional<qint64> PrescriptionDetailViewModel::expectedCoPaymentCents() const {
    if (!state().prescription) return std::nullopt;
    const Prescription& r = state().prescription->prescription;
    const Patient& patient = state().patient->patient;
    const GkvResolvedInsurer insurer = GkvBilling::resolveInsurer(healthInsurers, patient, r);
    qint64 total = 0;
    for (const Treatment& t : state().selectedTreatments) {
        // A treatment without an id or without a stored count is charged once. With a count of 12
        // and a resolved price of 2800 cents it adds 33,600 cents.
        qint64 count = 1;
        if (t.id) {
            const auto it = state().selectedTreatmentCounts.find(*t.id);
            if (it != state().selectedTreatmentCounts.end()) count = it->second;
        }
        total += count * GkvBilling::resolveTariffPriceCents(t.priceCents, insurer.ik, trimmedText(t.positionNumber),
                                                             gkvTariffs);
    }
    if (total <= 0) return std::nullopt;
    // Either source is enough: the status being edited or the exemption on the patient. An unset
    // status compares unequal and exempts nobody.
    const bool exempt = gkvCoPaymentStatus == u"exempt"_qs || patient.coPaymentExempt;
    // The patient's own birth date comes first; the one on the prescription only fills a gap.
    const std::optional<Timestamp> birth = patient.birthDate ? patient.birthDate : r.birthDate;
    // Age is judged on the issue date, else on the prescription's date, and only without both on
    // today. A patient who has come of age since the issue date is therefore still treated as a
    // minor.
    const Timestamp reference = r.issueDate ? *r.issueDate : r.date ? *r.date : Clock::now();
    return GkvCoPayment::forPrescription(exempt, GkvCoPayment::isMinorAt(birth, reference), total);
}

bool PrescriptionDetailViewModel::showCoPaymentCollection() const {
    if (!showGkvSection() || !state().prescription || state().prescription->prescription.isOrphan()) return false;
    if (gkvCoPaymentStatus != u"liable"_qs) return false;
    const auto expected = expectedCoPaymentCents();
    // An unknown amount still shows the section; only a known amount of zero hides it.
    return !expected || *expected > 0;
}

// Builds the rows from completed appointments only, so planned or cancelled ones do not appear as
// treatments given.
std::vector<GkvBackSideRow> PrescriptionDetailViewModel::backSideRows(const std::vector<AppointmentWithDetails>& appointments) {
    std::vector<GkvBackSideRow> rows;
    for (const AppointmentWithDetails& a : appointments) {
        if (a.appointment.status != u"completed"_qs) continue;
        QStringList names;
        for (const Treatment& t : a.treatments) names << t.name;
        // The difference in microseconds is floored to whole minutes: 45 minutes and 30 seconds
        // are 2,730,000,000, which gives 45.
        rows.push_back({.treatmentDate = a.appointment.start,
                        .treatmentNames = names.join(u", "_qs),
                        .durationMinutes = floorDiv(a.appointment.end.micros() - a.appointment.start.micros(),
                                                    60LL * 1000 * 1000),
                        .isHomeVisit = a.appointment.homeVisit});
    }
    // The state's order is not relied on. The stable sort keeps appointments with the same start
    // in the order they came in.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const GkvBackSideRow& x, const GkvBackSideRow& y) { return x.treatmentDate < y.treatmentDate; });
    return rows;
}

// ---- Writes

void PrescriptionDetailViewModel::applyCoPaymentUpdate(Prescription updated) {
    if (!state().prescription) return;
    // The state holds the prescription as a shared constant object, so a changed copy replaces it;
    // whoever still holds the old object sees no change.
    PrescriptionWithDetails copy = *state().prescription;
    copy.prescription = std::move(updated);
    announce(state().copyWith({.prescription = std::make_shared<const PrescriptionWithDetails>(std::move(copy))}));
    notify();
}

QCoro::Task<bool> PrescriptionDetailViewModel::writePrescriptionFields(qint64 id, Json fields) {
    // A missing service and an exception both end as false, so callers have a single failure to
    // handle and no exception from the write reaches them.
    if (!m_deps.entities) co_return false;
    try {
        co_return co_await m_deps.entities->updateFields<Prescription>(id, std::move(fields));
    } catch (const std::exception& e) {
        debugLog(u"❌ Rezept aktualisieren: "_qs + QString::fromUtf8(e.what()));
        co_return false;
    }
}

QCoro::Task<void> PrescriptionDetailViewModel::collectCoPayment(qint64 cents) {
    // The prescription is read inside the run, not here, so the update is built on the state as it
    // is when the write starts.
    co_await m_writes.run([this, cents]() -> QCoro::Task<void> { co_await collectCoPaymentNow(cents); });
}

namespace {

// The prescription's own columns; false when they were not written.
QCoro::Task<bool> writeFields(UniversalEntityService* entities, qint64 id, Json fields) {
    // Does without the view model, unlike writePrescriptionFields, so a job can still call it
    // after the page has gone.
    if (!entities) co_return false;
    try {
        co_return co_await entities->updateFields<Prescription>(id, std::move(fields));
    } catch (const std::exception& e) {
        debugLog(u"❌ Rezept aktualisieren: "_qs + QString::fromUtf8(e.what()));
        co_return false;
    }
}

// A co-payment write and the document that goes with it, as the confirmed writes hold them: the page's
// values taken before, the services written through and its toast context. Once the columns stand the job
// reports its first step, so that the page shows them while the document is made.
struct CoPaymentWrite {
    // The two service pointers are not owned, so the services have to outlive the job.
    UniversalEntityService* entities = nullptr;
    GkvCoPaymentPdfService* pdf = nullptr;
    Patient patient;
    Prescription updated;  // with the columns written
    Json fields;           // none: nothing to write (a reprint)
    ToastRef toasts{static_cast<ToastService*>(nullptr)};
    // A QPointer turns null when its object is destroyed, so a late toast gets a null context
    // instead of a dangling pointer.
    QPointer<QObject> where;
};

// "Zuzahlung kassieren": the collection, then the receipt printed and filed with the patient's documents.
QCoro::Task<void> collectCoPaymentJob(CoPaymentWrite w, qint64 cents, Timestamp at, QString number, ConfirmedJob* job) {
    // The job takes its values by copy, so they live in the coroutine and survive its suspensions.
    const ToastRef toasts = w.toasts;
    // Ends before the first step is reported, so after a failed write the page keeps its old
    // values and no receipt is printed. The id must be set, which collectCoPaymentNow checks.
    if (!co_await writeFields(w.entities, *w.updated.id, w.fields)) {
        toasts->logError(w.where, u"Zuzahlung konnte nicht gespeichert werden."_qs);
        co_return;
    }
    // This step makes showOnceWritten update the page, so it has to stay after the write and
    // before the slower printing.
    job->setProgress(1, 2);
    // Stays false when there is no PDF service, when printing reports failure and when it throws;
    // all three lead to the same message.
    bool printed = false;
    if (w.pdf) {
        try {
            printed = co_await w.pdf->printReceipt(cents, at, w.patient, w.updated, number);
        } catch (const std::exception& e) {
            debugLog(u"❌ Zuzahlungs-Quittung: "_qs + QString::fromUtf8(e.what()));
        }
    }
    job->setProgress(2, 2);
    // The collection stays recorded either way; only a filed receipt is reported as such.
    if (printed)
        toasts->logInfo(w.where, u"Zuzahlung kassiert — Quittung "_qs + number + u" liegt bei den Dokumenten des Patienten."_qs);
    else
        toasts->logError(w.where, u"Zuzahlung kassiert — die Quittung konnte nicht erstellt werden."_qs);
}

// The payment request: its date written once, then the request printed and filed.
QCoro::Task<void> printCoPaymentReminderJob(CoPaymentWrite w, qint64 expectedCents, Timestamp requestDate, ConfirmedJob* job) {
    const ToastRef toasts = w.toasts;
    // A reprint comes with empty fields and goes straight to printing; only a first request writes
    // its date.
    if (!w.fields.empty() && !co_await writeFields(w.entities, *w.updated.id, w.fields)) {
        toasts->logError(w.where, u"Zahlungsaufforderung konnte nicht gespeichert werden."_qs);
        co_return;
    }
    job->setProgress(1, 2);
    if (!w.pdf) co_return;
    try {
        co_await w.pdf->printReminder(expectedCents, w.patient, w.updated, requestDate);
    } catch (const std::exception& e) {
        debugLog(u"❌ Zahlungsaufforderung: "_qs + QString::fromUtf8(e.what()));
        toasts->logError(w.where, u"Zahlungsaufforderung konnte nicht erstellt werden."_qs);
    }
    // Also reached after a failed print, so the job still reports its final step.
    job->setProgress(2, 2);
}

}  // namespace

void PrescriptionDetailViewModel::showOnceWritten(ConfirmedJob* job, Prescription updated) {
    // Qt drops the connection when the view model is destroyed, and isDisposed covers the time
    // between disposal and destruction. Only step 1 applies the update; step 2 concerns the
    // document.
    connect(job, &ConfirmedJob::progressed, this, [this, updated](int done, int) {
        if (done == 1 && !isDisposed()) applyCoPaymentUpdate(updated);
    });
}

QCoro::Task<void> PrescriptionDetailViewModel::collectCoPaymentNow(qint64 cents) {
    // Later code dereferences the id, so a prescription that has not been saved yet stops here.
    if (!state().prescription || !state().prescription->prescription.id) co_return;
    Prescription updated = state().prescription->prescription;
    // The existing receipt number goes into the new one, so it has to be read before it is
    // overwritten below.
    const QString number = nextCoPaymentReceiptNumber(*updated.id, updated.coPaymentReceiptNumber);
    // Taken once, so the stored column, the state and the printed receipt all carry the same
    // moment.
    const Timestamp now = Clock::now();
    updated.coPaymentCollectedCents = cents;
    updated.coPaymentCollectedAt = now.toUtc();
    updated.coPaymentReceiptNumber = number;
    // Gathers what the job needs while the view model certainly exists; the job itself does not
    // refer back to it.
    CoPaymentWrite w{.entities = m_deps.entities,
                     .pdf = m_deps.coPaymentPdf,
                     .patient = state().patient->patient,
                     .updated = updated,
                     .fields = Json{{"co_payment_collected_cents", cents},
                                    {"co_payment_collected_at", now.toIsoUtc().toStdString()},
                                    {"co_payment_receipt_number", number.toStdString()}},
                     .toasts = ToastRef(toast()),
                     .where = context()};
    // The collection and its receipt run to their end also when the page goes.
    ConfirmedJob* job = startConfirmed(u"Zuzahlung kassieren"_qs, [w = std::move(w), cents, now, number](ConfirmedJob* j) {
        return collectCoPaymentJob(w, cents, now, number, j);
    });
    showOnceWritten(job, updated);
    // Nothing of the view model is used in this method after the wait, so no OwnerGuard is held
    // here.
    co_await job->untilEnded();
}

QCoro::Task<void> PrescriptionDetailViewModel::printCoPaymentReminder(qint64 expectedCents) {
    co_await m_writes.run(
        [this, expectedCents]() -> QCoro::Task<void> { co_await printCoPaymentReminderNow(expectedCents); });
}

QCoro::Task<void> PrescriptionDetailViewModel::printCoPaymentReminderNow(qint64 expectedCents) {
    if (!state().prescription || !state().prescription->prescription.id) co_return;
    Prescription updated = state().prescription->prescription;
    Timestamp requestDate = updated.coPaymentReminderSentAt.value_or(Timestamp());
    Json fields = Json::object();
    // The first request fixes the date. If it was sent on 3 March, a reprint on 20 March still
    // says 3 March and writes nothing.
    if (!updated.coPaymentReminderSentAt) {
        requestDate = Clock::now().toUtc();
        fields = Json{{"co_payment_reminder_sent_at", requestDate.toIsoUtc().toStdString()}};
        updated.coPaymentReminderSentAt = requestDate;
    }
    CoPaymentWrite w{.entities = m_deps.entities,
                     .pdf = m_deps.coPaymentPdf,
                     .patient = state().patient->patient,
                     .updated = updated,
                     .fields = std::move(fields),
                     .toasts = ToastRef(toast()),
                     .where = context()};
    // Has to be read before w is moved into the job's closure, after which its fields can no
    // longer be relied on.
    const bool writes = !w.fields.empty();
    // The request's date and its document run to their end also when the page goes.
    ConfirmedJob* job = startConfirmed(u"Zahlungsaufforderung"_qs, [w = std::move(w), expectedCents, requestDate](ConfirmedJob* j) {
        return printCoPaymentReminderJob(w, expectedCents, requestDate, j);
    });
    // A reprint changes no column, so there is nothing to show on the page.
    if (writes) showOnceWritten(job, updated);
    co_await job->untilEnded();
}

QCoro::Task<void> PrescriptionDetailViewModel::addCoPaymentAttempt(QString note) {
    co_await m_writes.run([this, note]() -> QCoro::Task<void> { co_await addCoPaymentAttemptNow(note); });
}

QCoro::Task<void> PrescriptionDetailViewModel::addCoPaymentAttemptNow(QString note) {
    if (!state().prescription || !state().prescription->prescription.id) co_return;
    std::vector<GkvCoPaymentAttempt> attempts = coPaymentAttempts();
    // Checked before anything is added, so a full list is left as it is and no write takes place.
    if (int(attempts.size()) >= kMaxCoPaymentAttempts) {
        toast().logBlocked(context(),
                           u"Es sind bereits 3 Einzugsversuche dokumentiert — mehr sieht der Vordruck nicht vor."_qs);
        co_return;
    }
    // The guard, the toasts and the context are taken before the first wait, because the view
    // model may be gone after it.
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    attempts.push_back({.date = Clock::now().toLocal().date(), .note = note.trimmed()});
    // The column holds the whole list as one text, so the earlier attempts are encoded again
    // together with the new one.
    const QString text = encodeCoPaymentAttempts(attempts);
    Prescription updated = state().prescription->prescription;
    const bool ok = co_await writePrescriptionFields(*updated.id, Json{{"co_payment_attempts", text.toStdString()}});
    if (!ok) {
        // Comes before the alive check and uses only local copies, so a failure is reported even
        // when the page has closed.
        toasts->logError(where, u"Einzugsversuch konnte nicht gespeichert werden."_qs);
        co_return;
    }
    if (!alive) co_return;
    updated.coPaymentAttempts = text;
    applyCoPaymentUpdate(updated);
    // The size already includes the new attempt: with two stored before, the message counts this
    // one as the third.
    toasts->logInfo(where, u"Einzugsversuch dokumentiert (%1 von %2)."_qs.arg(attempts.size()).arg(kMaxCoPaymentAttempts));
}

QCoro::Task<void> PrescriptionDetailViewModel::printCoPaymentFailedForm(qint64 expectedCents) {
    // Only prints from the current state and writes no column, so it does not go through m_writes.
    if (!state().prescription || !m_deps.coPaymentPdf) co_return;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    try {
        co_await m_deps.coPaymentPdf->printFailedCollectionForm(expectedCents, state().patient->patient,
                                                                state().prescription->prescription);
    } catch (const std::exception& e) {
        debugLog(u"❌ Vordruck Erfolgloser Einzug: "_qs + QString::fromUtf8(e.what()));
        toasts->logError(where, u"Der Vordruck konnte nicht erstellt werden."_qs);
    }
}

QCoro::Task<void> PrescriptionDetailViewModel::abortTreatment(QString reason) {
    const QString trimmed = reason.trimmed();
    co_await m_writes.run([this, trimmed]() -> QCoro::Task<void> {
        // A reason that is blank after trimming is stored as null rather than as empty text.
        co_await setTreatmentAbort(Clock::now().toUtc(), trimmed.isEmpty() ? std::nullopt : std::optional(trimmed));
    });
}

QCoro::Task<void> PrescriptionDetailViewModel::revertTreatmentAbort() {
    // Reverting is the same write with both values empty, which clears the time and the reason
    // together.
    co_await m_writes.run([this]() -> QCoro::Task<void> { co_await setTreatmentAbort(std::nullopt, std::nullopt); });
}

QCoro::Task<void> PrescriptionDetailViewModel::setTreatmentAbort(std::optional<Timestamp> at, std::optional<QString> reason) {
    if (!state().prescription || !state().prescription->prescription.id) co_return;
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    Prescription updated = state().prescription->prescription;
    // Both columns are always sent, with an explicit null for an empty value. Leaving one out
    // would keep its old content when the abort is reverted.
    const Json fields{{"treatment_aborted_at", at ? Json(at->toIsoUtc().toStdString()) : Json(nullptr)},
                      {"abort_reason", reason ? Json(reason->toStdString()) : Json(nullptr)}};
    const bool ok = co_await writePrescriptionFields(*updated.id, fields);
    if (!ok) {
        // Whether a time was given tells an abort from its reversal, and so selects the message.
        toasts->logError(where, at ? u"Behandlungsabbruch konnte nicht gespeichert werden."_qs
                                       : u"Abbruch konnte nicht zurückgenommen werden."_qs);
        co_return;
    }
    if (!alive) co_return;
    updated.treatmentAbortedAt = at;
    updated.abortReason = reason;
    applyCoPaymentUpdate(updated);
    // A reversal succeeds without a toast; the updated state is its only sign.
    if (at) toasts->logInfo(where, u"Behandlungsabbruch dokumentiert."_qs);
}

// ---- Prints

QCoro::Task<void> PrescriptionDetailViewModel::printBackSideDocumentation() {
    if (!state().prescription) co_return;
    std::vector<GkvBackSideRow> rows = backSideRows(state().appointments);
    // Checked before the PDF service, so the user learns that no appointment is completed yet even
    // where printing is unavailable.
    if (rows.empty()) {
        toast().logBlocked(context(), u"Noch keine stattgefundenen Termine — die Rückseite dokumentiert nur erbrachte Behandlungen."_qs);
        co_return;
    }
    if (!m_deps.backSidePdf) co_return;
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    try {
        co_await m_deps.backSidePdf->printBackSide(state().patient->patient, state().prescription->prescription,
                                                   std::move(rows));
    } catch (const std::exception& e) {
        debugLog(u"❌ Rückseite drucken: "_qs + QString::fromUtf8(e.what()));
        toasts->logError(where, u"Die Rückseite konnte nicht erstellt werden."_qs);
    }
}

QCoro::Task<void> PrescriptionDetailViewModel::printAppointments() {
    // The flag turns away a second call while one is still printing, and is set before the first
    // wait so that no call can slip in between.
    if (isPrintingAppointments) co_return;
    isPrintingAppointments = true;
    notify();
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // Has three outcomes: empty when printing threw, false when no document was made, true when it
    // was filed. Each has its own toast below.
    std::optional<bool> result;
    try {
        if (m_deps.appointmentsPdf && state().prescription) {
            // The count comes from a free text field: " 12 " gives 12, while an empty or
            // non-numeric text gives 0 and -3 is raised to 0.
            const qint64 count = std::max<qint64>(0, [&] {
                bool ok = false;
                const qint64 n = numberOfAppointmentsController.text().trimmed().toLongLong(&ok);
                return ok ? n : 0;
            }());
            result = co_await m_deps.appointmentsPdf->printAppointments(
                state().canceledAppointments, count, *state().patient, state().appointments, *state().prescription);
        } else {
            result = false;
        }
    } catch (const std::exception& e) {
        debugLog(u"❌ Termine drucken: "_qs + QString::fromUtf8(e.what()));
    }
    if (!result) toasts->logError(where, u"Drucken der Termine fehlgeschlagen."_qs);
    else if (*result) toasts->logInfo(where, u"Terminübersicht abgelegt unter den Dokumenten des Patienten."_qs);
    else toasts->logError(where, u"Terminübersicht konnte nicht erstellt werden."_qs);
    // The toasts above use local copies and appear even if the page has gone; resetting the flag
    // touches the view model and must wait for this check.
    if (!alive) co_return;
    isPrintingAppointments = false;
    notify();
}

}  // namespace halvex
