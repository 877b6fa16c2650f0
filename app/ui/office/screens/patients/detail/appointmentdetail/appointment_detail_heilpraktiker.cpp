// The appointment's Heilpraktiker fee items: loading them with the catalogue and the practice's service
// blocks, and the edits, each saved as a change of the stored rows the shown list was read from.
#include "core/debug_log.h"
#include "core/exception_text.h"
#include "core/owner_guard.h"
#include "data/billing/heilpraktiker/heilpraktiker_catalog_loader.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_view_model.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace halvex {

namespace {

// Type and code together identify an item, for example "GOÄ|5"; name, price and analog flag do not
// count. applyHeilpraktikerEdit builds the same form by hand for block items, so the two must
// change together.
QString keyOf(const ServiceBlockItemDraft& d) { return d.type + u'|' + d.code; }

// Serves the appointment's rows and the block items alike, so Row needs `deleted` and `sortOrder`.
// The sort is stable: rows with equal sortOrder keep the order they were read in.
template <typename Row>
std::vector<Row> liveInOrder(std::vector<Row> rows) {
    std::erase_if(rows, [](const Row& r) { return r.deleted; });
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.sortOrder < b.sortOrder; });
    return rows;
}

const QString kSaveFailed = u"Leistungen konnten nicht gespeichert werden."_qs;

// The id travels with the draft so that persistHeilpraktikerItems can hand it back with the row.
// Items added by an edit have none until the stored rows are read again.
std::vector<ServiceBlockItemDraft> draftsOf(const std::vector<AppointmentHeilpraktikerItem>& rows) {
    std::vector<ServiceBlockItemDraft> out;
    for (const AppointmentHeilpraktikerItem& r : rows)
        out.push_back({.id = r.id, .type = r.type, .code = r.code, .name = r.name, .priceCents = r.priceCents, .isAnalog = r.isAnalog});
    return out;
}

}  // namespace

// One edit waiting for its turn. It names its item by key, not by index, because an earlier edit
// may shift the list: once item 0 is removed, the item that was at 3 sits at 2, and the key still
// finds it.
struct AppointmentDetailViewModel::HeilpraktikerEdit {
    enum class Kind { update, remove, addEntries, addBlocks };
    Kind kind = Kind::update;
    QString key;  // the item acted on (update, remove)
    bool isAnalog = false;
    qint64 priceCents = 0;
    std::vector<HeilpraktikerCatalogEntry> entries;
    std::vector<qint64> blockIds;
};

bool AppointmentDetailViewModel::therapistIsHeilpraktiker() const {
    const auto roles = state().appointment().therapist.roleList();
    return std::find(roles.begin(), roles.end(), TherapistRole::heilpraktiker) != roles.end();
}

// Lets one load or edit run at a time. Whoever returns from here holds the turn and must give it
// up with one releaseHeilpraktikerTurn, or all later edits wait forever. The flag is tested and
// set without a lock, so callers must share one thread.
QCoro::Task<void> AppointmentDetailViewModel::awaitHeilpraktikerTurn() {
    struct Turn {
        AppointmentDetailViewModel* vm;
        bool await_ready() {
            if (vm->m_heilpraktikerBusy) return false;
            vm->m_heilpraktikerBusy = true;
            return true;
        }
        // Waiters are resumed in the order they came. The busy flag is still set when they wake,
        // so await_resume has nothing to take.
        void await_suspend(std::coroutine_handle<> h) { vm->m_heilpraktikerWaiters.push_back(h); }
        void await_resume() const {}
    };
    co_await Turn{this};
}

void AppointmentDetailViewModel::releaseHeilpraktikerTurn() {
    if (m_heilpraktikerWaiters.empty()) {
        m_heilpraktikerBusy = false;
        return;
    }
    // The turn passes straight on to the next edit.
    const std::coroutine_handle<> next = m_heilpraktikerWaiters.front();
    // Taken off the queue before resuming: the resumed edit may run to its end inside resume() and
    // release the turn itself, and would otherwise find its own handle at the front.
    m_heilpraktikerWaiters.pop_front();
    // Stays the last statement, since the resumed code may destroy the view model and no member
    // may be touched after it.
    next.resume();
}

