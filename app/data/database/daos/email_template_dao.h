#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/email_template.h"

namespace halvex::db {

// Live rows: deleted IS NOT TRUE; no order.
class EmailTemplateDao : public BaseEntityDao<EmailTemplate> {
public:
    explicit EmailTemplateDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<EmailTemplate> tableMapping();

    // The practice's live template with that identifier (one of them when there are several).
    QCoro::Task<std::optional<EmailTemplate>> getByIdentifier(qint64 officeId, const QString& identifier) const;
};

}  // namespace halvex::db
