// Local database figures: insertAll against raw prepared statements on the same encrypted file, and the
// time from a committed write to the observing query's new result.
#include "data/database/app_database.h"
#include "data/database/dao.h"
#include "data/database/database_key.h"
#include "data/database/schema.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

using namespace halvex;
using namespace halvex::db;

namespace {

// Both openDb and RawInserter key their connections with this value, so the raw side can read the
// file that openDb created.
const QString kKey = QString(64, u'b');
constexpr int kRows = 10000;
const char* kTable = "prescription";  // 61 columns

// A record of the wide table: its text and number values are held, as a record holds them.
struct WideRow {
    qint64 id;
    QString text;
    qint64 small;
};

// The table's columns with their kinds, as the writer and the raw inserter visit them.
struct WideColumn {
    QString name;
    enum Kind { Id, Text, Real, Integer } kind;
};
// Built once, on the first call, in the order of the table definition. RawInserter binds by
// position and names no columns, so its parameters rely on this order matching the table.
const std::vector<WideColumn>& wideColumns() {
    static const std::vector<WideColumn> columns = [] {
        std::vector<WideColumn> out;
        for (const auto& c : tableDef(QString::fromLatin1(kTable))->columns) {
            const QLatin1StringView name(c.name);
            // The name is tested before the type, so "id" becomes Id whatever its declared type. A
            // type other than TEXT or REAL falls through to Integer.
            const auto kind = name == QLatin1StringView("id")    ? WideColumn::Id
                              : QByteArrayView(c.type) == "TEXT" ? WideColumn::Text
                              : QByteArrayView(c.type) == "REAL" ? WideColumn::Real
                                                                 : WideColumn::Integer;
            out.push_back({QString(name), kind});
        }
        return out;
    }();
    return columns;
}

// toRow fills every column from three values: each text column gets the same text, each real
// column 1.5, each remaining number column `small`. fromRow restores the id alone, which is enough
// here because the observing benchmark looks only at the number of rows.
TableMapping<WideRow> wideMapping() {
    return {.table = QString::fromLatin1(kTable),
            .toRow =
                [](const WideRow& w, LocalRowWriter& out) {
                    for (const auto& c : wideColumns()) {
                        switch (c.kind) {
                            case WideColumn::Id:
                                out.set(c.name, w.id);
                                break;
                            case WideColumn::Text:
                                out.set(c.name, w.text);
                                break;
                            case WideColumn::Real:
                                out.set(c.name, 1.5);
                                break;
                            case WideColumn::Integer:
                                out.set(c.name, w.small);
                                break;
                        }
                    }
                },
            .fromRow =
                [](const SqlRow& r) {
                    return WideRow{r.integer(u"id"), {}, 0};
                }};
}

// Blocks until the task has finished, but runs an event loop meanwhile, so other queued work, such
// as an observer's callback, can run before this returns.
template <typename T>
T await(QCoro::Task<T>&& t) {
    return QCoro::waitFor(std::move(t));
}
void await(QCoro::Task<void>&& t) { QCoro::waitFor(std::move(t)); }

std::unique_ptr<AppDatabase> openDb(const QString& path) {
    return await(AppDatabase::databaseBuilder(path)
                     .setConfigure([](SqliteConnection& c) {
                         // The key has to come first: the journal mode statement already reads the
                         // file, which fails on an encrypted database without its key.
                         c.query(DatabaseKeyService::pragmaKeyStatement(kKey));
                         c.query(u"PRAGMA journal_mode=WAL;"_qs);
                         c.query(u"PRAGMA busy_timeout=5000;"_qs);
                     })
                     .build());
}

std::vector<WideRow> records() {
    std::vector<WideRow> v;
    v.reserve(kRows);
    // Ids run from 1 to 10,000 and `small` cycles through 0 to 6; record 8 is "Wert 8" with 1.
    for (int i = 1; i <= kRows; ++i) v.push_back({i, u"Wert "_qs + QString::number(i), i % 7});
    return v;
}

void BM_InsertAll(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = openDb(dir.filePath(u"bench.db"_qs));
    BaseEntityDao<WideRow> dao(db->core(), wideMapping());
    const auto rows = records();
    for (auto _ : state) {
        await(dao.insertAll(rows));
    }
    // kIsRate divides the total by the measured time, wall-clock here: 20 passes in 2 s are
    // 200,000 rows, or 100,000 rows/s.
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

// Raw prepared statements, one transaction, the same records bound column by column.
struct RawInserter {
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;

    // The table must exist before construction, because preparing the statement resolves its name.
    explicit RawInserter(const QString& path) {
        sqlite3_open(path.toUtf8().constData(), &h);
        sqlite3_exec(h, DatabaseKeyService::pragmaKeyStatement(kKey).toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(h, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
        QString sql = u"INSERT OR REPLACE INTO "_qs + QString::fromLatin1(kTable) + u" VALUES ("_qs;
        // One placeholder per column, since an INSERT without column names needs a value for each;
        // three columns would give "?,?,?".
        for (std::size_t i = 0; i < wideColumns().size(); ++i) sql += (i ? u",?"_qs : u"?"_qs);
        sql += u')';
        sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr);
    }
    ~RawInserter() {
        // The statement goes before the connection: sqlite3_close refuses to close while a
        // prepared statement remains.
        sqlite3_finalize(st);
        sqlite3_close(h);
    }
    void run(const std::vector<WideRow>& rows) {
        // Without the surrounding transaction every step would commit on its own, and the commits
        // would dominate the time.
        sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        for (const WideRow& w : rows) {
            // SQLite numbers bind parameters from 1, not 0.
            int i = 1;
            for (const auto& c : wideColumns()) {
                switch (c.kind) {
                    case WideColumn::Id:
                        sqlite3_bind_int64(st, i, w.id);
                        break;
                    case WideColumn::Text: {
                        const QByteArray t = w.text.toUtf8();
                        // `t` is gone before sqlite3_step runs, so SQLITE_TRANSIENT makes SQLite
                        // take its own copy.
                        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                        break;
                    }
                    case WideColumn::Real:
                        sqlite3_bind_double(st, i, 1.5);
                        break;
                    case WideColumn::Integer:
                        sqlite3_bind_int64(st, i, w.small);
                        break;
                }
                ++i;
            }
            sqlite3_step(st);
            // A stepped statement accepts new bindings only after a reset. The old values survive
            // it, but the next row overwrites every parameter.
            sqlite3_reset(st);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
};

void BM_RawPrepared(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"raw.db"_qs);
    { openDb(path); }
    RawInserter raw(path);
    const auto rows = records();
    for (auto _ : state) raw.run(rows);
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

// insertAll throughput as a share of raw prepared statements on the same file (target at least 0.8).
void BM_InsertAllShareOfRaw(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"share.db"_qs);
    auto db = openDb(path);
    BaseEntityDao<WideRow> dao(db->core(), wideMapping());
    const auto rows = records();
    // This second connection stays open beside `db` on the same file; the two write in turn, never
    // at once.
    RawInserter raw(path);
    double daoNs = 0, rawNs = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        await(dao.insertAll(rows));
        daoNs += double(t.nsecsElapsed());
        t.restart();
        raw.run(rows);
        rawNs += double(t.nsecsElapsed());
    }
    state.counters["dao_rows/s"] = double(kRows) * state.iterations() / (daoNs / 1e9);
    state.counters["raw_rows/s"] = double(kRows) * state.iterations() / (rawNs / 1e9);
    // Both sides write the same number of rows, so the inverse ratio of times is the ratio of
    // rates: 1.6 s raw against 2.0 s through the DAO gives 0.8.
    state.counters["ratio"] = rawNs / daoNs;
}

// Time from a committed insertOrUpdate to the observing list query's new result.
void BM_WriteToObserved(benchmark::State& state) {
    QTemporaryDir dir;
    auto db = openDb(dir.filePath(u"obs.db"_qs));
    BaseEntityDao<WideRow> dao(db->core(), wideMapping());
    await(dao.insertAll(std::vector<WideRow>{{1, u"a"_qs, 1}, {2, u"b"_qs, 2}, {3, u"c"_qs, 3}}));
    // The callback holds these by reference, so they are declared before `sub` and outlive it.
    std::size_t seen = 0;
    QEventLoop loop;
    bool waiting = false;
    auto sub = dao.observeAll().listen([&](const std::vector<WideRow>& v) {
        seen = v.size();
        if (waiting) loop.quit();
    });
    while (seen == 0) QCoreApplication::processEvents();
    std::vector<double> latencies;
    // Starting above the seeded ids 1 to 3 makes each write add a row. The changed count is what
    // reveals a new result; replacing a row would leave it equal.
    qint64 next = 100;
    for (auto _ : state) {
        const std::size_t before = seen;
        await(dao.insertOrUpdate({next++, u"x"_qs, 0}));  // committed here
        QElapsedTimer t;
        t.start();
        waiting = true;
        // The result may already have arrived during the await. The count then differs and the
        // wait is skipped, as the loop might otherwise never be told to quit; such a sample is
        // close to zero.
        if (seen == before) loop.exec();
        waiting = false;
        latencies.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["median_us"] = latencies[latencies.size() / 2];
        // With 300 sorted samples the median is index 150 and this is index 297.
        state.counters["p99_us"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    }
}

}  // namespace

BENCHMARK(BM_InsertAll)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_RawPrepared)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_InsertAllShareOfRaw)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
// The fixed count gives 300 latencies, with ids 100 to 399.
BENCHMARK(BM_WriteToObserved)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();
