// Bank receipts against the stand-in: the fetch of a test practice's sample answer with its automatic
// matching, the sample store, and the assignments written by hand with the status the backend then sets.
#include "data/billing/bank_api_debug_service.h"
#include "data/billing/bank_receipts.h"
#include "data/billing/bank_transaction_service.h"

#include "core/clock.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/fixed_office_service.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Members are built in the order written, and later ones use earlier ones: device signs in with
// the practice's address, the entity services take device and lookup, and patient is inserted
// through service. Keep that order when adding members. The lambdas capture this, so a harness
// must stay where it was built.
struct BankHarness {
    Practice practice = createPractice(u"Praxis Bank"_qs);
    TestClient service = serviceClient();
    TestClient device = signedIn(practice.adminEmail);
    DatabaseFixture local;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    FixedOffice office;
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*device, lookup};
    UniversalAssociationService links{*device, lookup, [this]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{*device, lookup};
    BankTransactionServiceImpl receipts{entities};
    BankApiDebugService debug{*device};
    qint64 patient = insert("patient", Json{{"first_name", "Erika"}, {"last_name", "Mustermann"}})["id"].get<qint64>();

    // The office id is set before the tables are registered; the links service holds a lookup that
    // returns this same office object, so it sees the id although it was built earlier.
    BankHarness() {
        office.id = practice.officeId;
        registerSyncTables(entities, links, children, *local.db);
    }
    void makeTestPractice() {
        StandIn::instance().psql(u"UPDATE public.office SET is_test_practice = true WHERE id = "_qs +
                                 QString::number(practice.officeId));
    }
    // Puts the row under the harness's practice, overwriting any office_id passed in, and returns
    // it as the backend stored it, with the generated id.
    Json insert(const char* table, Json row) {
        row["office_id"] = practice.officeId;
        return await(service->from(QString::fromLatin1(table)).insert(row).select().single().rows());
    }
    // Totals are in cents while receipts carry euros: a total of 12000 here equals an amount of
    // 120.0 in the sample.
    Invoice invoice(const char* number, qint64 total) {
        return Invoice::fromJson(insert("invoice", Json{{"patient_id", patient},
                                                         {"status", "issued"},
                                                         {"public_invoice_number", number},
                                                         {"total_cents", total}}));
    }
    // Reads from the backend and not from the cache, so the result shows what the matching trigger
    // made of the last write.
    BankTransaction stored(qint64 id) {
        return BankTransaction::fromJson(
            await(service->from(u"bank_transaction"_qs).select().eq(u"id"_qs, id).single().rows()));
    }
    // The practice's receipts at the backend, written into the device's cache.
    std::vector<BankTransaction> cacheReceipts() {
        // Ordered by id, so that a test can address the receipts by position.
        std::vector<BankTransaction> out;
        for (const Json& row : await(service->from(u"bank_transaction"_qs)
                                         .select()
                                         .eq(u"office_id"_qs, practice.officeId)
                                         .order(u"id"_qs)
                                         .rows()))
            out.push_back(BankTransaction::fromJson(row));
        // Fills the cache directly; the observing streams then have the receipts without a sync
        // run.
        await(local.db->bankTransactionDao().insertAll(out));
        return out;
    }
};

// Each entry covers one case against the invoices of the first test: tx-1 names an invoice and
// pays it in full, tx-2 names one and pays 60 of 100 euros, tx-3 names none, tx-4 is negative, and
// the last entry is not an object at all.
const Json kSample = Json::parse(R"([
  {"id": "tx-1", "betrag": 120.0, "verwendungszweck": "Rechnung R2603-17 danke", "buchungstext": "GUTSCHRIFT",
   "gegenkontoInhaber": "Erika Mustermann", "gegenkontoIban": "DE02120300000000202051", "buchungsdatum": "2026-03-20"},
  {"id": "tx-2", "betrag": 60.0, "verwendungszweck": "Teilbetrag R2603-18", "buchungstext": "GUTSCHRIFT"},
  {"id": "tx-3", "betrag": 45.5, "verwendungszweck": "Physio Maerz", "buchungstext": "GUTSCHRIFT",
   "gegenkontoInhaber": "Hans Meier"},
  {"id": "tx-4", "betrag": -45.5, "verwendungszweck": "Rücklastschrift", "buchungstext": "LASTSCHRIFT"},
  "kein Objekt"
])");

