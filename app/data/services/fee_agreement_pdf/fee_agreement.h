#pragma once

#include "data/billing/treatment_rules.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/treatment.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace halvex {

inline constexpr QStringView kFeeAgreementTitle = u"Honorarvereinbarung";

// The label of the prescription's insurance type ("Privat" for an unknown or missing one).
QString feeAgreementInsuranceLabel(const std::optional<QString>& insuredType);
// The unit price the insurance type selects: BG or self-pay prices where set, else the normal price.
qint64 feeAgreementUnitPriceCents(const Treatment& treatment, const std::optional<QString>& insuredType);

// The initial consultation first (the prescription's with the lowest id, else the catalogue's live one
// with the lowest id; count 1), then the prescription's other treatments in order with their counts.
std::vector<FeeAgreementRow> buildFeeAgreementRows(const PrescriptionWithDetails& prescription,
                                                   const std::vector<Treatment>& catalogue);
// "hv-" + prescription id + "-" + the 8 hexadecimal digits of the rows' fingerprint (rows sorted by
// name in code units, count and price, so their order does not count); none without rows.
std::optional<QString> feeAgreementVersion(qint64 prescriptionId, const std::vector<FeeAgreementRow>& rows);
// "Honorarvereinbarung vom " and the signing day.
QString feeAgreementDocumentTitle(const QDateTime& signedAt);
qint64 feeAgreementTotalCents(const std::vector<FeeAgreementRow>& rows);

}  // namespace halvex
