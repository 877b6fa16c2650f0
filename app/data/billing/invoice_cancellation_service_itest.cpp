// Cancelling invoices by storno invoice against the stand-in: the one procedure that stores the storno
// invoice, its lines, its number and the cancelled target together, its refusals, and the release of
// the no-show appointments afterwards.
#include "data/billing/invoice_cancellation_service.h"

#include "core/clock.h"
#include "data/billing/invoice_rules.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/invoice_item_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/entities/db/appointment.h"
#include "data/entities/db/invoice_item.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/fixed_office_service.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace halvex {

// Readable metadata in test failures.
inline void PrintTo(const InvoiceMetadata& m, std::ostream* os) {
    *os << encodeInvoiceMetadata(m.appointmentIds, m.cancelsInvoiceId, m.cancelledByInvoiceId).toStdString();
}

namespace {

using namespace halvex::test;

// One device of a practice with its encrypted cache and sync services.
struct Device {
    // Members are built in the order they are declared, so the client, the local database and the
    // sync state have to stand before the services that are handed references to them.
    TestClient client;
    DatabaseFixture local;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    FixedOffice office;
    // The callback captures `this` and returns a reference into this object. A copied or moved
    // Device would leave its services working on the old one, so a Device stays where it was
    // built.
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{*client, lookup};
    UniversalAssociationService links{*client, lookup, [this]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{*client, lookup};
    InvoiceCancellationService service{entities, children};

    // By the time the body runs the services already exist. `links` reaches the office through its
    // callback by reference, so the id set here is the one it reads later.
    Device(const QString& email, qint64 officeId) : client(signedIn(email)) {
        office.id = officeId;
        registerSyncTables(entities, links, children, *local.db);
    }
};

// One practice with a therapist, a patient and a signed-in device, built afresh for each test. The
// member order matters here too: the device and the therapist need `practice`, and the initializer
// of `patient` already calls insert(), which uses both `practice` and `service`.
struct CancellationHarness {
    Practice practice = createPractice(u"Praxis Storno"_qs);
    TestClient service = serviceClient();
    Device device{practice.adminEmail, practice.officeId};
    qint64 therapist = addTherapist(practice, u"Tina"_qs, u"Test"_qs);
    qint64 patient = insert("patient", Json{{"first_name", "Erika"}, {"last_name", "Mustermann"}})["id"].get<qint64>();

