// An appointment's Heilpraktiker fee items against the stand-in over a real encrypted cache: the load
// with catalogue and service blocks, and every edit ending in one replacement of the appointment's rows
// (numbered 0..n-1), also when edits overlap or the backend refuses.
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_view_model.h"

#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

HeilpraktikerCatalogEntry entry(const char* type, const char* code, const char* name, qint64 min, qint64 max) {
    return {.type = QString::fromUtf8(type), .code = QString::fromUtf8(code), .name = QString::fromUtf8(name),
            .priceMinCents = min, .priceMaxCents = max};
}

struct StoredItem {
    QString type, code, name;
    qint64 price;
    bool analog;
    qint64 sortOrder;
    friend bool operator==(const StoredItem&, const StoredItem&) = default;
    friend void PrintTo(const StoredItem& s, std::ostream* os) {
        *os << s.type.toStdString() << ' ' << s.code.toStdString() << " (" << s.name.toStdString() << ") " << s.price
            << (s.analog ? " analog" : "") << " #" << s.sortOrder;
    }
};

struct Device {
    Practice practice = createPractice(u"Naturheilpraxis Linde"_qs);
    TestClient client = signedIn(practice.adminEmail);
    DatabaseFixture local;
    SyncStack sync{*client, *local.db, TimerSource::system()};
    RecordingToasts toasts;
    QObject screen;
    qint64 therapistId = addTherapist(practice, u"Mira"_qs, u"Falk"_qs);
    qint64 patientId = addPatientRow(*client, practice.officeId, "Ida", "Brandt");
    std::vector<HeilpraktikerCatalogEntry> catalog{entry("GebüH", "1", "Erste Anamnese", 1000, 2200),
                                                   entry("GebüH", "9.1", "Injektion", 500, 0),
                                                   entry("GOÄ", "5", "Symptombezogene Untersuchung", 466, 1072)};
    bool catalogFails = false;
    int appointments = 0;

    Device() = default;
    // Another desk of `first`'s practice, its cache loaded with what is stored so far.
    struct SecondDesk {};
    Device(const Device& first, SecondDesk)
        : practice(first.practice), therapistId(first.therapistId), patientId(first.patientId) {
        load();
    }
    // Another desk's items reach this one's cache as they are stored.
    void followItems() {
        sync.children.startSubscription<AppointmentHeilpraktikerItem>();
        ASSERT_TRUE(spinUntil([&] {
            auto* ch = sync.children.channelSupervisor().channel(u"appointment_heilpraktiker_item"_qs);
            return ch && ch->isJoined();
        }, 10000));
    }
    std::size_t cachedCount(qint64 appointment) {
        std::size_t n = 0;
        for (const auto& i : await(sync.children.getAllForParent<AppointmentHeilpraktikerItem>(appointment)))
            if (!i.deleted) ++n;
        return n;
    }

