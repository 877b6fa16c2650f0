/*
 * Turns backend JSON into records and puts them into the local cache along three paths. The two
 * for answers to own writes read the rows first, pass the JSON to writeRowsInOrder and then note
 * the ids against pruning; one logs a failure and gives none, the other lets it reach the caller.
 * The third is what registerConfig stores as a table's writeRows: it reads a whole batch on a
 * worker and stores it with a single insert.
 */
#pragma once

// How BaseUniversalService writes rows the backend returned into the cache: read with the table's row
// reader, written in turn with the table's other writes, remembered as own writes. Included by
// base_universal_service.h.
#include "data/services/universal/base_universal_service.h"

namespace halvex {

template <typename T>
QCoro::Task<std::optional<T>> BaseUniversalService::mirrorReturnedRow(std::shared_ptr<EntityConfig<T>> config,
                                                                      Json row, QString operation) {
    QString failure;
    std::optional<T> stored;
    try {
        // Read before the write, so a row its reader refuses does not reach the cache.
        T record = config->fromJson(row);
        co_await writeRowsInOrder(opsFor(config->tableName), Json::array({row}));
        stored = std::move(record);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        debugLog(u"⚠️ "_qs + operation + u": failed to mirror to local DAO: "_qs + failure);
        co_return std::nullopt;
    }
    rememberOwnWrite(config->tableName, row);
    if (stored) {
        if (const auto id = recordIdOf(*stored)) noteLocalWrites(config->tableName, {*id});
    }
    co_return stored;
}

// `rows` is a reference that is used again after the write has suspended, so the caller must keep
// it alive until the task ends; storeRows does so by awaiting with its own parameter.
template <typename T>
QCoro::Task<std::vector<T>> BaseUniversalService::storeReturnedRows(std::shared_ptr<EntityConfig<T>> config,
                                                                    const Json& rows, bool remember) {
    std::vector<T> records;
    std::vector<qint64> ids;
    for (const auto& row : rows) {
        // One row that does not read throws here, before the write, so none of the batch is
        // stored.
        records.push_back(config->fromJson(row));
        if (const auto id = recordIdOf(records.back())) ids.push_back(*id);
    }
    if (!records.empty()) co_await writeRowsInOrder(opsFor(config->tableName), rows);
    if (remember)
        for (const auto& row : rows) rememberOwnWrite(config->tableName, row);
    noteLocalWrites(config->tableName, ids);
    co_return records;
}

template <typename T>
QCoro::Task<void> BaseUniversalService::writeRowsWith(std::shared_ptr<EntityConfig<T>> config, Json rows) {
    if (rows.empty()) co_return;
    auto destination = config->dao->destination();
    struct Read {
        std::vector<T> records;
        std::vector<UnreadRow> unread;
    };
    Read read = co_await onWorker([config, rows = std::move(rows)] {
        Read out;
        out.records.reserve(rows.size());
        for (const auto& row : rows) {
            try {
                out.records.push_back(config->fromJson(row));
            } catch (const std::exception& e) {
                // Kept as text and logged after the worker is done: of 1000 rows with 2 refused,
                // 998 are stored and 2 log lines follow.
                out.unread.push_back(unreadRow(row, e));
            }
        }
        return out;
    });
    for (const UnreadRow& u : read.unread) logUnreadRow(config->tableName, u);
    if (!read.records.empty())
        co_await db::BaseDao<T>::insertAllInto(std::move(destination), std::move(read.records));
}

}  // namespace halvex
