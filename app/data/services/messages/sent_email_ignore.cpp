/*
 * Sets the "ignored" mark in the metadata of a sent mail on the backend and then copies the
 * returned row into the local store. The metadata is read, deciphered, extended and enciphered
 * again, and sent together with the value that was read, so the backend can compare. Success is
 * decided by the backend alone; the local copy comes second.
 */
#include "data/services/messages/sent_email_ignore.h"

#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/services/backend/backend_client.h"
#include "data/services/universal/universal_entity_service.h"

namespace halvex {

namespace {

// The stored metadata deciphered, with the key set; a value that is no object counts as empty.
Json markedCopy(const Json& stored) {
    // The value is wrapped as the "metadata" field of an entity because FieldCrypto works on
    // entity objects, not on single values.
    Json plain = FieldCrypto::instance().decryptEntityJson(u"sent_email", Json{{"metadata", stored}})["metadata"];
    if (!plain.is_object()) plain = Json::object();
    plain["ignored"] = true;
    return FieldCrypto::instance().encryptEntityJson(u"sent_email", Json{{"metadata", plain}})["metadata"];
}

}  // namespace

QCoro::Task<bool> markSentEmailIgnored(UniversalEntityService& entities, SentEmail mail) {
    if (!mail.id) co_return false;
    const qint64 id = *mail.id;
    // The service can be destroyed while the coroutine is suspended, so `alive` is asked again
    // after waiting.
    QPointer<UniversalEntityService> alive(&entities);
    BackendClient& client = entities.client();
    Json row;
    try {
        // A concurrent writer can change enciphered metadata between the read and the write: then the
        // write finds it changed and the read is repeated.
        for (int attempt = 0; attempt < 3 && !row.is_object(); ++attempt) {
            const Json current =
                co_await client.from(u"sent_email"_qs).select(u"metadata"_qs).eq(u"id"_qs, id).maybeSingle().rows();
            // No such row: a retry would not help.
            if (!current.is_object()) co_return false;
            const Json stored = current.value("metadata", Json());
            const Json rows = co_await client.rpc(
                u"mark_sent_email_ignored"_qs,
                Json{{"p_sent_email_id", id}, {"p_expected", stored}, {"p_metadata", markedCopy(stored)}});
            // An empty answer leaves `row` null, which starts the next of at most three attempts.
            if (rows.is_array() && !rows.empty()) row = rows[0];
        }
    } catch (const std::exception& e) {
        debugLog(u"❌ mark_sent_email_ignored failed: "_qs + QString::fromUtf8(e.what()));
        co_return false;
    }
    // With the service gone the local copy is skipped, but the backend row has changed, so the
    // result is still true.
    if (!row.is_object() || !alive) co_return row.is_object();
    auto& config = entities.getConfig<SentEmail>();
    try {
        co_await config.dao->insertOrUpdate(config.fromJson(row));
        if (alive) {
            entities.rememberOwnWrite(config.tableName, row);
            entities.noteLocalWrites(config.tableName, {id});
        }
    } catch (const std::exception& e) {
        // Logged only; the mark is already stored on the backend.
        debugLog(u"⚠️ mark_sent_email_ignored: failed to mirror to local DAO: "_qs + QString::fromUtf8(e.what()));
    }
    co_return true;
}

}  // namespace halvex
