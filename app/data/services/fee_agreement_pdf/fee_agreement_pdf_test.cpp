// The signed fee agreement read back with poppler: meta lines, table, amounts in EUR, texts, signature.
#include "data/services/fee_agreement_pdf/fee_agreement_pdf.h"

#include "test_support/pdf_tools.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

FeeAgreementPdfData sample() {
    return {.office = pdfSamplePractice(),
            .patient = {u"Erika Mustermann"_qs, u"Hauptstraße 5"_qs, u"79100 Freiburg"_qs},
            .prescriptionDate = QDateTime(QDate(2025, 2, 20), QTime(0, 0)),
            .diagnosis = u" Lumbalgie – akut "_qs,
            .insuranceLabel = u"Selbstzahler"_qs,
            .rows = {{u"Erstbefund"_qs, 1, 4000}, {u"KG – Krankengymnastik"_qs, 10, 2550}},
            .signedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0)),
            .place = u"Freiburg"_qs};
}

TEST(FeeAgreementPdf, HeaderTableAndTextsInOrder) {
    const QByteArray pdf = FeeAgreementPdfRenderer().buildPdf(sample());
    const QString text = pdfText(pdf, false);
    const QStringList order{u"Physio am Markt | Marktplatz 3 | 79098 Freiburg"_qs,
                            u"Rezeptdatum:"_qs,
                            u"20.02.2025"_qs,
                            u"Versichert:"_qs,
                            u"Selbstzahler"_qs,
                            u"Befund:"_qs,
                            u"Lumbalgie - akut"_qs,
                            u"Datum:"_qs,
                            u"05.03.2025"_qs,
                            u"Honorarvereinbarung"_qs,
                            u"Kostenvoranschlag."_qs,
                            u"Behandlung"_qs,
                            u"Anzahl"_qs,
                            u"Einzelpreis"_qs,
                            u"Gesamt"_qs,
                            u"Erstbefund"_qs,
                            u"40,00 EUR"_qs,
                            u"KG - Krankengymnastik"_qs,
                            u"25,50 EUR"_qs,
                            u"255,00 EUR"_qs,
                            u"Gesamtbetrag"_qs,
                            u"295,00 EUR"_qs,
                            u"tatsächlich Erbrachte berechnet."_qs,
                            u"in voller Höhe - es sei denn"_qs,
                            u"Freiburg, 05.03.2025"_qs,
                            u"Unterschrift Patient"_qs};
    const QString flat = text.simplified();
    qsizetype at = 0;
    for (const QString& n : order) {
        const qsizetype found = flat.indexOf(n, at);
        ASSERT_GE(found, 0) << "missing or out of order: " << n.toStdString() << "\n" << flat.toStdString();
        at = found + n.size();
    }
    // The patient's lines stand beside the meta lines, left of them.
    EXPECT_TRUE(flat.contains(u"Erika Mustermann Hauptstraße 5 79100 Freiburg"_qs));
    EXPECT_FALSE(text.contains(QChar(0x2013)));
    EXPECT_FALSE(text.contains(QChar(0x2014)));
}

TEST(FeeAgreementPdf, WithoutDateAndDiagnosisOnlyInsuranceAndDate) {
    FeeAgreementPdfData data = sample();
    data.prescriptionDate.reset();
    data.diagnosis = u"   "_qs;
    const QString text = pdfText(FeeAgreementPdfRenderer().buildPdf(data));
    EXPECT_FALSE(text.contains(u"Rezeptdatum:"_qs));
    EXPECT_FALSE(text.contains(u"Befund:"_qs));
    EXPECT_TRUE(text.contains(u"Versichert:"_qs));
    EXPECT_TRUE(text.contains(u"Datum:"_qs));
}

}  // namespace
}  // namespace halvex
