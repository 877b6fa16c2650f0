/*
 * Checks against a running backend that an account of one practice cannot see, change or point at
 * the rows of another. Suite setup creates practices A and B with a set of parent rows each and
 * signs in as the admin of A. For every entry of cases() the parameterised test then stores one
 * row per practice through the service client and tries the forbidden operations as A, comparing
 * each outcome with the grants listed for the table. The service client also verifies afterwards
 * that the row of B is untouched. Two further tests reuse the setup for the practice, profile and
 * bank sync rows and for the shared catalogues.
 */
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <map>

namespace halvex {
namespace {

using namespace halvex::test;

// The rows one practice's rows point at.
struct Parents {
    qint64 office = 0;
    QString adminUserId;
    // The keys are the names that makeParents passes to add, such as "patient" or "treatment0".
    // Row builders look them up with at(), which throws on an unknown key, so a new parent has to
    // be added there first.
    std::map<std::string, qint64> id;
};

// Returns 0 when the call goes through, so a comparison with 403 also fails if the backend
// accepted the operation. Exceptions of other types pass on to the test.
int restStatus(const std::function<void()>& f) {
    try {
        f();
    } catch (const BackendException& e) {
        return e.status;
    }
    return 0;
}

using RowBuilder = std::function<Json(const Parents&, int n)>;

// What the app's role may do with a table at all (its grants); row-level security then limits every
// allowed operation to the caller's practice.
enum Grant { Select = 1, Insert = 2, Update = 4, Delete = 8 };

// The row builder takes the parents as an argument, so the same case yields a row of A or of B
// depending on whose parents are passed. reference and parent belong together: leave both null and
// the check for pointing across practices is skipped.
struct IsolationCase {
    const char* table;
    int grants;
    RowBuilder row;
    const char* reference = nullptr;  // a column pointing at a parent of the same practice
    const char* parent = nullptr;     // that parent (a key of Parents::id)
};

// GoogleTest finds this by the argument type and prints the table name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const IsolationCase& c, std::ostream* os) { *os << c.table; }

// The month stays within 01 to 09 and the day within 10 to 19, so the fixed "0" and "1" in front
// always give two digits. For n = 105 and hour 8: 105 % 9 is 6, so month 07, and 105 % 10 is 5, so
// day 15, giving 2033-07-15T08:00:00.000Z.
std::string time(int n, int hour) {
    return "2033-0" + std::to_string(1 + n % 9) + "-1" + std::to_string(n % 10) + "T" + (hour < 10 ? "0" : "") +
           std::to_string(hour) + ":00:00.000Z";
}

const std::vector<IsolationCase>& cases() {
    // Makes a builder for rows that don't depend on n: the fixed values of extra, the practice,
    // and one parent id per listed column.
    auto with = [](std::initializer_list<std::pair<const char*, const char*>> refs, Json extra = Json::object()) {
        // The list is copied into a vector of strings because the array behind an initializer_list
        // ends with the calling expression, while the builder lives on in the static case list.
        std::vector<std::pair<std::string, std::string>> r(refs.begin(), refs.end());
        return RowBuilder([r, extra](const Parents& p, int) {
            Json row = extra;
            // Set after the copy of extra, so the practice always comes from the parents passed
            // in.
            row["office_id"] = p.office;
            for (const auto& [column, parent] : r) row[column] = p.id.at(parent);
            return row;
        });
    };
    // Tables with the entity rights give no right to delete, so there the delete attempt must end
    // in 403, while for hard it may also return no rows.
    const int entity = Select | Insert | Update, hard = Select | Insert | Update | Delete;
    // Static, so the returned reference stays valid. The builders hold their data by value and
    // don't depend on the local helper above.
    static const std::vector<IsolationCase> all = {
        {"office_document", entity, with({}, {{"title", "Datenschutz"}})},
        {"room", entity, with({}, {{"name", "Raum 1"}})},
        {"therapist", entity, with({}, {{"first_name", "T"}})},
        {"therapist_treatment", hard, [](const Parents& p, int n) {
             // The test calls the builder with n, n + 100, n + 200 and n + 300. For n = 4 that
             // picks treatment 1 for the row of B, 2 for the row of A, 0 for the insert into B and
             // 1 for the row pointing across, so no attempt repeats a stored pair and a refusal
             // cannot stem from a duplicate.
             return Json{{"office_id", p.office}, {"therapist_id", p.id.at("therapist")}, {"treatment_id", p.id.at("treatment" + std::to_string(n % 3))}};
         }, "therapist_id", "therapist"},
        {"therapist_absence", entity, with({{"therapist_id", "therapist"}}, {{"start_date", "2033-01-01T00:00:00.000Z"}, {"end_date", "2033-01-02T00:00:00.000Z"}}), "therapist_id", "therapist"},
        {"therapist_meetings", entity, with({{"therapist_id", "therapist"}}, {{"title", "Team"}, {"weekday", 1}, {"start_time", "08:00:00"}, {"end_time", "09:00:00"}}), "therapist_id", "therapist"},
        {"therapist_working_hours", hard, with({{"therapist_id", "therapist"}}, {{"weekday", 0}, {"start_time", "08:00:00"}, {"end_time", "12:00:00"}}), "therapist_id", "therapist"},
        {"therapist_shifts", hard, with({{"therapist_id", "therapist"}}, {{"date", "2033-01-03"}, {"start_time", "08:00:00"}, {"end_time", "12:00:00"}}), "therapist_id", "therapist"},
        {"treatment", entity, with({}, {{"name", "KG"}, {"duration", 20}})},
        {"heilpraktiker_service_block", entity, with({}, {{"name", "Block"}})},
        {"heilpraktiker_service_block_item", hard, with({{"block_id", "block"}}), "block_id", "block"},
        {"patient", entity, with({{"therapist_id", "therapist"}}, {{"first_name", "P"}, {"last_name", "Q"}}), "therapist_id", "therapist"},
        {"pain_areas", entity, with({{"patient_id", "patient"}}), "patient_id", "patient"},
        {"patient_images", entity, with({{"patient_id", "patient"}}), "patient_id", "patient"},
        {"patient_referral", entity, with({{"patient_id", "patient"}}), "patient_id", "patient"},
        {"patient_signature", entity, with({{"patient_id", "patient"}}), "patient_id", "patient"},
        {"anamnesis_form", entity, with({}, {{"name", "Bogen"}})},
        {"prescription", entity, with({{"patient_id", "patient"}}), "patient_id", "patient"},
        {"prescription_treatment", hard, [](const Parents& p, int n) {
             return Json{{"office_id", p.office}, {"prescription_id", p.id.at("prescription")}, {"treatment_id", p.id.at("treatment" + std::to_string(n % 3))}};
         }, "prescription_id", "prescription"},
        {"appointment", entity, [](const Parents& p, int n) {
             // Start and end use the same n, so they fall on the same day, one hour apart.
             return Json{{"office_id", p.office}, {"therapist_id", p.id.at("therapist")}, {"blocker", true}, {"start", time(n, 8)}, {"end", time(n, 9)}};
         }, "therapist_id", "therapist"},
        {"appointment_treatment", hard, [](const Parents& p, int n) {
             return Json{{"office_id", p.office}, {"appointment_id", p.id.at("appointment")}, {"treatment_id", p.id.at("treatment" + std::to_string(n % 3))}};
         }, "appointment_id", "appointment"},
        {"appointment_heilpraktiker_item", hard, with({{"appointment_id", "appointment"}}), "appointment_id", "appointment"},
        {"waitlist_entries", entity, with({{"patient_id", "patient"}, {"preferred_therapist_id", "therapist"}}), "preferred_therapist_id", "therapist"},
        {"calendar_day_note", entity, with({}, {{"date", "2033-02-03"}})},
        {"invoice", entity, with({{"patient_id", "patient"}, {"prescription_id", "prescription"}}), "prescription_id", "prescription"},
        {"invoice_item", hard, with({{"invoice_id", "invoice"}, {"appointment_id", "appointment"}}), "appointment_id", "appointment"},
        {"bank_transaction", entity, with({{"matched_invoice_id", "invoice"}}), "matched_invoice_id", "invoice"},
        {"gkv_billing_run", entity, with({})},
        {"gkv_tariff", entity, with({})},
        {"health_insurer", entity, with({})},
        {"accident_insurer", entity, with({}, {{"name", "BG"}})},
        {"email_templates", entity, with({}, {{"body", "Hallo"}})},
        {"sent_email", Select | Update, with({{"patient_id", "patient"}})},
        {"letter_dispatch", Select, with({{"patient_id", "patient"}})},
        {"office_invitation", Select | Delete, [](const Parents& p, int n) {
             // The address contains both the number and the practice, so invitations of the two
             // practices never share one.
             return Json{{"office_id", p.office}, {"email", "invite" + std::to_string(n) + "-" + std::to_string(p.office) + "@praxis.test"}};
         }},
        {"office_device", Select | Insert | Update | Delete, [](const Parents& p, int n) {
             // The device belongs to the admin of the practice whose parents are passed, so the
             // user and the office in the row match.
             return Json{{"office_id", p.office}, {"user_uuid", p.adminUserId.toStdString()}, {"device_key", "device" + std::to_string(n)}};
         }},
        {"feedback", Insert, with({}, {{"message", "Lob"}})},
        {"tracking_event", Insert, with({}, {{"event", "app_opened"}})},
        {"ai_field_input", Insert, with({}, {{"source", "waitlist"}, {"input", "montags"}})},
        {"audit_log", Select, with({}, {{"table_name", "patient"}, {"operation", "update"}})},
        {"bank_api_dummy_response", Select | Insert, with({}, {{"payload", Json::array()}})},
        {"patient_review_feedback", Select | Update, with({{"patient_id", "patient"}}, {{"message", "Danke"}}), "patient_id", "patient"},
    };
    return all;
}

// The practices are created once per suite and shared by its tests through static pointers. A test
// must therefore leave the parent rows as they are, since later tests build on them.
class PracticeIsolationTest : public ::testing::TestWithParam<IsolationCase> {
protected:
    // Inserts through the service client, so the setup doesn't depend on the rights under test.
    // The order matters: prescription, appointment and invoice use ids stored by earlier calls.
    static Parents makeParents(qint64 office, const QString& adminUserId) {
        auto s = serviceClient();
        Parents p{office, adminUserId, {}};
        // Inserts one row for this practice and keeps its generated id under the key. The key and
        // the table can differ, as with "block" and the three treatments.
        auto add = [&](const std::string& key, const char* table, Json row) {
            row["office_id"] = office;
            p.id[key] = await(s->from(QString::fromLatin1(table)).insert(row).select().single().rows())["id"].get<qint64>();
        };
        add("therapist", "therapist", {{"first_name", "T"}});
        // Three treatments, to match the n % 3 in the row builders.
        for (int i = 0; i < 3; ++i) add("treatment" + std::to_string(i), "treatment", {{"name", "KG"}, {"duration", 20}});
        add("block", "heilpraktiker_service_block", {{"name", "B"}});
        add("patient", "patient", {{"first_name", "P"}, {"last_name", "Q"}});
        add("prescription", "prescription", {{"patient_id", p.id["patient"]}});
        // December lies outside the months that time() can produce, so this appointment never
        // coincides with one made by a test case.
        add("appointment", "appointment", {{"therapist_id", p.id["therapist"]}, {"patient_id", p.id["patient"]},
                                           {"start", "2033-12-01T08:00:00.000Z"}, {"end", "2033-12-01T09:00:00.000Z"}});
        add("invoice", "invoice", {{"patient_id", p.id["patient"]}});
        return p;
    }

