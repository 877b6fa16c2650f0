#pragma once

#include "data/entities/db/office.h"
#include "data/entities/enums/gkv_enums.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// What one co-payment document shows.
struct GkvCoPaymentPdfData {
    Office office;
    std::optional<QByteArray> logoBytes;  // PDF-safe
    QString recipientName;
    QString recipientStreetLine;  // may be empty
    QString recipientCityLine;    // may be empty
    QDate prescriptionDate;       // issue date, else date; null when neither
    qint64 amountCents = 0;
    QDate documentDate;
    std::optional<QString> receiptNumber;  // receipt
    QDate paymentDeadline;                 // payment request; null when none
    QString salutation;                    // payment request
    std::vector<GkvCoPaymentAttempt> attempts;  // failed-collection form
    std::optional<QString> insurerName;         // failed-collection form
};

// Cents with two decimals, "," as decimal mark and " EUR" behind, no thousands separator.
QString gkvCoPaymentMoney(qint64 cents);

// The three co-payment letters on the branded frame.
class GkvCoPaymentPdfRenderer {
public:
    QByteArray buildReceipt(const GkvCoPaymentPdfData& data) const;
    QByteArray buildReminder(const GkvCoPaymentPdfData& data) const;
    QByteArray buildFailedCollectionForm(const GkvCoPaymentPdfData& data) const;
};

}  // namespace halvex
