// The calendar's actions: status changes, moves and resizes with undo, blockers, absences, day notes,
// prints and the hand-offs to other screens.
#include "ui/office/screens/calendar/calendar_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/database/app_database.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/calendar_day_note_dao.h"
#include "data/di/service_registry.h"
#include "data/entities/db/prescription.h"
#include "data/services/appointmentfinder/appointment_rules.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"
#include "data/services/day_plan_pdf/day_plan_pdf.h"
#include "data/services/hints/one_time_hint_memory.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/therapist/appointment_conflicts_flow.h"
#include "data/services/therapist/therapist_reassignment_service.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/office/screens/calendar/change_mail_flush.h"
#include "ui/shared/help/one_time_hints.h"
#include "ui/shared/main/app_values.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/help_tab_request.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/views/appointment_status_dialog.h"
#include "ui/shared/views/dialog_host.h"
#include "utils/date_time_formatting.h"

#include <qcoro/qcorosignal.h>

#include <QColor>

#include <algorithm>
#include <chrono>

namespace halvex {

namespace {

const QString kTimeChangeAction = u"Termine erstellen, verschieben oder absagen"_qs;
const QString kStatusChanged = u"Status erfolgreich geändert."_qs;
const QString kStatusFailed = u"Status konnte nicht geändert werden."_qs;
const QString kPrescriptionFull = u"Das Rezept ist bereits voll — der abgesagte Termin kann nicht reaktiviert werden."_qs;
const QString kMailHint = u" E-Mail liegt in Kürze unter Nachrichten › Freigabe bereit."_qs;
const QString kToMail = u"Zur E-Mail"_qs;
const QString kUndo = u"Rückgängig"_qs;
const QString kDayNoteFailed = u"Tagesnotiz konnte nicht gespeichert werden."_qs;

std::shared_ptr<ChangeMailFlush>& flushSlot() {
    static std::shared_ptr<ChangeMailFlush> slot;
    return slot;
}

bool isCancelStatus(AppointmentStatus s) {
    return s == AppointmentStatus::canceledByOffice || s == AppointmentStatus::canceledByPatient ||
           s == AppointmentStatus::canceledLate;
}

bool isConcluded(AppointmentStatus s) {
    return s == AppointmentStatus::completed || s == AppointmentStatus::didNotShowUp ||
           s == AppointmentStatus::canceledLate;
}

Appointment withStatus(const Appointment& a, AppointmentStatus status, std::optional<QString> reason) {
    Appointment copy = a;
    copy.status = enumName(status);
    copy.statusReason = std::move(reason);
    return copy;
}

// A change mail waits for approval when the patient has an address and the appointment ends later.
bool changeMailExpected(const AppointmentWithDetails& a, const Timestamp& end) {
    return !a.patient.email.value_or(QString()).trimmed().isEmpty() && end > Clock::now();
}

int minuteOfDay(const Timestamp& t) {
    const QTime time = t.toLocal().time();
    return time.hour() * 60 + time.minute();
}

int minutesOf(const db::TimeOfDay& t) { return t.hour * 60 + t.minute; }

QString idText(const std::optional<qint64>& id) { return id ? QString::number(*id) : u"-"_qs; }

// What a debug line may say about a failure: its kind and codes, never its message.
QString failureCode(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const BackendException& e) {
        return u"backend status "_qs + QString::number(e.status) + (e.code ? u" code "_qs + *e.code : QString());
    } catch (const std::exception&) {
        return u"local failure"_qs;
    } catch (...) {
    }
    return u"unknown failure"_qs;
}

}  // namespace

// ---- Lookups

std::optional<AppointmentWithDetails> CalendarViewModel::storedAppointment(qint64 appointmentId) const {
    for (const auto& e : m_store.events())
        if (e.payload && e.payload->appointment.id == appointmentId) return *e.payload;
    return std::nullopt;
}

std::optional<Therapist> CalendarViewModel::therapistById(qint64 therapistId) const {
    for (const TherapistWithDetails& d : m_therapistsWithDetails)
        if (d.therapist.id == therapistId) return d.therapist;
    for (const Therapist& t : state().therapists)
        if (t.id == therapistId) return t;
    return std::nullopt;
}

QCoro::Task<std::optional<PrescriptionWithDetails>> CalendarViewModel::cachedPrescription(Appointment appointment) const {
    UniversalEntityService* entities = m_deps.actions.entities;
    db::AppointmentDao* dao = m_deps.actions.appointmentDao;
    if (!appointment.prescriptionId || !entities || !dao) co_return std::nullopt;
    const std::vector<Prescription> prescriptions = co_await entities->getAll<Prescription>();
    const auto it = std::find_if(prescriptions.begin(), prescriptions.end(),
                                 [&](const Prescription& p) { return p.id == appointment.prescriptionId; });
    if (it == prescriptions.end()) co_return std::nullopt;
    PrescriptionWithDetails out{.prescription = *it};
    for (Appointment& a : co_await dao->getAll())
        if (a.prescriptionId == appointment.prescriptionId && !a.deleted) out.appointments.push_back(std::move(a));
    co_return out;
}

DialogHost& CalendarViewModel::dialogs() const {
    return m_deps.actions.dialogs ? *m_deps.actions.dialogs : DialogHost::shared();
}

void CalendarViewModel::navigateTo(const RouteValue& route) {
    if (m_deps.actions.navigate) return m_deps.actions.navigate(route);
    navigate(context(), route);
}

void CalendarViewModel::setQuickView(std::optional<AppointmentWithDetails> appointment,
                                     std::optional<PrescriptionWithDetails> prescription) {
    m_quickViewAppointment = std::move(appointment);
    m_quickViewPrescription = std::move(prescription);
    refreshQuickViewContent();
    notifyStateChanged();
}

// ---- Guards

