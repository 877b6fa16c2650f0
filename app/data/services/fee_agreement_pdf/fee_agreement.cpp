#include "data/services/fee_agreement_pdf/fee_agreement.h"

#include "data/entities/enums/patient_enums.h"
#include "utils/date_time_formatting.h"

#include <algorithm>

namespace halvex {

namespace {

std::optional<InsuranceType> insuranceOf(const std::optional<QString>& insuredType) {
    if (!insuredType) return std::nullopt;
    return insuranceTypeFromDbValue(QStringView(*insuredType));
}

// The initial consultation with the lowest id (none counted as 0) among the treatments.
const Treatment* firstInitialConsultation(const std::vector<Treatment>& treatments, bool liveOnly) {
    const Treatment* first = nullptr;
    for (const Treatment& t : treatments) {
        if (!t.initialConsultation || (liveOnly && t.deleted)) continue;
        if (!first || t.id.value_or(0) < first->id.value_or(0)) first = &t;
    }
    return first;
}

}  // namespace

QString feeAgreementInsuranceLabel(const std::optional<QString>& insuredType) {
    const auto type = insuranceOf(insuredType);
    return type ? label(*type) : label(InsuranceType::private_);
}

qint64 feeAgreementUnitPriceCents(const Treatment& treatment, const std::optional<QString>& insuredType) {
    switch (insuranceOf(insuredType).value_or(InsuranceType::private_)) {
    case InsuranceType::professionalAssociation: return treatment.bgPriceCents.value_or(treatment.priceCents);
    case InsuranceType::selfPayer: return treatment.selfPayPriceCents.value_or(treatment.priceCents);
    default: return treatment.priceCents;
    }
}

std::vector<FeeAgreementRow> buildFeeAgreementRows(const PrescriptionWithDetails& prescription,
                                                   const std::vector<Treatment>& catalogue) {
    const std::optional<QString>& insured = prescription.prescription.insuredType;
    std::vector<FeeAgreementRow> rows;
    const Treatment* initial = firstInitialConsultation(prescription.treatments, false);
    if (!initial) initial = firstInitialConsultation(catalogue, true);
    if (initial) rows.push_back({initial->name, 1, feeAgreementUnitPriceCents(*initial, insured)});
    for (const Treatment& t : prescription.treatments) {
        if (t.initialConsultation) continue;
        rows.push_back({t.name, prescribedTreatmentCount(t, prescription.treatmentCounts),
                        feeAgreementUnitPriceCents(t, insured)});
    }
    return rows;
}

std::optional<QString> feeAgreementVersion(qint64 prescriptionId, const std::vector<FeeAgreementRow>& rows) {
    if (rows.empty()) return std::nullopt;
    std::vector<FeeAgreementRow> sorted = rows;
    // QString's operator< compares UTF-16 code units, never the locale.
    std::sort(sorted.begin(), sorted.end(), [](const FeeAgreementRow& a, const FeeAgreementRow& b) {
        if (a.name != b.name) return a.name < b.name;
        if (a.count != b.count) return a.count < b.count;
        return a.unitPriceCents < b.unitPriceCents;
    });
    QStringList parts;
    for (const FeeAgreementRow& r : sorted)
        parts << canonicalFingerprintEscape(r.name) + u'=' + QString::number(r.count) + u'x' +
                     QString::number(r.unitPriceCents);
    return u"hv-"_qs + QString::number(prescriptionId) + u'-' +
           QString::number(fnv1a32Hash(parts.join(u'|')), 16).rightJustified(8, u'0');
}

QString feeAgreementDocumentTitle(const QDateTime& signedAt) {
    return kFeeAgreementTitle.toString() + u" vom "_qs + DateTimeFormatting::formattedDate(signedAt);
}

qint64 feeAgreementTotalCents(const std::vector<FeeAgreementRow>& rows) {
    qint64 total = 0;
    for (const FeeAgreementRow& r : rows) total += r.count * r.unitPriceCents;
    return total;
}

}  // namespace halvex
