/*
 * Loads an office's stored sample answer, has the backend fetch bank transactions and reduces the
 * reply to three counts. A malformed reply or count becomes zero, whereas a sample row with an
 * unreadable time raises an exception.
 */
#include "data/billing/bank_api_debug_service.h"

#include "data/services/backend/backend_client.h"
#include "data/services/backend/functions_client.h"

namespace halvex {

namespace {

// Takes a count given as an integer or as text. Other values go through their JSON text, so null
// or 2.5 fails the conversion and gives 0, while " 2 " is trimmed and gives 2.
qint64 countOf(const Json& object, const char* key) {
    if (!object.contains(key)) return 0;
    const Json& v = object[key];
    if (v.is_number_integer()) return v.get<qint64>();
    bool ok = false;
    const qint64 n = (v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump()))
                         .trimmed()
                         .toLongLong(&ok);
    return ok ? n : 0;
}

}  // namespace

QCoro::Task<std::optional<BankApiDummy>> BankApiDebugService::loadLatestDummy(qint64 officeId) {
    const Json rows = co_await m_client.from(u"bank_api_dummy_response"_qs)
                          .select(u"payload, created_at"_qs)
                          .eq(u"office_id"_qs, officeId)
                          .order(u"created_at"_qs, false)
                          .limit(1)
                          .rows();
    // An empty optional stands for "no sample stored"; a row that is there but damaged takes the
    // throwing path below instead.
    if (!rows.is_array() || rows.empty()) co_return std::nullopt;
    const Json& row = rows[0];
    const QString created = row.contains("created_at") && row["created_at"].is_string()
                                ? QString::fromStdString(row["created_at"].get<std::string>())
                                : QString();
    const std::optional<Timestamp> savedAt = Timestamp::parseIso(created);
    // A missing or non-text created_at arrives here as an empty string, which parseIso rejects, so
    // it ends in the same exception as a garbled one.
    if (!savedAt) throw std::runtime_error("bank_api_dummy_response: unreadable created_at");
    co_return BankApiDummy{.payload = row.value("payload", Json()), .savedAt = savedAt->toLocal()};
}

#ifdef HALVEX_BANK_API_DUMMY
QCoro::Task<void> BankApiDebugService::saveDummy(qint64 officeId, Json transactions) {
    co_await m_client.from(u"bank_api_dummy_response"_qs)
        .insert(Json{{"office_id", officeId}, {"payload", std::move(transactions)}})
        .execute();
}
#endif

QCoro::Task<BankFetchSummary> BankApiDebugService::triggerFetch(qint64 officeId) {
    co_return summaryOf(co_await invokeFunction(m_client, u"fetch_bank_transactions"_qs, Json{{"office_id", officeId}}));
}

BankFetchSummary BankApiDebugService::summaryOf(const Json& answer) {
    // Each test guards the next: the key lookup needs an object, and taking element 0 needs a
    // non-empty array.
    if (!answer.is_object() || !answer.contains("results") || !answer["results"].is_array() ||
        answer["results"].empty() || !answer["results"][0].is_object())
        return {};
    const Json& first = answer["results"][0];
    return {.inserted = countOf(first, "inserted"), .skipped = countOf(first, "skipped"), .total = countOf(first, "total")};
}

}  // namespace halvex
