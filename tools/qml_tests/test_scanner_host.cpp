/*
 * Plays the host side of the scanner channel in process, with coroutines that suspend until a test
 * lets them go on. Each way to end a scan stores m_scanAnswer first and emits scanAnswered second,
 * so the woken coroutine reads the new value. The stored answer and the signal are shared, so one
 * emit ends every scan waiting at that moment, and an emit with no scan waiting wakes nothing.
 */
#include "test_scanner_host.h"

#include <qcoro/qcorosignal.h>

namespace halvex::qmltest {

QCoro::Task<MethodAnswer> TestScannerHost::invokeMethod(QString channel, QString method, QVariant arguments) {
    if (channel != kScannerChannel) co_return MethodAnswer::notImplemented();
    if (method == u"listDevices") {
        ++m_listings;
        Q_EMIT changed();
        // Clearing holdListing does not wake a held listing, as the flag is read once. The devices
        // are read after the wait, so a list changed meanwhile is the one returned.
        if (m_holdListing) co_await qCoro(this, &TestScannerHost::listingReleased);
        co_return MethodAnswer::success(m_devices);
    }
    if (method == u"cancelScan") {
        ++m_cancels;
        Q_EMIT changed();
        // The cancelled scan answers later, with nothing, as the host's does.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Queued, so this runs from the event loop after cancelScan has returned its own
                // answer.
                m_scanAnswer = MethodAnswer::success();
                Q_EMIT scanAnswered();
            },
            Qt::QueuedConnection);
        co_return MethodAnswer::success();
    }
    if (method != u"scan") co_return MethodAnswer::notImplemented();
    ++m_scans;
    m_lastDeviceId = arguments.toMap().value(u"deviceId"_qs).toString();
    ++m_scansWaiting;
    Q_EMIT changed();
    co_await qCoro(this, &TestScannerHost::scanAnswered);
    --m_scansWaiting;
    Q_EMIT changed();
    // A copy, so that other scans woken by the same signal still find the answer.
    co_return MethodAnswer(m_scanAnswer);
}

ScannerCaptureModel* TestScannerHost::newModel(QObject* owner) { return new ScannerCaptureModel(m_service.get(), owner); }

void TestScannerHost::releaseListing() { Q_EMIT listingReleased(); }

void TestScannerHost::answerScan(const QVariant& bytes) {
    if (bytes.isNull() || !bytes.isValid()) m_scanAnswer = MethodAnswer::success();
    else m_scanAnswer = MethodAnswer::success(bytes.typeId() == QMetaType::QString ? bytes.toString().toUtf8() : bytes.toByteArray());
    Q_EMIT scanAnswered();
}

void TestScannerHost::failScan(const QString& message) {
    m_scanAnswer = MethodAnswer::error(u"scan_failed"_qs, message);
    Q_EMIT scanAnswered();
}

}  // namespace halvex::qmltest
