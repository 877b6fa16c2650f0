// The card-reader channel over the real stack: a pcscd of the test's own (its socket handed over as
// systemd would, its own reader configuration) with vsmartcard's virtual reader and a health card in
// Python that serves files the test builds.
#include "card_reader_channel.h"
#include "channel_frame.h"
#include "platform/linux/pcsc_card_terminal.h"

#include "data/services/card_reader/card_reader_service.h"
#include "test_support/health_card_files.h"
#include "test_support/test_util.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <winscard.h>

#include <gtest/gtest.h>

namespace halvex::host {
namespace {

using halvex::test::await;

// The driver that startPcscd names in the reader configuration; SetUp stops a test early when it
// is not installed.
const QString kDriver = u"/usr/lib/pcsc/drivers/serial/libifdvpcd.so"_qs;
// pcscd appends the reader and slot numbers to the configured FRIENDLYNAME. insertCard serves the
// first slot, so the second one stays empty.
const QString kReader = u"Virtual PCD 00 00"_qs;
const QString kEmptyReader = u"Virtual PCD 00 01"_qs;

// The client library reads PCSCLITE_CSOCK_NAME once, at its first call: one socket path per process.
const QString& socketPath() {
    // Static, so the directory outlives the single tests and each pcscd of this process listens on
    // the same path.
    static QTemporaryDir dir(QDir::tempPath() + u"/halvex-pcsc-XXXXXX"_qs);
    static const QString path = [] {
        const QString p = dir.filePath(u"pcscd.comm"_qs);
        qputenv("PCSCLITE_CSOCK_NAME", QFile::encodeName(p));
        return p;
    }();
    return path;
}

// Two free loopback ports in a row: vpcd serves one slot on each.
quint16 freePortPair() {
    // The system picks the first port and the next one is tried beside it, so 40000 counts only if
    // 40001 can be listened on too. Both sockets close on return, which leaves the ports to vpcd.
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer first, second;
        if (!first.listen(QHostAddress::LocalHost, 0)) continue;
        const quint16 port = first.serverPort();
        if (port < 65535 && second.listen(QHostAddress::LocalHost, port + 1)) return port;
    }
    // Zero tells startPcscd that no pair was found; it asserts on that.
    return 0;
}

// Gives each test its own channel registry, terminal and working directory. A test starts pcscd
// before it inserts a card, because startPcscd chooses the port that insertCard connects to; the
// socket path alone is shared by the whole process.
class PcscTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the first PC/SC call, or the client library would settle on another
        // socket.
        socketPath();
        ASSERT_TRUE(QFile::exists(kDriver)) << "vsmartcard-vpcd is missing: run scripts/install-deps";
        ASSERT_TRUE(work.isValid());
        registry.registerChannel(cardReaderChannel(std::make_shared<PcscCardTerminal>()));
    }
    void TearDown() override {
        // Both steps accept that nothing is running, so a test may end at any point, also after a
        // failed assertion.
        pullCard();
        stopPcscd();
    }

    // pcscd on a listening socket of our own (LISTEN_FDS), with vpcd's two slots or no reader at all.
    void startPcscd(bool withReaders = true) {
        // A new directory for each start: without readers it stays empty, and no configuration of
        // an earlier start is picked up.
        const QString conf = work.filePath(u"readers-%1"_qs.arg(++starts));
        ASSERT_TRUE(QDir().mkpath(conf));
        if (withReaders) {
            port = freePortPair();
            ASSERT_NE(port, 0);
            QFile f(conf + u"/vpcd"_qs);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Both %1 take the port and %2 the driver, since arg() replaces the lowest-numbered
            // marker wherever it occurs.
            f.write(u"FRIENDLYNAME \"Virtual PCD\"\nDEVICENAME /dev/null:%1\nLIBPATH %2\nCHANNELID %1\n"_qs.arg(port).arg(kDriver).toUtf8());
        }
        // The socket file of an earlier start would make bind fail, so it is removed first.
        const QByteArray path = QFile::encodeName(socketPath());
        ::unlink(path.constData());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Strictly less, so that the zeroed address keeps a NUL behind the path.
        ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // Listening begins before pcscd runs: a client that connects early waits in the backlog
        // instead of being refused, so no test has to wait for the service to be ready.
        ASSERT_EQ(::listen(fd, 16), 0);

        pcscd = std::make_unique<QProcess>();
        pcscd->setProgram(u"/usr/sbin/pcscd"_qs);
        pcscd->setArguments({u"--foreground"_qs, u"--config"_qs, conf});
        pcscd->setStandardOutputFile(work.filePath(u"pcscd.log"_qs), QIODevice::Append);
        pcscd->setProcessChannelMode(QProcess::MergedChannels);
        // In the child: the socket as descriptor 3 and the variables that name it as the service's.
        pcscd->setChildProcessModifier([fd] {
            // dup2 gives the copy no close-on-exec flag, but does nothing when the descriptor is 3
            // already; the flag is then cleared by hand. LISTEN_PID has to be the child's own
            // process id, which is known only here.
            if (fd == 3) ::fcntl(3, F_SETFD, 0);
            else ::dup2(fd, 3);
            ::setenv("LISTEN_FDS", "1", 1);
            ::setenv("LISTEN_PID", QByteArray::number(::getpid()).constData(), 1);
        });
        pcscd->start();
        // The result is kept so that the descriptor is closed before the assertion can return.
        // Left open here, the socket would go on taking connections after pcscd ended, and a
        // stopped service would not look stopped.
        const bool started = pcscd->waitForStarted();
        ::close(fd);
        ASSERT_TRUE(started) << "pcscd is missing: run scripts/install-deps";
    }
    void stopPcscd() {
        if (!pcscd) return;
        pcscd->terminate();
        // pcscd gets 30 seconds to end by itself before it is killed; the wait after that collects
        // the process in either case.
        if (!pcscd->waitForFinished(30000)) pcscd->kill();
        pcscd->waitForFinished();
        pcscd.reset();
    }

    // The health card with these files in the first slot; waits until the service sees it.
    void insertCard(const QStringList& options = {}, const QByteArray& pd = halvex::test::personalFile(850, 200),
                    const QByteArray& vd = halvex::test::insuranceFile()) {
        // A short read returns at most 256 bytes, so a larger file forces the reader to fetch it
        // in pieces.
        ASSERT_GT(pd.size(), 256);
        QStringList arguments{QStringLiteral(HALVEX_HOST_TESTDATA) + u"/health_card/health_card.py"_qs, u"--port"_qs,
                              QString::number(port)};
        // Numbers the files as the card serves them: 1 for pd, 2 for vd. An empty one is not
        // passed on, but still uses up its number.
        int n = 0;
        for (const QByteArray& file : {pd, vd}) {
            const QString name = work.filePath(u"ef-%1-%2"_qs.arg(starts).arg(++n));
            QFile f(name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(file);
            if (!file.isEmpty()) arguments << u"--file"_qs << u"%1=%2"_qs.arg(n).arg(name);
        }
        card = std::make_unique<QProcess>();
        card->setProcessChannelMode(QProcess::MergedChannels);
        card->start(u"/usr/bin/python3"_qs, arguments + options);
        ASSERT_TRUE(card->waitForStarted());
        // The script reports "ready" on its output; with the channels merged, an error message of
        // Python arrives here instead and fails the check.
        ASSERT_TRUE(card->waitForReadyRead(30000) && card->readAll().startsWith("ready")) << card->readAll().toStdString();
        // A running script is not yet a card in the reader: the service has to notice it first.
        ASSERT_TRUE(waitForCard(true));
    }
    void pullCard() {
        if (!card) return;
        // Killing the script drops its connection to vpcd, which is how the card leaves the slot.
        card->kill();
        card->waitForFinished();
        card.reset();
    }

    // Until the first slot's card is (or is no longer) there, as the service reports it.
    bool waitForCard(bool present) {
        // A context of the test's own, so that waiting does not touch the one the terminal under
        // test keeps.
        SCARDCONTEXT context = 0;
        if (SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &context) != SCARD_S_SUCCESS) return false;
        const QByteArray name = kReader.toUtf8();
        SCARD_READERSTATE state{};
        state.szReader = name.constData();
        // With the state unknown, the first call returns the current one at once, so a card that
        // is already there is not missed.
        state.dwCurrentState = SCARD_STATE_UNAWARE;
        bool reached = false;
        for (QDeadlineTimer deadline(30000); !reached && !deadline.hasExpired();) {
            // Waits in steps of half a second, so the 30-second deadline is looked at even if
            // nothing changes; a timeout is therefore no error.
            const LONG rc = SCardGetStatusChange(context, 500, &state, 1);
            if (rc != SCARD_S_SUCCESS && rc != LONG(SCARD_E_TIMEOUT)) break;
            // The reported state becomes the known one, and the next call blocks until it changes
            // again.
            state.dwCurrentState = state.dwEventState & ~SCARD_STATE_CHANGED;
            reached = bool(state.dwEventState & SCARD_STATE_PRESENT) == present;
        }
        SCardReleaseContext(context);
        return reached;
    }

    // Whether the test itself gets the card exclusively: no other connection to it is left open.
    static bool cardIsFree() {
        SCARDCONTEXT context = 0;
        if (SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &context) != SCARD_S_SUCCESS) return false;
        SCARDHANDLE handle = 0;
        DWORD protocol = 0;
        const QByteArray name = kReader.toUtf8();
        // Exclusive access is refused while another connection is open. It also fails without a
        // card, so false means an open session only while a card is inserted.
        const LONG rc = SCardConnect(context, name.constData(), SCARD_SHARE_EXCLUSIVE, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &handle,
                                     &protocol);
        // Given back at once, or the next connect of the terminal would be refused.
        if (rc == SCARD_S_SUCCESS) SCardDisconnect(handle, SCARD_LEAVE_CARD);
        SCardReleaseContext(context);
        return rc == SCARD_S_SUCCESS;
    }

    // Goes through the registry as a client of the channel would, so argument checks and error
    // codes are tested along with the terminal.
    MethodAnswer call(const QString& method, const QVariant& arguments = {}) {
        return await(registry.invokeMethod(kCardReaderChannel, method, arguments));
    }
    static QVariantMap apdu(const char* hex) { return {{u"apdu"_qs, QByteArray::fromHex(hex)}}; }

    QTemporaryDir work;
    ChannelRegistry registry;
    std::unique_ptr<QProcess> pcscd, card;
    quint16 port = 0;
    // Counts the starts of pcscd; it keeps the names of configurations and card files apart
    // between them.
    int starts = 0;
};

