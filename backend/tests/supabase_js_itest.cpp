// The stand-in through the platform's official JavaScript client (backend/tests/js/supabase.mjs, run by
// node): storage listings, embedded resources, functions called by GET, cache control of uploads, and
// writes shaped by select= and PUT.
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "js_steps.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Sends lists of JSON steps to a node script as one signed-in user and checks the answers by
// position, so inserting or moving a step shifts the indexes used below it. The fixture shares two
// practices with their admins, plus a therapist of the first practice, across the tests. Since
// that data is shared, files and rooms get random name parts of twelve hex digits, which keep one
// test's data out of another's listings. Rights are checked by running similar steps as different
// users and comparing what each one gets back.
std::string freshName() { return QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString(); }

class SupabaseJsITest : public TwoPracticesTest<SupabaseJsITest> {
public:
    // The test of writes expects the first practice to be called "Praxis Client A", so a change
    // here has to be repeated there.
    static constexpr const char* kPractices = "Praxis Client";

protected:
    // The base class goes first because the therapist is added to practice a, which it creates.
    static void SetUpTestSuite() {
        TwoPracticesTest<SupabaseJsITest>::SetUpTestSuite();
        therapistA = new TestClient(signedIn(addPracticeUser(a->officeId, u"therapist"_qs)));
    }
    // Reverses the set-up: the therapist's client goes before the practices it belongs to.
    static void TearDownTestSuite() {
        delete therapistA;
        TwoPracticesTest<SupabaseJsITest>::TearDownTestSuite();
    }
    // The answers of the steps, run as the signed-in user.
    static Json clientSteps(TestClient& user, const Json& steps) {
        // The script acts with the user's current access token, so the user must have a session:
        // currentSession() is dereferenced without a check.
        return runJsSteps(u"supabase.mjs"_qs, {StandIn::instance().url(), StandIn::instance().publishableKey(),
                                               user->auth().currentSession()->accessToken},
                          steps);
    }
    // Runs a single step as a list of one. If no answer came back, the result is an empty object
    // instead of an index into an empty array.
    static Json clientStep(TestClient& user, const Json& step) {
        const Json answers = clientSteps(user, Json::array({step}));
        return answers.empty() ? Json::object() : answers[0];
    }
    // Keeps the order of the listing, so comparing the result checks the sorting too. An entry
    // without a name becomes an empty string.
    static std::vector<std::string> names(const Json& listing) {
        std::vector<std::string> out;
        for (const Json& entry : listing) out.push_back(entry.value("name", ""));
        return out;
    }

    static inline TestClient* therapistA = nullptr;
};

