#include "data/entities/db/accident_insurer.h"

#include "data/entities/row/json_row.h"

#include <QStringList>

namespace halvex {

namespace {

QString joinLine(const std::optional<QString>& a, const std::optional<QString>& b) {
    QStringList parts;
    for (const auto* p : {&a, &b}) {
        const QString t = p->value_or(QString()).trimmed();
        if (!t.isEmpty()) parts << t;
    }
    return parts.join(u' ');
}

}  // namespace

AccidentInsurer AccidentInsurer::fromJson(const Json& json) {
    const JsonRow r(json, u"accident_insurer");
    return AccidentInsurer{
        .id = r.strictInt("id"),
        .officeId = r.requiredInt("office_id"),
        .name = r.requiredText("name"),
        .ik = r.strictText("ik"),
        .street = r.strictText("street"),
        .houseNumber = r.strictText("house_number"),
        .zip = r.strictText("zip"),
        .city = r.strictText("city"),
        .email = r.strictText("email"),
        .deleted = r.strictBool("deleted"),
    };
}

Json AccidentInsurer::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("office_id", officeId)
        .set("name", name)
        .set("ik", ik)
        .set("street", street)
        .set("house_number", houseNumber)
        .set("zip", zip)
        .set("city", city)
        .set("email", email)
        .set("deleted", deleted);
    return w.take();
}

AccidentInsurer AccidentInsurer::copyWith(const Changes& c) const {
    AccidentInsurer out = *this;
    if (c.officeId) out.officeId = *c.officeId;
    if (c.name) out.name = *c.name;
    if (c.ik) out.ik = c.ik;
    if (c.street) out.street = c.street;
    if (c.houseNumber) out.houseNumber = c.houseNumber;
    if (c.zip) out.zip = c.zip;
    if (c.city) out.city = c.city;
    if (c.email) out.email = c.email;
    return out;
}

QString AccidentInsurer::cityLine() const { return joinLine(zip, city); }
QString AccidentInsurer::streetLine() const { return joinLine(street, houseNumber); }

}  // namespace halvex
