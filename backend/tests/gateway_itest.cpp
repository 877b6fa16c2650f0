// The gateway itself: one-time-code lockout, form uploads, concurrent requests, hostile input and the
// realtime socket's serializers.
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/storage_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QUrl>
#include <QWebSocket>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using ::testing::HasSubstr;

HttpResponse call(BackendClient& c, QByteArray method, QString path, QByteArray body = {}, QByteArray query = {},
                  HeaderList headers = {{"Content-Type", "application/json"}}) {
    HttpRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.query = std::move(query);
    r.body = std::move(body);
    r.headers = std::move(headers);
    return await(c.send(r));
}

int healthStatus() {
    auto c = anonClient();
    return call(*c, "GET", u"/auth/v1/health"_qs).status;
}

// The status line's code of the answer to raw bytes on a fresh connection; 0 when the gateway drops
// the connection without one.
int rawStatus(const QByteArray& bytes) {
    const QUrl url(StandIn::instance().url());
    QTcpSocket s;
    s.connectToHost(url.host(), quint16(url.port()));
    if (!s.waitForConnected(5000)) return -1;
    s.write(bytes);
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && !answer.contains("\r\n") && s.state() == QAbstractSocket::ConnectedState) {
        s.waitForReadyRead(200);
        answer += s.readAll();
    }
    answer += s.readAll();
    if (!answer.startsWith("HTTP/1.1 ")) return 0;
    return answer.mid(9, 3).toInt();
}

QByteArray deepArrays(int levels) { return QByteArray(levels, '[') + QByteArray(levels, ']'); }

QCoro::Task<void> insertRows(BackendClient* c, Json rows, bool* done) {
    co_await c->from(u"room"_qs).insert(rows).execute();
    *done = true;
}

class GatewayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Gateway"_qs));
        admin = new TestClient(signedIn(practice->adminEmail));
    }
    static void TearDownTestSuite() {
        delete admin;
        delete practice;
    }
    static inline Practice* practice = nullptr;
    static inline TestClient* admin = nullptr;
};

TEST_F(GatewayTest, FiveWrongOneTimeCodesEndTheCode) {
    const QString email = uniqueEmail(u"lockout"_qs);
    auto c = anonClient();
    await(c->auth().signInWithOtp(email));
    const QString code = QString::fromStdString(latestMail(email)["code"].get<std::string>());
    const QString wrong = code == u"000000" ? u"111111"_qs : u"000000"_qs;
    for (int i = 0; i < 5; ++i) {
        try {
            await(c->auth().verifyOtp(email, wrong));
            FAIL() << "a wrong code signed in";
        } catch (const BackendException& e) {
            EXPECT_EQ(e.code, u"otp_expired"_qs);
        }
    }
    try {
        await(c->auth().verifyOtp(email, code));
        FAIL() << "the right code still signed in after five wrong ones";
    } catch (const BackendException& e) {
        EXPECT_EQ(e.status, 403);
        EXPECT_EQ(e.code, u"otp_expired"_qs);
    }
}

