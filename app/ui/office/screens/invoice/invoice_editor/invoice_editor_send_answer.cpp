/*
 * Turns the JSON answer of the sending function into plain counts and chooses the German toast
 * text from them. SendInvoiceAnswer::read hands each field to asInt or firstFailure as a pointer,
 * null when the key is absent, so a missing or oddly typed count ends up as 0. The sending run has
 * to check ok and failed before it calls sendSuccessMessage, which looks at neither.
 */
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_send_answer.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace halvex::invoice_editor {

namespace {

QString textOf(const Json& value) {
    if (value.is_null()) return {};
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

}  // namespace

qint64 asInt(const Json* value) {
    if (!value) return 0;
    // nlohmann also reports unsigned numbers as integers, so this branch must come first;
    // otherwise a value above the qint64 maximum would be converted instead of giving 0.
    if (value->is_number_unsigned()) {
        const auto n = value->get<quint64>();
        return n > quint64(std::numeric_limits<qint64>::max()) ? 0 : qint64(n);
    }
    if (value->is_number_integer()) return value->get<qint64>();
    if (value->is_number_float()) {
        const double d = std::trunc(value->get<double>());
        // Converting a double outside the qint64 range is undefined, so the bound lies just below
        // 2^63 (about 9.22e18). 2.9 gives 2, -2.9 gives -2, NaN gives 0.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18) return 0;
        return qint64(d);
    }
    bool ok = false;
    // The string " 12 " gives 12; "2.5", true or an object do not parse and give 0.
    const qint64 n = textOf(*value).trimmed().toLongLong(&ok);
    return ok ? n : 0;
}

std::optional<QString> firstFailure(const Json* value) {
    if (!value || !value->is_array() || value->empty() || value->front().is_null()) return std::nullopt;
    return textOf(value->front());
}

SendInvoiceAnswer SendInvoiceAnswer::read(const Json& body) {
    SendInvoiceAnswer a;
    if (!body.is_object()) return a;
    // The pointer leads into body and holds only as long as body does.
    auto field = [&body](const char* key) -> const Json* {
        const auto it = body.find(key);
        return it == body.end() ? nullptr : &*it;
    };
    const Json* ok = field("ok");
    a.ok = ok && ok->is_boolean() && ok->get<bool>();
    a.failed = asInt(field("failed"));
    a.sent = asInt(field("sent"));
    a.created = asInt(field("created"));
    a.reused = asInt(field("reused"));
    a.letters = asInt(field("letters"));
    // The namespace is needed: inside the struct the plain name finds the member firstFailure,
    // which hides the function.
    a.firstFailure = invoice_editor::firstFailure(field("failures"));
    return a;
}

QString sendSuccessMessage(const SendInvoiceAnswer& a, const QString& name) {
    // A sent mail wins over letters: with sent 1 and letters 1 the text speaks of the mail only.
    if (a.sent > 0)
        return name.isEmpty() ? u"Rechnung wurde verschickt."_qs
                              : u"Rechnung wurde an den Patienten "_qs + name + u" verschickt."_qs;
    if (a.letters >= 1)
        return (name.isEmpty() ? u"Der Patient"_qs : name) +
               u" bekommt Post statt E-Mail — die Rechnung liegt jetzt im Briefversand."_qs;
    QStringList parts;
    if (a.created > 0) parts << QString::number(a.created) + u" erstellt"_qs;
    if (a.reused > 0) parts << QString::number(a.reused) + u" wiederverwendet"_qs;
    // Reached with all counts 0, as when the run found the invoice already mailed and passes a
    // default answer.
    if (parts.isEmpty()) return u"Rechnung wurde verarbeitet."_qs;
    return u"Rechnung: "_qs + parts.join(u", "_qs) + u'.';
}

}  // namespace halvex::invoice_editor
