#pragma once

#include "card_terminal.h"
#include "channel_frame.h"

#include <memory>

namespace halvex::host {

inline const QString kCardReaderChannel = QStringLiteral("de.halvex.praxis/card_reader");

// The channel "de.halvex.praxis/card_reader": "listReaders" answers the reader names; "connect" with an
// optional {reader} answers true, false for an empty reader, or the error "no_reader" / "connect_failed";
// "transmit" with {apdu} answers the card's response or "not_connected" / "bad_arguments" /
// "transmit_failed"; "disconnect" answers null. The card calls run one at a time on the channel's own
// worker thread and are answered on the thread that created the channel (the GUI thread).
std::unique_ptr<MethodChannel> cardReaderChannel(std::shared_ptr<CardTerminal> terminal);

}  // namespace halvex::host
