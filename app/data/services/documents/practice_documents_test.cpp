// Practice document texts: blocks, placeholders, stored texts against the default, version strings.
#include "data/services/documents/practice_documents.h"

#include "data/billing/treatment_rules.h"

#include <QSet>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using K = DocumentBlockKind;

OfficeDocument doc(std::optional<qint64> id, QString kind, std::optional<QString> content, bool deleted = false) {
    OfficeDocument d;
    d.id = id, d.type = std::move(kind), d.content = std::move(content), d.deleted = deleted;
    return d;
}

TEST(PracticeDocuments, BlocksOfALineEach) {
    EXPECT_EQ(parseDocumentBlocks(u"  # Titel  \n#Nein\n## Zwei\n-x\n- Wort\nA\nB\n\n   \n"_qs),
              (std::vector<DocumentBlock>{{K::heading, u"Titel"_qs},
                                          {K::paragraph, u"#Nein"_qs},
                                          {K::paragraph, u"## Zwei"_qs},
                                          {K::paragraph, u"-x"_qs},
                                          {K::bullet, u"Wort"_qs},
                                          {K::paragraph, u"A"_qs},
                                          {K::paragraph, u"B"_qs}}));
    EXPECT_TRUE(parseDocumentBlocks(u"\n  \n"_qs).empty());
    const auto privacy = parseDocumentBlocks(defaultPracticeDocumentTemplate(u"datenschutz"_qs));
    EXPECT_EQ(privacy.front(), (DocumentBlock{K::heading, u"Informationen zur Erhebung personenbezogener Daten"_qs}));
    EXPECT_EQ(std::count_if(privacy.begin(), privacy.end(), [](const auto& b) { return b.kind == K::bullet; }), 4);
    EXPECT_TRUE(defaultPracticeDocumentTemplate(u"einwilligung"_qs)
                    .startsWith(u"# Einwilligungserklärung zur Erhebung und Übermittlung von Patientendaten\n\n"_qs));
    EXPECT_TRUE(defaultPracticeDocumentTemplate(u"datenschutz"_qs).endsWith(u"Ihr Praxisteam {{praxis}}\n"_qs));
    EXPECT_TRUE(defaultPracticeDocumentTemplate(u"datenschutz"_qs).contains(u"- Recht auf Auskunft\n- Recht auf"_qs));
}

TEST(PracticeDocuments, BlocksAreEqualAndHashedByKindAndText) {
    const DocumentBlock bullet{K::bullet, u"Recht auf Auskunft"_qs};
    EXPECT_EQ(qHash(bullet, 7), qHash(DocumentBlock{K::bullet, u"Recht auf Auskunft"_qs}, 7));
    const QSet<DocumentBlock> blocks{bullet, bullet, {K::paragraph, bullet.text}, {K::bullet, u"Recht auf"_qs}};
    EXPECT_EQ(blocks.size(), 3);
    EXPECT_TRUE(blocks.contains({K::paragraph, u"Recht auf Auskunft"_qs}));
    EXPECT_FALSE(blocks.contains({K::heading, u"Recht auf Auskunft"_qs}));
}

TEST(PracticeDocuments, PlaceholdersWithTheirEmptyValues) {
    const QString all =
        u"{{praxis}}|{{inhaber}}|{{strasse}}|{{plz_ort}}|{{anschrift}}|{{telefon}}|{{email}}|{{website}}|{{Praxis}}|{{x}}"_qs;
    EXPECT_EQ(renderPracticeDocumentText(all, nullptr),
              u"unsere Praxis|(nicht hinterlegt)|(nicht hinterlegt)|(nicht hinterlegt)|(nicht hinterlegt)|"
              u"(nicht hinterlegt)|(nicht hinterlegt)|(nicht hinterlegt)|{{Praxis}}|{{x}}"_qs);
    Office o;
    o.name = u" Praxis Nord "_qs, o.street = u"Hafenweg"_qs, o.zip = u"20095"_qs, o.email = u"info@nord.de"_qs;
    o.invoiceOwnerName = u""_qs;
    EXPECT_EQ(renderPracticeDocumentText(all, &o),
              u"Praxis Nord|(nicht hinterlegt)|Hafenweg|20095|Hafenweg, 20095|(nicht hinterlegt)|info@nord.de|"
              u"(nicht hinterlegt)|{{Praxis}}|{{x}}"_qs);
    o.invoiceOwnerName.reset();
    EXPECT_EQ(renderPracticeDocumentText(u"{{inhaber}} {{praxis}} {{praxis}} {{praxis}}"_qs, &o),
              u"Praxis Nord Praxis Nord Praxis Nord Praxis Nord"_qs);
}

