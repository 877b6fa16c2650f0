// The loads of BaseUniversalService: paged full and delta loads of soft-delete tables, reconciliation
// by ids of hard-delete tables, the retry policy of their requests and the backend's row counts.
#include "data/services/universal/base_universal_service.h"

#include "core/safe_json.h"
#include "core/clock.h"
#include "core/debug_log.h"
#include "data/services/backend/backend_client.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/async_support.h"
#include "data/services/universal/page_scan.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <limits>

namespace halvex {

// One hook shared by all instances. It may stay empty; reportRows checks it before each call.
std::function<void(const QString& table, int rows)> BaseUniversalService::onRowsLoaded;

namespace {

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

QString elapsedMs(const QElapsedTimer& t) { return QString::number(t.elapsed()); }

// Gives the id only when it is a JSON integer, so a row with the text "7" as its id counts as
// having none. Callers differ in what follows: collecting seen ids skips such a row, while
// forEachRemotePage throws.
std::optional<qint64> idOf(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    auto it = row.find("id");
    if (it == row.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<qint64>();
}

// `updated_at` of a row, read as text, as an instant; none when absent or unparsable.
std::optional<Timestamp> updatedAtOf(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    auto it = row.find("updated_at");
    if (it == row.end() || it->is_null()) return std::nullopt;
    // A value that is not a string is turned into its JSON text and left to the parser, which
    // yields none if it cannot read it.
    const std::string text = it->is_string() ? it->get<std::string>() : it->dump();
    return Timestamp::parseIso(QString::fromStdString(text));
}

// An empty page is not reported, so a listener hears of a table only when rows were written.
void reportRows(const QString& table, std::size_t n) {
    if (n > 0 && BaseUniversalService::onRowsLoaded) BaseUniversalService::onRowsLoaded(table, int(n));
}

// A GET of rows; a refusal throws.
QCoro::Task<HttpResponse> getRows(BackendClient* client, QString table, QueryBuilder query) {
    // The parameters are taken by value because the coroutine goes on after its caller's
    // expression has ended.
    HttpRequest r;
    r.path = u"/rest/v1/"_qs + table;
    r.query = query.encodedQuery();
    const HttpResponse res = co_await client->send(std::move(r));
    if (!res.ok()) throw BackendException::fromResponse(BackendException::Kind::Rest, res.status, res.body);
    co_return res;
}

// A GET of rows whose answer is decoded on a worker: a page of a thousand wide rows takes longer to
// decode than to arrive, and the application thread has other pages to look after.
QCoro::Task<Json> fetchRowsDecodedOnWorker(BackendClient* client, QString table, QueryBuilder query) {
    const HttpResponse res = co_await getRows(client, std::move(table), std::move(query));
    // Status and body are copied into the closure, so the worker touches nothing of this
    // coroutine. An exception thrown there comes out of the co_await on the caller's thread.
    co_return co_await onWorker([status = res.status, body = res.body] {
        Json rows = parseJsonLimited(std::string_view(body.constData(), std::size_t(body.size())), kMaxJsonReplyBytes);
        if (rows.is_discarded())
            throw BackendException(BackendException::Kind::Rest, status, std::nullopt, u"invalid JSON answer"_qs);
        // Valid JSON that is not an array counts as a page without rows, which the paging loops
        // take for a short page.
        return rows.is_array() ? rows : Json::array();
    });
}

BackendException invalidAnswer(int status) {
    return BackendException(BackendException::Kind::Rest, status, std::nullopt, u"invalid JSON answer"_qs);
}

// What the scan learns of an answer before its rows are decoded. An answer that is not an array
// keeps count 0 and no last id, which ends the walk after it.
struct ScannedPage {
    QByteArray body;
    int status = 0;
    std::size_t count = 0;
    std::optional<qint64> lastId;
};

// A GET of rows whose answer is only scanned (its size and last id) on a worker; the body is left for
// decodePage, so that the next page can be asked for first.
QCoro::Task<ScannedPage> fetchPageScannedOnWorker(BackendClient* client, QString table, QueryBuilder query) {
    const HttpResponse res = co_await getRows(client, std::move(table), std::move(query));
    co_return co_await onWorker([status = res.status, body = res.body] {
        const std::string_view text(body.constData(), std::size_t(body.size()));
        // These checks belong to the request, so an oversized, too deeply nested or malformed
        // answer is asked for again by the retry policy. An error that only decodePage finds comes
        // after the retries and ends the load.
        if (text.size() > kMaxJsonReplyBytes || jsonNestsDeeper(text)) throw invalidAnswer(status);
        const std::optional<PageShape> shape = scanPage(text);
        if (!shape) throw invalidAnswer(status);
        ScannedPage page{body, status, 0, std::nullopt};
        if (shape->array) {
            page.count = shape->count;
            page.lastId = shape->lastId;
        }
        return page;
    });
}

// The rows of a scanned page (none when the answer is not an array), decoded on a worker.
QCoro::Task<Json> decodePage(ScannedPage page) {
    // Not a coroutine itself: it hands the page over to the worker's closure, which owns the body
    // from then on.
    return onWorker([page = std::move(page)] {
        Json rows = parseJsonLimited(std::string_view(page.body.constData(), std::size_t(page.body.size())),
                                     kMaxJsonReplyBytes);
        if (rows.is_discarded()) throw invalidAnswer(page.status);
        return rows.is_array() ? rows : Json::array();
    });
}

// Thrown when the service went away while a load waited.
std::runtime_error serviceGone() { return std::runtime_error("sync service closed"); }

// The pages of a walk by id, fetched ahead of their writing: each page is requested as soon as the scan
// of the one before gives its last id, and decoded on a worker as soon as it arrives, so that neither
// waits for the pages before it to be written. At most kAhead pages wait for their turn.
class PagesAhead {
public:
    // A request starts only while fewer than this many pages are queued, so the queue never grows
    // beyond it. The page being written has already left the queue and comes on top.
    static constexpr std::size_t kAhead = 4;
    using Fetch = std::function<QCoro::Task<ScannedPage>(std::optional<qint64> after, qint64 offset)>;

    // Starts the walk; `fetch` is not called again once the reader has stopped it.
    static std::shared_ptr<PagesAhead> start(Fetch fetch) {
        // The coroutine holds its own reference to the walk, so the walk lives on until the
        // fetcher ends, even if the reader has gone. Dropping the task object does not stop the
        // coroutine.
        auto walk = std::make_shared<PagesAhead>();
        auto t = run(walk, std::move(fetch));
        return walk;
    }

    // The next page's rows, in order; none after the last page. Rethrows a failed request.
    auto next() {
        struct Awaiter {
            PagesAhead* walk;
            // With a page queued or the walk ended there is nothing to wait for. Otherwise the
            // reader is parked in a single slot, so only one coroutine may read a walk.
            bool await_ready() const noexcept { return !walk->m_pages.empty() || walk->m_ended; }
            void await_suspend(std::coroutine_handle<> h) noexcept { walk->m_reader = h; }
            std::optional<QCoro::Task<Json>> await_resume() {
                // Queued pages come before the error: if the third request fails, the first two
                // pages are still handed out and written, and the next call throws.
                if (!walk->m_pages.empty()) {
                    QCoro::Task<Json> page = std::move(walk->m_pages.front());
                    // The page leaves the queue before the fetcher is woken, because wake resumes
                    // it right here, inside this call.
                    walk->m_pages.pop_front();
                    wake(walk->m_fetcher);
                    return page;
                }
                if (walk->m_error) std::rethrow_exception(walk->m_error);
                return std::nullopt;
            }
        };
        return Awaiter{this};
    }

    // The reader has left: no further page is requested.
    void stop() {
        // A fetcher parked in room would otherwise never be resumed and would keep the walk alive.
        // Woken with the flag set, it leaves its loop and lets go.
        m_stopped = true;
        wake(m_fetcher);
    }

private:
    static void wake(std::coroutine_handle<>& h) {
        // The slot is emptied before resuming, since the resumed coroutine may park itself in the
        // same slot again; clearing it afterwards would lose that handle.
        if (auto w = std::exchange(h, {})) w.resume();
    }

    auto room() {
        struct Awaiter {
            PagesAhead* walk;
            // A stopped walk is let through as well, so that the check after the wait can end it.
            bool await_ready() const noexcept { return walk->m_stopped || walk->m_pages.size() < kAhead; }
            void await_suspend(std::coroutine_handle<> h) noexcept { walk->m_fetcher = h; }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

    static QCoro::Task<void> run(std::shared_ptr<PagesAhead> walk, Fetch fetch) {
        std::optional<qint64> after;
        qint64 offset = 0;
        try {
            for (;;) {
                co_await walk->room();
                if (walk->m_stopped) break;
                ScannedPage page = co_await fetch(after, offset);
                // An answer that arrives after the reader has left is dropped without being
                // decoded.
                if (walk->m_stopped) break;
                // A page goes on only if it is full and has an id to continue after. A table whose
                // rows fill the last page exactly therefore costs one more request, which comes
                // back empty.
                const bool full = qint64(page.count) >= BaseUniversalService::kPageSize && page.lastId;
                after = page.lastId;
                // The offset only feeds the label of the request; the paging itself goes by the
                // last id.
                offset += qint64(page.count);
                // Queued first, then the reader is woken, because it runs at once and must find
                // the page. The next request can go out while this page is still being decoded.
                walk->m_pages.push_back(decodePage(std::move(page)));
                wake(walk->m_reader);
                if (!full) break;
            }
        } catch (...) {
            // Nobody awaits this coroutine, so the error is kept for next() to throw.
            walk->m_error = std::current_exception();
        }
        // Set before the last wake, so that a reader without a page sees the end and does not wait
        // again.
        walk->m_ended = true;
        wake(walk->m_reader);
    }

    // Tasks and not rows: an entry may still be decoding when the reader takes it, and the queue
    // order keeps the pages in id order.
    std::deque<QCoro::Task<Json>> m_pages;
    std::exception_ptr m_error;
    std::coroutine_handle<> m_reader, m_fetcher;
    bool m_ended = false;
    bool m_stopped = false;
};

}  // namespace

// One load of a table at a time; callers that arrive while it runs share one more load after it.
struct BaseUniversalService::LoadGate {
    // The waiting callers each leave a stream in next, which gets the result of the load that
    // follows.
    bool running = false;
    std::vector<Stream<bool>> next;
};

void BaseUniversalService::noteLocalWrites(const QString& table, const std::vector<qint64>& ids) {
    auto gate = m_gates.find(table);
    // Outside a load there is nothing to protect against, so nothing is recorded. During one, a
    // row saved locally after its page was read is not among the ids seen on the server; recorded
    // here, it survives the pruning at the end.
    if (gate == m_gates.end() || !gate->second->running) return;
    auto& written = m_writtenDuringLoad[table];
    written.insert(ids.begin(), ids.end());
}

// Joins the ids written during the current load with those of placeholders still pending. Both can
// exist locally without being in the server's answer, so they must not be taken for deleted rows.
std::set<qint64> BaseUniversalService::protectedIds(const QString& table) const {
    std::set<qint64> out;
    if (auto it = m_writtenDuringLoad.find(table); it != m_writtenDuringLoad.end()) out = it->second;
    if (auto it = m_pendingPlaceholders.find(table); it != m_pendingPlaceholders.end())
        out.insert(it->second.begin(), it->second.end());
    return out;
}

BaseUniversalService::UnreadRow BaseUniversalService::unreadRow(const Json& row, const std::exception& error) {
    const auto id = idOf(row);
    return UnreadRow{id ? QString::number(*id) : u"?"_qs, errorText(error)};
}

void BaseUniversalService::logUnreadRow(const QString& table, const UnreadRow& row) {
    debugLog(u"⚠️ Row "_qs + row.id + u" of "_qs + table + u" not read, left out: "_qs + row.error);
}

// Returns false for an unknown table and for a failed load. A caller that finds a load running
// does not share its result, since that load may already be past the rows the caller is interested
// in.
QCoro::Task<bool> BaseUniversalService::loadTable(QString table) {
    auto it = m_loaders.find(table);
    if (it == m_loaders.end()) co_return false;
    std::shared_ptr<TableOps> ops = it->second;
    auto& slot = m_gates[table];
    if (!slot) slot = std::make_shared<LoadGate>();
    // A reference of its own keeps the gate valid after the waits below, even if the service and
    // its map have gone by then.
    std::shared_ptr<LoadGate> gate = slot;
    if (gate->running) {
        debugLog(u"⏳ Load of "_qs + table + u" already running — one more load follows it."_qs);
        auto done = Stream<bool>::replaying();
        gate->next.push_back(done);
        const auto result = co_await done.first();
        // A stream that ends without a value counts as a failed load.
        co_return result.value_or(false);
    }
    gate->running = true;
    QPointer<BaseUniversalService> self(this);
    const bool result = co_await runLoad(ops);
    while (self && !gate->next.empty()) {
        // The waiters are taken out before the load starts. If B and C arrive during A's load, one
        // further load serves both; if D arrives during that one, it finds an empty list and gets
        // a third.
        auto waiters = std::move(gate->next);
        gate->next.clear();
        const bool again = co_await runLoad(ops);
        for (auto& w : waiters) w.add(again);
    }
    // Waiters are left here only when the service went away; they get false so that they do not
    // wait forever.
    for (auto& w : gate->next) w.add(false);
    gate->next.clear();
    gate->running = false;
    // The first caller gets the result of its own load, though it returns only after the loads
    // that followed for others.
    co_return result;
}

// Fetches the rows that match the filter, page by page, writes each page and returns them all. It
// neither prunes local rows nor moves the sync instant: a filtered part of a table says nothing
// about the rest, and the regular load still has to run.
QCoro::Task<Json> BaseUniversalService::loadRowsAhead(QString table, std::function<void(QueryBuilder&)> filter) {
    auto it = m_loaders.find(table);
    if (it == m_loaders.end()) co_return Json::array();
    std::shared_ptr<TableOps> ops = it->second;
    QPointer<BaseUniversalService> self(this);
    BackendClient* client = &m_client;
    Json written = Json::array();
    std::optional<qint64> lastId;
    for (;;) {
        // The closure copies the last id, so a retried attempt asks for the same page again.
        auto page = [client, table, filter, lastId]() -> QCoro::Task<Json> {
            QueryBuilder q = client->from(table);
            q.select(u"*"_qs);
            if (filter) filter(q);
            if (lastId) q.gt(u"id"_qs, *lastId);
            q.order(u"id"_qs, true, false).limit(kPageSize);
            co_return co_await fetchRowsDecodedOnWorker(client, table, q);
        };
        Json rows = co_await requestWithRetry(page, u"rows of "_qs + table + u" ahead of its load"_qs);
        if (!self) throw serviceGone();
        // Size and ids are read, and the rows copied to the result, before the page is moved into
        // the writer.
        const bool full = qint64(rows.size()) >= kPageSize;
        for (const auto& row : rows) {
            if (const auto id = idOf(row)) lastId = id;
            written.push_back(row);
        }
        co_await writeRowsInOrder(ops, std::move(rows));
        if (!self) throw serviceGone();
        // Without an id to continue after, a full page would be requested again and again, so the
        // walk ends there.
        if (!full || !lastId) co_return written;
    }
}

QCoro::Task<bool> BaseUniversalService::runLoad(std::shared_ptr<TableOps> ops) {
    // Starts a fresh record of local writes: ids protected during an earlier load must not keep
    // rows alive that have since been deleted on the server.
    m_writtenDuringLoad[ops->table].clear();
    QPointer<BaseUniversalService> self(this);
    trackLoadVersions(ops->table, true);
    bool ok = false;
    // A deleted row of a hard-delete table leaves nothing with a newer updated_at, so a delta load
    // could not notice it; such tables compare ids instead.
    if (ops->hardDeletes) ok = co_await reconcileByIds(ops);
    else ok = co_await loadSoftDeleteTable(ops);
    if (self) trackLoadVersions(ops->table, false);
    co_return ok;
}

QCoro::Task<std::optional<Timestamp>> BaseUniversalService::resolveLastSync(QString table, bool hardDeletes) {
    // No instant means a load without a lower bound. Hard-delete tables get none here, although
    // they store one for their own use in reconcileByIds.
    if (hardDeletes) co_return std::nullopt;
    const std::optional<Timestamp> stored = co_await syncState().getLastSync(table);
    if (!stored) co_return std::nullopt;
    const qint64 age = Clock::nowUtc().micros() - stored->micros();
    // An instant older than the window is used as it stands. A more recent one is moved back by
    // the overlap, so that a row stamped shortly before it but visible only later is still picked
    // up, at the price of reading some rows twice.
    if (age > kOverlapWindowSeconds * 1000000) co_return stored->toUtc();
    co_return stored->addMicros(-kOverlapSeconds * 1000000).toUtc();
}

// With a lower bound this is a delta load, without one a full load that also removes local rows
// the server no longer has. Failures are logged and returned as false.
QCoro::Task<bool> BaseUniversalService::loadSoftDeleteTable(std::shared_ptr<TableOps> ops) {
    QPointer<BaseUniversalService> self(this);
    const QString table = ops->table;
    QElapsedTimer stopwatch;
    stopwatch.start();
    QString failure;
    try {
        const std::optional<Timestamp> bound = co_await resolveLastSync(table, false);
        if (!self) throw serviceGone();
        debugLog(bound ? u"⬇️ Loading "_qs + table + u" from remote (since "_qs + bound->toIsoUtc() + u")..."_qs
                       : u"⬇️ Loading "_qs + table + u" from remote..."_qs);
        // Filled by a full load only. A delta load sees just the changed rows, so an id absent
        // from it proves nothing.
        std::set<qint64> seen;
        std::optional<Timestamp> loadMax;
        qint64 total = 0;
        co_await forEachRemotePage(
            table, bound,
            [&](Json& rows) -> QCoro::Task<void> {
                std::optional<Timestamp> pageMax;
                for (const auto& row : rows) {
                    if (const auto t = updatedAtOf(row); t && (!pageMax || *t > *pageMax)) pageMax = t;
                    if (!bound)
                        if (const auto id = idOf(row)) seen.insert(*id);
                }
                // Count and newest instant are taken before the move below empties the page.
                const std::size_t n = rows.size();
                co_await writeRowsInOrder(ops, std::move(rows));
                if (!self) throw serviceGone();
                total += qint64(n);
                if (pageMax && (!loadMax || *pageMax > *loadMax)) loadMax = pageMax;
                // An interrupted delta load resumes with the rows of this page's last instant.
                if (bound && pageMax) co_await syncState().setLastSync(table, pageMax->addMicros(-1000).toUtc());
            },
            u"*"_qs);
        if (!self) throw serviceGone();
        if (!bound) {
            QString pruneFailure;
            try {
                // Read after the walk, so it may contain rows saved meanwhile;
                // deleteMissingLocally leaves those alone.
                const std::vector<qint64> local = co_await ops->localIds();
                std::vector<qint64> missing;
                for (qint64 id : local)
                    if (!seen.count(id)) missing.push_back(id);
                if (self) co_await deleteMissingLocally(ops, std::move(missing));
            } catch (const std::exception& e) {
                // A failed pruning is logged but does not fail the load: the fetched rows are
                // written, and the sync instant still moves on.
                pruneFailure = errorText(e);
            }
            if (!pruneFailure.isEmpty())
                debugLog(u"⚠️ prune after full load failed for "_qs + table + u": "_qs + pruneFailure);
        }
        if (!self) throw serviceGone();
        // The walk is complete, so the newest instant is stored without a margin. A load that
        // brought no row leaves the stored one as it is.
        if (loadMax) co_await syncState().setLastSync(table, loadMax->toUtc());
        debugLog(u"✅ Successfully loaded "_qs + QString::number(total) + u" entities for "_qs + table +
                 u" from remote in "_qs + elapsedMs(stopwatch) + u"ms."_qs);
        co_return true;
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    debugLog(u"❌ Failed to load entities for "_qs + table + u" from remote: "_qs + failure);
    co_return false;
}

// Hands each page to handle and waits for it before the next, so pages are written in order;
// handle may move the rows away. The columns must include id, and also updated_at when there is a
// lower bound, since a row without them ends the walk with an exception. Failed requests and the
// end of the service throw as well.
QCoro::Task<void> BaseUniversalService::forEachRemotePage(QString table, std::optional<Timestamp> lowerBound,
                                                          std::function<QCoro::Task<void>(Json&)> handle,
                                                          QString columns) {
    QPointer<BaseUniversalService> self(this);
    BackendClient* client = &m_client;
    // Keyset paging, so that rows changed during the walk neither shift nor hide others. Full loads page
    // on id. Delta loads page on (updated_at, id): the first page takes the rows after the lower bound;
    // each further page the rows from the last row's instant on, asking for as many more rows as were
    // already seen at that instant and dropping those. A very large group of rows at one instant is
    // walked by id on its own before the rows after that instant.
    enum class Mode { ById, After, From, Tie };
    Mode mode = lowerBound ? Mode::After : Mode::ById;
    std::optional<qint64> lastId;
    std::optional<Timestamp> lastTime = lowerBound;
    qint64 seenAtLastTime = 0;  // rows delivered whose updated_at equals lastTime
    qint64 offset = 0;
    auto pageRequest = [client, table, columns](Mode mode, std::optional<qint64> lastId,
                                                std::optional<Timestamp> lastTime, qint64 limit) {
        // Cursor and limit are copied into the request, so a retry repeats exactly the same page.
        return [client, table, columns, mode, lastId, lastTime, limit]() -> QCoro::Task<Json> {
            QueryBuilder q = client->from(table);
            q.select(columns);
            switch (mode) {
                case Mode::ById:
                    if (lastId) q.gt(u"id"_qs, *lastId);
                    q.order(u"id"_qs, true, false);
                    break;
                case Mode::Tie:
                    // From and Tie are entered only after rows were delivered, so the last id is
                    // set by then.
                    q.eq(u"updated_at"_qs, lastTime->toIsoUtc().toStdString()).gt(u"id"_qs, *lastId);
                    q.order(u"id"_qs, true, false);
                    break;
                case Mode::After:
                case Mode::From:
                    // After excludes the last instant, From includes it again to catch rows that
                    // share it. Sorting by id within an instant is what lets the delivered ones be
                    // recognised by their id alone.
                    if (mode == Mode::After)
                        q.gt(u"updated_at"_qs, lastTime->toIsoUtc().toStdString());
                    else
                        q.gte(u"updated_at"_qs, lastTime->toIsoUtc().toStdString());
                    q.order(u"updated_at"_qs, true, false).order(u"id"_qs, true, false);
                    break;
            }
            q.limit(limit);
            co_return co_await fetchRowsDecodedOnWorker(client, table, q);
        };
    };
    // Only names the request in log lines; the numbers count delivered rows and do not steer the
    // paging.
    auto label = [&table](qint64 from) {
        return u"pagination page ["_qs + QString::number(from) + u',' + QString::number(from + kPageSize - 1) +
               u"] for "_qs + table;
    };
    if (!lowerBound) {
        // By id the next page starts after the last row, which the scan of an answer gives before
        // its rows are decoded: pages are fetched and decoded ahead while earlier ones are written.
        auto byId = [client, table, columns](std::optional<qint64> after) {
            return std::function<QCoro::Task<ScannedPage>()>([client, table, columns, after]() -> QCoro::Task<ScannedPage> {
                QueryBuilder q = client->from(table);
                q.select(columns);
                if (after) q.gt(u"id"_qs, *after);
                q.order(u"id"_qs, true, false);
                q.limit(kPageSize);
                co_return co_await fetchPageScannedOnWorker(client, table, q);
            });
        };
        auto walk = PagesAhead::start([self, byId, label](std::optional<qint64> after, qint64 from) {
            // The walk asks for pages on its own while the reader is writing, so it has to check
            // for itself that the service still exists.
            if (!self) throw serviceGone();
            return self->retrying(byId(after), label(from));
        });
        // Runs on every way out, exceptions included. After it the walk makes no further fetch
        // call, which also matters because the label it uses refers to this coroutine's table
        // name.
        const auto stop = qScopeGuard([walk] { walk->stop(); });
        for (;;) {
            std::optional<QCoro::Task<Json>> page = co_await walk->next();
            if (!self) throw serviceGone();
            if (!page) co_return;
            Json rows = co_await std::move(*page);
            if (!self) throw serviceGone();
            // Checked for the whole page before handle sees it, so a page with a bad row is not
            // written in part.
            for (const auto& row : rows)
                if (!idOf(row))
                    throw std::runtime_error("a row without id or updated_at ends the paging of " + table.toStdString());
            const std::size_t n = rows.size();
            offset += qint64(n);
            co_await handle(rows);
            if (!self) throw serviceGone();
            reportRows(table, n);
        }
    }

    qint64 limit = kPageSize;
    // The next page is requested while the current one is written.
    std::optional<QCoro::Task<Json>> pending = requestWithRetry(pageRequest(mode, lastId, lastTime, limit), label(0));
    for (;;) {
        Json received = co_await std::move(*pending);
        pending.reset();
        if (!self) throw serviceGone();
        // Measured on the answer as received. Counting after the delivered rows are dropped would
        // make a From page look short and end the walk too early.
        const bool full = qint64(received.size()) >= limit;

        Json rows = Json::array();
        std::optional<qint64> pageLastId;
        std::optional<Timestamp> pageLastTime;
        for (auto& row : received) {
            // Example for From: if the last row had instant T and id 42, the rows at T with ids up
            // to 42 are dropped, while id 43 at T and everything after T is kept.
            const auto id = idOf(row);
            const auto time = lowerBound ? updatedAtOf(row) : std::nullopt;
            if (!id || (lowerBound && !time))
                throw std::runtime_error("a row without id or updated_at ends the paging of " + table.toStdString());
            // Rows already delivered: at the last instant with an id up to the last one.
            if (mode == Mode::From && *time == *lastTime && *id <= *lastId) continue;
            if (lowerBound) {
                // Counts the delivered rows at the newest instant, also across pages. If a page
                // ends with 3 rows at T, the count is 3; a first kept row at T on the next page
                // makes it 4, and a row with a later instant sets it back to 1.
                if (pageLastTime && *time == *pageLastTime)
                    ++seenAtLastTime;
                else if (lastTime && *time == *lastTime && !pageLastTime)
                    ++seenAtLastTime;
                else
                    seenAtLastTime = 1;
                pageLastTime = time;
            }
            pageLastId = id;
            rows.push_back(std::move(row));
        }
        const std::size_t n = rows.size();
        // A page without new rows leaves the cursor where it was.
        if (pageLastId) lastId = pageLastId;
        if (pageLastTime) lastTime = pageLastTime;
        bool done = false;
        switch (mode) {
            case Mode::ById:
                done = !full;
                break;
            case Mode::Tie:
                if (!full) mode = Mode::After;  // the group is done: on with the rows after its instant
                break;
            case Mode::After:
            case Mode::From:
                done = !full;
                // From asks again for rows already seen, so it is used only while their number is
                // below a page, which keeps its limit under twice the page size. A larger group,
                // or a page that brought nothing new, goes to Tie, which moves on strictly by id
                // and so cannot stall.
                if (!done) mode = (seenAtLastTime < kPageSize && n > 0) ? Mode::From : Mode::Tie;
                break;
        }
        offset += qint64(n);
        if (!done) {
            // If kPageSize were 100 and 3 rows had been seen at the last instant, the limit is
            // 103: 3 repeats are dropped and 100 new rows remain.
            limit = mode == Mode::From ? kPageSize + seenAtLastTime : kPageSize;
            // Sent before handle runs, which is why mode, cursor and limit are brought up to date
            // above.
            pending = requestWithRetry(pageRequest(mode, lastId, lastTime, limit), label(offset));
        }
        co_await handle(rows);
        if (!self) throw serviceGone();
        reportRows(table, n);
        if (done) co_return;
    }
}

QCoro::Task<Json> BaseUniversalService::requestWithRetry(std::function<QCoro::Task<Json>()> request, QString label) {
    return retrying<Json>(std::move(request), std::move(label));
}

// Calls request anew for each attempt and repeats after any standard exception, be it a timeout, a
// refusal or an unreadable answer. After the last attempt the error reaches the caller unchanged.
template <typename T>
QCoro::Task<T> BaseUniversalService::retrying(std::function<QCoro::Task<T>()> request, QString label) {
    QPointer<BaseUniversalService> self(this);
    for (int attempt = 1;; ++attempt) {
        // The policy as it stands when an attempt starts: a changed one holds from the next attempt on.
        const RetryPolicy policy = m_retry;
        std::exception_ptr error;
        QString message;
        try {
            // The time limit holds for one attempt, not for all together; an answer that comes
            // after it is dropped.
            co_return co_await withTimeout(request(), policy.timeoutMs);
        } catch (const std::exception& e) {
            // The error is kept and dealt with below, because a coroutine cannot wait inside a
            // catch block.
            error = std::current_exception();
            message = errorText(e);
        }
        if (attempt >= policy.attempts) {
            debugLog(u"❌ "_qs + label + u" giving up: "_qs + message);
            std::rethrow_exception(error);
        }
        // Doubles with each attempt: a first delay of 500 ms gives 500, 1000 and 2000 ms. No wait
        // follows the last attempt.
        const int delay = policy.firstDelayMs << (attempt - 1);
        debugLog(u"⚠️ "_qs + label + u" failed (attempt "_qs + QString::number(attempt) + u'/' +
                 QString::number(policy.attempts) + u"): "_qs + message + u" — retrying in "_qs +
                 QString::number(delay) + u"ms"_qs);
        co_await QCoro::sleepFor(std::chrono::milliseconds(delay));
        // Needed before the next round, which reads the retry policy from the service.
        if (!self) throw serviceGone();
    }
}

QCoro::Task<int> BaseUniversalService::deleteMissingLocally(std::shared_ptr<TableOps> ops,
                                                            std::vector<qint64> candidates) {
    // Read only now, after the server's pages have been walked, so that local writes made during
    // the walk are included. The return value counts the ids handed to the deletion, without the
    // protected ones.
    const std::set<qint64> keep = protectedIds(ops->table);
    std::vector<qint64> ids;
    ids.reserve(candidates.size());
    for (qint64 id : candidates)
        if (!keep.count(id)) ids.push_back(id);
    co_await deleteLocalRows(ops, ids);
    co_return int(ids.size());
}

QCoro::Task<void> BaseUniversalService::deleteLocalRows(std::shared_ptr<TableOps> ops, std::vector<qint64> ids) {
    for (std::size_t i = 0; i < ids.size(); i += kDeleteChunk) {
        // Caps the last chunk: with chunks of 100, 250 ids go as 0 to 100, 100 to 200 and 200 to
        // 250. An empty list makes no call.
        const auto end = std::min(ids.size(), i + kDeleteChunk);
        co_await ops->deleteIds(std::vector<qint64>(ids.begin() + qsizetype(i), ids.begin() + qsizetype(end)));
    }
}

// Brings a hard-delete table up to date by comparing ids: delete what the server no longer has,
// fetch what is new, then fetch rows edited in place. The sync instant of such a table is the
// start of its last successful reconciliation, not the newest updated_at.
QCoro::Task<bool> BaseUniversalService::reconcileByIds(std::shared_ptr<TableOps> ops) {
    QPointer<BaseUniversalService> self(this);
    const QString table = ops->table;
    QElapsedTimer stopwatch;
    stopwatch.start();
    // Taken before the first request and stored at the end, so an edit made on the server while
    // this runs lies after the stored instant and is fetched next time.
    const Timestamp started = Clock::nowUtc();
    BackendClient* client = &m_client;
    debugLog(u"⬇️ Reconciling "_qs + table + u" by ids..."_qs);
    QString failure;
    try {
        // This early snapshot is the only source of deletion candidates, so a row first saved
        // locally later on cannot become one.
        const std::vector<qint64> localIds = co_await ops->localIds();
        if (!self) throw serviceGone();
        const std::optional<Timestamp> lastReconciled = co_await syncState().getLastSync(table);
        if (!self) throw serviceGone();

        // Without local rows, or without an earlier reconciliation to compare edits with, load in full.
        if (localIds.empty() || !lastReconciled) {
            std::set<qint64> seen;
            qint64 total = 0;
            co_await forEachRemotePage(
                table, std::nullopt,
                [&](Json& rows) -> QCoro::Task<void> {
                    for (const auto& row : rows)
                        if (const auto id = idOf(row)) seen.insert(*id);
                    total += qint64(rows.size());
                    co_await writeRowsInOrder(ops, std::move(rows));
                },
                u"*"_qs);
            if (!self) throw serviceGone();
            std::vector<qint64> missing;
            for (qint64 id : localIds)
                if (!seen.count(id)) missing.push_back(id);
            // Unlike in loadSoftDeleteTable, a failure here fails the load: the sync instant is
            // not stored, and the next run loads in full again if none was stored before.
            co_await deleteMissingLocally(ops, std::move(missing));
            if (!self) throw serviceGone();
            co_await syncState().setLastSync(table, started);
            debugLog(u"✅ Successfully loaded "_qs + QString::number(total) + u" entities for "_qs + table +
                     u" from remote in "_qs + elapsedMs(stopwatch) + u"ms."_qs);
            co_return true;
        }

        // Rows edited in place since the last reconciliation (with the overlap): ids alone miss them.
        const Timestamp editsSince = lastReconciled->addMicros(-kOverlapSeconds * 1000000);

        // The list is not empty here, as the branch above has returned for that case.
        const qint64 largestLocal = *std::max_element(localIds.begin(), localIds.end());
        // One request answers both: the exact row count and the highest id.
        const Json check = co_await requestWithRetry(
            [client, table]() -> QCoro::Task<Json> {
                QueryBuilder q = client->from(table);
                // Sorted by id downwards and limited to one row, the answer carries the highest
                // id, while the count still covers the whole table. An empty table gives 0 for
                // both.
                q.select(u"id"_qs).order(u"id"_qs, false).limit(1).count();
                const QueryResult r = co_await q.execute();
                qint64 highest = 0;
                if (r.data.is_array() && !r.data.empty() && r.data[0].contains("id") &&
                    r.data[0]["id"].is_number_integer())
                    highest = r.data[0]["id"].get<qint64>();
                // Thrown inside the request, so the retry policy asks again.
                if (!r.count) throw std::runtime_error("the backend sent no row count");
                co_return Json{{"count", *r.count}, {"highest", highest}};
            },
            u"unchanged check for "_qs + table);
        if (!self) throw serviceGone();
        const qint64 remoteCount = check["count"].get<qint64>();
        const qint64 remoteHighest = check["highest"].get<qint64>();
        // Where new rows take higher ids, equal count and equal highest id mean the same set. With
        // 1, 2 and 5 locally, deleting 2 and adding 6 on the server keeps the count at 3 but moves
        // the highest id to 6, so the full comparison follows.
        if (remoteCount == qint64(localIds.size()) && remoteHighest == largestLocal) {
            const qint64 edited = co_await fetchEditsSince(ops, editsSince);
            if (!self) throw serviceGone();
            co_await syncState().setLastSync(table, started);
            if (edited > 0)
                debugLog(u"✅ Reconciled "_qs + table + u": "_qs + QString::number(edited) +
                         u" geaenderte Zeilen nachgeladen."_qs);
            debugLog(u"✅ Reconciled "_qs + table + u": unveraendert (Anzahl + hoechste id) in "_qs +
                     elapsedMs(stopwatch) + u"ms."_qs);
            co_return true;
        }

        std::set<qint64> remoteIds;
        // Walks the ids alone and writes nothing; whole rows are fetched later, just for the ids
        // not known locally.
        co_await forEachRemotePage(
            table, std::nullopt,
            [&](Json& rows) -> QCoro::Task<void> {
                for (const auto& row : rows)
                    if (const auto id = idOf(row)) remoteIds.insert(*id);
                co_return;
            },
            u"id"_qs);
        if (!self) throw serviceGone();
        const std::set<qint64> local(localIds.begin(), localIds.end());
        std::vector<qint64> gone;
        for (qint64 id : localIds)
            if (!remoteIds.count(id)) gone.push_back(id);
        const int removed = co_await deleteMissingLocally(ops, std::move(gone));
        if (!self) throw serviceGone();

        std::vector<qint64> fresh;
        for (qint64 id : remoteIds)
            if (!local.count(id)) fresh.push_back(id);
        qint64 added = 0;
        // Asking in chunks keeps the id list of one request bounded. The ids come from a sorted
        // set, so the chunks go upwards.
        for (std::size_t i = 0; i < fresh.size(); i += kFetchChunk) {
            const std::size_t end = std::min(fresh.size(), i + kFetchChunk);
            Json ids = Json::array();
            for (std::size_t k = i; k < end; ++k) ids.push_back(fresh[k]);
            const QString label = table + u" ids ["_qs + QString::number(i) + u',' + QString::number(end) + u')';
            Json rows = co_await requestWithRetry(
                [client, table, ids]() -> QCoro::Task<Json> {
                    QueryBuilder q = client->from(table);
                    q.select(u"*"_qs).in(u"id"_qs, ids);
                    Json rows = co_await q.rows();
                    co_return rows.is_array() ? rows : Json::array();
                },
                label);
            if (!self) throw serviceGone();
            const std::size_t n = rows.size();
            co_await writeRowsInOrder(ops, std::move(rows));
            if (!self) throw serviceGone();
            reportRows(table, n);
            // Counts the rows that came back, not the ids asked for: a row deleted on the server
            // in between is simply absent.
            added += qint64(n);
        }
        // Comes on top of the id comparison, because an edit changes no id. Rows fetched just
        // above may be read and counted here again if their updated_at is recent enough.
        const qint64 edited = co_await fetchEditsSince(ops, editsSince);
        if (!self) throw serviceGone();
        // Reached only when every step has succeeded; after a failure the old instant stays, and
        // the next run covers the same period again.
        co_await syncState().setLastSync(table, started);
        if (edited > 0)
            debugLog(u"✅ Reconciled "_qs + table + u": "_qs + QString::number(edited) +
                     u" geaenderte Zeilen nachgeladen."_qs);
        debugLog(u"✅ Reconciled "_qs + table + u": +"_qs + QString::number(added) + u" neu, -"_qs +
                 QString::number(removed) + u" entfernt ("_qs + QString::number(remoteIds.size()) + u" remote) in "_qs +
                 elapsedMs(stopwatch) + u"ms."_qs);
        co_return true;
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    debugLog(u"❌ Failed to reconcile "_qs + table + u": "_qs + failure);
    co_return false;
}

// Writes the rows whose updated_at lies after the given instant and returns how many were
// delivered, including those that only fall into the overlap.
QCoro::Task<qint64> BaseUniversalService::fetchEditsSince(std::shared_ptr<TableOps> ops, Timestamp since) {
    qint64 edited = 0;
    co_await forEachRemotePage(
        ops->table, since,
        [&](Json& rows) -> QCoro::Task<void> {
            edited += qint64(rows.size());
            co_await writeRowsInOrder(ops, std::move(rows));
        },
        u"*"_qs);
    co_return edited;
}

QCoro::Task<std::map<QString, qint64>> BaseUniversalService::countAllRemoteRows(bool includeHardDeleteTables) {
    // Takes the service and the table's operations as parameters and captures nothing, so each
    // count has its own copies for as long as it runs.
    auto countOne = [](BaseUniversalService* self, std::shared_ptr<TableOps> ops) -> QCoro::Task<qint64> {
        QString failure;
        try {
            const QPointer<BaseUniversalService> alive(self);
            const std::optional<Timestamp> bound = co_await self->resolveLastSync(ops->table, ops->hardDeletes);
            if (!alive) throw serviceGone();
            QueryBuilder q = self->m_client.from(ops->table);
            // The filter of the first page of the load that follows.
            q.select(u"id"_qs).count().head();
            if (bound) q.gt(u"updated_at"_qs, bound->toIsoUtc().toStdString());
            // Bounded in time but not retried: a failed count is logged and given up.
            const QueryResult r = co_await withTimeout(q.execute(), self->m_retry.timeoutMs);
            if (!r.count) throw std::runtime_error("the backend sent no row count");
            co_return *r.count;
        } catch (const std::exception& e) {
            failure = errorText(e);
        }
        debugLog(u"⚠️ count for "_qs + ops->table + u" failed: "_qs + failure);
        // Marks a failed count, since 0 is a valid answer. The collecting loop below leaves such a
        // table out of the map instead of showing it as empty.
        co_return -1;
    };
    // All counts are started here before the first one is awaited, so they run side by side and a
    // slow table does not hold up the requests of the others.
    std::vector<std::pair<QString, QCoro::Task<qint64>>> counts;
    for (const auto& name : m_order) {
        const auto& ops = m_entries.at(name).ops;
        if (!includeHardDeleteTables && ops->hardDeletes) continue;
        counts.emplace_back(ops->table, countOne(this, ops));
    }
    std::map<QString, qint64> out;
    for (auto& [table, task] : counts) {
        const qint64 n = co_await std::move(task);
        if (n >= 0) out[table] = n;
    }
    co_return out;
}

}  // namespace halvex
