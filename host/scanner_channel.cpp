#include "scanner_channel.h"

#include <QCoreApplication>
#include <QObject>
#include <QThreadPool>

namespace halvex::host {

namespace {

constexpr int kQuitWaitMs = 2000;

// The scanner's one worker thread: a device serves one call at a time, and a scan takes seconds.
QThreadPool& scannerPool() {
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        qAddPostRoutine([] { scannerPool().waitForDone(kQuitWaitMs); });
        return p;
    }();
    return *pool;
}

// Runs `work` on the worker and hands its value to `answer` on the thread of `answers`; the worker keeps
// no reference to the result, so only that thread answers and releases it.
template <typename Work, typename Answer>
void onWorker(const std::shared_ptr<QObject>& answers, std::shared_ptr<MethodResult> result, Work work, Answer answer) {
    scannerPool().start([answers, result = std::move(result), work = std::move(work), answer = std::move(answer)]() mutable {
        auto value = work();
        QMetaObject::invokeMethod(
            answers.get(), [result = std::move(result), value = std::move(value), answer = std::move(answer)] { answer(*result, value); },
            Qt::QueuedConnection);
    });
}

}  // namespace

std::unique_ptr<MethodChannel> scannerChannel(std::shared_ptr<DocumentScanner> scanner) {
    auto channel = std::make_unique<MethodChannel>(kScannerChannel);
    std::shared_ptr<QObject> answers(new QObject, [](QObject* o) { o->deleteLater(); });

    channel->setMethod(u"listDevices"_qs, [scanner, answers](const MethodCall&, std::shared_ptr<MethodResult> result) {
        onWorker(answers, std::move(result), [scanner] { return scanner->listDevices(); },
                 [](MethodResult& r, const std::vector<ScannerDeviceEntry>& devices) {
                     QVariantList list;
                     for (const ScannerDeviceEntry& d : devices) list << QVariantMap{{u"id"_qs, d.id}, {u"name"_qs, d.name}};
                     r.success(list);
                 });
    });

    channel->setMethod(u"scan"_qs, [scanner, answers](const MethodCall& call, std::shared_ptr<MethodResult> result) {
        const QString deviceId = args::text(call.arguments, u"deviceId"_qs).value_or(QString());
        if (deviceId.isEmpty()) return result->error(u"device_not_found"_qs, u"Kein Scanner ausgewaehlt."_qs);
        onWorker(answers, std::move(result), [scanner, deviceId] { return scanner->scan(deviceId); },
                 [](MethodResult& r, const ScanOutcome& outcome) {
                     if (!outcome.error.isEmpty()) return r.error(u"scan_failed"_qs, outcome.error);
                     r.success(outcome.bytes.isEmpty() ? QVariant() : QVariant(outcome.bytes));
                 });
    });
    return channel;
}

}  // namespace halvex::host
