/*
 * Tests the billing DAOs against a test database. Builder functions return records with known
 * values and take as arguments what the tests vary, such as id, dates or the deleted flag.
 * Template helpers check a mapping against the table's schema, collect ids and wait for the first
 * value of a stream. Each test opens its own DatabaseFixture, so ids can repeat from test to test.
 * Some tests change stored rows with raw SQL to bring in values that the record types could not
 * hold.
 */
#include "core/errors.h"
#include "data/database/daos/accident_insurer_dao.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/email_template_dao.h"
#include "data/database/daos/gkv_billing_run_dao.h"
#include "data/database/daos/gkv_tariff_dao.h"
#include "data/database/daos/health_insurer_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/invoice_item_dao.h"
#include "data/database/daos/letter_dispatch_dao.h"
#include "data/database/daos/sent_email_dao.h"
#include "test_support/db_fixture.h"

#include "test_support/mapping_check.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::db;
using namespace halvex::test;

namespace {

// Checked while compiling: a record type that no longer meets the BaseEntity concept stops the
// build here, under its own name.
static_assert(BaseEntity<Invoice> && BaseEntity<InvoiceItem> && BaseEntity<BankTransaction> &&
              BaseEntity<GkvBillingRun> && BaseEntity<EmailTemplate> && BaseEntity<SentEmail> &&
              BaseEntity<LetterDispatch> && BaseEntity<HealthInsurer> && BaseEntity<GkvTariff> &&
              BaseEntity<AccidentInsurer>);

// Both helpers build local times, so the instant behind them depends on the machine's time zone.
// Expected values should be built with the same helpers.
Timestamp at(int y, int m, int d, int h = 9, int min = 0) { return Timestamp::localFromParts({y, m, d}, {h, min}); }
Timestamp day(int y, int m, int d) { return Timestamp::localMidnight({y, m, d}); }

// The creation time of 02:30 on 27 October 2024 lies in the hour that occurs twice where Central
// European summer time ends that night. The export time is in UTC while the other times are local,
// so one record carries both kinds.
Invoice invoice(std::optional<qint64> id, bool deleted = false) {
    return Invoice{.id = id,
                   .officeId = 1,
                   .patientId = 7,
                   .prescriptionId = 3,
                   .createdAt = at(2024, 10, 27, 2, 30),
                   .publicInvoiceNumber = u"RE-2024-0042"_qs,
                   .payerType = u"self_pay"_qs,
                   .type = u"prescription"_qs,
                   .status = u"issued"_qs,
                   .currency = u"EUR"_qs,
                   .totalCents = 12345,
                   .notes = u"{\"dunning_level\":1}"_qs,
                   .datevExportedAt = at(2024, 11, 1).toUtc(),
                   .issuedAt = at(2024, 10, 28),
                   .serviceDates = uR"(["2024-10-01","2024-10-08"])"_qs,
                   .deleted = deleted};
}
// Leaves out the id, the prescription, the invoice number and other fields that the full sample
// sets, so the mapping also runs with defaults.
Invoice bareInvoice() {
    return Invoice{.officeId = 1,
                   .patientId = 2,
                   .createdAt = at(2024, 1, 1),
                   .payerType = u"self_pay"_qs,
                   .type = u"no_show"_qs,
                   .status = u"draft"_qs,
                   .currency = u"EUR"_qs};
}

// The amounts agree: 6 units at 2350 cents make 14100. The creation time, 03:00 on 31 March 2024,
// is the first moment after the hour skipped when Central European summer time begins.
InvoiceItem item(std::optional<qint64> id, qint64 invoiceId, bool deleted = false) {
    return InvoiceItem{.id = id,
                       .invoiceId = invoiceId,
                       .officeId = 1,
                       .appointmentId = 90,
                       .description = u"KG"_qs,
                       .quantity = 6,
                       .unitPriceCents = 2350,
                       .totalCents = 14100,
                       .createdAt = at(2024, 3, 31, 3),
                       .deleted = deleted};
}

// Both dates are parameters because the list order depends on them. The invoice id and the
// counterparty's IBAN stay unset, so this fuller sample has empty optional fields too.
BankTransaction booking(std::optional<qint64> id, Timestamp bookingDate, Timestamp valueDate, double amount = 12.0,
                        bool deleted = false) {
    return BankTransaction{.id = id,
                           .createdAt = at(2025, 1, 1),
                           .updatedAt = at(2025, 1, 2),
                           .officeId = 1,
                           .externalId = u"ext"_qs,
                           .matchedInvoiceId = 4,
                           .matchedPublicInvoiceNumber = u"RE-1"_qs,
                           .matchingStatus = u"matched"_qs,
                           .amount = amount,
                           .currency = u"EUR"_qs,
                           .purpose = u"RE-1"_qs,
                           .bookingText = u"Gutschrift"_qs,
                           .counterpartyName = u"Erika Muster"_qs,
                           .bookingDate = bookingDate,
                           .valueDate = valueDate,
                           .hash = u"h"_qs,
                           .deleted = deleted};
}
// Sets the four timestamps and leaves the rest, the amount included, at the defaults.
BankTransaction bareBooking() {
    return BankTransaction{.createdAt = at(2025, 1, 1),
                           .updatedAt = at(2025, 1, 1),
                           .bookingDate = day(2025, 1, 1),
                           .valueDate = day(2025, 1, 1)};
}

// Holds two prescription ids, so a list that was read properly can be told from one that came back
// empty.
GkvBillingRun run(std::optional<qint64> id) {
    return GkvBillingRun{.id = id,
                         .officeId = 1,
                         .createdAt = at(2025, 2, 3),
                         .insurerName = u"AOK Bayern"_qs,
                         .insurerIk = u"108310400"_qs,
                         .prescriptionIds = {u"12"_qs, u"34"_qs},
                         .totalCents = 15000,
                         .coPaymentCents = 2000,
                         .status = u"submitted"_qs};
}

// Office and identifier are parameters because getByIdentifier looks a template up by this pair.
EmailTemplate emailTemplate(std::optional<qint64> id, qint64 officeId, QString identifier, bool deleted = false) {
    return EmailTemplate{.id = id,
                         .officeId = officeId,
                         .identifier = std::move(identifier),
                         .title = u"T"_qs,
                         .body = u"Hallo {{patient_vorname}}"_qs,
                         .deleted = deleted};
}

// The sending time is 1000 microseconds, one full millisecond, after creation, so it stays
// distinct from createdAt when times are stored in whole milliseconds.
SentEmail sentEmail(std::optional<qint64> id, Timestamp created, bool deleted = false) {
    return SentEmail{.id = id,
                     .createdAt = created,
                     .updatedAt = created,
                     .sentAt = created.addMicros(1000),
                     .officeId = 1,
                     .patientId = 8,
                     .appointmentId = 9,
                     .prescriptionId = 10,
                     .templateIdentifier = u"invoice"_qs,
                     .templateTitle = u"Rechnung"_qs,
                     .recipientEmail = u"a@b.de"_qs,
                     .senderEmail = u"praxis@p.de"_qs,
                     .subject = u"S"_qs,
                     .body = u"B"_qs,
                     .status = u"sent"_qs,
                     .provider = u"resend"_qs,
                     .providerMessageId = u"m1"_qs,
                     .errorMessage = u"e"_qs,
                     .metadata = Json{{"hold_kind", "dunning"}, {"ignored", true}},
                     .deleted = deleted};
}

// Cost and price differ, 95 and 150 cents, so swapping the two columns in just one direction of
// the mapping would show in the round trip.
LetterDispatch letter(std::optional<qint64> id) {
    return LetterDispatch{.id = id,
                          .createdAt = at(2025, 4, 2),
                          .officeId = 1,
                          .patientId = 8,
                          .sentEmailId = 3,
                          .invoiceId = 4,
                          .letterType = u"invoice"_qs,
                          .subject = u"Rechnung"_qs,
                          .recipientName = u"Erika Mustermann"_qs,
                          .pages = 2,
                          .registered = u"none"_qs,
                          .costCents = 95,
                          .priceCents = 150,
                          .status = u"sent"_qs,
                          .providerJobId = u"job"_qs,
                          .providerMode = u"live"_qs,
                          .errorMessage = u"x"_qs,
                          .billedPeriod = u"2025-04"_qs};
}

// Both ends of the validity are local midnights, so the last day is given by its beginning.
HealthInsurer healthInsurer(std::optional<qint64> id) {
    return HealthInsurer{.id = id,
                         .officeId = 1,
                         .name = u"AOK"_qs,
                         .ik = u"108310400"_qs,
                         .dataAcceptancePointIk = u"109"_qs,
                         .vknr = u"71101"_qs,
                         .payerGroup = u"AOK"_qs,
                         .validFrom = day(2025, 1, 1),
                         .validTo = day(2025, 12, 31)};
}

GkvTariff tariff(std::optional<qint64> id) {
    return GkvTariff{.id = id,
                     .officeId = 1,
                     .positionNumber = u"X0501"_qs,
                     .insurerIk = u"108310400"_qs,
                     .region = u"BY"_qs,
                     .description = u"KG"_qs,
                     .priceCents = 2350,
                     .coPaymentApplicable = false,
                     .validFrom = day(2025, 3, 1)};
}

// The city has a non-ASCII letter, which must survive storage; zip and city are later checked
// together as one line.
AccidentInsurer accidentInsurer(std::optional<qint64> id, bool deleted = false) {
    return AccidentInsurer{.id = id,
                           .officeId = 1,
                           .name = u"BG ETEM"_qs,
                           .ik = u"120390000"_qs,
                           .street = u"Gustav-Heinemann-Ufer"_qs,
                           .houseNumber = u"130"_qs,
                           .zip = u"50968"_qs,
                           .city = u"Köln"_qs,
                           .email = u"info@bgetem.de"_qs,
                           .deleted = deleted};
}

// The mapping writes exactly the table's columns in their order, each of its declared kind and
// present where NOT NULL; stored and read back, a record gives the same row again.
template <typename T>
void expectMappingMatchesSchema(DatabaseFixture& f, const BaseDao<T>& dao, const std::vector<T>& samples) {
    // Uses the mapping the DAO itself holds, so the check covers what its reads and writes work
    // with.
    const TableMapping<T>& map = dao.mapping();
    const std::string table = map.table.toStdString();
    // Samples without an id get 1001, 1002 and so on, far from the small fixed ids, so they do not
    // overwrite a sample stored before them.
    qint64 nextId = 1000;
    for (const T& sample : samples) {
        // Runs on the sample as given, before an id is filled in, so the row of a record without
        // an id is checked too.
        expectRowMatchesSchema(f, map.table, map.toRow(sample));
        // Round trip through the file (a sample without id gets the next free one).
        T stored = sample;
        if (!stored.id) stored.id = ++nextId;
        await(dao.insertOrUpdate(stored));
        // Plain SQL goes past the DAO's live filter and its own reading, so the stored row is
        // found whatever its deleted flag says.
        const auto rows = f.sql(u"SELECT * FROM "_qs + map.table + u" WHERE id = ?1"_qs, sqlArgs(*stored.id));
        // Guards rows.front() below. A failed ASSERT leaves only this function; the test goes on
        // with the next DAO.
        ASSERT_EQ(rows.size(), 1u) << table;
        const T back = map.fromRow(rows.front());
        // Comparing rows instead of records means that T needs no equality operator. The
        // comparison is with stored, not sample, because sample may lack the id.
        EXPECT_EQ(map.toRow(back).columns(), map.toRow(stored).columns()) << table;
    }
}

// A record without an id becomes -1, so the result keeps the length and order of the input and the
// mismatch shows up in the comparison.
template <typename T>
std::vector<qint64> idsOf(const std::vector<T>& records) {
    std::vector<qint64> out;
    for (const auto& r : records) out.push_back(r.id.value_or(-1));
    return out;
}

// Waits for the first value a stream delivers and ignores later ones. If none arrives, the
// expectation fails and an empty R is returned; an ASSERT cannot be used here because it needs a
// function returning void.
template <typename R>
R firstOf(const Stream<R>& s) {
    std::optional<R> got;
    // Declared after got and therefore destroyed before it, so the variable that the callback
    // refers to outlives the subscription object.
    Subscription sub = s.listen([&](const R& v) {
        if (!got) got = v;
    });
    EXPECT_TRUE(spinUntil([&] { return got.has_value(); }));
    return got ? *got : R{};
}

}  // namespace

