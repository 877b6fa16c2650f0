/*
 * Edits one service block, its name, positions and prices, and stores it through the calls handed
 * in as Dependencies. start() takes effect once and loads the stored items and the catalogue side
 * by side; edits then go through update(), and syncRows() rebuilds the displayed rows when the
 * state changes. saveBlock() stores the block first, because its items need the block's id, and
 * then replaces the items, passing along m_storedItems, the rows this editor last read. After a
 * wait, the coroutines ask their OwnerGuard before they touch the view model again.
 */
#include "ui/office/screens/leistungen/serviceblock/service_block_editor_view_model.h"

#include "core/debug_log.h"
#include "core/exception_text.h"
#include "data/billing/heilpraktiker/heilpraktiker_catalog_loader.h"
#include "data/billing/money/money_format.h"
#include "data/di/service_registry.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/office/screens/leistungen/serviceblock/service_block_dialogs.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"

#include <QPointer>

#include <algorithm>
#include <set>

namespace halvex {

// Of the block only id, name, office and the deleted mark count, so a change in another field of
// it does not make two states differ. The catalogues are compared by pointer first and by content
// only when the pointers differ, so neither pointer may be null then.
bool operator==(const ServiceBlockEditorState& a, const ServiceBlockEditorState& b) {
    const bool sameBlock = a.block.has_value() == b.block.has_value() &&
                           (!a.block || (a.block->id == b.block->id && a.block->name == b.block->name &&
                                         a.block->officeId == b.block->officeId && a.block->deleted == b.block->deleted));
    return sameBlock && a.items == b.items && (a.catalog == b.catalog || *a.catalog == *b.catalog) &&
           a.isLoadingCatalog == b.isLoadingCatalog && a.isSaving == b.isSaving && a.priceErrors == b.priceErrors;
}

ServiceBlockEditorViewModel::Dependencies ServiceBlockEditorViewModel::entityDependencies(
    UniversalEntityService& entities, UniversalOneToManyService& children, OfficeService& office, BackendClient& backend) {
    // The calls hold references to the services, so these must outlive every copy of the
    // dependencies, including those a running save has taken.
    Dependencies d;
    d.getOfficeId = [&office] { return office.getOfficeId(); };
    d.addBlock = [&entities](HeilpraktikerServiceBlock b) { return entities.add(std::move(b)); };
    d.updateBlock = [&entities](HeilpraktikerServiceBlock b, HeilpraktikerServiceBlock base) {
        return updateChecked(entities, std::move(b), std::move(base));
    };
    d.itemsOf = [&children](qint64 blockId) { return children.getAllForParent<HeilpraktikerServiceBlockItem>(blockId); };
    d.replaceItems = [&children](std::vector<HeilpraktikerServiceBlockItem> items, qint64 blockId,
                                 std::vector<HeilpraktikerServiceBlockItem> loaded) {
        return children.replaceAllForParent(std::move(items), blockId, std::move(loaded));
    };
    d.loadCatalog = [&backend] { return HeilpraktikerCatalogLoader::load(backend); };
    d.chooseEntries = chooseCatalogEntries;
    return d;
}

ServiceBlockEditorViewModel::Dependencies ServiceBlockEditorViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    // When a service is not ready the backend calls stay empty. The editor still opens:
    // loadItems() returns at once, loadCatalog() logs a failure, and saveBlock() ends with its
    // error toast.
    if (registry.isReady<UniversalEntityService>() && registry.isReady<UniversalOneToManyService>() &&
        registry.isRegistered<OfficeService>()) {
        UniversalEntityService& entities = registry.get<UniversalEntityService>();
        d = entityDependencies(entities, registry.get<UniversalOneToManyService>(), registry.get<OfficeService>(),
                               entities.client());
    }
    d.chooseEntries = chooseCatalogEntries;
    return d;
}

// Does not call start(), so nothing is loaded until openRoute() hands over the route's block.
ServiceBlockEditorViewModel::ServiceBlockEditorViewModel(QObject* parent)
    : ServiceBlockEditorViewModel(registryDependencies(), parent) {}

ServiceBlockEditorViewModel::ServiceBlockEditorViewModel(std::optional<HeilpraktikerServiceBlock> block,
                                                         Dependencies deps, QObject* parent)
    : ServiceBlockEditorViewModel(std::move(deps), parent) {
    start(std::move(block));
}

