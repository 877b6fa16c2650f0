/*
 * Books one appointment for a patient straight from a calendar slot and prepares the question that
 * may come before it. The services and callbacks travel in one dependency struct, passed by value
 * so that each coroutine keeps its own copy across its waits. A booking runs in a fixed order:
 * right, therapist and length, double booking, revenue, insert, treatment links, closing the
 * picking screens, mail, toast. Every stop before the screens close returns false and leaves them
 * open. From then on nothing undoes the appointment, and a failed mail changes just the toasts.
 * The asking view may vanish during any wait, so it is checked again before use, and the root
 * navigator's view takes over for the final messages.
 */
#include "ui/office/screens/patients/detail/patientselection/direct_slot_appointment.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/billing/small_business_service.h"
#include "data/database/app_database.h"
#include "data/database/daos/appointment_dao.h"
#include "data/di/service_registry.h"
#include "data/entities/db/treatment_links.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/appointmentfinder/appointment_rules.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"
#include "data/services/office/messaging_switch.h"
#include "data/services/office/office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/detail/patientselection/held_mail.h"
#include "ui/shared/main/app_values.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/views/standard_dialogs.h"

#include <algorithm>

namespace halvex {

namespace {

// Lengths are counted in microseconds, the unit of Timestamp::addMicros: 60'000'000 is one minute,
// so a 30-minute slot is 1'800'000'000. The 64-bit type is needed, as that already comes close to
// the limit of a 32-bit int.
constexpr qint64 kMinute = 60'000'000;
constexpr qint64 kDay = 24 * 60 * kMinute;

// Goes to the permission service as the name of the action and also opens the refusal text used
// when that service is absent.
const QString kCreateAction = u"Termine erstellen"_qs;

QString dateText(const Timestamp& t) { return t.toLocal().toQDateTime().toString(u"dd.MM.yyyy"_qs); }

// The QPointer turns null when the object is destroyed, so the mounted check never gets a dangling
// pointer. The answer holds until the next co_await; ask again after each one.
bool shown(const QPointer<QObject>& context) { return context && isContextMounted(context.data()); }

// Taken before a coroutine's first wait: it tells through the process-wide service once a registry reset
// has ended the one given.
ToastRef toastOf(const SlotBookingDependencies& deps) { return ToastRef(deps.toast); }

// Asked anew at each use instead of being kept, because the navigator can change or go during a
// wait. May be null.
QObject* rootOf(const SlotBookingDependencies& deps) { return deps.rootContext ? deps.rootContext() : nullptr; }

// What a debug line may say about a failure: its kind and codes, never its message.
QString failureCode(const std::exception_ptr& error) {
    // Rethrowing is how the type behind an exception_ptr is found. A null pointer throws nothing
    // and ends at the last line, as does a type not derived from std::exception.
    try {
        if (error) std::rethrow_exception(error);
    } catch (const BackendException& e) {
        return u"status "_qs + QString::number(e.status) + (e.code ? u" code "_qs + *e.code : QString());
    } catch (const std::exception&) {
        return u"local failure"_qs;
    } catch (...) {
    }
    return u"unknown failure"_qs;
}

// Gives the shape of a payload for the log without its values: {"ok": false, "skipped": null}
// becomes "keys [ok, skipped]", and an array just "array".
QString keysOf(const Json& body) {
    if (!body.is_object()) return QString::fromStdString(std::string(body.type_name()));
    QStringList keys;
    for (const auto& [k, v] : body.items()) keys << QString::fromStdString(k);
    return u"keys ["_qs + keys.join(u", "_qs) + u']';
}

qint64 lengthMicros(const Appointment& a) { return a.end.micros() - a.start.micros(); }

}  // namespace

// Services that are not there leave their pointer null, and the booking tests each one where it
// needs it. `dialogs` is not set here, so the question falls back to the shared dialog host.
SlotBookingDependencies SlotBookingDependencies::fromRegistry() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    SlotBookingDependencies d;
    if (registry.isReady<UniversalEntityService>()) {
        d.entities = &registry.get<UniversalEntityService>();
        // Without the entity service the stream keeps its default, which has ended; the therapist
        // lookup then finds nobody and the booking goes on.
        d.therapists = d.entities->observe<Therapist>();
    }
    if (registry.isReady<UniversalAssociationService>()) d.links = &registry.get<UniversalAssociationService>();
    if (registry.isReady<OfficeService>()) d.office = &registry.get<OfficeService>();
    if (registry.isReady<db::AppDatabase>()) d.appointments = &registry.get<db::AppDatabase>().appointmentDao();
    if (registry.isRegistered<PermissionService>()) d.permissions = &registry.get<PermissionService>();
    if (registry.isRegistered<TrackingService>()) d.tracking = &registry.get<TrackingService>();
    if (registry.isReady<BackendClient>()) d.backend = &registry.get<BackendClient>();
    if (registry.isReady<ToastService>()) d.toast = &registry.get<ToastService>();
    // Looks the services up when called instead of capturing them, since the registry may have
    // been reset after this struct was built. A missing service is thrown; the booking catches
    // that and goes on without a revenue warning.
    d.smallBusinessUsage = []() -> QCoro::Task<SmallBusinessUsage> {
        ServiceRegistry& r = ServiceRegistry::instance();
        if (!r.isReady<AppointmentService>() || !r.isReady<UniversalEntityService>() || !r.isReady<db::AppDatabase>())
            throw std::logic_error("Die Dienste für die Umsatzprüfung fehlen.");
        AppointmentService& appointments = r.get<AppointmentService>();
        // `service` lives in this coroutine's frame. Awaiting usageForYear() here, rather than
        // handing its task back, keeps the service alive until the result is there.
        SmallBusinessService service(
            [appointments = &appointments]() -> QCoro::Task<std::vector<AppointmentWithDetails>> {
                auto v = co_await appointments->observeAppointmentsWithDetails().first();
                // A stream that ends without a value counts as no appointments.
                co_return v ? std::move(*v) : std::vector<AppointmentWithDetails>{};
            },
            r.get<UniversalEntityService>(), r.get<db::AppDatabase>().invoiceItemDao());
        co_return co_await service.usageForYear();
    };
    d.currentProfile = []() -> std::optional<UserProfile> {
        ServiceRegistry& r = ServiceRegistry::instance();
        if (!r.isRegistered<AppLockService>()) return std::nullopt;
        const AppLockState s = r.get<AppLockService>().currentState();
        const UserProfile* p = s.currentUserProfile();
        // The profile is copied out because `p` was obtained from the local state `s`, which ends
        // with this call.
        return p ? std::optional<UserProfile>(*p) : std::nullopt;
    };
    d.rootContext = []() -> QObject* {
        AppRouter* router = AppRouter::shared();
        return router ? static_cast<QObject*>(router->navigator()) : nullptr;
    };
    d.messagingEnabled = [] { return MessagingSwitch::enabled(); };
    d.closePickers = [](QObject* caller) {
        AppRouter* r = routerFor(caller);
        // front() on an empty list would be undefined, so a router without entries is left alone.
        if (!r || r->entries().empty()) return;
        r->navigate(r->entries().front().route);
    };
    d.openHeldMail = [](QObject* context, qint64 patientId, QString name) {
        openHeldMailForPatient(context, patientId, name);
    };
    return d;
}

