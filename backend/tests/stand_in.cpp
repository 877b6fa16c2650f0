/*
 * Brings up a private PostgreSQL cluster and a localbackend gateway for tests, and offers helpers
 * that fill, steer and inspect them over HTTP or SQL. start() makes a temporary folder, brings up
 * the cluster, writes the gateway's settings with fresh keys and then launches the gateway, whose
 * address it reads from the log. The helpers reach that address and those keys through the one
 * StandIn::instance(), so start() has to come before them. Accounts, practices and rows build on
 * each other: an account comes first, then the practice it administers, then rows of that
 * practice. Failures in scripts and in the checked HTTP calls surface as std::runtime_error.
 */
#include "stand_in.h"

#include "data/crypto/field_crypto.h"
#include "data/database/database_key.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/storage_client.h"
#include "test_support/test_util.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

#include <atomic>
#include <cstdio>
#include <stdexcept>

#include <unistd.h>

namespace halvex::test {

namespace {

// Blocks for up to two minutes and returns trimmed standard output. A program that cannot start,
// runs too long, crashes or exits non-zero ends in an exception carrying its standard error, so
// callers can use the result without checking it.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw std::runtime_error(QString(program + u' ' + args.join(u' ') + u" failed: "_qs + QString::fromUtf8(p.readAllStandardError()))
                                     .toStdString());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// 24 random bytes become 48 hex digits, which need no escaping in JSON, in a URL or in an e-mail
// address. Callers that want less cut it, as left(8) and left(32) do.
QString randomText() {
    QByteArray b(24, Qt::Uninitialized);
    for (auto& c : b) c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(b.toHex());
}

QString clusterScript() { return QStringLiteral(HALVEX_SOURCE_DIR "/scripts/backend-cluster"); }

}  // namespace

// Made on first use, but not started: until start() has run, the address and keys are empty.
StandIn& StandIn::instance() {
    static StandIn s;
    return s;
}

// Stops the clusters of earlier runs that ended without their clean-up (a crash).
static void stopAbandonedClusters(const QString& base) {
    for (const QString& name : QDir(base).entryList({u"standin-*"_qs}, QDir::Dirs)) {
        const QString dir = base + u'/' + name;
        QFile owner(dir + u"/owner.pid"_qs);
        // A folder without a readable owner.pid is left alone, as is one whose file is still
        // empty: a parallel run may just have made it.
        if (!owner.open(QIODevice::ReadOnly)) continue;
        const QByteArray pid = owner.readAll().trimmed();
        if (pid.isEmpty() || QFile::exists(u"/proc/"_qs + QString::fromLatin1(pid))) continue;
        QProcess stopper;  // its output is not this program's
        // Not through run(), which throws on failure: a leftover that does not stop must not keep
        // this run from starting.
        stopper.start(clusterScript(), {u"stop"_qs, dir + u"/cluster"_qs});
        stopper.waitForFinished(120000);
        QDir(dir).removeRecursively();
    }
}

// Whether every folder from the root down to `path` lets other users pass.
static bool passableByOthers(const QString& path) {
    // Climbs from the folder itself to the root, so for /a/b it checks /a/b, /a and /. A folder
    // that does not exist has no permissions and gives false, and start() asks before it creates
    // the base folder.
    for (QDir d(QFileInfo(path).absoluteFilePath());;) {
        if (!QFileInfo(d.path()).permission(QFileDevice::ExeOther)) return false;
        if (d.isRoot() || !d.cdUp()) return true;
    }
}

