// The program itself, started as a process against the stand-in: under the offscreen platform, and on a
// real X display (Xvfb with Mesa) where Qt Quick runs its threaded render loop as on a desktop.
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
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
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

    // The X display to show the window on; empty: the offscreen platform.
    QString display;

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (display.isEmpty()) {
            env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        } else {
            env.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
            env.insert(u"DISPLAY"_qs, display);
            env.remove(u"QSG_RENDER_LOOP"_qs);
            env.remove(u"QT_QUICK_BACKEND"_qs);
        }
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
        // The scene graph names the render loop it chose.
        if (!display.isEmpty()) env.insert(u"QT_LOGGING_RULES"_qs, u"qt.scenegraph.general=true"_qs);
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
        if (process->state() != QProcess::NotRunning) {
            output += u"\n--- still running after %1 ms; its threads:\n"_qs.arg(ms) + threadStacks();
            return -1;
        }
        return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -2;
    }
    // Every thread's stack of the running program (gdb, where installed), to tell where it waits.
    QString threadStacks() const {
        const QString gdb = QStandardPaths::findExecutable(u"gdb"_qs);
        if (gdb.isEmpty()) return u"(gdb not installed)\n"_qs;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(gdb, {u"-p"_qs, QString::number(process->processId()), u"-batch"_qs, u"-nx"_qs, u"-ex"_qs,
                      u"thread apply all bt 30"_qs});
        if (!p.waitForFinished(60000)) p.kill();
        return QString::fromUtf8(p.readAll());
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
    EXPECT_EQ(runToEnd(home, {u"de.halvex.praxis://invite?token=1"_qs}, &out), 0) << out.toStdString();
    EXPECT_FALSE(out.contains(u"Start beendet"_qs)) << "the second start shows no window";
    EXPECT_TRUE(first.waitFor(u"⏭️ App-Link ignoriert (kein Login-Rueckruf)."_qs)) << first.output.toStdString();

    EXPECT_EQ(runToEnd(home, {callback}, &out), 0) << out.toStdString();
    EXPECT_TRUE(first.waitFor(u"✅ Login-Rueckruf angenommen."_qs)) << first.output.toStdString();
    EXPECT_FALSE(first.output.contains(callback.section(u'=', 1))) << "the code never reaches the debug output";

    // A second sign-in link finds no flow of this instance waiting any more: ignored.
    EXPECT_EQ(runToEnd(home, {u"de.halvex.praxis://login-callback?code=forged"_qs}, &out), 0) << out.toStdString();
    EXPECT_TRUE(first.waitFor(u"⏭️ Login-Rueckruf ohne eigenen Anmeldevorgang ignoriert."_qs)) << first.output.toStdString();

    // Another shape of arguments starts normally.
    EXPECT_EQ(runToEnd(home, {u"de.halvex.praxis://login-callback"_qs, u"--exit-after-start"_qs}, &out), 0)
        << out.toStdString();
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

// An X server of the test's own (Xvfb with Mesa's software OpenGL), driven as a person would: xdotool
// moves, clicks and types, ImageMagick's import reads the screen.
class XDisplay {
public:
    XDisplay() {
        // -displayfd: the server takes a free display number and writes it once it accepts clients.
        m_server.start(tool(u"Xvfb"_qs), {u"-displayfd"_qs, u"1"_qs, u"-screen"_qs, u"0"_qs, u"1600x1000x24"_qs,
                                          u"-nolisten"_qs, u"tcp"_qs, u"-noreset"_qs});
        test::spinUntil([&] {
            m_number += QString::fromUtf8(m_server.readAllStandardOutput());
            return m_number.contains(u'\n') || m_server.state() == QProcess::NotRunning;
        }, 15000);
        m_number = m_number.trimmed();
    }
    ~XDisplay() {
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) m_server.kill();
    }
    bool ready() const { return m_server.state() == QProcess::Running && !m_number.isEmpty(); }
    QString name() const { return u":"_qs + m_number; }

    void click(QPoint at) const {
        run(u"xdotool"_qs, {u"mousemove"_qs, QString::number(at.x()), QString::number(at.y()), u"click"_qs, u"1"_qs});
    }
    void type(const QString& text) const { run(u"xdotool"_qs, {u"type"_qs, u"--delay"_qs, u"20"_qs, text}); }
    // One key pressed and released, by its X name ("F4", "Escape").
    void key(const QString& name) const { run(u"xdotool"_qs, {u"key"_qs, name}); }
    QImage grab() const {
        return QImage::fromData(run(u"import"_qs, {u"-window"_qs, u"root"_qs, u"png:-"_qs}), "PNG");
    }
    // Waits until the screen shows what the predicate looks for; the last picture stays for the message.
    bool waitForScreen(const std::function<bool(const QImage&)>& shows, int ms = 15000) {
        return test::spinUntil([&] {
            m_last = grab();
            if (!m_last.isNull() && shows(m_last)) return true;
            QThread::msleep(100);
            return false;
        }, ms);
    }
    // Saves the last picture beside the test's scratch files; returns where.
    QString keepLast(const QString& name) const {
        const QString file = qEnvironmentVariable("HALVEX_TEST_TMP", QDir::tempPath()) + u"/"_qs + name + u".png"_qs;
        m_last.save(file);
        return file;
    }

private:
    static QString tool(const QString& name) { return QStandardPaths::findExecutable(name); }
    QByteArray run(const QString& program, const QStringList& args) const {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DISPLAY"_qs, name());
        p.setProcessEnvironment(env);
        p.start(tool(program), args);
        p.waitForFinished(15000);
        return p.readAllStandardOutput();
    }

    QProcess m_server;
    QString m_number;
    QImage m_last;
};