// Runs the fetch from the refusal for an ordinary practice through the stored sample to the
// matched receipts, then checks the values that the lists derive from them.
TEST(BankTransactionITest, FetchOfATestPracticeMatchesBySampleAndNumber) {
    BankHarness h;
    const Invoice full = h.invoice("R2603-17", 12000);
    const Invoice part = h.invoice("R2603-18", 10000);
    // Not a test practice: no sample is kept or read, and the fetch is refused.
    EXPECT_EQ(await(h.debug.loadLatestDummy(h.practice.officeId)), std::nullopt);
    EXPECT_THROW(await(h.debug.triggerFetch(h.practice.officeId)), BackendException);

    h.makeTestPractice();
    // An empty sample is stored first, so that loadLatestDummy has to choose between two rows and
    // only the later one carries kSample.
    await(h.device->from(u"bank_api_dummy_response"_qs)
              .insert(Json{{"office_id", h.practice.officeId}, {"payload", Json::array()}})
              .execute());
    // Some time has to pass between the two inserts, or their save times might not tell which is
    // the latest.
    spinFor(20);
    await(h.device->from(u"bank_api_dummy_response"_qs)
              .insert(Json{{"office_id", h.practice.officeId}, {"payload", kSample}})
              .execute());
    const std::optional<BankApiDummy> latest = await(h.debug.loadLatestDummy(h.practice.officeId));
    ASSERT_TRUE(latest);
    EXPECT_EQ(nlohmann::json::parse(latest->payload.dump()), nlohmann::json::parse(kSample.dump()));  // keys unordered
    EXPECT_FALSE(latest->savedAt.isUtc());
    // The limit is one minute in microseconds, which leaves room for the saved time and the test's
    // clock to differ.
    EXPECT_LT(std::abs(latest->savedAt.micros() - Clock::now().micros()), 60LL * 1000000);

    // The four objects are new and the plain string is not taken, which gives 4, 1 and 5 entries
    // in all. The second fetch gives 0, 5, 5: repeating it adds no receipt, and the cache below
    // still gets four.
    EXPECT_EQ(await(h.debug.triggerFetch(h.practice.officeId)), (BankFetchSummary{4, 1, 5}));
    EXPECT_EQ(await(h.debug.triggerFetch(h.practice.officeId)), (BankFetchSummary{0, 5, 5}));  // known by hash

    const std::vector<BankTransaction> receipts = h.cacheReceipts();
    ASSERT_EQ(receipts.size(), 4u);
    // tx-1 pays 120.0 against 12000 cents and is matched. tx-2 pays 60.0 against 10000 cents, so
    // it keeps the link to its invoice but with amount_mismatch.
    EXPECT_EQ(receipts[0].matchedInvoiceId, full.id);
    EXPECT_EQ(receipts[0].matchingStatus, u"matched"_qs);
    EXPECT_EQ(receipts[1].matchedInvoiceId, part.id);
    EXPECT_EQ(receipts[1].matchingStatus, u"amount_mismatch"_qs);
    EXPECT_EQ(receipts[2].matchingStatus, u"unmatched"_qs);

    // What the lists show of them.
    EXPECT_EQ(BankTransactionDisplay(receipts[0]).statusLabel(), u"Zugeordnet"_qs);
    EXPECT_FALSE(BankTransactionDisplay(receipts[0]).isManuallyAssigned());
    EXPECT_EQ(BankTransactionDisplay(receipts[1]).statusLabel(), u"Teilzahlung"_qs);
    EXPECT_EQ(BankTransactionDisplay(receipts[3]).statusLabel(), u"Rückbuchung"_qs);
    // A partial payment counts with its own amount, 6000, and not with the invoice's total of
    // 10000; the two receipts without an invoice add no entry.
    EXPECT_EQ(assignedCentsByInvoiceId(receipts), (std::map<qint64, qint64>{{*full.id, 12000}, {*part.id, 6000}}));
    // The unassigned payment and the unsettled chargeback; the partial payment does not count.
    EXPECT_EQ(countRedBankTransactions(receipts, {full, part}), 2);
}

