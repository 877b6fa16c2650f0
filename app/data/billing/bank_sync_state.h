#pragma once

#include "core/timestamp.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;

// The practice's row of the backend table bank_sync_state, as the screens read it.
struct BankSyncStateRow {
    // The last fetch of bank data, in local time; none without row, value or a readable time.
    std::optional<Timestamp> lastFetchedAt;
    // The last fetch ended with an error: `last_error` present and, as text and trimmed, not empty.
    bool hasError = false;
    friend bool operator==(const BankSyncStateRow&, const BankSyncStateRow&) = default;
};

// One request for the practice's row; a failed request reaches the caller.
QCoro::Task<BankSyncStateRow> readBankSyncState(BackendClient& client, qint64 officeId);

}  // namespace halvex