// The window lies at (10, 10) with 1280 × 720 points; places below are screen points of that layout.
constexpr QPoint kWindowOrigin{10, 10};
QPoint at(int x, int y) { return kWindowOrigin + QPoint(x, y); }
bool isTeal(QRgb c) { return qGreen(c) > qRed(c) + 40 && qBlue(c) > qRed(c) + 30; }
bool isWhite(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; }

class ProgramDesktopItest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(u"Xvfb"_qs).isEmpty() || QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty() ||
            QStandardPaths::findExecutable(u"import"_qs).isEmpty())
            GTEST_FAIL() << "Xvfb, xdotool and import are needed (scripts/install-deps)";
        ASSERT_TRUE(x.ready()) << "Xvfb did not start";
        home.display = x.name();
    }
    XDisplay x;
    Home home;
};

// The login card: white in the middle of the window on the teal background.
bool showsLoginCard(const QImage& s) { return isWhite(s.pixel(at(540, 296))) && isTeal(s.pixel(at(90, 490))); }
// The shell: no dialog card above the page, and the navigation rail on the left darker than the page.
bool showsShell(const QImage& s) {
    return !isWhite(s.pixel(at(640, 150))) && qGreen(s.pixel(at(40, 300))) < qGreen(s.pixel(at(640, 150)));
}
// The rail's destination at that height is the selected one: its pill is lighter than the rail.
bool railSelects(const QImage& s, int y) { return qGreen(s.pixel(at(30, y))) > qGreen(s.pixel(at(30, 300))) + 15; }
constexpr int kRailCalendar = 37;
constexpr int kRailPatients = 128;
// The height of the first-run setup's progress bar.
constexpr int kSetupProgressY = 110;

TEST_F(ProgramDesktopItest, StartsWithoutSessionOnTheLoginScreenUnderTheThreadedRenderLoop) {
    QString out;
    EXPECT_EQ(runToEnd(home, {u"--exit-after-start"_qs}, &out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(u"threaded render loop"_qs)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"🔒 Keine gespeicherte Sitzung."_qs)) << out.toStdString();
    EXPECT_TRUE(out.contains(u"✅ Start beendet: root"_qs)) << out.toStdString();
}

// A practice that already has a therapist: its first sign-in asks for consent but not for the first-run
// setup, which a practice without therapists is led through.
test::Practice practiceWithTherapist(const QString& name) {
    test::Practice practice = test::createPractice(name);
    test::addTherapist(practice, u"Jürgen"_qs, u"Müller"_qs);
    return practice;
}

