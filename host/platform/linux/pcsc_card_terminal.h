#pragma once

#include "card_terminal.h"

namespace halvex::host {

// The readers of pcsc-lite's service (pcscd; its socket as PCSCLITE_CSOCK_NAME names it). The service's
// context is established by the first call that needs it and kept; one that the service no longer accepts
// (it was restarted) is established anew once per call.
class PcscCardTerminal : public CardTerminal {
public:
    // A response, together with the pieces fetched for it by GET RESPONSE, holds at most this many bytes.
    static constexpr int kResponseBuffer = 4096;

    ~PcscCardTerminal() override;
    QStringList listReaders() override;
    CardConnect connect(const QString& reader) override;
    bool connected() const override { return m_card != 0; }
    // T=0 answers "61 xx" (xx bytes wait for GET RESPONSE) and "6C xx" (repeat with Le = xx) are followed
    // here, so the caller gets the data with the final status word.
    CardTransmit transmit(const QByteArray& apdu) override;
    void disconnect() override;

private:
    enum class Listing { listed, noService };
    bool ensureContext();
    void dropContext();
    QStringList readerNames(Listing& listing);
    // One SCardTransmit: false when it failed.
    bool transmitOnce(const QByteArray& apdu, QByteArray& response);

    // SCARDCONTEXT, SCARDHANDLE and DWORD of pcsc-lite, whose headers stay out of this one.
    long m_context = 0;
    long m_card = 0;
    unsigned long m_protocol = 0;
};

}  // namespace halvex::host