void StandIn::start() {
    QString base = qEnvironmentVariable("HALVEX_TEST_TMP", QDir::tempPath());
    // As root the server runs as another user, who must reach the cluster folder: a checkout inside a
    // private folder (mktemp -d) keeps its cluster in the system's temporary folder instead.
    if (::geteuid() == 0 && !passableByOthers(base)) base = QDir::tempPath() + u"/halvex-standin"_qs;
    // QTemporaryDir does not create missing parent folders, so the base has to exist before it.
    QDir().mkpath(base);
    // Runs before this run's own folder exists, so the scan meets only folders of other runs.
    stopAbandonedClusters(base);
    m_dir = std::make_unique<QTemporaryDir>(base + u"/standin-XXXXXX"_qs);
    // HALVEX_KEEP_STANDIN keeps the folder (gateway log, cluster) for a look after the run.
    m_dir->setAutoRemove(!qEnvironmentVariableIsSet("HALVEX_KEEP_STANDIN"));
    // The server runs as another user when the tests run as root: it must reach the cluster folder.
    QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::ExeOther);
    {
        // Written before the cluster comes up, so that a crash from here on leaves a folder the
        // next run can recognise as abandoned. The block closes the file, which puts the pid on
        // disk.
        QFile owner(m_dir->path() + u"/owner.pid"_qs);
        owner.open(QIODevice::WriteOnly);
        owner.write(QByteArray::number(QCoreApplication::applicationPid()));
    }
    // Set before the script runs, so that stop() also reaches a cluster whose start failed half
    // way.
    m_clusterDir = m_dir->path() + u"/cluster"_qs;
    run(clusterScript(), {u"up"_qs, m_clusterDir});
    const QString conninfo = run(clusterScript(), {u"conninfo"_qs, m_clusterDir});

    m_publishableKey = u"pk_"_qs + randomText();
    m_serviceKey = u"sk_"_qs + randomText();
    Json settings = Json::object();
    settings["database"] = conninfo.toStdString();
    settings["jwt_secret"] = randomText().toStdString();
    settings["publishable_key"] = m_publishableKey.toStdString();
    settings["service_key"] = m_serviceKey.toStdString();
    // The lowest cost bcrypt allows; tests create many accounts, and each password is hashed.
    settings["bcrypt_cost"] = 4;
    settings["mail_rate_limit_seconds"] = 30;
    settings["field_cipher_key"] = DatabaseKeyService::key().toStdString();
    // Benchmarks compare the gateway's pool with fewer workers (1: one request at a time).
    if (const int workers = qEnvironmentVariableIntValue("HALVEX_STANDIN_WORKERS"); workers > 0) settings["workers"] = workers;
    const QString crashKey = randomText().left(32);
    settings["crash_public_key"] = crashKey.toStdString();
    const QString settingsPath = m_dir->path() + u"/settings.json"_qs;
    {
        QFile f(settingsPath);
        f.open(QIODevice::WriteOnly);
        // Narrowed to the owner while the file is still empty, so the keys are never in a file
        // others can read. The end of the block flushes and closes it before the gateway reads it.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(QByteArray::fromStdString(settings.dump(2)));
    }

    m_url = startGateway(0);
    m_crashDsn = QUrl(m_url).scheme() + u"://"_qs + crashKey + u'@' + QUrl(m_url).authority() + u"/1"_qs;
}

// Launches the gateway and learns its address from the log, where it prints "listening on
// <address>". The log is polled up to 200 times, 50 ms apart, so about ten seconds; without an
// address by then it throws with the whole log as the message.
QString StandIn::startGateway(quint16 port) {
    const QString log = m_dir->path() + u"/gateway.log"_qs;
    // Only text after this offset is searched. Without it a restart would find the address line of
    // the previous gateway and return before the new one listens. A log that does not exist yet
    // has size 0.
    const qint64 logged = QFileInfo(log).size();  // a restart appends to the log of the one before
    m_gateway = std::make_unique<QProcess>();
    m_gateway->setStandardOutputFile(log, QIODevice::Append);
    m_gateway->setStandardErrorFile(log, QIODevice::Append);
    m_gateway->start(QStringLiteral(HALVEX_LOCALBACKEND_PATH), {u"--settings"_qs, m_dir->path() + u"/settings.json"_qs, u"--port"_qs,
                                                               QString::number(port), u"--exit-with-parent"_qs});
    if (!m_gateway->waitForStarted(10000)) throw std::runtime_error("localbackend did not start");
    QString url;
    for (int i = 0; i < 200 && url.isEmpty(); ++i) {
        QFile f(log);
        if (f.open(QIODevice::ReadOnly) && f.seek(logged)) {
            const QString text = QString::fromUtf8(f.readAll());
            const int at = text.indexOf(u"listening on "_qs);
            // 13 is the length of "listening on "; the rest of that line is the address.
            if (at >= 0) url = text.mid(at + 13).section(u'\n', 0, 0).trimmed();
        }
        if (m_gateway->state() == QProcess::NotRunning) break;
        if (url.isEmpty()) QThread::msleep(50);
    }
    if (url.isEmpty()) {
        QFile f(log);
        f.open(QIODevice::ReadOnly);
        throw std::runtime_error("localbackend did not come up: " + f.readAll().toStdString());
    }
    return url;
}