    static void SetUpTestSuite() {
        const Practice a = createPractice(u"Praxis A"_qs), b = createPractice(u"Praxis B"_qs);
        // Bank test payloads are open to admins of test practices only.
        await(serviceClient()->from(u"office"_qs).update({{"is_test_practice", true}}).eq(u"id"_qs, a.officeId).execute());
        practiceA = new Parents(makeParents(a.officeId, a.adminUserId));
        practiceB = new Parents(makeParents(b.officeId, b.adminUserId));
        // Only A gets a signed-in client. Rows of B are prepared and inspected through the service
        // client.
        clientA = new TestClient(signedIn(a.adminEmail));
    }
    // Frees the local objects; no rows are removed here. A following suite sets the pointers anew
    // before its tests run.
    static void TearDownTestSuite() {
        delete clientA;
        delete practiceA;
        delete practiceB;
    }

    static inline Parents* practiceA = nullptr;
    static inline Parents* practiceB = nullptr;
    static inline TestClient* clientA = nullptr;
    // Not reset between suites. The test raises it before use, so the first case works with n = 1.
    static inline int counter = 0;
};

// Either a refusal with 403 (no right, or a row outside the caller's practice) or, where the table is
// open to the operation, no row touched.
void expectRefusedOrEmpty(bool granted, const std::function<Json()>& call, const char* what) {
    // With the right, both an empty result and a 403 pass; without it, only a 403 does. For a
    // table with rights 7 the delete bit gives 7 & 8 = 0, so a delete that quietly returns no rows
    // is a failure there.
    SCOPED_TRACE(what);
    try {
        const Json rows = call();
        EXPECT_TRUE(granted) << "no refusal without the right";
        EXPECT_TRUE(rows.is_null() || rows.empty()) << rows.dump();
    } catch (const BackendException& e) {
        EXPECT_FALSE(granted && e.status != 403) << e.what();
        EXPECT_EQ(e.status, 403) << e.what();
    }
}

TEST_P(PracticeIsolationTest, APracticeNeitherSeesNorWritesNorReachesAnotherPracticesRows) {
    const IsolationCase& c = GetParam();
    const QString table = QString::fromLatin1(c.table);
    auto s = serviceClient();
    BackendClient& a = *clientA->client;
    const int n = ++counter;

    // Both rows must exist before the attempts, or an empty result would prove nothing about
    // isolation. They are stored by the service client because some tables, such as audit_log,
    // give the app no right to insert.
    const Json rowB = await(s->from(table).insert(c.row(*practiceB, n)).select().single().rows());
    const Json rowA = await(s->from(table).insert(c.row(*practiceA, n + 100)).select().single().rows());
    const qint64 idB = rowB["id"].get<qint64>(), idA = rowA["id"].get<qint64>();
    auto countB = [&] {
        return await(s->from(table).select().eq(u"office_id"_qs, practiceB->office).count().head().execute()).count.value_or(-1);
    };
    // Counted after the row of B is stored, so any later difference comes from the attempts below.
    const qint64 before = countB();

    expectRefusedOrEmpty(c.grants & Select, [&] { return await(a.from(table).select().eq(u"id"_qs, idB).rows()); }, "read by id");
    if (c.grants & Select) {
        // Read without a filter on purpose: the backend itself has to leave out foreign rows.
        for (const auto& r : await(a.from(table).select().rows())) EXPECT_EQ(r["office_id"], practiceA->office);
        // The counterpart to the checks above: A must still find its own row, otherwise a table
        // that hides everything would pass.
        EXPECT_EQ(await(a.from(table).select(u"id"_qs).eq(u"id"_qs, idA).rows()).size(), 1u);
    }
    // Tries to take over the row by writing the practice of A into it. The trailing select()
    // returns the rows touched, which is how a silent success would be noticed.
    expectRefusedOrEmpty(c.grants & Update, [&] {
        return await(a.from(table).update({{"office_id", practiceA->office}}).eq(u"id"_qs, idB).select().rows());
    }, "update another practice's row");
    expectRefusedOrEmpty(c.grants & Delete, [&] { return await(a.from(table).remove().eq(u"id"_qs, idB).select().rows()); },
                         "delete another practice's row");
    try {
        // The row is not requested back. Tables such as feedback give no right to read, and a
        // refusal for that reason would hide whether the insert itself was refused.
        await(a.from(table).insert(c.row(*practiceB, n + 200)).execute());
        // An accepted insert is tolerated for tracking_event alone, and the count below still has
        // to match, so even that row must not end up in practice B.
        EXPECT_EQ(table, u"tracking_event"_qs) << "an insert into another practice was accepted";
    } catch (const BackendException& e) {
        EXPECT_EQ(e.status, 403) << e.what();
    }
    EXPECT_EQ(countB(), before) << "another practice's rows changed";
    const Json stillB = await(s->from(table).select().eq(u"id"_qs, idB).single().rows());
    EXPECT_EQ(stillB["office_id"], practiceB->office);
    // The count would miss a write that left the row in practice B, so the timestamp is compared
    // with the one returned at insertion.
    EXPECT_EQ(stillB["updated_at"], rowB["updated_at"]);

    if (c.grants & Update) {
        try {
            await(a.from(table).update({{"office_id", practiceB->office}}).eq(u"id"_qs, idA).execute());
            ADD_FAILURE() << "a row was moved into another practice";
        } catch (const BackendException& e) {
            // A row that keeps pointing at a parent in A may break a foreign key when its practice
            // changes, which gives 409, so either status counts as a refusal.
            EXPECT_TRUE(e.status == 403 || e.status == 409) << e.what();
        }
        EXPECT_EQ(await(s->from(table).select().eq(u"id"_qs, idA).single().rows())["office_id"], practiceA->office);
    }
    // Without the right to insert, the answer would be about that right and not about the
    // reference. patient_review_feedback, for example, names a reference but is skipped here.
    if (c.reference && (c.grants & Insert)) {
        Json pointing = c.row(*practiceA, n + 300);
        // Just this one column is swapped. The row still names practice A, so the reference is the
        // thing left to refuse.
        pointing[c.reference] = practiceB->id.at(c.parent);
        try {
            await(a.from(table).insert(pointing).execute());
            ADD_FAILURE() << "a row points into another practice";
        } catch (const BackendException& e) {
            EXPECT_EQ(e.status, 409) << e.what();
            // 23503 is PostgreSQL's code for a foreign key violation, which shows that the key
            // stopped the row and not some other conflict.
            EXPECT_EQ(e.code, u"23503"_qs);
        }
    }
}

// The table name becomes the test name. GoogleTest wants such names unique and made of letters,
// digits and underscores, so a second case for the same table would need another naming scheme.
INSTANTIATE_TEST_SUITE_P(EveryTable, PracticeIsolationTest, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<IsolationCase>& info) { return std::string(info.param.table); });

// The practice and profile rows, the sync state of the bank and the shared catalogues.
class PracticeRowsTest : public PracticeIsolationTest {};

// A suite of its own, so the inherited setup runs again with fresh practices. As it runs without a
// parameter, GetParam() must not be used here.
TEST_F(PracticeRowsTest, EachAccountSeesItsOwnPracticeAndProfilesOnly) {
    BackendClient& a = *clientA->client;
    auto s = serviceClient();
    const Json offices = await(a.from(u"office"_qs).select().rows());
    ASSERT_EQ(offices.size(), 1u);
    EXPECT_EQ(offices[0]["id"], practiceA->office);
    // The foreign office is invisible to the update, so the result is an empty list and not an
    // error. Creating an office, by contrast, is refused outright.
    EXPECT_TRUE(await(a.from(u"office"_qs).update({{"name", "Gekapert"}}).eq(u"id"_qs, practiceB->office).select().rows()).empty());
    EXPECT_EQ(restStatus([&] { await(a.from(u"office"_qs).insert({{"name", "Neu"}}).execute()); }), 403);

    const Json profiles = await(a.from(u"user_profile"_qs).select().rows());
    for (const auto& p : profiles) EXPECT_EQ(p["office_id"], practiceA->office);
    // single() relies on practice B having exactly one profile, that of its admin.
    const Json otherAdmin = await(s->from(u"user_profile"_qs).select().eq(u"office_id"_qs, practiceB->office).single().rows());
    EXPECT_TRUE(await(a.from(u"user_profile"_qs).update({{"role", "receptionist"}}).eq(u"id"_qs, otherAdmin["id"]).select().rows()).empty());
    const Json own = await(a.from(u"user_profile"_qs).select().eq(u"uuid"_qs, practiceA->adminUserId.toStdString()).single().rows());
    // A's own profile can be found by the filter, so here the refusal concerns the new value: an
    // account must not move itself into another practice.
    EXPECT_EQ(restStatus([&] { await(a.from(u"user_profile"_qs).update({{"office_id", practiceB->office}}).eq(u"id"_qs, own["id"]).execute()); }), 403);

    // Both rows are stored in one call, so the single row read next shows that the one of B, with
    // its error text, was held back.
    await(s->from(u"bank_sync_state"_qs).insert(Json::array({{{"office_id", practiceA->office}}, {{"office_id", practiceB->office}, {"last_error", "x"}}})).execute());
    const Json sync = await(a.from(u"bank_sync_state"_qs).select(u"last_fetched_at,last_error,office_id"_qs).rows());
    ASSERT_EQ(sync.size(), 1u);
    EXPECT_EQ(sync[0]["office_id"], practiceA->office);
}

TEST_F(PracticeRowsTest, SharedCataloguesAreReadOnly) {
    BackendClient& a = *clientA->client;
    auto s = serviceClient();
    // The shared catalogue rows of this test leave with it: other tests count the catalogues.
    const qint64 treatment = await(s->from(u"default_treatment"_qs)
                                       .insert({{"name", "KG"}, {"duration", 20}, {"price_cents", 2500}})
                                       .select(u"id"_qs)
                                       .rows())[0]["id"]
                                 .get<qint64>();
    const qint64 service = await(s->from(u"default_heilpraktiker_service"_qs)
                                     .insert({{"type", "GebüH"}, {"code", "1"}, {"name", "Erstanamnese"}})
                                     .select(u"id"_qs)
                                     .rows())[0]["id"]
                               .get<qint64>();
    // Set up once both ids are known. It runs on every way out of the test from here on, including
    // an exception from one of the calls below.
    const auto removeRows = qScopeGuard([&] {
        await(s->from(u"default_treatment"_qs).remove().eq(u"id"_qs, treatment).execute());
        await(s->from(u"default_heilpraktiker_service"_qs).remove().eq(u"id"_qs, service).execute());
    });
    // An upsert, because a row for this platform may already be there; unlike the two rows above,
    // it is not removed afterwards. The same goes for the zip code below.
    await(s->from(u"app_version"_qs).upsert({{"platform", "windows"}, {"latest_version", "1.2.3"}, {"min_version", "1.0.0"}}).execute());
    await(s->from(u"plz_geocache"_qs).upsert({{"zip", "10115"}, {"latitude", 52.532}, {"longitude", 13.3849}}).execute());
    // The rows stored above ensure that each of the four tables has something to read, so an empty
    // answer means the read was blocked.
    for (const char* t : {"default_treatment", "default_heilpraktiker_service", "app_version", "plz_geocache"}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(await(a.from(QString::fromLatin1(t)).select().rows()).empty());
        EXPECT_EQ(restStatus([&] { await(a.from(QString::fromLatin1(t)).update({{"updated_at", "2030-01-01T00:00:00Z"}}).execute()); }), 403);
    }
    // Takes the first row that is not marked deleted, so it relies on that row having the price
    // inserted above.
    EXPECT_EQ(await(a.from(u"default_treatment"_qs).select(u"name,short_name,duration,duration_private,price_cents,without_therapist"_qs)
                        .eq(u"deleted"_qs, false).rows())[0]["price_cents"], 2500);
    // The version must be readable without signing in, while the treatments are not: an anonymous
    // caller gets 401 there, where a signed-in one without the right gets 403.
    EXPECT_EQ(await(anonClient()->from(u"app_version"_qs).select(u"latest_version,min_version,download_url,message"_qs)
                        .eq(u"platform"_qs, "windows").maybeSingle().rows())["min_version"], "1.0.0");
    EXPECT_EQ(restStatus([&] { await(anonClient()->from(u"default_treatment"_qs).select().execute()); }), 401);
}

}  // namespace
}  // namespace halvex