// Needs m_appointmentId to be set, as it is dereferenced unchecked. A missing service is thrown,
// so callers handle it like a failed read.
QCoro::Task<std::vector<AppointmentHeilpraktikerItem>> AppointmentDetailViewModel::cachedHeilpraktikerRows() {
    if (!m_deps.children) throw std::runtime_error("no child-table service");
    co_return liveInOrder(co_await m_deps.children->getAllForParent<AppointmentHeilpraktikerItem>(*m_appointmentId));
}

// The result tells whether the view model still exists, not whether the read worked: a failed read
// is logged, leaves the shown list as it was and returns true.
QCoro::Task<bool> AppointmentDetailViewModel::showStoredHeilpraktikerItems() {
    const OwnerGuard alive(this, m_alive);
    std::vector<AppointmentHeilpraktikerItem> rows;
    try {
        rows = co_await cachedHeilpraktikerRows();
    } catch (const std::exception& e) {
        if (!alive) co_return false;
        debugLog(u"⚠️ Heilpraktiker items not read: "_qs + QString::fromUtf8(e.what()));
        co_return true;
    }
    if (!alive) co_return false;
    // The base rows and the shown list are replaced together from one read, because the next save
    // compares against these rows.
    m_heilpraktikerRows = rows;
    announce(state().copyWith({.heilpraktikerItems = draftsOf(rows)}));
    co_return true;
}

QCoro::Task<void> AppointmentDetailViewModel::loadHeilpraktikerData() {
    if (!m_appointmentId) co_return;
    // The page can close during any co_await, so `alive` is asked before members are touched
    // again. When it is gone there is no turn to release either, as flag and queue went with it.
    const OwnerGuard alive(this, m_alive);
    co_await awaitHeilpraktikerTurn();
    if (!alive) co_return;
    std::exception_ptr failure;
    try {
        std::vector<AppointmentHeilpraktikerItem> rows = co_await cachedHeilpraktikerRows();
        if (!alive) co_return;
        std::vector<ServiceBlockItemDraft> items = draftsOf(rows);
        if (!m_deps.entities) throw std::runtime_error("no entity service");
        std::vector<HeilpraktikerServiceBlock> blocks = co_await m_deps.entities->getAll<HeilpraktikerServiceBlock>();
        if (!alive) co_return;
        std::erase_if(blocks, [](const HeilpraktikerServiceBlock& b) { return b.deleted; });
        std::vector<HeilpraktikerCatalogEntry> catalog;
        // The catalogue has its own try block: if it alone fails, the load still succeeds with an
        // empty catalogue, whereas failing rows or blocks fail the whole load.
        std::exception_ptr catalogFailure;
        try {
            if (m_deps.loadHeilpraktikerCatalog)
                catalog = co_await m_deps.loadHeilpraktikerCatalog();
            else if (m_deps.backend)
                catalog = co_await HeilpraktikerCatalogLoader::load(*m_deps.backend);
            else
                catalog = co_await HeilpraktikerCatalogLoader::load();
        } catch (...) {
            catalogFailure = std::current_exception();
        }
        if (!alive) co_return;
        if (catalogFailure) debugLog(u"❌ load heilpraktiker catalog failed: "_qs + exceptionText(catalogFailure));
        // Set after the last co_await, so a load that fails earlier changes neither the flag nor
        // the base rows, and before announce, so nothing run by it sees the new list beside the
        // old base.
        heilpraktikerLoaded = true;
        m_heilpraktikerRows = std::move(rows);
        announce(state().copyWith({.heilpraktikerItems = std::move(items),
                                   .heilpraktikerCatalog = std::move(catalog),
                                   .serviceBlocks = std::move(blocks)}));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) co_return;
    if (failure) {
        debugLog(u"❌ _loadHeilpraktikerData failed: "_qs + exceptionText(failure));
        heilpraktikerLoadFailed = true;
        notify();
    }
    // Reached after success and failure alike, so edits queued during the load get their turn
    // either way.
    releaseHeilpraktikerTurn();
}

QCoro::Task<void> AppointmentDetailViewModel::runHeilpraktikerEdit(std::shared_ptr<HeilpraktikerEdit> edit) {
    const OwnerGuard alive(this, m_alive);
    co_await awaitHeilpraktikerTurn();
    if (!alive) co_return;
    // Asked once the turn is held, not when the edit was requested: an edit started during the
    // load waits for it, and does nothing if the load failed.
    if (heilpraktikerEditable()) {
        const bool stillHere = co_await applyHeilpraktikerEdit(edit);
        // A true result does not prove the view model is alive, since some paths return it before
        // asking, hence the second test.
        if (!stillHere || !alive) co_return;
    }
    releaseHeilpraktikerTurn();
}