// The base class is initialised before m_deps, so deps.toast is read before deps is moved from.
ServiceBlockEditorViewModel::ServiceBlockEditorViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<ServiceBlockEditorState>(ServiceBlockEditorState{}, deps.toast, parent), m_deps(std::move(deps)) {
    connect(this, &StateViewModelBase::stateChanged, this, &ServiceBlockEditorViewModel::syncRows);
}

void ServiceBlockEditorViewModel::syncRows() {
    // The index is rebuilt only when the state holds another catalogue object. Its values point
    // into that catalogue, and m_indexedCatalog keeps the object alive as long as they are in use.
    if (m_indexedCatalog != state().catalog) {
        m_indexedCatalog = state().catalog;
        m_catalogByKey.clear();
        for (const HeilpraktikerCatalogEntry& e : *m_indexedCatalog) m_catalogByKey.insert(e.key(), &e);
    }
    std::vector<ServiceBlockItemsModel::Row> rows;
    for (const ServiceBlockItemDraft& d : state().items) {
        // A stored position whose key is not in the catalogue gives a null pointer here. It keeps
        // its row and shows a dash instead of the price range.
        const HeilpraktikerCatalogEntry* e = m_catalogByKey.value(d.key());
        const auto error = state().priceErrors.find(d.key());
        rows.push_back({.item = d,
                        .range = e ? formatPriceListCents(e->priceMinCents) + u" – "_qs + formatPriceListCents(e->priceMaxCents)
                                   : u"–"_qs,
                        .priceError = error == state().priceErrors.end() ? QString() : error->second});
    }
    m_itemRows.sync(std::move(rows));
}

void ServiceBlockEditorViewModel::openRoute(QObject* router, int entryId) {
    const auto a = routeArgsOf<ServiceBlockEditorRouteArgs>(router, entryId);
    // A route without arguments opens the editor for a new block.
    start(a ? a->block : std::nullopt);
}

void ServiceBlockEditorViewModel::start(std::optional<HeilpraktikerServiceBlock> block) {
    // A second call is ignored, so opening the route again does not replace what has been typed.
    if (m_started) return;
    m_started = true;
    if (block) {
        m_creating = false;
        m_name.setText(block->name);
        update([&](ServiceBlockEditorState& s) { s.block = std::move(block); });
        Q_EMIT routeChanged();
    }
    (void)load();
}

QCoro::Task<void> ServiceBlockEditorViewModel::loaded() {
    // Held in a local, so that nothing is read from the view model after the wait.
    auto done = m_loaded;
    co_await done->first();
}

QString ServiceBlockEditorViewModel::heroTag() const {
    const auto& b = state().block;
    // A block created in this editor keeps the null tag even after it has been stored and has an
    // id, because m_creating is cleared only for a block that start() was given. Block 7 opened
    // from a route gives "service_block_7".
    return !m_creating && b && b->id ? u"service_block_"_qs + QString::number(*b->id) : u"service_block_null"_qs;
}

void ServiceBlockEditorViewModel::update(const std::function<void(ServiceBlockEditorState&)>& change) {
    // The change works on a copy that is set in one go, so several fields changed together are
    // seen as one new state.
    ServiceBlockEditorState next = state();
    change(next);
    setState(std::move(next));
}

QCoro::Task<void> ServiceBlockEditorViewModel::load() {
    OwnerGuard<ServiceBlockEditorViewModel> self(this);
    auto done = m_loaded;
    // Both loads are started before the first wait, so they run side by side. A load that failed
    // with a standard exception has logged it and still counts as finished, so loaded() does not
    // hang on it.
    auto items = loadItems();
    auto catalog = loadCatalog();
    co_await items;
    co_await catalog;
    done->add(true);
    (void)self;
}