TEST(BillingDaoTest, ColumnMappingsMatchTheLocalSchema) {
    DatabaseFixture f;
    auto& d = *f.db;
    // Each DAO gets a filled sample and a sparse one, so both set and unset fields pass through
    // the mapping.
    expectMappingMatchesSchema(f, d.invoiceDao(), {invoice(1), bareInvoice()});
    expectMappingMatchesSchema(f, d.invoiceItemDao(),
                               {item(1, 1), InvoiceItem{.invoiceId = 1, .createdAt = at(2024, 1, 1)}});
    // A negative amount with cents checks that the sign and the fraction survive.
    expectMappingMatchesSchema(f, d.bankTransactionDao(),
                               {booking(1, day(2025, 1, 3), day(2025, 1, 2), -49.99), bareBooking()});
    expectMappingMatchesSchema(f, d.gkvBillingRunDao(), {run(1), GkvBillingRun{.createdAt = at(2025, 1, 1)}});
    expectMappingMatchesSchema(f, d.emailTemplateDao(), {emailTemplate(1, 1, u"birthday"_qs), EmailTemplate{}});
    expectMappingMatchesSchema(
        f, d.sentEmailDao(),
        {sentEmail(1, at(2025, 4, 1)), SentEmail{.createdAt = at(2025, 1, 1), .updatedAt = at(2025, 1, 1)}});
    // A creation time of 0 microseconds is a real value and must come back as such, not as a
    // missing one.
    expectMappingMatchesSchema(f, d.letterDispatchDao(),
                               {letter(1), LetterDispatch{.createdAt = Timestamp::fromMicros(0, false)}});
    expectMappingMatchesSchema(f, d.healthInsurerDao(), {healthInsurer(1), HealthInsurer{}});
    expectMappingMatchesSchema(f, d.gkvTariffDao(), {tariff(1), GkvTariff{}});
    expectMappingMatchesSchema(f, d.accidentInsurerDao(), {accidentInsurer(1), AccidentInsurer{}});
}

