// The sample practice's editors of the services catalogue, for QML tests and screenshots.
#include "leistungen_samples.h"

#include "sample_streams.h"
#include "data/billing/heilpraktiker/heilpraktiker_catalog_loader.h"
#include "ui/office/screens/leistungen/addtreatment/add_treatment_view_model.h"
#include "ui/office/screens/leistungen/serviceblock/service_block_catalog_model.h"
#include "ui/office/screens/leistungen/serviceblock/service_block_dialogs.h"
#include "ui/office/screens/leistungen/serviceblock/service_block_editor_view_model.h"

#include <QPointer>

namespace halvex::samples {

namespace {

// A property that was never set reads as 0, so the first save writes 1. The QPointer turns null
// when the parent is destroyed, and a save that finishes later is then not counted.
void countSave(const QPointer<QObject>& counter) {
    if (counter) counter->setProperty("saveCalls", counter->property("saveCalls").toInt() + 1);
}

}  // namespace

QObject* sampleTreatmentEditorViewModel(const QString& kind, QObject* parent) {
    AddTreatmentViewModel::Dependencies d;
    Office office;
    // Rooms are off for "newSport" alone; every other kind has them.
    office.id = 1, office.roomManagementEnabled = kind != u"newSport";
    // Captured by value, since the view model calls this long after the function has returned.
    d.getOffice = [office]() -> QCoro::Task<std::optional<Office>> { co_return office; };
    d.getOfficeId = []() -> QCoro::Task<qint64> { co_return 1; };
    // Serves as the list of existing treatments and also as the entry being edited, so for
    // "existing" the edited treatment is itself in the list.
    const std::vector<Treatment> stored{
        Treatment{.id = 1, .name = u"Krankengymnastik"_qs, .shortName = u"KG"_qs, .duration = 20, .officeId = 1,
                  .durationPrivate = 25, .priceCents = 2850, .bgPriceCents = 2310, .positionNumber = u"X0501"_qs}};
    d.treatments = [stored]() -> QCoro::Task<std::vector<Treatment>> { co_return stored; };
    QPointer<QObject> counter(parent);
    // Answers as a store would, with the same treatment under a new id. 99 keeps clear of the
    // stored id 1.
    d.add = [counter](Treatment t) -> QCoro::Task<std::optional<Treatment>> {
        countSave(counter);
        t.id = 99;
        co_return t;
    };
    d.update = [counter](Treatment, Treatment) -> QCoro::Task<UpdateResult> {
        countSave(counter);
        co_return UpdateResult::Updated;
    };
    // Stays empty for both new kinds; the editor then has no record to update.
    std::optional<Treatment> entry;
    if (kind == u"existing") entry = stored.front();
    // Only "newSport" passes a therapy type; in the other cases the view model gets none.
    return new AddTreatmentViewModel(kind == u"newSport" ? std::optional(u"sporttherapie"_qs) : std::nullopt, entry,
                                     std::move(d), parent);
}

// Differs by kind in two places only: how the catalogue loads and whether a block is passed. The
// other answers are the same for all.
QObject* sampleServiceBlockEditorViewModel(const QString& kind, QObject* parent) {
    ServiceBlockEditorViewModel::Dependencies d;
    d.getOfficeId = []() -> QCoro::Task<qint64> { co_return 1; };
    if (kind == u"loading")
        d.loadCatalog = []() -> QCoro::Task<std::vector<HeilpraktikerCatalogEntry>> {
            // Nothing is ever added to this stream, so first() does not finish and the load stays
            // pending. The co_return after it only gives the coroutine its result type.
            auto never = Stream<bool>::replaying();
            co_await never.first();
            co_return {};
        };
    else
        d.loadCatalog = []() -> QCoro::Task<std::vector<HeilpraktikerCatalogEntry>> {
            co_return HeilpraktikerCatalogLoader::builtIn();
        };
    // Answers for whichever block id is asked and writes that id into each position.
    d.itemsOf = [](qint64 blockId) -> QCoro::Task<std::vector<HeilpraktikerServiceBlockItem>> {
        // The id follows from the order, 30 + order, so the positions get 30 to 32.
        const auto item = [blockId](const char16_t* type, const char16_t* code, const char16_t* name, qint64 cents,
                                    qint64 order, bool analog = false) {
            return HeilpraktikerServiceBlockItem{.id = 30 + order, .blockId = blockId, .officeId = 1,
                                                 .type = QString::fromUtf16(type), .code = QString::fromUtf16(code),
                                                 .name = QString::fromUtf16(name), .priceCents = cents,
                                                 .isAnalog = analog, .sortOrder = order};
        };
        // The list does not come in sort order: the orders are 1, 0, 2, so the position with code
        // 1 belongs first. The last one is marked as analog.
        co_return std::vector{item(u"GebüH", u"4", u"Erhebung der Anamnese, einschließlich Beratung", 2000, 1),
                              item(u"GebüH", u"1", u"Eingehende, das gewöhnliche Maß übersteigende Untersuchung", 1640, 0),
                              item(u"GebüH", u"99.9", u"Eigene Sonderleistung der Praxis", 1500, 2, true)};
    };
    QPointer<QObject> counter(parent);
    // A new block comes back with id 50, which the positions saved after it can refer to.
    d.addBlock = [counter](HeilpraktikerServiceBlock b) -> QCoro::Task<std::optional<HeilpraktikerServiceBlock>> {
        countSave(counter);
        b.id = 50;
        co_return b;
    };
    d.updateBlock = [counter](HeilpraktikerServiceBlock, HeilpraktikerServiceBlock) -> QCoro::Task<UpdateResult> {
        countSave(counter);
        co_return UpdateResult::Updated;
    };
    // Leaves the counter alone: a save that writes the block and then its positions counts once,
    // through addBlock or updateBlock.
    d.replaceItems = [](std::vector<HeilpraktikerServiceBlockItem>, qint64,
                        std::vector<HeilpraktikerServiceBlockItem>) -> QCoro::Task<UpdateResult> {
        co_return UpdateResult::Updated;
    };
    d.chooseEntries = chooseCatalogEntries;
    std::optional<HeilpraktikerServiceBlock> block;
    // Holds only the block's own fields; its positions come from itemsOf.
    if (kind == u"existing") block = HeilpraktikerServiceBlock{.id = 11, .name = u"Erstbehandlung Naturheilkunde"_qs, .officeId = 1};
    return new ServiceBlockEditorViewModel(block, std::move(d), parent);
}

// The keys of present entries join fee schedule and code with a bar. Both parts are needed, since
// the same code can occur in more than one schedule.
QObject* sampleCatalogModel(QObject* parent) {
    return new ServiceBlockCatalogModel(HeilpraktikerCatalogLoader::builtIn(), {u"GebüH|1"_qs, u"GOÄ|5"_qs}, parent);
}

}  // namespace halvex::samples
