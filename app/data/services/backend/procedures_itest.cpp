/*
 * Runs database procedures and table writes through BackendClient as accounts with different
 * rights and checks the replies, the error codes and the stored rows. The practices a and b give
 * each scenario an own and a foreign side, so a call can be shown to work and then to stop at the
 * practice or role boundary. The insert helpers create rows and return their ids, which later
 * calls use as parents or filters. Expected errors pass through failure(), which turns a thrown
 * BackendException into a value. Steps inside a test build on the rows of earlier steps, so their
 * order matters.
 */
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QDate>
#include <QTimeZone>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using ::testing::HasSubstr;

// Returns the caught exception by value so that a test can compare status, code, message and body
// of one failure. If f finishes normally, the test is marked as failed but goes on with a
// placeholder exception. Other exception types are not caught here.
BackendException failure(const std::function<void()>& f) {
    try {
        f();
    } catch (const BackendException& e) {
        return e;
    }
    ADD_FAILURE() << "no failure";
    return BackendException::network(u"none"_qs);
}

// Table and column names travel as ordinary argument values, not as part of the request path,
// which lets the tests pass names that no table has. The answer is the array of child rows as
// stored.
Json replace(BackendClient& c, const char* table, const char* column, qint64 parent, Json rows) {
    return await(c.rpc(u"replace_child_rows"_qs,
                       {{"p_table", table}, {"p_parent_column", column}, {"p_parent_id", parent}, {"p_rows", std::move(rows)}}));
}

class ProceduresTest : public TwoPracticesTest<ProceduresTest> {
public:
    static constexpr const char* kPractices = "Praxis Prozeduren";

protected:

    // select() makes the write return the stored row and single() makes it one object instead of
    // an array, so "id" can be read directly. A refused insert throws, which fails the calling
    // test.
    static qint64 insert(BackendClient& c, const char* table, Json row) {
        return await(c.from(QString::fromLatin1(table)).insert(row).select().single().rows())["id"].get<qint64>();
    }
    static qint64 therapist(TestClient* c, qint64 office) { return insert(**c, "therapist", {{"office_id", office}, {"first_name", "T"}}); }
    static qint64 treatment(TestClient* c, qint64 office) {
        return insert(**c, "treatment", {{"office_id", office}, {"name", "KG"}, {"duration", 20}});
    }
    // Works on its own copy of extra. office_id is overwritten in any case, while the names are
    // filled in where the caller gave none: {"city": "Ulm"} is stored with that city and the name
    // P Q.
    static qint64 patient(TestClient* c, qint64 office, Json extra = Json::object()) {
        extra["office_id"] = office;
        if (!extra.contains("first_name")) extra["first_name"] = "P";
        if (!extra.contains("last_name")) extra["last_name"] = "Q";
        return insert(**c, "patient", extra);
    }

};