// Signs in by password on the login screen, agrees on the consent page and waits for the shell; the
// one-time hint of the help button is tapped away. An account without a PIN is not held up by a PIN set-up.
void signInToTheShell(XDisplay& x, Program& p, const test::Practice& practice) {
    ASSERT_TRUE(p.waitFor(u"✅ Start beendet: root"_qs)) << p.output.toStdString();
    ASSERT_TRUE(x.waitForScreen(showsLoginCard)) << x.keepLast(u"desktop-login"_qs).toStdString();

    // "Passwort anmelden / registrieren": the taller password card reaches higher up.
    x.click(at(635, 539));
    ASSERT_TRUE(x.waitForScreen([](const QImage& s) { return isWhite(s.pixel(at(640, 80))); }))
        << x.keepLast(u"desktop-password-form"_qs).toStdString();
    x.click(at(640, 272));
    x.type(practice.adminEmail);
    x.click(at(610, 344));
    x.type(test::kPassword);
    x.click(at(541, 458));  // "Einloggen"
    ASSERT_TRUE(p.waitFor(u"✅ Initial load completed in "_qs)) << p.output.toStdString();
    // The practice is stamped as set up once its therapist has reached the first-run check; until then
    // the stream's list from before the load can still ask for the setup.
    ASSERT_TRUE(p.waitFor(u"✅ Updated onboarding_completed_at="_qs)) << p.output.toStdString();

    // The consent page covers the window in teal beside its card, the shell not yet shown; "Zustimmen" is
    // the white button centred below the card.
    ASSERT_TRUE(x.waitForScreen([](const QImage& s) {
        return isTeal(s.pixel(at(100, 376))) && isTeal(s.pixel(at(640, 30))) && isTeal(s.pixel(at(640, 628))) &&
               isWhite(s.pixel(at(566, 672)));
    }))
        << x.keepLast(u"desktop-consent"_qs).toStdString();
    x.click(at(640, 672));
    ASSERT_TRUE(x.waitForScreen(showsShell)) << x.keepLast(u"desktop-shell"_qs).toStdString();
    // "Verstanden" on the help button's hint, which dims the window while it shows.
    test::spinFor(1500);
    x.click(at(293, 658));
    ASSERT_TRUE(x.waitForScreen([](const QImage& s) { return showsShell(s) && railSelects(s, kRailCalendar); }))
        << x.keepLast(u"desktop-shell-calendar"_qs).toStdString();
}

TEST_F(ProgramDesktopItest, ASignInByPasswordLeadsThroughConsentToTheShellAndTheCloseButtonEndsIt) {
    const test::Practice practice = practiceWithTherapist(u"Praxis Desktop"_qs);
    Program p;
    p.start(home, {});
    signInToTheShell(x, p, practice);
    if (HasFatalFailure()) return;

    // The caption bar's close button, in the window's top-right corner, ends the program normally.
    x.click(at(1256, 14));
    EXPECT_EQ(p.finish(15000), 0) << p.output.toStdString();
    EXPECT_FALSE(p.output.contains(u"Segmentation"_qs));
}

// The first click on the rail after "Verstanden" on a one-time hint opens the destination clicked.
TEST_F(ProgramDesktopItest, TheFirstRailClickAfterAHintWasUnderstoodOpensItsDestination) {
    const test::Practice practice = practiceWithTherapist(u"Praxis Hinweis"_qs);
    Program p;
    p.start(home, {});
    signInToTheShell(x, p, practice);
    if (HasFatalFailure()) return;
    x.click(at(40, kRailPatients));
    EXPECT_TRUE(x.waitForScreen([](const QImage& s) { return railSelects(s, kRailPatients); }, 5000))
        << x.keepLast(u"desktop-rail-after-hint"_qs).toStdString();
}

// The first-run setup's welcome: teal around its card, the progress bar across the top and the wide
// "Einrichtung starten" below the card (the consent page alone has neither).
bool showsSetupWelcome(const QImage& s) {
    return isTeal(s.pixel(at(640, 30))) && isTeal(s.pixel(at(100, 376))) && isWhite(s.pixel(at(540, 672))) &&
           isWhite(s.pixel(at(740, 672))) && qRed(s.pixel(at(640, kSetupProgressY))) > qRed(s.pixel(at(640, 80))) + 25;
}

