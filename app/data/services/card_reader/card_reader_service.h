#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace halvex {

enum class CardReaderError { unsupportedPlatform, noReader, noCard, notAHealthCard, unreadableData, communicationFailed };

QString enumName(CardReaderError error);

// A failed card read. `detail` names the failing step (a PC/SC code, a status word), never card data.
class CardReaderException : public std::exception {
public:
    explicit CardReaderException(CardReaderError error, QString detail = {});
    CardReaderError error() const { return m_error; }
    const QString& detail() const { return m_detail; }
    // "CardReaderException(noReader: …)".
    QString toString() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    CardReaderError m_error;
    QString m_detail;
    std::string m_what;
};

// The insured person as the statutory health card stores it.
struct InsuredPersonData {
    QString firstName;
    QString lastName;
    QString namePrefix;  // "Vorsatzwort", e.g. "von"
    QString nameSuffix;  // "Namenszusatz", e.g. "Freiherr"
    QString title;
    QString street;
    QString houseNumber;
    QString postalCode;
    QString city;
    QString sex;  // one letter: "M", "W", "D" or "X"
    std::optional<QDate> birthDate;
    QString insuranceNumber;  // KVNR
    QString insurerName;
    QString insurerId;  // "Kostenträgerkennung"

    // The non-blank name prefix, first name, name suffix and last name, joined by spaces.
    QString fullName() const;
    friend bool operator==(const InsuredPersonData&, const InsuredPersonData&) = default;
};

// The card terminal as the operating system offers it: the calls of the PC/SC API that a card read
// needs. Every call throws a CardReaderException on failure.
class CardChannel {
public:
    virtual ~CardChannel() = default;
    virtual QStringList listReaders() = 0;
    // Connects to the card in the reader (shared, T=0 or T=1).
    virtual void connect(const QString& reader) = 0;
    // One command APDU; the response with its two status bytes at the end.
    virtual QByteArray transmit(const QByteArray& apdu) = 0;
    virtual void disconnect() = 0;
};

class CardReaderService {
public:
    virtual ~CardReaderService() = default;
    // The person on the statutory health card in the first reader holding a card; throws
    // CardReaderException.
    virtual QCoro::Task<InsuredPersonData> readInsuranceCard() = 0;
};

// Reads the card's personal and insurance data (gzip-compressed XML files of the health-care
// application) over a card channel, on a worker thread: a PC/SC read blocks while the card answers.
class CardReaderServiceImpl : public CardReaderService {
public:
    using ChannelFactory = std::function<std::unique_ptr<CardChannel>()>;
    // Without a factory the platform's channel is used.
    explicit CardReaderServiceImpl(ChannelFactory factory = {});
    QCoro::Task<InsuredPersonData> readInsuranceCard() override;

    // The whole read on the calling thread.
    static InsuredPersonData readWith(CardChannel& channel);

private:
    ChannelFactory m_factory;
};

// The platform's card channel (PC/SC on Linux).
std::unique_ptr<CardChannel> makePlatformCardChannel();

// gzip data inflated; none when it is not valid gzip.
std::optional<QByteArray> gunzipBytes(const QByteArray& data);
// The person from the card's personal-data XML and insurance-data XML (ISO-8859-15 or UTF-8, as the
// declaration says); none when the personal data hold no name.
std::optional<InsuredPersonData> parseInsuredPersonXml(const QByteArray& personal, const QByteArray& insurance);

}  // namespace halvex