void expectError(const MethodAnswer& a, const QString& code, const QString& message) {
    EXPECT_EQ(a.kind, MethodAnswer::Kind::Error) << code.toStdString();
    EXPECT_EQ(a.code, code);
    EXPECT_EQ(a.message, message);
}

void expectSuccess(const MethodAnswer& a, const QVariant& value) {
    EXPECT_EQ(a.kind, MethodAnswer::Kind::Success) << a.code.toStdString() << " " << a.message.toStdString();
    EXPECT_EQ(a.value, value);
}

TEST_F(PcscTest, WithoutTheServiceOrAReaderConnectSaysWhichIsMissing) {
    // A missing service is no error for listing: the list is just empty, as it is below with a
    // service but no reader. Only connect tells the two apart.
    EXPECT_EQ(call(u"listReaders"_qs).value, QVariant(QStringList()));
    expectError(call(u"connect"_qs), u"no_reader"_qs, u"Smartcard-Dienst nicht erreichbar"_qs);
    expectError(call(u"transmit"_qs, apdu("00A4040C06D27600000102")), u"not_connected"_qs, u"Keine Kartensitzung"_qs);
    expectSuccess(call(u"disconnect"_qs), QVariant());

    // The same terminal finds the service now, since a failed attempt leaves no context behind.
    startPcscd(false);
    EXPECT_EQ(call(u"listReaders"_qs).value, QVariant(QStringList()));
    expectError(call(u"connect"_qs), u"no_reader"_qs, u"Kein Kartenlesegeraet gefunden"_qs);
}