    qint64 insert(const QString& table, Json row) {
        row["office_id"] = practice.officeId;
        return await(client->from(table).insert(row).select().single().rows())["id"].get<qint64>();
    }
    qint64 addAppointment(const char* roles) {
        await(serviceClient()->from(u"therapist"_qs).update(Json{{"roles", roles}}).eq(u"id"_qs, therapistId).execute());
        const Timestamp start = Timestamp::localFromParts(QDate::currentDate(), QTime(8 + appointments++, 0));
        return insert(u"appointment"_qs, {{"patient_id", patientId},
                                          {"therapist_id", therapistId},
                                          {"start", start.toIsoUtc().toStdString()},
                                          {"end", start.addMicros(45 * 60'000'000LL).toIsoUtc().toStdString()},
                                          {"status", "planned"},
                                          {"type", "heilpraktiker"}});
    }
    qint64 addBlock(const char* name, std::vector<Json> items) {
        const qint64 block = insert(u"heilpraktiker_service_block"_qs, {{"name", name}});
        for (Json& item : items) {
            item["block_id"] = block;
            insert(u"heilpraktiker_service_block_item"_qs, item);
        }
        return block;
    }
    void addItem(qint64 appointment, const char* type, const char* code, qint64 price, int sortOrder, bool deleted = false) {
        insert(u"appointment_heilpraktiker_item"_qs, {{"appointment_id", appointment},
                                                      {"type", type},
                                                      {"code", code},
                                                      {"name", std::string("Position ") + code},
                                                      {"price_cents", price},
                                                      {"sort_order", sortOrder},
                                                      {"deleted", deleted}});
    }
    void load() {
        await(sync.office.initialLoadFromRemote());
        for (const QString& table : {u"therapist"_qs, u"appointment"_qs, u"heilpraktiker_service_block"_qs})
            EXPECT_TRUE(await(sync.entities.loadTable(table))) << table.toStdString();
        for (const QString& table : {u"heilpraktiker_service_block_item"_qs, u"appointment_heilpraktiker_item"_qs})
            EXPECT_TRUE(await(sync.children.loadTable(table))) << table.toStdString();
    }
    std::unique_ptr<AppointmentDetailViewModel> open(qint64 id, bool waitForLoad = true) {
        const Json row = await(client->from(u"appointment"_qs).select().eq(u"id"_qs, id).rows())[0];
        const Json therapist = await(client->from(u"therapist"_qs).select().eq(u"id"_qs, therapistId).rows())[0];
        AppointmentWithDetails details{.appointment = Appointment::fromJson(row), .therapist = Therapist::fromJson(therapist)};
        auto lock = Stream<AppLockState>::replaying();
        AppointmentDetailViewModel::Dependencies deps{.entities = &sync.entities, .lockStates = lock, .toast = &toasts};
        deps.children = &sync.children;
        deps.loadHeilpraktikerCatalog = [this]() -> QCoro::Task<std::vector<HeilpraktikerCatalogEntry>> {
            if (catalogFails) throw std::runtime_error("catalogue offline");
            co_return std::vector<HeilpraktikerCatalogEntry>(catalog);  // a copy: the fixture keeps its list
        };
        auto vm = std::make_unique<AppointmentDetailViewModel>(details, deps);
        vm->attachContext(&screen);
        if (waitForLoad)
            EXPECT_TRUE(spinUntil([&] { return vm->heilpraktikerLoaded || vm->heilpraktikerLoadFailed; }, 5000));
        return vm;
    }
    // The backend's live rows of the appointment in their stored order.
    std::vector<StoredItem> stored(qint64 appointment) {
        const Json rows = await(serviceClient()
                                    ->from(u"appointment_heilpraktiker_item"_qs)
                                    .select()
                                    .eq(u"appointment_id"_qs, appointment)
                                    .eq(u"deleted"_qs, false)
                                    .order(u"sort_order"_qs)
                                    .rows());
        std::vector<StoredItem> out;
        for (const Json& r : rows)
            out.push_back({QString::fromStdString(r["type"].get<std::string>()), QString::fromStdString(r["code"].get<std::string>()),
                           QString::fromStdString(r["name"].get<std::string>()), r["price_cents"].get<qint64>(),
                           r["is_analog"].get<bool>(), r["sort_order"].get<qint64>()});
        return out;
    }
    static std::vector<QString> shown(const AppointmentDetailViewModel& vm) {
        std::vector<QString> out;
        for (const ServiceBlockItemDraft& d : vm.state().heilpraktikerItems())
            out.push_back(d.type + u' ' + d.code + (d.isAnalog ? u"a"_qs : QString()) + u' ' + QString::number(d.priceCents));
        return out;
    }
};

// The backend's items in the form of Device::shown.
std::vector<QString> storedAsShown(Device& d, qint64 appointment) {
    std::vector<QString> out;
    for (const StoredItem& s : d.stored(appointment))
        out.push_back(s.type + u' ' + s.code + (s.analog ? u"a"_qs : QString()) + u' ' + QString::number(s.price));
    return out;
}