TEST(BillingDaoTest, GettersCreateOneDaoEach) {
    DatabaseFixture f;
    // Equal addresses show that repeated calls return the same object and do not build a new DAO
    // each time.
    EXPECT_EQ(&f.db->invoiceDao(), &f.db->invoiceDao());
    EXPECT_EQ(&f.db->letterDispatchDao(), &f.db->letterDispatchDao());
    EXPECT_EQ(f.db->invoiceItemDao().tableName(), u"invoice_item"_qs);
    // This table's name is plural, unlike invoice_item, so it cannot be derived from the pattern
    // of the others.
    EXPECT_EQ(f.db->emailTemplateDao().tableName(), u"email_templates"_qs);
}

TEST(BillingDaoTest, InvoicesAndItemsHideRowsWhoseDeletedIsNotZero) {
    DatabaseFixture f;
    auto& invoices = f.db->invoiceDao();
    auto& items = f.db->invoiceItemDao();
    await(invoices.insertAll({invoice(1), invoice(2, true), invoice(3)}));
    // A bool member cannot hold 2, so plain SQL writes it. A filter that only looked for deleted =
    // 1 would still show invoice 3.
    f.sql(u"UPDATE invoice SET deleted = 2 WHERE id = 3"_qs);
    EXPECT_EQ(idsOf(await(invoices.getAll())), std::vector<qint64>{1});
    EXPECT_EQ(idsOf(firstOf(invoices.observeAll())), std::vector<qint64>{1});
    const auto all = firstOf(invoices.observeAllIncludingDeleted());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[2].deleted);  // 2 reads as true
    // The stream must deliver an empty optional for a deleted row; if it stayed silent, firstOf
    // would wait in vain.
    EXPECT_FALSE(firstOf(invoices.observeById(2)));
    EXPECT_EQ(firstOf(invoices.observeById(1))->publicInvoiceNumber, u"RE-2024-0042"_qs);

    await(items.insertAll({item(10, 1), item(11, 1, true), item(12, 2), item(13, 1)}));
    // Item 11 is deleted and item 12 belongs to invoice 2, which leaves 10 and 13.
    EXPECT_EQ(idsOf(await(items.getAllByParentId(1))), (std::vector<qint64>{10, 13}));
    // Invoice 2 itself is deleted, yet its item is still returned: items are filtered by their own
    // flag, not by that of the invoice.
    EXPECT_EQ(idsOf(firstOf(items.observeByParentId(2))), std::vector<qint64>{12});
    EXPECT_EQ(idsOf(await(items.getAll())), (std::vector<qint64>{10, 12, 13}));
    EXPECT_EQ(firstOf(items.observeAllIncludingDeleted()).size(), 4u);
}

