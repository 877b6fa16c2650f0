#include "data/services/card_reader/card_reader_service.h"

#include "core/debug_log.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <variant>

namespace halvex {

namespace {

// SELECT of the health-care application DF.HCA by its identifier, no response data wanted.
const QByteArray kSelectHca = QByteArray::fromHex("00A4040C06D27600000102");
constexpr int kPiece = 256;
// READ BINARY addresses 15 bits of offset: a longer file keeps its first 32,768 bytes rather than its
// start once more.
constexpr int kMaxOffset = 0x7FFF;
constexpr quint16 kOk = 0x9000, kEndOfFile = 0x6282;

quint16 statusWord(const QByteArray& response) {
    return quint16((quint8(response[response.size() - 2]) << 8) | quint8(response[response.size() - 1]));
}

// The card's response, at least its status word.
QByteArray transmit(CardChannel& channel, const QByteArray& apdu) {
    QByteArray response = channel.transmit(apdu);
    if (response.size() < 2) throw CardReaderException(CardReaderError::communicationFailed);
    return response;
}

QByteArray readBinary(quint8 p1, quint8 p2) { return QByteArray::fromHex("00B0") + char(p1) + char(p2) + char(0); }

// The whole file by its short identifier, in pieces of 256 bytes; none when the card refuses the file.
std::optional<QByteArray> readFile(CardChannel& channel, int sfi) {
    QByteArray response = transmit(channel, readBinary(quint8(0x80 | sfi), 0));
    quint16 sw = statusWord(response);
    if (sw != kOk && sw != kEndOfFile) {
        debugLog(u"Kartenleser: Datei %1 nicht lesbar (SW 0x%2)."_qs.arg(sfi).arg(QString::number(sw, 16)));
        return std::nullopt;
    }
    QByteArray file = response.left(response.size() - 2);
    qsizetype last = file.size();
    while (sw == kOk && last == kPiece && file.size() <= kMaxOffset) {
        const int offset = int(file.size());
        response = transmit(channel, readBinary(quint8((offset >> 8) & 0x7F), quint8(offset & 0xFF)));
        sw = statusWord(response);
        last = response.size() - 2;
        if ((sw != kOk && sw != kEndOfFile) || last == 0) break;
        file += response.left(last);
    }
    if (file.isEmpty()) return std::nullopt;
    return file;
}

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
    channel.connect(readers.first());  // nothing is open when this fails

    // Once connected, the session ends with a disconnect whatever happens; its own failure is only logged.
    struct Disconnect {
        CardChannel& c;
        ~Disconnect() {
            try {
                c.disconnect();
            } catch (const std::exception& e) {
                debugLog(u"Kartenleser: disconnect fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
            }
        }
    } disconnectAtEnd{channel};

    if (statusWord(transmit(channel, kSelectHca)) != kOk) throw CardReaderException(CardReaderError::notAHealthCard);
    const std::optional<QByteArray> personal = readFile(channel, 1);
    const std::optional<QByteArray> insurance = readFile(channel, 2);
    const std::optional<InsuredPersonData> person = EgkVsdParser::parse(personal, insurance);
    if (!person || !person->isUsable()) throw CardReaderException(CardReaderError::unreadableData);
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
