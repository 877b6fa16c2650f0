// The history view's pages: the page bar by the page's size, a failed load that keeps the page shown
// before it, a page answered after a newer request dropped, results after the view has gone dropped,
// and which entries open their record.
#include "ui/office/screens/office/history/history_view_model.h"

#include "test_support/test_util.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace halvex {
namespace {

// The number serves as both record id and label. An insert is visible without any changes, so rows
// made with the defaults all show.
AuditEntry row(int n, QString table = u"patient"_qs, QString op = u"insert"_qs) {
    AuditEntry e;
    e.tableName = table;
    e.recordId = n;
    e.operation = op;
    e.subjectLabel = u"Eintrag "_qs + QString::number(n);
    return e;
}

// Fakes for the three dependencies. Unless an offset is held, they finish without suspending, so a
// load is complete when start(), nextPage() or retry() returns and the tests need no waiting.
struct HistoryFixture : ::testing::Test {
    // Entries per offset; an offset without entries fails.
    std::map<int, QList<AuditEntry>> log;
    std::vector<std::tuple<int, std::optional<qint64>, std::optional<QString>>> asked;
    // Offsets whose answer waits for the gate.
    std::set<int> held;
    Stream<bool> gate = Stream<bool>::replaying();
    std::vector<std::pair<QString, qint64>> opened;

    std::unique_ptr<HistoryViewModel> make(QString table = {}, qint64 record = 0) {
        HistoryViewModel::Dependencies d;
        // The request is recorded before any wait, so asked also lists loads still in flight. An
        // offset missing from the log throws, which the view model has to turn into its error
        // text.
        d.fetchPage = [this](int offset, std::optional<qint64> id, std::optional<QString> t) -> QCoro::Task<QList<AuditEntry>> {
            asked.emplace_back(offset, id, t);
            if (held.count(offset)) co_await gate.first();
            const auto it = log.find(offset);
            if (it == log.end()) throw std::runtime_error("offline");
            co_return QList<AuditEntry>(it->second);
        };
        d.therapistNames = []() -> QCoro::Task<TherapistNames> { co_return TherapistNames{{3, u"Jana Ott"_qs}}; };
        d.openRecord = [this](QPointer<QObject>, QString table, qint64 id) -> QCoro::Task<void> {
            opened.emplace_back(table, id);
            co_return;
        };
        // Table and record are set before the test calls start(), as the setters load nothing. The
        // defaults, an empty table and id 0, mean no filter.
        auto vm = std::make_unique<HistoryViewModel>(std::move(d));
        vm->setTableName(table);
        vm->setRecordId(record);
        return vm;
    }
    static QList<AuditEntry> page(int from, int count) {
        QList<AuditEntry> out;
        for (int i = 0; i < count; ++i) out << row(from + i);
        return out;
    }
};

TEST_F(HistoryFixture, FiftyRowsOfferTheNextPageAndAFailureKeepsThePageShown) {
    log[0] = page(0, 50);
    // Entry 3 becomes an update of a hidden column only: 50 entries are fetched, 49 rows show, and
    // the next page is still offered because the fetched entries are counted.
    log[0][3] = row(3, u"appointment"_qs, u"update"_qs);
    log[0][3].changes = Json{{"ics_sequence", {{"old", 1}, {"new", 2}}}};
    auto vm = make();
    vm->start(nullptr);
    EXPECT_FALSE(vm->loading());
    EXPECT_EQ(vm->rows().size(), 49) << "the hidden update counts towards the page only";
    EXPECT_TRUE(vm->hasNextPage());
    EXPECT_TRUE(vm->showPageBar());
    EXPECT_FALSE(vm->showEmpty());

    // Page 1 holds a single hidden entry, so it has no rows and yet must not be reported as empty.
    log[50] = {row(60, u"appointment"_qs, u"update"_qs)};
    log[50][0].changes = Json{{"location", {{"old", "a"}, {"new", "b"}}}};
    vm->nextPage();
    EXPECT_EQ(vm->page(), 1);
    EXPECT_TRUE(vm->rows().isEmpty());
    EXPECT_FALSE(vm->showEmpty()) << "a later page shows only the page bar";
    EXPECT_TRUE(vm->showPageBar());
    EXPECT_FALSE(vm->hasNextPage());

    vm->nextPage();  // offset 100 fails
    EXPECT_EQ(vm->error(), u"Historie konnte nicht geladen werden."_qs);
    EXPECT_EQ(vm->page(), 1);
    // The failed load did not move the page, so retry() asks for page 1 again at offset 50, not
    // for offset 100.
    vm->retry();
    EXPECT_EQ(std::get<0>(asked.back()), 50);
    EXPECT_EQ(vm->error(), QString());
    vm->previousPage();
    EXPECT_EQ(vm->page(), 0);
    for (const auto& [offset, id, table] : asked) EXPECT_FALSE(id || table) << "the practice-wide log is not filtered";
}

TEST_F(HistoryFixture, AnEmptyLogAndARecordsFilter) {
    log[0] = {};
    // With both a table and a record the filter reaches the service; the half-set case below must
    // send neither.
    auto vm = make(u"prescription"_qs, 9);
    vm->start(nullptr);
    EXPECT_TRUE(vm->showEmpty());
    EXPECT_FALSE(vm->showPageBar());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], (std::tuple<int, std::optional<qint64>, std::optional<QString>>{0, 9, u"prescription"_qs}));
    // Only a table, no record: not filtered.
    asked.clear();
    auto half = make(u"prescription"_qs, 0);
    half->start(nullptr);
    EXPECT_EQ(asked[0], (std::tuple<int, std::optional<qint64>, std::optional<QString>>{0, std::nullopt, std::nullopt}));
}