// Replaces the same parent's rows three times, with two rows, one row and none, and checks after
// each step what is left.
TEST_F(ProceduresTest, ReplaceChildRowsReplacesAllRowsOfTheParent) {
    const qint64 t = therapist(adminA, a->officeId);
    // The first row sets optional columns itself. The second one supplies an id, a foreign office
    // and another parent, which the procedure has to override with its own values.
    const Json first = replace(**adminA, "therapist_working_hours", "therapist_id", t, Json::array({
        {{"weekday", 0}, {"start_time", "08:00:00"}, {"end_time", "12:00:00"}, {"week_index", 1}, {"created_at", "2024-03-01T08:15:00.000"}},
        {{"id", 424242}, {"weekday", 2}, {"start_time", "13:00:00"}, {"end_time", "17:30:00"}, {"office_id", b->officeId}, {"therapist_id", 1}},
    }));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]["weekday"], 0);
    EXPECT_EQ(first[0]["week_index"], 1);
    // The timestamp comes back without its zero fraction, so a comparison with the sent text would
    // fail.
    EXPECT_EQ(first[0]["created_at"], "2024-03-01T08:15:00");
    EXPECT_NE(first[1]["id"], 424242);
    EXPECT_EQ(first[1]["office_id"], a->officeId);  // forced from the parent
    EXPECT_EQ(first[1]["therapist_id"], t);
    // The second row left out week_index and created_at; both must get their defaults instead of
    // null.
    EXPECT_EQ(first[1]["week_index"], 0);
    EXPECT_EQ(first[1]["end_time"], "17:30:00");
    EXPECT_TRUE(first[1]["created_at"].is_string());

    const Json second = replace(**adminA, "therapist_working_hours", "therapist_id", t,
                                Json::array({{{"weekday", 4}, {"start_time", "09:00:00"}, {"end_time", "10:00:00"}}}));
    ASSERT_EQ(second.size(), 1u);
    // Replacing inserts new rows rather than updating old ones, so the single new row has a higher
    // id than those before it. Callers must not hold on to child ids across a replace.
    EXPECT_GT(second[0]["id"].get<qint64>(), first[1]["id"].get<qint64>());
    // The table is read directly because the reply lists the new rows and would not reveal old
    // ones left behind.
    const Json stored = await(adminA->client->from(u"therapist_working_hours"_qs).select().eq(u"therapist_id"_qs, t).rows());
    EXPECT_EQ(stored.size(), 1u);
    // An empty array is valid input: it deletes the parent's rows and answers with an empty array,
    // not null.
    EXPECT_EQ(replace(**adminA, "therapist_working_hours", "therapist_id", t, Json::array()), Json::array());
    EXPECT_TRUE(await(adminA->client->from(u"therapist_working_hours"_qs).select().eq(u"therapist_id"_qs, t).rows()).empty());
}

// Covers links whose identity is the pair of parent and treatment, where the same pair can occur
// twice in one call.
TEST_F(ProceduresTest, ReplaceChildRowsCollapsesDuplicateLinksAndRollsBackOnFailure) {
    const qint64 t = therapist(adminA, a->officeId), x = treatment(adminA, a->officeId), y = treatment(adminA, a->officeId);
    const qint64 p = patient(adminA, a->officeId);
    const qint64 rx = insert(**adminA, "prescription", {{"office_id", a->officeId}, {"patient_id", p}});
    // Treatment x is sent twice, with count 6 and then 10. The last one wins and keeps its own
    // place in the order, so three rows become y with 2 followed by x with 10.
    const Json links = replace(**adminA, "prescription_treatment", "prescription_id", rx, Json::array({
        {{"prescription_id", rx}, {"treatment_id", x}, {"office_id", a->officeId}, {"count", 6}},
        {{"prescription_id", rx}, {"treatment_id", y}, {"office_id", a->officeId}, {"count", 2}},
        {{"prescription_id", rx}, {"treatment_id", x}, {"office_id", a->officeId}, {"count", 10}},
    }));
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0]["treatment_id"], y);
    EXPECT_EQ(links[1]["treatment_id"], x);
    EXPECT_EQ(links[1]["count"], 10);
    // A bad row fails the whole call and leaves the stored rows as they were.
    auto e = failure([&] {
        replace(**adminA, "prescription_treatment", "prescription_id", rx,
                Json::array({{{"treatment_id", x}}, {{"treatment_id", 987654}}}));
    });
    EXPECT_EQ(e.code, u"23503"_qs);
    // A key that is no column of the table is an error, 42703 for an undefined column, and is not
    // silently dropped.
    e = failure([&] { replace(**adminA, "prescription_treatment", "prescription_id", rx, Json::array({{{"treatment_id", x}, {"bogus", 1}}})); });
    EXPECT_EQ(e.code, u"42703"_qs);
    // Both failed calls would have left a different set of links if the delete or the valid row
    // had been kept. Two links mean that the whole call was undone.
    EXPECT_EQ(await(adminA->client->from(u"prescription_treatment"_qs).select().eq(u"prescription_id"_qs, rx).rows()).size(), 2u);
    // Links of another practice's treatment are refused by the composite keys.
    const qint64 foreign = treatment(adminB, b->officeId);
    // The therapist is the caller's own, so the parent check passes and the refusal comes from the
    // foreign key, with 23503 rather than 42501.
    EXPECT_EQ(failure([&] { replace(**adminA, "therapist_treatment", "therapist_id", t, Json::array({{{"treatment_id", foreign}}})); }).code,
              u"23503"_qs);
}

