#include "channel_frame.h"
#include "platform/linux/sane_scanner.h"
#include "scanner_channel.h"

#include "data/services/scanner/scanner_service.h"
#include "test_support/test_util.h"
#include "ui/shared/views/capture/scanner_capture_model.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace halvex::host {
namespace {

using halvex::test::await;
using halvex::test::spinUntil;

// Whether a helper process of this program runs (a child of any of its threads).
bool helperRuns() {
    for (const QString& task : QDir(u"/proc/self/task"_qs).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(u"/proc/self/task/%1/children"_qs.arg(task));
        if (!children.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& pid : children.readAll().split(' ')) {
            if (pid.trimmed().isEmpty()) continue;
            QFile comm(u"/proc/%1/comm"_qs.arg(QString::fromLatin1(pid.trimmed())));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "halvex-sane") return true;
        }
    }
    return false;
}

// A channel call whose answer the test waits for with a limit (a call that never ends fails the test
// instead of holding it).
struct PendingCall {
    std::optional<MethodAnswer> answer;
    QCoro::Task<void> task;
    bool wait(int timeoutMs) {
        return spinUntil([this] { return answer.has_value(); }, timeoutMs);
    }
};
std::unique_ptr<PendingCall> callLater(ChannelRegistry& channels, const QString& method, const QVariant& arguments) {
    auto call = std::make_unique<PendingCall>();
    call->task = [](PendingCall* c, ChannelRegistry* r, QString m, QVariant a) -> QCoro::Task<void> {
        c->answer = co_await r->invokeMethod(kScannerChannel, m, a);
    }(call.get(), &channels, method, arguments);
    return call;
}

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

// A backend that answers every read with no bytes makes no progress: the stall time ends the scan. A
// helper that reports progress forever meets the scan's overall limit.
TEST_F(SaneScannerTest, EmptyReadsStallAndEndlessProgressMeetsTheScanLimit) {
    const QVariantMap scanFirst{{u"deviceId"_qs, u"empty:0"_qs}};
    {
        const QByteArray previousPath = qgetenv("LD_LIBRARY_PATH");
        qputenv("LD_LIBRARY_PATH", HALVEX_TEST_SANE_EMPTY_READS);
        ChannelRegistry channels;
        channels.registerChannel(scannerChannel(std::make_shared<SaneScanner>(SaneScanner::Timeouts{
            .stall = std::chrono::milliseconds(300), .scan = std::chrono::minutes(5), .grace = std::chrono::seconds(3)})));
        QElapsedTimer answered;
        answered.start();
        const auto call = callLater(channels, u"scan"_qs, scanFirst);
        const bool ended = call->wait(30000);
        qputenv("LD_LIBRARY_PATH", previousPath);
        ASSERT_TRUE(ended);
        EXPECT_EQ(call->answer->kind, MethodAnswer::Kind::Error);
        EXPECT_EQ(call->answer->message, u"Der Scanner antwortet nicht."_qs);
        EXPECT_LT(answered.elapsed(), 10000) << "the empty reads counted as progress";
    }

    // Progress every 50 ms for half a minute, deaf to the cancellation.
    const QString path = dir.filePath(u"endless-progress"_qs);
    write(u"endless-progress"_qs, "#!/bin/sh\ntrap '' TERM\ni=0\n"
                                  "while [ $i -lt 600 ]; do printf 'p\\0\\0\\0\\0'; sleep 0.05; i=$((i+1)); done\n");
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const SaneScanner::Timeouts timeouts{.stall = std::chrono::milliseconds(300), .scan = std::chrono::milliseconds(1500),
                                         .grace = std::chrono::milliseconds(300)};
    ChannelRegistry channels;
    channels.registerChannel(scannerChannel(std::make_shared<SaneScanner>(timeouts, path)));
    QElapsedTimer answered;
    answered.start();
    const auto call = callLater(channels, u"scan"_qs, scanFirst);
    ASSERT_TRUE(call->wait(60000));
    EXPECT_EQ(call->answer->kind, MethodAnswer::Kind::Error);
    EXPECT_EQ(call->answer->message, u"Der Scanner antwortet nicht."_qs);
    EXPECT_GE(answered.elapsed(), 1500);
    EXPECT_LT(answered.elapsed(), 10000) << "the scan outlived its limit";
}