TEST(AppointmentHeilpraktikerITest, TheLoadBringsTheLiveItemsInOrderWithCatalogueAndBlocks) {
    Device d;
    const qint64 a = d.addAppointment("heilpraktiker");
    d.addItem(a, "GOÄ", "5", 900, 2);
    d.addItem(a, "GebüH", "1", 1500, 0);
    d.addItem(a, "GebüH", "4", 800, 1, /*deleted=*/true);
    d.addBlock("Erstbehandlung", {Json{{"type", "GebüH"}, {"code", "1"}, {"name", "Anamnese"}, {"price_cents", 1800}}});
    d.load();
    auto vm = d.open(a);
    EXPECT_TRUE(vm->heilpraktikerEditable());
    EXPECT_EQ(Device::shown(*vm), (std::vector<QString>{u"GebüH 1 1500"_qs, u"GOÄ 5 900"_qs}));
    EXPECT_EQ(vm->state().heilpraktikerCatalog().size(), 3u);
    ASSERT_EQ(vm->state().serviceBlocks().size(), 1u);
    EXPECT_EQ(vm->state().serviceBlocks()[0].name, u"Erstbehandlung"_qs);

    // A failing catalogue leaves the items and blocks loaded.
    d.catalogFails = true;
    auto without = d.open(a);
    EXPECT_TRUE(without->heilpraktikerEditable());
    EXPECT_TRUE(without->state().heilpraktikerCatalog().empty());
    EXPECT_EQ(Device::shown(*without).size(), 2u);

    // A therapist without the role loads nothing.
    const qint64 physio = d.addAppointment("physiotherapist");
    d.load();
    auto other = d.open(physio, false);
    spinUntil([] { return false; }, 200);
    EXPECT_FALSE(other->heilpraktikerLoaded);
    EXPECT_TRUE(other->state().serviceBlocks().empty());
}

