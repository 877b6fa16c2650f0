#include "data/entities/db/office_document.h"

#include "core/clock.h"
#include "data/entities/row/json_row.h"

namespace halvex {

namespace {

// An integer unchanged, or the text form of another value read as a whole number.
std::optional<qint64> integerOrDigits(const JsonRow& r, std::string_view key) {
    const auto it = r.json().find(key);
    if (it != r.json().end() && it->is_number_integer()) return r.strictInt(key);
    const QString text = it == r.json().end() ? u"null"_qs : textForm(*it);
    return parseWholeNumber(QStringView(text).trimmed());
}

}  // namespace

OfficeDocument OfficeDocument::fromJson(const Json& row) {
    const JsonRow r(row, u"office_document");
    // A row whose id cannot be read is rejected: stored under a fresh local id it would match
    // nothing at the backend and never be reconciled away.
    const auto id = integerOrDigits(r, "id");
    if (!id && r.has("id")) r.failKind("id", *r.find("id"), "an integer or a text of digits");
    const auto officeId = integerOrDigits(r, "office_id");
    if (!officeId) {
        if (const Json* v = r.find("office_id")) r.failKind("office_id", *v, "an integer or a text of digits");
        r.failMissing("office_id");
    }
    const Timestamp now = Clock::now();
    return OfficeDocument{
        .id = id,
        .officeId = *officeId,
        .type = r.text("type", QString()),
        .title = r.text("title", QString()),
        .fileUrl = r.text("file_url"),
        .content = r.text("content"),
        .version = r.text("version", u"1.0"_qs),
        .createdAt = r.dateTime("created_at").value_or(now),
        .updatedAt = r.dateTime("updated_at").value_or(now),
        .deleted = r.strictBool("deleted", false),
    };
}

Json OfficeDocument::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("office_id", officeId)
        .set("type", type)
        .set("title", title)
        .set("file_url", fileUrl)
        .set("content", content)
        .set("version", version)
        .utc("created_at", createdAt)
        .utc("updated_at", updatedAt)
        .set("deleted", deleted);
    return w.take();
}

OfficeDocument OfficeDocument::copyWith(const Changes& c) const {
    OfficeDocument d = *this;
    if (c.title) d.title = *c.title;
    if (c.content) d.content = c.content;
    if (c.version) d.version = *c.version;
    if (c.updatedAt) d.updatedAt = *c.updatedAt;
    return d;
}

}  // namespace halvex
