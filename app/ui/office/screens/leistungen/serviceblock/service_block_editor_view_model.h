#pragma once

#include "data/services/universal/update_result.h"
#include "data/billing/heilpraktiker/heilpraktiker_catalog_entry.h"
#include "data/entities/db/heilpraktiker_service_block.h"
#include "ui/office/screens/leistungen/serviceblock/service_block_item_draft.h"
#include "ui/office/screens/leistungen/serviceblock/service_block_items_model.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QHash>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace halvex {

class BackendClient;
class OfficeService;
class UniversalEntityService;
class UniversalOneToManyService;

// The block editor's state: the block as stored (none until a new one was saved), its positions in
// the editor's order, the fee catalogue and the two running flags. Positions whose price text cannot
// be read carry the message under their field.
struct ServiceBlockEditorState {
    Q_GADGET
    Q_PROPERTY(bool isLoadingCatalog MEMBER isLoadingCatalog)
    Q_PROPERTY(bool isSaving MEMBER isSaving)
    Q_PROPERTY(bool hasItems READ hasItems)
    Q_PROPERTY(bool hasBlock READ hasBlock)
    Q_PROPERTY(QString blockName READ blockName)
    Q_PROPERTY(QString breadcrumbId READ breadcrumbId)
public:
    std::optional<HeilpraktikerServiceBlock> block;
    std::vector<ServiceBlockItemDraft> items;
    std::shared_ptr<const std::vector<HeilpraktikerCatalogEntry>> catalog =
        std::make_shared<const std::vector<HeilpraktikerCatalogEntry>>();
    bool isLoadingCatalog = false;
    bool isSaving = false;
    // Position key → the euro validator's message for its price text.
    std::map<QString, QString> priceErrors;

    bool hasItems() const { return !items.empty(); }
    bool hasBlock() const { return block && block->id; }
    QString blockName() const { return block ? block->name : QString(); }
    // "service_block_" and the stored block's id; empty before it is stored.
    QString breadcrumbId() const { return hasBlock() ? u"service_block_"_qs + QString::number(*block->id) : QString(); }

    friend bool operator==(const ServiceBlockEditorState& a, const ServiceBlockEditorState& b);
};

// Creates or edits one Heilpraktiker service block: its name and its positions, taken from the fee
// catalogue at their maximum rate, priced and marked analogue here. Saving stores the block, then
// replaces all its items in one call in the editor's order.
class ServiceBlockEditorViewModel : public StateViewModel<ServiceBlockEditorState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController* name READ name CONSTANT)
    Q_PROPERTY(ServiceBlockItemsModel* itemRows READ itemRows CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY routeChanged)
    Q_PROPERTY(QString heroTag READ heroTag NOTIFY routeChanged)
public:
    struct Dependencies {
        std::function<QCoro::Task<qint64>()> getOfficeId;
        std::function<QCoro::Task<std::vector<HeilpraktikerCatalogEntry>>()> loadCatalog;
        // The block's live items in the cache's listing order.
        std::function<QCoro::Task<std::vector<HeilpraktikerServiceBlockItem>>(qint64 blockId)> itemsOf;
        std::function<QCoro::Task<std::optional<HeilpraktikerServiceBlock>>(HeilpraktikerServiceBlock)> addBlock;
        // The renamed block and the block as the editor opened it.
        std::function<QCoro::Task<UpdateResult>(HeilpraktikerServiceBlock, HeilpraktikerServiceBlock)> updateBlock;
        // The new items, and the stored ones the editor showed (they are replaced only while still stored).
        std::function<QCoro::Task<UpdateResult>(std::vector<HeilpraktikerServiceBlockItem>, qint64 blockId,
                                                std::vector<HeilpraktikerServiceBlockItem> loaded)>
            replaceItems;
        // The position dialog: the chosen entries, none when cancelled.
        std::function<QCoro::Task<std::optional<std::vector<HeilpraktikerCatalogEntry>>>(
            std::vector<HeilpraktikerCatalogEntry>, QStringList presentKeys)>
            chooseEntries;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();
    // The block, its items and the catalogue over one device's sync services and backend client.
    static Dependencies entityDependencies(UniversalEntityService& entities, UniversalOneToManyService& children,
                                           OfficeService& office, BackendClient& backend);

    // Over the registry's services; loading starts with openRoute.
    explicit ServiceBlockEditorViewModel(QObject* parent = nullptr);
    // For the block (none: a new one); loading starts at once.
    ServiceBlockEditorViewModel(std::optional<HeilpraktikerServiceBlock> block, Dependencies deps,
                                QObject* parent = nullptr);

    // Takes the block of the router's page with this entry id and starts loading, once.
    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    // Completes when items and catalogue are loaded.
    QCoro::Task<void> loaded();

    TextController* name() { return &m_name; }
    ServiceBlockItemsModel* itemRows() { return &m_itemRows; }
    QString title() const { return m_creating ? u"Leistungsblock erstellen"_qs : u"Leistungsblock bearbeiten"_qs; }
    QString heroTag() const;

    void addCatalogEntries(const std::vector<HeilpraktikerCatalogEntry>& entries);
    Q_INVOKABLE void removeItem(int index);
    void updateItemPrice(int index, qint64 cents);
    // A typed price: read as cents (an unreadable text as 0, and marked).
    Q_INVOKABLE void updateItemPriceText(int index, const QString& text);
    Q_INVOKABLE void updateItemAnalog(int index, bool analog);

    QCoro::Task<bool> saveBlock();
    // The page's actions: the position dialog, and saving, which asks the page to close on success.
    Q_INVOKABLE void openCatalog();
    Q_INVOKABLE void save();

Q_SIGNALS:
    void routeChanged();
    void closeRequested();

private:
    ServiceBlockEditorViewModel(Dependencies deps, QObject* parent);
    void start(std::optional<HeilpraktikerServiceBlock> block);
    QCoro::Task<void> load();
    QCoro::Task<void> loadItems();
    QCoro::Task<void> loadCatalog();
    QCoro::Task<void> chooseAndAdd();
    QCoro::Task<void> saveAndClose();
    void update(const std::function<void(ServiceBlockEditorState&)>& change);
    // The items table's rows from the state.
    void syncRows();

    Dependencies m_deps;
    TextController m_name;
    // The stored items the editor shows, as loaded: a save is a change of these, item by item.
    std::vector<HeilpraktikerServiceBlockItem> m_storedItems;
    ServiceBlockItemsModel m_itemRows;
    // The catalogue's positions by key, for the fee ranges of the rows.
    std::shared_ptr<const std::vector<HeilpraktikerCatalogEntry>> m_indexedCatalog;
    QHash<QString, const HeilpraktikerCatalogEntry*> m_catalogByKey;
    bool m_creating = true;
    bool m_started = false;
    std::shared_ptr<Stream<bool>> m_loaded = std::make_shared<Stream<bool>>(Stream<bool>::replaying());
};

}  // namespace halvex
