/*
 * Writes the links between a parent and its treatments to the backend first, then repeats the
 * stored result in the local cache. LoadedLinks carries the state a page started from;
 * syncAssociations merges the difference between it and the wanted links into the rows the backend
 * holds now, while the other methods add or remove links directly, without such a base. Table
 * name, parent column and DAO come from the config registered for the three types, so registration
 * has to precede a write, and the practice's id comes from officeId. A failed backend request is
 * thrown before the cache is touched, except for a duplicate in addAssociation.
 */
#pragma once

#include "data/services/office/office_service.h"
#include "data/services/universal/base_universal_service.h"

#include <map>
#include <string>
#include <vector>

namespace halvex {

// A link to add: the parent's id and the treatment's id.
struct IdPair {
    qint64 firstId = 0;
    qint64 secondId = 0;
};

// A parent's links as a page loaded them: per treatment, the further columns of its link as loaded
// (`count` of a prescription's treatment), what a save compares against. A column the page did not
// load for a link counts as changed when the save gives it.
class LoadedLinks {
public:
    // An empty base: no link counts as removed by this device, so syncAssociations keeps what the
    // backend holds and adds the wanted links that are missing.
    LoadedLinks() = default;
    // Links whose further columns the page does not hold.
    LoadedLinks(const std::vector<qint64>& treatments) {  // NOLINT(google-explicit-constructor)
        // The empty object makes contains true but loadedWith false for every column, so a column
        // given for such a link is written even when the backend already has that value. A
        // treatment listed twice gives one entry.
        for (qint64 t : treatments) m_columns.emplace(t, Json::object());
    }
    // Adding a treatment again replaces its columns as a whole; they are not merged with the
    // earlier ones.
    void add(qint64 treatment, Json columns = Json::object()) { m_columns[treatment] = std::move(columns); }
    // Tells two cases apart in syncAssociations: a loaded link that is no longer wanted was
    // removed here, and a wanted, loaded link that the backend lacks was removed elsewhere.
    bool contains(qint64 treatment) const { return m_columns.count(treatment) > 0; }
    // Whether the link of `treatment` was loaded with `column` at `value`.
    bool loadedWith(qint64 treatment, const std::string& column, const Json& value) const {
        // With treatment 7 loaded as count 3, asking for count 3 gives true and the save leaves
        // the column alone; asking for count 4 gives false and the save writes it. The contains
        // test has to precede the lookup, because a const Json does not create a missing key.
        const auto it = m_columns.find(treatment);
        return it != m_columns.end() && it->second.is_object() && it->second.contains(column) &&
               it->second[column] == value;
    }

private:
    std::map<qint64, Json> m_columns;
};

// The sync service of the link tables between a parent and a treatment (therapist_treatment,
// prescription_treatment, appointment_treatment). Link rows carry the practice's id.
class UniversalAssociationService : public BaseUniversalService {
    Q_OBJECT
public:
    // `office` is asked for the current practice at every link write.
    UniversalAssociationService(BackendClient& client, std::function<SyncStateService&()> syncState,
                                std::function<OfficeService&()> office = {}, QObject* parent = nullptr)
        : BaseUniversalService(client, std::move(syncState), parent), m_office(std::move(office)) {}

    using BaseUniversalService::registerEntity;

    // Declaring this overload would hide the base class's registerEntity, which the using
    // declaration above keeps callable on this class.
    template <typename Link, typename Parent, typename Child>
    void registerEntity(AssociationConfig<Link, Parent, Child> config) {
        registerAssociation<Link, Parent, Child>(std::move(config));
    }

    template <typename Link, typename Parent, typename Child>
    AssociationConfig<Link, Parent, Child>& getAssociationConfig() const {
        return associationConfigOf<Link, Parent, Child>();
    }

