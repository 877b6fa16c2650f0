#include "ui/shared/views/pricelist/fee_agreement_paper.h"

#include "data/billing/money/money_format.h"
#include "data/services/fee_agreement_pdf/fee_agreement.h"
#include "data/services/fee_agreement_pdf/fee_agreement_pdf.h"

namespace halvex {

QString FeeAgreementPaperText::intro() { return kFeeAgreementIntro.toString(); }
QString FeeAgreementPaperText::payment() { return kFeeAgreementPayment.toString(); }
QString FeeAgreementPaperText::appointments() { return kFeeAgreementAppointments.toString(); }

std::vector<FeeAgreementRow> FeeAgreementPaperText::fromVariant(const QVariantList& rows) {
    std::vector<FeeAgreementRow> out;
    for (const QVariant& v : rows) {
        const QVariantMap m = v.toMap();
        out.push_back({m.value(u"name"_qs).toString(), m.value(u"count"_qs).toLongLong(),
                       m.value(u"unitPriceCents"_qs).toLongLong()});
    }
    return out;
}

QVariantList FeeAgreementPaperText::toVariant(const std::vector<FeeAgreementRow>& rows) {
    QVariantList out;
    for (const FeeAgreementRow& r : rows)
        out << QVariantMap{{u"name"_qs, r.name}, {u"count"_qs, r.count}, {u"unitPriceCents"_qs, r.unitPriceCents}};
    return out;
}

QVariantList FeeAgreementPaperText::lines(const QVariantList& rows) {
    QVariantList out;
    for (const FeeAgreementRow& r : fromVariant(rows))
        out << QVariantMap{{u"name"_qs, r.name},
                           {u"quantity"_qs, QString::number(r.count) + u" × "_qs + formatPriceListCents(r.unitPriceCents)},
                           {u"amount"_qs, formatPriceListCents(r.count * r.unitPriceCents)}};
    return out;
}

QString FeeAgreementPaperText::total(const QVariantList& rows) {
    return formatPriceListCents(feeAgreementTotalCents(fromVariant(rows)));
}

}  // namespace halvex
