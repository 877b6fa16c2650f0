// The block editor against the stand-in over a real encrypted cache: a block saved with its positions in
// one replacement, a retry after the positions failed, and an existing block read back in its order.
#include "ui/office/screens/leistungen/serviceblock/service_block_editor_view_model.h"

#include "data/billing/heilpraktiker/heilpraktiker_catalog_loader.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

struct Device {
    Practice practice = createPractice(u"Praxis Leistungsblöcke"_qs);
    TestClient client = signedIn(practice.adminEmail);
    DatabaseFixture local;
    SyncStack sync{*client, *local.db, TimerSource::system()};
    RecordingToasts toasts;
    QObject page;

    Device() { load(); }
    // Another desk of the same practice.
    explicit Device(const Practice& same) : practice(same) { load(); }
    void load() {
        await(sync.office.initialLoadFromRemote());
        EXPECT_TRUE(await(sync.entities.loadTable(u"heilpraktiker_service_block"_qs)));
        EXPECT_TRUE(await(sync.children.loadTable(u"heilpraktiker_service_block_item"_qs)));
    }
    ~Device() { spinFor(300); }

    std::unique_ptr<ServiceBlockEditorViewModel> editor(std::optional<HeilpraktikerServiceBlock> block = std::nullopt) {
        auto d = ServiceBlockEditorViewModel::entityDependencies(sync.entities, sync.children, sync.office, *client);
        d.toast = &toasts;
        auto vm = std::make_unique<ServiceBlockEditorViewModel>(std::move(block), std::move(d));
        vm->attachContext(&page);
        await(vm->loaded());
        return vm;
    }
    Json remote(const QString& table) {
        return await(client->from(table).select().eq(u"office_id"_qs, practice.officeId).order(u"id"_qs).rows());
    }
};

const HeilpraktikerCatalogEntry& position(const QString& key) {
    for (const auto& e : HeilpraktikerCatalogLoader::builtIn())
        if (e.key() == key) return e;
    throw std::logic_error("no such position");
}

QStringList codesInOrder(const Json& items) {
    std::vector<std::pair<qint64, QString>> rows;
    for (const Json& i : items)
        rows.emplace_back(i["sort_order"].get<qint64>(), QString::fromStdString(i["code"].get<std::string>()));
    std::sort(rows.begin(), rows.end());
    QStringList out;
    for (std::size_t k = 0; k < rows.size(); ++k)
        out << QString::number(rows[k].first) + u':' + rows[k].second;
    return out;
}

// The block "Ausleitung" with the positions 1 and 9.1 (10 € each), stored through the device; its id.
std::optional<qint64> storeBlockWithTwoPositions(Device& d) {
    const auto block =
        await(d.sync.entities.add(HeilpraktikerServiceBlock{.name = u"Ausleitung"_qs, .officeId = d.practice.officeId}));
    if (!block || !block->id) return std::nullopt;
    const auto item = [&](const char16_t* code, qint64 order) {
        return HeilpraktikerServiceBlockItem{.blockId = *block->id, .officeId = d.practice.officeId,
                                             .type = u"GebüH"_qs, .code = QString::fromUtf16(code),
                                             .name = u"Position"_qs, .priceCents = 1000, .sortOrder = order};
    };
    if (await(d.sync.children.replaceAllForParent(std::vector{item(u"1", 0), item(u"9.1", 1)}, *block->id, {})) !=
        UpdateResult::Updated)
        return std::nullopt;
    return block->id;
}

std::optional<HeilpraktikerServiceBlock> cachedBlockOf(Device& d, qint64 id) {
    return *await(d.sync.entities.observeById<HeilpraktikerServiceBlock>(id).first());
}

TEST(ServiceBlockEditorItest, ABlockIsSavedWithItsPositionsAndARetryUpdatesIt) {
    Device device;
    auto vm = device.editor();
    ASSERT_FALSE(vm->state().catalog->empty());
    vm->name()->setText(u"  Erstbehandlung Akupunktur "_qs);
    vm->addCatalogEntries({position(u"GebüH|1"_qs), position(u"GebüH|4"_qs), position(u"GOÄ|269"_qs)});
    vm->updateItemPriceText(1, u"12,5"_qs);
    vm->updateItemAnalog(2, true);

    {
        // The positions are refused: the block stays stored and known to the editor.
        InjectedFailure refused(u"heilpraktiker_service_block_item"_qs, u"INSERT"_qs, device.practice.officeId);
        EXPECT_FALSE(await(vm->saveBlock()));
    }
    EXPECT_EQ(device.toasts.of(u"error"_qs), QStringList{u"Positionen konnten nicht gespeichert werden."_qs});
    ASSERT_TRUE(vm->state().hasBlock());
    EXPECT_FALSE(vm->state().isSaving);
    EXPECT_EQ(device.remote(u"heilpraktiker_service_block"_qs).size(), 1u);

    // Two presses start one save; the second attempt updates the block instead of creating another.
    vm->removeItem(1);
    vm->addCatalogEntries({position(u"GebüH|4"_qs)});
    auto first = vm->saveBlock();
    EXPECT_FALSE(await(vm->saveBlock()));
    EXPECT_TRUE(await(std::move(first)));
    EXPECT_TRUE(device.toasts.has(u"info"_qs, u"Leistungsblock „Erstbehandlung Akupunktur“ gespeichert."_qs));
    const Json blocks = device.remote(u"heilpraktiker_service_block"_qs);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0]["name"], "Erstbehandlung Akupunktur");
    const Json items = device.remote(u"heilpraktiker_service_block_item"_qs);
    EXPECT_EQ(codesInOrder(items), (QStringList{u"0:1"_qs, u"1:269"_qs, u"2:4"_qs}));
    for (const Json& i : items) {
        EXPECT_EQ(i["block_id"], blocks[0]["id"]);
        if (i["code"] == "269") EXPECT_TRUE(i["is_analog"].get<bool>());
        if (i["code"] == "4") EXPECT_EQ(i["price_cents"], position(u"GebüH|4"_qs).priceMaxCents);
    }
}

