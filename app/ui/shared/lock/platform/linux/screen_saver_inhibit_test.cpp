/*
 * Runs the wake lock and its D-Bus platform object against a private dbus-daemon, with a fake
 * screen saver at the other end. The lock talks over the client connection and the fake answers
 * over the service connection, both in this process, so the tests must spin the event loop for a
 * request or an answer to get through. Each test starts its own daemon in SetUp() and offers the
 * fake on the paths it needs before it switches the lock on. What the desktop was asked is then
 * read from the lists the fake keeps.
 */
#include "ui/shared/lock/platform/linux/screen_saver_inhibit.h"

#include "test_support/test_util.h"
#include "ui/shared/lock/screen_wake_lock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// A desktop's screen saver as far as the inhibit goes: hands out cookies and records what it was asked.
// With `holdInhibit` it keeps the answer to Inhibit until `answerHeld` gives it (a cookie, or with
// `refuse` an error).
class FakeScreenSaver : public QDBusVirtualObject {
public:
    QStringList inhibitedBy;
    QList<uint> released;
    uint nextCookie = 4711;
    bool holdInhibit = false;
    bool refuse = false;

    QString introspect(const QString&) const override { return {}; }
    // Returning false marks the message as not handled, and QtDBus then answers the caller with an
    // error. A wrong interface, member or argument count therefore looks to the caller like a
    // refusal.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != u"org.freedesktop.ScreenSaver"_qs) return false;
        const QVariantList args = message.arguments();
        if (message.member() == u"Inhibit"_qs && args.size() == 2) {
            inhibitedBy << args[0].toString() + u": "_qs + args[1].toString();
            if (holdInhibit) {
                // The connection is kept by name, and answerHeld() gets a handle to it again from
                // that name. The request is already recorded in inhibitedBy here, so a test can
                // count it before it is answered.
                m_held.push_back({message, connection.name()});
                return true;
            }
            return connection.send(answer(message));
        }
        if (message.member() == u"UnInhibit"_qs && args.size() == 1) {
            released << args[0].toUInt();
            return connection.send(message.createReply());
        }
        return false;
    }
    int heldCount() const { return int(m_held.size()); }
    void answerHeld() {
        // The list is emptied before the answers go out, so each held request is answered once and
        // heldCount() is 0 again for the next round.
        for (const auto& [message, connection] : std::exchange(m_held, {})) QDBusConnection(connection).send(answer(message));
    }

private:
    QDBusMessage answer(const QDBusMessage& inhibit) {
        // The counter moves on only when a cookie is granted. After one refusal and one grant the
        // granted cookie is still 4711, and the next one would be 4712.
        return refuse ? inhibit.createErrorReply(QDBusError::AccessDenied, u"refused"_qs)
                      : inhibit.createReply(QVariant::fromValue(nextCookie++));
    }
    std::vector<std::pair<QDBusMessage, QString>> m_held;
};

// A session bus of its own (dbus-daemon) with one connection for the screen saver and one for the program.
class ScreenSaverInhibitTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString daemon = QStandardPaths::findExecutable(u"dbus-daemon"_qs);
        ASSERT_FALSE(daemon.isEmpty()) << "dbus-daemon is not installed";
        // With --nofork the daemon stays the process QProcess started, so terminate() in
        // TearDown() reaches it. With --print-address it writes its address to standard output,
        // which is the line read below.
        bus.start(daemon, {u"--session"_qs, u"--print-address"_qs, u"--nofork"_qs});
        ASSERT_TRUE(bus.waitForStarted());
        ASSERT_TRUE(test::spinUntil([this] { return bus.canReadLine(); }));
        address = QString::fromUtf8(bus.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
        // Qt keeps connection names for the whole process, so each test takes a new pair, such as
        // client-2 and service-2 for the second one.
        ++round;
        clientName = u"client-%1"_qs.arg(round);
        serviceName = u"service-%1"_qs.arg(round);
        ASSERT_TRUE(QDBusConnection::connectToBus(address, clientName).isConnected());
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus(clientName);
        QDBusConnection::disconnectFromBus(serviceName);
        bus.terminate();
        bus.waitForFinished();
    }
    void offerScreenSaver(const QString& path, FakeScreenSaver* at = nullptr) {
        // A second call in the same test gets the existing connection of that name back, so one
        // service can offer several paths. The service name is then already registered and only
        // the path is added.
        QDBusConnection service = QDBusConnection::connectToBus(address, serviceName);
        ASSERT_TRUE(service.registerVirtualObject(path, at ? at : &screenSaver));
        if (service.interface()->isServiceRegistered(u"org.freedesktop.ScreenSaver"_qs)) return;
        ASSERT_TRUE(service.registerService(u"org.freedesktop.ScreenSaver"_qs));
    }
    std::unique_ptr<ScreenWakeLock> wakeLock() {
        return std::make_unique<ScreenWakeLock>(std::make_unique<ScreenSaverInhibit>(QDBusConnection(clientName)));
    }

    static inline int round = 0;
    QProcess bus;
    QString address, clientName, serviceName;
    FakeScreenSaver screenSaver;
};

