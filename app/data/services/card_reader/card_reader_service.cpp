#include "data/services/card_reader/card_reader_service.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <variant>

namespace halvex {

namespace {

// Health-care application of the card, and the card's root application.
const QByteArray kSelectRoot = QByteArray::fromHex("00A4040C07D2760001448000");
const QByteArray kSelectHca = QByteArray::fromHex("00A4040C06D27600000102");
constexpr int kChunk = 0xE0;  // fits T=0 and T=1 without extended length

quint16 statusWord(const QByteArray& response) {
    if (response.size() < 2) return 0;
    return quint16((quint8(response[response.size() - 2]) << 8) | quint8(response[response.size() - 1]));
}

QByteArray readBinary(quint8 p1, quint8 p2, int length) {
    QByteArray apdu = QByteArray::fromHex("00B0");
    apdu.append(char(p1)).append(char(p2)).append(char(length & 0xFF));
    return apdu;
}

// One READ BINARY; the data without the status word. End-of-file warnings count as success.
QByteArray readChunk(CardChannel& channel, quint8 p1, quint8 p2, int length) {
    const QByteArray response = channel.transmit(readBinary(p1, p2, length));
    const quint16 sw = statusWord(response);
    if (sw != 0x9000 && sw != 0x6282)
        throw CardReaderException(CardReaderError::unreadableData, u"READ BINARY "_qs + QString::number(sw, 16));
    return response.left(response.size() - 2);
}

// `length` bytes of the current file from `offset` on.
QByteArray readRange(CardChannel& channel, int offset, int length) {
    QByteArray out;
    while (out.size() < length) {
        const int at = offset + int(out.size());
        if (at > 0x7FFF) throw CardReaderException(CardReaderError::unreadableData, u"offset out of range"_qs);
        const QByteArray part = readChunk(channel, quint8(at >> 8), quint8(at & 0xFF), std::min(kChunk, length - int(out.size())));
        if (part.isEmpty()) throw CardReaderException(CardReaderError::unreadableData, u"file ends early"_qs);
        out += part;
    }
    return out.left(length);
}

int bigEndian16(const QByteArray& b, int at) { return (quint8(b[at]) << 8) | quint8(b[at + 1]); }

}  // namespace

QString enumName(CardReaderError error) {
    switch (error) {
    case CardReaderError::unsupportedPlatform: return u"unsupportedPlatform"_qs;
    case CardReaderError::noReader: return u"noReader"_qs;
    case CardReaderError::noCard: return u"noCard"_qs;
    case CardReaderError::notAHealthCard: return u"notAHealthCard"_qs;
    case CardReaderError::unreadableData: return u"unreadableData"_qs;
    case CardReaderError::communicationFailed: return u"communicationFailed"_qs;
    }
    return {};
}

CardReaderException::CardReaderException(CardReaderError error, QString detail)
    : m_error(error), m_detail(std::move(detail)), m_what(toString().toStdString()) {}

QString CardReaderException::toString() const {
    return u"CardReaderException("_qs + enumName(m_error) + (m_detail.isEmpty() ? QString() : u": "_qs + m_detail) + u')';
}

InsuredPersonData CardReaderServiceImpl::readWith(CardChannel& channel) {
    const QStringList readers = channel.listReaders();
    if (readers.isEmpty()) throw CardReaderException(CardReaderError::noReader);
    // The first reader that holds a card.
    std::optional<CardReaderException> noCard;
    bool connected = false;
    for (const QString& reader : readers) {
        try {
            channel.connect(reader);
            connected = true;
            break;
        } catch (const CardReaderException& e) {
            if (e.error() != CardReaderError::noCard) throw;
            noCard = e;
        }
    }
    if (!connected) throw noCard.value_or(CardReaderException(CardReaderError::noCard));

    struct Disconnect {
        CardChannel& c;
        ~Disconnect() {
            try {
                c.disconnect();
            } catch (...) {
            }
        }
    } disconnectAtEnd{channel};

    channel.transmit(kSelectRoot);  // some cards answer only below their root; a refusal is fine
    if (statusWord(channel.transmit(kSelectHca)) != 0x9000)
        throw CardReaderException(CardReaderError::notAHealthCard, u"no health-care application"_qs);

    // Personal data (short file 1): two length bytes, then the gzip data.
    const QByteArray pdHead = readChunk(channel, 0x81, 0x00, kChunk);
    if (pdHead.size() < 2) throw CardReaderException(CardReaderError::unreadableData, u"personal data empty"_qs);
    const int pdLength = bigEndian16(pdHead, 0);
    QByteArray pd = pdHead.mid(2, pdLength);
    if (pd.size() < pdLength) pd += readRange(channel, 2 + int(pd.size()), pdLength - int(pd.size()));

    // Insurance data (short file 2): four offset pairs, the first one framing the general data.
    const QByteArray vdHead = readChunk(channel, 0x82, 0x00, 8);
    QByteArray vd;
    if (vdHead.size() >= 4) {
        const int start = bigEndian16(vdHead, 0), end = bigEndian16(vdHead, 2);
        if (end >= start && start >= 8) vd = readRange(channel, start, end - start + 1);
    }

    const std::optional<InsuredPersonData> person = EgkVsdParser::parse(pd, vd);
    if (!person || !person->isUsable()) throw CardReaderException(CardReaderError::unreadableData, u"no insured person"_qs);
    return *person;
}

CardReaderServiceImpl::CardReaderServiceImpl(ChannelFactory factory) : m_factory(std::move(factory)) {
    if (!m_factory) m_factory = [] { return makePlatformCardChannel(); };
}

QCoro::Task<InsuredPersonData> CardReaderServiceImpl::readInsuranceCard() {
    using Outcome = std::variant<InsuredPersonData, CardReaderException, std::string>;
    const ChannelFactory factory = m_factory;
    const Outcome outcome = co_await QtConcurrent::run([factory]() -> Outcome {
        try {
            std::unique_ptr<CardChannel> channel = factory();
            if (!channel) return CardReaderException(CardReaderError::unsupportedPlatform);
            return readWith(*channel);
        } catch (const CardReaderException& e) {
            return e;
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
    });
    if (const auto* person = std::get_if<InsuredPersonData>(&outcome)) co_return *person;
    if (const auto* error = std::get_if<CardReaderException>(&outcome)) throw *error;
    throw std::runtime_error(std::get<std::string>(outcome));
}

}  // namespace halvex
