// Fee agreement rows, prices by insurance type, the version string and the filed title.
#include "data/services/fee_agreement_pdf/fee_agreement.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

Treatment treatment(std::optional<qint64> id, QString name, qint64 price, bool initial = false,
                    std::optional<qint64> bg = std::nullopt, std::optional<qint64> self = std::nullopt) {
    Treatment t;
    t.id = id, t.name = std::move(name), t.priceCents = price, t.initialConsultation = initial;
    t.bgPriceCents = bg, t.selfPayPriceCents = self;
    return t;
}

PrescriptionWithDetails prescription(std::vector<Treatment> treatments, std::map<qint64, qint64> counts,
                                     std::optional<QString> insured = u"private"_qs) {
    PrescriptionWithDetails p;
    p.prescription.id = 42;
    p.prescription.insuredType = std::move(insured);
    p.treatments = std::move(treatments);
    p.treatmentCounts = std::move(counts);
    return p;
}

using Rows = std::vector<FeeAgreementRow>;

TEST(FeeAgreement, RowsPutOneInitialConsultationFirst) {
    const Treatment a = treatment(1, u"A"_qs, 2500);
    const Treatment b = treatment(2, u"B"_qs, 3000);
    const Treatment e = treatment(9, u"E"_qs, 4000, true);
    const Treatment e2 = treatment(5, u"E2"_qs, 4500, true);
    Treatment deletedE = treatment(3, u"alt"_qs, 1, true);
    deletedE.deleted = true;
    const std::vector<Treatment> catalogue{a, b, deletedE, e};
    struct Case {
        const char* name;
        PrescriptionWithDetails rx;
        std::vector<Treatment> catalogue;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"the catalogue's consultation when the prescription has none", prescription({a, b}, {{1, 6}, {2, 4}}), catalogue,
         {{u"E"_qs, 1, 4000}, {u"A"_qs, 6, 2500}, {u"B"_qs, 4, 3000}}},
        {"the prescription's own once, with count 1", prescription({a, e, b}, {{1, 6}, {9, 3}, {2, 4}}), catalogue,
         {{u"E"_qs, 1, 4000}, {u"A"_qs, 6, 2500}, {u"B"_qs, 4, 3000}}},
        {"of two the lower id", prescription({e, a, e2}, {{1, 2}}), {},
         {{u"E2"_qs, 1, 4500}, {u"A"_qs, 2, 2500}}},
        {"no consultation anywhere; a missing count is 1", prescription({a, b}, {{1, 6}}), {a, b, deletedE},
         {{u"A"_qs, 6, 2500}, {u"B"_qs, 1, 3000}}},
        {"nothing prescribed", prescription({}, {}), {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(buildFeeAgreementRows(c.rx, c.catalogue), c.rows) << c.name;
}

TEST(FeeAgreement, TheInsuranceTypeSelectsLabelAndPrice) {
    const Treatment both = treatment(1, u"KG"_qs, 2500, false, 2100, 2900);
    const Treatment plain = treatment(2, u"MT"_qs, 3000);
    struct Case {
        std::optional<QString> stored;
        QString label;
        qint64 bothPrice;
    };
    const std::vector<Case> cases = {
        {u"private"_qs, u"Privat"_qs, 2500},           {u"law"_qs, u"Gesetzlich"_qs, 2500},
        {u"professionalAssociation"_qs, u"Berufsgenossenschaft"_qs, 2100},
        {u"selfPayer"_qs, u"Selbstzahler"_qs, 2900},   {u"other"_qs, u"Sonstige"_qs, 2500},
        {u"SelfPayer"_qs, u"Privat"_qs, 2500},         {std::nullopt, u"Privat"_qs, 2500},
    };
    for (const Case& c : cases) {
        const QString name = c.stored.value_or(u"(none)"_qs);
        EXPECT_EQ(feeAgreementInsuranceLabel(c.stored), c.label) << name.toStdString();
        EXPECT_EQ(buildFeeAgreementRows(prescription({both, plain}, {}, c.stored), {}),
                  (Rows{{u"KG"_qs, 1, c.bothPrice}, {u"MT"_qs, 1, 3000}}))
            << name.toStdString();
    }
}

TEST(FeeAgreement, VersionDependsOnTheRowsNotTheirOrder) {
    const Rows rows{{u"Massage"_qs, 6, 2500}, {u"KG"_qs, 4, 3000}, {u"Ärztlich"_qs, 1, 4000}};
    const std::optional<QString> version = feeAgreementVersion(42, rows);
    ASSERT_TRUE(version);
    EXPECT_TRUE(version->startsWith(u"hv-42-"_qs));
    EXPECT_EQ(version->size(), 14);
    EXPECT_EQ(feeAgreementVersion(42, Rows{rows[2], rows[0], rows[1]}), version);

    // The text hashed: escaped names sorted by code unit ("K" < "M" < "Ä"), joined by "|".
    const QString canonical = u"KG=4x3000|Massage=6x2500|Ärztlich=1x4000"_qs;
    EXPECT_EQ(*version, u"hv-42-"_qs + QString::number(fnv1a32Hash(canonical), 16).rightJustified(8, u'0'));
    EXPECT_EQ(feeAgreementVersion(7, Rows{{u"a|b=c"_qs, 1, 5}}),
              u"hv-7-"_qs + QString::number(fnv1a32Hash(u"a\\|b\\=c=1x5"_qs), 16).rightJustified(8, u'0'));

    for (const Rows& changed : {Rows{{u"Massage"_qs, 5, 2500}, rows[1], rows[2]},
                                Rows{{u"Massage"_qs, 6, 2501}, rows[1], rows[2]},
                                Rows{{u"Massagen"_qs, 6, 2500}, rows[1], rows[2]}})
        EXPECT_NE(feeAgreementVersion(42, changed), version);
    EXPECT_NE(feeAgreementVersion(43, rows), version);
    EXPECT_FALSE(feeAgreementVersion(42, {}));
}

TEST(FeeAgreement, TitleAndTotal) {
    EXPECT_EQ(feeAgreementDocumentTitle(QDateTime(QDate(2025, 3, 5), QTime(23, 10))), u"Honorarvereinbarung vom 05.03.2025"_qs);
    EXPECT_EQ(feeAgreementTotalCents({{u"A"_qs, 10, 2550}, {u"B"_qs, 1, 4000}}), 29500);
}

}  // namespace
}  // namespace halvex