// ---- The question

QString activePrescriptionSummary(const PrescriptionWithDetails& p) {
    if (p.prescription.isOrphan()) return u"Termine ohne Rezept."_qs;
    QString text = label(p.prescription.appointmentType()) + u"-Rezept"_qs;
    if (p.prescription.date) text += u" vom "_qs + dateText(*p.prescription.date);
    const qint64 total = p.prescription.numberOfAppointments.value_or(0);
    if (total < 1) return text + u'.';
    // Counts the appointment about to be created: with 3 planned and 6 prescribed the text ends
    // "Termin 4 von 6". Without a prescribed number, or with 0, the count is left out.
    return text + u" — Termin "_qs + QString::number(p.allPlannedAppointments().size() + 1) + u" von "_qs +
           QString::number(total) + u'.';
}

namespace {

// Runs on after the question has been answered, so everything it needs comes by value, including
// the toast reference. A missing entity service, a thrown error and a false result all lead to the
// same toast; without a stored profile there is nothing to save and it ends silently.
QCoro::Task<void> stopAskingForCurrentUser(std::optional<UserProfile> profile, SlotBookingDependencies deps,
                                           ToastRef toasts) {
    if (!profile || profile->id <= 0) co_return;
    bool ok = false;
    if (deps.entities) {
        try {
            ok = co_await deps.entities->updateFields<UserProfile>(profile->id, Json{{"confirm_active_prescription", false}});
        } catch (...) {
            ok = false;
        }
    }
    if (!ok)
        toasts->logError(rootOf(deps), u"Der Termin wird erstellt, die Einstellung konnte aber nicht gespeichert werden."_qs);
}

}  // namespace