TEST(BillingDaoTest, BankTransactionsNewestFirstAlsoWithDeletedRows) {
    DatabaseFixture f;
    auto& dao = f.db->bankTransactionDao();
    // Bookings 2 and 3 share the booking date of 5 January, so the value date decides and 3 (6
    // January) comes before 2 (4 January). Booking 5 has a value date in 2025 but was booked on 31
    // December, which puts it last.
    await(dao.insertAll({booking(1, day(2025, 1, 2), day(2025, 1, 2)), booking(2, day(2025, 1, 5), day(2025, 1, 4)),
                         booking(3, day(2025, 1, 5), day(2025, 1, 6), -12.5),
                         booking(4, day(2025, 1, 9), day(2025, 1, 9), 1, true),
                         booking(5, day(2024, 12, 31), day(2025, 1, 1))}));
    EXPECT_EQ(idsOf(await(dao.getAll())), (std::vector<qint64>{3, 2, 1, 5}));
    EXPECT_EQ(idsOf(firstOf(dao.observeAll())), (std::vector<qint64>{3, 2, 1, 5}));
    // Deleted booking 4 has the newest date and leads the list, so deleted rows are sorted in with
    // the others and not appended.
    EXPECT_EQ(idsOf(firstOf(dao.observeAllIncludingDeleted())), (std::vector<qint64>{4, 3, 2, 1, 5}));
    const auto third = firstOf(dao.observeById(3));
    ASSERT_TRUE(third);
    // Exact comparison works because -12.5 has an exact binary form.
    EXPECT_EQ(third->amount, -12.5);
    EXPECT_EQ(third->bookingDate, day(2025, 1, 5));
    EXPECT_FALSE(firstOf(dao.observeById(4)));
    f.sql(u"UPDATE bank_transaction SET deleted = 2 WHERE id = 1"_qs);
    // The value 2 counts as true, so booking 1 drops out and the order of the rest stays the same.
    EXPECT_EQ(idsOf(await(dao.getAll())), (std::vector<qint64>{3, 2, 5}));
}