TEST_F(PcscTest, TheChannelAnswersAsTheReadersAndTheCardDo) {
    startPcscd();
    insertCard();
    expectSuccess(call(u"listReaders"_qs), QStringList{kReader, kEmptyReader});
    // No session yet: that is checked before the arguments.
    expectError(call(u"transmit"_qs), u"not_connected"_qs, u"Keine Kartensitzung"_qs);

    // An empty slot is a successful answer with the value false; a reader name that does not exist
    // is an error.
    expectSuccess(call(u"connect"_qs, QVariantMap{{u"reader"_qs, kEmptyReader}}), false);
    expectError(call(u"transmit"_qs, apdu("00A4040C06D27600000102")), u"not_connected"_qs, u"Keine Kartensitzung"_qs);
    expectError(call(u"connect"_qs, QVariantMap{{u"reader"_qs, u"Gibt es nicht 00 00"_qs}}), u"connect_failed"_qs,
                u"Karte nicht ansprechbar"_qs);

    // A list as the argument, or an empty name: the first reader.
    expectSuccess(call(u"connect"_qs, QVariantList{kEmptyReader}), true);
    // Both calls answer true although the list named the empty reader, which shows that the name
    // in it was not used.
    expectSuccess(call(u"connect"_qs, QVariantMap{{u"reader"_qs, QString()}}), true);
    // No apdu, an empty one, and text in place of bytes.
    const QVariantMap badArguments[] = {{}, {{u"apdu"_qs, QByteArray()}}, {{u"apdu"_qs, u"00A4"_qs}}};
    for (const QVariantMap& arguments : badArguments)
        expectError(call(u"transmit"_qs, arguments), u"bad_arguments"_qs, u"apdu fehlt"_qs);
    expectSuccess(call(u"transmit"_qs, apdu("00A4040C06D27600000102")), QByteArray::fromHex("9000"));
    // P1 85 addresses file 5 by its short identifier, and the card serves only 1 and 2. The
    // channel call still succeeds: a status word of the card is data, not a failure.
    expectSuccess(call(u"transmit"_qs, apdu("00B0850000")), QByteArray::fromHex("6A82"));
    // Method names are case-sensitive.
    EXPECT_EQ(call(u"Transmit"_qs, apdu("00B0810000")).kind, MethodAnswer::Kind::NotImplemented);
    // The second connect ended the first connection: one disconnect leaves the card free.
    EXPECT_FALSE(cardIsFree());
    expectSuccess(call(u"disconnect"_qs), QVariant());
    EXPECT_TRUE(cardIsFree());
    expectSuccess(call(u"connect"_qs), true);

    pullCard();
    ASSERT_TRUE(waitForCard(false));
    // The session is still open on this side, so the error is a failed transfer and not a missing
    // connection.
    expectError(call(u"transmit"_qs, apdu("00B0810000")), u"transmit_failed"_qs, u"Uebertragung zur Karte gescheitert"_qs);
    expectSuccess(call(u"disconnect"_qs), QVariant());
    // Disconnecting twice is allowed.
    expectSuccess(call(u"disconnect"_qs), QVariant());
    expectSuccess(call(u"connect"_qs), false);
}

