// The program itself, started as a process under the offscreen platform against the stand-in.
#include "data/database/database_key.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/secure_storage/platform/linux/file_secure_storage.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/test_util.h"
#include "utils/platform_name.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace halvex {
namespace {

using test::await;
using test::StandIn;

// One user's home for the program: data, configuration and runtime folders of its own.
struct Home {
    std::unique_ptr<QTemporaryDir> dir = test::tempDir();
    QString data() const { return dir->path() + u"/data"_qs; }
    QString support() const { return data() + u"/halvex/praxis"_qs; }
    QString databasePath() const { return support() + u"/databases/app_database.db"_qs; }
    QString runtime() const { return dir->path() + u"/run"_qs; }

    Home() {
        QDir().mkpath(runtime());
        ::chmod(QFile::encodeName(runtime()).constData(), 0700);
        QDir().mkpath(support() + u"/databases"_qs);
    }

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        env.insert(u"HOME"_qs, dir->path());
        env.insert(u"XDG_DATA_HOME"_qs, data());
        env.insert(u"XDG_CONFIG_HOME"_qs, dir->path() + u"/config"_qs);
        env.insert(u"XDG_CACHE_HOME"_qs, dir->path() + u"/cache"_qs);
        env.insert(u"XDG_RUNTIME_DIR"_qs, runtime());
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, u"unix:path=/nonexistent"_qs);  // no keyring: the file storage
        env.insert(u"HALVEX_BACKEND_URL"_qs, StandIn::instance().url());
        env.insert(u"HALVEX_PUBLISHABLE_KEY"_qs, StandIn::instance().publishableKey());
        env.insert(u"HALVEX_CRASH_DSN"_qs, StandIn::instance().crashDsn());
        env.remove(u"QT_LOGGING_RULES"_qs);
        return env;
    }

    // The program's secure storage (its file form), shared with the test.
    std::unique_ptr<FileSecureStorage> storage() const {
        return std::make_unique<FileSecureStorage>(support() + u"/secure_storage.bin"_qs, DatabaseKeyService::key());
    }
};

struct Program {
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QString output;