TEST_F(ProceduresTest, ReplaceChildRowsAcceptsOnlyItsPairsAndTheCallersParents) {
    const qint64 t = therapist(adminA, a->officeId);
    // A pair has to match as a whole: therapist_working_hours is accepted with therapist_id but
    // not with office_id, and tables outside the list are refused even if they have the column.
    // The last two entries add SQL text to accepted names and must be refused like any unknown
    // name.
    for (const auto& [table, column] : std::vector<std::pair<const char*, const char*>>{
             {"therapist_absence", "therapist_id"},
             {"therapist_meetings", "therapist_id"},
             {"patient", "therapist_id"},
             {"therapist_working_hours", "office_id"},
             {"therapist_working_hours\"; DROP TABLE public.patient; --", "therapist_id"},
             {"therapist_working_hours", "therapist_id\" OR true --"}}) {
        // Plain copies, because a lambda cannot capture structured bindings before C++20.
        const char* tab = table;
        const char* col = column;
        SCOPED_TRACE(tab);
        // The rows are empty so that the names alone can cause the failure.
        const auto e = failure([&] { replace(**adminA, tab, col, t, Json::array()); });
        EXPECT_EQ(e.status, 403);
        EXPECT_EQ(e.code, u"42501"_qs);
        EXPECT_EQ(e.message, u"table not allowed"_qs);
    }
    // The patient table still answers, so the SQL text in the names above was not executed.
    EXPECT_NO_THROW(await(adminA->client->from(u"patient"_qs).select().limit(1).execute()));

    // Another practice's parent is not the caller's: nothing of it is deleted or added.
    const qint64 foreignTherapist = therapist(adminB, b->officeId);
    // Gives the foreign parent a row that a wrongly permitted replace would delete.
    replace(**adminB, "therapist_shifts", "therapist_id", foreignTherapist,
            Json::array({{{"date", "2030-01-01"}, {"start_time", "08:00:00"}, {"end_time", "09:00:00"}}}));
    // The table and column pair is accepted here; what fails is the caller's right to the parent,
    // with the same code 42501.
    const auto e = failure([&] {
        replace(**adminA, "therapist_shifts", "therapist_id", foreignTherapist,
                Json::array({{{"date", "2030-01-02"}, {"start_time", "08:00:00"}, {"end_time", "09:00:00"}}}));
    });
    EXPECT_EQ(e.code, u"42501"_qs);
    // Read as the owning practice. The date tells the two rows apart: 2030-01-01 is the original,
    // 2030-01-02 would be the row from the refused call.
    const Json kept = await(adminB->client->from(u"therapist_shifts"_qs).select().eq(u"therapist_id"_qs, foreignTherapist).rows());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]["date"], "2030-01-01");

    // It runs as the caller: a role without manage_therapists cannot replace working hours.
    auto therapistAccount = signedIn(addPracticeUser(a->officeId, u"therapist"_qs));
    EXPECT_EQ(failure([&] {
                  replace(*therapistAccount, "therapist_working_hours", "therapist_id", t,
                          Json::array({{{"weekday", 1}, {"start_time", "08:00:00"}, {"end_time", "09:00:00"}}}));
              }).message,
              u"manage_therapists required"_qs);
    // A caller who is not signed in gets 401, unlike the 403 for a signed-in caller without the
    // right.
    EXPECT_EQ(failure([&] { replace(*anonClient(), "therapist_working_hours", "therapist_id", t, Json::array()); }).status, 401);
}

