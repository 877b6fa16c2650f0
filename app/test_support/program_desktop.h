#pragma once

// The program itself as a process against the stand-in, in a home of its own, and an X display of the
// test's own on which it is driven as a person would drive it.
#include "data/database/database_key.h"
#include "data/services/app_lock/pin_rules.h"
#include "data/services/secure_storage/platform/linux/file_secure_storage.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace halvex::test {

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
    // Further variables for the program (and the helpers it starts).
    QProcessEnvironment extra;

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
        env.insert(extra);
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
    // All the program has written so far.
    const QString& readOutput() {
        output += QString::fromUtf8(process->readAll());
        return output;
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
    // The mouse wheel turned there: button 4 scrolls up, 5 down, one notch per click.
    void wheel(QPoint at, int button, int notches) const {
        run(u"xdotool"_qs, {u"mousemove"_qs, QString::number(at.x()), QString::number(at.y()), u"click"_qs, u"--repeat"_qs,
                            QString::number(notches), u"--delay"_qs, u"50"_qs, QString::number(button)});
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
    // Waits until two pictures taken a quarter of a second apart are the same (transitions have ended);
    // the last one stays for the message.
    bool waitUntilStill(int ms = 10000) {
        QImage before = grab();
        return test::spinUntil([&] {
            QThread::msleep(250);
            m_last = grab();
            const bool still = !m_last.isNull() && m_last == before;
            before = m_last;
            return still;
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
inline QPoint at(int x, int y) { return kWindowOrigin + QPoint(x, y); }
inline bool isTeal(QRgb c) { return qGreen(c) > qRed(c) + 40 && qBlue(c) > qRed(c) + 30; }
inline bool isWhite(QRgb c) { return qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240; }

// A test on an X display of its own, with a home for the program that shows its window there.
class DesktopProgramTest : public ::testing::Test {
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
inline bool showsLoginCard(const QImage& s) { return isWhite(s.pixel(at(540, 296))) && isTeal(s.pixel(at(90, 490))); }
// The shell: no dialog card above the page, and the navigation rail on the left darker than the page.
inline bool showsShell(const QImage& s) {
    return !isWhite(s.pixel(at(640, 150))) && qGreen(s.pixel(at(40, 300))) < qGreen(s.pixel(at(640, 150)));
}
// The rail's destination at that height is the selected one: its pill is lighter than the rail (taken
// between the third destination's label and the fourth's pill, where no pill lies).
inline bool railSelects(const QImage& s, int y) { return qGreen(s.pixel(at(30, y))) > qGreen(s.pixel(at(30, 270))) + 15; }
constexpr int kRailCalendar = 37;
constexpr int kRailPatients = 128;
constexpr int kRailInvoice = 310;  // "Abrechnung", for a person with the back-office tabs
constexpr int kRailLock = 668;     // "Sperren" at the rail's foot
// PINs to unlock with: an administrator's has six digits, everyone else's four.
inline const QString kAdminPin = QStringLiteral("482917");
inline const QString kTherapistPin = QStringLiteral("4821");

// Stores a PIN for a row of `table` ("user_profile", "therapist") in the form the program stores it.
inline void setUnlockPin(const QString& table, qint64 id, const QString& pin) {
    const QString salt = PinUtils::generateSalt();
    StandIn::instance().psql(u"UPDATE public.%1 SET unlock_pin_hash = '%2', unlock_pin_salt = '%3' WHERE id = %4"_qs
                                 .arg(table, PinUtils::hashPin(pin, salt), salt, QString::number(id)));
}
// The profile row of the practice's administrator.
inline qint64 userProfileIdOf(const Practice& practice) {
    return StandIn::instance()
        .psql(u"SELECT id FROM public.user_profile WHERE uuid = '%1'"_qs.arg(practice.adminUserId))
        .trimmed()
        .toLongLong();
}

// The lock screen with two tiles side by side (the account and one therapist): the first tile lies lighter
// than the gap between them. `kSecondLockTile`: the second tile's middle.
constexpr QPoint kSecondLockTile{792, 359};
inline bool showsLockScreenOfTwo(const QImage& s) {
    const QRgb tile = s.pixel(at(474, 336));
    return isTeal(tile) && qGreen(tile) > qGreen(s.pixel(at(640, 336))) + 15;
}
// Locks the device with the rail's "Sperren" (the person using it has a PIN) and waits for the lock
// screen of two tiles.
inline void lockTheDevice(XDisplay& x, const QString& name) {
    x.click(at(40, kRailLock));
    ASSERT_TRUE(x.waitForScreen(showsLockScreenOfTwo, 10000)) << x.keepLast(name + u"-locked"_qs).toStdString();
    ASSERT_TRUE(x.waitUntilStill()) << x.keepLast(name + u"-locked-still"_qs).toStdString();
}
// Unlocks the lock screen as the person of the tile with their PIN. The PIN prompt covers the tiles in
// the person's colour (a blue one here: a therapist of colour 3) and takes the digits from the keyboard.
inline void unlockAs(XDisplay& x, QPoint tile, const QString& pin, const QString& name) {
    x.click(at(tile.x(), tile.y()));
    ASSERT_TRUE(x.waitForScreen([](const QImage& s) {
        const QRgb card = s.pixel(at(640, 336));
        return qBlue(card) > qGreen(card) + 20;
    }, 10000))
        << x.keepLast(name + u"-pin-prompt"_qs).toStdString();
    ASSERT_TRUE(x.waitUntilStill()) << x.keepLast(name + u"-pin-prompt-still"_qs).toStdString();
    x.type(pin);
    ASSERT_TRUE(x.waitForScreen([](const QImage& s) { return !showsLockScreenOfTwo(s) && railSelects(s, kRailCalendar); }, 10000))
        << x.keepLast(name + u"-unlocked"_qs).toStdString();
}

// The save dialog (Qt Quick's file dialog, a white card in the middle of the window): saves under the
// proposed name in the proposed folder with "Speichern" and waits until the dialog has gone.
inline bool showsSaveDialog(const QImage& s) { return isWhite(s.pixel(at(420, 189))); }
inline void saveWithTheProposedName(XDisplay& x, const QString& name) {
    ASSERT_TRUE(x.waitForScreen(showsSaveDialog, 10000)) << x.keepLast(name + u"-save-dialog"_qs).toStdString();
    ASSERT_TRUE(x.waitUntilStill()) << x.keepLast(name + u"-save-dialog-still"_qs).toStdString();
    x.click(at(756, 533));  // "Speichern"
    ASSERT_TRUE(x.waitForScreen([](const QImage& s) { return !showsSaveDialog(s); }, 10000))
        << x.keepLast(name + u"-saved"_qs).toStdString();
}

// The height of the first-run setup's progress bar.
constexpr int kSetupProgressY = 110;

// A practice that already has a therapist: its first sign-in asks for consent but not for the first-run
// setup, which a practice without therapists is led through.
inline Practice practiceWithTherapist(const QString& name) {
    Practice practice = createPractice(name);
    addTherapist(practice, u"Jürgen"_qs, u"Müller"_qs);
    return practice;
}

// Signs in by password on the login screen, agrees on the consent page and waits for the shell; the
// one-time hint of the help button is tapped away. An account without a PIN is not held up by a PIN set-up.
inline void signInToTheShell(XDisplay& x, Program& p, const Practice& practice) {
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

}  // namespace halvex::test