    // Brings the parent's links from `base` (those the page loaded; none for a new parent) to
    // `treatmentIds`, with further columns per treatment: only the treatments this device added or
    // removed, and the columns whose values differ from the loaded link's, change the links the backend
    // holds now, so links and columns another device changed meanwhile stay. Applied in one replacement
    // on the condition that the links are still the ones read, read again and retried when they changed
    // in between. Throws on failure.
    template <typename Link, typename Parent, typename Child>
    QCoro::Task<void> syncAssociations(qint64 parentId, std::vector<qint64> treatmentIds, LoadedLinks base,
                                       std::map<qint64, Json> extraFieldsBySecondId = {});
    // Adds one link; a link that exists already ends quietly with the backend's row in the cache.
    template <typename Link, typename Parent, typename Child>
    QCoro::Task<void> addAssociation(qint64 parentId, qint64 treatmentId);
    // Sends all pairs in one insert. A duplicate is not forgiven here as it is in addAssociation:
    // the error reaches the caller and nothing is cached. An empty list ends without a request.
    template <typename Link, typename Parent, typename Child>
    QCoro::Task<void> addAssociations(std::vector<IdPair> pairs);
    // Ends normally whether or not a row matched, since the number of deleted rows is not looked
    // at. A failed cache delete is logged, not thrown.
    template <typename Link, typename Parent, typename Child>
    QCoro::Task<void> removeAssociation(qint64 parentId, qint64 treatmentId);

private:
    // An empty callback shows up here, at the first link write, and not in the constructor. As
    // this is a coroutine, the exception reaches the caller at its co_await; in syncAssociations
    // that lies inside the try block.
    QCoro::Task<qint64> officeId() {
        if (!m_office) throw std::logic_error("No office service for the link tables.");
        co_return co_await m_office().getOfficeId();
    }
    // Text for log lines: parent 4 and treatment 7 in office 2 give both column names with their
    // ids, followed by "office_id: 2".
    template <typename Link, typename Parent, typename Child>
    static QString pairText(const AssociationConfig<Link, Parent, Child>& c, qint64 parentId, qint64 treatmentId,
                            qint64 office) {
        return c.parentColumn + u": "_qs + QString::number(parentId) + u", "_qs + c.childColumn + u": "_qs +
               QString::number(treatmentId) + u", office_id: "_qs + QString::number(office);
    }
    // Carries no id, so the stored row's id has to be taken from the backend's answer. The child
    // column is fixed as treatment_id, as it is in the filters of the other methods, so a link
    // table must use that name.
    static Json linkRow(const QString& parentColumn, qint64 parentId, qint64 treatmentId, qint64 office) {
        return Json{{parentColumn.toStdString(), parentId}, {"treatment_id", treatmentId}, {"office_id", office}};
    }