// Follows an invitation from its creation to the session that carries the office. The invitation
// is stored before the account exists and is matched by email address.
TEST_F(ProceduresTest, InvitationsAreAcceptedAtSignInAndReachTheToken) {
    const QString email = uniqueEmail(u"invited"_qs);
    // The address is stored in lower case, and the lookup at the end has to use the same form.
    await(serviceClient()->from(u"office_invitation"_qs)
              .insert({{"office_id", a->officeId}, {"email", email.toLower().toStdString()}, {"first_name", "Ina"}, {"last_name", "Neu"}, {"role", "receptionist"}})
              .execute());
    createAccount(email, kPassword);
    auto invited = signedIn(email);
    // Signing in does not link the account to the practice; the procedure has to be called for
    // that.
    EXPECT_FALSE(invited->auth().currentSession()->officeId());
    // The result is the number of invitations accepted by this call. The second call returns 0
    // because the invitation has been used, so repeating it at each sign-in does no harm.
    EXPECT_EQ(await(invited->rpc(u"accept_office_invitation_by_email"_qs)), 1);
    EXPECT_EQ(await(invited->rpc(u"accept_office_invitation_by_email"_qs)), 0);
    // The office is read from the session, and the current one was issued before the acceptance.
    // Without a refresh the client would go on without an office.
    const Session refreshed = await(invited->auth().refreshSession());
    EXPECT_EQ(refreshed.officeId(), a->officeId);
    // The role and names of the new profile come from the invitation, not from the account.
    const Json profile = await(invited->from(u"user_profile"_qs).select().eq(u"uuid"_qs, refreshed.userId().toStdString()).single().rows());
    EXPECT_EQ(profile["role"], "receptionist");
    EXPECT_EQ(profile["first_name"], "Ina");
    EXPECT_TRUE(profile["id"].is_number_integer());
    EXPECT_FALSE(await(adminA->client->from(u"office_invitation"_qs).select().eq(u"email"_qs, email.toLower().toStdString()).single().rows())["accepted_at"].is_null());
    // Nothing to accept for an account without invitation.
    EXPECT_EQ(await(signedIn(a->adminEmail)->rpc(u"accept_office_invitation_by_email"_qs)), 0);
}

TEST_F(ProceduresTest, LocalUsersAreCreatedByAdminsOnly) {
    // The blanks around the first name are sent on purpose; the stored name is trimmed.
    const Json user = await(adminA->client->rpc(u"create_local_office_user"_qs, {{"p_first_name", " Lisa "}, {"p_last_name", "Lokal"}, {"p_role", "receptionist"}}));
    EXPECT_EQ(user["first_name"], "Lisa");
    EXPECT_EQ(user["office_id"], a->officeId);
    // A local user has no address, which is stored as an empty string rather than null.
    EXPECT_EQ(user["email"], "");
    EXPECT_EQ(user["role"], "receptionist");
    // An unknown role is refused as an invalid parameter value, 22023.
    EXPECT_EQ(failure([&] { await(adminA->client->rpc(u"create_local_office_user"_qs, {{"p_first_name", "A"}, {"p_last_name", "B"}, {"p_role", "chef"}})); }).code,
              u"22023"_qs);
    // One name is enough; without both the user is refused.
    EXPECT_EQ(await(adminA->client->rpc(u"create_local_office_user"_qs, {{"p_first_name", " "}, {"p_last_name", "B"}, {"p_role", "therapist"}}))["last_name"],
              "B");
    // A blank name counts as missing just like null, so no name is left and the check constraint
    // error 23514 follows.
    EXPECT_EQ(failure([&] { await(adminA->client->rpc(u"create_local_office_user"_qs, {{"p_first_name", " "}, {"p_last_name", nullptr}, {"p_role", "therapist"}})); }).code,
              u"23514"_qs);
    auto reception = signedIn(addPracticeUser(a->officeId, u"receptionist"_qs));
    EXPECT_EQ(failure([&] { await(reception->rpc(u"create_local_office_user"_qs, {{"p_first_name", "A"}, {"p_last_name", "B"}, {"p_role", "receptionist"}})); }).status,
              403);
}

