/*
 * Maps PatientReferral objects to rows of the patient_referral table and back, and passes that
 * mapping to the generic operations of the base class. Referrals are deleted by flag, so they stay
 * in the table and can still be read by the unfiltered queries.
 */
#include "data/database/daos/patient_referral_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<PatientReferral> PatientReferralDao::tableMapping() {
    // The filter treats NULL in deleted as not deleted. Without an order, the sequence of a list
    // is up to the database.
    return {
        .table = u"patient_referral"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .toRow =
            [](const PatientReferral& p, LocalRowWriter& w) {
                w.set(u"id", p.id)
                    .set(u"created_at", p.createdAt)
                    .set(u"office_id", p.officeId)
                    .set(u"patient_id", p.patientId)
                    .set(u"name", p.name)
                    .set(u"phone", p.phone)
                    .set(u"email", p.email)
                    .set(u"contacted", p.contacted)
                    .set(u"deleted", p.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"patient_referral");
                // created_at may be NULL here, so a referral without a creation time can still be
                // read. phone and email are optional too, and nothing requires that one of them is
                // present; contacted is a plain flag without an unknown state.
                return PatientReferral{
                    .id = r.optInteger(u"id"),
                    .createdAt = r.optDateTime(u"created_at"),
                    .officeId = r.integer(u"office_id"),
                    .patientId = r.integer(u"patient_id"),
                    .name = r.text(u"name"),
                    .phone = r.optText(u"phone"),
                    .email = r.optText(u"email"),
                    .contacted = r.boolean(u"contacted"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

PatientReferralDao::PatientReferralDao(std::shared_ptr<DatabaseCore> core)
    : BaseEntityDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<PatientReferral>;
}  // namespace halvex::db
