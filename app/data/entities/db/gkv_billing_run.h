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
    QStringList prescriptionIds;  // decimal digits of each prescription id
    qint64 totalCents = 0;        // co-payments included
    qint64 coPaymentCents = 0;
    QString status;
    bool deleted = false;

    // Throws TypeError for a present value of the wrong kind and FormatError for a created_at text
    // that is no date-time. A prescription_ids value that is not a list of ids (absent, null, a
    // number, an object, a text that holds no JSON list, a list with an item that is no id) fails
    // with FormatError and is logged: reading it as no prescriptions would release them for
    // billing a second time. A text holding a JSON list of ids is read as that list.
    static GkvBillingRun fromJson(const Json& row);
    Json toJson() const;

    // "GKV-" and the id, "GKV-?" without id.
    QString runNumber() const;
    qint64 claimedCents() const { return totalCents - coPaymentCents; }
};

}  // namespace halvex