TEST(BillingDaoTest, SentEmailsNewestFirstAlsoWithDeletedRows) {
    DatabaseFixture f;
    auto& dao = f.db->sentEmailDao();
    // Inserted out of date order: by creation time the sequence is 2, 3, 1, and without the
    // deleted email 2 it is 3, 1.
    await(dao.insertAll(
        {sentEmail(1, at(2025, 4, 1)), sentEmail(2, at(2025, 4, 3), true), sentEmail(3, at(2025, 4, 2))}));
    EXPECT_EQ(idsOf(await(dao.getAll())), (std::vector<qint64>{3, 1}));
    EXPECT_EQ(idsOf(firstOf(dao.observeAllIncludingDeleted())), (std::vector<qint64>{2, 3, 1}));
    const auto one = firstOf(dao.observeById(1));
    ASSERT_TRUE(one);
    // Both keys must come back, so the metadata is kept as a whole object.
    EXPECT_EQ(one->metadata.dump(), R"({"hold_kind":"dunning","ignored":true})");
    EXPECT_EQ(one->sentAt, at(2025, 4, 1).addMicros(1000));
}

TEST(BillingDaoTest, TemplateByIdentifierIsScopedToThePracticeAndLiveRows) {
    DatabaseFixture f;
    auto& dao = f.db->emailTemplateDao();
    // Each pair of office and identifier occurs once, so a wrong office or a missed deleted flag
    // would return a different template or one where none is expected.
    await(dao.insertAll({emailTemplate(1, 1, u"birthday"_qs, true), emailTemplate(2, 2, u"birthday"_qs),
                         emailTemplate(3, 1, u"invoice"_qs)}));
    EXPECT_FALSE(await(dao.getByIdentifier(1, u"birthday"_qs)));  // deleted here, live only at practice 2
    EXPECT_EQ(await(dao.getByIdentifier(2, u"birthday"_qs))->id, 2);
    EXPECT_EQ(await(dao.getByIdentifier(1, u"invoice"_qs))->id, 3);
    // The identifier is compared with regard to case: Invoice does not find invoice.
    EXPECT_FALSE(await(dao.getByIdentifier(1, u"Invoice"_qs)));
    // The quotes are part of the value being searched for and match no template. If the text were
    // pasted into the SQL, the condition would become true and a row would come back.
    EXPECT_FALSE(await(dao.getByIdentifier(1, u"invoice' OR '1'='1"_qs)));
    // Two live templates of one kind: one of them, not a failure.
    await(dao.insertOrUpdate(emailTemplate(4, 1, u"invoice"_qs)));
    const auto one = await(dao.getByIdentifier(1, u"invoice"_qs));
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->id == 3 || one->id == 4);
}

