/*
 * Reads the insured person's data from a health card through the host's card reader channel.
 * readInsuranceCard is the way in: it takes the first reader listed, connects, has
 * readSelectedCard select the application and fetch two files, and disconnects. All host requests
 * pass through call, and card commands through transmit, which guarantees the two status bytes
 * that statusWord and payload rely on. Failures with a text for the user travel as
 * CardReaderException; a missing channel or an unimplemented method is a std::runtime_error
 * instead.
 */
#include "data/services/card_reader/card_reader_service.h"

#include "core/debug_log.h"
#include "core/host_messenger.h"

#include <stdexcept>

namespace halvex {

namespace {

// SELECT of the health-care application DF.HCA by its identifier, no response data wanted.
const QByteArray kSelectHca = QByteArray::fromHex("00A4040C06D27600000102");
// The most one short READ BINARY returns; a shorter answer therefore means that the file has
// ended.
constexpr int kPiece = 256;
constexpr qsizetype kMaxFile = 65536;
// READ BINARY carries 15 bits of offset: a longer file keeps what was read rather than its start again.
constexpr int kMaxOffset = 0x7FFF;
// Status words of ISO 7816-4: success, and the warning that the file ended before the requested
// length. Data may come with either.
constexpr int kOk = 0x9000, kEndOfFile = 0x6282;

// Every platform this program is built for reads cards through its host.
constexpr bool platformReadsCards() {
#if defined(Q_OS_LINUX) || defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    return true;
#else
    return false;
#endif
}

// The last two bytes, high byte first: 90 00 gives 0x9000. The casts matter where char is signed,
// as 0x90 would otherwise turn negative. The response must hold at least two bytes.
int statusWord(const QByteArray& response) { return (quint8(response[response.size() - 2]) << 8) | quint8(response[response.size() - 1]); }
QByteArray payload(const QByteArray& response) { return response.left(response.size() - 2); }

// The closing zero byte is the expected length, which in a short command stands for 256 bytes.
QByteArray readBinary(int p1, int p2) {
    QByteArray apdu = QByteArray::fromHex("00B0");
    apdu.append(char(p1)).append(char(p2)).append('\0');
    return apdu;
}

// Any code other than these two counts as a broken connection.
CardReaderError errorForHostCode(const QString& code) {
    if (code == u"no_reader") return CardReaderError::noReader;
    if (code == u"no_card") return CardReaderError::noCard;
    return CardReaderError::communicationFailed;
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

QString userText(CardReaderError error) {
    switch (error) {
    case CardReaderError::unsupportedPlatform: return u"Das Kartenlesen gibt es nur in der Windows- und der Mac-App."_qs;
    case CardReaderError::noReader:
        return u"Es ist kein Kartenlesegerät angeschlossen. Bitte Gerät einstecken und erneut versuchen."_qs;
    case CardReaderError::noCard: return u"Es steckt keine Karte im Lesegerät."_qs;
    case CardReaderError::notAHealthCard:
        return u"Diese Karte ist keine Gesundheitskarte. Für Berufsgenossenschaften gibt es keine Karte — dort die Daten bitte von Hand erfassen."_qs;
    case CardReaderError::unreadableData:
        return u"Die Karte konnte gelesen werden, enthielt aber keine verwertbaren Versichertendaten."_qs;
    case CardReaderError::communicationFailed:
        return u"Die Verbindung zum Lesegerät ist abgebrochen. Bitte Karte neu einstecken und erneut versuchen."_qs;
    }
    return kCardReadFailedText;
}

// m_what is built by toString(), which reads the other two members, so they must be declared
// before it in the class.
CardReaderException::CardReaderException(CardReaderError error, std::optional<QString> message)
    : m_error(error), m_message(std::move(message)), m_what(toString().toStdString()) {}

QString CardReaderException::toString() const {
    return u"CardReaderException("_qs + enumName(m_error) + u": "_qs + m_message.value_or(u"null"_qs) + u')';
}

// Only an error reported by the host becomes a CardReaderException. Handlers for that type alone,
// as in listReaders, let the runtime errors from here pass.
QCoro::Task<QVariant> CardReaderServiceImpl::call(QString method, QVariant arguments) {
    if (!m_messenger) throw std::runtime_error("Kein Kanal de.halvex.praxis/card_reader");
    const MethodAnswer answer = co_await m_messenger->invokeMethod(kCardReaderChannel, method, arguments);
    switch (answer.kind) {
    case MethodAnswer::Kind::Success: co_return answer.value;
    case MethodAnswer::Kind::Error: throw CardReaderException(errorForHostCode(answer.code), answer.message);
    case MethodAnswer::Kind::NotImplemented: break;
    }
    throw std::runtime_error(("de.halvex.praxis/card_reader: " + method + u" nicht implementiert"_qs).toStdString());
}

QCoro::Task<QStringList> CardReaderServiceImpl::listReaders() {
    QVariant value;
    try {
        value = co_await call(u"listReaders"_qs, {});
    } catch (const CardReaderException& e) {
        debugLog(u"Kartenleser: listReaders fehlgeschlagen: "_qs + e.message().value_or(QString()));
        // The host's error is only logged, so readInsuranceCard goes on to report it as noReader.
        co_return QStringList();
    }
    QStringList out;
    for (const QVariant& name : value.toList())
        if (name.typeId() == QMetaType::QString) out << name.toString();
    co_return out;
}

QCoro::Task<QByteArray> CardReaderServiceImpl::transmit(QByteArray apdu) {
    const QVariant value = co_await call(u"transmit"_qs, QVariantMap{{u"apdu"_qs, apdu}});
    // An answer of another type or without room for a status word is treated as a lost connection,
    // before anyone takes the status from its end.
    if (value.typeId() != QMetaType::QByteArray || value.toByteArray().size() < 2)
        throw CardReaderException(CardReaderError::communicationFailed);
    co_return value.toByteArray();
}

// Gives none when the first read is refused or the file is empty. A failed transmission is thrown
// instead.
QCoro::Task<std::optional<QByteArray>> CardReaderServiceImpl::readFile(int sfi) {
    // With the top bit of P1 set, the low bits name the file and P2 is the offset: file 1 is read
    // with P1 0x81 from offset 0. This also makes it the current file, which the later reads rely
    // on.
    QByteArray response = co_await transmit(readBinary(0x80 | sfi, 0));
    int sw = statusWord(response);
    if (sw != kOk && sw != kEndOfFile) {
        debugLog(u"Kartenleser: Datei %1 nicht lesbar (SW 0x%2)."_qs.arg(sfi).arg(QString::number(sw, 16)));
        co_return std::nullopt;
    }
    QByteArray file = payload(response);
    qsizetype last = file.size();
    // Goes on only after a full piece with plain success. Full pieces end at 32768 bytes: offset
    // 32512 is still read, and the next one would need a sixteenth bit.
    while (sw == kOk && last == kPiece && file.size() < kMaxFile && file.size() <= kMaxOffset) {
        const int offset = int(file.size());
        // The top bit of P1 is clear here, so both bytes form an offset into the current file: 256
        // becomes 01 00, 512 becomes 02 00.
        response = co_await transmit(readBinary((offset >> 8) & 0x7F, offset & 0xFF));
        sw = statusWord(response);
        last = response.size() - 2;
        // A refused or empty later piece ends the reading but keeps what has been collected.
        if ((sw != kOk && sw != kEndOfFile) || last == 0) break;
        file += payload(response);
    }
    if (file.isEmpty()) co_return std::nullopt;
    co_return file;
}

QCoro::Task<InsuredPersonData> CardReaderServiceImpl::readSelectedCard() {
    // Selecting comes first, because the file numbers below apply within the selected application.
    if (statusWord(co_await transmit(kSelectHca)) != kOk) throw CardReaderException(CardReaderError::notAHealthCard);
    const std::optional<QByteArray> personal = co_await readFile(1);
    const std::optional<QByteArray> insurance = co_await readFile(2);
    // A file that could not be read is passed on as none; whether the rest suffices is decided by
    // the parser and isUsable.
    const std::optional<InsuredPersonData> person = EgkVsdParser::parse(personal, insurance);
    if (!person || !person->isUsable()) throw CardReaderException(CardReaderError::unreadableData);
    co_return *person;
}

QCoro::Task<InsuredPersonData> CardReaderServiceImpl::readInsuranceCard() {
    if (!platformReadsCards()) throw CardReaderException(CardReaderError::unsupportedPlatform);
    const QStringList readers = co_await listReaders();
    if (readers.isEmpty()) throw CardReaderException(CardReaderError::noReader);
    // Nothing is open when connecting fails.
    const QVariant connected = co_await call(u"connect"_qs, QVariantMap{{u"reader"_qs, readers.first()}});
    if (connected.typeId() != QMetaType::Bool || !connected.toBool()) throw CardReaderException(CardReaderError::noCard);

    // Once connected, the session ends with a disconnect whatever happens; its own failure is only logged.
    std::optional<InsuredPersonData> person;
    // The exception is kept and rethrown later because co_await is not allowed inside a catch
    // handler, and the disconnect has to be awaited.
    std::exception_ptr failure;
    try {
        person = co_await readSelectedCard();
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        co_await call(u"disconnect"_qs, {});
    } catch (const CardReaderException& e) {
        debugLog(u"Kartenleser: disconnect fehlgeschlagen: "_qs + e.toString());
    } catch (const std::exception& e) {
        debugLog(u"Kartenleser: disconnect fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
    }
    // Comes after the disconnect, so the caller sees the reading error and not one from closing.
    // Past this line person is set, as readSelectedCard either returned a value or threw.
    if (failure) std::rethrow_exception(failure);
    co_return InsuredPersonData(*person);
}

}  // namespace halvex
