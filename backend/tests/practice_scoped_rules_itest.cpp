// Rules that read other rows (overlapping appointments, the billing runs' claims, the lock of a billed
// prescription) answer only within the caller's practice: a row naming another practice is
// refused exactly as row-level security refuses it, whatever that practice holds; within the caller's
// practice the rules' own refusals still arrive.
#include "stand_in.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The whole answer of a refusal: status and body.
struct Answer {
    int status = 0;
    Json body;
    // Compares the status and the whole body, so two refusals that differ only in a hint or a
    // message do not count as the same.
    bool operator==(const Answer&) const = default;
};

// Found by GoogleTest through the argument's namespace; a failed comparison then prints as status
// and JSON instead of raw bytes.
void PrintTo(const Answer& a, std::ostream* os) { *os << a.status << ' ' << a.body.dump(); }

Answer refusalOf(const std::function<void()>& f) {
    const BackendException e = backendFailure(f);
    return {e.status, e.body};
}

// The body must carry details and hint as explicit nulls: a JSON object lacking a key is not equal
// to one holding null under it. Only the table name varies, so one value serves for inserts and
// updates alike.
Answer rowLevelRefusal(const char* table) {
    return {403, Json{{"code", "42501"}, {"details", nullptr}, {"hint", nullptr},
                      {"message", std::string("new row violates row-level security policy for table \"") + table + "\""}}};
}

class PracticeScopedRulesTest : public TwoPracticesTest<PracticeScopedRulesTest> {
public:
    static constexpr const char* kPractices = "Praxis Regeln";

protected:
    static Json insert(TestClient& c, const char* table, Json row) {
        return await(c->from(QString::fromLatin1(table)).insert(row).select().single().rows());
    }
    // The row is taken by value, so setting office_id here overrides what the row says without
    // touching the caller's copy.
    static qint64 insertId(TestClient& c, qint64 office, const char* table, Json row) {
        row["office_id"] = office;
        return insert(c, table, row)["id"].get<qint64>();
    }
    static Answer insertRefusal(TestClient& c, const char* table, const Json& row) {
        return refusalOf([&] { await(c->from(QString::fromLatin1(table)).insert(row).execute()); });
    }
    // An update whose filter meets no row changes nothing and is not refused, so id has to be a
    // row the caller can see. The tests therefore pass a row of the caller's own practice and try
    // to move it.
    static Answer updateRefusal(TestClient& c, const char* table, qint64 id, const Json& fields) {
        return refusalOf([&] { await(c->from(QString::fromLatin1(table)).update(fields).eq(u"id"_qs, id).execute()); });
    }

};

