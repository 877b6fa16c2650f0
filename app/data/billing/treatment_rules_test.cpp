#include "data/billing/treatment_rules.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

Treatment treatment(std::optional<qint64> id, const QString& name, bool initial = false,
                    std::optional<QString> therapy = std::nullopt) {
    Treatment t;
    t.id = id;
    t.name = name;
    t.initialConsultation = initial;
    t.therapyType = therapy;
    return t;
}

QStringList names(const std::vector<Treatment>& list) {
    QStringList out;
    for (const auto& t : list) out << t.name;
    return out;
}

TEST(TreatmentRulesTest, SelectionByKindAndTherapyType) {
    const std::vector<Treatment> all = {treatment(1, u"KG"_qs), treatment(2, u"Erstbefund"_qs, true),
                                        treatment(3, u"Gerätetraining"_qs, false, u" Sporttherapie "_qs),
                                        treatment(4, u"MT"_qs, false, u"physiotherapie"_qs)};
    EXPECT_EQ(names(selectableTreatments(all)), (QStringList{u"KG"_qs, u"Gerätetraining"_qs, u"MT"_qs}));
    EXPECT_EQ(names(treatmentsForTherapyType(all, AppointmentType::sporttherapie)), QStringList{u"Gerätetraining"_qs});
    const QStringList others = {u"KG"_qs, u"Erstbefund"_qs, u"MT"_qs};
    EXPECT_EQ(names(treatmentsForTherapyType(all, AppointmentType::physiotherapie)), others);
    EXPECT_EQ(names(treatmentsForTherapyType(all, AppointmentType::heilpraktiker)), others);
}

TEST(TreatmentRulesTest, PrescribedCounts) {
    const Treatment initial = treatment(2, u"Erstbefund"_qs, true);
    const Treatment kg = treatment(1, u"KG"_qs);
    const std::map<qint64, qint64> counts = {{1, 6}, {2, 3}, {9, 4}};
    EXPECT_EQ(prescribedTreatmentCount(initial, counts), 1);
    EXPECT_EQ(prescribedTreatmentCount(kg, counts), 6);
    EXPECT_EQ(prescribedTreatmentCount(treatment(5, u"MT"_qs), counts), 1);
    EXPECT_EQ(prescribedTreatmentCount(treatment(std::nullopt, u"MT"_qs), counts), 1);
    const std::map<qint64, qint64> normalized = {{1, 6}, {2, 1}, {9, 4}, {7, 1}};
    EXPECT_EQ(normalizedTreatmentCounts(
                  {initial, kg, treatment(7, u"Anamnese"_qs, true), treatment(std::nullopt, u"x"_qs, true)}, counts),
              normalized);
}

TEST(TreatmentRulesTest, NormalisationAndCompactKeys) {
    EXPECT_EQ(normalizeForMatch(u"Fußreflexzonen-Massage"_qs), u"fussreflexzonen-massage"_qs);
    EXPECT_EQ(normalizeForMatch(u"ÄÖÜ àéîõüçñý ÅØ æœ"_qs), u"aeoeue aeiouecny ao æœ"_qs);
    EXPECT_EQ(normalizeForMatch(u"😀é"_qs), u"😀e"_qs);
    EXPECT_EQ(compactTreatmentKey(u"Krankengymnastik am Gerät"_qs), u"krankengymnastikamgeraet"_qs);
    EXPECT_EQ(compactTreatmentKey(u"Manuelle Lymphdrainage 30 Min."_qs), u"manuellelymphdrainage30min"_qs);
    EXPECT_EQ(compactTreatmentKey(u" -- / "_qs), u""_qs);
}

TEST(TreatmentRulesTest, StandardShortNames) {
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {u"Krankengymnastik am Gerät"_qs, u"KGG"_qs},
        {u"KG-Gerät"_qs, u"KGG"_qs},
        {u"Manuelle Lymphdrainage 30 Min."_qs, u"MLD-30"_qs},
        {u"Manuelle Lymphdrainage"_qs, u"MLD-45"_qs},
        {u"MLD 60"_qs, u"MLD-60"_qs},
        {u"Bobath Kinder"_qs, u"KG-ZNS-K"_qs},
        {u"Bobath"_qs, u"KG-ZNS"_qs},
        {u"Vojta"_qs, u"KG-Vojta"_qs},
        {u"KG"_qs, u"KG"_qs},
        {u"KG ZNS"_qs, u"KG-ZNS"_qs},
        {u"MT 1"_qs, std::nullopt},
        {u"MT"_qs, u"MT"_qs},
        {u"Manuelle Therapie"_qs, u"MT"_qs},
        {u"Man. Therapie"_qs, u"MT"_qs},
        {u"Wärmetherapie"_qs, u"WP"_qs},
        {u"Fußreflexzonenmassage"_qs, u"FRM"_qs},
        {u"Massage"_qs, u"KMT"_qs},
        {u"Ultraschall"_qs, u"US"_qs},
        {u"Hausbesuch sozial"_qs, u"HB-soz"_qs},
        {u"Kältetherapie"_qs, u"EIS"_qs},
        {u"Schlingentisch-Extension"_qs, u"SLT-EXT"_qs},
        {u"Erstgespräch"_qs, u"BERATG"_qs},
        {u""_qs, std::nullopt},
        {u"...!"_qs, std::nullopt},
        {u"Ergotherapie"_qs, std::nullopt},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(standardTreatmentShortNameFor(name), expected) << name.toStdString();
    EXPECT_EQ(treatmentShortNameRules().size(), 83u);
}

TEST(TreatmentRulesTest, Fingerprints) {
    EXPECT_EQ(fnv1a32Hash(u""_qs), 0x811C9DC5u);
    EXPECT_EQ(fnv1a32Hash(u"a"_qs), 0xE40C292Cu);
    EXPECT_EQ(fnv1a32Hash(u"foobar"_qs), 0xBF9CF968u);  // as byte-wise FNV-1a below 256
    // A unit above 255 is XORed in one step: (0x811C9DC5 ^ 0x20AC) × 16777619 mod 2^32.
    EXPECT_EQ(fnv1a32Hash(u"€"_qs), quint32((0x811C9DC5u ^ 0x20ACu) * 16777619u));
    // A character outside the basic plane counts as its two surrogate units.
    quint32 h = 0x811C9DC5u;
    for (quint32 unit : {0xD83Du, 0xDE00u}) h = (h ^ unit) * 16777619u;
    EXPECT_EQ(fnv1a32Hash(u"😀"_qs), h);

    EXPECT_EQ(canonicalFingerprintEscape(u"a=b,c|d"_qs), uR"(a\=b\,c\|d)"_qs);
    EXPECT_EQ(canonicalFingerprintEscape(u"\\"_qs), u"\\\\"_qs);
    EXPECT_EQ(canonicalFingerprintEscape(uR"(x:\=)"_qs), uR"(x\:\\\=)"_qs);
    EXPECT_EQ(canonicalFingerprintEscape(u"plain"_qs), u"plain"_qs);
}

}  // namespace
}  // namespace halvex
