/*
 * Maps OfficeDocument objects to rows of the office_document table and back, for use by the
 * generic operations of the base class. Deletion is a flag in the row, which the live filter
 * tests, so a deleted document stays stored.
 */
#include "data/database/daos/office_document_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<OfficeDocument> OfficeDocumentDao::tableMapping() {
    // A row with NULL in deleted counts as live, just like one with 0; only a true value hides it.
    // No order is given, so callers that need one have to sort the list themselves.
    return {
        .table = u"office_document"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .toRow =
            [](const OfficeDocument& d, LocalRowWriter& w) {
                w.set(u"id", d.id)
                    .set(u"office_id", d.officeId)
                    .set(u"type", d.type)
                    .set(u"title", d.title)
                    .set(u"file_url", d.fileUrl)
                    .set(u"content", d.content)
                    .set(u"version", d.version)
                    .set(u"created_at", d.createdAt)
                    .set(u"updated_at", d.updatedAt)
                    .set(u"deleted", d.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"office_document");
                // file_url and content are both optional and independent of each other: the
                // mapping accepts a row with either, both or neither. version is text, so
                // comparing two versions as strings would put "10" before "9".
                return OfficeDocument{
                    .id = r.optInteger(u"id"),
                    .officeId = r.integer(u"office_id"),
                    .type = r.text(u"type"),
                    .title = r.text(u"title"),
                    .fileUrl = r.optText(u"file_url"),
                    .content = r.optText(u"content"),
                    .version = r.text(u"version"),
                    .createdAt = r.dateTime(u"created_at"),
                    .updatedAt = r.dateTime(u"updated_at"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<OfficeDocument>;
}  // namespace halvex::db