TEST_F(HistoryFixture, AnOlderAnswerAndAnswersAfterTheViewAreDropped) {
    log[0] = page(0, 50);
    log[50] = page(50, 2);
    auto vm = make();
    vm->start(nullptr);
    // start() was request 1. The held nextPage() becomes request 2 and stops at the gate; the
    // retry() below becomes request 3 and answers at once.
    held = {50};
    vm->nextPage();  // waits
    // The waiting load has already passed this check, so clearing the set affects only later
    // requests.
    held.clear();
    vm->previousPage();  // page 0 is current, so nothing; reload it instead
    vm->retry();
    EXPECT_EQ(vm->page(), 0);
    EXPECT_EQ(vm->rows().size(), 50);
    gate.add(true);
    // Lets the event loop run, so that the released load can resume and find that request 3 has
    // replaced it.
    test::spinFor(10);
    EXPECT_EQ(vm->page(), 0) << "the older request answered last and was dropped";
    EXPECT_EQ(vm->rows().size(), 50);

    // The old gate has already received its value, so holding another load takes a new one.
    gate = Stream<bool>::replaying();
    held = {0};
    vm->retry();
    vm->dispose();
    gate.add(true);
    test::spinFor(10);
    // loadPage() set the flag before waiting and returned before clearing it, so a flag still set
    // shows that the late result was ignored.
    EXPECT_TRUE(vm->loading()) << "nothing is applied after the view has gone";
}

TEST_F(HistoryFixture, OnlyThePracticeWideHistoryOpensRecords) {
    log[0] = {row(1, u"invoice"_qs), row(2, u"treatment"_qs), row(3, u"therapist"_qs)};
    auto vm = make();
    vm->start(nullptr);
    const QVariantList rows = vm->rows();
    EXPECT_TRUE(rows[0].toMap()[u"opens"_qs].toBool());
    EXPECT_FALSE(rows[1].toMap()[u"opens"_qs].toBool());
    // All three rows are tried, but the treatment must be refused by open() itself and leaves no
    // trace in opened.
    for (int i = 0; i < 3; ++i) vm->open(i);
    EXPECT_EQ(opened, (std::vector<std::pair<QString, qint64>>{{u"invoice"_qs, 1}, {u"therapist"_qs, 3}}));

    auto own = make(u"invoice"_qs, 1);
    own->start(nullptr);
    EXPECT_FALSE(own->rows()[0].toMap()[u"opens"_qs].toBool());
    // The call is made although the row says it does not open, and the count must stay at the two
    // records from before.
    own->open(0);
    EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
}  // namespace halvex
