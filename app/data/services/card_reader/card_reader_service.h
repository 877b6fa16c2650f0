#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include "data/services/card_reader/egk_vsd_parser.h"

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
    // The person on the statutory health card in the first reader; throws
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

}  // namespace halvex
