// Public invoice numbers from the stand-in's practice-wide counter.
#include "core/debug_log.h"
#include "data/billing/invoice_number_service.h"
#include "data/services/backend/backend_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Stores an issued invoice without a public number and returns its id, so that assign() has
// something to number.
qint64 newInvoice(BackendClient& c, qint64 office, qint64 patient) {
    return await(c.from(u"invoice"_qs)
                     .insert(Json{{"office_id", office}, {"patient_id", patient}, {"status", "issued"}})
                     .select()
                     .single()
                     .rows())["id"]
        .get<qint64>();
}

// Twenty calls spread over four devices overlap and must neither share a number nor skip one.
// Afterwards one invoice is asked for again through another device.
TEST(InvoiceNumberServiceTest, ParallelAssignmentsGiveDistinctNumbers) {
    const Practice practice = createPractice(u"Praxis Nummernkreis"_qs);
    // Several signed-in devices of the practice, each with its own connections, so that all calls overlap.
    std::vector<TestClient> devices;
    for (int i = 0; i < 4; ++i) devices.push_back(signedIn(practice.adminEmail));
    BackendClient& admin = *devices.front();
    const qint64 patient =
        await(admin.from(u"patient"_qs)
                  .insert(Json{{"office_id", practice.officeId}, {"first_name", "P"}, {"last_name", "Q"}})
                  .select()
                  .single()
                  .rows())["id"]
            .get<qint64>();
    constexpr int kCalls = 20;
    std::vector<qint64> invoices;
    for (int i = 0; i < kCalls; ++i) invoices.push_back(newInvoice(admin, practice.officeId, patient));

    // Each service keeps a reference to its device's client, so `devices` must be complete before
    // this and outlive the services.
    std::vector<std::unique_ptr<InvoiceNumberService>> services;
    for (auto& d : devices) services.push_back(std::make_unique<InvoiceNumberService>(*d));
    // Full size from the start, because each running coroutine writes to its element through a
    // reference.
    std::vector<std::optional<QString>> numbers(kCalls);
    int done = 0;
    std::vector<QCoro::Task<void>> running;
    for (int i = 0; i < kCalls; ++i) {
        // The lambda captures nothing and gets everything as parameters. The closure is a
        // temporary that is gone after this statement, while the coroutine may still be suspended;
        // captured variables would be gone with it, but parameters live in the coroutine's frame.
        // The index modulo 4 gives each device five invoices.
        running.push_back(
            [](InvoiceNumberService& s, qint64 id, std::optional<QString>& out, int& finished) -> QCoro::Task<void> {
                out = co_await s.assign(id);
                ++finished;
            }(*services[std::size_t(i) % services.size()], invoices[std::size_t(i)], numbers[std::size_t(i)], done));
    }
    // The numbers may be read only after all twenty runs have finished, hence ASSERT.
    ASSERT_TRUE(spinUntil([&] { return done == kCalls; }, 60000));

    // The month is taken in the zone Europe/Berlin, whatever the process uses; March 2026 gives
    // R2603-.
    const QString prefix =
        u"R"_qs + QDateTime::currentDateTime().toTimeZone(QTimeZone("Europe/Berlin")).toString(u"yyMM"_qs) + u'-';
    QSet<QString> distinct;
    QSet<int> counters;
    for (int i = 0; i < kCalls; ++i) {
        ASSERT_TRUE(numbers[std::size_t(i)]) << i;
        const QString& n = *numbers[std::size_t(i)];
        ASSERT_TRUE(n.startsWith(prefix)) << n.toStdString();
        distinct.insert(n);
        // The part after the prefix, so R2603-7 gives 7. Text that is not a number gives 0, which
        // is not in the expected set.
        counters.insert(n.mid(prefix.size()).toInt());
        // The number is stored on the invoice row.
        EXPECT_EQ(await(admin.from(u"invoice"_qs)
                            .select(u"public_invoice_number"_qs)
                            .eq(u"id"_qs, invoices[std::size_t(i)])
                            .single()
                            .rows())["public_invoice_number"],
                  n.toStdString());
    }
    EXPECT_EQ(distinct.size(), kCalls);
    // The practice is new, so its counter starts at 1 and the calls must yield exactly 1 to 20.
    // Sets are compared because the order among parallel calls is open.
    QSet<int> expected;
    for (int i = 1; i <= kCalls; ++i) expected.insert(i);
    EXPECT_EQ(counters, expected);  // the counter continues without gaps

    // An invoice keeps its number when asked again.
    EXPECT_EQ(await(services[1]->assign(invoices[0])), numbers[0]);
}

// Each kind of failure must give none and leave a debug line: an invoice of another practice, an
// id that does not exist and a backend that cannot be reached.
TEST(InvoiceNumberServiceTest, FailuresGiveNoneWithADebugLine) {
    const Practice a = createPractice(u"Praxis Nummern A"_qs);
    const Practice b = createPractice(u"Praxis Nummern B"_qs);
    TestClient adminA = signedIn(a.adminEmail);
    TestClient adminB = signedIn(b.adminEmail);
    const qint64 patient = await(adminA->from(u"patient"_qs)
                                     .insert(Json{{"office_id", a.officeId}, {"first_name", "P"}, {"last_name", "Q"}})
                                     .select()
                                     .single()
                                     .rows())["id"]
                               .get<qint64>();
    const qint64 invoice = newInvoice(*adminA, a.officeId, patient);

    struct Case {
        const char* name;
        BackendClient* client;
        qint64 invoiceId;
    };
    // The first case uses an existing invoice with the wrong login, the second a valid login with
    // an id that has no invoice.
    for (const Case& c :
         {Case{"another practice's invoice", &*adminB, invoice}, Case{"no such invoice", &*adminA, 999999999}}) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so a line logged by the case before cannot satisfy the
        // check.
        DebugLogCapture log;
        InvoiceNumberService service(*c.client);
        EXPECT_EQ(await(service.assign(c.invoiceId)), std::nullopt);
        const QStringList lines = log.lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
            return l.startsWith(u"❌ assign_public_invoice_number: "_qs);
        })) << lines.join(u" | "_qs).toStdString();
    }
    // Another practice's failed attempt took no number from it.
    EXPECT_TRUE(await(InvoiceNumberService(*adminA).assign(invoice)).value_or(QString()).endsWith(u"-1"_qs));

    // Without a connection to the backend.
    InMemorySecureStorage storage;
    // Points to a local port where no backend is expected, so the call itself fails and there is
    // no answer to read.
    BackendClient offline(BackendConfig{u"http://127.0.0.1:9"_qs, u"key"_qs}, storage);
    DebugLogCapture log;
    EXPECT_EQ(await(InvoiceNumberService(offline).assign(invoice)), std::nullopt);
    // Exactly one line, so a failure is not reported twice.
    EXPECT_EQ(log.lines().filter(u"❌ assign_public_invoice_number: "_qs).size(), 1);
}

}  // namespace
}  // namespace halvex