TEST_F(SupabaseJsITest, StorageListsAFolderUnderTheBucketsReadRules) {
    // The path begins with the practice's id, and the random part keeps files of other runs out of
    // the exact listings below.
    const std::string folder = std::to_string(a->officeId) + "/akten-" + freshName();
    // The text "%PDF-1" has six bytes, which is the size expected in the metadata below.
    auto upload = [&](const std::string& path) {
        return Json{{"op", "upload"}, {"bucket", "documents"}, {"path", folder + "/" + path}, {"text", "%PDF-1"},
                    {"options", {{"contentType", "application/pdf"}}}};
    };
    auto list = [&](Json options) {
        return Json{{"op", "list"}, {"bucket", "documents"}, {"prefix", folder}, {"options", std::move(options)}};
    };
    const std::string feedback = "feedback/" + freshName() + ".png";
    // Answers 0 to 4 belong to the uploads and 5 to 9 to the listings. The uploads come first so
    // that the listings find their files, and b.pdf goes before a.pdf so that upload order cannot
    // pass for name order.
    const Json answers = clientSteps(
        *adminA,
        Json::array({upload("b.pdf"), upload("a.pdf"), upload("zeta.pdf"), upload("unter/c.pdf"),
                     {{"op", "upload"}, {"bucket", "images"}, {"path", feedback}, {"text", "png"}, {"options", {{"contentType", "image/png"}}}},
                     list(Json::object()), list({{"limit", 2}, {"offset", 1}, {"sortBy", {{"column", "name"}, {"order", "asc"}}}}),
                     list({{"search", "ze"}}), list({{"sortBy", {{"column", "name"}, {"order", "desc"}}}}),
                     {{"op", "list"}, {"bucket", "images"}, {"prefix", "feedback"}}}));
    ASSERT_EQ(answers.size(), 10u);
    // The listing of the feedback folder is included: what may not be read yields an empty list,
    // not an error.
    for (const Json& answer : answers) EXPECT_TRUE(answer["error"].is_null()) << answer.dump();

    // Folders first, then the objects one level below the prefix, with the platform's metadata.
    const Json& all = answers[5]["data"];
    // unter/c.pdf lies two levels down, so it shows up only as its folder "unter".
    EXPECT_EQ(names(all), (std::vector<std::string>{"unter", "a.pdf", "b.pdf", "zeta.pdf"}));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_TRUE(all[0]["id"].is_null());
    EXPECT_TRUE(all[0]["metadata"].is_null());
    // Answer 1 is the upload of a.pdf, the second step, so the listing must give the same id as
    // the upload did.
    EXPECT_EQ(all[1]["id"], answers[1]["data"]["id"]);
    EXPECT_EQ(all[1]["metadata"]["size"], 6);
    EXPECT_EQ(all[1]["metadata"]["mimetype"], "application/pdf");
    EXPECT_TRUE(all[1]["metadata"]["eTag"].is_string());
    EXPECT_TRUE(all[1]["created_at"].is_string());

    // The folder counts towards the offset: of unter, a.pdf, b.pdf and zeta.pdf, offset 1 skips
    // unter and limit 2 keeps the next two.
    EXPECT_EQ(names(answers[6]["data"]), (std::vector<std::string>{"a.pdf", "b.pdf"}));
    EXPECT_EQ(names(answers[7]["data"]), (std::vector<std::string>{"zeta.pdf"}));
    // Descending order applies within folders and files separately. By name alone zeta.pdf would
    // come before unter, but the folder stays first.
    EXPECT_EQ(names(answers[8]["data"]), (std::vector<std::string>{"unter", "zeta.pdf", "b.pdf", "a.pdf"}));
    // Feedback screenshots are nobody's to read, so nobody lists them.
    EXPECT_EQ(answers[9]["data"], Json::array());

    // Another practice sees nothing of the folder.
    const Json foreign = clientStep(*adminB, list(Json::object()));
    EXPECT_TRUE(foreign["error"].is_null()) << foreign.dump();
    EXPECT_EQ(foreign["data"], Json::array());
}

TEST_F(SupabaseJsITest, EmbeddedResourcesAreReadUnderTheirOwnRowRules) {
    const qint64 patient = addPatientRow(**adminA, a->officeId, "Erika", "Mustermann");
    const qint64 therapist = addTherapist(*a, u"Tina"_qs, u"Test"_qs);
    const qint64 appointment = await((*adminA)->from(u"appointment"_qs)
                                         .insert({{"office_id", a->officeId}, {"patient_id", patient}, {"therapist_id", therapist},
                                                  {"start", "2031-05-02T09:00:00Z"}, {"end", "2031-05-02T09:30:00Z"}})
                                         .select()
                                         .single()
                                         .rows())["id"]
                                   .get<qint64>();
    // The filter is a list of [column, value] pairs. The inner Json::array is spelled out because
    // the JSON library would turn a braced {"id", id} inside braces into an object.
    auto select = [&](const char* table, const char* list, qint64 id) {
        return Json{{"op", "select"}, {"table", table}, {"select", list}, {"eq", Json::array({Json::array({"id", id})})}};
    };
    // Asks for each relation twice, plain and with !inner. The two differ when no embedded row is
    // readable, which the therapist's answers show below.
    const Json mine = clientSteps(*adminA, Json::array({select("appointment", "id,patient(id,last_name)", appointment),
                                                        select("appointment", "id,patient!inner(id)", appointment),
                                                        select("office", "id,audit_log(id)", a->officeId),
                                                        select("office", "id,audit_log!inner(id)", a->officeId)}));
    ASSERT_EQ(mine.size(), 4u);
    for (const Json& answer : mine) EXPECT_TRUE(answer["error"].is_null()) << answer.dump();
    // Compares the whole answer, so an extra column or a second row would fail as well.
    EXPECT_EQ(mine[0]["data"], Json::parse(R"([{"id":)" + std::to_string(appointment) + R"(,"patient":{"id":)" +
                                           std::to_string(patient) + R"(,"last_name":"Mustermann"}}])"));
    EXPECT_EQ(mine[1]["data"][0]["patient"]["id"], patient);
    // The practice's history is the admin's to read.
    EXPECT_FALSE(mine[2]["data"][0]["audit_log"].empty());
    EXPECT_EQ(mine[3]["data"].size(), 1u);

    // A therapist reads the practice but not its history: the history's own rules decide, not the
    // practice's.
    const Json theirs = clientSteps(*therapistA, Json::array({select("office", "id,audit_log(id)", a->officeId),
                                                              select("office", "id,audit_log!inner(id)", a->officeId)}));
    ASSERT_EQ(theirs.size(), 2u);
    // A plain embed keeps the practice's row and gives an empty list for the history the therapist
    // may not read.
    EXPECT_EQ(theirs[0]["data"], Json::parse(R"([{"id":)" + std::to_string(a->officeId) + R"(,"audit_log":[]}])"));
    // With !inner the practice's row needs at least one readable history row, so here it
    // disappears altogether.
    EXPECT_EQ(theirs[1]["data"], Json::array());

    // Tables without a foreign key between them cannot be embedded.
    const Json unrelated = clientStep(*adminA, select("room", "id,patient(id)", 1));
    // No room with id 1 is set up: the missing relation must be reported whether or not such a row
    // exists.
    EXPECT_EQ(unrelated["error"]["code"], "PGRST200");
}

