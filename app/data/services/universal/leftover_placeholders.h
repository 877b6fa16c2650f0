#pragma once

#include <qcoro/qcorotask.h>

#include <vector>

namespace halvex {

class BaseUniversalService;
class SyncStateService;

// Removes the placeholder rows of optimistic inserts that an earlier run of the program left in the
// cache (it ended between an insert and its answer) from the tables of the sync services, and clears
// the watermarks of those tables, so that their next load is a full one: it brings the rows whose
// inserts reached the backend and no placeholder stands beside them. Runs at start-up, before anything
// reads the cache or the sync starts.
QCoro::Task<void> removeLeftoverPlaceholders(std::vector<BaseUniversalService*> services, SyncStateService& syncState);

}  // namespace halvex
