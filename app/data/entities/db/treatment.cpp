#include "data/entities/db/treatment.h"

#include "data/entities/row/json_row.h"

namespace halvex {

QString TherapyTypeText::normalize(const std::optional<QString>& text) {
    if (text && text->trimmed().toLower() == u"sporttherapie") return u"sporttherapie"_qs;
    return u"physiotherapie"_qs;
}

namespace {
// The snake-case key, or the camel-case one when the first is missing or null.
const char* keyOrFallback(const JsonRow& r, const char* key, const char* fallback) {
    return r.has(key) ? key : fallback;
}
}  // namespace

Treatment Treatment::fromJson(const Json& row) {
    const JsonRow r(row, u"treatment");
    Treatment t;
    t.id = r.strictInt("id");
    t.name = r.requiredText("name");
    t.shortName = r.strictText("short_name");
    t.duration = r.requiredInt("duration");
    t.officeId = r.requiredInt("office_id");
    t.durationPrivate = r.strictInt("duration_private");
    t.priceCents = r.strictInt(keyOrFallback(r, "price_cents", "priceCents"), 0);
    t.bgPriceCents = r.strictInt(keyOrFallback(r, "bg_price_cents", "bgPriceCents"));
    t.selfPayPriceCents = r.strictInt(keyOrFallback(r, "self_pay_price_cents", "selfPayPriceCents"));
    t.positionNumber = r.strictText(keyOrFallback(r, "position_number", "positionNumber"));
    t.initialConsultation = r.strictBool(keyOrFallback(r, "initial_consultation", "initialConsultation"), false);
    t.therapyType = r.strictText(keyOrFallback(r, "therapy_type", "therapyType"));
    if (!r.has("without_therapist")) r.failMissing("without_therapist");
    t.withoutTherapist = r.strictBool("without_therapist");
    t.deleted = r.strictBool("deleted", false);
    return t;
}

Json Treatment::toJson() const {
    return JsonRowWriter()
        .set("id", id)
        .set("name", name)
        .set("short_name", shortName)
        .set("duration", duration)
        .set("office_id", officeId)
        .set("duration_private", durationPrivate)
        .set("price_cents", priceCents)
        .set("bg_price_cents", bgPriceCents)
        .set("self_pay_price_cents", selfPayPriceCents)
        .set("position_number", positionNumber)
        .set("initial_consultation", initialConsultation)
        .set("therapy_type", normalizeTherapyType(therapyType.value()))
        .set("without_therapist", withoutTherapist)
        .set("deleted", deleted)
        .take();
}

}  // namespace halvex
