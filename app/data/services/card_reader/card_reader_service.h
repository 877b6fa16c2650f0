#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "data/services/card_reader/egk_vsd_parser.h"

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>

namespace halvex {

class HostMessenger;

inline const QString kCardReaderChannel = QStringLiteral("de.halvex.praxis/card_reader");

enum class CardReaderError { unsupportedPlatform, noReader, noCard, notAHealthCard, unreadableData, communicationFailed };

// "unsupportedPlatform" …
QString enumName(CardReaderError error);
// What the user is told when a read failed with that error.
QString userText(CardReaderError error);
// What the user is told when a read failed in another way.
inline const QString kCardReadFailedText = QStringLiteral("Die Karte konnte nicht gelesen werden.");

// A failed card read; `message` is the host's message when the failure came from the host.
class CardReaderException : public std::exception {
public:
    explicit CardReaderException(CardReaderError error, std::optional<QString> message = std::nullopt);
    CardReaderError error() const { return m_error; }
    const std::optional<QString>& message() const { return m_message; }
    // "CardReaderException(noCard: null)".
    QString toString() const;
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    CardReaderError m_error;
    std::optional<QString> m_message;
    std::string m_what;
};

class CardReaderService {
public:
    virtual ~CardReaderService() = default;
    // The person on the statutory health card in the first reader: a usable record, or a
    // CardReaderException; other failures (a host without the card-reader channel) pass unchanged.
    virtual QCoro::Task<InsuredPersonData> readInsuranceCard() = 0;
};

// Reads the card's personal and insurance data (gzip-compressed XML files of the health-care
// application DF.HCA) through the host's channel "de.halvex.praxis/card_reader", one command after the
// other; two reads must not overlap, as they share the host's one card connection.
class CardReaderServiceImpl : public CardReaderService {
public:
    explicit CardReaderServiceImpl(HostMessenger* messenger) : m_messenger(messenger) {}
    QCoro::Task<InsuredPersonData> readInsuranceCard() override;
    // The host's reader names in its order; empty when it lists none or its listing failed.
    QCoro::Task<QStringList> listReaders();

private:
    // The channel call's value; a host error as a CardReaderException, no channel as std::runtime_error.
    QCoro::Task<QVariant> call(QString method, QVariant arguments);
    // The card's response with at least its status word.
    QCoro::Task<QByteArray> transmit(QByteArray apdu);
    // The whole file by its short identifier; none when the card refuses it.
    QCoro::Task<std::optional<QByteArray>> readFile(int sfi);
    QCoro::Task<InsuredPersonData> readSelectedCard();

    HostMessenger* m_messenger;
};

}  // namespace halvex