TEST_F(ScreenSaverInhibitTest, SwitchingOnInhibitsAndSwitchingOffReleasesTheCookie) {
    // The first round answers on the preferred path, which is unregistered at the end of the
    // round. In the second round that path gives an error, and inhibit() has to fall back to
    // /ScreenSaver. The failed request never reaches the fake, so inhibitedBy still holds one
    // entry.
    for (const QString& path : {u"/org/freedesktop/ScreenSaver"_qs, u"/ScreenSaver"_qs}) {
        SCOPED_TRACE(path.toStdString());
        screenSaver.inhibitedBy.clear();
        screenSaver.released.clear();
        screenSaver.nextCookie = 4711;
        offerScreenSaver(path);
        auto lock = wakeLock();
        lock->setKeepAwake(true);
        ASSERT_TRUE(test::spinUntil([&] { return lock->inhibited(); }));
        EXPECT_TRUE(lock->available());
        EXPECT_EQ(lock->unavailableText(), QString());
        EXPECT_EQ(screenSaver.inhibitedBy, QStringList{u"halvex: Die Praxis-App hält den Bildschirm wach."_qs});
        lock->setKeepAwake(true);  // already held: no second request
        lock->setKeepAwake(false);
        ASSERT_TRUE(test::spinUntil([&] { return !screenSaver.released.isEmpty(); }));
        EXPECT_EQ(screenSaver.released, QList<uint>{4711});
        EXPECT_EQ(screenSaver.inhibitedBy.size(), 1);
        EXPECT_FALSE(lock->inhibited());
        QDBusConnection(serviceName).unregisterObject(path);
    }
}

TEST_F(ScreenSaverInhibitTest, SwitchingOffBeforeTheAnswerReleasesTheRequestOnceItIsHeld) {
    offerScreenSaver(u"/org/freedesktop/ScreenSaver"_qs);
    auto lock = wakeLock();
    lock->setKeepAwake(true);
    // The first call has sent Inhibit and waits, so this one and the next two only change the
    // switch, because apply() is already running. When the cookie arrives the switch is off, and
    // the same run releases it.
    lock->setKeepAwake(false);
    lock->setKeepAwake(true);
    lock->setKeepAwake(false);
    ASSERT_TRUE(test::spinUntil([&] { return !screenSaver.released.isEmpty(); }));
    test::spinFor(100);
    // Compares the two counts instead of expecting a fixed number: however many requests were
    // made, none may be left without its release.
    EXPECT_EQ(screenSaver.inhibitedBy.size(), screenSaver.released.size());
    EXPECT_FALSE(lock->inhibited());
}

// The wake lock, and with it its platform object, may go before the desktop answers (the window closes).
// Held until the lock is gone, a refusal asks no further path, and a granted cookie is released at once.
TEST_F(ScreenSaverInhibitTest, AnAnswerAfterTheLockIsGoneAsksNothingMoreAndReleasesItsCookie) {
    FakeScreenSaver first;  // the first path; the second (screenSaver) would inhibit
    first.holdInhibit = true;
    offerScreenSaver(u"/org/freedesktop/ScreenSaver"_qs, &first);
    offerScreenSaver(u"/ScreenSaver"_qs);
    // The refusal has to come first, since first.released is not cleared between the rounds. It
    // must be empty after the refusal and hold just 4711 after the grant.
    for (const bool refuse : {true, false}) {
        SCOPED_TRACE(refuse ? "refused" : "granted");
        first.refuse = refuse;
        first.inhibitedBy.clear();
        auto lock = wakeLock();
        lock->setKeepAwake(true);
        // Waits until the request has reached the fake, so the lock is destroyed while inhibit()
        // is suspended and not before the call was made.
        ASSERT_TRUE(test::spinUntil([&] { return first.heldCount() == 1; }));
        lock.reset();
        first.answerHeld();
        if (!refuse) {
            ASSERT_TRUE(test::spinUntil([&] { return !first.released.isEmpty(); }));
            EXPECT_EQ(first.released, QList<uint>{4711});
        }
        test::spinFor(100);  // time for a further request, which must not come
        EXPECT_EQ(first.inhibitedBy.size(), 1);
        EXPECT_TRUE(screenSaver.inhibitedBy.isEmpty());
        EXPECT_EQ(first.released.size(), refuse ? 0 : 1);
    }
}

TEST_F(ScreenSaverInhibitTest, WithoutAScreenSaverTheSwitchIsUnavailable) {
    auto lock = wakeLock();
    EXPECT_TRUE(lock->available());
    lock->setKeepAwake(false);  // off asks nothing
    test::spinFor(50);
    EXPECT_TRUE(lock->available());
    lock->setKeepAwake(true);
    // The private bus has no owner for the service name, so both paths give an error. Only then
    // does available() turn false; before the first request it is true without anything having
    // been asked.
    ASSERT_TRUE(test::spinUntil([&] { return !lock->available(); }));
    EXPECT_FALSE(lock->inhibited());
    EXPECT_EQ(lock->unavailableText(), u"Bildschirm wach halten ist auf diesem System nicht verfügbar."_qs);
    EXPECT_TRUE(lock->keepAwake());  // the switch itself stays as set

    // Without any bus the same.
    auto unconnected = std::make_unique<ScreenWakeLock>(
        std::make_unique<ScreenSaverInhibit>(QDBusConnection(u"no-such-connection"_qs)));
    // A connection looked up under an unknown name is not connected, so inhibit() gives no cookie
    // without sending a call.
    unconnected->setKeepAwake(true);
    ASSERT_TRUE(test::spinUntil([&] { return !unconnected->available(); }));
}

}  // namespace
}  // namespace halvex