TEST(BillingDaoTest, LocalGkvRunReadsABrokenIdListAsEmpty) {
    DatabaseFixture f;
    auto& dao = f.db->gkvBillingRunDao();
    await(dao.insertAll({run(1), run(2), run(3)}));
    // An empty text is not valid JSON, while the object written to run 3 is valid but not a list.
    // Both must read as no ids, and the runs themselves must still be returned, so one bad list
    // does not block the others.
    f.sql(u"UPDATE gkv_billing_run SET prescription_ids = '' WHERE id = 2"_qs);
    f.sql(u"UPDATE gkv_billing_run SET prescription_ids = '{\"a\":1}' WHERE id = 3"_qs);
    const auto runs = await(dao.getAll());
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].prescriptionIds, (QStringList{u"12"_qs, u"34"_qs}));
    EXPECT_TRUE(runs[1].prescriptionIds.isEmpty());
    EXPECT_TRUE(runs[2].prescriptionIds.isEmpty());
    EXPECT_EQ(runs[0].runNumber(), u"GKV-1"_qs);
}

TEST(BillingDaoTest, InsurersKeepDeletedRowsAndMillisecondDates) {
    DatabaseFixture f;
    auto& insurers = f.db->healthInsurerDao();
    HealthInsurer fine = healthInsurer(1);
    // One and a half milliseconds: if the stored value were rounded to the nearest millisecond,
    // 2000 microseconds could come back instead of 1000.
    fine.validFrom = day(2025, 1, 1).addMicros(1500);
    HealthInsurer gone = healthInsurer(2);
    gone.deleted = true;
    await(insurers.insertAll({fine, gone}));
    EXPECT_EQ(idsOf(await(insurers.getAll())), std::vector<qint64>{1});
    EXPECT_EQ(idsOf(firstOf(insurers.observeAllIncludingDeleted())), (std::vector<qint64>{1, 2}));
    const auto back = firstOf(insurers.observeById(1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->validFrom, day(2025, 1, 1).addMicros(1000));  // floored to the millisecond
    // The date must return as local time, since a change to UTC could shift the calendar day
    // shown.
    EXPECT_FALSE(back->validFrom->isUtc());

    // An empty insurer keeps its empty texts in the NOT NULL columns.
    await(insurers.insertOrUpdate(HealthInsurer::fromJson(Json{{"id", 3}})));
    const auto rows = f.sql(u"SELECT name, ik FROM health_insurer WHERE id = 3"_qs);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(u"name"), QVariant(QString()));
    // Tells an empty text from NULL, which the comparison above might not do, because Qt treats a
    // null QString and an empty one as equal.
    EXPECT_FALSE(rows[0].isNull(u"ik"));

    auto& accident = f.db->accidentInsurerDao();
    await(accident.insertAll({accidentInsurer(5, true), accidentInsurer(6)}));
    EXPECT_FALSE(firstOf(accident.observeById(5)));
    // The line is put together from zip and city with a space between them.
    EXPECT_EQ(firstOf(accident.observeById(6))->cityLine(), u"50968 Köln"_qs);
    EXPECT_EQ(idsOf(firstOf(accident.observeAll())), std::vector<qint64>{6});
    EXPECT_EQ(idsOf(firstOf(accident.observeAllIncludingDeleted())), (std::vector<qint64>{5, 6}));

    auto& tariffs = f.db->gkvTariffDao();
    // The sample's flag is false and its start date a local midnight; both must come back from the
    // table and not from defaults.
    await(tariffs.insertOrUpdate(tariff(7)));
    const auto t = await(tariffs.getAll());
    ASSERT_EQ(t.size(), 1u);
    EXPECT_FALSE(t[0].coPaymentApplicable);
    EXPECT_EQ(t[0].validFrom, day(2025, 3, 1));
}