bool CalendarViewModel::isAppointmentBilled(const AppointmentWithDetails& appointment) const {
    const auto& id = appointment.appointment.prescriptionId;
    return id && m_billedPrescriptionIds.contains(*id);
}

bool CalendarViewModel::blockIfBilled(const AppointmentWithDetails& appointment) {
    if (!isAppointmentBilled(appointment)) return false;
    toast().logBlocked(context(), u"Das Rezept wurde bereits abgerechnet – der Termin kann nicht mehr geändert werden."_qs);
    return true;
}

bool CalendarViewModel::blockIfNoTimeChangeRight() {
    // Without a permission source nobody holds the right.
    const std::optional<QString> block =
        m_deps.actions.permissions ? m_deps.actions.permissions->appointmentTimeChangeBlock(kTimeChangeAction)
                                   : std::optional<QString>(kTimeChangeAction + u" — dafür fehlt dieser Rolle das Recht."_qs);
    if (!block) return false;
    toast().logBlocked(context(), *block);
    return true;
}

bool CalendarViewModel::blockIfConcluded(const AppointmentWithDetails& appointment) {
    const AppointmentStatus status = appointment.appointment.appointmentStatus();
    if (!isConcluded(status)) return false;
    toast().logBlocked(context(), u"Termine mit Status \""_qs + label(status) + u"\" können nicht verschoben werden."_qs);
    return true;
}

// ---- Status writes

