/*
 * Defines the row mappings of the treatment catalogue and of two link tables, which tie treatments
 * to prescriptions and to appointments. The catalogue goes to the entity DAO and the links to the
 * association DAO, which offers deletion by first id and by pair. Data runs through toRow on a
 * write and fromRow on a read; the two name the same columns and have to be changed together.
 */
#include "data/database/daos/treatment_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<Treatment> TreatmentDao::tableMapping() {
    // Setting deleted hides a treatment from filtered reads while its row stays in the table, so
    // links that hold its id still have a row to point at.
    return {
        .table = u"treatment"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .toRow =
            [](const Treatment& t, LocalRowWriter& w) {
                // Column names mix two styles, as in shortName next to therapy_type; they have to
                // match the table, so they cannot be unified here alone.
                w.set(u"id", t.id)
                    .set(u"name", t.name)
                    .set(u"shortName", t.shortName)
                    .set(u"duration", t.duration)
                    .set(u"officeId", t.officeId)
                    .set(u"withoutTherapist", t.withoutTherapist)
                    .set(u"durationPrivate", t.durationPrivate)
                    .set(u"priceCents", t.priceCents)
                    .set(u"bgPriceCents", t.bgPriceCents)
                    .set(u"selfPayPriceCents", t.selfPayPriceCents)
                    .set(u"positionNumber", t.positionNumber)
                    .set(u"initial_consultation", t.initialConsultation)
                    .set(u"therapy_type", t.therapyType.value())
                    .set(u"deleted", t.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"treatment");
                // Optional reads keep NULL apart from a real value: a NULL bgPriceCents comes back
                // empty, not as a price of 0. The text of therapy_type is normalized on its way
                // into therapyType, so a stored "Sporttherapie" reads as "sporttherapie", and
                // saving that record again writes the normalized form.
                return Treatment{
                    .id = r.optInteger(u"id"),
                    .name = r.text(u"name"),
                    .shortName = r.optText(u"shortName"),
                    .duration = r.integer(u"duration"),
                    .officeId = r.integer(u"officeId"),
                    .withoutTherapist = r.boolean(u"withoutTherapist"),
                    .durationPrivate = r.optInteger(u"durationPrivate"),
                    .priceCents = r.integer(u"priceCents"),
                    .bgPriceCents = r.optInteger(u"bgPriceCents"),
                    .selfPayPriceCents = r.optInteger(u"selfPayPriceCents"),
                    .positionNumber = r.optText(u"positionNumber"),
                    .initialConsultation = r.boolean(u"initial_consultation"),
                    .therapyType = r.text(u"therapy_type"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

TreatmentDao::TreatmentDao(std::shared_ptr<DatabaseCore> core) : BaseEntityDao(std::move(core), tableMapping()) {}

TableMapping<PrescriptionTreatment> PrescriptionTreatmentDao::tableMapping() {
    // With prescription_id as the first id, deleteByPair(7, 3) means prescription 7 and treatment
    // 3. The mapping has no entry for the second id column.
    return {
        .table = u"prescription_treatment"_qs,
        .firstIdColumn = u"prescription_id"_qs,
        .toRow =
            [](const PrescriptionTreatment& l, LocalRowWriter& w) {
                // count is kept on the link, so the same treatment can have different counts on
                // different prescriptions.
                w.set(u"id", l.id)
                    .set(u"created_at", l.createdAt)
                    .set(u"office_id", l.officeId)
                    .set(u"prescription_id", l.prescriptionId)
                    .set(u"treatment_id", l.treatmentId)
                    .set(u"count", l.count);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"prescription_treatment");
                return PrescriptionTreatment{
                    .id = r.optInteger(u"id"),
                    .createdAt = r.dateTime(u"created_at"),
                    .officeId = r.integer(u"office_id"),
                    .prescriptionId = r.integer(u"prescription_id"),
                    .treatmentId = r.integer(u"treatment_id"),
                    .count = r.integer(u"count"),
                };
            },
    };
}

PrescriptionTreatmentDao::PrescriptionTreatmentDao(std::shared_ptr<DatabaseCore> core)
    : BaseAssociationDao(std::move(core), tableMapping()) {}

TableMapping<AppointmentTreatment> AppointmentTreatmentDao::tableMapping() {
    // This has the shape of the prescription links, but with appointment_id as the first id and no
    // count column.
    return {
        .table = u"appointment_treatment"_qs,
        .firstIdColumn = u"appointment_id"_qs,
        .toRow =
            [](const AppointmentTreatment& l, LocalRowWriter& w) {
                w.set(u"id", l.id)
                    .set(u"created_at", l.createdAt)
                    .set(u"office_id", l.officeId)
                    .set(u"appointment_id", l.appointmentId)
                    .set(u"treatment_id", l.treatmentId);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"appointment_treatment");
                return AppointmentTreatment{
                    .id = r.optInteger(u"id"),
                    .createdAt = r.dateTime(u"created_at"),
                    .officeId = r.integer(u"office_id"),
                    .appointmentId = r.integer(u"appointment_id"),
                    .treatmentId = r.integer(u"treatment_id"),
                };
            },
    };
}

AppointmentTreatmentDao::AppointmentTreatmentDao(std::shared_ptr<DatabaseCore> core)
    : BaseAssociationDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<Treatment>;
// An explicit instantiation definition may appear once in the whole program, so these lines belong
// in a source file and not in the header.
template class BaseDao<PrescriptionTreatment>;
template class BaseDao<AppointmentTreatment>;
}  // namespace halvex::db