TEST(ServiceBlockEditorItest, AnExistingBlockOpensInItsSavedOrderAndIsRewrittenWhole) {
    Device device;
    const auto block = await(device.sync.entities.add(
        HeilpraktikerServiceBlock{.name = u"Ausleitung"_qs, .officeId = device.practice.officeId}));
    ASSERT_TRUE(block && block->id);
    // Stored out of their order, so that the cache lists them otherwise than they were saved.
    const auto item = [&](const char16_t* code, qint64 order) {
        return HeilpraktikerServiceBlockItem{.blockId = *block->id, .officeId = device.practice.officeId,
                                             .type = u"GebüH"_qs, .code = QString::fromUtf16(code),
                                             .name = u"Position"_qs, .priceCents = 1000 + order, .sortOrder = order};
    };
    ASSERT_EQ(await(device.sync.children.replaceAllForParent(
                  std::vector{item(u"20.1", 2), item(u"1", 0), item(u"9.1", 1)}, *block->id, {})),
              UpdateResult::Updated);

    auto vm = device.editor(block);
    EXPECT_EQ(vm->title(), u"Leistungsblock bearbeiten"_qs);
    EXPECT_EQ(vm->heroTag(), u"service_block_"_qs + QString::number(*block->id));
    QStringList codes;
    for (const auto& d : vm->state().items) codes << d.code;
    EXPECT_EQ(codes, (QStringList{u"1"_qs, u"9.1"_qs, u"20.1"_qs}));

    vm->name()->setText(u"Ausleitung komplett"_qs);
    vm->removeItem(1);
    EXPECT_TRUE(await(vm->saveBlock()));
    EXPECT_EQ(device.remote(u"heilpraktiker_service_block"_qs)[0]["name"], "Ausleitung komplett");
    EXPECT_EQ(codesInOrder(device.remote(u"heilpraktiker_service_block_item"_qs)), (QStringList{u"0:1"_qs, u"1:20.1"_qs}));
    ASSERT_TRUE(spinUntil([&] {
        return await(device.sync.children.getAllForParent<HeilpraktikerServiceBlockItem>(*block->id)).size() == 2;
    }));
    // The title stays with the route's block; the trail follows the stored name.
    EXPECT_EQ(vm->state().blockName(), u"Ausleitung komplett"_qs);
}