// Asks the gateway to end and kills it after five seconds. Does nothing when none runs, so stop()
// may be called twice or without a start().
void StandIn::stopGateway() {
    if (!m_gateway) return;
    m_gateway->terminate();
    if (!m_gateway->waitForFinished(5000)) m_gateway->kill();
    m_gateway->waitForFinished(2000);
    m_gateway.reset();
}

void StandIn::restartGateway() {
    stopGateway();
    // Clients already made and the crash address hold the old URL, so the gateway has to return on
    // the same port. The settings file is read again unchanged, so the keys stay valid too.
    if (startGateway(quint16(QUrl(m_url).port())) != m_url) throw std::runtime_error("localbackend came back on another address");
}

void StandIn::restartDatabase() {
    QFile portFile(m_clusterDir + u"/port"_qs);
    if (!portFile.open(QIODevice::ReadOnly)) throw std::runtime_error("the cluster has no port file");
    // The running gateway got its connection data once, in start(), so the cluster must come back
    // on this very port; the script's start command prints the port it took, which is compared
    // below.
    const QString port = QString::fromLatin1(portFile.readAll().trimmed());
    run(clusterScript(), {u"stop"_qs, m_clusterDir});
    if (run(clusterScript(), {u"start"_qs, m_clusterDir, port}).trimmed() != port)
        throw std::runtime_error("the cluster came back on another port");
}

// The gateway goes before the database it uses, and the folder last, since it holds the cluster
// and the log.
void StandIn::stop() {
    stopGateway();
    if (!m_clusterDir.isEmpty()) {
        try {
            run(clusterScript(), {u"stop"_qs, m_clusterDir});
        } catch (const std::exception&) {
        }
        m_clusterDir.clear();
    }
    m_dir.reset();
    // A later start waits for the new gateway's address instead of taking this one.
    m_url.clear();
    m_crashDsn.clear();
}

std::vector<Json> StandIn::crashEvents() const {
    std::vector<Json> out;
    const QDir dir(m_dir->path() + u"/crash-events"_qs);
    for (const QFileInfo& info : dir.entryInfoList({u"*.json"_qs}, QDir::Files, QDir::Name)) {  // names sort by arrival
        QFile f(info.filePath());
        // Text that is not valid JSON becomes a discarded value instead of an exception, so it
        // still counts as an event. A missing folder gives an empty list.
        if (f.open(QIODevice::ReadOnly)) out.push_back(Json::parse(f.readAll().toStdString(), nullptr, false));
    }
    return out;
}

// The flags leave bare values: no headers, no alignment, no psqlrc. A failing statement makes psql
// exit non-zero, which run() turns into an exception.
QString StandIn::psql(const QString& sql) const {
    return run(clusterScript(), {u"psql"_qs, m_clusterDir, u"-qtAX"_qs, u"-v"_qs, u"ON_ERROR_STOP=1"_qs, u"-c"_qs, sql});
}

TestClient anonClient() {
    TestClient c;
    // The storage sits behind a unique_ptr, so its address stays the same when the TestClient is
    // returned or moved.
    c.client = std::make_unique<BackendClient>(BackendConfig{StandIn::instance().url(), StandIn::instance().publishableKey()}, *c.storage);
    return c;
}

TestClient serviceClient() {
    TestClient c;
    c.client = std::make_unique<BackendClient>(BackendConfig{StandIn::instance().url(), StandIn::instance().serviceKey()}, *c.storage);
    return c;
}