QCoro::Task<bool> confirmActivePrescriptionForSlot(QPointer<QObject> context, PrescriptionWithDetails prescription,
                                                   QDateTime start, SlotBookingDependencies deps) {
    const ToastRef toasts = toastOf(deps);
    // The stored setting is looked at before the view: a user who switched the question off gets
    // true even if the view is gone. Without a profile the question is asked.
    const std::optional<UserProfile> profile = deps.currentProfile ? deps.currentProfile() : std::nullopt;
    if (profile && profile->confirmActivePrescription == false) co_return true;
    if (!shown(context)) co_return false;

    const QString message = start.toString(u"dd.MM.yyyy"_qs) + u" um "_qs + start.toString(u"HH"_qs) +
                            u" Uhr.\n\nDer Termin wird dem aktiven Rezept hinzugefügt: "_qs +
                            activePrescriptionSummary(prescription);
    bool stopAsking = false;
    DialogAlertArgs args{.title = u"Dem aktiven Rezept hinzufügen?"_qs,
                         .message = message,
                         .maximumWidth = 380,
                         .confirmLabel = u"Termin erstellen"_qs,
                         .cancelLabel = u"Abbrechen"_qs,
                         .extra = DialogExtraAction{.label = u"In Zukunft direkt hinzufügen"_qs,
                                                    .action = [&stopAsking] { stopAsking = true; }}};
    // The flag lives in this frame, which outlives the dialog.
    const std::optional<bool> answer =
        co_await showDialogAlert(std::move(args), {}, deps.dialogs ? *deps.dialogs : DialogHost::shared());
    // The extra button counts as a yes, whatever the dialog itself returned. The setting is saved
    // without waiting: a QCoro task starts at once and runs on after `t` is dropped, so a slow or
    // failed save does not hold up the booking.
    if (stopAsking) {
        auto t = stopAskingForCurrentUser(profile, deps, toasts);
        co_return true;
    }
    // A dialog closed without an answer counts as no.
    co_return answer.value_or(false);
}

// ---- The toast

QString appointmentCreatedLine(const PrescriptionWithDetails& p) {
    if (p.prescription.isOrphan()) return u"Termin wurde erstellt (Termine ohne Rezept)."_qs;
    if (p.prescription.date)
        return u"Termin wurde für das Rezept vom "_qs + dateText(*p.prescription.date) + u" erstellt."_qs;
    return u"Termin wurde für das Rezept erstellt."_qs;
}