QCoro::Task<void> ServiceBlockEditorViewModel::loadItems() {
    const auto block = state().block;
    // A new block has no stored items to read.
    if (!block || !block->id || !m_deps.itemsOf) co_return;
    OwnerGuard<ServiceBlockEditorViewModel> self(this);
    std::vector<HeilpraktikerServiceBlockItem> stored;
    try {
        stored = co_await m_deps.itemsOf(*block->id);
    } catch (const std::exception& e) {
        debugLog(u"❌ loadItems failed: "_qs + QString::fromUtf8(e.what()));
        co_return;
    }
    // The guard is asked first, because isDisposed() may only be called on an object that still
    // exists.
    if (!self || isDisposed()) co_return;
    // In the order they were saved in.
    std::stable_sort(stored.begin(), stored.end(), [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
    std::vector<ServiceBlockItemDraft> drafts;
    // These rows are what the next save hands over as its starting point, so they hold only items
    // that have an id and are not deleted.
    m_storedItems.clear();
    for (const HeilpraktikerServiceBlockItem& i : stored)
        if (!i.deleted && i.id) m_storedItems.push_back(i);
    for (const HeilpraktikerServiceBlockItem& i : stored)
        if (!i.deleted)
            drafts.push_back({.id = i.id, .type = i.type, .code = i.code, .name = i.name, .priceCents = i.priceCents,
                              .isAnalog = i.isAnalog});
    update([&](ServiceBlockEditorState& s) { s.items = std::move(drafts); });
}

QCoro::Task<void> ServiceBlockEditorViewModel::loadCatalog() {
    OwnerGuard<ServiceBlockEditorViewModel> self(this);
    // While this is set, chooseAndAdd() does not open the dialog.
    update([](ServiceBlockEditorState& s) { s.isLoadingCatalog = true; });
    std::optional<std::vector<HeilpraktikerCatalogEntry>> catalog;
    QString failure;
    try {
        // A missing call takes the same path as a failed one: it is logged and the loading mark is
        // cleared.
        if (!m_deps.loadCatalog) throw std::runtime_error("no catalogue");
        catalog = co_await m_deps.loadCatalog();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self || isDisposed()) co_return;
    if (!catalog) debugLog(u"❌ loadCatalog failed: "_qs + failure);
    update([&](ServiceBlockEditorState& s) {
        // A failed load leaves the previous catalogue in place. A successful one creates a new
        // object, and that is how syncRows() notices the change.
        if (catalog) s.catalog = std::make_shared<const std::vector<HeilpraktikerCatalogEntry>>(std::move(*catalog));
        s.isLoadingCatalog = false;
    });
}

void ServiceBlockEditorViewModel::addCatalogEntries(const std::vector<HeilpraktikerCatalogEntry>& entries) {
    update([&](ServiceBlockEditorState& s) {
        std::set<QString> keys;
        for (const ServiceBlockItemDraft& d : s.items) keys.insert(d.key());
        for (const HeilpraktikerCatalogEntry& e : entries) {
            // The insert tells whether the key is new, which covers positions already in the list
            // as well as repeats among the entries. With 1 in the list, adding 1, 4, 4 appends a
            // single 4.
            if (!keys.insert(e.key()).second) continue;
            // A new position starts at the maximum rate and has no id, so the save sends it as a
            // new item.
            s.items.push_back({.type = e.type, .code = e.code, .name = e.name, .priceCents = e.priceMaxCents});
        }
    });
}

void ServiceBlockEditorViewModel::removeItem(int index) {
    if (index < 0 || index >= int(state().items.size())) return;
    update([&](ServiceBlockEditorState& s) {
        // The error goes first, while the item can still give its key. Left behind, it would make
        // saveBlock() refuse every save with no field showing why.
        s.priceErrors.erase(s.items[std::size_t(index)].key());
        s.items.erase(s.items.begin() + index);
    });
}

void ServiceBlockEditorViewModel::updateItemPrice(int index, qint64 cents) {
    if (index < 0 || index >= int(state().items.size())) return;
    update([&](ServiceBlockEditorState& s) {
        ServiceBlockItemDraft& d = s.items[std::size_t(index)];
        // An empty optional leaves that field as it is, so the analog mark stays.
        d = d.copyWith(cents, std::nullopt);
    });
}

void ServiceBlockEditorViewModel::updateItemPriceText(int index, const QString& text) {
    if (index < 0 || index >= int(state().items.size())) return;
    const std::optional<QString> error = euroInputValidator(text);
    update([&](ServiceBlockEditorState& s) {
        ServiceBlockItemDraft& d = s.items[std::size_t(index)];
        // "30" is stored as 3000 cents. The message is kept by the item's key and not by its
        // index, so removing another row does not move it to the wrong position.
        d = d.copyWith(parseEuroToCents(text), std::nullopt);
        if (error)
            s.priceErrors[d.key()] = *error;
        else
            s.priceErrors.erase(d.key());
    });
}

void ServiceBlockEditorViewModel::updateItemAnalog(int index, bool analog) {
    if (index < 0 || index >= int(state().items.size())) return;
    update([&](ServiceBlockEditorState& s) {
        ServiceBlockItemDraft& d = s.items[std::size_t(index)];
        d = d.copyWith(std::nullopt, analog);
    });
}

QCoro::Task<bool> ServiceBlockEditorViewModel::saveBlock() {
    // Of two presses, the second returns false without a message. The mark is set further down
    // before the first wait, so no other call can slip in between.
    if (state().isSaving) co_return false;
    const QString name = m_name.text().trimmed();
    if (name.isEmpty()) {
        toast().logErrorUnreported(context(), u"Bitte einen Namen für den Block eingeben."_qs);
        co_return false;
    }
    if (state().items.empty()) {
        toast().logErrorUnreported(context(), u"Bitte mindestens eine Position ergänzen."_qs);
        co_return false;
    }
    // A price that does not read stays in its field with the message.
    if (!state().priceErrors.empty()) co_return false;
    OwnerGuard<ServiceBlockEditorViewModel> self(this);
    // Once the block is stored its items follow, and the outcome is told, also when the page has gone
    // meanwhile: the calls and the toasts are taken now.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const auto officeIdOf = m_deps.getOfficeId;
    const auto addBlock = m_deps.addBlock;
    const auto updateBlock = m_deps.updateBlock;
    const auto replaceItems = m_deps.replaceItems;
    // The save works on copies taken before the first wait: the block, the drafts and the items
    // last read all belong to the same moment.
    const std::optional<HeilpraktikerServiceBlock> before = state().block;
    const std::vector<ServiceBlockItemDraft> drafts = state().items;
    const std::vector<HeilpraktikerServiceBlockItem> loadedItems = m_storedItems;
    update([](ServiceBlockEditorState& s) { s.isSaving = true; });
    // Ends the save for the editor, if it still exists. The block passed in decides what the next
    // save does: without an id it adds a block, with one it updates that block.
    const auto finish = [&](std::optional<HeilpraktikerServiceBlock> block) {
        if (!self) return;
        update([&](ServiceBlockEditorState& s) {
            s.block = std::move(block);
            s.isSaving = false;
        });
    };
    std::exception_ptr failure;
    try {
        if (!officeIdOf || !addBlock || !updateBlock || !replaceItems) throw std::runtime_error("no backend");
        const qint64 officeId = co_await officeIdOf();
        // Nothing has been written yet, so a closed editor simply stops here. Once the block is
        // stored, the save goes on without the editor.
        if (!self) co_return false;
        std::optional<HeilpraktikerServiceBlock> stored;
        if (!before || !before->id) {
            stored = co_await addBlock(HeilpraktikerServiceBlock{.name = name, .officeId = officeId});
        } else {
            HeilpraktikerServiceBlock renamed = before->copyWith(name);
            // The block as it was before the edit goes along as the base of the update.
            const UpdateResult result = co_await updateBlock(renamed, *before);
            if (result == UpdateResult::Gone) {
                toasts->logBlocked(where, u"Der Leistungsblock wurde inzwischen gelöscht."_qs);
                finish(before);
                co_return false;
            }
            // Any other result leaves stored empty and ends in the error message below.
            if (result == UpdateResult::Updated) stored = renamed;
        }
        if (!stored || !stored->id) {
            toasts->logError(where, u"Leistungsblock konnte nicht gespeichert werden."_qs);
            finish(before);
            co_return false;
        }
        // Each position at its place in the list; a stored one keeps its id.
        std::vector<HeilpraktikerServiceBlockItem> items;
        for (std::size_t i = 0; i < drafts.size(); ++i) {
            const ServiceBlockItemDraft& d = drafts[i];
            // An id is sent only if it is among the items passed as the starting point; otherwise
            // the position goes out as a new one.
            const bool known = d.id && std::any_of(loadedItems.begin(), loadedItems.end(),
                                                   [&](const HeilpraktikerServiceBlockItem& l) { return l.id == d.id; });
            // The order is numbered afresh from the list: with 1, 4, 269, removing 4 and adding it
            // again gives 1 at 0, 269 at 1 and 4 at 2.
            items.push_back({.id = known ? d.id : std::nullopt, .blockId = *stored->id, .officeId = officeId,
                             .type = d.type, .code = d.code, .name = d.name, .priceCents = d.priceCents,
                             .isAnalog = d.isAnalog, .sortOrder = qint64(i)});
        }
        // The items this editor started from go along with the new list, so that changes made
        // elsewhere in the meantime can be told from its own.
        const UpdateResult replaced = co_await replaceItems(std::move(items), *stored->id, loadedItems);
        if (replaced == UpdateResult::Gone) {
            toasts->logBlocked(where, u"Der Leistungsblock wurde inzwischen gelöscht."_qs);
            finish(before);
            co_return false;
        }
        if (replaced == UpdateResult::Changed) {
            toasts->logBlocked(where, u"Der Leistungsblock wurde inzwischen geändert. Deine Änderung wurde nicht gespeichert. Bitte neu öffnen."_qs);
            // The block itself was stored in the step before, so the editor keeps it in its new
            // form, while the typed positions stay in the list.
            finish(stored);
            co_return false;
        }
        if (replaced != UpdateResult::Updated) {
            toasts->logError(where, u"Positionen konnten nicht gespeichert werden."_qs);
            // The stored block is kept, so a retry updates it instead of adding a second one.
            finish(stored);
            co_return false;
        }
        toasts->logInfo(where, u"Leistungsblock „"_qs + name + u"“ gespeichert."_qs);
        // The editor shows the items now stored (another desk's among them), and the next save starts
        // from them.
        if (self && m_deps.itemsOf) {
            std::vector<HeilpraktikerServiceBlockItem> now;
            // A failed read does not turn the finished save into a failure: the list stays empty,
            // and the editor keeps the items it shows.
            try {
                now = co_await m_deps.itemsOf(*stored->id);
            } catch (...) {
            }
            std::stable_sort(now.begin(), now.end(), [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
            if (self && !now.empty()) {
                m_storedItems.clear();
                std::vector<ServiceBlockItemDraft> shown;
                for (const HeilpraktikerServiceBlockItem& i : now) {
                    if (i.deleted || !i.id) continue;
                    // The starting rows and the displayed drafts are filled from the same items,
                    // so the next save compares against what the user sees.
                    m_storedItems.push_back(i);
                    shown.push_back({.id = i.id, .type = i.type, .code = i.code, .name = i.name,
                                     .priceCents = i.priceCents, .isAnalog = i.isAnalog});
                }
                update([&](ServiceBlockEditorState& s) { s.items = std::move(shown); });
            }
        }
        finish(stored);
        co_return true;
    } catch (...) {
        failure = std::current_exception();
    }
    debugLog(u"❌ saveBlock failed: "_qs + exceptionText(failure));
    toasts->logError(where, u"Leistungsblock konnte nicht gespeichert werden."_qs);
    finish(before);
    co_return false;
}

void ServiceBlockEditorViewModel::openCatalog() { (void)chooseAndAdd(); }

QCoro::Task<void> ServiceBlockEditorViewModel::chooseAndAdd() {
    if (state().isLoadingCatalog || !m_deps.chooseEntries) co_return;
    OwnerGuard<ServiceBlockEditorViewModel> self(this);
    QStringList present;
    // The dialog shows these keys as already present.
    for (const ServiceBlockItemDraft& d : state().items) present << d.key();
    const auto chosen = co_await m_deps.chooseEntries(*state().catalog, present);
    // A cancelled dialog and one confirmed without ticks both leave the list as it is.
    if (!self || isDisposed() || !chosen || chosen->empty()) co_return;
    // The keys are checked again here against the list as it is now, not as it was when the dialog
    // opened.
    addCatalogEntries(*chosen);
}

void ServiceBlockEditorViewModel::save() { (void)saveAndClose(); }

QCoro::Task<void> ServiceBlockEditorViewModel::saveAndClose() {
    OwnerGuard<ServiceBlockEditorViewModel> self(this);
    const bool saved = co_await saveBlock();
    // The page closes only after a complete save; otherwise it stays open with what was typed.
    if (saved && self && !isDisposed()) Q_EMIT closeRequested();
}

}  // namespace halvex
