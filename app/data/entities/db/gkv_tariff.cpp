#include "data/entities/db/gkv_tariff.h"

#include "data/entities/row/date_text.h"
#include "data/entities/row/json_row.h"

namespace halvex {

GkvTariff GkvTariff::fromJson(const Json& json) {
    const JsonRow r(json, u"gkv_tariff");
    return GkvTariff{
        .id = r.strictInt("id"),
        .officeId = r.strictInt("office_id", 0),
        .positionNumber = r.strictText("position_number", QString()),
        .insurerIk = r.strictText("insurer_ik"),
        .region = r.strictText("region"),
        .description = r.strictText("description"),
        .priceCents = r.strictInt("price_cents", 0),
        .coPaymentApplicable = r.strictBool("co_payment_applicable", true),
        .validFrom = r.strictDateTime("valid_from"),
        .deleted = r.strictBool("deleted"),
    };
}

Json GkvTariff::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("office_id", officeId)
        .set("position_number", positionNumber)
        .set("insurer_ik", insurerIk)
        .set("region", region)
        .set("description", description)
        .set("price_cents", priceCents)
        .set("co_payment_applicable", coPaymentApplicable)
        .set("valid_from", validFrom ? std::optional<QString>(paddedDateText(*validFrom)) : std::nullopt)
        .set("deleted", deleted);
    return w.take();
}

}  // namespace halvex
