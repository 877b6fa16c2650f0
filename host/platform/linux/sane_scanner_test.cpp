#include "channel_frame.h"
#include "platform/linux/sane_scanner.h"
#include "scanner_channel.h"

#include "data/services/scanner/scanner_service.h"
#include "test_support/test_util.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace halvex::host {
namespace {

using halvex::test::await;

// The real channel over SANE's test backend, configured by files of the test's own (SANE_CONFIG_DIR);
// called the way the application calls it.
class SaneScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previous = qgetenv("SANE_CONFIG_DIR");
        qputenv("SANE_CONFIG_DIR", QFile::encodeName(dir.path()));
        registerNativeChannels(registry);
        configure("");
    }
    void TearDown() override {
        if (previous.isEmpty()) qunsetenv("SANE_CONFIG_DIR");
        else qputenv("SANE_CONFIG_DIR", previous);
    }

    // Two virtual scanners of 51 × 77 mm at 50 dpi (100 × 151 pixels) with these further settings.
    void configure(const QByteArray& settings, const QByteArray& backends = "test\n") {
        write(u"dll.conf"_qs, backends);
        write(u"test.conf"_qs, "number_of_devices 2\nresolution 50\ntl_x 0\ntl_y 0\nbr_x 51\nbr_y 77\n"
                               "enable-test-options true\n" + settings);
    }
    void write(const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    MethodAnswer call(const QString& method, const QVariant& arguments) {
        return await(registry.invokeMethod(kScannerChannel, method, arguments));
    }

    QTemporaryDir dir;
    QByteArray previous;
    ChannelRegistry registry;
    ScannerService client{&registry};
};

TEST_F(SaneScannerTest, ListsWhatSaneFindsInItsOrder) {
    const std::vector<ScannerDevice> expected = {{u"test:0"_qs, u"Noname frontend-tester"_qs},
                                                 {u"test:1"_qs, u"Noname frontend-tester"_qs}};
    EXPECT_EQ(await(client.listDevices()), expected);
    configure("", "# no backend\n");
    EXPECT_TRUE(await(client.listDevices()).empty());
}

TEST_F(SaneScannerTest, APageInEveryModeIsOneJpegOfItsSize) {
    struct Case {
        const char* name;
        QByteArray settings;
        bool grey;
        QRgb topLeft;
        QSize size = QSize(100, 151);
    };
    const std::vector<Case> cases = {
        {"grey", "mode Gray\ndepth 8\ntest-picture \"Solid black\"\n", true, qRgb(0, 0, 0)},
        {"grey, 16 bits", "mode Gray\ndepth 16\ntest-picture \"Solid white\"\n", true, qRgb(255, 255, 255)},
        {"lineart black", "mode Gray\ndepth 1\ntest-picture \"Solid black\"\n", true, qRgb(0, 0, 0)},
        {"lineart white", "mode Gray\ndepth 1\ntest-picture \"Solid white\"\n", true, qRgb(255, 255, 255)},
        {"colour", "mode Color\ndepth 8\ntest-picture \"Color pattern\"\n", false, 0},
        {"colour, one frame per colour", "mode Color\ndepth 8\nthree-pass true\ntest-picture \"Color pattern\"\n", false, 0},
        {"colour, 16 bits", "mode Color\ndepth 16\nthree-pass true\ntest-picture \"Color pattern\"\n", false, 0},
        // The test backend's hand scanner has a width of its own and ends the page after a random length.
        {"length unknown (hand scanner)", "mode Gray\ndepth 8\nhand-scanner true\ntest-picture \"Solid black\"\n", true,
         qRgb(0, 0, 0), QSize()},
    };
    QByteArray colourPage;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.settings);
        const std::optional<QByteArray> bytes = await(client.scan(u"test:0"_qs));
        ASSERT_TRUE(bytes);
        EXPECT_TRUE(bytes->startsWith("\xFF\xD8\xFF")) << "JPEG";
        const QImage page = QImage::fromData(*bytes, "JPEG");
        ASSERT_FALSE(page.isNull());
        if (c.size.isValid()) EXPECT_EQ(page.size(), c.size);
        EXPECT_EQ(page.isGrayscale(), c.grey);
        if (c.grey) {
            EXPECT_LE(qAbs(qGray(page.pixel(0, 0)) - qGray(c.topLeft)), 2);
            EXPECT_LE(qAbs(qGray(page.pixel(page.width() - 1, page.height() - 1)) - qGray(c.topLeft)), 2);
        } else if (QByteArray(c.name).contains("16")) {
            // The test backend's 16-bit pattern has colours of its own.
        } else if (colourPage.isEmpty()) {
            colourPage = *bytes;
        } else {
            // The same page, however SANE delivers its colours.
            EXPECT_EQ(*bytes, colourPage);
        }
    }
}

