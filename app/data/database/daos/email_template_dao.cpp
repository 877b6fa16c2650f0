#include "data/database/daos/email_template_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<EmailTemplate> EmailTemplateDao::tableMapping() {
    return {
        .table = u"email_templates"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .toRow =
            [](const EmailTemplate& t, LocalRowWriter& w) {
                w.set(u"id", t.id)
                    .set(u"office_id", t.officeId)
                    .set(u"identifier", t.identifier)
                    .set(u"title", t.title)
                    .set(u"body", t.body)
                    .set(u"deleted", t.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"email_templates");
                return EmailTemplate{
                    .id = r.optInteger(u"id"),
                    .officeId = r.integer(u"office_id"),
                    .identifier = r.text(u"identifier"),
                    .title = r.text(u"title"),
                    .body = r.text(u"body"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

EmailTemplateDao::EmailTemplateDao(std::shared_ptr<DatabaseCore> core)
    : BaseEntityDao(std::move(core), tableMapping()) {}

QCoro::Task<std::optional<EmailTemplate>> EmailTemplateDao::getByIdentifier(qint64 officeId,
                                                                            const QString& identifier) const {
    return querySingle(
        u"SELECT * FROM email_templates WHERE office_id = ?1 AND identifier = ?2 AND deleted IS NOT TRUE LIMIT 1"_qs,
        sqlArgs(officeId, identifier));
}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<EmailTemplate>;
}  // namespace halvex::db