void scriptFunction(const char* name, const Json& matcher, int status, const Json& body, int uses) {
    TestClient service = serviceClient();
    Json row = {{"name", name}, {"status", status}, {"body", body}, {"remaining_uses", uses}};
    // An empty matcher is left out of the row rather than sent as an empty object.
    if (!matcher.empty()) row["matcher"] = matcher;
    await(service->from(u"function_script"_qs).schema(u"stand_in"_qs).insert(row).execute());
}

void clearFunctionScripts() {
    TestClient service = serviceClient();
    // The filter id >= 0 stands for "all rows".
    await(service->from(u"function_script"_qs).schema(u"stand_in"_qs).remove().gte(u"id"_qs, 0).execute());
}

namespace {
// One endpoint serves all of HeldAnswers; the "action" field chooses between hold, held and
// release. Any refusal throws.
Json holdsCall(const Json& body) {
    TestClient service = serviceClient();
    HttpRequest r;
    r.method = "POST";
    r.path = u"/stand-in/v1/holds"_qs;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = QByteArray::fromStdString(body.dump());
    const HttpResponse res = await(service->send(r));
    if (!res.ok()) throw std::runtime_error("holding answers failed: " + res.body.toStdString());
    return Json::parse(res.body.toStdString());
}
}  // namespace

HeldAnswers::HeldAnswers(const QString& method, const QString& path) {
    holdsCall({{"action", "hold"}, {"method", method.toStdString()}, {"path", path.toStdString()}});
}

// An exception leaving a destructor would end the whole program, so a failed release is only
// reported.
HeldAnswers::~HeldAnswers() {
    try {
        release();
    } catch (const std::exception& e) {
        // Not a test assertion: the benchmarks link this file without the test framework.
        std::fprintf(stderr, "releasing held answers failed: %s\n", e.what());
    }
}

QStringList HeldAnswers::waiting() const {
    QStringList out;
    const Json answer = holdsCall({{"action", "held"}});
    for (const Json& h : answer["held"])
        out << QString::fromStdString(h["method"].get<std::string>() + ' ' + h["path"].get<std::string>());
    return out;
}

bool HeldAnswers::waitUntilHeld(int count, int ms) const {
    return spinUntil([&] {
        if (waiting().size() >= count) return true;
        spinFor(20);
        return false;
    }, ms);
}

void HeldAnswers::release() {
    if (m_released) return;
    // Set before the call, so that a release() that throws in a test is not tried a second time by
    // the destructor.
    m_released = true;
    holdsCall({{"action", "release"}});
}

// The counter keeps addresses apart within this process, the random part across processes: the
// first call with "user" gives "user-1-" and eight hex digits before the @. The prefix keeps its
// case.
QString uniqueEmail(const QString& prefix) {
    static std::atomic<int> counter{0};
    return prefix + u'-' + QString::number(++counter) + u'-' + randomText().left(8) + u"@praxis.test"_qs;
}

QString createAccount(const QString& email, const QString& password) {
    auto service = serviceClient();
    HttpRequest r;
    r.method = "POST";
    r.path = u"/auth/v1/admin/users"_qs;
    r.body = QByteArray::fromStdString(
        Json{{"email", email.toStdString()}, {"password", password.toStdString()}, {"email_confirm", true}}.dump());
    const HttpResponse res = await(service->send(r));
    if (!res.ok()) throw std::runtime_error("creating an account failed: " + res.body.toStdString());
    return QString::fromStdString(Json::parse(res.body.toStdString())["id"].get<std::string>());
}

// The account comes first because create_office takes the admin's user id. It gets kPassword, the
// default of signedIn(), so a test needs only adminEmail to act as the admin.
Practice createPractice(const QString& name) {
    Practice p;
    p.adminEmail = uniqueEmail(u"admin"_qs);
    p.adminUserId = createAccount(p.adminEmail, kPassword);
    auto service = serviceClient();
    const Json id = await(service->rpc(u"create_office"_qs,
                                       {{"p_name", name.toStdString()}, {"p_admin_user_id", p.adminUserId.toStdString()}},
                                       {{{"Content-Profile", "stand_in"}}}));
    p.officeId = id.get<qint64>();
    return p;
}

