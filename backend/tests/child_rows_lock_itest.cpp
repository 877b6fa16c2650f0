// The child-row procedures take a parent's lock only for the caller's own parent and a base that fits:
// with the parent's lock held by another session, another practice's call naming that parent and an
// oversized base are answered at once, while the practice's own call waits for the lock.
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// A second database session holding the advisory lock of one parent's child rows until released.
class HeldParentLock {
public:
    HeldParentLock(const QString& table, qint64 parentId) {
        m_psql.start(QStringLiteral(HALVEX_SOURCE_DIR "/scripts/backend-cluster"),
                     {u"psql"_qs, StandIn::instance().clusterDir(), u"-qtAX"_qs, u"-v"_qs, u"ON_ERROR_STOP=1"_qs});
        m_psql.write(u"BEGIN;\nSELECT pg_advisory_xact_lock(hashtextextended('replace_child_rows:%1:%2', 0));\n"
                     "SELECT 'held';\n"_qs.arg(table)
                         .arg(parentId)
                         .toUtf8());
        EXPECT_TRUE(spinUntil([&] {
            m_psql.waitForReadyRead(50);
            m_out += m_psql.readAllStandardOutput();
            return m_out.contains("held");
        }, 20000)) << m_psql.readAllStandardError().toStdString();
    }
    ~HeldParentLock() { release(); }
    void release() {
        if (m_psql.state() == QProcess::NotRunning) return;
        m_psql.write("COMMIT;\n\\q\n");
        m_psql.closeWriteChannel();
        m_psql.waitForFinished(20000);
    }

private:
    QProcess m_psql;
    QByteArray m_out;
};

// Backends waiting for an advisory lock.
int lockWaiters() {
    return StandIn::instance().psql(u"SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"_qs).toInt();
}

// Runs a call while the lock is held: answered without waiting for the lock, and how.
std::optional<BackendException> answeredWithoutTheLock(QCoro::Task<Json> call) {
    EXPECT_TRUE(spinUntil([&] { return call.isReady() || lockWaiters() > 0; }, 20000));
    EXPECT_EQ(lockWaiters(), 0) << "the call waits for the other practice's lock";
    if (!call.isReady()) return std::nullopt;
    try {
        await(std::move(call));
    } catch (const BackendException& e) {
        return e;
    }
    ADD_FAILURE() << "the call succeeded";
    return std::nullopt;
}

class ChildRowsLockTest : public TwoPracticesTest<ChildRowsLockTest> {
public:
    static constexpr const char* kPractices = "Praxis Sperre";
};

Json hourRow(qint64 therapistId, int weekday) {
    return {{"therapist_id", therapistId}, {"weekday", weekday}, {"start_time", "08:00:00"}, {"end_time", "12:00:00"},
            {"week_index", 0}};
}

TEST_F(ChildRowsLockTest, AnotherPracticesCallTakesNoLockAndTheOwnCallWaitsForIt) {
    const qint64 therapistB = addTherapist(*b, u"Bea"_qs, u"Gesperrt"_qs);
    const Json rows = Json::array({hourRow(therapistB, 1)});
    Json manyIds = Json::array(), manyRows = Json::array();
    for (int i = 1; i <= 1000; ++i) {
        manyIds.push_back(i);
        manyRows.push_back({{"id", i}});
    }
    HeldParentLock held(u"therapist_working_hours"_qs, therapistB);
    ASSERT_EQ(lockWaiters(), 0);

    // Practice A naming B's therapist: refused as not its own, without the lock, whatever the base.
    const std::vector<std::pair<const char*, Json>> foreign{
        {"replace_child_rows_from", {{"p_table", "therapist_working_hours"}, {"p_parent_column", "therapist_id"},
                                     {"p_parent_id", therapistB}, {"p_base_ids", manyIds}, {"p_rows", rows}}},
        {"replace_working_hours_plan_from", {{"p_therapist_id", therapistB}, {"p_rotation_weeks", 1},
                                             {"p_rotation_anchor_date", nullptr}, {"p_base_ids", manyIds}, {"p_rows", rows}}},
        {"save_child_rows_from", {{"p_table", "therapist_working_hours"}, {"p_parent_column", "therapist_id"},
                                  {"p_parent_id", therapistB}, {"p_base", manyRows}, {"p_rows", rows}}},
        {"save_working_hours_plan_from", {{"p_therapist_id", therapistB}, {"p_rotation_weeks", nullptr},
                                          {"p_rotation_anchor_date", nullptr}, {"p_base", manyRows}, {"p_rows", rows}}},
    };
    for (const auto& [procedure, args] : foreign) {
        SCOPED_TRACE(procedure);
        const auto refused = answeredWithoutTheLock((*adminA)->rpc(QString::fromLatin1(procedure), args));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->code, u"42501"_qs);
    }

    // B's own call with a base that outnumbers the live rows: refused as changed elsewhere, before the lock.
    const std::vector<std::pair<const char*, Json>> oversized{
        {"replace_child_rows_from", {{"p_table", "therapist_working_hours"}, {"p_parent_column", "therapist_id"},
                                     {"p_parent_id", therapistB}, {"p_base_ids", manyIds}, {"p_rows", rows}}},
        {"save_child_rows_from", {{"p_table", "therapist_working_hours"}, {"p_parent_column", "therapist_id"},
                                  {"p_parent_id", therapistB}, {"p_base", manyRows}, {"p_rows", rows}}},
    };
    for (const auto& [procedure, args] : oversized) {
        SCOPED_TRACE(procedure);
        const auto refused = answeredWithoutTheLock((*adminB)->rpc(QString::fromLatin1(procedure), args));
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 409);
        EXPECT_EQ(refused->hint, u"children_changed"_qs);
    }

    // B's own call waits for the lock as before, and is stored once it is released.
    QCoro::Task<Json> own = (*adminB)->rpc(u"save_working_hours_plan_from"_qs,
                                           {{"p_therapist_id", therapistB}, {"p_rotation_weeks", nullptr},
                                            {"p_rotation_anchor_date", nullptr}, {"p_base", Json::array()}, {"p_rows", rows}});
    ASSERT_TRUE(spinUntil([] { return lockWaiters() == 1; }, 20000));
    EXPECT_FALSE(own.isReady());
    held.release();
    const Json stored = await(std::move(own));
    ASSERT_EQ(stored["rows"].size(), 1u);
    EXPECT_EQ(stored["rows"][0]["weekday"], 1);
    EXPECT_EQ(lockWaiters(), 0);
}

}  // namespace
}  // namespace halvex