TEST_F(PcscTest, TheCardIsReadWholeAlsoAfterTheServiceRestarted) {
    CardReaderServiceImpl client(&registry);
    startPcscd();
    struct Case {
        const char* name;
        QStringList options;
    };
    // T=0: each piece through "6C xx" and "61 xx" with GET RESPONSE.
    for (const Case& c : {Case{"answers in one", {}}, Case{"answers as T=0", {u"--t0"_qs}}}) {
        // Names the case in the output of a failure inside the loop.
        SCOPED_TRACE(c.name);
        insertCard(c.options);
        const InsuredPersonData d = await(client.readInsuranceCard());
        // The letters beyond ASCII would come out wrong if the file's encoding were not decoded
        // properly.
        EXPECT_EQ(d.fullName(), u"von Jörg Freiherr Müller-Šimek"_qs);
        EXPECT_EQ(d.zipCode, u"79098"_qs);
        EXPECT_EQ(d.insurerIk, u"108018007"_qs);
        pullCard();
        // Without this wait, the next insertCard could take the card just pulled for its own.
        ASSERT_TRUE(waitForCard(false));
    }

    // The context of the service that went is established anew for the next read.
    stopPcscd();
    // The path of the socket stays the same while the ports are new; the terminal still holds the
    // context of the first pcscd.
    startPcscd();
    insertCard();
    EXPECT_EQ(await(client.readInsuranceCard()).insuranceNumber, u"A123456780"_qs);
    pullCard();
    stopPcscd();
    // This failed connect drops the old context, so the read below starts with none, whereas the
    // read above had to replace a stale one.
    expectError(call(u"connect"_qs), u"no_reader"_qs, u"Smartcard-Dienst nicht erreichbar"_qs);
    startPcscd();
    insertCard();
    EXPECT_EQ(await(client.readInsuranceCard()).insuranceNumber, u"A123456780"_qs);
}

TEST_F(PcscTest, ACardWithoutTheApplicationOrPulledMidReadFailsAsSuch) {
    CardReaderServiceImpl client(&registry);
    startPcscd();
    struct Case {
        const char* name;
        QStringList options;
        CardReaderError error;
        // Compared as well: nullopt means that the exception must carry no message.
        std::optional<QString> message;
    };
    const Case cases[] = {
        {"a bank card", {u"--no-hca"_qs}, CardReaderError::notAHealthCard, std::nullopt},
        // vpcd answers the command that finds its card gone with no bytes at all, so no status word.
        {"pulled after two pieces", {u"--pull-after"_qs, u"3"_qs}, CardReaderError::communicationFailed, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        insertCard(c.options);
        try {
            await(client.readInsuranceCard());
            // Reached only when the read did not throw.
            ADD_FAILURE() << "read";
        } catch (const CardReaderException& e) {
            EXPECT_EQ(e.error(), c.error) << e.what();
            EXPECT_EQ(e.message(), c.message);
        }
        // The answer is "not_connected" rather than a failed transfer: the client closed its
        // session although the read failed.
        expectError(call(u"transmit"_qs, apdu("00B0810000")), u"not_connected"_qs, u"Keine Kartensitzung"_qs);
        pullCard();
        // The slot must be empty before the next case inserts its card.
        ASSERT_TRUE(waitForCard(false));
    }
}

}  // namespace
}  // namespace halvex::host