QCoro::Task<void> CalendarViewModel::pushStatusUpdate(AppointmentWithDetails unchanged, Appointment changed,
                                                      QString failureMessage) {
    OwnerGuard<CalendarViewModel> self(this);
    UniversalEntityService* entities = m_deps.actions.entities;
    db::AppointmentDao* dao = m_deps.actions.appointmentDao;
    const std::optional<qint64> id = changed.id;
    std::exception_ptr error;
    bool ok = false;
    try {
        // Only what the change touched: what another device changed meanwhile stays.
        if (entities) ok = co_await entities->update(changed, unchanged.appointment);
        if (!ok) {
            debugLog(u"❌ Status write refused for appointment "_qs + idText(id));
            // What the backend holds goes back into the cache, not the record this page had.
            if (entities)
                co_await entities->restoreCachedRow(changed, unchanged.appointment);
            else if (dao)
                co_await dao->insertOrUpdate(unchanged.appointment);
            if (self && !self->isDisposed()) self->toast().logError(self->context(), failureMessage);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (id && self) unmarkStatusBusy({*id});
    if (error) std::rethrow_exception(error);
}

void CalendarViewModel::startStatusPush(AppointmentWithDetails unchanged, Appointment changed, QString failureMessage,
                                        std::function<void()> afterwards) {
    // Not awaited by the caller: it catches its own failure (the busy mark is gone by then).
    [](CalendarViewModel* vm, AppointmentWithDetails unchanged, Appointment changed, QString failure,
       std::function<void()> afterwards) -> QCoro::Task<void> {
        const std::optional<qint64> id = changed.id;
        try {
            co_await vm->pushStatusUpdate(std::move(unchanged), std::move(changed), std::move(failure));
        } catch (...) {
            debugLog(u"❌ Status write failed for appointment "_qs + idText(id) + u": "_qs +
                     failureCode(std::current_exception()));
        }
        if (afterwards) afterwards();
    }(this, std::move(unchanged), std::move(changed), std::move(failureMessage), std::move(afterwards));
}

// ---- Status cycle and dialog

void CalendarViewModel::trackManualStatusTap(const AppointmentWithDetails& appointment) {
    if (!appointment.appointment.isPastPlanned()) return;
    const QDate day = appointment.appointment.start.toLocal().date();
    const Timestamp now = Clock::now();
    const bool continues = m_lastTapDay == day && m_lastTapTime &&
                           now.micros() - m_lastTapTime->micros() <= qint64(45) * 1'000'000;
    m_tapCount = continues ? m_tapCount + 1 : 1;
    m_lastTapDay = day;
    m_lastTapTime = now;
    if (m_tapCount < 2) return;
    QSet<qint64> ids;
    for (const Therapist& t : state().selectedTherapists)
        if (t.id) ids.insert(*t.id);
    if (halvex::plannedPastAppointmentsCountForDay(day, ids, m_store) <= 1) bulkStatusHintDay().set(day);
}

void CalendarViewModel::resetManualStatusTapTracking() {
    m_lastTapDay.reset();
    m_lastTapTime.reset();
    m_tapCount = 0;
    bulkStatusHintDay().set(std::nullopt);
}

QCoro::Task<void> CalendarViewModel::cycleAppointmentStatus(AppointmentWithDetails appointment) {
    if (blockIfBilled(appointment)) co_return;
    trackManualStatusTap(appointment);
    const AppointmentStatus old = appointment.appointment.appointmentStatus();
    const AppointmentStatus next = old == AppointmentStatus::planned     ? AppointmentStatus::completed
                                   : old == AppointmentStatus::completed ? AppointmentStatus::didNotShowUp
                                                                         : AppointmentStatus::planned;
    if (next == AppointmentStatus::didNotShowUp) {
        co_await changeAppointmentStatus(std::move(appointment), AppointmentStatus::didNotShowUp);
        co_return;
    }
    // Leaving the cancel set or a request takes the dialog's guards.
    if (isCancelStatus(old) || old == AppointmentStatus::requested) {
        if (blockIfNoTimeChangeRight()) co_return;
    }
    OwnerGuard<CalendarViewModel> self(this);
    if (isCancelStatus(old)) {
        const auto prescription = co_await cachedPrescription(appointment.appointment);
        if (!self || isDisposed()) co_return;
        if (prescription && prescription->prescription.numberOfAppointments.value_or(0) >= 1 &&
            qint64(prescription->allPlannedAppointments().size()) >= *prescription->prescription.numberOfAppointments) {
            toast().logBlocked(context(), kPrescriptionFull);
            co_return;
        }
    }
    Appointment changed = withStatus(appointment.appointment, next, std::nullopt);
    if (changed.id) markStatusBusy({*changed.id});
    db::AppointmentDao* dao = m_deps.actions.appointmentDao;
    if (dao) co_await dao->insertOrUpdate(changed);
    if (!self || isDisposed()) {
        if (changed.id) unmarkStatusBusy({*changed.id});
        co_return;
    }
    toast().logInfo(context(), kStatusChanged);
    startStatusPush(std::move(appointment), std::move(changed), kStatusFailed);
}

QCoro::Task<void> CalendarViewModel::changeAppointmentStatus(AppointmentWithDetails appointment,
                                                             std::optional<AppointmentStatus> initialStatus,
                                                             std::optional<PrescriptionWithDetails> prescription) {
    if (!context() || blockIfBilled(appointment)) co_return;
    OwnerGuard<CalendarViewModel> self(this);
    auto save = [self, appointment, prescription](AppointmentStatus status, std::optional<QString> reason) {
        if (self && !self->isDisposed()) self->applyDialogStatus(appointment, status, std::move(reason), prescription);
    };
    // The quick view's keys stay with the dialog while it is shown.
    detachQuickViewKeys();
    try {
        co_await showAppointmentStatusDialog(appointment.appointment, save, initialStatus, dialogs());
    } catch (...) {
        debugLog(u"❌ Status dialog failed for appointment "_qs + idText(appointment.appointment.id));
    }
    if (self && !self->isDisposed()) attachQuickViewKeys();
}

QCoro::Task<void> CalendarViewModel::applyDialogStatus(AppointmentWithDetails appointment, AppointmentStatus status,
                                                       std::optional<QString> reason,
                                                       std::optional<PrescriptionWithDetails> prescription) {
    const AppointmentStatus old = appointment.appointment.appointmentStatus();
    if (isCancelStatus(old) != isCancelStatus(status) && blockIfNoTimeChangeRight()) co_return;
    if (isCancelStatus(old) && !isCancelStatus(status) && prescription &&
        prescription->prescription.numberOfAppointments.value_or(0) >= 1 &&
        qint64(prescription->allPlannedAppointments().size()) >= *prescription->prescription.numberOfAppointments) {
        toast().logBlocked(context(), kPrescriptionFull);
        co_return;
    }
    std::optional<QString> trimmed;
    if (reason && !reason->trimmed().isEmpty()) trimmed = reason->trimmed();
    Appointment changed = withStatus(appointment.appointment, status, trimmed);
    if (isCancelStatus(status) && !isCancelStatus(old)) AppValues::instance().setHeldMailTriggeredByUser(true);
    if (changed.id) markStatusBusy({*changed.id});
    if (db::AppointmentDao* dao = m_deps.actions.appointmentDao) {
        [](db::AppointmentDao* dao, Appointment a) -> QCoro::Task<void> { co_await dao->insertOrUpdate(a); }(dao, changed);
    }
    toast().logInfo(context(), kStatusChanged);
    startStatusPush(std::move(appointment), std::move(changed), kStatusFailed);
}

// ---- Cancel by drop

QCoro::Task<void> CalendarViewModel::cancelAppointment(AppointmentWithDetails appointment) {
    if (blockIfNoTimeChangeRight() || blockIfBilled(appointment)) co_return;
    OwnerGuard<CalendarViewModel> self(this);
    Appointment changed = withStatus(appointment.appointment, AppointmentStatus::canceledByPatient, std::nullopt);
    if (db::AppointmentDao* dao = m_deps.actions.appointmentDao) co_await dao->insertOrUpdate(changed);
    const bool mail = changeMailExpected(appointment, appointment.appointment.end);
    if (mail) AppValues::instance().setHeldMailTriggeredByUser(true);
    if (!self || isDisposed()) co_return;
    if (contextMounted()) {
        if (mail)
            toast().logInfoWithAction(context(), u"Termin abgesagt."_qs + kMailHint, kToMail, [] { openPendingMails(); });
        else
            toast().logInfo(context(), u"Termin abgesagt."_qs);
    }
    startStatusPush(std::move(appointment), std::move(changed), u"Termin konnte nicht abgesagt werden."_qs, [mail] {
        if (mail) flushPendingChangeMails();
    });
}

// ---- Bulk completion

QCoro::Task<void> CalendarViewModel::markAllAppointmentsCompletedForDay(QDate day) {
    bulkStatusHintDay().set(std::nullopt);
    [](OneTimeHintMemory& memory) -> QCoro::Task<void> { co_await memory.markSeen(u"day_head_bulk_status"_qs); }(
        OneTimeHints::memory());
    UniversalEntityService* entities = m_deps.actions.entities;
    db::AppointmentDao* dao = m_deps.actions.appointmentDao;
    if (!entities || !dao) co_return;
    OwnerGuard<CalendarViewModel> self(this);
    const std::vector<Appointment> all = co_await dao->getAll();
    if (!self || isDisposed()) co_return;

    const Timestamp start = Timestamp::localMidnight(day);
    const Timestamp end = Timestamp::localMidnight(day.addDays(1));
    const Timestamp earliest = start.addMicros(-1'000'000);
    const Timestamp now = Clock::now();
    QSet<qint64> therapistIds;
    for (const Therapist& t : state().selectedTherapists)
        if (t.id) therapistIds.insert(*t.id);
    std::vector<Appointment> candidates;
    for (const Appointment& a : all) {
        if (a.deleted || a.blocker || !a.id || !therapistIds.contains(a.therapistId)) continue;
        if (a.appointmentStatus() != AppointmentStatus::planned || a.status != u"planned") continue;
        if (a.prescriptionId && m_billedPrescriptionIds.contains(*a.prescriptionId)) continue;
        if (!(a.start > earliest && a.start < end && a.end < now)) continue;
        candidates.push_back(a);
    }
    if (candidates.empty()) {
        toast().logInfo(context(), u"Keine geplanten Termine an diesem Tag."_qs);
        co_return;
    }
    std::vector<qint64> ids;
    std::vector<Appointment> copies;
    for (const Appointment& a : candidates) {
        ids.push_back(*a.id);
        copies.push_back(withStatus(a, AppointmentStatus::completed, std::nullopt));
    }
    markStatusBusy(ids);
    // Each row on its own: only the rows the backend refused are rolled back and counted as failed.
    std::vector<Appointment> failed;
    bool broken = false;
    try {
        co_await dao->insertAll(copies);
        std::vector<QCoro::Task<bool>> writes;
        for (std::size_t i = 0; i < copies.size(); ++i)
            writes.push_back(entities->update(copies[i], candidates[i]));
        for (std::size_t i = 0; i < writes.size(); ++i)
            if (!co_await std::move(writes[i])) failed.push_back(candidates[i]);
        // A refused row shows again what the backend holds.
        for (const Appointment& a : failed)
            for (std::size_t i = 0; i < candidates.size(); ++i)
                if (candidates[i].id == a.id) co_await entities->restoreCachedRow(copies[i], candidates[i]);
    } catch (...) {
        debugLog(u"❌ Bulk completion failed: "_qs + failureCode(std::current_exception()));
        broken = true;
    }
    if (broken) {
        failed = candidates;
        try {
            co_await dao->insertAll(candidates);
        } catch (...) {
        }
    }
    unmarkStatusBusy(ids);
    if (!self || isDisposed() || !contextMounted()) co_return;
    const int failedCount = int(failed.size());
    const int done = int(candidates.size()) - failedCount;
    if (done > 0)
        toast().logInfo(context(), QString::number(done) + (done == 1 ? u" Termin"_qs : u" Termine"_qs) +
                                       u" als stattgefunden markiert."_qs);
    if (failedCount > 0)
        toast().logError(context(), QString::number(failedCount) +
                                        (failedCount == 1 ? u" Termin konnte"_qs : u" Termine konnten"_qs) +
                                        u" nicht aktualisiert werden."_qs);
}

// ---- Held change mails

std::function<QCoro::Task<void>()>& CalendarViewModel::changeMailFunction() {
    static std::function<QCoro::Task<void>()> call;
    return call;
}

std::shared_ptr<ChangeMailFlush> CalendarViewModel::flushPendingChangeMails() {
    auto flush = std::make_shared<ChangeMailFlush>();
    flushSlot() = flush;
    [](std::shared_ptr<ChangeMailFlush> flush) -> QCoro::Task<void> {
        try {
            if (changeMailFunction()) {
                co_await changeMailFunction()();
            } else {
                ServiceRegistry& r = ServiceRegistry::instance();
                if (r.isRegistered<BackendClient>())
                    co_await invokeFunction(r.get<BackendClient>(), u"send_appointment_change_emails"_qs);
            }
        } catch (...) {
            debugLog(u"⚠️ send_appointment_change_emails: "_qs + failureCode(std::current_exception()));
        }
        flush->finish();
    }(flush);
    return flush;
}

QCoro::Task<void> CalendarViewModel::openPendingMails() {
    if (std::shared_ptr<ChangeMailFlush> flush = flushSlot(); flush && !flush->isFinished())
        co_await qCoro(flush.get(), &ChangeMailFlush::finished, std::chrono::milliseconds(2000));
    AppRouter* router = AppRouter::shared();
    if (!router) co_return;
    HelpTabRequest::instance().request(u"nachrichten"_qs, u"terminaenderungen"_qs);
    router->navigate(routeNamed(route_names::kCommunication));
}

// ---- Moves and resizes

QString CalendarViewModel::rescheduleErrorMessage(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const BackendException& e) {
        if (const auto overlap = appointmentOverlapMessage(e)) return *overlap;
        if (e.kind == BackendException::Kind::Rest) return u"Fehler beim Verschieben des Termins: "_qs + e.message;
    } catch (...) {
    }
    return u"Fehler beim Verschieben des Termins."_qs;
}

std::optional<QString> CalendarViewModel::resizeBlockReason(const AppointmentWithDetails& appointment,
                                                            const Timestamp& newStart, const Timestamp& newEnd) const {
    const auto it = std::find_if(m_therapistsWithDetails.begin(), m_therapistsWithDetails.end(),
                                 [&](const TherapistWithDetails& d) { return d.therapist.id == appointment.appointment.therapistId; });
    if (it == m_therapistsWithDetails.end()) return std::nullopt;
    if (isTherapistAbsentDuring(*it, newStart, newEnd)) return u"Urlaub"_qs;
    const int from = minuteOfDay(newStart), to = minuteOfDay(newEnd);
    const QDate date = newStart.toLocal().date();
    for (const TimeRange& m : meetingWindowsOnDate(*it, date))
        if (minutesOf(m.start) < to && from < minutesOf(m.end)) return u"Meeting"_qs;
    const std::vector<TimeRange> periods = availabilityPeriodsForDate(*it, date, m_schedulingMode);
    if (!periods.empty() && std::none_of(periods.begin(), periods.end(), [&](const TimeRange& p) {
            return minutesOf(p.start) <= from && to <= minutesOf(p.end);
        }))
        return u"Keine Arbeitszeit"_qs;
    return std::nullopt;
}

QCoro::Task<void> CalendarViewModel::rescheduleAppointment(AppointmentWithDetails appointment, Timestamp newStart,
                                                           Therapist target) {
    if (blockIfNoTimeChangeRight() || blockIfBilled(appointment) || blockIfConcluded(appointment)) co_return;
    UniversalEntityService* entities = m_deps.actions.entities;
    if (!entities) co_return;
    AppValues::instance().setHeldMailTriggeredByUser(true);
    const Appointment unchanged = appointment.appointment;
    Appointment moved = unchanged;
    moved.start = newStart;
    moved.end = newStart.addMicros(unchanged.end.micros() - unchanged.start.micros());
    moved.therapistId = target.id.value_or(unchanged.therapistId);
    OwnerGuard<CalendarViewModel> self(this);
    std::exception_ptr error;
    try {
        co_await entities->updateOrThrow(moved, unchanged);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || isDisposed() || !contextMounted()) co_return;
    if (error) {
        debugLog(u"❌ Move of appointment "_qs + idText(unchanged.id) + u" refused: "_qs + failureCode(error));
        toast().logErrorWithLogText(context(), rescheduleErrorMessage(error),
                                    u"Termin konnte nicht verschoben werden ("_qs + failureCode(error) + u")."_qs);
        co_return;
    }
    const bool mail = changeMailExpected(appointment, moved.end);
    if (mail) flushPendingChangeMails();
    QPointer<QObject> screen = context();
    db::AppointmentDao* dao = m_deps.actions.appointmentDao;
    ToastService* toasts = &toast();
    auto undo = [entities, dao, unchanged, moved, mail, screen, toasts] {
        [](UniversalEntityService* entities, db::AppointmentDao* dao, Appointment unchanged, Appointment moved, bool mail,
           QPointer<QObject> screen, ToastService* toasts) -> QCoro::Task<void> {
            // Moves back only the time and therapist; the cache gets the backend's row, so a status
            // another desk set since stays.
            (void)dao;
            if (!co_await entities->update(unchanged, moved)) co_return;
            if (mail && screen && isContextMounted(screen))
                toasts->logInfoWithAction(screen, u"Verschieben rückgängig gemacht. Die vorbereitete E-Mail wartet weiter "
                                                  u"unter Nachrichten › Freigabe — dort bitte prüfen oder verwerfen."_qs,
                                          kToMail, [] { openPendingMails(); });
        }(entities, dao, unchanged, moved, mail, screen, toasts);
    };
    if (mail)
        toast().logInfoWithAction(context(), u"Termin verschoben."_qs + kMailHint, kUndo, undo, kToMail,
                                  [] { openPendingMails(); });
    else
        toast().logInfoWithAction(context(), u"Termin verschoben."_qs, kUndo, undo);
}

QCoro::Task<void> CalendarViewModel::resizeAppointment(AppointmentWithDetails appointment, Timestamp newStart,
                                                       Timestamp newEnd) {
    if (blockIfNoTimeChangeRight() || blockIfBilled(appointment) || blockIfConcluded(appointment)) co_return;
    const Appointment unchanged = appointment.appointment;
    if (!(newEnd > newStart) || (newStart == unchanged.start && newEnd == unchanged.end)) co_return;
    if (const auto reason = resizeBlockReason(appointment, newStart, newEnd)) {
        toast().logBlocked(context(), u"Termindauer: "_qs + *reason);
        co_return;
    }
    UniversalEntityService* entities = m_deps.actions.entities;
    if (!entities) co_return;
    Appointment resized = unchanged;
    resized.start = newStart;
    resized.end = newEnd;
    OwnerGuard<CalendarViewModel> self(this);
    std::exception_ptr error;
    try {
        co_await entities->updateOrThrow(resized, unchanged);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self || isDisposed() || !contextMounted()) co_return;
    if (error) {
        debugLog(u"❌ Resize of appointment "_qs + idText(unchanged.id) + u" refused: "_qs + failureCode(error));
        toast().logErrorWithLogText(context(), rescheduleErrorMessage(error),
                                    u"Termindauer konnte nicht angepasst werden ("_qs + failureCode(error) + u")."_qs);
        co_return;
    }
    db::AppointmentDao* dao = m_deps.actions.appointmentDao;
    toast().logInfoWithAction(context(), u"Termindauer angepasst."_qs, kUndo, [entities, dao, unchanged, resized] {
        [](UniversalEntityService* entities, db::AppointmentDao* dao, Appointment unchanged,
           Appointment resized) -> QCoro::Task<void> {
            // The cache gets the backend's row from the update itself.
            (void)dao;
            co_await entities->update(unchanged, resized);
        }(entities, dao, unchanged, resized);
    });
}

// ---- Blockers

QString CalendarViewModel::blockerSlotLine(const Therapist& therapist, const Timestamp& start, const Timestamp& end) {
    const QDateTime from = start.toLocal().toQDateTime(), to = end.toLocal().toQDateTime();
    return therapist.formattedName() + u" · "_qs + DateTimeFormatting::formattedDate(from) + u", "_qs +
           DateTimeFormatting::formattedTime(from) + u" – "_qs + DateTimeFormatting::formattedTime(to) + u" Uhr"_qs;
}

QString CalendarViewModel::blockerDialogText(const AppointmentWithDetails& blocker) {
    QString text = blockerSlotLine(blocker.therapist, blocker.appointment.start, blocker.appointment.end) + u"\n\n"_qs;
    const QString note = blocker.appointment.note.value_or(QString()).trimmed();
    if (!note.isEmpty()) text += u"„"_qs + note + u"\"\n\n"_qs;
    return text + u"Der Zeitraum ist blockiert, ohne dass ein Patient eingetragen ist."_qs;
}

QCoro::Task<void> CalendarViewModel::createBlockerForSlot(Timestamp start, Therapist therapist, int durationMinutes) {
    if (blockIfNoTimeChangeRight()) co_return;
    if (!therapist.id || m_creatingBlocker || !context()) co_return;
    UniversalEntityService* entities = m_deps.actions.entities;
    OfficeService* office = m_deps.actions.office;
    if (!entities || !office) co_return;
    const Timestamp end = start.addMicros(qint64(durationMinutes) * 60'000'000);
    OwnerGuard<CalendarViewModel> self(this);
    const DialogResult result = co_await dialogs().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/calendar/dialogs/BlockerLabelDialogContent.qml"_qs,
        {{u"therapistName"_qs, therapist.formattedName()},
         {u"slotLine"_qs, blockerSlotLine(therapist, start, end)},
         {u"accentColor"_qs, QColor::fromRgba(therapist.getColor())}});
    if (!self || isDisposed() || !result || m_creatingBlocker) co_return;
    const QVariantMap answer = result->toMap();
    m_creatingBlocker = true;
    std::optional<Appointment> stored;
    try {
        const qint64 officeId = co_await office->getOfficeId();
        const QString label = answer.value(u"label"_qs).toString().trimmed();
        Appointment blocker;
        blocker.patientId = 0;
        blocker.therapistId = *therapist.id;
        blocker.officeId = officeId;
        blocker.start = start;
        blocker.end = end;
        blocker.status = u"planned"_qs;
        blocker.type = u"physiotherapie"_qs;
        if (!label.isEmpty()) blocker.note = label;
        blocker.nonBillable = true;
        blocker.blocker = true;
        stored = co_await entities->add(blocker);
    } catch (...) {
        if (self) m_creatingBlocker = false;
        throw;
    }
    if (!self) co_return;
    m_creatingBlocker = false;
    if (isDisposed() || !contextMounted()) co_return;
    if (!stored || !stored->id)
        toast().logError(context(), u"Freier Termin konnte nicht erstellt werden — der Zeitraum ist möglicherweise bereits belegt."_qs);
    else
        toast().logInfo(context(), u"Freier Termin erstellt."_qs);
}

