// The child-row procedures take a parent's lock only for the caller's own parent and a base that fits:
// with the parent's lock held by another session, another practice's call naming that parent and an
// oversized base are answered at once, while the practice's own call waits for the lock. A parent that
// was deleted (its row marked) takes no child rows, whatever its kind.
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
    // Returns once the other session has reported the lock as taken, or after 20 seconds with a
    // failure recorded. Callers can therefore start competing calls directly after construction.
    HeldParentLock(const QString& table, qint64 parentId) {
        // The options make psql print bare values without headers and ignore a personal startup
        // file. ON_ERROR_STOP ends psql at the first failing statement, so "held" is not printed
        // when the lock could not be taken.
        m_psql.start(QStringLiteral(HALVEX_SOURCE_DIR "/scripts/backend-cluster"),
                     {u"psql"_qs, StandIn::instance().clusterDir(), u"-qtAX"_qs, u"-v"_qs, u"ON_ERROR_STOP=1"_qs});
        // The lock belongs to the transaction, so BEGIN has to leave it open; with each statement
        // committing on its own, the lock would be gone before the next one ran. The key is a hash
        // of text such as "replace_child_rows:therapist_working_hours:17" and must equal the one
        // the procedures build, or no call would ever wait here.
        m_psql.write(u"BEGIN;\nSELECT pg_advisory_xact_lock(hashtextextended('replace_child_rows:%1:%2', 0));\n"
                     "SELECT 'held';\n"_qs.arg(table)
                         .arg(parentId)
                         .toUtf8());
        // The output is collected across reads because the word may arrive in pieces. EXPECT is
        // used since googletest's ASSERT macros cannot return from a constructor.
        EXPECT_TRUE(spinUntil([&] {
            m_psql.waitForReadyRead(50);
            m_out += m_psql.readAllStandardOutput();
            return m_out.contains("held");
        }, 20000)) << m_psql.readAllStandardError().toStdString();
    }
    // Frees the lock when a failed ASSERT leaves the test early, so that later tests do not wait
    // for it.
    ~HeldParentLock() { release(); }
    // May be called more than once: after the process has ended there is nothing to do, so the
    // destructor can follow an explicit release. COMMIT is what gives up the lock, and waiting for
    // psql to finish means the session is normally gone on return.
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
    // Counts waiters for any advisory lock, not just the one held by the test, so an unrelated
    // waiter would distort the result. The holder itself is not counted because its lock is
    // granted.
    return StandIn::instance().psql(u"SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted"_qs).toInt();
}

// Runs a call while the lock is held: answered without waiting for the lock, and how.
std::optional<BackendException> answeredWithoutTheLock(QCoro::Task<Json> call) {
    // Ends at whichever comes first, an answer or a waiter, so a call that blocks is noticed
    // without using up the full 20 seconds. The call is already running when it is passed in; this
    // loop only polls it.
    EXPECT_TRUE(spinUntil([&] { return call.isReady() || lockWaiters() > 0; }, 20000));
    EXPECT_EQ(lockWaiters(), 0) << "the call waits for the other practice's lock";
    // Awaiting an unfinished call here would hang on a lock that the test itself is holding. The
    // empty result makes the caller's ASSERT_TRUE stop the test instead.
    if (!call.isReady()) return std::nullopt;
    try {
        await(std::move(call));
    } catch (const BackendException& e) {
        return e;
    }
    // A refusal is the only accepted outcome, so a call that returns normally is recorded as a
    // failure and also gives an empty result.
    ADD_FAILURE() << "the call succeeded";
    return std::nullopt;
}

class ChildRowsLockTest : public TwoPracticesTest<ChildRowsLockTest> {
public:
    static constexpr const char* kPractices = "Praxis Sperre";
};

// A row without an id, as for hours that are not stored yet. The practice is not named either;
// only the therapist ties the row to one.
Json hourRow(qint64 therapistId, int weekday) {
    return {{"therapist_id", therapistId}, {"weekday", weekday}, {"start_time", "08:00:00"}, {"end_time", "12:00:00"},
            {"week_index", 0}};
}