TEST(AppointmentHeilpraktikerITest, EveryEditWritesTheWholeListNumberedFromZero) {
    Device d;
    const qint64 a = d.addAppointment("heilpraktiker");
    d.addItem(a, "GebüH", "1", 1500, 0);
    const qint64 first = d.addBlock("Ausleitung", {
        Json{{"type", "GOÄ"}, {"code", "1"}, {"name", "Beratung"}, {"price_cents", 466}, {"is_analog", true}, {"sort_order", 1}},
        Json{{"type", "GebüH"}, {"code", "1"}, {"name", "Anamnese"}, {"price_cents", 1800}, {"sort_order", 0}},
        Json{{"type", "GebüH"}, {"code", "26"}, {"name", "Gelöscht"}, {"price_cents", 100}, {"sort_order", 2}, {"deleted", true}},
    });
    const qint64 second = d.addBlock("Beratung", {
        Json{{"type", "GOÄ"}, {"code", "1"}, {"name", "Beratung"}, {"price_cents", 999}, {"sort_order", 0}},
        Json{{"type", "GOÄ"}, {"code", "3"}, {"name", "Eingehende Beratung"}, {"price_cents", 2011}, {"sort_order", 1}},
    });
    d.load();
    auto vm = d.open(a);
    const QString pos = u"Position 1"_qs;

    // Two blocks both holding GOÄ 1: the first block's price and flag win; present and deleted items stay out.
    await(vm->addServiceBlocksToAppointment({first, second}));
    const std::vector<StoredItem> afterBlocks{{u"GebüH"_qs, u"1"_qs, pos, 1500, false, 0},
                                              {u"GOÄ"_qs, u"1"_qs, u"Beratung"_qs, 466, true, 1},
                                              {u"GOÄ"_qs, u"3"_qs, u"Eingehende Beratung"_qs, 2011, false, 2}};
    EXPECT_EQ(d.stored(a), afterBlocks);
    EXPECT_EQ(Device::shown(*vm), (std::vector<QString>{u"GebüH 1 1500"_qs, u"GOÄ 1a 466"_qs, u"GOÄ 3 2011"_qs}));

    // A block with nothing new: a toast and no write.
    d.toasts.shown.clear();
    await(vm->addServiceBlocksToAppointment({second}));
    EXPECT_EQ(d.toasts.of(u"info"_qs), QStringList{u"Keine neuen Positionen übernommen."_qs});
    EXPECT_EQ(d.stored(a), afterBlocks);

    // Catalogue positions start at their maximum price; present keys and repeats are skipped.
    await(vm->addHeilpraktikerCatalogEntries({d.catalog[1], d.catalog[0], d.catalog[1], d.catalog[2]}));
    EXPECT_EQ(Device::shown(*vm), (std::vector<QString>{u"GebüH 1 1500"_qs, u"GOÄ 1a 466"_qs, u"GOÄ 3 2011"_qs,
                                                         u"GebüH 9.1 0"_qs, u"GOÄ 5 1072"_qs}));
    ASSERT_EQ(d.stored(a).size(), 5u);

    // Price and analog flag; an index out of range changes nothing.
    await(vm->updateHeilpraktikerItem(4, true, 123456));
    await(vm->updateHeilpraktikerItem(5, true, 1));
    await(vm->updateHeilpraktikerItem(-1, true, 1));
    EXPECT_EQ(d.stored(a)[4], (StoredItem{u"GOÄ"_qs, u"5"_qs, u"Symptombezogene Untersuchung"_qs, 123456, true, 4}));

    // Removing the first moves the rest up and numbers them anew; the ids of the rows are not kept.
    await(vm->removeHeilpraktikerItem(0));
    std::vector<StoredItem> rows = d.stored(a);
    ASSERT_EQ(rows.size(), 4u);
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].sortOrder, qint64(i));
    EXPECT_EQ(rows[0].code, u"1"_qs);
    EXPECT_EQ(rows[0].type, u"GOÄ"_qs);
    // The cache holds exactly what the backend returned.
    EXPECT_EQ(await(d.sync.children.getAllForParent<AppointmentHeilpraktikerItem>(a)).size(), 4u);

    // Two edits started together: the second waits for the first and keeps its change.
    auto e1 = vm->updateHeilpraktikerItem(0, true, 111);
    auto e2 = vm->updateHeilpraktikerItem(3, false, 222);
    await(std::move(e1)), await(std::move(e2));
    rows = d.stored(a);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].price, 111);
    EXPECT_TRUE(rows[0].analog);
    EXPECT_EQ(rows[3].price, 222);
    EXPECT_FALSE(rows[3].analog);

    for (int i = 0; i < 4; ++i) await(vm->removeHeilpraktikerItem(0));
    EXPECT_EQ(d.stored(a), std::vector<StoredItem>{}) << "the empty list deletes every row";
    EXPECT_EQ(Device::shown(*vm), std::vector<QString>{});
}

