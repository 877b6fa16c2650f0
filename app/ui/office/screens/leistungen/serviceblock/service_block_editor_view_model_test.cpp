/*
 * Drives the block editor through its public calls with stubbed callbacks and checks the resulting
 * state, table rows, toasts and log lines. Most tests build the editor with the fixture's make,
 * which waits for loading to finish, then add catalogue entries and edit them by index. Two tests
 * wire their own callbacks: one holds a save open while the editor is deleted, the other makes the
 * catalogue load fail. The callbacks point back into the fixture or the test's locals, so those
 * must outlive the editor.
 */
#include "ui/office/screens/leistungen/serviceblock/service_block_editor_view_model.h"

#include "core/debug_log.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::await;

HeilpraktikerCatalogEntry fee(const char16_t* type, const char16_t* code, qint64 min, qint64 max) {
    return {.type = QString::fromUtf16(type), .code = QString::fromUtf16(code),
            .name = u"Position "_qs + QString::fromUtf16(code), .priceMinCents = min, .priceMaxCents = max};
}

QStringList keysOf(const std::vector<ServiceBlockItemDraft>& items) {
    QStringList out;
    for (const auto& d : items) out << d.key();
    return out;
}

// The editor's edits before anything is stored; the catalogue is handed over as loaded.
struct BlockEditor : ::testing::Test {
    test::RecordingToasts toasts;
    std::vector<HeilpraktikerCatalogEntry> catalog{fee(u"GebüH", u"1", 1230, 2050), fee(u"GebüH", u"9.1", 500, 1600),
                                                   fee(u"GOÄ", u"5", 466, 1072)};
    // Counts calls of getOfficeId, not stored blocks: 0 shows that a save was refused before it
    // even asked for the office.
    int saves = 0;

    // Sets only the catalogue, the office id and the toasts. The other callbacks stay empty
    // std::function objects, which throw std::bad_function_call when called, so a test using this
    // must not get as far as storing a block.
    std::unique_ptr<ServiceBlockEditorViewModel> make(std::optional<HeilpraktikerServiceBlock> block = std::nullopt) {
        ServiceBlockEditorViewModel::Dependencies d;
        d.loadCatalog = [this]() -> QCoro::Task<std::vector<HeilpraktikerCatalogEntry>> {
            auto copy = catalog;
            co_return copy;
        };
        d.getOfficeId = [this]() -> QCoro::Task<qint64> {
            ++saves;
            co_return 1;
        };
        d.toast = &toasts;
        auto vm = std::make_unique<ServiceBlockEditorViewModel>(std::move(block), std::move(d));
        // Loading runs asynchronously from the constructor on; without this wait a test could edit
        // before the catalogue has arrived.
        await(vm->loaded());
        return vm;
    }
};

TEST_F(BlockEditor, AddsNewPositionsAtTheirMaximumRateOnce) {
    auto vm = make();
    vm->addCatalogEntries({catalog[1], catalog[0]});
    // Only the first entry is new. catalog[1] is already in the list, and the last one repeats the
    // key GOÄ|5 within the same call, so its maximum of 1 cent must not replace the 1072 checked
    // below.
    vm->addCatalogEntries({catalog[2], catalog[1], fee(u"GOÄ", u"5", 0, 1)});
    const auto& items = vm->state().items;
    // Positions stand in the order they were added, not in the catalogue's.
    EXPECT_EQ(keysOf(items), (QStringList{u"GebüH|9.1"_qs, u"GebüH|1"_qs, u"GOÄ|5"_qs}));
    EXPECT_EQ(items[0].priceCents, 1600);
    EXPECT_EQ(items[2].priceCents, 1072);
    EXPECT_FALSE(items[2].isAnalog);
    EXPECT_FALSE(items[2].id.has_value());
}

TEST_F(BlockEditor, EditsByIndexIgnoreIndexesOutOfRange) {
    auto vm = make();
    vm->addCatalogEntries(catalog);
    // With three positions these are the nearest invalid indexes, one below the first and one past
    // the last.
    for (int bad : {-1, 3}) {
        vm->removeItem(bad);
        vm->updateItemPrice(bad, 1);
        vm->updateItemPriceText(bad, u"1"_qs);
        vm->updateItemAnalog(bad, true);
    }
    ASSERT_EQ(vm->state().items.size(), 3u);
    vm->updateItemPriceText(1, u"1.234,5"_qs);
    vm->updateItemAnalog(1, true);
    // The edits belong to the position, not to the index: GebüH|9.1 was edited at 1 and must show
    // up at 0 with its price and flag once the first position is gone.
    vm->removeItem(0);
    ASSERT_EQ(keysOf(vm->state().items), (QStringList{u"GebüH|9.1"_qs, u"GOÄ|5"_qs}));
    EXPECT_EQ(vm->state().items[0].priceCents, 123450);
    EXPECT_TRUE(vm->state().items[0].isAnalog);
}