QCoro::Task<void> CalendarViewModel::openBlockerDialog(AppointmentWithDetails blocker) {
    if (!context()) co_return;
    OwnerGuard<CalendarViewModel> self(this);
    const DialogResult result = co_await dialogs().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/calendar/dialogs/BlockerDialog.qml"_qs,
        {{u"message"_qs, blockerDialogText(blocker)}});
    if (!self || isDisposed() || !result || !result->toBool()) co_return;
    co_await deleteBlocker(std::move(blocker));
}

QCoro::Task<void> CalendarViewModel::deleteBlocker(AppointmentWithDetails blocker) {
    // Deleting frees the therapist's time: the same right as any other time change.
    if (blockIfNoTimeChangeRight()) co_return;
    OwnerGuard<CalendarViewModel> self(this);
    Appointment deleted = blocker.appointment;
    deleted.deleted = true;
    if (db::AppointmentDao* dao = m_deps.actions.appointmentDao) co_await dao->insertOrUpdate(deleted);
    if (!self || isDisposed()) co_return;
    startStatusPush(blocker, deleted, u"Freier Termin konnte nicht gelöscht werden."_qs);
    toast().logInfo(context(), u"Freier Termin gelöscht."_qs);
}

// ---- Absences

bool CalendarViewModel::absenceIsRequestOnly() const {
    return !m_deps.actions.permissions || !m_deps.actions.permissions->can(OfficePermission::manageAbsences);
}

