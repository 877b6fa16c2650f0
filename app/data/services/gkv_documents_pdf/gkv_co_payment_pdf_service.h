#pragma once

#include "core/timestamp.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/prescription.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace halvex {

// The three documents of the statutory co-payment: each is rendered as a branded letter, handed to
// printing (or sharing) and filed among the patient's documents.
class GkvCoPaymentPdfService {
public:
    virtual ~GkvCoPaymentPdfService() = default;
    // The receipt "Zuzahlung_Quittung_<number>.pdf". False when there is no practice record.
    virtual QCoro::Task<bool> printReceipt(qint64 cents, Timestamp paidAt, Patient patient, Prescription prescription,
                                           QString receiptNumber) = 0;
    // The written payment request dated `requestDate`, payable 14 calendar days later. False without
    // a practice record.
    virtual QCoro::Task<bool> printReminder(qint64 cents, Patient patient, Prescription prescription,
                                            Timestamp requestDate) = 0;
    // The form on a failed collection with the attempts stored on the prescription. False without a
    // practice record.
    virtual QCoro::Task<bool> printFailedCollectionForm(qint64 cents, Patient patient, Prescription prescription) = 0;
};

}  // namespace halvex