// Two desks edit one block, each from what it opened with and neither cache having the other's save: a
// rename at one and a price at the other keep both, in either order, and each desk is told its save.
// The same position's price at both refuses the second, whose editor keeps the typed price while its
// cache holds the stored one; reopened, it saves.
TEST(ServiceBlockEditorItest, TwoDesksRenamingAndRepricingABlockKeepBoth) {
    Device front;
    const std::optional<qint64> block = storeBlockWithTwoPositions(front);
    ASSERT_TRUE(block);
    Device back(front.practice);
    const auto cachedBlock = [&](Device& d) { return cachedBlockOf(d, *block); };
    const auto stored = [&] {
        QStringList out;
        out << QString::fromStdString(front.remote(u"heilpraktiker_service_block"_qs)[0]["name"].get<std::string>());
        for (const Json& i : front.remote(u"heilpraktiker_service_block_item"_qs))
            out << QString::fromStdString(i["code"].get<std::string>()) + u'=' + QString::number(i["price_cents"].get<qint64>());
        return out;
    };
    const auto reload = [](Device& d) {
        EXPECT_TRUE(await(d.sync.entities.loadTable(u"heilpraktiker_service_block"_qs)));
        EXPECT_TRUE(await(d.sync.children.loadTable(u"heilpraktiker_service_block_item"_qs)));
    };
    const RecordedToast told{u"info"_qs, u"Leistungsblock „Ausleitung zwei“ gespeichert."_qs};

    // Renamed here, then a price there.
    {
        auto mine = front.editor(cachedBlock(front)), theirs = back.editor(cachedBlock(back));
        mine->name()->setText(u"Ausleitung neu"_qs);
        EXPECT_TRUE(await(mine->saveBlock()));
        theirs->updateItemPriceText(1, u"30"_qs);
        EXPECT_TRUE(await(theirs->saveBlock()));
        EXPECT_EQ(back.toasts.shown.back(), (RecordedToast{u"info"_qs, u"Leistungsblock „Ausleitung“ gespeichert."_qs}));
        EXPECT_EQ(stored(), (QStringList{u"Ausleitung neu"_qs, u"1=1000"_qs, u"9.1=3000"_qs}));
    }
    // A price there, then renamed here from the positions this desk opened with.
    {
        reload(front);
        auto mine = front.editor(cachedBlock(front)), theirs = back.editor(cachedBlock(back));
        theirs->updateItemPriceText(0, u"20"_qs);
        EXPECT_TRUE(await(theirs->saveBlock()));
        mine->name()->setText(u"Ausleitung zwei"_qs);
        front.toasts.shown.clear();
        EXPECT_TRUE(await(mine->saveBlock()));
        EXPECT_EQ(front.toasts.shown, std::vector<RecordedToast>{told}) << "the rename was stored";
        EXPECT_EQ(stored(), (QStringList{u"Ausleitung zwei"_qs, u"1=2000"_qs, u"9.1=3000"_qs}));
    }
    // The same position at both.
    reload(front);
    reload(back);
    auto mine = front.editor(cachedBlock(front)), theirs = back.editor(cachedBlock(back));
    mine->updateItemPriceText(0, u"40"_qs);
    EXPECT_TRUE(await(mine->saveBlock()));
    theirs->updateItemPriceText(0, u"50"_qs);
    EXPECT_FALSE(await(theirs->saveBlock()));
    EXPECT_EQ(back.toasts.shown.back(),
              (RecordedToast{u"blocked"_qs,
                             u"Der Leistungsblock wurde inzwischen geändert. Deine Änderung wurde nicht gespeichert. Bitte neu öffnen."_qs}));
    EXPECT_EQ(stored(), (QStringList{u"Ausleitung zwei"_qs, u"1=4000"_qs, u"9.1=3000"_qs}))
        << "the first desk's price was overwritten";
    EXPECT_EQ(theirs->state().items[0].priceCents, 5000) << "what was typed stays";
    // Reopened from the cache the refusal brought current: the stored price, and a save that holds.
    theirs = back.editor(cachedBlock(back));
    EXPECT_EQ(theirs->state().items[0].priceCents, 4000);
    theirs->updateItemPriceText(0, u"50"_qs);
    EXPECT_TRUE(await(theirs->saveBlock()));
    EXPECT_EQ(stored(), (QStringList{u"Ausleitung zwei"_qs, u"1=5000"_qs, u"9.1=3000"_qs}));
}

// The sequence seen at two desks: B's editor opened before A's save; A adds a position and saves; A's
// row reaches B's cache; B removes another position and saves. Both changes are kept, at the backend,
// in both caches and in B's editor.
TEST(ServiceBlockEditorItest, APositionAddedAtOneDeskStaysWhenTheOtherRemovesAnother) {
    Device front;
    const std::optional<qint64> block = storeBlockWithTwoPositions(front);
    ASSERT_TRUE(block);
    Device back(front.practice);
    for (Device* d : {&front, &back}) {
        d->sync.children.startSubscription<HeilpraktikerServiceBlockItem>();
        ASSERT_TRUE(spinUntil([&] {
            auto* ch = d->sync.children.channelSupervisor().channel(u"heilpraktiker_service_block_item"_qs);
            return ch && ch->isJoined();
        }, 10000));
    }
    const auto cachedBlock = [&](Device& d) { return cachedBlockOf(d, *block); };
    const auto cachedCodes = [&](Device& d) {
        QStringList out;
        for (const auto& i : await(d.sync.children.getAllForParent<HeilpraktikerServiceBlockItem>(*block)))
            if (!i.deleted) out << QString::number(i.sortOrder) + u':' + i.code;
        out.sort();
        return out;
    };

    auto theirs = back.editor(cachedBlock(back));
    auto mine = front.editor(cachedBlock(front));
    mine->addCatalogEntries({position(u"GebüH|4"_qs)});
    ASSERT_TRUE(await(mine->saveBlock()));
    ASSERT_TRUE(spinUntil([&] { return cachedCodes(back).size() == 3; }, 10000)) << "the position reaches the other desk";
    theirs->removeItem(1);
    EXPECT_TRUE(await(theirs->saveBlock()));

    const QStringList both{u"0:1"_qs, u"2:4"_qs};
    EXPECT_EQ(codesInOrder(front.remote(u"heilpraktiker_service_block_item"_qs)), both) << "a desk's change was lost";
    EXPECT_EQ(cachedCodes(back), both);
    EXPECT_TRUE(spinUntil([&] { return cachedCodes(front) == both; }, 10000));
    QStringList shown;
    for (const ServiceBlockItemDraft& d : theirs->state().items) shown << d.code;
    EXPECT_EQ(shown, (QStringList{u"1"_qs, u"4"_qs})) << "the editor shows what is stored";
}

}  // namespace
}  // namespace halvex
