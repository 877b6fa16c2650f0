#include "data/entities/db/gkv_billing_run.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/database/converters.h"
#include "data/entities/row/json_row.h"

namespace halvex {

namespace {

constexpr QStringView kGkvBillingRunTable = u"gkv_billing_run";

// An id item: an integer, or a text of a whole number.
std::optional<QString> idText(const Json& item) {
    if (item.is_number_integer()) return textForm(item);
    if (item.is_string()) {
        const QString t = jsonText(item);
        if (parseWholeNumber(t)) return t;
    }
    return std::nullopt;
}

QStringList readPrescriptionIds(const JsonRow& r) {
    const Json* v = r.find("prescription_ids");
    auto reject = [&](const QString& why) -> QStringList {
        const QString run = r.has("id") ? textForm(*r.find("id")) : u"?"_qs;
        debugLog(u"❌ GKV billing run "_qs + run + u" not read: prescription_ids "_qs + why);
        throw FormatError(u"gkv_billing_run.prescription_ids: "_qs + why);
    };
    if (!v) return reject(u"is missing"_qs);
    Json parsed;
    const Json* list = v;
    if (v->is_string()) {
        try {
            parsed = db::parseJson(jsonText(*v));
        } catch (const std::exception&) {
            return reject(u"is a text that holds no JSON list"_qs);
        }
        list = &parsed;
    }
    if (!list->is_array()) return reject(u"is no list but "_qs + kindName(*list));
    QStringList out;
    out.reserve(qsizetype(list->size()));
    for (const auto& item : *list) {
        const auto id = idText(item);
        if (!id) return reject(u"holds an item that is no id: "_qs + textForm(item));
        out.append(*id);
    }
    return out;
}

}  // namespace

GkvBillingRun GkvBillingRun::fromJson(const Json& json) {
    const JsonRow r(json, kGkvBillingRunTable);
    return GkvBillingRun{
        .id = r.strictInt("id"),
        .officeId = r.strictInt("office_id", 0),
        .createdAt = r.strictDateTime("created_at").value_or(Clock::now()),
        .insurerName = r.strictText("insurer_name", QString()),
        .insurerIk = r.strictText("insurer_ik"),
        .prescriptionIds = readPrescriptionIds(r),
        .totalCents = r.strictInt("total_cents", 0),
        .coPaymentCents = r.strictInt("co_payment_cents", 0),
        .status = r.strictText("status", u"created"_qs),
        .deleted = r.strictBool("deleted"),
    };
}

Json GkvBillingRun::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("office_id", officeId)
        .utc("created_at", createdAt)
        .set("insurer_name", insurerName)
        .set("insurer_ik", insurerIk)
        .set("prescription_ids", prescriptionIds)
        .set("total_cents", totalCents)
        .set("co_payment_cents", coPaymentCents)
        .set("status", status)
        .set("deleted", deleted);
    return w.take();
}

QString GkvBillingRun::runNumber() const { return u"GKV-"_qs + (id ? QString::number(*id) : u"?"_qs); }

}  // namespace halvex
