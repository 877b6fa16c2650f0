#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace halvex {

// One statutory billing run for one insurer. status: "created", "submitted", "paid", "rejected";
// a run that is not rejected holds its prescriptions out of the billable list.
struct GkvBillingRun {
    std::optional<qint64> id;
    qint64 officeId = 0;
    Timestamp createdAt;
    QString insurerName;
    std::optional<QString> insurerIk;
    QStringList prescriptionIds;  // each prescription id as its decimal digits
    qint64 totalCents = 0;        // co-payments included
    qint64 coPaymentCents = 0;
    QString status;
    bool deleted = false;

    // Throws TypeError for a present value of the wrong kind and FormatError for a created_at text
    // that is no date-time. prescription_ids never fails: each item of the list is taken by its text
    // form (items that are no id stay, and the readers of the list pass over them); a value that is no
    // list reads as no prescriptions and is logged, except a text holding a JSON list, which is read
    // as that list.
    static GkvBillingRun fromJson(const Json& row);
    Json toJson() const;

    // "GKV-" and the id, "GKV-?" without id.
    QString runNumber() const;
    qint64 claimedCents() const { return totalCents - coPaymentCents; }
};

}  // namespace halvex