TEST_F(GatewayTest, AFormUploadStoresOnlyTheFilesBytes) {
    static const char raw[] = "%PDF-1.4\r\n--not-a-boundary\r\n\0\xff binary";
    const QByteArray file(raw, sizeof(raw) - 1);
    const QByteArray boundary = "----formdata-boundary-7MA4YWxkTrZu0gW";
    QByteArray body;
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n";
    body += "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\nContent-Type: application/pdf\r\n\r\n";
    body += file + "\r\n--" + boundary + "--\r\n";
    const QString path = u"/storage/v1/object/documents/%1/form-upload.pdf"_qs.arg(practice->officeId);
    const HttpResponse up =
        call(**admin, "POST", path, body, {}, {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
    ASSERT_EQ(up.status, 200) << up.body.toStdString();

    const HttpResponse down = call(**admin, "GET", path, {}, {}, {});
    ASSERT_EQ(down.status, 200);
    EXPECT_EQ(down.body, file);
    EXPECT_EQ(down.header("Content-Type"), "application/pdf");
    EXPECT_EQ(down.header("Cache-Control"), "max-age=3600");

    // A form without a file part is refused; a raw body is stored as it is.
    const QByteArray empty = "--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n60\r\n--" + boundary +
                             "--\r\n";
    EXPECT_EQ(call(**admin, "POST", path, empty, {},
                   {{"Content-Type", "multipart/form-data; boundary=" + boundary}, {"x-upsert", "true"}})
                  .status,
              400);
    EXPECT_EQ(
        call(**admin, "POST", path, "%PDF raw", {}, {{"Content-Type", "application/pdf"}, {"x-upsert", "true"}}).status,
        200);
    EXPECT_EQ(call(**admin, "GET", path, {}, {}, {}).body, "%PDF raw");
}

TEST_F(GatewayTest, AHealthCheckAndASmallReadAnswerWhileABulkInsertRuns) {
    // A session of the database holds the rooms table until the test lets go, so the insert is still
    // running while the other requests are answered, however fast or slow the machine is.
    QProcess holder;
    holder.start(QStringLiteral(HALVEX_SOURCE_DIR "/scripts/backend-cluster"),
                 {u"psql"_qs, StandIn::instance().clusterDir(), u"-qtAX"_qs, u"-v"_qs, u"ON_ERROR_STOP=1"_qs});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("BEGIN; LOCK TABLE public.room IN EXCLUSIVE MODE; SELECT 'held';\n");
    QByteArray said;
    while (!said.contains("held") && holder.state() == QProcess::Running && holder.waitForReadyRead(10000))
        said += holder.readAllStandardOutput();
    ASSERT_TRUE(said.contains("held")) << holder.readAllStandardError().toStdString();

    Json rows = Json::array();
    for (int i = 0; i < 200; ++i)
        rows.push_back({{"office_id", practice->officeId}, {"name", "Bulk " + std::to_string(i)}});
    TestClient bulkClient = signedIn(practice->adminEmail);
    bool inserted = false;
    auto bulk = insertRows(bulkClient.client.get(), rows, &inserted);
    // The insert waits for the table in the database.
    const auto waiting = [] {
        return StandIn::instance()
                   .psql(u"SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                         "AND query ILIKE '%INSERT INTO%room%'"_qs)
                   .trimmed() == u"1"_qs;
    };
    for (int i = 0; i < 200 && !waiting(); ++i) spinFor(25);
    ASSERT_TRUE(waiting()) << "the insert did not reach the database";

    auto other = anonClient();
    EXPECT_EQ(call(*other, "GET", u"/auth/v1/health"_qs).status, 200);
    const HttpResponse read =
        call(**admin, "GET", u"/rest/v1/office"_qs, {}, "select=id&id=eq." + QByteArray::number(practice->officeId));
    EXPECT_EQ(read.status, 200);
    // Served beside the insert, which still waits.
    EXPECT_FALSE(inserted);

    holder.write("COMMIT;\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    await(std::move(bulk));
    EXPECT_TRUE(inserted);
}

// Hostile requests: each is answered in the service's error shape, and the gateway still answers its
// health check afterwards.
TEST_F(GatewayTest, HostileRequestsAreRefusedAndTheGatewayStaysUp) {
    const QByteArray deep = deepArrays(500000);
    const QByteArray deepObject = "{\"name\":" + deep + "}";
    auto anon = anonClient();
    auto service = serviceClient();
    struct Case {
        const char* what;
        BackendClient* client;
        QByteArray method;
        QString path;
        QByteArray query;
        QByteArray body;
        int status;
        const char* bodyHas;
    };
    const QString longIn = u"in.("_qs + QString(u"1,"_qs).repeated(3000) + u"2)"_qs;
    const std::vector<Case> cases = {
        {"deep POST, key only", anon.client.get(), "POST", u"/rest/v1/room"_qs, {}, deepObject, 400, "PGRST102"},
        {"deep PATCH, key only", anon.client.get(), "PATCH", u"/rest/v1/room"_qs, "id=eq.1", deepObject, 400,
         "PGRST102"},
        {"deep rpc, key only",
         anon.client.get(),
         "POST",
         u"/rest/v1/rpc/geocode_zip"_qs,
         {},
         deepObject,
         400,
         "PGRST102"},
        {"deep array body", anon.client.get(), "POST", u"/rest/v1/room"_qs, {}, deep, 400, "PGRST102"},
        {"deep function body",
         admin->client.get(),
         "POST",
         u"/functions/v1/send_email"_qs,
         {},
         deepObject,
         400,
         "invalid_json"},
        {"deep sign-up", anon.client.get(), "POST", u"/auth/v1/signup"_qs, {}, deepObject, 400, "bad_json"},
        {"deep password grant", anon.client.get(), "POST", u"/auth/v1/token"_qs, "grant_type=password", deepObject, 400,
         "bad_json"},
        {"deep verify", anon.client.get(), "POST", u"/auth/v1/verify"_qs, {}, deepObject, 400, "bad_json"},
        {"deep storage signing",
         admin->client.get(),
         "POST",
         u"/storage/v1/object/sign/documents/%1/x.pdf"_qs.arg(practice->officeId),
         {},
         deepObject,
         400,
         "expiresIn"},
        {"deep storage removal",
         admin->client.get(),
         "DELETE",
         u"/storage/v1/object/documents"_qs,
         {},
         deepObject,
         400,
         "prefixes"},
        {"deep realtime hook",
         service.client.get(),
         "POST",
         u"/realtime/v1/api/test"_qs,
         {},
         deepObject,
         400,
         "unknown action"},
        {"malformed JSON", anon.client.get(), "POST", u"/rest/v1/room"_qs, {}, "{\"name\": [1, 2", 400, "PGRST102"},
        {"invalid UTF-8 in a body",
         admin->client.get(),
         "POST",
         u"/rest/v1/room"_qs,
         {},
         "{\"name\":\"\xff\xfe\"}",
         400,
         "PGRST102"},
        {"invalid UTF-8 in a filter",
         admin->client.get(),
         "GET",
         u"/rest/v1/room"_qs,
         "name=eq.%FF%FE",
         {},
         400,
         "22021"},
        {"1 MB string value",
         admin->client.get(),
         "POST",
         u"/rest/v1/room"_qs,
         {},
         "{\"office_id\":" + QByteArray::number(practice->officeId) + ",\"name\":\"" + QByteArray(1 << 20, 'x') + "\"}",
         201,
         ""},
        {"long in() filter",
         admin->client.get(),
         "GET",
         u"/rest/v1/room"_qs,
         "select=id&id=" + QUrl::toPercentEncoding(longIn),
         {},
         200,
         "["},
        {"1 MB address on a kept-alive connection",
         admin->client.get(),
         "GET",
         u"/rest/v1/room"_qs,
         "name=eq." + QByteArray(1 << 20, 'a'),
         {},
         414,
         "Request-URI Too Large"},
        // Text values the database cannot hold are refusals of the request, on every route.
        {"NUL in a row", admin->client.get(), "POST", u"/rest/v1/room"_qs, {},
         "{\"office_id\":" + QByteArray::number(practice->officeId) + ",\"name\":\"a\\u0000b\"}", 400, "22P05"},
        {"NUL in a procedure's text argument", admin->client.get(), "POST", u"/rest/v1/rpc/geocode_zip"_qs, {},
         R"({"p_zip":"79098\u0000"})", 400, "22021"},
        {"NUL in a function body", admin->client.get(), "POST", u"/functions/v1/send_email"_qs, {},
         R"({"to":"a\u0000@praxis.test"})", 400, "invalid_request"},
        {"NUL in sign-up data", anon.client.get(), "POST", u"/auth/v1/signup"_qs, {},
         R"({"email":"nul@praxis.test","password":"Geheim-Passwort-1","data":{"name":"a\u0000"}})", 400, "validation_failed"},
        {"NUL in a user update", admin->client.get(), "PUT", u"/auth/v1/user"_qs, {}, R"({"data":{"name":"a\u0000"}})", 400,
         "validation_failed"},
        {"NUL in a storage listing", admin->client.get(), "POST", u"/storage/v1/object/list/documents"_qs, {},
         "{\"prefix\":\"" + QByteArray::number(practice->officeId) + "/\\u0000\"}", 400, "InvalidRequest"},
        {"unbalanced in() filter",
         admin->client.get(),
         "GET",
         u"/rest/v1/room"_qs,
         "id=in.%281%2C%222",
         {},
         400,
         "PGRST100"},
    };
    for (const Case& c : cases) {
        const HttpResponse r = call(*c.client, c.method, c.path, c.body, c.query);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body.left(300).toStdString();
        EXPECT_THAT(r.body.toStdString(), HasSubstr(c.bodyHas)) << c.what;
        ASSERT_EQ(healthStatus(), 200) << "after " << c.what;
    }

    // A bearer token whose header is a nested value (within the head limit, so that it is read).
    HttpRequest token;
    token.path = u"/rest/v1/room"_qs;
    token.authorization = HttpRequest::Authorization::Given;
    token.bearer = QString::fromLatin1(
                       deepArrays(10000).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
                   u".e30.c2ln"_qs;
    const HttpResponse tokenAnswer = await(anon->send(token));
    EXPECT_EQ(tokenAnswer.status, 401) << tokenAnswer.body.toStdString();
    EXPECT_THAT(tokenAnswer.body.toStdString(), HasSubstr("PGRST301"));
    ASSERT_EQ(healthStatus(), 200) << "after a nested token";

    // Heads and bodies beyond the limits are refused before they are read.
    const QByteArray longUrl = "GET /rest/v1/room?name=eq." + QByteArray(1 << 20, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n";
    const QByteArray longHeader =
        "GET /auth/v1/health HTTP/1.1\r\nHost: x\r\nX-Big: " + QByteArray(1 << 20, 'b') + "\r\n\r\n";
    const QByteArray manyHeaders =
        "GET /auth/v1/health HTTP/1.1\r\nHost: x\r\n" + QByteArray("X-A: 1234567890\r\n").repeated(4000) + "\r\n";
    const QByteArray hugeBody =
        "POST /rest/v1/room HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 104857600\r\n\r\n";
    for (const auto& [what, bytes, status] :
         std::vector<std::tuple<const char*, QByteArray, int>>{{"1 MB address", longUrl, 414},
                                                               {"1 MB header", longHeader, 431},
                                                               {"many headers", manyHeaders, 431},
                                                               {"100 MB body announced", hugeBody, 413}}) {
        const int answered = rawStatus(bytes);
        // The gateway may close before the client has sent everything; then no answer arrives.
        EXPECT_TRUE(answered == status || answered == 0) << what << ": " << answered;
        ASSERT_EQ(healthStatus(), 200) << "after " << what;
    }
    EXPECT_EQ(rawStatus(hugeBody), 413);
}

// The crash-report sink, open to the key every copy of the program carries, reads each JSON text of a
// body with the gateway's bounded parser and checks item lengths without overflow: hostile events are
// refused while the gateway keeps serving and the sink keeps storing.
TEST_F(GatewayTest, TheCrashSinkRefusesHostileBodiesAndKeepsStoring) {
    const QByteArray key = QUrl(StandIn::instance().crashDsn()).userName().toUtf8();
    auto anon = anonClient();
    auto sink = [&](const char* route, const QByteArray& body) {
        return call(*anon, "POST", u"/api/1/%1/"_qs.arg(QString::fromLatin1(route)), body, {},
                    {{"Content-Type", "application/json"}, {"X-Sentry-Auth", "Sentry sentry_version=7, sentry_key=" + key}});
    };
    const QByteArray deepEvent = "{\"exception\":{\"values\":" + deepArrays(500000) + "}}";
    const QByteArray header = "{\"event_id\":\"" + QByteArray(32, 'a') + "\"}\n";
    struct Case {
        const char* what;
        const char* route;
        QByteArray body;
    };
    const std::vector<Case> cases{
        {"deep event", "store", deepEvent},
        {"deep envelope header", "envelope", deepArrays(500000) + "\n"},
        {"deep item header", "envelope", header + deepArrays(500000) + "\n{}\n"},
        {"deep event in an envelope", "envelope", header + "{\"type\":\"event\"}\n" + deepEvent + "\n"},
        {"deep event of a given length", "envelope",
         header + "{\"type\":\"event\",\"length\":" + QByteArray::number(deepEvent.size()) + "}\n" + deepEvent + "\n"},
        // 2^64 - 52: the end of the item, read with a sum that wraps, would be the start of its own header.
        {"length that wraps around", "envelope", header + "{\"type\":\"attachment\",\"length\":18446744073709551564}\n{}\n"},
        {"length beyond the body", "envelope", header + "{\"type\":\"event\",\"length\":100}\n{}\n"},
    };
    const std::size_t before = StandIn::instance().crashEvents().size();
    for (const Case& c : cases) {
        const HttpResponse r = sink(c.route, c.body);
        EXPECT_EQ(r.status, 400) << c.what << ": " << r.body.left(300).toStdString();
        ASSERT_EQ(healthStatus(), 200) << "after " << c.what;
    }
    EXPECT_EQ(StandIn::instance().crashEvents().size(), before);

    const QByteArray event = R"({"level":"info","message":"noch da"})";
    EXPECT_EQ(sink("envelope", header + "{\"type\":\"event\",\"length\":" + QByteArray::number(event.size()) + "}\n" + event + "\n").status, 200);
    EXPECT_EQ(sink("store", event).status, 200);
    const std::vector<Json> events = StandIn::instance().crashEvents();
    ASSERT_EQ(events.size(), before + 2);
    EXPECT_EQ(events.back()["message"], "noch da");
}

TEST_F(GatewayTest, PipelinedRequestsOfOneConnectionAreAnsweredInOrder) {
    const QUrl url(StandIn::instance().url());
    QTcpSocket s;
    s.connectToHost(url.host(), quint16(url.port()));
    ASSERT_TRUE(s.waitForConnected(5000));
    const QByteArray key = StandIn::instance().publishableKey().toUtf8();
    // The read (refused to the key alone) runs on a worker; the health check behind it, answered on the
    // network thread, must not overtake it.
    s.write("GET /rest/v1/patient?select=id HTTP/1.1\r\nHost: x\r\napikey: " + key + "\r\n\r\n" +
            "GET /auth/v1/health HTTP/1.1\r\nHost: x\r\n\r\n");
    QByteArray answer;
    // Ordering is the point, not speed: a busy machine may still be relaying an earlier test's changes.
    ASSERT_TRUE(spinUntil([&] {
        answer += s.readAll();
        return answer.contains("42501") && answer.contains("stand-in");
    }, 20000)) << answer.toStdString();
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 401")) << answer.toStdString();
    EXPECT_LT(answer.indexOf("42501"), answer.indexOf("\"name\":\"auth\""));
}

// HEAD answers on every route with the status and headers GET answers, without the body: a signed storage
// address, the session's user, a table read, the calendar feed, a route that does not exist. A server
// function that writes runs on neither (405 with Allow), and nothing is written.
TEST_F(GatewayTest, HeadAnswersAsGetDoesWithoutTheBody) {
    const QByteArray key = "apikey: " + StandIn::instance().publishableKey().toUtf8();
    const QByteArray bearer = "Authorization: Bearer " + await((*admin)->auth().accessToken()).toUtf8();
    const QString object = u"documents/%1/head-check.pdf"_qs.arg(practice->officeId);
    ASSERT_EQ(call(**admin, "POST", u"/storage/v1/object/"_qs + object, "%PDF-1.4 head", {}, {{"Content-Type", "application/pdf"}}).status, 200);
    const QUrl signedUrl(await(StorageClient(**admin).createSignedUrl(u"documents"_qs, object.section(u'/', 1), 600)));
    const QString feedToken = QString(68, u'h');
    await((*admin)->from(u"therapist"_qs)
              .insert({{"office_id", practice->officeId}, {"first_name", "Kopf"}, {"calendar_feed_token", feedToken.toStdString()}})
              .execute());
    const qint64 patient = addPatientRow(**admin, practice->officeId, "Hanna", "Kopf");
    await((*admin)->from(u"patient"_qs).update({{"email", uniqueEmail(u"head"_qs).toStdString()}}).eq(u"id"_qs, patient).execute());
    const QByteArray mail = QByteArray(R"({"patient_ids":[)") + QByteArray::number(patient) + R"(],"subject":"Kopf","body":"Hallo"})";

    struct Case {
        const char* what;
        QByteArray target;
        QList<QByteArray> headers;
        QByteArray body;
        int getStatus;
    };
    const std::vector<Case> cases = {
        {"signed storage address", signedUrl.path(QUrl::FullyEncoded).toUtf8() + '?' + signedUrl.query(QUrl::FullyEncoded).toUtf8(), {}, {}, 200},
        {"the session's user", "/auth/v1/user", {key, bearer}, {}, 200},
        {"a table read", "/rest/v1/therapist?select=id,first_name&first_name=eq.Kopf", {key, bearer}, {}, 200},
        {"the calendar feed", "/functions/v1/calendar_feed/HalVex-Termine.ics?token=" + feedToken.toUtf8(), {}, {}, 200},
        {"a writing function", "/functions/v1/send_selection_email", {key, bearer, "Content-Type: application/json"}, mail, 405},
        {"no route", "/nirgends", {}, {}, 404},
    };
    const QString office = QString::number(practice->officeId);
    const auto written = [&office] {
        return StandIn::instance().psql(u"SELECT (SELECT count(*) FROM public.sent_email WHERE office_id = "_qs + office +
                                        u") || '/' || (SELECT count(*) FROM stand_in.outbox_mail) || '/' || "
                                        u"(SELECT count(*) FROM stand_in.function_call_log WHERE office_id = "_qs + office + u")"_qs);
    };
    const QString before = written();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray get = rawAnswer("GET", c.target, c.headers, c.body);
        const QByteArray head = rawAnswer("HEAD", c.target, c.headers, c.body);
        ASSERT_TRUE(get.startsWith("HTTP/1.1 " + QByteArray::number(c.getStatus) + ' ')) << get.toStdString();
        const QByteArray getHead = headOfAnswer(get);
        EXPECT_THAT(getHead.toStdString(), HasSubstr("\r\nContent-Length: " + std::to_string(get.size() - getHead.size()) + "\r\n"));
        EXPECT_EQ(head.toStdString(), getHead.toStdString());
        if (c.getStatus == 405) EXPECT_THAT(getHead.toStdString(), HasSubstr("\r\nAllow: POST\r\n"));
    }
    EXPECT_EQ(written(), before);
    // The same request as POST does write: the counts above would show a HEAD or GET that wrote.
    const QByteArray post = rawAnswer("POST", cases[4].target, cases[4].headers, mail);
    ASSERT_TRUE(post.startsWith("HTTP/1.1 200 ")) << post.toStdString();
    EXPECT_NE(written(), before);
}

// A HEAD of a sign-in link does not use the link up (mail scanners send them); the link still signs in.
TEST_F(GatewayTest, AHeadOfASignInLinkLeavesItUsable) {
    const QString email = uniqueEmail(u"head-link"_qs);
    createAccount(email, kPassword);
    auto c = anonClient();
    await(c->auth().signInWithOtp(email));
    const Json mail = latestMail(email);
    ASSERT_TRUE(mail.is_object()) << "no mail to " << email.toStdString();
    const QUrl link(QString::fromStdString(mail["links"][0].get<std::string>()));
    const QByteArray target = link.path(QUrl::FullyEncoded).toUtf8() + '?' + link.query(QUrl::FullyEncoded).toUtf8();
    const QByteArray head = rawAnswer("HEAD", target);
    EXPECT_TRUE(head.startsWith("HTTP/1.1 405 ")) << head.toStdString();
    EXPECT_THAT(head.toStdString(), HasSubstr("\r\nAllow: GET, POST\r\n"));
    const QString location = openLink(link.toString());
    EXPECT_THAT(location.toStdString(), HasSubstr("code="));
    EXPECT_THAT(location.toStdString(), ::testing::Not(HasSubstr("error")));
}

TEST_F(GatewayTest, AStatementOfTheKeyAloneEndsAtItsTimeOut) {
    StandIn::instance().psql(
        u"CREATE FUNCTION public.stand_in_sleep(seconds double precision) RETURNS integer LANGUAGE sql AS "
        "$$ SELECT 1 FROM pg_sleep(seconds) $$; GRANT EXECUTE ON FUNCTION public.stand_in_sleep(double precision) TO anon"_qs);
    auto anon = anonClient();
    QElapsedTimer t;
    t.start();
    const HttpResponse r = call(*anon, "POST", u"/rest/v1/rpc/stand_in_sleep"_qs, R"({"seconds":30})");
    const qint64 ms = t.elapsed();
    StandIn::instance().psql(u"DROP FUNCTION public.stand_in_sleep(double precision)"_qs);
    EXPECT_EQ(r.status, 500) << r.body.toStdString();
    EXPECT_THAT(r.body.toStdString(), HasSubstr("57014"));
    EXPECT_LT(ms, 20000);
}

TEST_F(GatewayTest, AStatementThatExhaustsTheServersStackIsABadRequest) {
    StandIn::instance().psql(
        u"CREATE FUNCTION public.stand_in_recurse(n integer) RETURNS integer LANGUAGE plpgsql AS "
        "$$ BEGIN RETURN public.stand_in_recurse(n + 1); END $$; GRANT EXECUTE ON FUNCTION public.stand_in_recurse(integer) TO anon"_qs);
    auto anon = anonClient();
    const HttpResponse r = call(*anon, "POST", u"/rest/v1/rpc/stand_in_recurse"_qs, R"({"n":1})");
    StandIn::instance().psql(u"DROP FUNCTION public.stand_in_recurse(integer)"_qs);
    EXPECT_EQ(r.status, 400) << r.body.toStdString();
    const Json body = Json::parse(r.body.toStdString());
    EXPECT_EQ(body["code"], "54001");
    EXPECT_TRUE(body["hint"].is_null()) << body.dump();
    EXPECT_EQ(healthStatus(), 200);
}

// The realtime socket under raw frames.
struct RawSocket {
    QWebSocket socket;
    QStringList received;
    bool closed = false;
    explicit RawSocket(const QString& vsn, const QString& key = StandIn::instance().publishableKey()) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, [this](const QString& t) { received << t; });
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { closed = true; });
        QUrl url(StandIn::instance().url() + u"/realtime/v1/websocket?apikey="_qs + key +
                 (vsn.isEmpty() ? QString() : u"&vsn="_qs + vsn));
        url.setScheme(u"ws"_qs);
        socket.open(url);
        spinUntil([this] { return socket.state() == QAbstractSocket::ConnectedState || closed; });
    }
};

TEST_F(GatewayTest, TheSocketSpeaksBothSerializersAndRefusesAnUnknownOne) {
    RawSocket v2(u"2.0.0"_qs);
    ASSERT_EQ(v2.socket.state(), QAbstractSocket::ConnectedState);
    v2.socket.sendTextMessage(uR"([null,"7","phoenix","heartbeat",{}])"_qs);
    ASSERT_TRUE(spinUntil([&] { return !v2.received.isEmpty(); }));
    EXPECT_EQ(v2.received.first(), uR"([null,"7","phoenix","phx_reply",{"status":"ok","response":{}}])"_qs);
    // An object frame is no message of 2.0.0.
    v2.socket.sendTextMessage(uR"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"8"})"_qs);
    spinFor(200);
    EXPECT_EQ(v2.received.size(), 1);

    RawSocket v1(u"1.0.0"_qs);
    v1.socket.sendTextMessage(uR"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"9","join_ref":null})"_qs);
    ASSERT_TRUE(spinUntil([&] { return !v1.received.isEmpty(); }));
    EXPECT_EQ(Json::parse(v1.received.first().toStdString())["ref"], "9");

    RawSocket unknown(u"3.0.0"_qs);
    ASSERT_TRUE(spinUntil([&] { return unknown.closed; }));
    EXPECT_THAT(unknown.socket.closeReason().toStdString(), HasSubstr("vsn=3.0.0"));
}

TEST_F(GatewayTest, AJoinWithoutATokenActsWithTheSocketsKey) {
    // As the browser client joins: no access_token in the payload, the service key in the address.
    RawSocket s(u"2.0.0"_qs, StandIn::instance().serviceKey());
    s.socket.sendTextMessage(
        uR"(["3","3","realtime:public:room","phx_join",{"config":{"postgres_changes":[{"event":"INSERT","schema":"public","table":"room"}]}}])"_qs);
    ASSERT_TRUE(spinUntil([&] { return s.received.size() >= 2; }));
    EXPECT_THAT(s.received.first().toStdString(), HasSubstr(R"("status":"ok")"));
    auto service = serviceClient();
    await(service->from(u"room"_qs).insert({{"office_id", practice->officeId}, {"name", "Raum ohne Token"}}).execute());
    ASSERT_TRUE(spinUntil([&] { return s.received.size() >= 3; })) << s.received.join(u"\n"_qs).toStdString();
    const Json change = Json::parse(s.received.last().toStdString());
    EXPECT_EQ(change[0], "3");
    EXPECT_EQ(change[3], "postgres_changes");
    EXPECT_EQ(change[4]["data"]["record"]["name"], "Raum ohne Token");
}

TEST_F(GatewayTest, DeeplyNestedFramesCloseTheSocketAndTheGatewayStaysUp) {
    const QString deep = QString::fromLatin1(deepArrays(500000));
    const std::vector<std::pair<QString, QString>> frames = {
        {u"1.0.0"_qs, uR"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":)"_qs + deep + u"}"_qs},
        {u"1.0.0"_qs,
         uR"({"topic":"realtime:public:room","event":"phx_join","ref":"1","payload":)"_qs + deep + u"}"_qs},
        {u"2.0.0"_qs, uR"(["1",)"_qs + deep + uR"(,"realtime:public:room","phx_join",{}])"_qs},
        {u"2.0.0"_qs, uR"(["1","1","realtime:public:room","phx_join",{"config":)"_qs + deep + u"}]"_qs},
    };
    for (const auto& [vsn, frame] : frames) {
        RawSocket s(vsn);
        ASSERT_EQ(s.socket.state(), QAbstractSocket::ConnectedState);
        s.socket.sendTextMessage(frame);
        ASSERT_TRUE(spinUntil([&] { return s.closed; }, 10000)) << vsn.toStdString();
        EXPECT_THAT(s.socket.closeReason().toStdString(), HasSubstr("nests deeper"));
        ASSERT_EQ(healthStatus(), 200);
    }
    // A join whose subscriptions hold values of the wrong kind is refused, not fatal.
    RawSocket s(u"2.0.0"_qs);
    s.socket.sendTextMessage(
        uR"(["1","1","realtime:public:room","phx_join",{"config":{"postgres_changes":[{"event":5,"table":[]}]}}])"_qs);
    spinFor(300);
    EXPECT_EQ(healthStatus(), 200);
}

// A held answer: the request waits at the gateway (not yet run) while other requests are answered, and runs
// on its release. Only the service key may hold answers.
TEST_F(GatewayTest, AHeldRequestWaitsUnrunUntilReleasedWhileOthersAreAnswered) {
    auto anon = anonClient();
    const QByteArray hold = R"({"action":"hold","path":"/rest/v1/room"})";
    struct Refusal {
        const char* what;
        BackendClient* client;
        QByteArray body;
        int status;
    };
    auto service = serviceClient();
    for (const Refusal& r : std::initializer_list<Refusal>{
             {"publishable key", anon.client.get(), hold, 403},
             {"signed-in admin", admin->client.get(), hold, 403},
             {"unknown action", service.client.get(), R"({"action":"stop"})", 400},
             {"relative path", service.client.get(), R"({"action":"hold","path":"rest/v1/room"})", 400},
             {"delay of no time", service.client.get(), R"({"action":"hold","path":"/rest/v1/room","delay_ms":0})", 400},
         })
        EXPECT_EQ(call(*r.client, "POST", u"/stand-in/v1/holds"_qs, r.body).status, r.status) << r.what;

    const QString name = u"Raum gehalten "_qs + uniqueEmail();
    const auto stored = [&] {
        return StandIn::instance().psql(u"SELECT count(*) FROM public.room WHERE name = '%1'"_qs.arg(name)).trimmed();
    };
    HeldAnswers held(u"POST"_qs, u"/rest/v1/room"_qs);
    // The insert on a connection of its own, written as the bytes a client sends.
    const QUrl url(StandIn::instance().url());
    QTcpSocket writer;
    writer.connectToHost(url.host(), quint16(url.port()));
    ASSERT_TRUE(writer.waitForConnected(5000));
    const QByteArray row = QByteArray::fromStdString(Json{{"office_id", practice->officeId}, {"name", name.toStdString()}}.dump());
    writer.write("POST /rest/v1/room HTTP/1.1\r\nHost: x\r\napikey: " + StandIn::instance().serviceKey().toUtf8() +
                 "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(row.size()) + "\r\n\r\n" + row);
    QByteArray answer;
    ASSERT_TRUE(held.waitUntilHeld());
    EXPECT_EQ(held.waiting(), QStringList{u"POST /rest/v1/room"_qs});
    EXPECT_EQ(healthStatus(), 200);
    EXPECT_EQ(call(**admin, "GET", u"/rest/v1/room"_qs, {}, "select=id&limit=1").status, 200);
    answer += writer.readAll();
    EXPECT_TRUE(answer.isEmpty());
    EXPECT_EQ(stored(), u"0"_qs) << "a held request has not run";

    held.release();
    ASSERT_TRUE(spinUntil([&] {
        answer += writer.readAll();
        return answer.contains("\r\n");
    }, 10000));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 201")) << answer.toStdString();
    EXPECT_EQ(stored(), u"1"_qs);
    EXPECT_TRUE(held.waiting().isEmpty());
    // Released: the rule is gone as well.
    bool again = false;
    TestClient client = signedIn(practice->adminEmail);
    await(insertRows(client.client.get(), Json::array({{{"office_id", practice->officeId}, {"name", name.toStdString()}}}), &again));
    EXPECT_TRUE(again);

    // A delayed answer comes without a release.
    EXPECT_EQ(call(*service, "POST", u"/stand-in/v1/holds"_qs, R"({"action":"hold","path":"/rest/v1/*","method":"GET","delay_ms":50})")
                  .status,
              200);
    EXPECT_EQ(call(**admin, "GET", u"/rest/v1/room"_qs, {}, "select=id&limit=1").status, 200);
    EXPECT_EQ(call(*service, "POST", u"/stand-in/v1/holds"_qs, R"({"action":"release"})").status, 200);
}

}  // namespace
}  // namespace halvex
