#pragma once

#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/query_builder.h"
#include "data/services/universal/universal_entity_service.h"

#include <qcoro/qcorotask.h>

namespace halvex {

// Updates some columns of one row like UniversalEntityService::updateFields, with the options' headers
// on this request only, and mirrors the row the backend returned into the local cache. True when the
// row changed.
template <typename T>
QCoro::Task<bool> updateFieldsMarked(UniversalEntityService& service, qint64 id, Json fields, RequestOptions options) {
    EntityConfig<T>& config = service.getConfig<T>();
    const QString table = config.tableName;
    if (!fields.is_object() || fields.empty()) co_return true;
    if (id <= 0) co_return false;
    Json rows;
    QString failure;
    try {
        const Json enciphered = FieldCrypto::instance().encryptEntityJson(table, std::move(fields));
        QueryBuilder query = service.client().from(table);
        for (const auto& [name, value] : options.headers) query.header(name, value);
        query.update(enciphered).eq(u"id"_qs, id);
        // A row deleted elsewhere stays as it is.
        if (detail::guardsDeleted<T>(enciphered)) query.eq(u"deleted"_qs, false);
        rows = co_await query.select().rows();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        debugLog(u"❌ Failed to update fields for entity with id "_qs + QString::number(id) + u" in "_qs + table + u": "_qs +
                 failure);
        co_return false;
    }
    if (!rows.is_array() || rows.empty()) co_return false;
    co_await service.mirrorOwnWrite<T>(rows[0], u"updateFields"_qs);
    co_return true;
}

}  // namespace halvex
