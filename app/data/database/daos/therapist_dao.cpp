/*
 * Maps therapist records to the therapist table and back for the generic entity operations. The
 * constructor hands the mapping to the base class, which applies the live filter and calls the two
 * conversion functions. Names and contact details are written as they stand in the record. The
 * table mixes camel case and underscore column names, so a name cannot be derived from its field
 * by one rule.
 */
#include "data/database/daos/therapist_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

// Needs no instance, so tests can convert a record to a row and compare it with the schema without
// going through a query.
TableMapping<Therapist> TherapistDao::tableMapping() {
    return {
        .table = u"therapist"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .toRow =
            [](const Therapist& t, LocalRowWriter& w) {
                // Keep these calls in the column order of the schema: the schema test compares
                // names position by position, so a new column belongs at the same place here as in
                // the table.
                w.set(u"id", t.id)
                    .set(u"firstName", t.firstName)
                    .set(u"lastName", t.lastName)
                    .set(u"color", t.color)
                    .set(u"imageUrl", t.imageUrl)
                    .set(u"phoneNumber", t.phoneNumber)
                    .set(u"email", t.email)
                    .set(u"vacationDays", t.vacationDays)
                    .set(u"unlockPinHash", t.unlockPinHash)
                    .set(u"unlockPinSalt", t.unlockPinSalt)
                    .set(u"unlockPinUpdatedAt", t.unlockPinUpdatedAt)
                    .set(u"officeId", t.officeId)
                    .set(u"created_at", t.createdAt)
                    .set(u"roles", t.roles)
                    .set(u"service_block_ids", t.serviceBlockIds)
                    .set(u"scheduling_mode", t.schedulingMode)
                    .set(u"gender", t.gender)
                    .set(u"calendar_feed_token", t.calendarFeedToken)
                    .set(u"rotation_weeks", t.rotationWeeks)
                    .set(u"rotation_anchor_date", t.rotationAnchorDate)
                    .set(u"active", t.active)
                    .set(u"deleted", t.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"therapist");
                // Roles and service block ids stay single text values here; a list such as 3,12 is
                // loaded unsplit. Optional fields keep a missing value apart from an empty text or
                // 0, so vacationDays can be unknown rather than none.
                return Therapist{
                    .id = r.optInteger(u"id"),
                    .firstName = r.text(u"firstName"),
                    .lastName = r.text(u"lastName"),
                    .color = r.integer(u"color"),
                    .imageUrl = r.optText(u"imageUrl"),
                    .phoneNumber = r.optText(u"phoneNumber"),
                    .email = r.optText(u"email"),
                    .vacationDays = r.optInteger(u"vacationDays"),
                    .unlockPinHash = r.optText(u"unlockPinHash"),
                    .unlockPinSalt = r.optText(u"unlockPinSalt"),
                    .unlockPinUpdatedAt = r.optDateTime(u"unlockPinUpdatedAt"),
                    .officeId = r.integer(u"officeId"),
                    .createdAt = r.optDateTime(u"created_at"),
                    .roles = r.optText(u"roles"),
                    .serviceBlockIds = r.optText(u"service_block_ids"),
                    .schedulingMode = r.optText(u"scheduling_mode"),
                    .gender = r.optText(u"gender"),
                    .calendarFeedToken = r.optText(u"calendar_feed_token"),
                    .rotationWeeks = r.optInteger(u"rotation_weeks"),
                    .rotationAnchorDate = r.optDateTime(u"rotation_anchor_date"),
                    .active = r.boolean(u"active"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

// The static mapping is evaluated before the base class is constructed, so it must not rely on
// members of this object.
TherapistDao::TherapistDao(std::shared_ptr<DatabaseCore> core) : BaseEntityDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<Therapist>;
}  // namespace halvex::db
