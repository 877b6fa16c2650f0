#include "platform/linux/local_socket_single_instance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <future>
#include <thread>

namespace halvex::host {
namespace {

std::unique_ptr<QTemporaryDir> privateDir() {
    auto d = std::make_unique<QTemporaryDir>(qEnvironmentVariable("HALVEX_TEST_TMP", QDir::tempPath()) + u"/si-XXXXXX"_qs);
    QDir().mkpath(d->path());
    ::chmod(QFile::encodeName(d->path()).constData(), 0700);
    return d;
}

// The blocking hand-off runs on a thread while this one serves the socket.
bool handOffFromThread(LocalSocketSingleInstance& client, const QString& link) {
    auto result = std::async(std::launch::async, [&] { return client.handOff(link, 2000); });
    QElapsedTimer t;
    t.start();
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return result.get();
}

// A link is answered on the channel's thread and reaches the receivers here as a queued signal.
void waitForALink(const QStringList& received) {
    QElapsedTimer t;
    t.start();
    while (received.isEmpty() && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(SingleInstance, HandsLinksToTheRunningInstance) {
    auto dir = privateDir();
    LocalSocketSingleInstance first(dir->path());
    QStringList received;
    QObject::connect(&first, &SingleInstance::linkReceived, [&](const QString& l) { received << l; });
    ASSERT_TRUE(first.listen());

    LocalSocketSingleInstance second(dir->path());
    EXPECT_FALSE(second.listen());  // one instance listens
    EXPECT_TRUE(handOffFromThread(second, u"de.halvex.praxis://login-callback?code=abc"_qs));
    EXPECT_FALSE(handOffFromThread(second, u"https://example.org/"_qs));  // not an app link: not taken
    waitForALink(received);
    EXPECT_EQ(received, QStringList{u"de.halvex.praxis://login-callback?code=abc"_qs});
}

// The running instance answers while its own thread is blocked (here by the hand-off itself, as a
// slow start of the views would); the link reaches its receivers once that thread runs again.
TEST(SingleInstance, AHandOffIsAnsweredWhileTheRunningInstancesThreadIsBusy) {
    auto dir = privateDir();
    LocalSocketSingleInstance first(dir->path());
    ASSERT_TRUE(first.listen());
    LocalSocketSingleInstance second(dir->path());
    EXPECT_TRUE(second.handOff(u"de.halvex.praxis://login-callback?code=busy"_qs, 2000));

    QStringList received;
    QObject::connect(&first, &SingleInstance::linkReceived, [&](const QString& l) { received << l; });
    waitForALink(received);
    EXPECT_EQ(received, QStringList{u"de.halvex.praxis://login-callback?code=busy"_qs});
}

TEST(SingleInstance, NoInstanceNoHandOffAndStaleSocketsAreReplaced) {
    auto dir = privateDir();
    LocalSocketSingleInstance alone(dir->path());
    EXPECT_FALSE(alone.handOff(u"de.halvex.praxis://login-callback"_qs, 500));
    // A socket file left by an instance that ended without cleaning up.
    QFile stale(dir->path() + u"/de.halvex.praxis.sock"_qs);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_TRUE(alone.listen());
}

TEST(SingleInstance, AFolderTooDeepForASocketAddressStillHandsLinksOverAndKeepsItsOwnInstance) {
    auto base = privateDir();
    std::vector<QString> deep;
    for (const QString& name : {u"a"_qs, u"b"_qs}) {
        deep.push_back(base->path() + u'/' + QString(120, u'x') + u'/' + name);
        QDir().mkpath(deep.back());
        ::chmod(QFile::encodeName(deep.back()).constData(), 0700);
    }
    LocalSocketSingleInstance first(deep[0]);
    QStringList received;
    QObject::connect(&first, &SingleInstance::linkReceived, [&](const QString& l) { received << l; });
    ASSERT_TRUE(first.socketPath().has_value());
    ASSERT_TRUE(first.listen());
    LocalSocketSingleInstance second(deep[0]);
    EXPECT_TRUE(handOffFromThread(second, u"de.halvex.praxis://login-callback?code=abc"_qs));
    waitForALink(received);
    EXPECT_EQ(received, QStringList{u"de.halvex.praxis://login-callback?code=abc"_qs});
    // Another deep folder is another instance.
    LocalSocketSingleInstance other(deep[1]);
    ASSERT_TRUE(other.socketPath().has_value());
    EXPECT_NE(*other.socketPath(), *first.socketPath());
    EXPECT_TRUE(other.listen());
}

TEST(SingleInstance, OnlyPrivateFoldersAreUsed) {
    auto dir = privateDir();
    EXPECT_TRUE(LocalSocketSingleInstance::isPrivateFolder(dir->path()));
    ::chmod(QFile::encodeName(dir->path()).constData(), 0755);
    EXPECT_FALSE(LocalSocketSingleInstance::isPrivateFolder(dir->path()));
    LocalSocketSingleInstance open(dir->path());
    EXPECT_FALSE(open.listen());
    EXPECT_FALSE(open.socketPath().has_value());
    // A link to a private folder is not one.
    auto other = privateDir();
    const QString link = dir->path() + u"-link"_qs;
    QFile::link(other->path(), link);
    EXPECT_FALSE(LocalSocketSingleInstance::isPrivateFolder(link));
    QFile::remove(link);
}

}  // namespace
}  // namespace halvex::host