    void start(const Home& home, const QStringList& args) {
        process->setProcessEnvironment(home.environment());
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(HALVEX_PROGRAM_PATH), args);
        ASSERT_TRUE(process->waitForStarted(10000));
    }
    bool waitFor(const QString& line, int ms = 30000) {
        return test::spinUntil([&] {
            output += QString::fromUtf8(process->readAll());
            return output.contains(line);
        }, ms);
    }
    int finish(int ms = 30000) {
        test::spinUntil([&] { return process->state() == QProcess::NotRunning; }, ms);
        output += QString::fromUtf8(process->readAll());
        if (process->state() != QProcess::NotRunning) return -1;
        return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2;
    }
    ~Program() {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

int runToEnd(const Home& home, QStringList args, QString* output) {
    Program p;
    p.start(home, args);
    const int code = p.finish();
    *output = p.output;
    return code;
}

TEST(ProgramItest, StartsWithTheStoredSessionAndReachesTheRootView) {
    Home home;
    const test::Practice practice = test::createPractice(u"Praxis Start"_qs);
    {
        auto storage = home.storage();
        BackendClient client({StandIn::instance().url(), StandIn::instance().publishableKey()}, *storage);
        await(client.auth().signInWithPassword(practice.adminEmail, test::kPassword));
    }
    QString out;
    EXPECT_EQ(runToEnd(home, {u"--exit-after-start"_qs}, &out), 0) << out.toStdString();
    for (const QString& line : {u"🔐 Gespeicherte Sitzung wiederhergestellt."_qs, u"🔐 Lokale Datenbank wird verschluesselt geoeffnet."_qs,
                                u"✅ Start beendet: root"_qs})
        EXPECT_TRUE(out.contains(line)) << line.toStdString() << "\n" << out.toStdString();
    EXPECT_FALSE(out.contains(u"Versions-Check beim Start fehlgeschlagen"_qs)) << out.toStdString();
    EXPECT_FALSE(database_file::isPlaintext(home.databasePath()));
    EXPECT_TRUE(QFile::exists(home.data() + u"/applications/de.halvex.praxis.desktop"_qs));
    EXPECT_FALSE(out.contains(practice.adminEmail)) << "no personal data in the debug output";

    // Usage tracking records the opening of the program in the background.
    Program running;
    running.start(home, {});
    ASSERT_TRUE(running.waitFor(u"✅ Start beendet: root"_qs)) << running.output.toStdString();
    const auto events = [&](const char* event) {
        test::TestClient backend = test::serviceClient();
        return await(backend->from(u"tracking_event"_qs)
                         .select()
                         .eq(u"office_id"_qs, practice.officeId)
                         .eq(u"event"_qs, event)
                         .rows());
    };
    EXPECT_TRUE(test::spinUntil([&] { return !events("app_opened").empty(); }, 10000)) << running.output.toStdString();
    // The router's first page, the main shell, is recorded as opened.
    Json screens;
    EXPECT_TRUE(test::spinUntil([&] { return !(screens = events("screen_opened")).empty(); }, 10000));
    ASSERT_FALSE(screens.empty());
    EXPECT_EQ(screens[0]["properties"], (Json{{"screen", "MainScaffold"}}));
}

TEST(ProgramItest, ASecondStartHandsItsSignInLinkToTheRunningInstance) {
    Home home;
    const test::Practice practice = test::createPractice(u"Praxis Link"_qs);
    // The running instance's own sign-in flow: the code verifier waits in its storage.
    {
        auto storage = home.storage();
        BackendClient client({StandIn::instance().url(), StandIn::instance().publishableKey()}, *storage);
        await(client.auth().signInWithOtp(practice.adminEmail, AuthClient::kCallbackUrl, false));
    }
    const Json mail = test::latestMail(practice.adminEmail);
    ASSERT_TRUE(mail.is_object());
    const QString link = QString::fromStdString(mail["links"][0].get<std::string>());
    const QString callback = test::openLink(link);
    ASSERT_TRUE(callback.startsWith(u"de.halvex.praxis://login-callback?code="_qs)) << callback.toStdString();

    Program first;
    first.start(home, {});
    ASSERT_TRUE(first.waitFor(u"✅ Start beendet: root"_qs)) << first.output.toStdString();

    QString out;
    EXPECT_EQ(runToEnd(home, {u"de.halvex.praxis://invite?token=1"_qs}, &out), 0);
    EXPECT_FALSE(out.contains(u"Start beendet"_qs)) << "the second start shows no window";
    EXPECT_TRUE(first.waitFor(u"⏭️ App-Link ignoriert (kein Login-Rueckruf)."_qs)) << first.output.toStdString();

    EXPECT_EQ(runToEnd(home, {callback}, &out), 0);
    EXPECT_TRUE(first.waitFor(u"✅ Login-Rueckruf angenommen."_qs)) << first.output.toStdString();
    EXPECT_FALSE(first.output.contains(callback.section(u'=', 1))) << "the code never reaches the debug output";

    // A second sign-in link finds no flow of this instance waiting any more: ignored.
    EXPECT_EQ(runToEnd(home, {u"de.halvex.praxis://login-callback?code=forged"_qs}, &out), 0);
    EXPECT_TRUE(first.waitFor(u"⏭️ Login-Rueckruf ohne eigenen Anmeldevorgang ignoriert."_qs)) << first.output.toStdString();

    // Another shape of arguments starts normally.
    EXPECT_EQ(runToEnd(home, {u"de.halvex.praxis://login-callback"_qs, u"--exit-after-start"_qs}, &out), 0);
    EXPECT_TRUE(out.contains(u"✅ Start beendet: root"_qs)) << out.toStdString();
}

TEST(ProgramItest, AMandatoryUpdateEndsTheStartBeforeTheRegistry) {
    Home home;
    const QString platform = QString::fromLatin1(platformKey());
    StandIn::instance().psql(
        u"INSERT INTO public.app_version (platform, latest_version, min_version, message) "
        "VALUES ('%1', '99.0.0', '99.0.0', 'Bitte aktualisieren') "
        "ON CONFLICT (platform) DO UPDATE SET min_version = excluded.min_version"_qs.arg(platform));
    QString out;
    const int code = runToEnd(home, {u"--exit-after-start"_qs}, &out);
    StandIn::instance().psql(u"DELETE FROM public.app_version WHERE platform = '%1'"_qs.arg(platform));
    EXPECT_EQ(code, 3) << out.toStdString();
    EXPECT_TRUE(out.contains(u"✅ Start beendet: update"_qs)) << out.toStdString();
    EXPECT_FALSE(out.contains(u"Lokale Datenbank"_qs)) << "no service registered";
}

TEST(ProgramItest, ADatabaseNoKeyOpensIsRebuiltEmpty) {
    Home home;
    await(test::openTestDatabase(home.databasePath(), test::testKey('b'))->core()->close());
    const std::size_t before = StandIn::instance().crashEvents().size();
    QString out;
    EXPECT_EQ(runToEnd(home, {u"--exit-after-start"_qs}, &out), 0) << out.toStdString();
    for (const QString& line : {u"❌ initServiceLocator fehlgeschlagen: file is not a database"_qs,
                                u"🧹 Lokale Datenbank zurueckgesetzt — zweiter Startversuch."_qs, u"✅ Start beendet: root"_qs})
        EXPECT_TRUE(out.contains(line)) << line.toStdString() << "\n" << out.toStdString();
    EXPECT_TRUE(database_file::opensWith(home.databasePath(), DatabaseKeyService::key()));
    // The first failure was reported.
    ASSERT_TRUE(test::spinUntil([&] { return StandIn::instance().crashEvents().size() > before; }, 5000));
    const Json event = StandIn::instance().crashEvents().back();
    EXPECT_EQ(event["exception"]["values"][0]["type"], "SqliteError");
}

TEST(ProgramItest, TwoFailedFillsShowTheBootErrorWithTheFirstText) {
    Home home;
    // A folder where the file should be: it neither opens nor can be deleted as a file.
    QDir().mkpath(home.databasePath());
    QFile(home.databasePath() + u"/keep"_qs).open(QIODevice::WriteOnly);
    QString out;
    EXPECT_EQ(runToEnd(home, {u"--exit-after-start"_qs}, &out), 4) << out.toStdString();
    EXPECT_TRUE(out.contains(u"❌ Datenbank-Reset fehlgeschlagen: "_qs)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"✅ Start beendet: bootError"_qs)) << out.toStdString();
}

}  // namespace
}  // namespace halvex
