#include "data/services/card_reader/card_reader_service.h"

#include <QXmlStreamReader>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <zlib.h>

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

// The eight characters where ISO-8859-15 differs from Latin-1.
QString fromLatin9(const QByteArray& bytes) {
    QString out = QString::fromLatin1(bytes);
    for (QChar& c : out) {
        switch (c.unicode()) {
        case 0xA4: c = QChar(0x20AC); break;
        case 0xA6: c = QChar(0x0160); break;
        case 0xA8: c = QChar(0x0161); break;
        case 0xB4: c = QChar(0x017D); break;
        case 0xB8: c = QChar(0x017E); break;
        case 0xBC: c = QChar(0x0152); break;
        case 0xBD: c = QChar(0x0153); break;
        case 0xBE: c = QChar(0x0178); break;
        default: break;
        }
    }
    return out;
}

QString decodedXml(const QByteArray& bytes) {
    const QByteArray head = bytes.left(100).toLower();
    if (head.contains("utf-8")) return QString::fromUtf8(bytes);
    return fromLatin9(bytes);
}

// Element texts by local name; `within` holds the local names of the open elements.
template <typename F>
void walkXml(const QByteArray& bytes, F onText) {
    QXmlStreamReader xml(decodedXml(bytes));
    QStringList path;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: path << xml.name().toString(); break;
        case QXmlStreamReader::EndElement:
            if (!path.isEmpty()) path.removeLast();
            break;
        case QXmlStreamReader::Characters:
            if (!xml.isWhitespace() && !path.isEmpty()) onText(path, xml.text().toString().trimmed());
            break;
        default: break;
        }
    }
    if (xml.hasError()) throw CardReaderException(CardReaderError::unreadableData, u"XML: "_qs + xml.errorString());
}

void setOnce(QString& field, const QString& value) {
    if (field.isEmpty()) field = value;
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

QString InsuredPersonData::fullName() const {
    QStringList parts;
    for (const QString& p : {namePrefix, firstName, nameSuffix, lastName})
        if (!p.trimmed().isEmpty()) parts << p.trimmed();
    return parts.join(u' ');
}

std::optional<QByteArray> gunzipBytes(const QByteArray& data) {
    if (data.isEmpty()) return std::nullopt;
    z_stream s{};
    if (inflateInit2(&s, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = uInt(data.size());
    QByteArray out;
    char buffer[4096];
    int rc = Z_OK;
    while (rc == Z_OK) {
        s.next_out = reinterpret_cast<Bytef*>(buffer);
        s.avail_out = sizeof buffer;
        rc = inflate(&s, Z_NO_FLUSH);
        out.append(buffer, qsizetype(sizeof buffer - s.avail_out));
        // The personal data are a few kilobytes; anything far larger is no card file.
        if (out.size() > 1 << 20) rc = Z_DATA_ERROR;
    }
    inflateEnd(&s);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

std::optional<InsuredPersonData> parseInsuredPersonXml(const QByteArray& personal, const QByteArray& insurance) {
    InsuredPersonData d;
    QString birth;
    walkXml(personal, [&](const QStringList& path, const QString& text) {
        const QString& name = path.last();
        const bool streetAddress = path.contains(u"StrassenAdresse"_qs);
        if (name == u"Versicherten_ID") setOnce(d.insuranceNumber, text);
        else if (name == u"Geburtsdatum") setOnce(birth, text);
        else if (name == u"Vorname") setOnce(d.firstName, text);
        else if (name == u"Nachname") setOnce(d.lastName, text);
        else if (name == u"Geschlecht") setOnce(d.sex, text);
        else if (name == u"Vorsatzwort") setOnce(d.namePrefix, text);
        else if (name == u"Namenszusatz") setOnce(d.nameSuffix, text);
        else if (name == u"Titel") setOnce(d.title, text);
        else if (streetAddress && name == u"Postleitzahl") setOnce(d.postalCode, text);
        else if (streetAddress && name == u"Ort") setOnce(d.city, text);
        else if (streetAddress && name == u"Strasse") setOnce(d.street, text);
        else if (streetAddress && name == u"Hausnummer") setOnce(d.houseNumber, text);
    });
    if (!insurance.isEmpty())
        walkXml(insurance, [&](const QStringList& path, const QString& text) {
            if (!path.contains(u"Kostentraeger"_qs) || path.contains(u"AbrechnenderKostentraeger"_qs)) return;
            if (path.last() == u"Name") setOnce(d.insurerName, text);
            else if (path.last() == u"Kostentraegerkennung") setOnce(d.insurerId, text);
        });
    if (d.firstName.isEmpty() && d.lastName.isEmpty()) return std::nullopt;
    const QDate date = QDate::fromString(birth, u"yyyyMMdd"_qs);
    if (date.isValid()) d.birthDate = date;
    return d;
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

    const std::optional<QByteArray> personal = gunzipBytes(pd);
    if (!personal) throw CardReaderException(CardReaderError::unreadableData, u"personal data not gzip"_qs);
    const std::optional<QByteArray> insurance = vd.isEmpty() ? std::optional<QByteArray>(QByteArray()) : gunzipBytes(vd);
    auto person = parseInsuredPersonXml(*personal, insurance.value_or(QByteArray()));
    if (!person) throw CardReaderException(CardReaderError::unreadableData, u"no insured person"_qs);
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
