#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// One letter handed to the postal letter service, carrying out a SentEmail with provider "letter".
// status: "queued", "sent", "failed"; the other texts are the service's and pass unchanged.
struct LetterDispatch {
    std::optional<qint64> id;
    Timestamp createdAt;
    qint64 officeId = 0;
    std::optional<qint64> patientId;
    std::optional<qint64> sentEmailId;
    std::optional<qint64> invoiceId;
    QString letterType;
    QString subject;
    QString recipientName;  // enciphered in the backend row
    qint64 pages = 0;
    QString registered;
    qint64 costCents = 0;
    qint64 priceCents = 0;
    QString status;
    std::optional<QString> providerJobId;
    QString providerMode;
    std::optional<QString> errorMessage;
    std::optional<QString> billedPeriod;
    bool deleted = false;

    // Strict: a present value of another kind fails with TypeError, a created_at text that is no
    // date-time with FormatError; office_id is required. Without created_at: the epoch.
    static LetterDispatch fromJson(const Json& row);
    Json toJson() const;

    bool isSent() const { return status == u"sent"; }
    bool isFailed() const { return status == u"failed"; }
};

}  // namespace halvex