TEST(PracticeDocuments, StoredTextOrDefault) {
    const QString kind = u"datenschutz"_qs;
    const QString def = defaultPracticeDocumentTemplate(kind);
    struct Case {
        const char* name;
        std::vector<OfficeDocument> docs;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"none", {}, def},
        {"deleted only", {doc(1, kind, u"Alt"_qs, true)}, def},
        {"blank content", {doc(1, kind, u"  \n "_qs)}, def},
        {"file without content", {doc(1, kind, std::nullopt)}, def},
        {"other kind", {doc(1, u"einwilligung"_qs, u"Ew"_qs)}, def},
        {"smaller id wins", {doc(5, kind, u"Fünf"_qs), doc(2, kind, u" Zwei "_qs)}, u" Zwei "_qs},
        {"no id sorts first", {doc(2, kind, u"Zwei"_qs), doc(std::nullopt, kind, u"Ohne"_qs)}, u"Ohne"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(practiceDocumentTemplateFor(kind, c.docs), c.expected);
    }
    EXPECT_EQ(practiceDocumentRows(kind, cases[5].docs).front().id, 2);
}

TEST(PracticeDocuments, VersionStrings) {
    EXPECT_EQ(practiceDocumentAppendixVersion(u"datenschutz"_qs), u"2026-09-03"_qs);
    EXPECT_EQ(practiceDocumentAppendixVersion(u"einwilligung"_qs), u"2026-06-23"_qs);
    EXPECT_EQ(practiceDocumentAppendixVersion(u"sonstiges"_qs), u"2026-06-23"_qs);

    // The fingerprint of the billing rules over the escaped parts.
    const QString v = practiceDocumentVersion(u"2026-09-03"_qs, u"datenschutz"_qs, u"a:b"_qs);
    EXPECT_EQ(v, u"ds-"_qs + QString::number(fnv1a32Hash(u"a\\:b|2026-09-03"_qs), 16).rightJustified(8, u'0'));
    EXPECT_EQ(v.size(), 11);
    EXPECT_TRUE(practiceDocumentVersion(u"x"_qs, u"einwilligung"_qs, u"t"_qs).startsWith(u"ew-"_qs));
    EXPECT_NE(practiceDocumentVersion(u"d1"_qs, u"datenschutz"_qs, u"t"_qs),
              practiceDocumentVersion(u"d2"_qs, u"datenschutz"_qs, u"t"_qs));
    EXPECT_NE(practiceDocumentVersion(u"2026"_qs, u"datenschutz"_qs, u"t|"_qs),
              practiceDocumentVersion(u"|2026"_qs, u"datenschutz"_qs, u"t"_qs));
    // Leading zeros are kept: find a short hash.
    for (int i = 0;; ++i) {
        const QString text = QString::number(i);
        if (fnv1a32Hash(canonicalFingerprintEscape(text) + u"|d"_qs) < 0x10000000u) {
            const QString version = practiceDocumentVersion(u"d"_qs, u"x"_qs, text);
            EXPECT_EQ(version.size(), 11);
            EXPECT_EQ(version.mid(3, 1), u"0"_qs);
            break;
        }
    }

    // A new phone number filling the practice's text gives a new version.
    std::optional<Office> office = Office{.id = 7};
    office->phoneNumber = u"040 1"_qs;
    const std::vector<OfficeDocument> docs{doc(1, u"datenschutz"_qs, u"Tel. {{telefon}}"_qs)};
    const QString before = practiceDocumentVersionFor(u"datenschutz"_qs, docs, office);
    EXPECT_EQ(resolvedPracticeDocumentText(u"datenschutz"_qs, docs, office), u"Tel. 040 1"_qs);
    office->phoneNumber = u"040 2"_qs;
    EXPECT_NE(practiceDocumentVersionFor(u"datenschutz"_qs, docs, office), before);
}

}  // namespace
}  // namespace halvex
