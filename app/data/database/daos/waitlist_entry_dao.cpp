/*
 * Translates waitlist entries to and from rows of waitlist_entries and supplies the filter that
 * separates live rows from deleted ones. The constructor passes this mapping to the generic base,
 * which is instantiated for the type at the end.
 */
#include "data/database/daos/waitlist_entry_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

// "IS NOT TRUE" keeps rows whose deleted is 0 or NULL and drops those with 1; "deleted = 0" would
// lose the NULL rows.
TableMapping<WaitlistEntry> WaitlistEntryDao::tableMapping() {
    return {
        .table = u"waitlist_entries"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .toRow =
            [](const WaitlistEntry& e, LocalRowWriter& w) {
                // Column names here and in fromRow have to agree, since each side spells them out
                // for itself.
                w.set(u"id", e.id)
                    .set(u"created_at", e.createdAt)
                    .set(u"office_id", e.officeId)
                    .set(u"patient_id", e.patientId)
                    .set(u"preferred_therapist_id", e.preferredTherapistId)
                    .set(u"urgency", e.urgency)
                    .set(u"duration_days", e.durationDays)
                    .set(u"appointment_minutes", e.appointmentMinutes)
                    .set(u"note", e.note)
                    .set(u"availability_text", e.availabilityText)
                    .set(u"availability_slots", e.availabilitySlots)
                    .set(u"deleted", e.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"waitlist_entries");
                // The id, the preferred therapist and the appointment minutes are read as
                // optional; the other columns use the plain readers.
                return WaitlistEntry{
                    .id = r.optInteger(u"id"),
                    .createdAt = r.dateTime(u"created_at"),
                    .officeId = r.integer(u"office_id"),
                    .patientId = r.integer(u"patient_id"),
                    .preferredTherapistId = r.optInteger(u"preferred_therapist_id"),
                    .urgency = r.text(u"urgency"),
                    .durationDays = r.integer(u"duration_days"),
                    .appointmentMinutes = r.optInteger(u"appointment_minutes"),
                    .note = r.text(u"note"),
                    .availabilityText = r.text(u"availability_text"),
                    .availabilitySlots = r.text(u"availability_slots"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

// tableMapping() is static, so it can be called here before the object exists.
WaitlistEntryDao::WaitlistEntryDao(std::shared_ptr<DatabaseCore> core)
    : BaseEntityDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<WaitlistEntry>;
}  // namespace halvex::db