TEST_F(SupabaseJsITest, ReadingFunctionsAnswerGetAndWritingOnesStayPostOnly) {
    // Stores the coordinates beforehand so that the function has an answer for this zip. On a
    // repeated run the existing row stays as it is.
    StandIn::instance().psql(u"INSERT INTO public.plz_geocache (zip, latitude, longitude) VALUES ('99997', 52.5, 13.25) "
                             u"ON CONFLICT (zip) DO NOTHING"_qs);
    // The reserving function is called twice, with and without the get option, so the different
    // outcomes come from the request method alone.
    const Json answers = clientSteps(
        *adminA, Json::array({{{"op", "rpc"}, {"name", "geocode_zip"}, {"args", {{"p_zip", "99997"}}}, {"options", {{"get", true}}}},
                              {{"op", "rpc"}, {"name", "reserve_storno_invoice_id"}, {"args", Json::object()}, {"options", {{"get", true}}}},
                              {{"op", "rpc"}, {"name", "reserve_storno_invoice_id"}, {"args", Json::object()}}}));
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0]["status"], 200) << answers[0].dump();
    EXPECT_EQ(answers[0]["data"], "52.5,13.25");
    EXPECT_EQ(answers[1]["status"], 405);
    // 25006 is PostgreSQL's code for a write attempted in a read-only transaction, which is how a
    // function that writes fails under GET.
    EXPECT_EQ(answers[1]["error"]["code"], "25006");
    EXPECT_EQ(answers[2]["status"], 200);
    EXPECT_TRUE(answers[2]["data"].is_number_integer());
}

TEST_F(SupabaseJsITest, ACacheControlOfSecondsIsServedAsAMaxAge) {
    // Each way of uploading gets a path of its own, so a fetch cannot be answered by the other
    // upload's file.
    const std::string raw = std::to_string(a->officeId) + "/office/logo-" + freshName() + ".png";
    const std::string form = std::to_string(a->officeId) + "/office/logo-" + freshName() + ".png";
    auto upload = [&](const std::string& path, bool asForm) {
        return Json{{"op", "upload"}, {"bucket", "branding"}, {"path", path}, {"text", "logo"}, {"form", asForm},
                    {"options", {{"cacheControl", "604800"}, {"contentType", "image/png"}}}};
    };
    // The fetches follow the uploads in the same list, so answers 2 and 3 hold the files written
    // by steps 0 and 1.
    const Json answers = clientSteps(*adminA, Json::array({upload(raw, false), upload(form, true),
                                                           {{"op", "fetch"}, {"bucket", "branding"}, {"path", raw}},
                                                           {{"op", "fetch"}, {"bucket", "branding"}, {"path", form}}}));
    ASSERT_EQ(answers.size(), 4u);
    for (int i : {2, 3}) {
        SCOPED_TRACE(i == 2 ? "raw bytes" : "a form");
        EXPECT_EQ(answers[i]["status"], 200) << answers[i].dump();
        // The client is given the bare number of seconds, "604800", and the served header must
        // carry it as "max-age=604800" for both kinds of upload.
        EXPECT_EQ(answers[i]["data"]["headers"]["cache-control"], "max-age=604800");
        EXPECT_EQ(answers[i]["data"]["body"], "logo");
    }
}

