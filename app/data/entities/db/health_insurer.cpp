#include "data/entities/db/health_insurer.h"

#include "data/entities/row/date_text.h"
#include "data/entities/row/json_row.h"

namespace halvex {

HealthInsurer HealthInsurer::fromJson(const Json& json) {
    const JsonRow r(json, u"health_insurer");
    return HealthInsurer{
        .id = r.strictInt("id"),
        .officeId = r.strictInt("office_id", 0),
        .name = r.strictText("name", QString()),
        .ik = r.strictText("ik", QString()),
        .dataAcceptancePointIk = r.strictText("data_acceptance_point_ik"),
        .vknr = r.strictText("vknr"),
        .payerGroup = r.strictText("payer_group"),
        .validFrom = r.strictDateTime("valid_from"),
        .validTo = r.strictDateTime("valid_to"),
        .deleted = r.strictBool("deleted"),
    };
}

Json HealthInsurer::toJson() const {
    auto day = [](const std::optional<Timestamp>& t) {
        return t ? std::optional<QString>(paddedDateText(*t)) : std::nullopt;
    };
    JsonRowWriter w;
    w.set("id", id)
        .set("office_id", officeId)
        .set("name", name)
        .set("ik", ik)
        .set("data_acceptance_point_ik", dataAcceptancePointIk)
        .set("vknr", vknr)
        .set("payer_group", payerGroup)
        .set("valid_from", day(validFrom))
        .set("valid_to", day(validTo))
        .set("deleted", deleted);
    return w.take();
}

}  // namespace halvex
