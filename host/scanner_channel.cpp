#include "scanner_channel.h"

#include "channel_worker.h"

#include <algorithm>
#include <vector>

namespace halvex::host {

std::unique_ptr<MethodChannel> scannerChannel(std::shared_ptr<DocumentScanner> scanner) {
    auto channel = std::make_unique<MethodChannel>(kScannerChannel);
    // A scan still waiting when the channel goes (the program closes) ends at once.
    auto worker = std::make_shared<ChannelWorker>([scanner] { scanner->cancel(); });
    // The scans asked and not yet answered, the running one and those waiting behind it (GUI thread only).
    auto pending = std::make_shared<std::vector<std::shared_ptr<ScanCancel>>>();

    channel->setMethod(u"listDevices"_qs, [scanner, worker](const MethodCall&, std::shared_ptr<MethodResult> result) {
        worker->run(std::move(result), [scanner] { return scanner->listDevices(); },
                 [](MethodResult& r, const std::vector<ScannerDeviceEntry>& devices) {
                     QVariantList list;
                     for (const ScannerDeviceEntry& d : devices) list << QVariantMap{{u"id"_qs, d.id}, {u"name"_qs, d.name}};
                     r.success(list);
                 });
    });

    channel->setMethod(u"scan"_qs, [scanner, worker, pending](const MethodCall& call, std::shared_ptr<MethodResult> result) {
        const QString deviceId = args::text(call.arguments, u"deviceId"_qs).value_or(QString());
        if (deviceId.isEmpty()) return result->error(u"device_not_found"_qs, u"Kein Scanner ausgewaehlt."_qs);
        auto cancel = std::make_shared<ScanCancel>();
        pending->push_back(cancel);
        worker->run(std::move(result), [scanner, deviceId, cancel] { return scanner->scan(deviceId, *cancel); },
                 [pending, cancel](MethodResult& r, const ScanOutcome& outcome) {
                     std::erase(*pending, cancel);
                     if (!outcome.error.isEmpty()) return r.error(u"scan_failed"_qs, outcome.error);
                     r.success(outcome.bytes.isEmpty() ? QVariant() : QVariant(outcome.bytes));
                 });
    });

    // Ends the scans asked before it: the running one at the device, the waiting ones before they start;
    // each answers null. Answered at once, beside the worker.
    channel->setMethod(u"cancelScan"_qs, [pending](const MethodCall&, std::shared_ptr<MethodResult> result) {
        for (const std::shared_ptr<ScanCancel>& cancel : *pending) cancel->cancel();
        result->success(QVariant());
    });
    return channel;
}

}  // namespace halvex::host