// Returns the e-mail rather than the id, since that is what signedIn() takes.
QString addPracticeUser(qint64 officeId, const QString& role) {
    const QString email = uniqueEmail(role);
    const QString id = createAccount(email, kPassword);
    auto service = serviceClient();
    await(service->rpc(u"add_office_user"_qs,
                       {{"p_office_id", officeId}, {"p_user_id", id.toStdString()}, {"p_role", role.toStdString()}},
                       {{{"Content-Profile", "stand_in"}}}));
    return email;
}

// Each call makes a client with storage of its own, so several users, or one user twice, can be
// signed in side by side.
TestClient signedIn(const QString& email, const QString& password) {
    auto c = anonClient();
    await(c->auth().signInWithPassword(email, password));
    return c;
}

// Signs in as the admin for each call instead of using the service key, so the insert is subject
// to row-level security.
qint64 addTherapist(const Practice& practice, const QString& firstName, const QString& lastName) {
    TestClient admin = signedIn(practice.adminEmail);
    const Json row = await(admin->from(u"therapist"_qs)
                               .insert({{"office_id", practice.officeId},
                                        {"first_name", firstName.toStdString()},
                                        {"last_name", lastName.toStdString()},
                                        {"color", 3}})
                               .select()
                               .single()
                               .rows());
    return row["id"].get<qint64>();
}

// The row is written with the rights of `client`, so the same helper serves an admin's client and
// the service client.
qint64 addPatientRow(BackendClient& client, qint64 officeId, const char* firstName, const char* lastName) {
    return await(client.from(u"patient"_qs)
                     .insert({{"office_id", officeId}, {"first_name", firstName}, {"last_name", lastName}})
                     .select()
                     .single()
                     .rows())["id"]
        .get<qint64>();
}

std::optional<QByteArray> storedObject(const QString& bucket, const QString& path) {
    TestClient service = serviceClient();
    HttpRequest r;
    r.path = u"/storage/v1/object/"_qs + bucket + u'/' + path;
    const HttpResponse res = await(service->send(std::move(r)));
    // Every status other than 200 gives no object, a refusal or server error as much as a missing
    // one.
    if (res.status != 200) return std::nullopt;
    return res.body;
}

Json insertEnciphered(qint64 officeId, const char* table, Json row) {
    // Replaces any office_id the caller put in the row; `row` is a copy, so the caller's own value
    // stays as it was.
    row["office_id"] = officeId;
    const QString name = QString::fromLatin1(table);
    TestClient service = serviceClient();
    return await(service->from(name).insert(FieldCrypto::instance().encryptEntityJson(name, row)).select().single().rows());
}

void updateEnciphered(const char* table, qint64 id, const Json& fields) {
    const QString name = QString::fromLatin1(table);
    TestClient service = serviceClient();
    // Sends just the columns in `fields`; the table name goes along to the encryption, as in
    // insertEnciphered().
    await(service->from(name).update(FieldCrypto::instance().encryptFieldUpdate(name, fields)).eq(u"id"_qs, id).execute());
}

Json readRow(const char* table, qint64 id) {
    TestClient service = serviceClient();
    return await(service->from(QString::fromLatin1(table)).select().eq(u"id"_qs, id).single().rows());
}

QString uploadPracticeLogo(BackendClient& client, qint64 officeId, const QByteArray& png) {
    StorageClient storage(client);
    // Office 7 gets "7/logo.png". The path is fixed per office, so upsert is needed for a second
    // upload to replace the first.
    const QString logoPath = u"%1/logo.png"_qs.arg(officeId);
    await(storage.upload(u"branding"_qs, logoPath, png, {.contentType = u"image/png"_qs, .upsert = true}));
    return storage.publicUrl(u"branding"_qs, logoPath);
}

