/*
 * Puts one shared card terminal behind four named methods. A handler reads its arguments at once,
 * then gives the worker two closures: the first talks to the terminal, the second turns what it
 * returned into the answer. Only plain values pass between the two, so the answering step never
 * touches the terminal.
 */
#include "card_reader_channel.h"

#include "channel_worker.h"

namespace halvex::host {

namespace {

// What the worker found out about one transmit. The outcome keeps its default status "failed" when
// no command was sent, so the two flags have to be looked at before it.
struct TransmitCall {
    bool connected = false;
    bool badArguments = false;
    CardTransmit outcome;
};

}  // namespace

std::unique_ptr<MethodChannel> cardReaderChannel(std::shared_ptr<CardTerminal> terminal) {
    auto channel = std::make_unique<MethodChannel>(kCardReaderChannel);
    // One worker serves all four handlers, which keeps a connect, its transmits and the disconnect
    // in the order they were called. A worker per method would lose that order.
    auto worker = std::make_shared<ChannelWorker>();

    channel->setMethod(u"listReaders"_qs, [terminal, worker](const MethodCall&, std::shared_ptr<MethodResult> result) {
        worker->run(std::move(result), [terminal] { return terminal->listReaders(); },
                    [](MethodResult& r, const QStringList& readers) { r.success(readers); });
    });

    channel->setMethod(u"connect"_qs, [terminal, worker](const MethodCall& call, std::shared_ptr<MethodResult> result) {
        // A missing reader or one that is not text becomes the empty string, which the terminal
        // takes as the first listed reader.
        const QString reader = args::text(call.arguments, u"reader"_qs).value_or(QString());
        worker->run(std::move(result), [terminal, reader] { return terminal->connect(reader); },
                    [](MethodResult& r, CardConnect outcome) {
                        // An empty reader is an ordinary answer, not an error. An unreachable
                        // service and an empty reader list share one code and differ only in the
                        // message.
                        switch (outcome) {
                        case CardConnect::connected: return r.success(true);
                        case CardConnect::noCard: return r.success(false);
                        case CardConnect::noService: return r.error(u"no_reader"_qs, u"Smartcard-Dienst nicht erreichbar"_qs);
                        case CardConnect::noReaders: return r.error(u"no_reader"_qs, u"Kein Kartenlesegeraet gefunden"_qs);
                        case CardConnect::failed: return r.error(u"connect_failed"_qs, u"Karte nicht ansprechbar"_qs);
                        }
                    });
    });

    channel->setMethod(u"transmit"_qs, [terminal, worker](const MethodCall& call, std::shared_ptr<MethodResult> result) {
        // A missing value, a value of another kind and an empty byte array all end up empty here
        // and are later answered as "bad_arguments".
        const QByteArray apdu = args::bytes(call.arguments, u"apdu"_qs).value_or(QByteArray());
        // Whether a card is connected is decided on the worker, after the calls before this one.
        worker->run(
            std::move(result),
            [terminal, apdu] {
                TransmitCall out;
                out.connected = terminal->connected();
                out.badArguments = apdu.isEmpty();
                if (out.connected && !out.badArguments) out.outcome = terminal->transmit(apdu);
                return out;
            },
            [](MethodResult& r, const TransmitCall& call) {
                // The missing session is reported first: an empty apdu without a card gives
                // "not_connected", not "bad_arguments". The status is checked too, because
                // transmit can itself report a lost connection after connected() said true.
                if (!call.connected || call.outcome.status == CardTransmit::Status::notConnected)
                    return r.error(u"not_connected"_qs, u"Keine Kartensitzung"_qs);
                if (call.badArguments) return r.error(u"bad_arguments"_qs, u"apdu fehlt"_qs);
                if (call.outcome.status != CardTransmit::Status::ok)
                    return r.error(u"transmit_failed"_qs, u"Uebertragung zur Karte gescheitert"_qs);
                r.success(call.outcome.response);
            });
    });

    channel->setMethod(u"disconnect"_qs, [terminal, worker](const MethodCall&, std::shared_ptr<MethodResult> result) {
        // The terminal's disconnect returns nothing, so the true is only a filler for the
        // answering step, which ignores it.
        worker->run(std::move(result), [terminal] { terminal->disconnect(); return true; }, [](MethodResult& r, bool) { r.success(); });
    });
    return channel;
}

}  // namespace halvex::host