// Another device replaced the items after this page had read them (its list reached this device's
// cache): an edit of an item it replaced is not applied again over its list, but refused and told, and
// the table then shows the stored items, from which the edit saves.
TEST(AppointmentHeilpraktikerITest, AnEditOfAnItemReplacedElsewhereIsRefusedAndTheStoredItemsShown) {
    Device d;
    const qint64 a = d.addAppointment("heilpraktiker");
    d.addItem(a, "GebüH", "1", 1500, 0);
    d.addItem(a, "GebüH", "9.1", 500, 1);
    d.load();
    auto vm = d.open(a);
    AppointmentHeilpraktikerItem other{.appointmentId = a, .officeId = d.practice.officeId, .type = u"GOÄ"_qs,
                                       .code = u"5"_qs, .name = u"Untersuchung"_qs, .priceCents = 700, .sortOrder = 0};
    ASSERT_EQ(await(d.sync.children.replaceAllForParent<AppointmentHeilpraktikerItem>(
                  {other, AppointmentHeilpraktikerItem{.appointmentId = a, .officeId = d.practice.officeId, .type = u"GebüH"_qs,
                                                       .code = u"9.1"_qs, .name = u"Injektion"_qs, .priceCents = 500, .sortOrder = 1}},
                  a, await(d.sync.children.getAllForParent<AppointmentHeilpraktikerItem>(a)))),
              UpdateResult::Updated);
    const std::vector<StoredItem> theirs{{u"GOÄ"_qs, u"5"_qs, u"Untersuchung"_qs, 700, false, 0},
                                         {u"GebüH"_qs, u"9.1"_qs, u"Injektion"_qs, 500, false, 1}};
    EXPECT_EQ(Device::shown(*vm), (std::vector<QString>{u"GebüH 1 1500"_qs, u"GebüH 9.1 500"_qs}));
    await(vm->updateHeilpraktikerItem(1, false, 650));
    EXPECT_EQ(d.toasts.of(u"blocked"_qs),
              QStringList{u"Die Leistungen wurden inzwischen geändert. Deine Änderung wurde nicht gespeichert."_qs});
    EXPECT_EQ(d.stored(a), theirs) << "the other device's items were overwritten";
    EXPECT_EQ(Device::shown(*vm), (std::vector<QString>{u"GOÄ 5 700"_qs, u"GebüH 9.1 500"_qs}));
    // From the stored items the edit saves.
    await(vm->updateHeilpraktikerItem(1, false, 650));
    EXPECT_EQ(d.stored(a), (std::vector<StoredItem>{theirs[0], {u"GebüH"_qs, u"9.1"_qs, u"Injektion"_qs, 650, false, 1}}));
    EXPECT_EQ(Device::shown(*vm), (std::vector<QString>{u"GOÄ 5 700"_qs, u"GebüH 9.1 650"_qs}));

    // A refused write: the toast, the stored rows unchanged, and the table shows them again.
    StandIn::instance().psql(u"ALTER TABLE public.appointment_heilpraktiker_item ADD CONSTRAINT refuse_all CHECK (price_cents < 0) NOT VALID"_qs);
    d.toasts.shown.clear();
    await(vm->removeHeilpraktikerItem(0));
    StandIn::instance().psql(u"ALTER TABLE public.appointment_heilpraktiker_item DROP CONSTRAINT refuse_all"_qs);
    EXPECT_EQ(d.toasts.of(u"error"_qs), QStringList{u"Leistungen konnten nicht gespeichert werden."_qs});
    EXPECT_EQ(d.stored(a).size(), 2u);
    EXPECT_EQ(Device::shown(*vm).size(), 2u);
}

TEST(AppointmentHeilpraktikerITest, AfterAFailedLoadNothingIsEditedOrWritten) {
    Device d;
    const qint64 a = d.addAppointment("heilpraktiker");
    d.addItem(a, "GebüH", "1", 1500, 0);
    d.load();
    const Json row = await(d.client->from(u"appointment"_qs).select().eq(u"id"_qs, a).rows())[0];
    const Json therapist = await(d.client->from(u"therapist"_qs).select().eq(u"id"_qs, d.therapistId).rows())[0];
    // Without the child-table service the items cannot be read.
    AppointmentDetailViewModel vm(AppointmentWithDetails{.appointment = Appointment::fromJson(row), .therapist = Therapist::fromJson(therapist)},
                                  {.entities = &d.sync.entities, .lockStates = Stream<AppLockState>::replaying(), .toast = &d.toasts});
    ASSERT_TRUE(spinUntil([&] { return vm.heilpraktikerLoadFailed; }, 5000));
    EXPECT_FALSE(vm.heilpraktikerEditable());
    await(vm.addHeilpraktikerCatalogEntries({d.catalog[0]}));
    EXPECT_TRUE(vm.state().heilpraktikerItems().empty());
    EXPECT_EQ(d.stored(a).size(), 1u) << "the stored item survives";
}

