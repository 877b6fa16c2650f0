#pragma once

#include "core/stream.h"
#include "data/entities/db/office.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

// The practice of the signed-in user, as far as the sync engine needs it.
class OfficeService {
public:
    virtual ~OfficeService() = default;
    // The id of the current practice: the local practice row of the signed-in user's profile, else the
    // first local practice row. Fails when no practice row is stored locally.
    virtual QCoro::Task<qint64> getOfficeId() = 0;

    // The operations below belong to a service that keeps the local practice row in step with the
    // backend; one that only knows the id keeps these defaults (no row, no load, no channel).

    // The local record of the current practice, none when it is not stored.
    virtual QCoro::Task<std::optional<Office>> getOffice() { co_return std::nullopt; }
    // The current practice record (none while there is none), again after every local change of it.
    virtual Stream<std::optional<Office>> observeOffice() { return {}; }
    // Reloads the practice row from the backend into the cache; its id, none when it failed.
    virtual QCoro::Task<std::optional<qint64>> initialLoadFromRemote() { co_return std::nullopt; }
    // Makes sure the realtime channel of the practice table runs (rebuilt with `force`).
    virtual void startSubscription(bool force = false) { (void)force; }
    // Ends that channel (logout, another user): no change of the old practice reaches the emptied cache.
    virtual QCoro::Task<void> stopSubscription() { co_return; }
    // Fills the practice's federal state at the backend from its postal code when it is missing.
    virtual QCoro::Task<void> backfillFederalStateIfMissing() { co_return; }
};

}  // namespace halvex