// "cancelScan" ends the running scan and the one waiting behind it, each answering null; a later scan
// runs as if nothing happened.
TEST_F(SaneScannerTest, CancelScanEndsTheRunningAndTheWaitingScansOnly) {
    // One byte per read, a second apart: the page would take hours.
    configure("mode Gray\ndepth 8\nread-limit true\nread-limit-size 1\nread-delay true\nread-delay-duration 1000000\n");
    EXPECT_EQ(call(u"cancelScan"_qs, QVariant()).kind, MethodAnswer::Kind::Success) << "nothing to cancel";
    const auto running = callLater(registry, u"scan"_qs, QVariantMap{{u"deviceId"_qs, u"test:0"_qs}});
    const auto waiting = callLater(registry, u"scan"_qs, QVariantMap{{u"deviceId"_qs, u"test:1"_qs}});
    ASSERT_TRUE(spinUntil(helperRuns, 20000));
    QElapsedTimer cancelled;
    cancelled.start();
    const MethodAnswer cancel = call(u"cancelScan"_qs, QVariant());
    EXPECT_EQ(cancel.kind, MethodAnswer::Kind::Success);
    ASSERT_TRUE(running->wait(20000));
    ASSERT_TRUE(waiting->wait(20000));
    EXPECT_LT(cancelled.elapsed(), 10000);
    for (const MethodAnswer& a : {*running->answer, *waiting->answer}) {
        EXPECT_EQ(a.kind, MethodAnswer::Kind::Success);
        EXPECT_FALSE(a.value.isValid());
    }
    // The helper ended the scan at the device and went.
    EXPECT_TRUE(spinUntil([] { return !helperRuns(); }, 20000));

    configure("mode Gray\ndepth 8\n");
    const MethodAnswer next = call(u"scan"_qs, QVariantMap{{u"deviceId"_qs, u"test:0"_qs}});
    ASSERT_EQ(next.kind, MethodAnswer::Kind::Success);
    EXPECT_TRUE(next.value.toByteArray().startsWith("\xFF\xD8\xFF"));
}

// The scanner pane over the real channel: "Abbrechen" during a scan that would take hours ends it, and
// the pane lists the scanners again.
TEST_F(SaneScannerTest, ThePaneCancelsARunningScanAndListsTheScannersAgain) {
    configure("mode Gray\ndepth 8\nread-limit true\nread-limit-size 1\nread-delay true\nread-delay-duration 1000000\n");
    ScannerCaptureModel pane(&client, nullptr);
    int captured = 0;
    QObject::connect(&pane, &ScannerCaptureModel::captured, [&] { ++captured; });
    ASSERT_TRUE(spinUntil([&] { return !pane.loading(); }, 20000));
    ASSERT_EQ(pane.devices().size(), 2);
    pane.select(u"test:1"_qs);
    pane.scan();
    ASSERT_TRUE(pane.scanning());
    ASSERT_TRUE(spinUntil(helperRuns, 20000));
    QElapsedTimer cancelled;
    cancelled.start();
    pane.cancelScan();
    EXPECT_FALSE(pane.scanning());
    EXPECT_TRUE(pane.loading()) << "the pane searches again";
    ASSERT_TRUE(spinUntil([&] { return !pane.loading(); }, 20000));
    EXPECT_LT(cancelled.elapsed(), 10000);
    EXPECT_EQ(pane.devices().size(), 2);
    EXPECT_EQ(pane.selectedDeviceId(), u"test:0"_qs);
    EXPECT_TRUE(pane.errorText().isEmpty());
    EXPECT_EQ(captured, 0);
}

}  // namespace
}  // namespace halvex::host
