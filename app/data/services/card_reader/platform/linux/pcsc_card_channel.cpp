/*
 * Reaches smart cards through the system's PC/SC service. The context is created by the first call
 * that needs it, listing or connecting, and is kept until destruction, while the card handle lives
 * only from a successful connect to the next disconnect. Transmitting needs such a connection and
 * settles the T=0 follow-up commands itself, so callers get the final answer. PC/SC failures that
 * are not simply "no readers" leave as CardReaderException with the return code as text.
 */
#include "data/services/card_reader/card_reader_service.h"

#include <winscard.h>

#include <vector>

namespace halvex {

namespace {

// The cast to 32 bits keeps a negative or wider LONG at eight hex digits, such as 0x8010002e.
QString code(LONG rc) { return u"PC/SC 0x"_qs + QString::number(quint32(rc), 16); }

// The channel over pcsc-lite. Without the PC/SC service or a reader it answers noReader.
class PcscCardChannel : public CardChannel {
public:
    // The card is let go before the context its handle belongs to.
    ~PcscCardChannel() override {
        disconnect();
        if (m_context) SCardReleaseContext(m_context);
    }

    QStringList listReaders() override {
        establish();
        DWORD size = 0;
        // Without a buffer the call only reports the size needed; the second call fills a buffer
        // of that size.
        LONG rc = SCardListReaders(m_context, nullptr, nullptr, &size);
        if (rc == LONG(SCARD_E_NO_READERS_AVAILABLE) || rc == LONG(SCARD_E_NO_SERVICE) || size == 0) return {};
        if (rc != SCARD_S_SUCCESS) throw CardReaderException(CardReaderError::communicationFailed, code(rc));
        std::vector<char> names(size);
        rc = SCardListReaders(m_context, nullptr, names.data(), &size);
        // The last reader can be unplugged between the two calls, so this is checked again.
        if (rc == LONG(SCARD_E_NO_READERS_AVAILABLE)) return {};
        if (rc != SCARD_S_SUCCESS) throw CardReaderException(CardReaderError::communicationFailed, code(rc));
        QStringList out;
        // A multi-string: names separated by NUL, ended by an empty one.
        for (const char* p = names.data(); p < names.data() + size && *p; p += qstrlen(p) + 1) out << QString::fromUtf8(p);
        return out;
    }

    void connect(const QString& reader) override {
        establish();
        // Connecting overwrites m_card, so an open handle has to be closed first or it would be
        // lost. A failed attempt therefore leaves no connection, not the earlier one.
        disconnect();
        const QByteArray name = reader.toUtf8();
        DWORD protocol = 0;
        const LONG rc = SCardConnect(m_context, name.constData(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1,
                                     &m_card, &protocol);
        if (rc == LONG(SCARD_E_NO_SMARTCARD) || rc == LONG(SCARD_W_REMOVED_CARD) || rc == LONG(SCARD_W_UNPOWERED_CARD))
            throw CardReaderException(CardReaderError::noCard, code(rc));
        if (rc == LONG(SCARD_W_UNRESPONSIVE_CARD) || rc == LONG(SCARD_E_PROTO_MISMATCH))
            throw CardReaderException(CardReaderError::notAHealthCard, code(rc));
        if (rc == LONG(SCARD_E_UNKNOWN_READER) || rc == LONG(SCARD_E_READER_UNAVAILABLE))
            throw CardReaderException(CardReaderError::noReader, code(rc));
        if (rc != SCARD_S_SUCCESS) throw CardReaderException(CardReaderError::communicationFailed, code(rc));
        // Set only after success, so that transmit() refuses to work after a failed connect.
        m_connected = true;
        m_protocol = protocol;
    }

    QByteArray transmit(const QByteArray& apdu) override {
        if (!m_connected) throw CardReaderException(CardReaderError::communicationFailed, u"not connected"_qs);
        const SCARD_IO_REQUEST* pci = m_protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
        // The longest short answer: 256 data bytes and two status bytes. The length goes in as the
        // room available and comes back as the bytes received.
        std::vector<BYTE> response(258);
        DWORD length = DWORD(response.size());
        const LONG rc = SCardTransmit(m_card, pci, reinterpret_cast<const BYTE*>(apdu.constData()), DWORD(apdu.size()),
                                      nullptr, response.data(), &length);
        if (rc != SCARD_S_SUCCESS) throw CardReaderException(CardReaderError::communicationFailed, code(rc));
        QByteArray out(reinterpret_cast<const char*>(response.data()), qsizetype(length));
        // T=0: "61 xx" asks for GET RESPONSE, "6C xx" for the same command with Le = xx.
        if (out.size() == 2 && quint8(out[0]) == 0x61) {
            // The second status byte is the number of bytes waiting: "61 10" leads to 00 C0 00 00
            // 10, which fetches 16 bytes.
            QByteArray get = QByteArray::fromHex("00C00000");
            get.append(out[1]);
            return transmit(get);
        }
        if (out.size() == 2 && quint8(out[0]) == 0x6C && apdu.size() >= 5) {
            // The four header bytes stay and the length is replaced: 00 B0 00 00 00 answered with
            // "6C 20" is sent again as 00 B0 00 00 20.
            QByteArray again = apdu.left(4);
            again.append(out[1]);
            return transmit(again);
        }
        return out;
    }

    void disconnect() override {
        if (!m_connected) return;
        // The card is left as it is, without a reset or loss of power.
        SCardDisconnect(m_card, SCARD_LEAVE_CARD);
        m_connected = false;
    }

private:
    void establish() {
        if (m_context) return;
        SCARDCONTEXT context = 0;
        const LONG rc = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context);
        // No PC/SC service running: no reader can be attached.
        if (rc == LONG(SCARD_E_NO_SERVICE) || rc == LONG(SCARD_E_NO_READERS_AVAILABLE))
            throw CardReaderException(CardReaderError::noReader, code(rc));
        if (rc != SCARD_S_SUCCESS) throw CardReaderException(CardReaderError::communicationFailed, code(rc));
        // Stored only on success, so a later call tries again once the service runs.
        m_context = context;
    }

    SCARDCONTEXT m_context = 0;
    SCARDHANDLE m_card = 0;
    DWORD m_protocol = 0;
    bool m_connected = false;
};

}  // namespace

std::unique_ptr<CardChannel> makePlatformCardChannel() { return std::make_unique<PcscCardChannel>(); }

}  // namespace halvex