// Works on a copy of the shown list, shows the result, stores it and then reads back what is
// stored. False means the view model is gone and the turn must not be released.
QCoro::Task<bool> AppointmentDetailViewModel::applyHeilpraktikerEdit(std::shared_ptr<HeilpraktikerEdit> edit) {
    using Kind = HeilpraktikerEdit::Kind;
    const OwnerGuard alive(this, m_alive);
    // Fetched before the first co_await, because some toasts below are shown even if the page has
    // closed by then.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const bool adding = edit->kind == Kind::addBlocks;
    // The list as the page shows it: what the person acted on.
    std::vector<ServiceBlockItemDraft> list;
    for (const ServiceBlockItemDraft& d : state().heilpraktikerItems()) list.push_back(d);
    std::exception_ptr failure;
    bool appended = false;
    try {
        std::set<QString> keys;
        for (const ServiceBlockItemDraft& d : list) keys.insert(keyOf(d));
        // For update and remove only; the push_back calls of the add cases would invalidate this
        // iterator.
        const auto at = std::find_if(list.begin(), list.end(), [&](const ServiceBlockItemDraft& d) { return keyOf(d) == edit->key; });
        switch (edit->kind) {
        case Kind::update:
            if (at == list.end()) co_return true;  // gone meanwhile
            *at = at->copyWith(edit->priceCents, edit->isAnalog);
            break;
        case Kind::remove:
            // Of two queued removals of the same item, the second ends here, without a write or a
            // toast.
            if (at == list.end()) co_return true;
            list.erase(at);
            break;
        case Kind::addEntries:
            for (const HeilpraktikerCatalogEntry& e : edit->entries) {
                // The set holds the present items and those added so far, so repeats within the
                // request are skipped too: with GebüH 1 present, adding 9.1, 1, 9.1 and 5 appends
                // 9.1 and 5.
                if (!keys.insert(e.key()).second) continue;
                // The price starts at the catalogue maximum even if that is 0: an entry with
                // minimum 500 and maximum 0 is added at 0.
                list.push_back({.type = e.type, .code = e.code, .name = e.name, .priceCents = e.priceMaxCents, .isAnalog = false});
            }
            break;
        case Kind::addBlocks:
            if (!m_deps.children) throw std::runtime_error("no child-table service");
            for (const qint64 blockId : edit->blockIds) {
                const auto items = liveInOrder(co_await m_deps.children->getAllForParent<HeilpraktikerServiceBlockItem>(blockId));
                if (!alive) co_return false;
                for (const HeilpraktikerServiceBlockItem& i : items) {
                    // The first block wins: if GOÄ 1 costs 466 in the first and 999 in the second,
                    // 466 and the first block's analog flag are kept.
                    if (!keys.insert(i.type + u'|' + i.code).second) continue;
                    list.push_back({.type = i.type, .code = i.code, .name = i.name, .priceCents = i.priceCents, .isAnalog = i.isAnalog});
                    appended = true;
                }
            }
            break;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Up to here only the local copy was changed, so a failure on the second of two blocks adds
    // nothing from the first.
    if (failure) {
        if (adding) {
            debugLog(u"❌ addServiceBlocksToAppointment failed: "_qs + exceptionText(failure));
            toasts->logError(where, u"Block konnte nicht übernommen werden."_qs);
        } else {
            debugLog(u"❌ _persistHeilpraktikerItems failed: "_qs + exceptionText(failure));
            toasts->logError(where, kSaveFailed);
        }
        co_return true;
    }
    if (!alive) co_return false;
    if (adding && !appended) {
        toasts->logInfo(where, u"Keine neuen Positionen übernommen."_qs);
        co_return true;
    }
    // Shown before it is stored, so the page reacts at once; after a refused or failed save the
    // read at the end puts the stored rows back.
    announce(state().copyWith({.heilpraktikerItems = list}));
    const UpdateResult stored = co_await persistHeilpraktikerItems(std::move(list));
    if (stored == UpdateResult::Gone) {
        tellDeletedElsewhere(*toasts, where, u"Der Termin"_qs);
        co_return true;
    }
    if (stored == UpdateResult::Changed)
        // Not applied again over the other desk's change: told, and the table shows what is stored.
        toasts->logBlocked(where, u"Die Leistungen wurden inzwischen geändert. Deine Änderung wurde nicht gespeichert."_qs);
    else if (stored != UpdateResult::Updated)
        toasts->logError(where, kSaveFailed);
    if (!alive) co_return false;
    // The table shows what is stored (another desk's items among them), with the ids of new items, so
    // that the next edit starts from it.
    co_return co_await showStoredHeilpraktikerItems();
}

QCoro::Task<UpdateResult> AppointmentDetailViewModel::persistHeilpraktikerItems(std::vector<ServiceBlockItemDraft> items) {
    if (!m_appointmentId) co_return UpdateResult::Updated;
    const qint64 officeId = state().currentAppointment().officeId;
    UniversalOneToManyService* children = m_deps.children;
    const qint64 appointmentId = *m_appointmentId;
    // What the change is measured against. With base GebüH 1 and 9.1 and new rows 9.1, the change
    // is the removal of GebüH 1, and a GOÄ 5 added meanwhile at another desk stays.
    std::vector<AppointmentHeilpraktikerItem> base = m_heilpraktikerRows;
    std::vector<AppointmentHeilpraktikerItem> rows;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const ServiceBlockItemDraft& d = items[i];
        // sortOrder is the position in the list, so removing the first of five items renumbers the
        // other four from 0 to 3.
        rows.push_back({.id = d.id,
                        .appointmentId = appointmentId,
                        .officeId = officeId,
                        .type = d.type,
                        .code = d.code,
                        .name = d.name,
                        .priceCents = d.priceCents,
                        .isAnalog = d.isAnalog,
                        .sortOrder = qint64(i),
                        .deleted = false});
    }
    // Exceptions, the missing service included, become Failed, so the caller has just one result
    // to examine.
    try {
        if (!children) throw std::runtime_error("no child-table service");
        co_return co_await children->replaceAllForParent<AppointmentHeilpraktikerItem>(std::move(rows), appointmentId,
                                                                                       std::move(base));
    } catch (const std::exception& e) {
        debugLog(u"❌ _persistHeilpraktikerItems failed: "_qs + QString::fromUtf8(e.what()));
    }
    co_return UpdateResult::Failed;
}

QCoro::Task<void> AppointmentDetailViewModel::updateHeilpraktikerItem(int index, bool isAnalog, qint64 priceCents) {
    const auto items = state().heilpraktikerItems();
    // The index refers to the list shown at the time of the call. With five items, 5 and -1 end
    // here silently.
    if (index < 0 || std::size_t(index) >= items.size()) co_return;
    auto edit = std::make_shared<HeilpraktikerEdit>();
    edit->kind = HeilpraktikerEdit::Kind::update;
    // Turned into a key before any waiting, while the index still fits the list.
    edit->key = keyOf(items[std::size_t(index)]);
    edit->isAnalog = isAnalog;
    edit->priceCents = priceCents;
    co_await runHeilpraktikerEdit(std::move(edit));
}

QCoro::Task<void> AppointmentDetailViewModel::removeHeilpraktikerItem(int index) {
    const auto items = state().heilpraktikerItems();
    if (index < 0 || std::size_t(index) >= items.size()) co_return;
    auto edit = std::make_shared<HeilpraktikerEdit>();
    edit->kind = HeilpraktikerEdit::Kind::remove;
    edit->key = keyOf(items[std::size_t(index)]);
    co_await runHeilpraktikerEdit(std::move(edit));
}

// Duplicates are not filtered here but when the edit has its turn, against the list as it is then.
QCoro::Task<void> AppointmentDetailViewModel::addHeilpraktikerCatalogEntries(std::vector<HeilpraktikerCatalogEntry> entries) {
    auto edit = std::make_shared<HeilpraktikerEdit>();
    edit->kind = HeilpraktikerEdit::Kind::addEntries;
    edit->entries = std::move(entries);
    co_await runHeilpraktikerEdit(std::move(edit));
}

QCoro::Task<void> AppointmentDetailViewModel::addServiceBlocksToAppointment(std::vector<qint64> blockIds) {
    // Ends before queueing, so an empty selection brings no toast about nothing new.
    if (blockIds.empty()) co_return;
    auto edit = std::make_shared<HeilpraktikerEdit>();
    edit->kind = HeilpraktikerEdit::Kind::addBlocks;
    edit->blockIds = std::move(blockIds);
    co_await runHeilpraktikerEdit(std::move(edit));
}

}  // namespace halvex
