#include "data/entities/db/email_template.h"

#include "data/entities/email_templates/email_template_defaults.h"
#include "data/entities/row/json_row.h"

namespace halvex {

EmailTemplate EmailTemplate::fromJson(const Json& json) {
    const JsonRow r(json, u"email_templates");
    QString title = r.text("title", QString());
    const auto id = r.strictInt("id");
    const qint64 officeId = r.requiredInt("office_id");
    QString identifier = r.text("identifier").value_or(EmailTemplateDefaults::identifierForTitle(title));
    return EmailTemplate{
        .id = id,
        .officeId = officeId,
        .identifier = std::move(identifier),
        .title = std::move(title),
        .body = r.requiredText("body"),
        .deleted = r.strictBool("deleted"),
    };
}

Json EmailTemplate::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("office_id", officeId)
        .set("identifier", identifier)
        .set("title", title)
        .set("body", body)
        .set("deleted", deleted);
    return w.take();
}

EmailTemplate EmailTemplate::copyWith(const QString& newTitle, const QString& newBody) const {
    EmailTemplate t = *this;
    t.title = newTitle;
    t.body = newBody;
    return t;
}

}  // namespace halvex
