#include "data/entities/db/gkv_billing_run.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/database/converters.h"
#include "data/entities/row/json_row.h"

namespace halvex {

namespace {

constexpr QStringView kGkvBillingRunTable = u"gkv_billing_run";

// Each item of a list by its text form (a text unchanged, an integer its digits); readers of the list
// pass over items that are no id. A text holding a JSON list is read as that list; any other value
// that is no list reads as no prescriptions, with a log line.
QStringList readPrescriptionIds(const JsonRow& r) {
    const Json* v = r.find("prescription_ids");
    if (!v) return {};
    const Json* list = v;
    Json parsed;
    if (v->is_string()) {
        try {
            parsed = db::parseJson(jsonText(*v));
            list = &parsed;
        } catch (const std::exception&) {
        }
    }
    if (!list->is_array()) {
        const QString run = r.has("id") ? textForm(*r.find("id")) : u"?"_qs;
        debugLog(u"⚠️ GKV billing run "_qs + run + u": prescription_ids is no list but "_qs + kindName(*v) +
                 u", read as none"_qs);
        return {};
    }
    QStringList out;
    out.reserve(qsizetype(list->size()));
    for (const auto& item : *list) out.append(textForm(item));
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
