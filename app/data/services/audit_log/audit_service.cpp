/*
 * Fetches pages of the audit log and turns their rows into deciphered entries. fetchPage sends the
 * query and passes the raw rows to entriesFromRows, which calls fromJson for each. Errors are
 * treated differently by level: a failed request is logged and thrown on, a bad row is logged and
 * left out, and a value that cannot be deciphered stays as stored.
 */
#include "data/services/audit_log/audit_service.h"

#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/row/json_row.h"
#include "data/services/backend/backend_client.h"

namespace halvex {

namespace {

// A field-cipher text deciphered; anything else, or a text that fails to decipher, unchanged.
Json decryptedValue(const Json& value, const FieldCrypto& crypto) {
    if (!FieldCrypto::isEncrypted(value)) return value;
    try {
        return Json(crypto.decrypt(jsonText(value)).toStdString());
    } catch (const std::exception&) {
        return value;
    }
}

}  // namespace

AuditEntry AuditEntry::fromJson(const Json& row) { return fromJson(row, FieldCrypto::instance()); }

AuditEntry AuditEntry::fromJson(const Json& row, const FieldCrypto& crypto) {
    const JsonRow r(row, u"audit_log");
    if (!r.strictNumber("id")) throw TypeError(u"audit_log row without a numeric id"_qs);
    // Called only for its check: it throws when the role is present but not text, and the value
    // itself is not kept.
    r.strictText("actor_role");

    std::optional<Json> changes;
    // contains must come first, because reading an absent key of a const JSON object is undefined.
    if (row.contains("changes") && row["changes"].is_object()) {
        // The row is const, so the values are deciphered in a copy.
        Json c = row["changes"];
        for (auto& [field, value] : c.items()) {
            if (!value.is_object()) continue;
            // Reading an absent side with [] would insert a null, so a change holding only "new"
            // must not be touched at "old".
            for (const char* side : {"old", "new"})
                if (value.contains(side)) value[side] = decryptedValue(value[side], crypto);
        }
        changes = std::move(c);
    }
    const auto label = r.text("subject_label");
    // The label can mix cipher texts with plain characters, such as two enciphered names with a
    // space between, hence decryptEmbedded.
    return AuditEntry{
        .tableName = r.text("table_name", QString()),
        .recordId = r.lenientInt("record_id"),
        .operation = r.text("operation", u"update"_qs),
        .subjectLabel = label ? std::optional<QString>(crypto.decryptEmbedded(*label)) : std::nullopt,
        .changes = std::move(changes),
        .actorName = r.text("actor_name"),
        .source = r.text("source"),
        .createdAt = r.dateTimeOrNow("created_at"),
    };
}

// The client and the cipher are kept by reference and pointer, not owned, and must outlive the
// service.
AuditServiceImpl::AuditServiceImpl(BackendClient& client, const FieldCrypto* crypto)
    : m_client(client), m_crypto(crypto) {}

QCoro::Task<QList<AuditEntry>> AuditServiceImpl::fetchPage(int offset, std::optional<qint64> recordId,
                                                           std::optional<QString> tableName) {
    Json rows;
    try {
        auto query = m_client.from(u"audit_log"_qs).select();
        // A record id or a table name given alone is ignored, and the query then covers the whole
        // visible log.
        if (recordId && tableName) query.eq(u"table_name"_qs, tableName->toStdString()).eq(u"record_id"_qs, *recordId);
        // Both ends of the range are included: offset 0 asks for rows 0 to 49, offset 50 for rows
        // 50 to 99.
        query.order(u"created_at"_qs, false).range(offset, offset + kPageSize - 1);
        rows = co_await query.rows();
    } catch (const std::exception& e) {
        debugLog(u"❌ AuditService.fetchPage failed: "_qs + QString::fromUtf8(e.what()));
        // Thrown on so that the caller can tell a failed request from an empty page.
        throw;
    }
    co_return entriesFromRows(rows, m_crypto ? *m_crypto : FieldCrypto::instance());
}

QList<AuditEntry> AuditServiceImpl::entriesFromRows(const Json& rows, const FieldCrypto& crypto) {
    QList<AuditEntry> entries;
    // A result that is not an array gives an empty page.
    if (!rows.is_array()) return entries;
    for (const Json& row : rows) {
        try {
            entries.push_back(AuditEntry::fromJson(row, crypto));
        } catch (const std::exception& e) {
            // One unreadable row does not cost the page.
            const QString id =
                row.is_object() && row.contains("id") ? QString::fromStdString(row["id"].dump()) : u"?"_qs;
            debugLog(u"⚠️ Audit row "_qs + id + u" skipped: "_qs + QString::fromUtf8(e.what()));
        }
    }
    return entries;
}

}  // namespace halvex
