/*
 * Asks the backend for one office's row in a single request and turns it into a BankSyncStateRow;
 * when no row comes back, the defaults stand: no time and no error.
 */
#include "data/billing/bank_sync_state.h"

#include "data/services/backend/backend_client.h"

namespace halvex {

QCoro::Task<BankSyncStateRow> readBankSyncState(BackendClient& client, qint64 officeId) {
    const Json row = co_await client.from(u"bank_sync_state"_qs)
                         .select(u"last_fetched_at,last_error"_qs)
                         .eq(u"office_id"_qs, officeId)
                         .maybeSingle()
                         .rows();
    BankSyncStateRow out;
    if (!row.is_object()) co_return out;
    const Json at = row.value("last_fetched_at", Json());
    if (at.is_string())
        if (const auto t = Timestamp::parseIso(QString::fromStdString(at.get<std::string>()))) out.lastFetchedAt = t->toLocal();
    const Json lastError = row.value("last_error", Json());
    // A JSON null dumps as the text "null", so hasError needs the is_null test as well; a number
    // or object counts as an error through its dump, a string of blanks does not.
    const std::string text = lastError.is_string() ? lastError.get<std::string>() : lastError.dump();
    out.hasError = !lastError.is_null() && !QString::fromStdString(text).trimmed().isEmpty();
    co_return out;
}

}  // namespace halvex
