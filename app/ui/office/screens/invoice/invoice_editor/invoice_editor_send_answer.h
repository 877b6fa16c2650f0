#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace halvex {
using Json = nlohmann::ordered_json;
}

namespace halvex::invoice_editor {

// A count of the sending function's answer, read leniently: an integer as it is, another number cut
// toward zero, anything else parsed from its text (none as ""), 0 when that is no integer.
qint64 asInt(const Json* value);
// The first entry of a non-empty list as text, unless it is null; none otherwise.
std::optional<QString> firstFailure(const Json* value);

// The answer of "send_invoice_email": processed only when `ok` is the JSON true.
struct SendInvoiceAnswer {
    bool ok = false;
    qint64 failed = 0;
    qint64 sent = 0;
    qint64 created = 0;
    qint64 reused = 0;
    qint64 letters = 0;
    std::optional<QString> firstFailure;

    static SendInvoiceAnswer read(const Json& body);
};

// The info toast of a sent invoice, by how it went out; `name` is the patient's name or "".
QString sendSuccessMessage(const SendInvoiceAnswer& answer, const QString& name);

}  // namespace halvex::invoice_editor