    std::function<OfficeService&()> m_office;
};

template <typename Link, typename Parent, typename Child>
QCoro::Task<void> UniversalAssociationService::syncAssociations(qint64 parentId, std::vector<qint64> treatmentIds,
                                                                LoadedLinks base,
                                                                std::map<qint64, Json> extraFieldsBySecondId) {
    auto& c = getAssociationConfig<Link, Parent, Child>();
    auto config = configPtr<Link>();
    db::BaseAssociationDao<Link>* dao = c.linkDao;
    const QString table = c.tableName;
    const std::string parentKey = c.parentColumn.toStdString();
    const QString what = table + u" associations for "_qs + c.parentColumn + u'=' + QString::number(parentId);
    // The service can be destroyed while the coroutine is suspended. The pointer then turns null,
    // and it is tested after an await before members are used again.
    QPointer<UniversalAssociationService> self(this);
    QElapsedTimer stopwatch;
    stopwatch.start();
    debugLog(u"🔗 Syncing "_qs + what + u" (count="_qs + QString::number(treatmentIds.size()) + u")..."_qs);
    const auto contains = [](const std::vector<qint64>& list, qint64 v) {
        return std::find(list.begin(), list.end(), v) != list.end();
    };
    std::exception_ptr error;
    Json stored;
    // When the fifth attempt also meets changed links, its error is still set after the loop and
    // is thrown to the caller.
    constexpr int kAttempts = 5;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Without this reset, a retry that succeeds would still carry the conflict of the attempt
        // before it and be reported as failed.
        error = nullptr;
        try {
            const qint64 office = co_await officeId();
            // Read afresh on every attempt, so the merge below starts from the rows that caused
            // the conflict and not from the stale ones.
            const Json current = co_await client().from(table).select().eq(c.parentColumn, parentId).rows();
            if (!self) co_return;
            // The links as the backend holds them, with this device's removals and additions.
            Json currentIds = Json::array();
            // Holds the order of the rows to send, backend rows first and additions after them;
            // the map beside it serves lookup by treatment.
            std::vector<qint64> kept;
            std::map<qint64, Json> rowsByTreatment;
            for (const Json& row : current.is_array() ? current : Json::array()) {
                // Collected before the skip below, because the condition has to name every row
                // that was read, including those about to be removed.
                if (row.contains("id")) currentIds.push_back(row["id"]);
                const qint64 treatment = row.value("treatment_id", qint64(0));
                // Dropping the row is what removes the link. With base {1, 2}, wanted {1, 3} and
                // backend {1, 2, 4}, treatment 2 is dropped, while 4 stays because this device
                // never loaded it.
                if (base.contains(treatment) && !contains(treatmentIds, treatment)) continue;
                Json copy = row;
                // The other columns go back as read, even those Link does not know, so the
                // replacement does not lose them.
                copy.erase("id");
                copy.erase("updated_at");
                // Two backend rows for one treatment collapse into one: the position of the first,
                // the columns of the last.
                if (!rowsByTreatment.count(treatment)) kept.push_back(treatment);
                rowsByTreatment[treatment] = std::move(copy);
            }
            // Continuing the example, 1 is already there and 3 is in neither the backend's rows
            // nor the base, so it is appended and the result is 1, 4, 3. If the base and the
            // wanted list also held 5, which the backend lacks, 5 would stay out.
            for (qint64 treatment : treatmentIds) {
                if (!rowsByTreatment.count(treatment)) {
                    if (base.contains(treatment)) continue;  // removed elsewhere meanwhile
                    rowsByTreatment[treatment] = linkRow(c.parentColumn, parentId, treatment, office);
                    kept.push_back(treatment);
                }
                // A column left as loaded keeps the backend's value.
                if (auto extra = extraFieldsBySecondId.find(treatment); extra != extraFieldsBySecondId.end())
                    for (const auto& [k, v] : extra->second.items())
                        if (!base.loadedWith(treatment, k, v)) rowsByTreatment[treatment][k] = v;
            }
            Json rows = Json::array();
            // When no link is left, the list stays empty and the replacement clears the parent's
            // links.
            for (qint64 treatment : kept) rows.push_back(rowsByTreatment[treatment]);
            stored = co_await client().rpc(u"replace_child_rows_from"_qs, {{"p_table", table.toStdString()},
                                                                           {"p_parent_column", parentKey},
                                                                           {"p_parent_id", parentId},
                                                                           {"p_base_ids", currentIds},
                                                                           {"p_rows", rows}});
        } catch (...) {
            error = std::current_exception();
        }
        if (!self) co_return;
        // Success and errors of other kinds leave the loop at once; a conflict alone leads to
        // another attempt.
        if (!error || !childrenChangedElsewhere(error)) break;
        debugLog(u"🔁 "_qs + what + u" changed meanwhile, again."_qs);
    }
    if (error) {
        debugLog(u"❌ Failed to sync "_qs + what + u": "_qs + describeError(error));
        std::rethrow_exception(error);
    }
    // The backend has accepted the links by now, so a cache failure is only logged. Throwing it
    // would tell the caller that the save had failed.
    QString failure;
    try {
        std::vector<Link> records;
        std::vector<qint64> ids;
        // The cache is filled from the backend's answer and not from the rows sent, since those
        // had their ids removed.
        for (const auto& row : stored.is_array() ? stored : Json::array()) {
            records.push_back(config->fromJson(row));
            if (const auto id = recordIdOf(records.back())) ids.push_back(*id);
        }
        // The delete has to run first: it clears the parent's old links, and after the insert it
        // would take the new ones too. With no records the delete alone is the right result.
        co_await inWriteTurn(table, [dao, parentId, records = std::move(records)]() -> QCoro::Task<void> {
            co_await dao->deleteByFirstId(parentId);
            if (!records.empty()) co_await dao->insertAll(records);
        });
        if (self) noteLocalWrites(table, ids);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) debugLog(u"⚠️ syncAssociations: failed to mirror to local DAO: "_qs + failure);
    debugLog(u"✅ Synced "_qs + what + u" in "_qs + QString::number(stopwatch.elapsed()) + u"ms."_qs);
}