TEST_F(PracticeScopedRulesTest, AnotherPracticesBookedTimesAnswerAsItsFreeTimes) {
    const qint64 therapistB = addTherapist(*b, u"Bea"_qs, u"Busy"_qs), otherTherapistB = addTherapist(*b, u"Bo"_qs, u"Frei"_qs);
    const qint64 patientB = addPatientRow(**adminB, b->officeId, "Berta", "Belegt");
    insertId(*adminB, b->officeId, "appointment", {{"therapist_id", therapistB}, {"patient_id", patientB},
                                                   {"start", "2035-05-02T09:00:00Z"}, {"end", "2035-05-02T10:00:00Z"}});
    const qint64 therapistA = addTherapist(*a, u"Anna"_qs, u"Eigen"_qs);
    const qint64 patientA = addPatientRow(**adminA, a->officeId, "Alma", "Eigen");
    // The row that the update attempts below try to move into the other practice.
    const qint64 ownA = insertId(*adminA, a->officeId, "appointment", {{"therapist_id", therapistA}, {"patient_id", patientA},
                                                                       {"start", "2035-05-02T12:00:00Z"}, {"end", "2035-05-02T12:30:00Z"}});

    // Builds a row naming practice B. Without a patient it is marked as a blocker instead.
    auto at = [&](qint64 therapist, std::optional<qint64> patient, const char* start, const char* end) {
        Json row = {{"office_id", b->officeId}, {"therapist_id", therapist}, {"start", start}, {"end", end}};
        if (patient) row["patient_id"] = *patient;
        else row["blocker"] = true;
        return row;
    };
    const Answer refused = rowLevelRefusal("appointment");
    const Json free = at(therapistB, std::nullopt, "2035-05-02T14:00:00Z", "2035-05-02T14:30:00Z");
    // The free time comes first and is asserted: the booked times below prove something only if a
    // free one already gets this very refusal.
    ASSERT_EQ(insertRefusal(*adminA, "appointment", free), refused);
    struct Case {
        const char* what;
        Json row;
    };
    // Both times, 09:15 to 09:45, lie inside B's appointment from 09:00 to 10:00. The first row
    // meets it through the therapist alone; the second has a therapist with no bookings and meets
    // it through the patient alone.
    const std::vector<Case> cases{
        {"the therapist is booked", at(therapistB, std::nullopt, "2035-05-02T09:15:00Z", "2035-05-02T09:45:00Z")},
        {"the patient is booked", at(otherTherapistB, patientB, "2035-05-02T09:15:00Z", "2035-05-02T09:45:00Z")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(insertRefusal(*adminA, "appointment", c.row), refused) << "inserted";
        // A refused update leaves ownA in practice A at 12:00, so the next case and the overlap
        // check at the end still find it there.
        EXPECT_EQ(updateRefusal(*adminA, "appointment", ownA, c.row), refused) << "moved";
    }

    // In its own practice the caller still meets the overlap.
    const Answer overlap = insertRefusal(*adminA, "appointment", {{"office_id", a->officeId}, {"therapist_id", therapistA}, {"patient_id", patientA},
                                                                  {"start", "2035-05-02T12:15:00Z"}, {"end", "2035-05-02T12:45:00Z"}});
    // 12:15 to 12:45 overlaps ownA's 12:00 to 12:30 by a quarter of an hour. The code 23P01 is
    // PostgreSQL's exclusion violation, which sets this conflict apart from the 42501 of row-level
    // security.
    EXPECT_EQ(overlap.status, 409);
    EXPECT_EQ(overlap.body["code"], "23P01");
    EXPECT_EQ(overlap.body["message"], "Overlapping appointment for therapist");
}

TEST_F(PracticeScopedRulesTest, AnotherPracticesBillingRunClaimsAnswerAsUnclaimedPrescriptions) {
    const qint64 patientB = addPatientRow(**adminB, b->officeId, "Berta", "Lauf");
    const qint64 claimedB = insertId(*adminB, b->officeId, "prescription", {{"patient_id", patientB}});
    const qint64 unclaimedB = insertId(*adminB, b->officeId, "prescription", {{"patient_id", patientB}});
    insertId(*adminB, b->officeId, "gkv_billing_run", {{"prescription_ids", Json::array({claimedB})}});

    const Answer refused = rowLevelRefusal("gkv_billing_run");
    // Three lists, one expected answer: an unclaimed prescription, a claimed one, and an id a
    // million past the claimed one, standing for a prescription that does not exist.
    EXPECT_EQ(insertRefusal(*adminA, "gkv_billing_run", {{"office_id", b->officeId}, {"prescription_ids", Json::array({unclaimedB})}}), refused);
    EXPECT_EQ(insertRefusal(*adminA, "gkv_billing_run", {{"office_id", b->officeId}, {"prescription_ids", Json::array({claimedB})}}), refused);
    EXPECT_EQ(insertRefusal(*adminA, "gkv_billing_run", {{"office_id", b->officeId}, {"prescription_ids", Json::array({claimedB + 1000000})}}),
              refused);
    // The run starts with no prescriptions, so it claims nothing itself; the update then changes
    // its practice and its claim in one request.
    const qint64 runA = insertId(*adminA, a->officeId, "gkv_billing_run", {{"prescription_ids", Json::array()}});
    EXPECT_EQ(updateRefusal(*adminA, "gkv_billing_run", runA, {{"office_id", b->officeId}, {"prescription_ids", Json::array({claimedB})}}), refused);

    // Within the practice a prescription belongs to one run.
    const qint64 patientA = addPatientRow(**adminA, a->officeId, "Alma", "Lauf");
    const qint64 claimedA = insertId(*adminA, a->officeId, "prescription", {{"patient_id", patientA}});
    insertId(*adminA, a->officeId, "gkv_billing_run", {{"prescription_ids", Json::array({claimedA})}});
    // The same list as the run just inserted. The claim is refused as a unique violation, 23505,
    // and the hint tells which rule was met.
    const Answer taken = insertRefusal(*adminA, "gkv_billing_run", {{"office_id", a->officeId}, {"prescription_ids", Json::array({claimedA})}});
    EXPECT_EQ(taken.status, 409);
    EXPECT_EQ(taken.body["code"], "23505");
    EXPECT_EQ(taken.body["hint"], "prescriptions_in_run");
}

TEST_F(PracticeScopedRulesTest, AnotherPracticesBilledPrescriptionsAnswerAsOpenOnes) {
    const qint64 patientB = addPatientRow(**adminB, b->officeId, "Berta", "Rechnung");
    const qint64 billedB = insertId(*adminB, b->officeId, "prescription", {{"patient_id", patientB}});
    const qint64 openB = insertId(*adminB, b->officeId, "prescription", {{"patient_id", patientB}});
    // The issued invoice is what makes billedB differ from openB; the two prescriptions are
    // otherwise created alike.
    insertId(*adminB, b->officeId, "invoice", {{"patient_id", patientB}, {"prescription_id", billedB}, {"status", "issued"}, {"total_cents", 5000}});

    const qint64 therapistA = addTherapist(*a, u"Anna"_qs, u"Rechnung"_qs);
    const qint64 patientA = addPatientRow(**adminA, a->officeId, "Alma", "Rechnung");
    const qint64 billedA = insertId(*adminA, a->officeId, "prescription", {{"patient_id", patientA}});
    insertId(*adminA, a->officeId, "invoice", {{"patient_id", patientA}, {"prescription_id", billedA}, {"status", "issued"}, {"total_cents", 5000}});
    // Created without a prescription, so the updates below are the first to link one, and each
    // refused update leaves it unlinked for the next.
    const qint64 appointmentA = insertId(*adminA, a->officeId, "appointment", {{"therapist_id", therapistA}, {"patient_id", patientA},
                                                                               {"start", "2035-06-01T09:00:00Z"}, {"end", "2035-06-01T09:30:00Z"}});

    const Answer refused = rowLevelRefusal("appointment");
    // Only the prescription changes between these three updates: open, billed, then an id far past
    // both. Equal answers mean the caller cannot tell which of them practice B has billed.
    EXPECT_EQ(updateRefusal(*adminA, "appointment", appointmentA, {{"office_id", b->officeId}, {"prescription_id", openB}}), refused);
    EXPECT_EQ(updateRefusal(*adminA, "appointment", appointmentA, {{"office_id", b->officeId}, {"prescription_id", billedB}}), refused);
    EXPECT_EQ(updateRefusal(*adminA, "appointment", appointmentA, {{"office_id", b->officeId}, {"prescription_id", billedB + 1000000}}),
              refused);

    // The caller's own billed prescription is locked, refused as a conflict.
    const Answer locked = updateRefusal(*adminA, "appointment", appointmentA, {{"prescription_id", billedA}});
    EXPECT_EQ(locked.status, 409);
    // The message carries the prescription's id, so the expected body is built from billedA: an id
    // of 17 would read "prescription 17 is billed".
    EXPECT_EQ(locked.body, Json({{"code", "55000"}, {"details", nullptr}, {"hint", "prescription_billed"},
                                 {"message", "prescription " + std::to_string(billedA) + " is billed"}}));
}

}  // namespace
}  // namespace halvex
