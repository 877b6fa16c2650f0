#pragma once

#include "data/crypto/field_crypto.h"

#include <QStringView>

namespace halvex {

// The columns of `fields` whose values differ from those of `loaded` (the record a form was filled
// from), enciphered columns compared as plain text: what a form save sends, so that a column another
// device changed meanwhile and this form left as it was stays.
template <typename T>
Json changedColumns(Json fields, const T& loaded, QStringView table) {
    const Json row = loaded.toJson();
    const DecryptedRow plain(table, row);
    const Json& was = plain.json();
    Json out = Json::object();
    for (auto& [column, value] : fields.items()) {
        const auto old = was.is_object() ? was.find(column) : was.end();
        if (old == was.end() || *old != value) out[column] = std::move(value);
    }
    return out;
}

}  // namespace halvex