TEST_F(SupabaseJsITest, WritesShapeTheirRowsBySelectAndPutUpsertsByPrimaryKey) {
    const std::string name = "Raum " + freshName();
    // With single the data is one object, not a list, so the id is read from it directly.
    const Json inserted = clientStep(*adminA, {{"op", "insert"}, {"table", "room"}, {"values", {{"office_id", a->officeId}, {"name", name}}},
                                               {"select", "id,name"}, {"single", true}});
    ASSERT_TRUE(inserted["error"].is_null()) << inserted.dump();
    EXPECT_EQ(inserted["status"], 201);
    const qint64 id = inserted["data"].value("id", qint64(0));
    // Equality of the whole object shows that columns left out of select, such as office_id, are
    // not returned.
    EXPECT_EQ(inserted["data"], (Json{{"id", id}, {"name", name}}));

    // PUT replaces a whole row, so the body names the key and the practice along with the new
    // name.
    const Json room = {{"id", id}, {"office_id", a->officeId}, {"name", "Per PUT"}};
    auto put = [&](const std::string& query, const Json& values) {
        return Json{{"op", "put"}, {"table", "room"}, {"query", query}, {"values", values}};
    };
    const qint64 foreignRoom = await((*adminB)->from(u"room"_qs).insert({{"office_id", b->officeId}, {"name", "B"}}).select().single().rows())["id"]
                                   .get<qint64>();
    // Both variants change only the id. Each body's id matches its filter further down, so these
    // requests get past the key check and are judged by the row they name.
    Json missing = room;
    missing["id"] = foreignRoom + 1000000;
    Json foreign = room;
    foreign["id"] = foreignRoom;
    // The steps build on each other: the update renames the room, the upsert sets the first name
    // again, and the PUT then replaces it with "Per PUT".
    const Json answers = clientSteps(
        *adminA,
        Json::array({{{"op", "update"}, {"table", "room"}, {"values", {{"name", "Umbenannt"}}}, {"eq", Json::array({Json::array({"id", id})})},
                      {"select", "name,office(name)"}},
                     {{"op", "upsert"}, {"table", "room"}, {"values", {{"id", id}, {"office_id", a->officeId}, {"name", name}}}, {"select", "id"}},
                     put("id=eq." + std::to_string(id) + "&select=id,name", room),
                     put("id=eq." + std::to_string(id + 1), room),
                     put("name=eq.Raum", room),
                     put("id=eq." + std::to_string(foreignRoom), foreign),
                     put("id=eq." + std::to_string(foreignRoom + 1000000), missing)}));
    ASSERT_EQ(answers.size(), 7u);
    EXPECT_EQ(answers[0]["data"], Json::parse(R"([{"name":"Umbenannt","office":{"name":"Praxis Client A"}}])")) << answers[0].dump();
    EXPECT_EQ(answers[1]["data"], Json::parse("[{\"id\":" + std::to_string(id) + "}]")) << answers[1].dump();
    // PUT: the row of the key is replaced (200) ...
    EXPECT_EQ(answers[2]["status"], 200) << answers[2].dump();
    EXPECT_EQ(answers[2]["data"], Json::parse("[{\"id\":" + std::to_string(id) + ",\"name\":\"Per PUT\"}]"));
    EXPECT_EQ(readRow("room", id)["name"], "Per PUT");
    // ... only with every key column filtered by eq, and the body's key the filter's ...
    EXPECT_EQ(answers[3]["status"], 400);
    // The filter asks for id + 1 while the body carries id, so the two keys contradict each other.
    EXPECT_EQ(answers[3]["error"]["code"], "PGRST115");
    EXPECT_EQ(answers[4]["status"], 405);
    // The filter is on name, which is not the primary key.
    EXPECT_EQ(answers[4]["error"]["code"], "PGRST105");
    // ... never another practice's row ...
    EXPECT_EQ(answers[5]["status"], 403) << answers[5].dump();
    // The refused PUT carried the name "Per PUT", so finding "B" shows that nothing was written.
    EXPECT_EQ(readRow("room", foreignRoom)["name"], "B");
    // ... and a missing row is created (201), under an id of the table's own sequence.
    EXPECT_EQ(answers[6]["status"], 201) << answers[6].dump();
    ASSERT_EQ(answers[6]["data"].size(), 1u);
    const qint64 created = answers[6]["data"][0].value("id", qint64(0));
    // The id in filter and body is not kept, so the new row has to be looked up by the id in the
    // answer.
    EXPECT_NE(created, foreignRoom + 1000000);
    EXPECT_EQ(readRow("room", created)["name"], "Per PUT");
    EXPECT_EQ(readRow("room", created)["office_id"], a->officeId);
}

}  // namespace
}  // namespace halvex