// The practice behind the stored session deleted and made anew for its admin between two starts: the
// next start empties the cache, loads the new practice and leads it through its first-run setup instead
// of showing the old practice's calendar.
TEST_F(ProgramDesktopItest, AStartAfterThePracticeWasMadeAnewLeadsTheNewPracticeThroughItsSetup) {
    const test::Practice practice = practiceWithTherapist(u"Praxis Vorher"_qs);
    {
        Program p;
        p.start(home, {});
        signInToTheShell(x, p, practice);
        if (HasFatalFailure()) return;
        x.click(at(1256, 14));
        ASSERT_EQ(p.finish(15000), 0) << p.output.toStdString();
    }
    StandIn::instance().psql(u"DELETE FROM public.office WHERE id = %1"_qs.arg(practice.officeId));
    const QString made =
        StandIn::instance().psql(u"SELECT stand_in.create_office('Praxis Neu', '%1')"_qs.arg(practice.adminUserId)).trimmed();

    Program p;
    p.start(home, {});
    EXPECT_TRUE(p.waitFor(u"🧹 Andere Praxis als zuletzt ("_qs + QString::number(practice.officeId) + u" → "_qs + made +
                          u") — lokalen Cache leeren."_qs))
        << p.output.toStdString();
    ASSERT_TRUE(p.waitFor(u"✅ Initial load completed in "_qs)) << p.output.toStdString();
    EXPECT_TRUE(x.waitForScreen(showsSetupWelcome)) << x.keepLast(u"desktop-setup-after-new-practice"_qs).toStdString();
    EXPECT_FALSE(p.output.contains(u"Segmentation"_qs));
}

// F5 opens the patients and F4 the calendar, typed into the window as a person types them: on any
// destination, also after a click into the page.
TEST_F(ProgramDesktopItest, F4AndF5TypedIntoTheWindowOpenTheCalendarAndThePatients) {
    const test::Practice practice = practiceWithTherapist(u"Praxis Tasten"_qs);
    Program p;
    p.start(home, {});
    signInToTheShell(x, p, practice);
    if (HasFatalFailure()) return;

    const auto shows = [](int rail) {
        return [rail](const QImage& s) {
            return railSelects(s, rail) && !railSelects(s, rail == kRailCalendar ? kRailPatients : kRailCalendar);
        };
    };
    x.key(u"F5"_qs);
    ASSERT_TRUE(x.waitForScreen(shows(kRailPatients), 5000)) << x.keepLast(u"desktop-f5"_qs).toStdString();
    x.click(at(690, 490));  // into the page
    x.key(u"F4"_qs);
    ASSERT_TRUE(x.waitForScreen(shows(kRailCalendar), 5000)) << x.keepLast(u"desktop-f4"_qs).toStdString();
    x.click(at(40, 218));  // the rail's "Therapeuten"
    ASSERT_TRUE(x.waitForScreen([](const QImage& s) { return railSelects(s, 218); }, 5000))
        << x.keepLast(u"desktop-therapists"_qs).toStdString();
    x.key(u"F5"_qs);
    ASSERT_TRUE(x.waitForScreen(shows(kRailPatients), 5000)) << x.keepLast(u"desktop-f5-again"_qs).toStdString();

    // A dialog that took the focus and went away: the help chat, opened from the rail and closed with Escape.
    const QImage before = x.grab();
    x.click(at(48, 589));
    // The dialog's scrim dims the rail while it is open.
    const int railGreen = qGreen(before.pixel(at(40, 300)));
    ASSERT_TRUE(x.waitForScreen([&](const QImage& s) { return qGreen(s.pixel(at(40, 300))) + 20 < railGreen; }, 5000))
        << x.keepLast(u"desktop-help-chat"_qs).toStdString();
    test::spinFor(500);
    x.key(u"Escape"_qs);
    ASSERT_TRUE(x.waitForScreen([&](const QImage& s) { return std::abs(qGreen(s.pixel(at(40, 300))) - railGreen) <= 3; }, 5000))
        << x.keepLast(u"desktop-help-chat-closed"_qs).toStdString();
    x.key(u"F4"_qs);
    ASSERT_TRUE(x.waitForScreen(shows(kRailCalendar), 5000)) << x.keepLast(u"desktop-f4-after-dialog"_qs).toStdString();
    EXPECT_FALSE(p.output.contains(u"Segmentation"_qs));
}

}  // namespace
}  // namespace halvex