QString appointmentCreatedToastMessage(bool mailPrepared, const PrescriptionWithDetails& prescription,
                                       const std::optional<QString>& smallBusinessWarning) {
    // The created line comes first and is always there. With a warning and a prepared mail the
    // toast has three lines, with neither just one.
    QStringList lines{appointmentCreatedLine(prescription)};
    if (smallBusinessWarning) lines << *smallBusinessWarning;
    if (mailPrepared) lines << u"E-Mail an den Patienten liegt unter Nachrichten › Freigabe bereit."_qs;
    return lines.join(u'\n');
}

// ---- The mail

QCoro::Task<bool> prepareNewAppointmentsMail(qint64 patientId, SlotBookingDependencies deps, ToastRef toasts) {
    Json body;
    std::exception_ptr error;
    // A missing backend is thrown inside the block so that it takes the same path as a failed
    // call: a log line, a toast and false.
    try {
        if (!deps.backend) throw std::logic_error("no backend client");
        body = co_await invokeFunction(*deps.backend, u"send_new_appointments_email"_qs,
                                       Json{{"patient_id", patientId}, {"hold", true}});
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ send_new_appointments_email failed: "_qs + failureCode(error));
        toasts->logError(rootOf(deps), u"Termin erstellt, aber die E-Mail konnte nicht vorbereitet werden."_qs);
        co_return false;
    }
    // The types are checked before reading, because get<bool>() throws on a value that is not a
    // boolean. {"ok": true} means a mail is held; {"ok": true, "skipped": "x"} is a success
    // without a mail and returns false with no toast; {"ok": false} ends in the log line below.
    if (body.is_object() && body.contains("ok") && body["ok"].is_boolean() && body["ok"].get<bool>()) {
        const bool held = !body.contains("skipped") || body["skipped"].is_null();
        if (held) AppValues::instance().setHeldMailTriggeredByUser(true);
        co_return held;
    }
    debugLog(u"⚠️ send_new_appointments_email returned unexpected payload: "_qs + keysOf(body));
    co_return false;
}

// ---- The booking