bool CalendarViewModel::canCreateAbsenceFor(qint64 therapistId) const {
    if (!absenceIsRequestOnly()) return true;
    return m_isTherapistAccess && m_activeTherapistId == therapistId;
}

QCoro::Task<void> CalendarViewModel::openAbsenceDialogForSlot(Timestamp start, Timestamp end, Therapist therapist) {
    if (!context() || !therapist.id) co_return;
    if (!canCreateAbsenceFor(*therapist.id)) {
        toast().logBlocked(context(), u"Abwesenheiten für Kollegen anlegen — dafür fehlt dieser Rolle das Recht."_qs);
        co_return;
    }
    OwnerGuard<CalendarViewModel> self(this);
    DialogCallbacks callbacks;
    callbacks.insert(u"submitAction"_qs, [self, therapist](const QVariantList& args) -> QVariant {
        if (!self || self->isDisposed()) return {};
        const DateTimeRange range{Timestamp::fromQDateTime(args.value(0).toDateTime()),
                                  Timestamp::fromQDateTime(args.value(1).toDateTime())};
        self->saveAbsenceForSlot(therapist, range, args.value(2).toString());
        return {};
    });
    co_await dialogs().show(u"qrc:/qt/qml/Halvex/ui/office/screens/calendar/dialogs/AbsenceDialog.qml"_qs,
                            {{u"title"_qs, absenceIsRequestOnly() ? u"Abwesenheit beantragen"_qs
                                                                  : QString(u"Abwesenheit für "_qs + therapist.formattedName())},
                             {u"initialStart"_qs, start.toLocal().toQDateTime()},
                             {u"initialEnd"_qs, end.toLocal().toQDateTime()},
                             {u"surfaceColor"_qs, QColor::fromRgba(therapist.accentColor())},
                             {u"accentColor"_qs, QColor::fromRgba(therapist.getColor())}},
                            {}, callbacks);
}

