/*
 * Maps appointment records to and from rows of the local appointment table and adds two range
 * queries to the generic operations. The mapping goes to the base class once, at construction. The
 * range queries write out their whole SQL, deleted = 0 included, so a change to liveFilter has to
 * be made in both of them as well.
 */
#include "data/database/daos/appointment_dao.h"

#include "data/database/converters.h"
#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<Appointment> AppointmentDao::tableMapping() {
    // With deleted = 0 a row counts as live only when the flag is exactly 0; NULL or 2 hides it.
    return {
        .table = u"appointment"_qs,
        .liveFilter = u"deleted = 0"_qs,
        .toRow =
            [](const Appointment& a, LocalRowWriter& w) {
                // Some column names are camelCase and some snake_case, such as report_updated_at.
                // The strings here and in fromRow must agree, since nothing ties them together at
                // compile time.
                w.set(u"id", a.id)
                    .set(u"patientId", a.patientId)
                    .set(u"therapistId", a.therapistId)
                    .set(u"prescriptionId", a.prescriptionId)
                    .set(u"officeId", a.officeId)
                    .set(u"roomId", a.roomId)
                    .set(u"start", a.start)
                    .set(u"end", a.end)
                    .set(u"status", a.status)
                    .set(u"type", a.type)
                    .set(u"statusReason", a.statusReason)
                    .set(u"note", a.note)
                    .set(u"report", a.report)
                    .set(u"report_updated_at", a.reportUpdatedAt)
                    .set(u"created_at", a.createdAt)
                    .set(u"nonBillable", a.nonBillable)
                    .set(u"homeVisit", a.homeVisit)
                    .set(u"blocker", a.blocker)
                    .set(u"deleted", a.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"appointment");
                // Designated initializers must follow the order in which Appointment declares its
                // members, so a new field goes in at its declared place.
                return Appointment{
                    .id = r.optInteger(u"id"),
                    .patientId = r.integer(u"patientId"),
                    .therapistId = r.integer(u"therapistId"),
                    .prescriptionId = r.optInteger(u"prescriptionId"),
                    .officeId = r.integer(u"officeId"),
                    .roomId = r.optInteger(u"roomId"),
                    .start = r.dateTime(u"start"),
                    .end = r.dateTime(u"end"),
                    .status = r.text(u"status"),
                    .type = r.text(u"type"),
                    .statusReason = r.optText(u"statusReason"),
                    .note = r.optText(u"note"),
                    .report = r.optText(u"report"),
                    .reportUpdatedAt = r.optDateTime(u"report_updated_at"),
                    .createdAt = r.optDateTime(u"created_at"),
                    .nonBillable = r.boolean(u"nonBillable"),
                    .homeVisit = r.boolean(u"homeVisit"),
                    .blocker = r.boolean(u"blocker"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

AppointmentDao::AppointmentDao(std::shared_ptr<DatabaseCore> core) : BaseEntityDao(std::move(core), tableMapping()) {}

// Only the start is tested. With from at 10:00, an appointment from 09:30 to 10:30 is left out
// although it is still running, and one starting exactly at to belongs to the next range.
QCoro::Task<std::vector<Appointment>> AppointmentDao::getAppointmentsForTherapistWithinRange(qint64 therapistId,
                                                                                             Timestamp from,
                                                                                             Timestamp to) const {
    QString sql =
        u"SELECT * FROM appointment   WHERE therapistId = ?1     AND start >= ?2     AND start < ?3     "
        u"AND status IN ('planned', 'requested')     AND deleted = 0   ORDER BY start ASC"_qs;
    // The bounds must be encoded the way start is stored, otherwise the comparison in SQL would be
    // between unlike values. The arguments fill ?1 to ?3 in this order.
    co_return co_await queryList(std::move(sql),
                                 sqlArgs(therapistId, DateTimeConverter::encode(from), DateTimeConverter::encode(to)));
}

// Same conditions as the therapist query, keyed by patient, so appointments with different
// therapists come back in one list. A change to the status list here usually belongs in the other
// query too.
QCoro::Task<std::vector<Appointment>> AppointmentDao::getAppointmentsForPatientWithinRange(qint64 patientId,
                                                                                           Timestamp from,
                                                                                           Timestamp to) const {
    QString sql =
        u"SELECT * FROM appointment   WHERE patientId = ?1     AND start >= ?2     AND start < ?3     "
        u"AND status IN ('planned', 'requested')     AND deleted = 0   ORDER BY start ASC"_qs;
    co_return co_await queryList(std::move(sql),
                                 sqlArgs(patientId, DateTimeConverter::encode(from), DateTimeConverter::encode(to)));
}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<Appointment>;
}  // namespace halvex::db
