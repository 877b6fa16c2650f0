#pragma once

#include "data/crypto/field_crypto.h"

#include <QStringView>

namespace halvex {

// Whether a save treats a column's value as unchanged: `now` equals `was`, or both are blank. Blank is
// none (JSON null, or `was` absent: nullptr) and the empty text, so an empty field a form shows over a
// column that holds nothing is no change, while a cleared field ("x" to "") still is. Other values
// (numbers, objects, arrays) compare as they are.
inline bool sameSavedValue(const Json* was, const Json& now) {
    const auto blank = [](const Json* v) {
        return !v || v->is_null() || (v->is_string() && v->get_ref<const std::string&>().empty());
    };
    if (was && *was == now) return true;
    return blank(was) && blank(&now);
}

// The columns of `fields` whose values differ from the row `was` by sameSavedValue: what a save sends.
inline Json changedColumnsOf(Json fields, const Json& was) {
    Json out = Json::object();
    if (!fields.is_object()) return out;
    for (auto& [column, value] : fields.items()) {
        const auto old = was.is_object() ? was.find(column) : was.end();
        if (!sameSavedValue(old == was.end() ? nullptr : &*old, value)) out[column] = std::move(value);
    }
    return out;
}

// The columns of `fields` whose values differ from those of `loaded` (the record a form was filled
// from), enciphered columns compared as plain text: what a form save sends, so that a column another
// device changed meanwhile and this form left as it was stays.
template <typename T>
Json changedColumns(Json fields, const T& loaded, QStringView table) {
    const Json row = loaded.toJson();
    const DecryptedRow plain(table, row);
    return changedColumnsOf(std::move(fields), plain.json());
}

}  // namespace halvex