// One lock on the hours of B's therapist stays held through three stages: calls from practice A,
// calls from B with a base that cannot fit, and a proper call from B. The first two must be
// answered while the lock is still taken, and the last must queue for it and go through after the
// release.
TEST_F(ChildRowsLockTest, AnotherPracticesCallTakesNoLockAndTheOwnCallWaitsForIt) {
    const qint64 therapistB = addTherapist(*b, u"Bea"_qs, u"Gesperrt"_qs);
    const Json rows = Json::array({hourRow(therapistB, 1)});
    // The base comes in two shapes: the replace procedures take plain ids, the save procedures
    // take row objects. 1000 entries are far more than a therapist created a moment ago has rows.
    Json manyIds = Json::array(), manyRows = Json::array();
    for (int i = 1; i <= 1000; ++i) {
        manyIds.push_back(i);
        manyRows.push_back({{"id", i}});
    }
    HeldParentLock held(u"therapist_working_hours"_qs, therapistB);
    // Starting from zero matters because the checks below read any waiter as the call under test
    // being blocked.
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
        // 42501 is PostgreSQL's "insufficient privilege". The same oversized base earns B a 409
        // further down, so this code also shows that ownership is decided before the base is
        // looked at.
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
    // Exactly one waiter can only be B's call, since the earlier ones were seen to be answered
    // without queueing.
    ASSERT_TRUE(spinUntil([] { return lockWaiters() == 1; }, 20000));
    EXPECT_FALSE(own.isReady());
    // Has to come before the await: the call cannot finish while this session holds the lock.
    held.release();
    const Json stored = await(std::move(own));
    ASSERT_EQ(stored["rows"].size(), 1u);
    EXPECT_EQ(stored["rows"][0]["weekday"], 1);
    EXPECT_EQ(lockWaiters(), 0);
}