TEST_F(BlockEditor, PriceTextsReadAsEuros) {
    auto vm = make();
    vm->addCatalogEntries({catalog[0]});
    // A comma starts the cents. A dot does so before one digit (12.5 is 1250 cents) but groups
    // thousands before three (1.234 is 123400 cents). Empty text counts as 0 and is not an error.
    const std::pair<const char16_t*, qint64> cases[] = {
        {u"1.234,5", 123450}, {u"12.5", 1250}, {u"1.234", 123400}, {u"", 0}, {u"20,50", 2050}};
    for (const auto& [text, cents] : cases) {
        vm->updateItemPriceText(0, QString::fromUtf16(text));
        EXPECT_EQ(vm->state().items[0].priceCents, cents) << QString::fromUtf16(text).toStdString();
        EXPECT_TRUE(vm->state().priceErrors.empty());
    }
}

// An unreadable price shows the euro validator's message in its row and keeps the block from being saved,
// until it is corrected or its position removed.
TEST_F(BlockEditor, AnUnreadablePriceIsRefused) {
    auto vm = make();
    vm->name()->setText(u"Akupunktur"_qs);
    vm->addCatalogEntries({catalog[0], catalog[2]});
    vm->updateItemPriceText(1, u".,"_qs);
    ServiceBlockItemsModel& rows = *vm->itemRows();
    EXPECT_EQ(rows.index(1).data(ServiceBlockItemsModel::PriceErrorRole).toString(), u"Ungültiger Betrag"_qs);
    EXPECT_EQ(rows.index(0).data(ServiceBlockItemsModel::PriceErrorRole).toString(), QString());
    // The refusal shows in the row alone: the save returns false without asking for the office id
    // and without a toast.
    EXPECT_FALSE(await(vm->saveBlock()));
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(toasts.shown.empty());
    vm->updateItemPriceText(1, u"12,34"_qs);
    EXPECT_EQ(rows.index(1).data(ServiceBlockItemsModel::PriceErrorRole).toString(), QString());
    vm->updateItemPriceText(1, u"x"_qs);
    // priceErrors is keyed by position, not by row, so removing the item must also drop its entry,
    // or an error would remain for a position no longer in the list.
    vm->removeItem(1);
    EXPECT_TRUE(vm->state().priceErrors.empty());
}

// The page closes (its view model is deleted) while the new block is being stored: its positions are still
// written and the outcome told, and nothing of the deleted view model is touched.
TEST_F(BlockEditor, ABlockStoredWhileThePageClosesStillGetsItsPositions) {
    Stream<bool> gate;
    std::vector<std::pair<qint64, std::size_t>> replaced;  // block id, positions
    ServiceBlockEditorViewModel::Dependencies d;
    d.loadCatalog = [this]() -> QCoro::Task<std::vector<HeilpraktikerCatalogEntry>> {
        auto copy = catalog;
        co_return copy;
    };
    d.getOfficeId = []() -> QCoro::Task<qint64> { co_return 1; };
    d.addBlock = [&gate](HeilpraktikerServiceBlock block) -> QCoro::Task<std::optional<HeilpraktikerServiceBlock>> {
        // Suspends the save here until the test adds to the gate. Afterwards only the block
        // parameter is used, which lives in the coroutine's own frame, so resuming does not depend
        // on the lambda still existing.
        co_await gate.first();
        block.id = 31;
        co_return block;
    };
    d.updateBlock = [](HeilpraktikerServiceBlock, HeilpraktikerServiceBlock) -> QCoro::Task<UpdateResult> {
        co_return UpdateResult::Failed;
    };
    d.replaceItems = [&replaced](std::vector<HeilpraktikerServiceBlockItem> items, qint64 blockId,
                                 std::vector<HeilpraktikerServiceBlockItem>) -> QCoro::Task<UpdateResult> {
        replaced.emplace_back(blockId, items.size());
        co_return UpdateResult::Updated;
    };
    d.toast = &toasts;
    auto vm = std::make_unique<ServiceBlockEditorViewModel>(std::nullopt, std::move(d));
    await(vm->loaded());
    vm->name()->setText(u"Akupunktur"_qs);
    vm->addCatalogEntries({catalog[0], catalog[2]});
    QCoro::Task<bool> running = vm->saveBlock();
    // Makes sure the save is under way before the editor is deleted; the condition reads vm, so it
    // has to finish before the reset.
    ASSERT_TRUE(test::spinUntil([&] { return vm->state().isSaving; }));
    vm.reset();
    gate.add(true);
    EXPECT_TRUE(await(std::move(running)));
    // One call in total, with the id 31 that addBlock assigned and both positions.
    const std::vector<std::pair<qint64, std::size_t>> once{{31, 2}};
    EXPECT_EQ(replaced, once);
    const std::vector<test::RecordedToast> told{{u"info"_qs, u"Leistungsblock „Akupunktur“ gespeichert."_qs}};
    EXPECT_EQ(toasts.shown, told);
}

