#include "data/entities/db/anamnesis_form.h"

#include "core/clock.h"
#include "data/entities/row/json_row.h"

namespace halvex {

namespace {

std::optional<Json> parseJsonText(const QString& text) {
    try {
        return Json::parse(text.toStdString());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

}  // namespace

Json jsonDecodeSafe(const QString& text) {
    auto v = parseJsonText(text);
    if (!v || v->is_null()) return Json::array();
    return std::move(*v);
}

QString jsonEncodeSafe(const Json& value) {
    try {
        return QString::fromStdString(value.dump());
    } catch (const Json::exception&) {
        return u"[]"_qs;
    }
}

AnamnesisFormField AnamnesisFormField::fromJson(const Json& object) {
    const JsonRow r(object, u"anamnesis_form.fields");
    AnamnesisFormField f;
    f.id = r.text("id", QString());
    f.label = r.text("label", QString());
    const auto type = r.text("type");
    f.type = type ? anamnesisFieldTypeFromValue(QStringView(*type)) : AnamnesisFieldType::text;
    f.required = r.trueOnly("required") && f.type != AnamnesisFieldType::info;
    if (const Json* options = r.find("options")) {
        if (!options->is_array()) r.failKind("options", *options, "a list");
        f.options = r.textList("options");
    }
    if (const auto group = r.text("group"); group && !group->trimmed().isEmpty()) f.group = group->trimmed();
    return f;
}

Json AnamnesisFormField::toJson() const {
    JsonRowWriter w;
    w.set("id", id).set("label", label).set("type", value(type)).set("required", required);
    if (!options.isEmpty()) w.set("options", options);
    if (group && !group->isEmpty()) w.set("group", *group);
    return w.take();
}

std::vector<AnamnesisFormField> AnamnesisFormField::decode(const QString& text) {
    std::vector<AnamnesisFormField> out;
    if (text.trimmed().isEmpty()) return out;
    const auto array = parseJsonText(text);
    if (!array || !array->is_array()) return out;
    for (const auto& item : *array) {
        if (!item.is_object()) continue;
        try {
            out.push_back(fromJson(item));
        } catch (const std::exception&) {
            // One unreadable question must not hide the others.
        }
    }
    return out;
}

QString AnamnesisFormField::encode(const std::vector<AnamnesisFormField>& fields) {
    Json array = Json::array();
    for (const auto& f : fields) array.push_back(f.toJson());
    return jsonEncodeSafe(array);
}

AnamnesisForm AnamnesisForm::copyWith(const Changes& c, const Timestamp& newUpdatedAt) const {
    AnamnesisForm out = *this;
    if (c.officeId) out.officeId = *c.officeId;
    if (c.name) out.name = *c.name;
    if (c.fields) out.fields = *c.fields;
    if (c.showComplaints) out.showComplaints = *c.showComplaints;
    out.defaultForType = c.defaultForType.apply(defaultForType);
    out.updatedAt = newUpdatedAt;
    return out;
}

AnamnesisForm AnamnesisForm::fromJson(const Json& row) {
    const JsonRow r(row, u"anamnesis_form");
    AnamnesisForm f;
    f.id = r.strictInt("id");
    if (const auto office = r.lenientInt("office_id"))
        f.officeId = *office;
    else
        throw FormatError(u"anamnesis_form.office_id: invalid integer \""_qs +
                          (r.find("office_id") ? textForm(*r.find("office_id")) : u"null"_qs) + u'"');
    f.name = r.text("name", QString());
    if (const Json* fields = r.find("fields"))
        f.fields = fields->is_string() ? jsonText(*fields) : jsonEncodeSafe(*fields);
    else
        f.fields = u"[]"_qs;
    f.showComplaints = r.strictBool("show_complaints", true);
    f.defaultForType = r.text("default_for_type");
    f.createdAt = r.dateTime("created_at").value_or(Clock::now());
    f.updatedAt = r.dateTime("updated_at").value_or(Clock::now());
    f.deleted = r.strictBool("deleted", false);
    return f;
}

Json AnamnesisForm::toJson() const {
    JsonRowWriter w;
    w.set("id", id).set("office_id", officeId).set("name", name);
    if (auto value = parseJsonText(fields)) w.set("fields", value->is_null() ? Json::array() : std::move(*value));
    w.set("show_complaints", showComplaints)
        .set("default_for_type", defaultForType)
        .utc("created_at", createdAt)
        .utc("updated_at", updatedAt)
        .set("deleted", deleted);
    return w.take();
}

}  // namespace halvex
