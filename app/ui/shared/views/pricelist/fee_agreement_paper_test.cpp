// The sheet on screen lists the same rows as the signed PDF: names, counts, unit prices, amounts and
// the total, in the same order.
#include "ui/shared/views/pricelist/fee_agreement_paper.h"

#include "data/services/fee_agreement_pdf/fee_agreement_pdf.h"
#include "test_support/pdf_tools.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

Treatment treatment(qint64 id, QString name, qint64 price, std::optional<qint64> selfPay, bool initial = false) {
    Treatment t;
    t.id = id, t.name = std::move(name), t.priceCents = price, t.selfPayPriceCents = selfPay;
    t.initialConsultation = initial;
    return t;
}

TEST(FeeAgreementPaperText, ShowsTheRowsOfThePdf) {
    PrescriptionWithDetails rx;
    rx.prescription.id = 4711;
    rx.prescription.insuredType = u"selfPayer"_qs;
    rx.treatments = {treatment(2, u"KG – Krankengymnastik"_qs, 2550, 2890), treatment(3, u"Manuelle Therapie"_qs, 3200, {}),
                     treatment(4, u"Fango"_qs, 1200, 1350)};
    rx.treatmentCounts = {{2, 10}, {3, 6}};
    const std::vector<FeeAgreementRow> rows =
        buildFeeAgreementRows(rx, {treatment(1, u"Erstbefundung"_qs, 4500, 4900, true)});
    ASSERT_EQ(rows.size(), 4u);

    // The sheet's lines, written the way the PDF writes them: hyphens for dashes, " EUR" for " €".
    auto asPdf = [](QString money) { return money.replace(u" €"_qs, u" EUR"_qs); };
    QStringList fromSheet;
    for (const QVariant& v : FeeAgreementPaperText::lines(FeeAgreementPaperText::toVariant(rows))) {
        const QVariantMap line = v.toMap();
        const QStringList quantity = line[u"quantity"_qs].toString().split(u" × "_qs);
        ASSERT_EQ(quantity.size(), 2);
        fromSheet << QStringList{BrandedDocumentPdf::sanitize(line[u"name"_qs].toString()), quantity[0],
                                 asPdf(quantity[1]), asPdf(line[u"amount"_qs].toString())}
                         .join(u' ');
    }
    EXPECT_EQ(fromSheet.first(), u"Erstbefundung 1 49,00 EUR 49,00 EUR"_qs);
    EXPECT_EQ(FeeAgreementPaperText::lines(FeeAgreementPaperText::toVariant(rows))[1].toMap()[u"name"_qs].toString(),
              u"KG – Krankengymnastik"_qs)
        << "the screen keeps the dash";

    FeeAgreementPdfData data{.office = pdfSamplePractice(),
                             .patient = {u"Erika Mustermann"_qs, {}, {}},
                             .insuranceLabel = feeAgreementInsuranceLabel(rx.prescription.insuredType),
                             .rows = rows,
                             .signedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0)),
                             .place = u"Freiburg"_qs};
    const QStringList lines = pdfText(FeeAgreementPdfRenderer().buildPdf(data)).split(u'\n');
    const auto header = std::find_if(lines.begin(), lines.end(), [](const QString& l) {
        return l.simplified() == u"Behandlung Anzahl Einzelpreis Gesamt"_qs;
    });
    ASSERT_NE(header, lines.end());
    QStringList fromPdf;
    for (auto it = header + 1; it != lines.end() && !it->contains(u"Gesamtbetrag"_qs); ++it)
        if (!it->trimmed().isEmpty()) fromPdf << it->simplified();
    EXPECT_EQ(fromPdf, fromSheet);

    const auto total = std::find_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains(u"Gesamtbetrag"_qs); });
    ASSERT_NE(total, lines.end());
    EXPECT_EQ(total->simplified(),
              u"Gesamtbetrag "_qs + asPdf(FeeAgreementPaperText::total(FeeAgreementPaperText::toVariant(rows))));
}

}  // namespace
}  // namespace halvex