QCoro::Task<void> CalendarViewModel::saveAbsenceForSlot(Therapist therapist, DateTimeRange range, QString reason) {
    if (!context() || !therapist.id || !canCreateAbsenceFor(*therapist.id)) co_return;
    if (!m_deps.actions.children || !m_deps.actions.office) co_return;
    const bool requestOnly = absenceIsRequestOnly();
    OwnerGuard<CalendarViewModel> self(this);
    const WorkingTimeChange store = [self, therapist, range, reason, requestOnly] {
        return storeAbsence(self, therapist, range, reason, requestOnly);
    };
    // A request changes no working time until it is approved.
    if (requestOnly) {
        co_await store();
        co_return;
    }
    std::vector<AppointmentWithDetails> conflicts;
    if (m_deps.actions.reassignment)
        conflicts = co_await m_deps.actions.reassignment->conflictsForAbsence(*therapist.id, range);
    if (!self || isDisposed() || !contextMounted()) co_return;
    if (m_deps.actions.conflicts)
        co_await m_deps.actions.conflicts->resolve(context(), std::move(conflicts), therapist, store);
    else if (conflicts.empty())
        co_await store();
}

QCoro::Task<bool> CalendarViewModel::storeAbsence(OwnerGuard<CalendarViewModel> self, Therapist therapist,
                                                  DateTimeRange range, QString reason, bool requestOnly) {
    if (!self || self->isDisposed() || !therapist.id) co_return false;
    UniversalOneToManyService* children = self->m_deps.actions.children;
    OfficeService* office = self->m_deps.actions.office;
    if (!children || !office) co_return false;
    const qint64 officeId = co_await office->getOfficeId();
    if (!self || self->isDisposed()) co_return false;
    TherapistAbsence absence;
    absence.therapistId = *therapist.id;
    absence.officeId = officeId;
    absence.createdAt = Clock::now();
    absence.startDate = range.start;
    absence.endDate = range.end;
    absence.reason = reason.isEmpty() ? u"Sonstiges"_qs : reason;
    if (requestOnly) absence.status = TherapistAbsence::kRequested.toString();
    const std::optional<TherapistAbsence> stored = co_await children->add(absence);
    if (!self || self->isDisposed() || !self->contextMounted()) co_return stored.has_value();
    if (!stored)
        self->toast().logError(self->context(), u"Abwesenheit konnte nicht erstellt werden."_qs);
    else
        self->toast().logInfo(self->context(), requestOnly
                                                   ? u"Abwesenheit beantragt — Admin oder Empfang übernimmt den Antrag."_qs
                                                   : u"Abwesenheit erstellt."_qs);
    co_return stored.has_value();
}