// Every parent kind the procedures take: its child rows are refused once the parent is marked deleted
// (410, "parent_deleted"), and nothing is written.
TEST_F(ChildRowsLockTest, AParentMarkedDeletedTakesNoChildRowsOfAnyKind) {
    // One parent of each kind is created while everything is still live, then all are marked
    // deleted, and only then are the procedures called. Each refusal is paired with a count in the
    // child table, so an error reported after a partial write would be caught too.
    const QString office = QString::number(b->officeId);
    // Inserts straight through psql and reads the id from RETURNING. Only the practice id is
    // filled in for %1; other ids are joined into the statement beforehand. Output that is not a
    // number gives 0.
    const auto inserted = [&](const QString& sql) { return StandIn::instance().psql(sql.arg(office)).trimmed().toLongLong(); };
    const qint64 therapist = addTherapist(*b, u"Bea"_qs, u"Gelöscht"_qs);
    const qint64 patient = inserted(u"INSERT INTO public.patient (office_id, first_name, last_name) VALUES (%1, 'Ida', 'Voss') RETURNING id"_qs);
    const qint64 treatment = inserted(u"INSERT INTO public.treatment (office_id, name, duration) VALUES (%1, 'KG', 30) RETURNING id"_qs);
    const QString who = QString::number(patient);
    const qint64 invoice = inserted(u"INSERT INTO public.invoice (office_id, patient_id) VALUES (%1, "_qs + who + u") RETURNING id"_qs);
    const qint64 block = inserted(u"INSERT INTO public.heilpraktiker_service_block (office_id, name) VALUES (%1, 'Block') RETURNING id"_qs);
    const qint64 prescription =
        inserted(u"INSERT INTO public.prescription (office_id, patient_id) VALUES (%1, "_qs + who + u") RETURNING id"_qs);
    // Starts a day from now and ends after 25 hours, so it is a one-hour appointment that lies in
    // the future whenever the test runs.
    const qint64 appointment = inserted(u"INSERT INTO public.appointment (office_id, therapist_id, patient_id, start, \"end\") "
                                        "VALUES (%1, "_qs + QString::number(therapist) + u", "_qs + who +
                                        u", now() + interval '1 day', now() + interval '25 hours') RETURNING id"_qs);
    const Json item{{"type", "GebüH"}, {"code", "1"}, {"name", "Anamnese"}, {"price_cents", 1000}};
    // The parent's table and id say which row to mark deleted, the procedure and its arguments
    // make the call, and the child table with its parent column say where to count afterwards.
    struct Case {
        const char* parentTable;
        qint64 parent;
        const char* childTable;
        const char* parentColumn;
        const char* procedure;
        Json args;
    };
    // Eight child tables under five parent tables. Each call sends an empty base, which fits a
    // parent without child rows, so the refusal can be put down to the deleted parent and not to a
    // base that differs.
    const std::vector<Case> cases{
        {"therapist", therapist, "therapist_working_hours", "therapist_id", "save_working_hours_plan_from",
         {{"p_therapist_id", therapist}, {"p_rotation_weeks", nullptr}, {"p_rotation_anchor_date", nullptr},
          {"p_base", Json::array()}, {"p_rows", Json::array({hourRow(therapist, 1)})}}},
        {"therapist", therapist, "therapist_shifts", "therapist_id", "save_child_rows_from",
         {{"p_table", "therapist_shifts"}, {"p_parent_column", "therapist_id"}, {"p_parent_id", therapist},
          {"p_base", Json::array()},
          {"p_rows", Json::array({{{"date", "2030-06-18"}, {"start_time", "08:00:00"}, {"end_time", "12:00:00"}}})}}},
        {"therapist", therapist, "therapist_treatment", "therapist_id", "replace_child_rows_from",
         {{"p_table", "therapist_treatment"}, {"p_parent_column", "therapist_id"}, {"p_parent_id", therapist},
          {"p_base_ids", Json::array()}, {"p_rows", Json::array({{{"treatment_id", treatment}}})}}},
        {"invoice", invoice, "invoice_item", "invoice_id", "save_child_rows_from",
         {{"p_table", "invoice_item"}, {"p_parent_column", "invoice_id"}, {"p_parent_id", invoice}, {"p_base", Json::array()},
          {"p_rows", Json::array({{{"description", "KG"}, {"quantity", 1}, {"unit_price_cents", 100}, {"total_cents", 100}}})}}},
        {"heilpraktiker_service_block", block, "heilpraktiker_service_block_item", "block_id", "save_child_rows_from",
         {{"p_table", "heilpraktiker_service_block_item"}, {"p_parent_column", "block_id"}, {"p_parent_id", block},
          {"p_base", Json::array()}, {"p_rows", Json::array({item})}}},
        {"appointment", appointment, "appointment_heilpraktiker_item", "appointment_id", "save_child_rows_from",
         {{"p_table", "appointment_heilpraktiker_item"}, {"p_parent_column", "appointment_id"}, {"p_parent_id", appointment},
          {"p_base", Json::array()}, {"p_rows", Json::array({item})}}},
        {"appointment", appointment, "appointment_treatment", "appointment_id", "replace_child_rows_from",
         {{"p_table", "appointment_treatment"}, {"p_parent_column", "appointment_id"}, {"p_parent_id", appointment},
          {"p_base_ids", Json::array()}, {"p_rows", Json::array({{{"treatment_id", treatment}}})}}},
        {"prescription", prescription, "prescription_treatment", "prescription_id", "replace_child_rows_from",
         {{"p_table", "prescription_treatment"}, {"p_parent_column", "prescription_id"}, {"p_parent_id", prescription},
          {"p_base_ids", Json::array()}, {"p_rows", Json::array({{{"treatment_id", treatment}}})}}},
    };
    // Therapist and appointment occur in several cases and are simply marked again, which changes
    // nothing. The rows stay in the table, so the procedures still find a parent with that id.
    for (const Case& c : cases)
        StandIn::instance().psql(u"UPDATE public.%1 SET deleted = true WHERE id = %2"_qs.arg(QString::fromLatin1(c.parentTable))
                                     .arg(c.parent));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.childTable);
        // Declared inside the loop so that a refusal from one case cannot pass for the next.
        std::optional<BackendException> refused;
        try {
            await((*adminB)->rpc(QString::fromLatin1(c.procedure), c.args));
        } catch (const BackendException& e) {
            refused = e;
        }
        ASSERT_TRUE(refused) << "stored for a deleted parent";
        // 410 sets a parent that is gone apart from the 409 used for a base that no longer fits.
        EXPECT_EQ(refused->status, 410);
        EXPECT_EQ(refused->hint, u"parent_deleted"_qs);
        // Counted in the database directly, without going through the API, and without filtering
        // on any column but the parent's, so a child row of any state would show up.
        EXPECT_EQ(StandIn::instance()
                      .psql(u"SELECT count(*) FROM public.%1 WHERE %2 = %3"_qs.arg(QString::fromLatin1(c.childTable),
                                                                                   QString::fromLatin1(c.parentColumn))
                                .arg(c.parent))
                      .trimmed(),
                  u"0"_qs);
    }
}

}  // namespace
}  // namespace halvex