TEST_F(BlockEditor, SavingNeedsANameAndAPosition) {
    auto vm = make();
    // A name of blanks counts as missing. There are no positions yet either, but the name is
    // checked first, so this attempt yields only the name message.
    vm->name()->setText(u"   "_qs);
    EXPECT_FALSE(await(vm->saveBlock()));
    vm->name()->setText(u"Erstbehandlung"_qs);
    EXPECT_FALSE(await(vm->saveBlock()));
    EXPECT_EQ(toasts.of(u"error"_qs), (QStringList{u"Bitte einen Namen für den Block eingeben."_qs,
                                                    u"Bitte mindestens eine Position ergänzen."_qs}));
    EXPECT_EQ(toasts.reported, QStringList{}) << "refused input is no fault for crash reporting";
    EXPECT_EQ(saves, 0);
}

// The table's rows follow the positions by key: a price typed into one row changes its data and leaves
// the row (and the field in it) in place; adding and removing move only the rows concerned.
TEST_F(BlockEditor, TableRowsStayWhileTheirPositionsChange) {
    auto vm = make();
    ServiceBlockItemsModel& rows = *vm->itemRows();
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    vm->addCatalogEntries({catalog[0], catalog[1]});
    vm->addCatalogEntries({catalog[2]});
    // One signal per row: two from the first call, one from the second.
    EXPECT_EQ(inserted.count(), 3);
    vm->updateItemPriceText(1, u"3"_qs);
    // Only the edited row may report a change; its neighbours are equal to their old rows.
    EXPECT_EQ(changed.count(), 1);
    vm->removeItem(0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.index(0).data(ServiceBlockItemsModel::ZifferRole).toString(), u"GebüH 9.1"_qs);
    // The typed 3,00 € lies below the range of 5,00 € to 16,00 € and is kept: the range is
    // displayed, not enforced by this edit.
    EXPECT_EQ(rows.index(0).data(ServiceBlockItemsModel::PriceCentsRole).toLongLong(), 300);
    EXPECT_EQ(rows.index(0).data(ServiceBlockItemsModel::RangeRole).toString(), u"5,00 € – 16,00 €"_qs);
}

TEST_F(BlockEditor, APositionOutsideTheCatalogueHasNoRangeAndAFailedLoadKeepsTheCatalogue) {
    catalog = {};
    ServiceBlockEditorViewModel::Dependencies d;
    d.loadCatalog = []() -> QCoro::Task<std::vector<HeilpraktikerCatalogEntry>> {
        throw std::runtime_error("offline");
        // Never reached, but a co_ keyword in the body is what makes the lambda a coroutine; the
        // exception is then stored in the task and rethrown where it is awaited, instead of
        // leaving the call itself.
        co_return {};
    };
    d.toast = &toasts;
    // Must exist before the editor, whose constructor already starts the failing load.
    DebugLogCapture log;
    ServiceBlockEditorViewModel vm(std::nullopt, std::move(d));
    await(vm.loaded());
    EXPECT_FALSE(vm.state().isLoadingCatalog);
    EXPECT_TRUE(vm.state().catalog->empty());
    EXPECT_TRUE(log.lines().contains(u"❌ loadCatalog failed: offline"_qs));
    // Adding works without a catalogue, since the entry brings its own name and rate; only the
    // range needs a lookup.
    vm.addCatalogEntries({fee(u"GOÄ", u"269", 0, 2681)});
    EXPECT_EQ(vm.itemRows()->index(0).data(ServiceBlockItemsModel::RangeRole).toString(), u"–"_qs);
    EXPECT_EQ(vm.title(), u"Leistungsblock erstellen"_qs);
    EXPECT_EQ(vm.heroTag(), u"service_block_null"_qs);
}

}  // namespace
}  // namespace halvex
