#pragma once

#include "data/database/dao_instances.h"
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

// A child table: its rows hold their parent's id in `parentColumn`.
template <typename T>
struct OneToManyConfig : EntityConfig<T> {
    QString parentColumn;
    db::BaseOneToManyDao<T>* childDao = nullptr;  // the same object as `dao`
};

// A link table between a parent and a treatment.
template <typename Link, typename Parent, typename Child>
struct AssociationConfig : EntityConfig<Link> {
    QString parentColumn;
    QString childColumn;
    db::BaseAssociationDao<Link>* linkDao = nullptr;  // the same object as `dao`
};

template <typename T>
EntityConfig<T> entityConfig(QString table, std::function<T(const Json&)> reader, db::BaseEntityDao<T>& dao,
                             bool hardDeletes = false) {
    return EntityConfig<T>{std::move(table), std::move(reader), &dao, hardDeletes};
}

template <typename T>
OneToManyConfig<T> oneToManyConfig(QString table, std::function<T(const Json&)> reader, db::BaseOneToManyDao<T>& dao,
                                   QString parentColumn, bool hardDeletes) {
    OneToManyConfig<T> c;
    c.tableName = std::move(table);
    c.fromJson = std::move(reader);
    c.dao = &dao;
    c.hardDeletes = hardDeletes;
    c.parentColumn = std::move(parentColumn);
    c.childDao = &dao;
    return c;
}

template <typename Link, typename Parent, typename Child>
AssociationConfig<Link, Parent, Child> associationConfig(QString table, std::function<Link(const Json&)> reader,
                                                         db::BaseAssociationDao<Link>& dao, QString parentColumn,
                                                         QString childColumn, bool hardDeletes) {
    AssociationConfig<Link, Parent, Child> c;
    c.tableName = std::move(table);
    c.fromJson = std::move(reader);
    c.dao = &dao;
    c.hardDeletes = hardDeletes;
    c.parentColumn = std::move(parentColumn);
    c.childColumn = std::move(childColumn);
    c.linkDao = &dao;
    return c;
}

}  // namespace halvex