Json latestMail(const QString& email) {
    // Looks up the lower-cased address, as uniqueEmail() may return capitals from its prefix.
    // Descending ids with a limit of one pick the newest mail.
    auto service = serviceClient();
    return await(service->from(u"outbox_mail"_qs).schema(u"stand_in"_qs).select().eq(u"recipient"_qs, email.toLower().toStdString())
                     .order(u"id"_qs, false).maybeSingle().limit(1).rows());
}

QString openLink(const QString& link) {
    QNetworkAccessManager nam;
    QNetworkRequest req{QUrl(link)};
    // Qt 6 follows redirects by default, and the Location header would then be gone from the final
    // reply. The result is empty when there is no such header or no answer within ten seconds.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(nam.get(req));
    spinUntil([&] { return reply->isFinished(); }, 10000);
    return QString::fromUtf8(reply->rawHeader("Location"));
}

// The trigger is named after the table, so a table can have one InjectedFailure at a time; a
// second fails in CREATE TRIGGER and throws. The condition reads NEW, which PostgreSQL does not
// offer to DELETE triggers, so `when` has to be an insert or update.
InjectedFailure::InjectedFailure(const QString& table, const QString& when, qint64 officeId, std::optional<qint64> rowId)
    : name(u"itest_fail_"_qs + table) {
    StandIn::instance().psql(uR"(CREATE OR REPLACE FUNCTION public.itest_fail() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'injected failure' USING ERRCODE = 'XX001'; END $$;)"_qs);
    const QString row = rowId ? u" AND NEW.id = "_qs + QString::number(*rowId) : QString();
    // For office 7 and row 12 the condition becomes NEW.office_id = 7 AND NEW.id = 12; without a
    // row id %5 is empty and the whole office is refused.
    StandIn::instance().psql(u"CREATE TRIGGER %1 BEFORE %2 ON public.%3 FOR EACH ROW WHEN (NEW.office_id = %4%5) "
                             u"EXECUTE FUNCTION public.itest_fail();"_qs.arg(name, when, table).arg(officeId).arg(row));
}

InjectedFailure::~InjectedFailure() {
    // mid(11) cuts off "itest_fail_", which leaves the table name. The shared function stays for
    // other triggers, so only the trigger is dropped.
    StandIn::instance().psql(u"DROP TRIGGER IF EXISTS %1 ON public.%2;"_qs.arg(name, name.mid(11)));
}

// Speaks HTTP over a bare socket, so a test sees the exact bytes. Entries of `headers` come
// without line ends, and Content-Length is added only for a non-empty body.
QByteArray rawAnswer(const QByteArray& method, const QByteArray& target, const QList<QByteArray>& headers,
                     const QByteArray& body) {
    const QUrl url(StandIn::instance().url());
    QTcpSocket s;
    s.connectToHost(url.host(), quint16(url.port()));
    if (!s.waitForConnected(5000)) return {};
    QByteArray request = method + ' ' + target + " HTTP/1.1\r\nHost: " + url.host().toLatin1() + "\r\nConnection: close\r\n";
    for (const QByteArray& h : headers) request += h + "\r\n";
    if (!body.isEmpty()) request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    s.write(request + "\r\n" + body);
    QByteArray answer;
    QElapsedTimer t;
    t.start();
    // With "Connection: close" the end of the connection marks the end of the answer. After 20
    // seconds whatever has arrived is returned; the last readAll() picks up bytes still buffered
    // when the connection closed.
    while (t.elapsed() < 20000 && s.state() == QAbstractSocket::ConnectedState) {
        s.waitForReadyRead(200);
        answer += s.readAll();
    }
    return answer + s.readAll();
}

QByteArray headOfAnswer(const QByteArray& answer) {
    const qsizetype end = answer.indexOf("\r\n\r\n");
    // The 4 keeps the blank line itself: in "HTTP/1.1 200 OK\r\nA: b\r\n\r\nhi" the match is at
    // 21, so 25 bytes stay and "hi" goes. An answer without a blank line comes back whole.
    return end < 0 ? answer : answer.left(end + 4);
}

}  // namespace halvex::test
