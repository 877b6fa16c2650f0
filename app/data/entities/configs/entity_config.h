#pragma once

#include "data/database/dao.h"
#include "data/entities/db/base_entity.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace halvex {

// The registration of one synchronised table: backend table name, row reader, DAO and delete mode.
template <typename T>
struct EntityConfig {
    QString tableName;
    std::function<T(const Json&)> fromJson;
    db::BaseDao<T>* dao = nullptr;
    bool hardDeletes = false;

    // Reads every row, then stores all with one insertAll; nothing for no rows. A row that does not
    // read ends the operation before anything is written.
    template <typename Rows>
    QCoro::Task<void> insertAllFromJson(const Rows& rows) const {
        std::vector<T> records;
        for (const auto& row : rows) records.push_back(fromJson(row));
        if (records.empty()) co_return;
        co_await dao->insertAll(std::move(records));
    }
};

template <typename T>
struct OneToManyConfig : EntityConfig<T> {
    QString parentColumn;
};

template <typename Link, typename Parent, typename Child>
struct AssociationConfig : EntityConfig<Link> {
    QString parentColumn;
    QString childColumn;
};

}  // namespace halvex