// Numbers have the form R, year and month, a dash and the practice's counter, and are given out
// when requested rather than when the invoice is inserted.
TEST_F(ProceduresTest, InvoiceNumbersComeFromThePracticeCounter) {
    const qint64 p = patient(adminA, a->officeId);
    const qint64 first = insert(**adminA, "invoice", {{"office_id", a->officeId}, {"patient_id", p}});
    const qint64 second = insert(**adminA, "invoice", {{"office_id", a->officeId}, {"patient_id", p}});
    // The month is taken in Berlin time, since around the turn of a month UTC can still be in the
    // previous one. March 2024 gives 2403.
    const std::string yymm = QDateTime::currentDateTime().toTimeZone(QTimeZone("Europe/Berlin")).toString(u"yyMM"_qs).toStdString();
    // A number already taken (demo numbers) is skipped.
    insert(**adminA, "invoice", {{"office_id", a->officeId}, {"patient_id", p}, {"public_invoice_number", "R" + yymm + "-2"}});
    // The first invoice gets 1, and asking again returns the same number without moving the
    // counter. The second one finds 2 taken and gets 3, which leaves the counter at 4.
    EXPECT_EQ(await(adminA->client->rpc(u"assign_public_invoice_number"_qs, {{"p_invoice_id", first}})), "R" + yymm + "-1");
    EXPECT_EQ(await(adminA->client->rpc(u"assign_public_invoice_number"_qs, {{"p_invoice_id", first}})), "R" + yymm + "-1");
    EXPECT_EQ(await(adminA->client->rpc(u"assign_public_invoice_number"_qs, {{"p_invoice_id", second}})), "R" + yymm + "-3");
    EXPECT_EQ(await(adminA->client->from(u"office"_qs).select(u"invoice_number_next"_qs).single().rows())["invoice_number_next"], 4);
    // Another practice's invoice answers exactly as a missing one.
    auto answerTo = [&](qint64 invoice) {
        const BackendException e = failure([&] { await(adminB->client->rpc(u"assign_public_invoice_number"_qs, {{"p_invoice_id", invoice}})); });
        return std::pair{e.status, e.body};
    };
    const qint64 missing = 99999999;
    const auto missingAnswer = answerTo(missing);
    EXPECT_EQ(missingAnswer.first, 404);
    EXPECT_EQ(missingAnswer.second, Json({{"code", "P0002"}, {"details", nullptr}, {"hint", nullptr}, {"message", "invoice 99999999 not found"}}));
    const auto otherAnswer = answerTo(second);
    EXPECT_EQ(otherAnswer.first, missingAnswer.first);
    // The expected body is the one for the missing id with the number exchanged. Any other
    // difference would tell practice b that the invoice exists.
    EXPECT_EQ(QString::fromStdString(otherAnswer.second.dump()),
              QString::fromStdString(missingAnswer.second.dump()).replace(QString::number(missing), QString::number(second)));
}

