/*
 * Reaches smart cards through pcsc-lite, keeping one service context and at most one card session
 * with the protocol agreed for it. Listing and connecting both pass through readerNames, which
 * replaces a stale context once; transmit works on the session that connect left and resolves the
 * T=0 follow-up exchanges before it answers. The members have no lock, so calls on one object must
 * not overlap.
 */
#include "platform/linux/pcsc_card_terminal.h"

#include <winscard.h>

#include <type_traits>

namespace halvex::host {

// The header spells these types as plain integers; where they differ, the build stops here rather
// than converting a handle silently.
static_assert(std::is_same_v<SCARDCONTEXT, long> && std::is_same_v<SCARDHANDLE, long> && std::is_same_v<DWORD, unsigned long>);

namespace {

// What pcsc-lite answers for a context of a service that has gone or was restarted.
bool staleContext(LONG rc) {
    return rc == LONG(SCARD_E_NO_SERVICE) || rc == LONG(SCARD_E_INVALID_HANDLE) || rc == LONG(SCARD_E_SERVICE_STOPPED);
}

// Bounds the rounds as well as the bytes: a card answering a bare "61 xx" each time adds no data,
// so the size limit would not end the loop.
constexpr int kMaxGetResponse = 64;

}  // namespace

PcscCardTerminal::~PcscCardTerminal() {
    // The card handle belongs to the context, so it is given up first.
    disconnect();
    dropContext();
}

bool PcscCardTerminal::ensureContext() {
    if (m_context && SCardIsValidContext(m_context) != SCARD_S_SUCCESS) dropContext();
    if (m_context) return true;
    SCARDCONTEXT context = 0;
    if (SCardEstablishContext(SCARD_SCOPE_USER, nullptr, nullptr, &context) != SCARD_S_SUCCESS) return false;
    m_context = context;
    return true;
}

void PcscCardTerminal::dropContext() {
    if (m_context) SCardReleaseContext(m_context);
    m_context = 0;
}

QStringList PcscCardTerminal::readerNames(Listing& listing) {
    // Set before the first return, so both failures to get a context report it.
    listing = Listing::noService;
    if (!ensureContext()) return {};
    char* names = nullptr;
    // The library allocates the list itself and stores its address through the cast pointer;
    // SCardFreeMemory must release it.
    DWORD size = SCARD_AUTOALLOCATE;
    LONG rc = SCardListReaders(m_context, nullptr, reinterpret_cast<char*>(&names), &size);
    if (staleContext(rc)) {
        dropContext();
        if (!ensureContext()) return {};
        // The first call may have overwritten size, so the request to allocate is made again.
        size = SCARD_AUTOALLOCATE;
        rc = SCardListReaders(m_context, nullptr, reinterpret_cast<char*>(&names), &size);
    }
    // Other errors also count as listed, with no names: connect then reports noReaders.
    listing = Listing::listed;
    if (rc != SCARD_S_SUCCESS || !names) return {};
    QStringList out;
    // A multi-string: names ended by NUL, the list by an empty name.
    for (const char* p = names; p < names + size && *p; p += qstrlen(p) + 1) out << QString::fromUtf8(p);
    SCardFreeMemory(m_context, names);
    return out;
}

QStringList PcscCardTerminal::listReaders() {
    Listing listing;
    return readerNames(listing);
}

CardConnect PcscCardTerminal::connect(const QString& reader) {
    if (!ensureContext()) return CardConnect::noService;
    Listing listing;
    const QStringList readers = readerNames(listing);
    if (listing == Listing::noService) return CardConnect::noService;
    if (readers.isEmpty()) return CardConnect::noReaders;
    const QByteArray name = (reader.isEmpty() ? readers.first() : reader).toUtf8();
    disconnect();
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    const LONG rc = SCardConnect(m_context, name.constData(), SCARD_SHARE_SHARED, SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card,
                                 &protocol);
    if (rc == SCARD_S_SUCCESS) {
        m_card = card;
        m_protocol = protocol;
        return CardConnect::connected;
    }
    m_card = 0;
    if (rc == LONG(SCARD_E_NO_SMARTCARD) || rc == LONG(SCARD_W_REMOVED_CARD)) return CardConnect::noCard;
    return CardConnect::failed;
}

bool PcscCardTerminal::transmitOnce(const QByteArray& apdu, QByteArray& response) {
    const SCARD_IO_REQUEST* pci = m_protocol == SCARD_PROTOCOL_T0 ? SCARD_PCI_T0 : SCARD_PCI_T1;
    response = QByteArray(kResponseBuffer, '\0');
    DWORD length = kResponseBuffer;
    const LONG rc = SCardTransmit(m_card, pci, reinterpret_cast<const BYTE*>(apdu.constData()), DWORD(apdu.size()), nullptr,
                                  reinterpret_cast<BYTE*>(response.data()), &length);
    if (rc != SCARD_S_SUCCESS) return false;
    response.truncate(qsizetype(length));
    return true;
}

CardTransmit PcscCardTerminal::transmit(const QByteArray& apdu) {
    if (!m_card) return {CardTransmit::Status::notConnected, {}};
    QByteArray response;
    if (!transmitOnce(apdu, response)) return {};
    // "6C xx": the command again with Le = xx.
    const bool endsWithLe = apdu.size() == 5 || (apdu.size() > 5 && apdu.size() == 6 + quint8(apdu[4]));
    // Le can be replaced only if present: 00B0850000 has 5 bytes and ends with it;
    // 00A4040C06D27600000102 has 11, not 6 + 6 = 12, so its "6C xx" goes to the caller.
    if (response.size() == 2 && quint8(response[0]) == 0x6C && endsWithLe) {
        QByteArray again = apdu.left(apdu.size() - 1);
        again.append(response[1]);
        if (!transmitOnce(again, response)) return {};
    }
    // "61 xx": xx bytes wait for GET RESPONSE, which may announce further ones.
    QByteArray data;
    // For example "61 10" sends 00C0000010; the two status bytes are cut from each piece, and only
    // the last response keeps its own.
    for (int round = 0; response.size() >= 2 && quint8(response[response.size() - 2]) == 0x61; ++round) {
        if (round == kMaxGetResponse) return {};
        data += response.left(response.size() - 2);
        QByteArray get = QByteArray::fromHex("00C00000");
        get.append(response[response.size() - 1]);
        if (!transmitOnce(get, response)) return {};
    }
    data += response;
    if (data.size() > kResponseBuffer) return {};
    return {CardTransmit::Status::ok, data};
}

void PcscCardTerminal::disconnect() {
    // The card is left without a reset; clearing the handle whatever the result makes a second
    // call do nothing.
    if (m_card) SCardDisconnect(m_card, SCARD_LEAVE_CARD);
    m_card = 0;
    m_protocol = 0;
}

}  // namespace halvex::host