template <typename Link, typename Parent, typename Child>
QCoro::Task<void> UniversalAssociationService::addAssociation(qint64 parentId, qint64 treatmentId) {
    const qint64 office = co_await officeId();
    auto& c = getAssociationConfig<Link, Parent, Child>();
    auto config = configPtr<Link>();
    db::BaseAssociationDao<Link>* dao = c.linkDao;
    const QString table = c.tableName;
    const QString pair = pairText(c, parentId, treatmentId, office);
    std::exception_ptr error;
    try {
        // Inserts without looking for the link first, so there is no gap between a check and the
        // write; an existing link shows up as a duplicate error instead.
        const Json row = co_await client()
                             .from(table)
                             .insert(linkRow(c.parentColumn, parentId, treatmentId, office))
                             .select()
                             .single()
                             .rows();
        const Link stored = config->fromJson(row);
        co_await dao->insertOrUpdate(stored);
        if (stored.id) noteLocalWrites(table, {*stored.id});
        debugLog(u"✅ Successfully added association to "_qs + table + u" ("_qs + pair + u")."_qs);
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    // The type held in an exception_ptr can be examined only by throwing it again. 23505 is
    // PostgreSQL's code for a unique violation; other exceptions leave the flag false and go to
    // the caller.
    bool duplicate = false;
    try {
        std::rethrow_exception(error);
    } catch (const BackendException& e) {
        duplicate = e.code == u"23505";
    } catch (...) {
    }
    if (!duplicate) {
        debugLog(u"Failed to add association to "_qs + table + u": "_qs + describeError(error));
        std::rethrow_exception(error);
    }
    debugLog(u"Association already exists in "_qs + table + u", syncing locally..."_qs);
    // The failed insert returned no row, so the existing one is fetched to give the cache its real
    // id and columns.
    const Json existing = co_await client()
                              .from(table)
                              .select()
                              .eq(c.parentColumn, parentId)
                              .eq(u"treatment_id"_qs, treatmentId)
                              .eq(u"office_id"_qs, office)
                              .limit(1)
                              .maybeSingle()
                              .rows();
    // The link may have been deleted between the insert and this read. Then there is nothing to
    // cache, and the call still ends without an error.
    if (existing.is_object()) {
        const Link stored = config->fromJson(existing);
        co_await dao->insertOrUpdate(stored);
        if (stored.id) noteLocalWrites(table, {*stored.id});
    }
}

template <typename Link, typename Parent, typename Child>
QCoro::Task<void> UniversalAssociationService::addAssociations(std::vector<IdPair> pairs) {
    if (pairs.empty()) co_return;
    const qint64 office = co_await officeId();
    auto& c = getAssociationConfig<Link, Parent, Child>();
    auto config = configPtr<Link>();
    db::BaseAssociationDao<Link>* dao = c.linkDao;
    const QString table = c.tableName;
    Json rows = Json::array();
    for (const IdPair& p : pairs) rows.push_back(linkRow(c.parentColumn, p.firstId, p.secondId, office));
    std::exception_ptr error;
    Json inserted;
    try {
        inserted = co_await client().from(table).insert(rows).select().rows();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"❌ addAssociations to "_qs + table + u" failed: "_qs + describeError(error));
        std::rethrow_exception(error);
    }
    QPointer<UniversalAssociationService> self(this);
    std::size_t n = 0;
    for (const auto& row : inserted.is_array() ? inserted : Json::array()) {
        ++n;
        QString failure;
        // One try per row, so a row that cannot be cached does not keep the following ones out.
        // The count includes it, as the backend did store it.
        try {
            const Link stored = config->fromJson(row);
            co_await dao->insertOrUpdate(stored);
            if (self && stored.id) noteLocalWrites(table, {*stored.id});
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty()) debugLog(u"⚠️ addAssociations: mirror failed: "_qs + failure);
    }
    debugLog(u"✅ Inserted "_qs + QString::number(n) + u" associations into "_qs + table + u'.');
}

template <typename Link, typename Parent, typename Child>
QCoro::Task<void> UniversalAssociationService::removeAssociation(qint64 parentId, qint64 treatmentId) {
    const qint64 office = co_await officeId();
    auto& c = getAssociationConfig<Link, Parent, Child>();
    db::BaseAssociationDao<Link>* dao = c.linkDao;
    const QString table = c.tableName;
    const QString pair = pairText(c, parentId, treatmentId, office);
    std::exception_ptr error;
    try {
        // All three conditions narrow the delete to one link of this practice; dropping one would
        // remove other links as well.
        co_await client()
            .from(table)
            .remove()
            .eq(c.parentColumn, parentId)
            .eq(u"treatment_id"_qs, treatmentId)
            .eq(u"office_id"_qs, office)
            .execute();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        debugLog(u"Failed to remove association from "_qs + table + u" ("_qs + pair + u")."_qs);
        std::rethrow_exception(error);
    }
    QString failure;
    try {
        // Reached only after the backend's delete went through, so a failed request leaves the
        // link visible in the cache.
        co_await dao->deleteByPair(parentId, treatmentId);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) debugLog(u"⚠️ removeAssociation: failed to mirror delete to local DAO: "_qs + failure);
    debugLog(u"✅ Successfully removed association from "_qs + table + u" ("_qs + pair + u")."_qs);
}

}  // namespace halvex