// Takes one receipt through a chain of assignments and checks after each write both the backend's
// row and the cached one, then checks that calls without ids send nothing.
TEST(BankTransactionITest, AssignUnassignAndOtherIncome) {
    BankHarness h;
    const Invoice open = h.invoice("R2603-30", 4550);
    const Invoice bigger = h.invoice("R2603-31", 9000);
    Invoice unnumbered = Invoice::fromJson(h.insert("invoice", Json{{"patient_id", h.patient}, {"status", "issued"}, {"total_cents", 4550}}));
    // The amount of 45.5 equals the 4550 cents of open and of unnumbered, and differs from the
    // 9000 of bigger; the statuses expected below follow from that.
    const BankTransaction receipt = BankTransaction::fromJson(
        h.insert("bank_transaction", Json{{"amount", 45.5}, {"purpose", "Physio Maerz"}, {"hash", "h-1"}}));
    h.cacheReceipts();
    // seen and one are declared before the subscriptions whose callbacks write to them, so they
    // are destroyed after them.
    std::vector<std::vector<BankTransaction>> seen;
    Subscription sub =
        h.receipts.observeBankTransactions().listen(nullptr, [&](const std::vector<BankTransaction>& l) { seen.push_back(l); });
    std::optional<BankTransaction> one;
    Subscription subOne = h.receipts.observeBankTransaction(*receipt.id).listen(nullptr, [&](const std::optional<BankTransaction>& t) {
        one = t;
    });
    // Both streams must have delivered once before the first write, otherwise seen.back() would
    // read an empty vector.
    ASSERT_TRUE(spinUntil([&] { return !seen.empty() && one; }));
    ASSERT_EQ(seen.back().size(), 1u);

    // One write and the state expected after it; write is a function so that nothing is sent while
    // the table is being built.
    struct Step {
        const char* name;
        std::function<QCoro::Task<bool>()> write;
        std::optional<qint64> matched;
        std::optional<QString> number;
        QString status;
    };
    // The order matters: each step starts from the state the one before it left. The move back to
    // open, for example, begins at amount_mismatch against bigger and must end at matched. Each
    // call reads the receipt afresh through stored.
    const std::vector<Step> steps{
        {"assigned, amounts equal", [&] { return h.receipts.assignInvoice(h.stored(*receipt.id), open); }, open.id,
         u"R2603-30"_qs, u"matched"_qs},
        {"unassigned", [&] { return h.receipts.unassignInvoice(h.stored(*receipt.id)); }, std::nullopt, std::nullopt,
         u"unmatched"_qs},
        {"assigned, amounts differ", [&] { return h.receipts.assignInvoice(h.stored(*receipt.id), bigger); }, bigger.id,
         u"R2603-31"_qs, u"amount_mismatch"_qs},
        {"moved to an invoice of its amount", [&] { return h.receipts.assignInvoice(h.stored(*receipt.id), open); },
         open.id, u"R2603-30"_qs, u"matched"_qs},
        {"marked as other income", [&] { return h.receipts.markAsOtherOutput(h.stored(*receipt.id)); }, std::nullopt,
         std::nullopt, u"other_output"_qs},
        {"other income assigned", [&] { return h.receipts.assignInvoice(h.stored(*receipt.id), bigger); }, bigger.id,
         u"R2603-31"_qs, u"amount_mismatch"_qs},
        {"unassigned again", [&] { return h.receipts.unassignInvoice(h.stored(*receipt.id)); }, std::nullopt,
         std::nullopt, u"unmatched"_qs},
        {"assigned to an invoice without number", [&] { return h.receipts.assignInvoice(h.stored(*receipt.id), unnumbered); },
         unnumbered.id, std::nullopt, u"matched"_qs},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(await(s.write()));
        const BankTransaction b = h.stored(*receipt.id);
        EXPECT_EQ(b.matchedInvoiceId, s.matched);
        EXPECT_EQ(b.matchedPublicInvoiceNumber, s.number);
        EXPECT_EQ(b.matchingStatus, s.status);
        // Assigning by hand writes matched_invoice_id and leaves invoice_id alone, so the latter
        // stays empty through the whole chain.
        EXPECT_EQ(b.invoiceId, std::nullopt);
        // The cache follows.
        ASSERT_TRUE(spinUntil([&] { return one && one->matchingStatus == s.status && one->matchedInvoiceId == s.matched; }));
    }
    // The last step left the receipt linked by hand to the invoice without a number; the receipt
    // matched by the fetch in the first test gives false here.
    EXPECT_TRUE(BankTransactionDisplay(h.stored(*receipt.id)).isManuallyAssigned());

    // Without ids nothing is sent.
    int requests = 0;
    // Set on the device's client, through which the entity service writes, and only after the
    // steps, so that their requests are not counted.
    h.device->setSendInterceptor([&](const HttpRequest&) -> QCoro::Task<void> {
        ++requests;
        co_return;
    });
    BankTransaction noId = receipt;
    noId.id.reset();
    // A copy that differs from open only in its id, so the refusal can come from nothing else.
    Invoice invoiceWithoutId = open;
    invoiceWithoutId.id.reset();
    EXPECT_FALSE(await(h.receipts.assignInvoice(noId, open)));
    // The receipt has its id here, which leaves the invoice's check alone to stop the call.
    EXPECT_FALSE(await(h.receipts.assignInvoice(receipt, invoiceWithoutId)));
    EXPECT_FALSE(await(h.receipts.unassignInvoice(noId)));
    EXPECT_FALSE(await(h.receipts.markAsOtherOutput(noId)));
    EXPECT_EQ(requests, 0);
}

#ifdef HALVEX_BANK_API_DUMMY
// Built only with HALVEX_BANK_API_DUMMY defined. The same sample is saved before and after the
// practice becomes a test practice, so the flag alone decides between the refusal and the stored
// row.
TEST(BankTransactionITest, SavedSamplesOnlyForTestPractices) {
    BankHarness h;
    EXPECT_THROW(await(h.debug.saveDummy(h.practice.officeId, kSample)), BackendException);
    h.makeTestPractice();
    await(h.debug.saveDummy(h.practice.officeId, kSample));
    const auto latest = await(h.debug.loadLatestDummy(h.practice.officeId));
    ASSERT_TRUE(latest);
    EXPECT_EQ(nlohmann::json::parse(latest->payload.dump()), nlohmann::json::parse(kSample.dump()));
}
#endif

}  // namespace
}  // namespace halvex
