#pragma once

#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/update_result.h"

#include <qcoro/qcorotask.h>

namespace halvex {

// updateFields, and when it changed nothing whether the row was deleted elsewhere meanwhile (as
// updateChecked does for update): Gone, Updated (also for no fields), or Failed.
template <typename T>
QCoro::Task<UpdateResult> updateFieldsChecked(UniversalEntityService& service, qint64 id, Json fields) {
    service.takeDeletedElsewhere<T>(id);
    if (co_await service.updateFields<T>(id, std::move(fields))) co_return UpdateResult::Updated;
    co_return service.takeDeletedElsewhere<T>(id) ? UpdateResult::Gone : UpdateResult::Failed;
}

}  // namespace halvex