// The tests below make SANE's test backend fail a read right after the scan started. The backend then
// cancels its reader thread asynchronously, which now and then catches the thread inside the allocator
// and freezes the whole helper process: the answer goes out before SANE is closed, and the next call
// kills a helper that did not end.
TEST_F(SaneScannerTest, FailuresAnswerTheChannelsCodesAndMessages) {
    struct Case {
        const char* name;
        QVariant arguments;
        QByteArray settings;
        QString code;
        QString message;
    };
    const QVariantMap first{{u"deviceId"_qs, u"test:0"_qs}};
    const std::vector<Case> cases = {
        {"no arguments", QVariant(), "", u"device_not_found"_qs, u"Kein Scanner ausgewaehlt."_qs},
        {"empty id", QVariantMap{{u"deviceId"_qs, u""_qs}}, "", u"device_not_found"_qs, u"Kein Scanner ausgewaehlt."_qs},
        {"id as a number", QVariantMap{{u"deviceId"_qs, 7}}, "", u"device_not_found"_qs, u"Kein Scanner ausgewaehlt."_qs},
        {"unknown device", QVariantMap{{u"deviceId"_qs, u"test:9"_qs}}, "", u"scan_failed"_qs,
         u"Scanner konnte nicht geoeffnet werden."_qs},
        {"feeder jammed", first, "read-status-code \"SANE_STATUS_JAMMED\"\n", u"scan_failed"_qs, u"Scan fehlgeschlagen."_qs},
        {"device I/O", first, "read-status-code \"SANE_STATUS_IO_ERROR\"\n", u"scan_failed"_qs, u"Scan fehlgeschlagen."_qs},
        {"no documents", first, "read-status-code \"SANE_STATUS_NO_DOCS\"\n", u"scan_failed"_qs, u"Scan fehlgeschlagen."_qs},
        {"unsupported", first, "read-status-code \"SANE_STATUS_UNSUPPORTED\"\n", u"scan_failed"_qs,
         u"Uebertragung wird vom Scanner nicht unterstuetzt."_qs},
        {"device out of memory", first, "read-status-code \"SANE_STATUS_NO_MEM\"\n", u"scan_failed"_qs,
         u"Speicher fuer den Scan konnte nicht angelegt werden."_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure(c.settings);
        const MethodAnswer a = call(u"scan"_qs, c.arguments);
        EXPECT_EQ(a.kind, MethodAnswer::Kind::Error);
        EXPECT_EQ(a.code, c.code);
        EXPECT_EQ(a.message, c.message);
    }
    // The client hands the host's message on.
    configure("read-status-code \"SANE_STATUS_JAMMED\"\n");
    try {
        await(client.scan(u"test:1"_qs));
        ADD_FAILURE() << "no exception";
    } catch (const ScannerException& e) {
        EXPECT_EQ(e.message, u"Scan fehlgeschlagen."_qs);
    }
}

TEST_F(SaneScannerTest, AScanCancelledAtTheDeviceIsNoPageAndOtherMethodsAreNotImplemented) {
    configure("read-status-code \"SANE_STATUS_CANCELLED\"\n");
    const MethodAnswer a = call(u"scan"_qs, QVariantMap{{u"deviceId"_qs, u"test:0"_qs}});
    EXPECT_EQ(a.kind, MethodAnswer::Kind::Success);
    EXPECT_FALSE(a.value.isValid());
    EXPECT_EQ(await(client.scan(u"test:0"_qs)), std::nullopt);
    EXPECT_EQ(call(u"scanAll"_qs, QVariant()).kind, MethodAnswer::Kind::NotImplemented);
}

// A device that stops delivering: the channel answers once the scan made no progress for the stall
// time, with the scanner's message, cancels the scan at the device and answers the next call at once.
// Closing the channel while a scan waits ends that wait.
TEST_F(SaneScannerTest, AStalledScanIsCancelledAndAnsweredAndTheChannelGoesOn) {
    ChannelRegistry stalling;
    const SaneScanner::Timeouts timeouts{.list = std::chrono::seconds(20), .stall = std::chrono::milliseconds(300),
                                         .grace = std::chrono::milliseconds(3000)};
    stalling.registerChannel(scannerChannel(std::make_shared<SaneScanner>(timeouts)));
    // One byte per read, and each chunk of the backend's reader a second after the one before.
    configure("mode Gray\ndepth 8\nread-limit true\nread-limit-size 1\nread-delay true\nread-delay-duration 1000000\n");
    const MethodAnswer a = await(stalling.invokeMethod(kScannerChannel, u"scan"_qs, QVariantMap{{u"deviceId"_qs, u"test:0"_qs}}));
    EXPECT_EQ(a.kind, MethodAnswer::Kind::Error);
    EXPECT_EQ(a.code, u"scan_failed"_qs);
    EXPECT_EQ(a.message, u"Der Scanner antwortet nicht."_qs);
    // (SANE's library keeps the configuration folder it read first: devices are opened by name here.)
    configure("mode Gray\ndepth 8\n");
    const MethodAnswer next = await(stalling.invokeMethod(kScannerChannel, u"scan"_qs, QVariantMap{{u"deviceId"_qs, u"test:0"_qs}}));
    ASSERT_EQ(next.kind, MethodAnswer::Kind::Success);
    EXPECT_TRUE(next.value.toByteArray().startsWith("\xFF\xD8\xFF"));

    // The program closes while a scan waits: the channel goes at once, without waiting for the device.
    auto closing = std::make_unique<ChannelRegistry>();
    closing->registerChannel(scannerChannel(std::make_shared<SaneScanner>(
        SaneScanner::Timeouts{.stall = std::chrono::hours(1), .grace = std::chrono::milliseconds(3000)})));
    configure("mode Gray\ndepth 8\nread-limit true\nread-limit-size 1\nread-delay true\nread-delay-duration 1000000\n");
    auto pending = closing->invokeMethod(kScannerChannel, u"scan"_qs, QVariantMap{{u"deviceId"_qs, u"test:1"_qs}});
    halvex::test::spinFor(300);
    QElapsedTimer closed;
    closed.start();
    closing.reset();
    EXPECT_LT(closed.elapsed(), 20000) << "the close waited for the device";
    (void)pending;
}

// Helpers that hang (also when told to cancel), die, or answer what no helper answers: each call is a
// failure answered within its timeouts, and no helper is left running.
TEST_F(SaneScannerTest, AHelperThatHangsDiesOrAnswersGarbageIsAFailureAndIsKilled) {
    struct Case {
        const char* name;
        QByteArray script;
        QString scanMessage;
    };
    const std::vector<Case> cases = {
        {"hangs", "trap '' TERM\nexec sleep 600\n", u"Der Scanner antwortet nicht."_qs},
        {"hangs after a progress", "trap '' TERM\nprintf 'p\\0\\0\\0\\0'\nexec sleep 600\n",
         u"Der Scanner antwortet nicht."_qs},
        // Its answer counts; it is killed when it does not end within the grace time.
        {"answers, then hangs while closing", "trap '' TERM\nprintf 'e\\0\\0\\0\\013unsupported'\nexec sleep 600\n",
         u"Uebertragung wird vom Scanner nicht unterstuetzt."_qs},
        {"dies", "kill -KILL $$\n", u"Scan fehlgeschlagen."_qs},
        {"ends without an answer", "printf 'p\\0\\0\\0\\0'\nexit 0\n", u"Scan fehlgeschlagen."_qs},
        {"garbage", "printf 'hello, world'\nexec sleep 600\n", u"Scan fehlgeschlagen."_qs},
        {"a record too long", "printf 'j\\377\\377\\377\\377'\nexec sleep 600\n", u"Scan fehlgeschlagen."_qs},
        {"a progress with a payload", "printf 'p\\0\\0\\0\\1x'\nexec sleep 600\n", u"Scan fehlgeschlagen."_qs},
        {"an answer of the other job", "printf 'l\\0\\0\\0\\0'\nexec sleep 600\n", u"Scan fehlgeschlagen."_qs},
    };
    const SaneScanner::Timeouts timeouts{.list = std::chrono::milliseconds(300), .stall = std::chrono::milliseconds(300),
                                         .grace = std::chrono::milliseconds(300)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(u"helper-%1"_qs.arg(&c - cases.data()));
        write(QDir(dir.path()).relativeFilePath(path), "#!/bin/sh\necho $$ >> \"$0.pid\"\n" + c.script);
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        ChannelRegistry channels;
        channels.registerChannel(scannerChannel(std::make_shared<SaneScanner>(timeouts, path)));
        QElapsedTimer answered;
        answered.start();
        const MethodAnswer a = await(channels.invokeMethod(kScannerChannel, u"scan"_qs, QVariantMap{{u"deviceId"_qs, u"test:0"_qs}}));
        EXPECT_EQ(a.kind, MethodAnswer::Kind::Error);
        EXPECT_EQ(a.code, u"scan_failed"_qs);
        EXPECT_EQ(a.message, c.scanMessage);
        const MethodAnswer list = await(channels.invokeMethod(kScannerChannel, u"listDevices"_qs, QVariant()));
        EXPECT_EQ(list.kind, MethodAnswer::Kind::Success);
        EXPECT_EQ(list.value.toList(), QVariantList());
        EXPECT_LT(answered.elapsed(), 20000) << "a call waited for the helper";

        // Killed and collected: no helper process is left.
        QFile pidFile(path + u".pid"_qs);
        ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
        const QList<QByteArray> pids = pidFile.readAll().trimmed().split('\n');
        EXPECT_EQ(pids.size(), 2);
        for (const QByteArray& pid : pids) {
            const QString proc = u"/proc/"_qs + QString::fromLatin1(pid);
            QElapsedTimer gone;
            gone.start();
            while (QFile::exists(proc) && gone.elapsed() < 20000) halvex::test::spinFor(20);
            EXPECT_FALSE(QFile::exists(proc)) << "helper " << pid.constData() << " still runs";
        }
    }

    // No helper at all.
    ChannelRegistry channels;
    channels.registerChannel(scannerChannel(std::make_shared<SaneScanner>(timeouts, dir.filePath(u"missing"_qs))));
    const MethodAnswer a = await(channels.invokeMethod(kScannerChannel, u"scan"_qs, QVariantMap{{u"deviceId"_qs, u"test:0"_qs}}));
    EXPECT_EQ(a.message, u"SANE ist nicht verfuegbar."_qs);
    EXPECT_EQ(await(channels.invokeMethod(kScannerChannel, u"listDevices"_qs, QVariant())).value.toList(), QVariantList());
}

}  // namespace
}  // namespace halvex::host
