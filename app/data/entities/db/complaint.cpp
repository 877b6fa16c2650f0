#include "data/entities/db/complaint.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/row/json_row.h"

namespace halvex {

namespace {

constexpr QStringView kComplaintTable = u"pain_areas";

// An integer, or the text form of any other value parsed as one; FormatError otherwise.
qint64 requiredParsedInt(const JsonRow& r, const char* key) {
    if (const auto v = r.lenientInt(key)) return *v;
    const Json* value = r.find(key);
    throw FormatError(u"pain_areas."_qs + QString::fromLatin1(key) + u": invalid integer \""_qs +
                      (value ? textForm(*value) : u"null"_qs) + u'"');
}

// True for JSON true and the integer 1 only.
bool trueOrOne(const JsonRow& r, const char* key) {
    const Json* v = r.find(key);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    return v->is_number_integer() && v->get<qint64>() == 1;
}

std::optional<Json> decodeText(const Json& value) {
    if (!value.is_string() || value.get_ref<const std::string&>().empty()) return std::nullopt;
    try {
        return Json::parse(value.get_ref<const std::string&>());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

QStringList parseStringList(const JsonRow& r, const char* key) {
    const Json* v = r.find(key);
    if (!v) return {};
    const std::optional<Json> decoded = v->is_string() ? decodeText(*v) : std::nullopt;
    const Json& list = decoded ? *decoded : *v;
    QStringList out;
    if (!list.is_array()) return out;
    for (const auto& item : list) out.append(textForm(item));
    return out;
}

Json parseMap(const JsonRow& r, const char* key) {
    const Json* v = r.find(key);
    if (!v) return Json::object();
    if (v->is_object()) return *v;
    if (auto decoded = decodeText(*v); decoded && decoded->is_object()) return std::move(*decoded);
    return Json::object();
}

Timestamp parseDate(const JsonRow& r, const char* key) { return r.dateTime(key).value_or(Clock::now()); }

}  // namespace

BodyPoints toNormalizedPoints(const Json& data) {
    BodyPoints out;
    if (!data.is_object()) return out;
    const auto strokes = data.find("strokes");
    if (strokes == data.end() || !strokes->is_array()) return out;
    for (const auto& stroke : *strokes) {
        if (!stroke.is_array()) continue;
        for (const auto& p : stroke) {
            if (!p.is_object()) continue;
            const auto x = p.find("x");
            const auto y = p.find("y");
            if (x == p.end() || y == p.end() || !x->is_number() || !y->is_number()) continue;
            out.emplace_back(QPointF(x->get<double>(), y->get<double>()));
        }
        out.emplace_back(std::nullopt);
    }
    if (!out.empty() && !out.back()) out.pop_back();
    return out;
}

Complaint Complaint::fromJson(const Json& row) {
    const DecryptedRow plain(kComplaintTable, row);
    const JsonRow r(plain, kComplaintTable);
    return {
        .id = r.lenientInt("id"),
        .patientId = requiredParsedInt(r, "patient_id"),
        .officeId = requiredParsedInt(r, "office_id"),
        .description = r.text("description", QString()),
        .complaintDuration = r.text("complaint_duration", QString()),
        .painLevel = r.lenientInt("pain_level"),
        .painCharacter = parseStringList(r, "pain_character"),
        .data = parseMap(r, "data"),
        .isCompleted = trueOrOne(r, "is_completed"),
        .operated = trueOrOne(r, "operated"),
        .createdAt = parseDate(r, "created_at"),
        .updatedAt = r.has("updated_at") ? std::optional(parseDate(r, "updated_at")) : std::nullopt,
        .deleted = trueOrOne(r, "deleted"),
    };
}

Json Complaint::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("patient_id", patientId)
        .set("office_id", officeId)
        .set("description", description)
        .set("complaint_duration", complaintDuration)
        .set("pain_level", painLevel)
        .set("pain_character", painCharacter)
        .set("data", data)
        .set("is_completed", isCompleted)
        .set("operated", operated)
        .utc("created_at", createdAt)
        .utcIfPresent("updated_at", updatedAt)
        .set("deleted", deleted);
    return FieldCrypto::instance().encryptEntityJson(kComplaintTable, w.take());
}

Json PainArea::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("patient_id", patientId)
        .set("office_id", officeId)
        .utc("created_at", createdAt)
        .set("data", data);
    return FieldCrypto::instance().encryptEntityJson(kComplaintTable, w.take());
}

}  // namespace halvex