// Two desks' pages of one appointment, each changing the items it shows. The sequence seen at two desks
// (B's page open before A's save; A adds a position; it reaches B's cache; B removes another) keeps
// both. An edit of a position the other desk changed meanwhile is refused and told, whether or not that
// change had reached this desk, and the page then shows the stored items: the later desk does not win
// silently.
TEST(AppointmentHeilpraktikerITest, TwoDesksKeepEachOthersItemsAndAClashIsRefused) {
    Device front;
    const qint64 a = front.addAppointment("heilpraktiker");
    front.addItem(a, "GebüH", "1", 1500, 0);
    front.addItem(a, "GebüH", "9.1", 500, 1);
    front.load();
    Device back(front, Device::SecondDesk{});
    const QString told = u"Die Leistungen wurden inzwischen geändert. Deine Änderung wurde nicht gespeichert."_qs;

    // The same position, the other desk's change not yet here.
    {
        auto mine = front.open(a), theirs = back.open(a);
        await(mine->updateHeilpraktikerItem(1, false, 700));
        back.toasts.shown.clear();
        await(theirs->updateHeilpraktikerItem(1, true, 650));
        EXPECT_EQ(back.toasts.of(u"blocked"_qs), QStringList{told});
        EXPECT_EQ(storedAsShown(front, a), (std::vector<QString>{u"GebüH 1 1500"_qs, u"GebüH 9.1 700"_qs}))
            << "the first desk's price was overwritten";
        EXPECT_EQ(Device::shown(*theirs), (std::vector<QString>{u"GebüH 1 1500"_qs, u"GebüH 9.1 700"_qs}));
    }

    front.followItems();
    back.followItems();
    auto theirs = back.open(a);
    auto mine = front.open(a);
    // A adds a position; it reaches B; B removes another.
    await(mine->addHeilpraktikerCatalogEntries({front.catalog[2]}));
    ASSERT_TRUE(spinUntil([&] { return back.cachedCount(a) == 3; }, 10000));
    back.toasts.shown.clear();
    await(theirs->removeHeilpraktikerItem(0));
    EXPECT_TRUE(back.toasts.shown.empty());
    const std::vector<QString> both{u"GebüH 9.1 700"_qs, u"GOÄ 5 1072"_qs};
    EXPECT_EQ(storedAsShown(front, a), both) << "a desk's change was lost";
    EXPECT_EQ(Device::shown(*theirs), both) << "the page shows what is stored";
    EXPECT_TRUE(spinUntil([&] { return front.cachedCount(a) == 2; }, 10000));

    // A changes a price; it reaches B, whose page still shows the old one; B ticks "Analog" on it.
    ASSERT_EQ(Device::shown(*mine)[2], u"GOÄ 5 1072"_qs);
    await(mine->updateHeilpraktikerItem(2, false, 900));
    ASSERT_TRUE(spinUntil([&] {
        for (const auto& i : await(back.sync.children.getAllForParent<AppointmentHeilpraktikerItem>(a)))
            if (i.code == u"5" && i.priceCents == 900) return true;
        return false;
    }, 10000));
    EXPECT_EQ(Device::shown(*theirs)[1], u"GOÄ 5 1072"_qs);
    await(theirs->updateHeilpraktikerItem(1, true, 1072));
    EXPECT_EQ(back.toasts.of(u"blocked"_qs), QStringList{told});
    EXPECT_EQ(storedAsShown(front, a), (std::vector<QString>{u"GebüH 9.1 700"_qs, u"GOÄ 5 900"_qs}))
        << "the first desk's price was overwritten";
    EXPECT_EQ(Device::shown(*theirs), (std::vector<QString>{u"GebüH 9.1 700"_qs, u"GOÄ 5 900"_qs}));
    // From what is shown now, the tick saves.
    await(theirs->updateHeilpraktikerItem(1, true, 900));
    EXPECT_EQ(storedAsShown(front, a), (std::vector<QString>{u"GebüH 9.1 700"_qs, u"GOÄ 5a 900"_qs}));
}

}  // namespace
}  // namespace halvex