// ---- Day notes

QString CalendarViewModel::dayNoteDialogTitle(const QDate& day) {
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
    if (!self || isDisposed() || !result) co_return;
    co_await saveDayNote(day, result->toMap().value(u"note"_qs).toString());
}

QCoro::Task<void> CalendarViewModel::saveDayNote(QDate day, QString text) {
    const QString note = text.trimmed();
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
    auto show = [self](auto fn) {
        if (self && !self->isDisposed() && self->contextMounted()) fn(self->toast(), self->context());
    };
    try {
        const Timestamp now = Clock::now();
        if (!note.isEmpty() && hasExisting) {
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
    const auto& inView = state().selectedTherapists.empty() ? state().therapists : state().selectedTherapists;
    QSet<qint64> ids;
    for (const Therapist& t : inView)
        if (t.id) ids.insert(*t.id);
    std::vector<TherapistWithDetails> therapists;
    for (const TherapistWithDetails& d : m_therapistsWithDetails)
        if (d.therapist.id && ids.contains(*d.therapist.id)) therapists.push_back(d);
    std::stable_sort(therapists.begin(), therapists.end(), [](const TherapistWithDetails& a, const TherapistWithDetails& b) {
        return a.therapist.id.value_or(0) < b.therapist.id.value_or(0);
    });
    std::vector<AppointmentWithDetails> appointments;
    for (const auto& e : m_store.eventsOnDay(day, false))
        if (e.payload && e.payload->therapist.id && ids.contains(*e.payload->therapist.id))
            appointments.push_back(*e.payload);
    OwnerGuard<CalendarViewModel> self(this);
    DayPlanPdfService* service = m_deps.actions.dayPlan;
    std::optional<QString> failure;
    try {
        const bool ok = service && co_await service->printDayPlan(std::move(appointments), day, std::move(therapists));
        if (!ok) failure = u"Tagesplan konnte nicht erstellt werden."_qs;
    } catch (...) {
        debugLog(u"❌ Day plan print failed: "_qs + failureCode(std::current_exception()));
        failure = u"Drucken des Tagesplans fehlgeschlagen."_qs;
    }
    if (!self) co_return;
    m_printingDayPlan = false;
    if (failure && !isDisposed() && contextMounted()) toast().logError(context(), *failure);
}

QCoro::Task<void> CalendarViewModel::printQuickViewAppointments() {
    if (!m_quickViewAppointment || !m_quickViewPrescription || m_printingQuickView) co_return;
    m_printingQuickView = true;
    notifyStateChanged();
    const AppointmentWithDetails& shown = *m_quickViewAppointment;
    const PrescriptionWithDetails prescription = *m_quickViewPrescription;
    std::vector<AppointmentWithDetails> active, canceled;
    for (const Appointment& a : prescription.appointments) {
        if (a.deleted) continue;
        AppointmentWithDetails d{.appointment = a, .patient = shown.patient, .treatments = shown.treatments};
        d.therapist = therapistById(a.therapistId).value_or(shown.therapist);
        (a.wasCanceled() ? canceled : active).push_back(std::move(d));
    }
    PatientWithDetails patient;
    patient.patient = shown.patient;
    OwnerGuard<CalendarViewModel> self(this);
    PrescriptionAppointmentsPdfService* service = m_deps.actions.prescriptionList;
    std::optional<bool> ok;
    try {
        if (service)
            ok = co_await service->printAppointments(std::move(canceled), prescription.prescription.numberOfAppointments.value_or(0),
                                                     std::move(patient), std::move(active), prescription);
        else
            ok = false;
    } catch (...) {
        debugLog(u"❌ Appointment list print failed: "_qs + failureCode(std::current_exception()));
    }
    if (!self) co_return;
    if (!isDisposed() && contextMounted()) {
        if (!ok)
            toast().logError(context(), u"Drucken der Termine fehlgeschlagen."_qs);
        else if (*ok)
            toast().logInfo(context(), u"Terminübersicht abgelegt unter den Dokumenten des Patienten."_qs);
        else
            toast().logError(context(), u"Terminübersicht konnte nicht erstellt werden."_qs);
    }
    m_printingQuickView = false;
    notifyStateChanged();
}

// ---- Hand-offs

QString CalendarViewModel::otherTherapistQuestion(const Therapist& therapist) {
    return u"Du bist als anderer Therapeut eingeloggt. Möchtest du trotzdem einen Termin für "_qs +
           therapist.formattedName() + u" anlegen?"_qs;
}

QCoro::Task<void> CalendarViewModel::openPatientSelectionForSlot(Timestamp start, Therapist therapist, int lengthMinutes) {
    if (blockIfNoTimeChangeRight() || !context()) co_return;
    if (m_deps.actions.tracking) m_deps.actions.tracking->setPendingAppointmentSource(u"calendar_slot"_qs);
    const RouteValue route = routeTo(PatientSelectionRouteArgs{.preSelectedDateTime = start.toLocal().toQDateTime(),
                                                               .preSelectedTherapistId = therapist.id,
                                                               .preSelectedDurationMinutes = lengthMinutes});
    if (!m_isTherapistAccess || therapist.id == m_activeTherapistId) {
        navigateTo(route);
        co_return;
    }
    OwnerGuard<CalendarViewModel> self(this);
    const DialogResult result = co_await dialogs().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/calendar/dialogs/OtherTherapistDialog.qml"_qs,
        {{u"message"_qs, otherTherapistQuestion(therapist)}});
    if (!self || isDisposed() || !result || !result->toBool()) co_return;
    navigateTo(route);
}

QCoro::Task<void> CalendarViewModel::openAppointment(AppointmentWithDetails appointment) {
    if (!context()) co_return;
    if (appointment.appointment.blocker) {
        co_await openBlockerDialog(std::move(appointment));
        co_return;
    }
    navigateTo(routeTo(AppointmentDetailRouteArgs{.appointment = std::move(appointment)}));
}

// ---- QML forms

void CalendarViewModel::cycleAppointmentStatus(qint64 appointmentId) {
    if (auto a = storedAppointment(appointmentId)) cycleAppointmentStatus(std::move(*a));
}
void CalendarViewModel::changeAppointmentStatus(qint64 appointmentId) {
    if (auto a = storedAppointment(appointmentId)) changeAppointmentStatus(std::move(*a), std::nullopt, std::nullopt);
}
void CalendarViewModel::cancelAppointment(qint64 appointmentId) {
    if (auto a = storedAppointment(appointmentId)) cancelAppointment(std::move(*a));
}
void CalendarViewModel::markAllAppointmentsCompletedForDay(const QDateTime& day) {
    markAllAppointmentsCompletedForDay(day.date());
}
void CalendarViewModel::rescheduleAppointment(qint64 appointmentId, const QDateTime& newStart, qint64 therapistId) {
    auto a = storedAppointment(appointmentId);
    auto t = therapistById(therapistId);
    if (a && t) rescheduleAppointment(std::move(*a), Timestamp::fromQDateTime(newStart), *t);
}
void CalendarViewModel::resizeAppointment(qint64 appointmentId, const QDateTime& newStart, const QDateTime& newEnd) {
    if (auto a = storedAppointment(appointmentId))
        resizeAppointment(std::move(*a), Timestamp::fromQDateTime(newStart), Timestamp::fromQDateTime(newEnd));
}
void CalendarViewModel::createBlockerForSlot(const QDateTime& start, qint64 therapistId, int durationMinutes) {
    if (auto t = therapistById(therapistId)) createBlockerForSlot(Timestamp::fromQDateTime(start), *t, durationMinutes);
}
void CalendarViewModel::openAbsenceDialogForSlot(const QDateTime& start, const QDateTime& end, qint64 therapistId) {
    if (auto t = therapistById(therapistId))
        openAbsenceDialogForSlot(Timestamp::fromQDateTime(start), Timestamp::fromQDateTime(end), *t);
}
void CalendarViewModel::openDayNoteDialog(const QDateTime& day) { openDayNoteDialog(day.date()); }
void CalendarViewModel::printDayPlan(const QDateTime& day) { printDayPlan(day.date()); }
void CalendarViewModel::openPatientSelectionForSlot(const QDateTime& start, qint64 therapistId, int lengthMinutes) {
    if (auto t = therapistById(therapistId)) openPatientSelectionForSlot(Timestamp::fromQDateTime(start), *t, lengthMinutes);
}
void CalendarViewModel::openAppointment(qint64 appointmentId) {
    if (auto a = storedAppointment(appointmentId)) openAppointment(std::move(*a));
}

// ---- Registry

CalendarViewModel::ActionDependencies CalendarViewModel::registryActionDependencies() {
    ServiceRegistry& r = ServiceRegistry::instance();
    ActionDependencies out;
    if (r.isRegistered<UniversalEntityService>()) out.entities = &r.get<UniversalEntityService>();
    if (r.isRegistered<UniversalOneToManyService>()) out.children = &r.get<UniversalOneToManyService>();
    if (r.isReady<db::AppDatabase>()) {
        out.appointmentDao = &r.get<db::AppDatabase>().appointmentDao();
        out.dayNoteDao = &r.get<db::AppDatabase>().calendarDayNoteDao();
    }
    if (r.isRegistered<OfficeService>()) out.office = &r.get<OfficeService>();
    if (r.isRegistered<PermissionService>()) out.permissions = &r.get<PermissionService>();
    if (r.isRegistered<TrackingService>()) out.tracking = &r.get<TrackingService>();
    if (r.isRegistered<DayPlanPdfService>()) out.dayPlan = &r.get<DayPlanPdfService>();
    if (r.isRegistered<PrescriptionAppointmentsPdfService>()) out.prescriptionList = &r.get<PrescriptionAppointmentsPdfService>();
    if (r.isRegistered<TherapistReassignmentService>()) out.reassignment = &r.get<TherapistReassignmentService>();
    if (r.isRegistered<AppointmentConflictsFlow>()) out.conflicts = &r.get<AppointmentConflictsFlow>();
    if (r.isRegistered<PrescriptionService>()) out.prescriptions = &r.get<PrescriptionService>();
    return out;
}

}  // namespace halvex
