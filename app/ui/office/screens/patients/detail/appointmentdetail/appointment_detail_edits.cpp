// The appointment detail's field edits: note, type, room, treatments and home visit.
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_view_model.h"

#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/entities/db/treatment_links.h"
#include "data/services/appointmentfinder/appointment_rules.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_support.h"

namespace halvex {

using namespace appointment_detail;

QCoro::Task<void> AppointmentDetailViewModel::updateNote(std::optional<QString> text) {
    // The reporter is created before the first suspension, so the messages after the write do not
    // have to reach through the view model for the toast or the context.
    const Reporter out{&toast(), context()};
    // A copy, not a reference: the state can be replaced by a feed while the write is suspended.
    const Appointment current = state().currentAppointment();
    if (!current.id) co_return;
    const UpdateResult written = co_await writeFields(*current.id, Json{{"note", textOrNull(trimmedOrNone(text))}});
    // Asked before the result is judged, so that a true answer ends the edit without the general
    // error message as well. The other field edits keep the same order.
    if (out.goneElsewhere(written)) co_return;
    if (written == UpdateResult::Updated)
        out.info(u"Notiz erfolgreich gespeichert."_qs);
    else
        out.error(u"Fehler beim Speichern der Notiz."_qs);
}

QCoro::Task<void> AppointmentDetailViewModel::updateType(AppointmentType type) {
    const Reporter out{&toast(), context()};
    const Appointment current = state().currentAppointment();
    const QString stored = enumEntry(type).stored.toString();
    // The comparison uses the stored text form, the same value that would be written. Choosing the
    // current type again therefore writes nothing and shows no message.
    if (current.type == stored || !current.id) co_return;
    const UpdateResult written = co_await writeFields(*current.id, Json{{"type", stored.toStdString()}});
    if (out.goneElsewhere(written)) co_return;
    if (written == UpdateResult::Updated)
        out.info(u"Termintyp geändert: "_qs + label(type));
    else
        out.error(u"Fehler beim Speichern des Termintyps."_qs);
}

QCoro::Task<std::map<qint64, QString>> AppointmentDetailViewModel::occupiedRoomHints() {
    const Appointment current = state().currentAppointment();
    if (!m_deps.entities) co_return {};
    // Everything needed later is copied into locals before the first co_await. After that the
    // coroutine no longer touches the view model, and updateRoom checks on its return whether the
    // owner still exists.
    UniversalEntityService* entities = m_deps.entities;
    const std::vector<Appointment> appointments = co_await entities->getAll<Appointment>();
    const std::vector<Therapist> all = co_await entities->getAll<Therapist>();
    std::map<qint64, QString> names;
    // Maps therapist ids to display names. The outer trim removes the space that remains when the
    // first or last name is empty.
    for (const Therapist& t : all)
        if (t.id) names[*t.id] = (t.firstName + u' ' + t.lastName).trimmed();
    co_return occupiedRoomHintsFor(appointments, current.id, current.end, current.start, names);
}

QCoro::Task<void> AppointmentDetailViewModel::updateRoom(std::optional<qint64> roomId) {
    const Reporter out{&toast(), context()};
    const Appointment current = state().currentAppointment();
    if (current.roomId == roomId || !current.id) co_return;
    // Only assigning a room needs the check for an overlap; clearing it with an empty roomId goes
    // straight to the write.
    if (roomId) {
        const OwnerGuard alive(this, m_alive);
        const std::map<qint64, QString> hints = co_await occupiedRoomHints();
        // The map is keyed by room id, so an entry for the wanted room means it is taken, and its
        // text goes into the message. Nothing is written in that case.
        if (const auto it = hints.find(*roomId); it != hints.end()) {
            out.blocked(u"Dieser Raum ist zu der Zeit schon vergeben ("_qs + it->second + u")."_qs);
            co_return;
        }
        // The lookup suspended, so the view model may have been destroyed in the meantime.
        // writeFields is a member and must not be called then.
        if (!alive) co_return;
    }
    const UpdateResult written = co_await writeFields(*current.id, Json{{"room_id", idOrNull(roomId)}});
    if (out.goneElsewhere(written)) co_return;
    if (written != UpdateResult::Updated)
        out.error(u"Fehler beim Speichern des Raums."_qs);
    else
        out.info(roomId ? u"Raum zugewiesen."_qs : u"Raum-Zuweisung aufgehoben."_qs);
}

// The list is taken by value so that the coroutine owns it across the suspension; it is needed
// again after the sync to update the state.
QCoro::Task<void> AppointmentDetailViewModel::updateAppointmentTreatments(std::vector<Treatment> treatments) {
    const Reporter out{&toast(), context()};
    const std::optional<qint64> id = state().appointment().appointment.id;
    if (!id) co_return;
    std::vector<qint64> ids;
    // Treatments without an id cannot be linked and are left out of the ids to write.
    for (const Treatment& t : treatments)
        if (t.id) ids.push_back(*t.id);
    const OwnerGuard alive(this, m_alive);
    // Stays false both when the links service is absent and when the sync throws, so the two cases
    // share one error message below.
    bool ok = false;
    if (m_deps.links) {
        try {
            // The ids the screen shows at this moment go to the sync next to the wanted ones. Both
            // vectors are moved into the call and must not be used afterwards.
            std::vector<qint64> shown;
            for (const Treatment& t : state().appointment().treatments)
                if (t.id) shown.push_back(*t.id);
            co_await m_deps.links->syncAssociations<AppointmentTreatment, Appointment, Treatment>(*id, std::move(ids),
                                                                                                   std::move(shown));
            ok = true;
        } catch (...) {
            debugLog(u"❌ Treatment links of appointment "_qs + QString::number(*id) + u" not saved"_qs);
        }
    }
    if (!ok) {
        out.error(u"Fehler beim Speichern der Behandlungen."_qs);
        co_return;
    }
    // Only the state update depends on the owner still being there; the success message is shown
    // either way, because the links are already saved. The state is changed only after the sync,
    // so a failure leaves the old treatments on screen.
    if (alive) announce(state().copyWith({.appointment = state().appointment().copyWith({.treatments = treatments})}));
    out.info(u"Behandlungen aktualisiert."_qs);
}

QCoro::Task<void> AppointmentDetailViewModel::updateHomeVisit(bool value) {
    const Reporter out{&toast(), context()};
    const Appointment current = state().currentAppointment();
    if (current.homeVisit == value || !current.id) co_return;
    const OwnerGuard alive(this, m_alive);
    const UpdateResult result = co_await writeFields(*current.id, Json{{"home_visit", value}});
    if (out.goneElsewhere(result)) co_return;
    if (result != UpdateResult::Updated) {
        out.error(u"Fehler beim Speichern."_qs);
        co_return;
    }
    // The new value is published as soon as the write has succeeded, without waiting for the
    // appointment feed to deliver it.
    if (alive) {
        Appointment written = current;
        written.homeVisit = value;
        announce(state().copyWith({.observedAppointment = written}));
    }
    out.info(value ? u"Als Hausbesuch markiert."_qs : u"Hausbesuch-Markierung entfernt."_qs);
}

}  // namespace halvex
