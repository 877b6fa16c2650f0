#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace halvex::host {

// How connecting to the card in a reader ended.
enum class CardConnect {
    connected,
    noCard,     // the reader is empty or the card was pulled
    noService,  // the smart-card service cannot be reached
    noReaders,  // the service lists no reader
    failed,     // any other failure
};

struct CardTransmit {
    enum class Status { ok, notConnected, failed };
    Status status = Status::failed;
    QByteArray response;  // with the status word SW1 SW2 at its end
};

// The operating system's smart-card readers with one card connection for the whole process. The channel
// makes the calls one at a time on a worker thread of its own.
class CardTerminal {
public:
    virtual ~CardTerminal() = default;
    // In the service's order; empty when there are none or listing fails.
    virtual QStringList listReaders() = 0;
    // Ends an earlier connection first, then connects to the card in `reader` (empty: the first listed).
    virtual CardConnect connect(const QString& reader) = 0;
    virtual bool connected() const = 0;
    // One command APDU to the connected card.
    virtual CardTransmit transmit(const QByteArray& apdu) = 0;
    // Leaves the card powered; nothing without a connection.
    virtual void disconnect() = 0;
};

}  // namespace halvex::host