// Sets up two patients whose data overlap in part, so that both filling gaps and resolving
// conflicts can be seen after the merge.
TEST_F(ProceduresTest, MergingMovesEverythingToTheTargetAndRetiresTheDuplicate) {
    const qint64 t = therapist(adminA, a->officeId);
    const std::string hash(64, 'e');
    // Both patients have a city but only the source has an email. After the merge the target keeps
    // Bonn and takes over the email together with its hash.
    const qint64 source = patient(adminA, a->officeId, {{"email", "enc1:abc.def"}, {"email_hash", hash}, {"city", "Ulm"}});
    const qint64 target = patient(adminA, a->officeId, {{"city", "Bonn"}});
    // Each patient has an orphan prescription. The target's one has to remain, and the source's
    // one is retired instead of becoming a second.
    const qint64 sourceOrphan = insert(**adminA, "prescription", {{"office_id", a->officeId}, {"patient_id", source}, {"type", "orphan"}});
    const qint64 targetOrphan = insert(**adminA, "prescription", {{"office_id", a->officeId}, {"patient_id", target}, {"type", "orphan"}});
    // Tied to the source twice, by patient and by orphan prescription, so the merge has to change
    // both references.
    const qint64 appt = insert(**adminA, "appointment", {{"office_id", a->officeId}, {"patient_id", source}, {"therapist_id", t}, {"prescription_id", sourceOrphan},
                                                         {"start", "2034-01-01T09:00:00.000Z"}, {"end", "2034-01-01T09:30:00.000Z"}});
    insert(**adminA, "waitlist_entries", {{"office_id", a->officeId}, {"patient_id", source}});

    auto therapistAccount = signedIn(addPracticeUser(a->officeId, u"therapist"_qs));
    // The refused attempts come before the real merge, while source and target are still separate.
    // One lacks the right by role, the other names a patient of practice b.
    EXPECT_EQ(failure([&] { await(therapistAccount->rpc(u"merge_patients"_qs, {{"p_source", source}, {"p_target", target}})); }).status, 403);
    const qint64 foreign = patient(adminB, b->officeId);
    EXPECT_EQ(failure([&] { await(adminA->client->rpc(u"merge_patients"_qs, {{"p_source", foreign}, {"p_target", target}})); }).status, 403);

    await(adminA->client->rpc(u"merge_patients"_qs, {{"p_source", source}, {"p_target", target}}));
    // single() fails unless exactly one row matches, so reading the source below also shows that
    // retired rows are flagged as deleted and not removed.
    auto row = [&](const char* table, qint64 id) {
        return await(adminA->client->from(QString::fromLatin1(table)).select().eq(u"id"_qs, id).single().rows());
    };
    const Json merged = row("patient", target);
    EXPECT_EQ(merged["city"], "Bonn");
    EXPECT_EQ(merged["email"], "enc1:abc.def");
    EXPECT_EQ(merged["email_hash"], hash);
    EXPECT_EQ(row("patient", source)["deleted"], true);
    EXPECT_EQ(row("appointment", appt)["patient_id"], target);
    EXPECT_EQ(row("appointment", appt)["prescription_id"], targetOrphan);
    EXPECT_EQ(row("prescription", sourceOrphan)["deleted"], true);
    EXPECT_TRUE(await(adminA->client->from(u"waitlist_entries"_qs).select().eq(u"patient_id"_qs, source).rows()).empty());
}