TEST(BillingDaoTest, ValuesOfAnotherKindFailTheRead) {
    DatabaseFixture f;
    await(f.db->letterDispatchDao().insertOrUpdate(letter(1)));
    // Puts a word into a number column. Unlike the broken id list of a billing run, this must not
    // be smoothed over: the whole getAll() fails, even though just one field is wrong.
    f.sql(u"UPDATE letter_dispatch SET pages = 'zwei' WHERE id = 1"_qs);
    EXPECT_THROW(await(f.db->letterDispatchDao().getAll()), TypeError);
    await(f.db->bankTransactionDao().insertOrUpdate(booking(1, day(2025, 1, 1), day(2025, 1, 1))));
    f.sql(u"UPDATE bank_transaction SET amount = 'zwölf' WHERE id = 1"_qs);
    // This error comes from realColumn, the amount's own reader, and reaches the test through
    // await.
    EXPECT_THROW(await(f.db->bankTransactionDao().getAll()), TypeError);
}

TEST(BillingDaoTest, BackendRowToLocalRowAndBack) {
    // What the sync engine does with a received row: read it, store it, and later send it again.
    DatabaseFixture f;
    // Going through JSON and back gives the record the form it has after being received, before it
    // is stored.
    const Invoice received = Invoice::fromJson(invoice(21).toJson());
    await(f.db->invoiceDao().insertOrUpdate(received));
    const auto local = firstOf(f.db->invoiceDao().observeById(21));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->notes, u"{\"dunning_level\":1}"_qs);
    const Json again = local->toJson();
    // Reading the outgoing JSON again must give the same notes, so repeated syncing does not
    // change the text, for instance by adding another layer of quotes.
    EXPECT_EQ(Invoice::fromJson(again).notes, local->notes);
    // Stored as text in the local table, the service dates go out as a real JSON array and not as
    // a string that contains one.
    EXPECT_EQ(again["service_dates"], Json::parse(R"(["2024-10-01","2024-10-08"])"));

    // 30 March 2025 is the day Central European summer time begins, so the two midnights have
    // different offsets from UTC there.
    const BankTransaction b = BankTransaction::fromJson(booking(22, day(2025, 3, 30), day(2025, 3, 31)).toJson());
    await(f.db->bankTransactionDao().insertOrUpdate(b));
    const auto stored = await(f.db->bankTransactionDao().getAll());
    ASSERT_EQ(stored.size(), 1u);
    const Json out = stored[0].toJson();
    // The dates go out as plain calendar days. In Central Europe, midnight on 30 March is 23:00
    // UTC on the 29th, so a conversion to UTC on the way would send the day before.
    EXPECT_EQ(out["booking_date"], "2025-03-30");
    EXPECT_EQ(out["value_date"], "2025-03-31");
}