    // Writes straight to the backend through the service client and adds the practice's id to the
    // row. The device takes no part in this, which is what lets a test create a line its cache
    // does not hold.
    Json insert(const char* table, Json row) {
        row["office_id"] = practice.officeId;
        return await(service->from(QString::fromLatin1(table)).insert(row).select().single().rows());
    }
    // Reads the backend's current row and not the cache, so two results can be compared as a whole
    // to show that no column changed.
    Json row(const char* table, qint64 id) {
        return await(service->from(QString::fromLatin1(table)).select().eq(u"id"_qs, id).single().rows());
    }
    // The filter is appended as SQL after AND, so it must be a complete condition such as type =
    // 'storno'. Limiting the count to this practice keeps rows of other tests out of it.
    qint64 count(const QString& filter) {
        return QString(StandIn::instance().psql(u"SELECT count(*) FROM public.invoice WHERE office_id = "_qs +
                                                 QString::number(practice.officeId) + u" AND "_qs + filter))
            .trimmed()
            .toLongLong();
    }
    // The number the next invoice will get. A practice that has not numbered anything yet may hold
    // null here, which counts as 1.
    qint64 counter() {
        return StandIn::instance()
            .psql(u"SELECT coalesce(invoice_number_next, 1) FROM public.office WHERE id = "_qs + QString::number(practice.officeId))
            .trimmed()
            .toLongLong();
    }
    // An appointment stored through the device, so that its cache holds it.
    Appointment appointment(bool nonBillable, int day) {
        // `day` picks the day in March 2026, so day 2 gives 2 March at 9:00 local time. The end
        // lies 30 × 60 × 1,000,000 = 1,800,000,000 microseconds later, which is half an hour.
        const Timestamp start = Timestamp::localFromParts(QDate(2026, 3, day), QTime(9, 0));
        return *await(device.entities.add(Appointment{.patientId = patient,
                                                      .therapistId = therapist,
                                                      .officeId = practice.officeId,
                                                      .start = start,
                                                      .end = start.addMicros(30LL * 60 * 1000000),
                                                      .status = u"didNotShowUp"_qs,
                                                      .nonBillable = nonBillable}));
    }
    // An issued invoice with its lines, stored through the device: a draft with its lines, then issued.
    Invoice issuedInvoice(std::vector<InvoiceItem> lines, qint64 total, const std::vector<qint64>& appointmentIds) {
        // The invoice has to be stored before its lines because they need its id. `total` is taken
        // as given and not summed from the lines, so a test can choose the two independently.
        std::optional<Invoice> stored = await(device.entities.add(Invoice{.officeId = practice.officeId,
                                                                          .patientId = patient,
                                                                          .createdAt = Clock::now(),
                                                                          .payerType = u"self_pay"_qs,
                                                                          .type = u"no_show"_qs,
                                                                          .status = u"draft"_qs,
                                                                          .currency = u"EUR"_qs,
                                                                          .totalCents = total,
                                                                          .notes = encodeInvoiceMetadata(appointmentIds),
                                                                          .issuedAt = Clock::now()}));
        // EXPECT and not ASSERT, because the ASSERT macros of GoogleTest return without a value
        // and therefore fit only functions that return void.
        EXPECT_TRUE(stored && stored->id);
        for (InvoiceItem& l : lines) {
            l.invoiceId = *stored->id;
            l.officeId = practice.officeId;
            l.createdAt = Clock::now();
        }
        EXPECT_EQ(await(device.children.replaceAllForParent(lines, *stored->id, {})), UpdateResult::Updated);
        // Copied before the status changes, since the update is given both the new record and the
        // one it replaces.
        const Invoice asDraft = *stored;
        stored->status = u"issued"_qs;
        EXPECT_TRUE(await(device.entities.update(*stored, asDraft)));
        return *stored;
    }
};

// Builds a line whose total follows from its quantity and unit price, so 2 at 1500 gives 3000. The
// invoice and office ids stay open until issuedInvoice() fills them in.
InvoiceItem line(std::optional<qint64> appointment, const char* text, qint64 quantity, qint64 unitCents,
                 bool deleted = false) {
    return InvoiceItem{.appointmentId = appointment,
                       .description = QString::fromUtf8(text),
                       .quantity = quantity,
                       .unitPriceCents = unitCents,
                       .totalCents = quantity * unitCents,
                       .deleted = deleted};
}

// Follows one cancellation through everything it touches: the returned storno invoice, the
// backend's rows, the device's cache, the appointments and finally a second attempt on the same
// invoice.
TEST(InvoiceCancellationITest, StornoWithNegatedLinesNumberLinksAndReleasedAppointments) {
    CancellationHarness h;
    const Appointment noShow = h.appointment(true, 2);
    const Appointment plain = h.appointment(false, 3);
    const Appointment ofDeletedLine = h.appointment(true, 4);
    // The live lines add up to 6000 + 3000 + 3000 = 12000; the deleted line of 999 is not part of
    // the total. Two lines share one appointment, so its id must still appear once in the
    // metadata. The ids are passed with the later appointment first, while the checks below expect
    // them ascending.
    const Invoice target = h.issuedInvoice({line(*noShow.id, "Ausfallgebühr 2.3.", 1, 6000),
                                            line(*noShow.id, "Ausfallgebühr Nachtrag", 2, 1500),
                                            line(*plain.id, "Ausfall 3.3.", 1, 3000),
                                            line(*ofDeletedLine.id, "gelöscht", 1, 999, true)},
                                           12000, {*plain.id, *noShow.id});
    // Counter and appointment row are read before the cancellation, as they are the baseline for
    // the checks after it.
    const qint64 counterBefore = h.counter();
    const Json plainBefore = h.row("appointment", *plain.id);

    const InvoiceCancellationResult result = await(h.device.service.cancel(target));
    ASSERT_FALSE(result.error) << result.error->toStdString();
    // The checks below dereference both the invoice and its id, so the test has to stop here if
    // either is missing.
    ASSERT_TRUE(result.stornoInvoice && result.stornoInvoice->id);
    const Invoice& storno = *result.stornoInvoice;
    EXPECT_EQ(storno.type, u"storno"_qs);
    EXPECT_EQ(storno.status, u"issued"_qs);
    // The negated total of the target, which also equals the sum of the three storno lines: -6000
    // - 3000 - 3000.
    EXPECT_EQ(storno.totalCents, -12000);
    EXPECT_EQ(storno.patientId, target.patientId);
    EXPECT_EQ(storno.payerType, u"self_pay"_qs);
    EXPECT_EQ(storno.currency, u"EUR"_qs);
    EXPECT_TRUE(storno.issuedAt);
    EXPECT_FALSE(storno.datevExportedAt);
    // The backend numbers by the practice's month (Europe/Berlin), whatever zone this process runs in.
    const QDate berlinToday = QDateTime::currentDateTimeUtc().toTimeZone(QTimeZone("Europe/Berlin")).date();
    // With a counter of 7 in March 2026 the number would be R2603-7. It uses the counter value
    // from before the call, as that was the next free number.
    EXPECT_EQ(storno.publicInvoiceNumber,
              u"R"_qs + berlinToday.toString(u"yyMM"_qs) + u'-' + QString::number(counterBefore));
    // One cancellation uses up exactly one number; the target keeps its own.
    EXPECT_EQ(h.counter(), counterBefore + 1);
    // The storno invoice carries the target's appointment ids and points to the target. Comparing
    // the decoded form keeps the check independent of how the JSON text is laid out.
    EXPECT_EQ(decodeInvoiceMetadata(storno.notes),
              (InvoiceMetadata{.appointmentIds = {*noShow.id, *plain.id}, .cancelsInvoiceId = *target.id}));

    // The backend's rows, read back as records.
    const Invoice storedTarget = Invoice::fromJson(h.row("invoice", *target.id));
    EXPECT_EQ(storedTarget.status, u"cancelled"_qs);
    EXPECT_EQ(storedTarget.totalCents, 12000);
    // The opposite link: the target now names its storno invoice and still has its appointment
    // ids, so rewriting the notes must not drop them.
    EXPECT_EQ(decodeInvoiceMetadata(storedTarget.notes),
              (InvoiceMetadata{.appointmentIds = {*noShow.id, *plain.id}, .cancelledByInvoiceId = *storno.id}));
    EXPECT_EQ(Invoice::fromJson(h.row("invoice", *storno.id)).publicInvoiceNumber, storno.publicInvoiceNumber);
    // Sorted by id, because the comparison below goes by position and a query without an order
    // promises none.
    const Json lines = await(h.service->from(u"invoice_item"_qs)
                                 .select()
                                 .eq(u"invoice_id"_qs, *storno.id)
                                 .order(u"id"_qs)
                                 .rows());
    // Three lines and not four, since the deleted line of the target gets no counterpart. The loop
    // below indexes into the result, so a wrong size ends the test.
    ASSERT_EQ(lines.size(), 3u);
    struct Expected {
        qint64 appointment;
        const char* text;
        qint64 quantity, unit, total;
    };
    // The unit price changes its sign and the quantity does not: 2 × -1500 = -3000. Negating both
    // would make the total positive again.
    const std::vector<Expected> expected{{*noShow.id, "Storno: Ausfallgebühr 2.3.", 1, -6000, -6000},
                                         {*noShow.id, "Storno: Ausfallgebühr Nachtrag", 2, -1500, -3000},
                                         {*plain.id, "Storno: Ausfall 3.3.", 1, -3000, -3000}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const InvoiceItem l = InvoiceItem::fromJson(lines[i]);
        EXPECT_EQ(l.appointmentId, expected[i].appointment);
        EXPECT_EQ(l.description, QString::fromUtf8(expected[i].text));
        EXPECT_EQ(l.quantity, expected[i].quantity);
        EXPECT_EQ(l.unitPriceCents, expected[i].unit);
        EXPECT_EQ(l.totalCents, expected[i].total);
        EXPECT_FALSE(l.deleted);
    }

    // The device's cache holds both invoices and the storno lines as stored.
    const auto cached = await(h.device.local.db->invoiceDao().getAll());
    // Returns an iterator into `cached`, which may be its end; both ids are therefore asserted to
    // be present before anything is read through it.
    const auto find = [&](qint64 id) {
        return std::find_if(cached.begin(), cached.end(), [&](const Invoice& i) { return i.id == id; });
    };
    ASSERT_NE(find(*storno.id), cached.end());
    ASSERT_NE(find(*target.id), cached.end());
    EXPECT_EQ(find(*target.id)->status, u"cancelled"_qs);
    EXPECT_EQ(find(*storno.id)->publicInvoiceNumber, storno.publicInvoiceNumber);
    EXPECT_EQ(await(h.device.children.getAllForParent<InvoiceItem>(*storno.id)).size(), 3u);

    // The no-show appointment is free again; the others are untouched.
    EXPECT_FALSE(h.row("appointment", *noShow.id)["non_billable"].get<bool>());
    // This appointment was billable from the start, so there was nothing to release. Comparing the
    // whole row shows that it was not written with other values either.
    EXPECT_EQ(h.row("appointment", *plain.id), plainBefore);
    // Only a deleted line of the target refers to this appointment, so the target did not bill it
    // and cancelling must leave its flag set.
    EXPECT_TRUE(h.row("appointment", *ofDeletedLine.id)["non_billable"].get<bool>());

    // The cancelled invoice is blocked now; a copy that still says "issued" is refused by the backend.
    EXPECT_EQ(InvoiceCancellationService::blockedReason(find(*target.id)[0]), u"Die Rechnung wurde bereits storniert."_qs);
    // `target` is the test's own copy from before the cancellation and still has the status
    // issued, so blockedReason() lets it pass. The same text therefore has to come from the
    // backend's refusal this time.
    const InvoiceCancellationResult again = await(h.device.service.cancel(target));
    EXPECT_FALSE(again.stornoInvoice);
    EXPECT_EQ(again.error, u"Die Rechnung wurde bereits storniert."_qs);
    // The refused second attempt left the single storno invoice alone and took no number.
    EXPECT_EQ(h.count(u"type = 'storno'"_qs), 1);
    EXPECT_EQ(h.counter(), counterBefore + 1);
}

// The only line is deleted, yet the invoice has a total of 500. The storno total is the negated
// invoice total, -500, and is not derived from the lines, of which there are none to copy.
TEST(InvoiceCancellationITest, AnInvoiceWithoutLiveLinesGivesAStornoWithoutLines) {
    CancellationHarness h;
    const Invoice target = h.issuedInvoice({line(std::nullopt, "weg", 1, 500, true)}, 500, {});
    const InvoiceCancellationResult result = await(h.device.service.cancel(target));
    ASSERT_TRUE(result.stornoInvoice) << result.error.value_or(QString()).toStdString();
    EXPECT_EQ(result.stornoInvoice->totalCents, -500);
    EXPECT_EQ(decodeInvoiceMetadata(result.stornoInvoice->notes),
              (InvoiceMetadata{.appointmentIds = {}, .cancelsInvoiceId = *target.id}));
    EXPECT_TRUE(await(h.service->from(u"invoice_item"_qs).select().eq(u"invoice_id"_qs, *result.stornoInvoice->id).rows()).empty());
}

// Two devices cancel the same issued invoice at once. Both copies say issued, so neither is
// stopped locally and the backend has to decide.
TEST(InvoiceCancellationITest, ParallelCancellationsFromTwoDevicesCreateOneStorno) {
    CancellationHarness h;
    Device second(h.practice.adminEmail, h.practice.officeId);
    const Invoice target = h.issuedInvoice({line(std::nullopt, "Behandlung", 1, 8000)}, 8000, {});
    // Gives the second device the target's line. A device that does not know a line is refused
    // with the general message, as the next test shows, while this test is about the refusal of an
    // invoice that is already cancelled.
    await(second.local.db->invoiceItemDao().insertAll(await(h.device.local.db->invoiceItemDao().getAll())));
    // Sized before the coroutines start, because they hold references to the elements and a
    // growing vector would move them.
    std::vector<InvoiceCancellationResult> results(2);
    int done = 0;
    // The invoice is taken by value, so it lives in the coroutine's own frame. The service, the
    // result and the counter are references to locals of the test, which waits for both runs
    // before it reads them.
    auto run = [](InvoiceCancellationService& s, Invoice i, InvoiceCancellationResult& out, int& finished) -> QCoro::Task<void> {
        out = co_await s.cancel(i);
        ++finished;
    };
    auto a = run(h.device.service, target, results[0], done);
    auto b = run(second.service, target, results[1], done);
    ASSERT_TRUE(spinUntil([&] { return done == 2; }, 30000));
    // Exactly one succeeds, but which one depends on timing, so the check counts successes instead
    // of naming a winner.
    EXPECT_EQ(int(bool(results[0].stornoInvoice)) + int(bool(results[1].stornoInvoice)), 1);
    for (const auto& r : results)
        if (!r.stornoInvoice) EXPECT_EQ(r.error, u"Die Rechnung wurde bereits storniert."_qs);
    EXPECT_EQ(h.count(u"type = 'storno'"_qs), 1);
}

// Runs three different refusals against one target and checks after each that nothing changed. The
// successful cancellation at the end shows that none of them left the invoice in a state that
// blocks it.
TEST(InvoiceCancellationITest, RefusedCancellationsWriteNothing) {
    CancellationHarness h;
    const Invoice target = h.issuedInvoice({line(std::nullopt, "Behandlung", 1, 8000)}, 8000, {});
    const qint64 counterBefore = h.counter();
    const Json targetBefore = h.row("invoice", *target.id);
    // Covers the three things a partial write would touch: a storno invoice, the number counter
    // and the target's row with its status and notes.
    const auto nothingWritten = [&] {
        EXPECT_EQ(h.count(u"type = 'storno'"_qs), 0);
        EXPECT_EQ(h.counter(), counterBefore);
        EXPECT_EQ(h.row("invoice", *target.id), targetBefore);
    };
    {
        SCOPED_TRACE("a line the device does not know of");
        // Inserted past the device, so the backend has two lines for this invoice and the device's
        // cache only one.
        h.insert("invoice_item", Json{{"invoice_id", *target.id}, {"description", "neu"}, {"total_cents", 100}});
        const InvoiceCancellationResult r = await(h.device.service.cancel(target));
        EXPECT_FALSE(r.stornoInvoice);
        EXPECT_EQ(r.error, u"Die Rechnung konnte nicht storniert werden."_qs);
        nothingWritten();
        // Takes the extra line away again. If it stayed, the later cases and the final
        // cancellation would meet this refusal instead of their own outcome.
        StandIn::instance().psql(u"DELETE FROM public.invoice_item WHERE description = 'neu'"_qs);
    }
    {
        SCOPED_TRACE("a therapist without the back-office right");
        // A separate device with its own login in the same practice, so that only the user's role
        // differs from the administrator's.
        Device therapist(addPracticeUser(h.practice.officeId, u"therapist"_qs), h.practice.officeId);
        const InvoiceCancellationResult r = await(therapist.service.cancel(target));
        EXPECT_FALSE(r.stornoInvoice);
        EXPECT_EQ(r.error, u"Die Rechnung konnte nicht storniert werden."_qs);
        nothingWritten();
    }
    {
        SCOPED_TRACE("an id that was not reserved");
        // The line's id is the key in the descriptions sent below. With the one line described,
        // the storno id is what remains to be refused.
        const auto lines = await(h.device.children.getAllForParent<InvoiceItem>(*target.id));
        ASSERT_EQ(lines.size(), 1u);
        const BackendException e = backendFailure([&] {
            // Calls the procedure directly, since cancel() accepts only the invoice and gives no
            // way to pass a storno id. The target's id plus 1000 stands for an id nobody reserved.
            await(h.device.client->rpc(u"cancel_invoice"_qs, Json{{"p_invoice_id", *target.id},
                                                                   {"p_storno_id", *target.id + 1000},
                                                                   {"p_storno_notes", nullptr},
                                                                   {"p_target_notes", nullptr},
                                                                   {"p_descriptions", Json{{std::to_string(*lines[0].id), "x"}}}}));
        });
        // Code and message are both checked, so that a refusal for some other reason does not pass
        // for this one.
        EXPECT_EQ(e.code, u"22023"_qs);
        EXPECT_TRUE(e.message.contains(u"not reserved"_qs)) << e.message.toStdString();
        nothingWritten();
    }
    // Afterwards the cancellation goes through.
    const InvoiceCancellationResult r = await(h.device.service.cancel(target));
    EXPECT_TRUE(r.stornoInvoice) << r.error.value_or(QString()).toStdString();
}

}  // namespace
}  // namespace halvex