// Checks the limits of three roles on direct table writes. Roles and overrides changed on the way
// affect the later steps.
TEST_F(ProceduresTest, RightsOfTheAccountsRoleAreEnforced) {
    const qint64 office = a->officeId;
    auto reception = signedIn(addPracticeUser(office, u"receptionist"_qs));
    const QString receptionId = reception->auth().currentSession()->userId();
    // Sessions know the user's uuid, while the updates below filter by the numeric profile id, so
    // the profile is read first.
    const Json own = await(reception->from(u"user_profile"_qs).select().eq(u"uuid"_qs, receptionId.toStdString()).single().rows());
    EXPECT_EQ(failure([&] { await(reception->from(u"user_profile"_qs).update({{"role", "admin"}}).eq(u"id"_qs, own["id"]).execute()); }).message,
              u"admin required"_qs);
    EXPECT_EQ(failure([&] { await(reception->from(u"office"_qs).update({{"role_permissions", {{"therapist", {{"view_history", true}}}}}}).eq(u"id"_qs, office).execute()); }).status,
              403);
    EXPECT_EQ(failure([&] { await(reception->from(u"office"_qs).update({{"questionnaire_pin_hash", "x"}}).eq(u"id"_qs, office).execute()); }).status, 403);
    // Its own unlock PIN it may set; another profile's not.
    EXPECT_NO_THROW(await(reception->from(u"user_profile"_qs).update({{"unlock_pin_hash", "h"}, {"unlock_pin_salt", "s"}}).eq(u"id"_qs, own["id"]).execute()));
    // The receptionist can read the admin's profile, so the refusal that follows concerns the
    // write and not the visibility of the row.
    const Json admin = await(reception->from(u"user_profile"_qs).select().eq(u"uuid"_qs, a->adminUserId.toStdString()).single().rows());
    EXPECT_EQ(failure([&] { await(reception->from(u"user_profile"_qs).update({{"unlock_pin_hash", "h"}}).eq(u"id"_qs, admin["id"]).execute()); }).status, 403);

    // A whole-row write that sends privileged and backend-owned columns back unchanged passes, and
    // backend-owned columns keep their values.
    const Json officeRow = await(reception->from(u"office"_qs).select().single().rows());
    Json whole = officeRow;
    whole.erase("updated_at");
    // New values for these two columns do not fail the write; the reply must still show the old
    // ones.
    whole["is_test_practice"] = true;
    whole["data_reset_at"] = "2030-01-01T00:00:00.000Z";
    const Json written = await(reception->from(u"office"_qs).update(whole).eq(u"id"_qs, office).select().single().rows());
    EXPECT_EQ(written["is_test_practice"], officeRow["is_test_practice"]);
    EXPECT_EQ(written["data_reset_at"], officeRow["data_reset_at"]);
    // One ordinary column that really changes is enough to require office_settings for the whole
    // write.
    whole["name"] = "Umbenannt";
    EXPECT_EQ(failure([&] { await(reception->from(u"office"_qs).update(whole).eq(u"id"_qs, office).execute()); }).message, u"office_settings required"_qs);

    // The admin changes roles, but never demotes the last admin.
    EXPECT_NO_THROW(await(adminA->client->from(u"user_profile"_qs).update({{"role", "therapist"}}).eq(u"id"_qs, own["id"]).execute()));
    EXPECT_THAT(failure([&] { await(adminA->client->from(u"user_profile"_qs).update({{"role", "therapist"}}).eq(u"id"_qs, admin["id"]).execute()); })
                    .message.toStdString(), HasSubstr("last admin"));

    // Therapists may not delete patients; overrides of the practice change that.
    auto therapistAccount = signedIn(addPracticeUser(office, u"therapist"_qs));
    const qint64 p = patient(adminA, office);
    // Deleting a patient is an update of the deleted flag, so the right depends on the column
    // being changed. The city update after it passes with the same role.
    EXPECT_EQ(failure([&] { await(therapistAccount->from(u"patient"_qs).update({{"deleted", true}}).eq(u"id"_qs, p).execute()); }).message,
              u"delete_records required"_qs);
    EXPECT_NO_THROW(await(therapistAccount->from(u"patient"_qs).update({{"city", "Hof"}}).eq(u"id"_qs, p).execute()));
    // The therapist's existing session gains the right at once, without signing in again.
    await(adminA->client->from(u"office"_qs).update({{"role_permissions", {{"therapist", {{"delete_records", true}}}}}}).eq(u"id"_qs, office).execute());
    EXPECT_NO_THROW(await(therapistAccount->from(u"patient"_qs).update({{"deleted", true}}).eq(u"id"_qs, p).execute()));
    // Null removes the overrides, so the absence checks run with the role's default rights.
    await(adminA->client->from(u"office"_qs).update({{"role_permissions", nullptr}}).eq(u"id"_qs, office).execute());

    // Without manage_absences absences are only requested.
    const qint64 t = therapist(adminA, office);
    const Json absence = {{"office_id", office}, {"therapist_id", t}, {"start_date", "2034-02-01T00:00:00.000Z"}, {"end_date", "2034-02-02T00:00:00.000Z"}};
    // An absence without a status counts as approved, which is why leaving the status out needs
    // manage_absences.
    EXPECT_EQ(failure([&] { await(therapistAccount->from(u"therapist_absence"_qs).insert(absence).execute()); }).message, u"manage_absences required"_qs);
    Json request = absence;
    request["status"] = "requested";
    const qint64 requested = insert(*therapistAccount, "therapist_absence", request);
    // Clearing the status would approve the request. The therapist who made it may not do so, but
    // the admin may.
    EXPECT_EQ(failure([&] { await(therapistAccount->from(u"therapist_absence"_qs).update({{"status", nullptr}}).eq(u"id"_qs, requested).execute()); }).status, 403);
    EXPECT_NO_THROW(await(adminA->client->from(u"therapist_absence"_qs).update({{"status", nullptr}}).eq(u"id"_qs, requested).execute()));
}

}  // namespace
}  // namespace halvex
