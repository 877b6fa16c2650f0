#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/office.h"

namespace halvex::db {

// The practice table: at most one row, the practice of the signed-in user (the office service keeps
// that invariant with replaceOffice, deleteOtherOffices and clearOffice).
class OfficeDao : public BaseEntityDao<Office> {
public:
    explicit OfficeDao(std::shared_ptr<DatabaseCore> core) : BaseEntityDao(std::move(core), tableMapping()) {}
    static TableMapping<Office> tableMapping();

    // The first row, in no imposed order; none for an empty table.
    QCoro::Task<std::optional<Office>> getOffice() const;
    QCoro::Task<std::optional<Office>> getOfficeById(qint64 officeId) const;
    Stream<std::optional<Office>> watchOffice() const;
    Stream<std::optional<Office>> watchOfficeById(qint64 officeId) const;
    // Replaces the row with the same id (insertOrUpdate).
    QCoro::Task<void> replaceOffice(const Office& office) const;
    // Removes every practice but the given one.
    QCoro::Task<void> deleteOtherOffices(qint64 officeId) const;
    QCoro::Task<void> clearOffice() const;
};

}  // namespace halvex::db