QCoro::Task<bool> createAppointmentForSlot(QPointer<QObject> context, std::optional<int> durationMinutes,
                                           PrescriptionWithDetails prescription, PatientWithDetails patient,
                                           std::optional<qint64> wishedTherapistId, QDateTime startTime,
                                           SlotBookingDependencies deps) {
    const ToastRef toasts = toastOf(deps);
    // The id is needed for the double-booking query, the insert and the mail, so a patient not yet
    // stored ends here.
    if (!patient.patient.id) co_return false;
    const qint64 patientId = *patient.patient.id;

    // An empty result is the permission and a text is the refusal. Without the permission service
    // the refusal is filled in, so nothing is booked by an unchecked role.
    const std::optional<QString> block =
        deps.permissions ? deps.permissions->appointmentTimeChangeBlock(kCreateAction)
                         : std::optional<QString>(kCreateAction + u" — dafür fehlt dieser Rolle das Recht."_qs);
    if (block) {
        toasts->logBlocked(context.data(), *block);
        co_return false;
    }

    // Chooses the therapist in this order: the wished one, the one of the first planned
    // appointment, the patient's own if active. The length follows the first planned appointment,
    // else 60 minutes. With therapist 7 wished and a first appointment of 30 minutes, 7 gets 30
    // minutes. `first` points into `planned`, which must stay unchanged while it is used.
    const std::vector<Appointment> planned = prescription.allPlannedAppointments();
    const Appointment* first = planned.empty() ? nullptr : &planned.front();
    std::optional<qint64> therapistId;
    qint64 duration = 60 * kMinute;
    if (wishedTherapistId) {
        therapistId = wishedTherapistId;
        if (first) duration = lengthMicros(*first);
    } else if (first) {
        therapistId = first->therapistId;
        duration = lengthMicros(*first);
    } else if (patient.therapist && patient.therapist->id && patient.therapist->active) {
        therapistId = patient.therapist->id;
    } else {
        if (shown(context)) toasts->logErrorUnreported(context.data(), u"Kein aktiver Therapeut für diesen Patienten gefunden."_qs);
        co_return false;
    }
    // A length given by the caller beats the derived one; zero and negative values are ignored, so
    // the slot cannot end before it starts.
    if (durationMinutes && *durationMinutes > 0) duration = qint64(*durationMinutes) * kMinute;
    const Timestamp start = Timestamp::fromQDateTime(startTime);
    const Timestamp end = start.addMicros(duration);

    // Loads a day on either side of the slot: for 10:00 to 10:30 the range runs from 10:00 the day
    // before to 10:30 the day after. patientDoubleBooking then decides which of these appointments
    // clashes.
    if (deps.appointments) {
        const std::vector<Appointment> around =
            co_await deps.appointments->getAppointmentsForPatientWithinRange(patientId, start.addMicros(-kDay), end.addMicros(kDay));
        if (const auto other = patientDoubleBooking(around, end, patientId, start)) {
            if (shown(context)) {
                const QString time = other->start.toLocal().toQDateTime().toString(u"HH:mm"_qs);
                // The log gets a text of its own so that the patient's first name appears just on
                // screen.
                toasts->logBlockedWithLogText(context.data(), patient.patient.firstName + u" hat um "_qs + time +
                                                                 u" bereits einen Termin."_qs,
                                             u"Doppelbuchung des Patienten um "_qs + time);
            }
            co_return false;
        }
    }

    // Needed just for appointments without a prescription. It is read before the insert, and the
    // new appointment's price is handed over separately further down. A failure costs the warning,
    // not the booking.
    std::optional<SmallBusinessUsage> usage;
    if (prescription.prescription.isOrphan() && deps.smallBusinessUsage) {
        std::exception_ptr error;
        try {
            usage = co_await deps.smallBusinessUsage();
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            debugLog(u"⚠️ Kleinunternehmer-Prüfung fehlgeschlagen: "_qs + failureMessage(error));
            usage.reset();
        }
    }

    std::optional<qint64> officeId;
    // A failed lookup does not stop the booking; the office id is then stored as 0.
    try {
        if (deps.office) officeId = co_await deps.office->getOfficeId();
    } catch (...) {
        officeId.reset();
    }
    // The therapist's record serves just to derive the type below. By now `therapistId` is set on
    // every path, so an unset id cannot match an entry here.
    std::optional<Therapist> therapist;
    {
        const auto list = co_await deps.therapists.first();
        if (list)
            for (const Therapist& t : *list)
                if (t.id == therapistId && !t.deleted) therapist = t;
    }

    // The prescription's therapy type wins, then the therapist's roles; with neither it stays
    // physiotherapie.
    AppointmentType type = AppointmentType::physiotherapie;
    if (prescription.prescription.therapyType)
        type = appointmentTypeFromValue(prescription.prescription.therapyType);
    else if (therapist)
        type = appointmentTypeFromTherapistRoles(therapist->roleList());

    Appointment appointment;
    appointment.patientId = patientId;
    appointment.therapistId = therapistId.value_or(0);
    appointment.officeId = officeId.value_or(0);
    appointment.start = start;
    appointment.end = end;
    appointment.prescriptionId = prescription.prescription.id;
    appointment.status = u"planned"_qs;
    appointment.type = value(type);
    appointment.nonBillable = false;
    appointment.homeVisit = false;
    appointment.blocker = false;
    appointment.deleted = false;

    std::optional<Appointment> created;
    if (deps.entities) created = co_await deps.entities->add(appointment, true);
    // The links and a possible withdrawal need the new id, so a result without one counts as a
    // failed insert.
    if (!created || !created->id) {
        // Told also when the picking screens went meanwhile: then in the shell.
        toasts->logError(shown(context) ? context.data() : rootOf(deps),
                         u"Termin konnte nicht angelegt werden — der Zeitraum ist möglicherweise bereits belegt."_qs);
        co_return false;
    }
    if (deps.tracking) deps.tracking->trackAppointmentCreated(1);

    // One pair for each treatment: appointment 50 with treatments 3 and 4 gives (50, 3) and (50,
    // 4). Treatments without an id are skipped, and with no pairs the link service is not needed.
    std::vector<IdPair> pairs;
    for (const Treatment& t : prescription.treatments)
        if (t.id) pairs.push_back(IdPair{.firstId = *created->id, .secondId = *t.id});
    if (!pairs.empty()) {
        // The error is carried out of the handler because C++ forbids co_await inside a catch
        // block, and the withdrawal below has to wait for the delete.
        std::exception_ptr error;
        try {
            if (!deps.links) throw std::logic_error("no link service");
            co_await deps.links->addAssociations<AppointmentTreatment, Appointment, Treatment>(std::move(pairs));
        } catch (...) {
            error = std::current_exception();
        }
        if (error) {
            // Without its treatments the appointment would bill nothing and block a retry as a double booking.
            debugLog(u"❌ Treatment links of appointment "_qs + QString::number(*created->id) +
                     u" failed: "_qs + failureCode(error));
            bool removed = false;
            if (deps.entities) removed = co_await deps.entities->delete_<Appointment>(*created->id);
            if (!removed) debugLog(u"❌ Appointment "_qs + QString::number(*created->id) + u" could not be withdrawn"_qs);
            toasts->logError(shown(context) ? context.data() : rootOf(deps),
                            u"Die Behandlungen des Termins konnten nicht gespeichert werden — der Termin wurde nicht angelegt."_qs);
            co_return false;
        }
    }

    // Not earlier: the failures above are told on the picking screens while these are still open.
    // Afterwards `context` may be gone, so the remaining messages go to the root view.
    if (shown(context) && deps.closePickers) deps.closePickers(context.data());

    bool mailPrepared = false;
    // Without a callback, messaging counts as switched on. An address of blanks counts as none,
    // and then the backend is not asked.
    const bool messaging = deps.messagingEnabled ? deps.messagingEnabled() : true;
    if (messaging && !patient.patient.email.value_or(QString()).trimmed().isEmpty())
        mailPrepared = co_await prepareNewAppointmentsMail(patientId, deps, toasts);

    std::optional<QString> warning;
    // The usage covers the current year, so a slot in another year must not be set against it: a
    // January slot booked in December gets no warning. Both years are taken in local time.
    if (usage && start.toLocal().date().year() == Clock::now().toLocal().date().year()) {
        // The insurance type on the prescription beats the patient's own, as it decides the unit
        // prices summed below. Treatments of 2500 and 1800 cents give 4300.
        const std::optional<QString> insurance =
            prescription.prescription.insuredType ? prescription.prescription.insuredType : patient.patient.insuranceType;
        qint64 cents = 0;
        for (const Treatment& t : prescription.treatments) cents += treatmentUnitPriceCents(t, insurance);
        warning = smallBusinessWarningMessage(cents, *usage);
    }

    // Fetched after the last wait, so the pointer is fresh for the toast calls that follow.
    QObject* root = rootOf(deps);
    const QString text = appointmentCreatedToastMessage(mailPrepared, prescription, warning);
    // A prepared mail decides the kind of toast even when there is a warning, because it needs the
    // button; the warning then still stands in the text.
    if (mailPrepared) {
        const auto open = deps.openHeldMail;
        const QString name = patient.patient.formattedName();
        // The button may be pressed long after this coroutine has ended, so the action owns copies
        // and watches the root view through a QPointer instead of keeping the raw pointer.
        const QPointer<QObject> rootGuard(root);
        toasts->logInfoWithAction(root, text, u"Zur E-Mail"_qs, [open, rootGuard, patientId, name] {
            if (open && rootGuard && isContextMounted(rootGuard.data())) open(rootGuard.data(), patientId, name);
        });
    } else if (warning) {
        toasts->logWarning(root, text);
    } else {
        toasts->logInfo(root, text);
    }
    co_return true;
}

}  // namespace halvex
