// A patient's agreement to the practice's two consent documents: the last live signature decides,
// against the version of the practice's current text.
#include "data/services/documents/consent_status.h"

#include "data/services/documents/practice_documents.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

Timestamp at(int d) { return Timestamp::localFromParts(QDate(2026, 3, d), QTime(9, 0)); }

PatientSignature signature(const char16_t* kind, QString version, Timestamp signedAt, bool deleted = false) {
    PatientSignature s;
    s.documentType = QString::fromUtf16(kind), s.documentVersion = std::move(version), s.signedAt = signedAt;
    s.deleted = deleted;
    return s;
}

TEST(ConsentStatusTest, TheLastLiveSignatureDecidesAgainstTheCurrentText) {
    Office office;
    office.id = 1, office.name = u"Praxis am Markt"_qs;
    const std::vector<OfficeDocument> none;
    const QString current = practiceDocumentVersionFor(u"datenschutz"_qs, none, office);
    const QString old = u"ds-00000000"_qs;
    struct Case {
        const char* name;
        std::vector<PatientSignature> signatures;
        ConsentStatus expected;
    };
    const Case cases[] = {
        {"none", {}, ConsentStatus::unsigned_},
        {"another document only", {signature(u"einwilligung", current, at(2))}, ConsentStatus::unsigned_},
        {"current version", {signature(u"datenschutz", current, at(2))}, ConsentStatus::signed_},
        {"a deleted newer one does not count",
         {signature(u"datenschutz", current, at(2)), signature(u"datenschutz", old, at(5), true)},
         ConsentStatus::signed_},
        {"the later one decides, whatever the order",
         {signature(u"datenschutz", old, at(6)), signature(u"datenschutz", current, at(2))},
         ConsentStatus::outdated},
        {"only a deleted one", {signature(u"datenschutz", current, at(2), true)}, ConsentStatus::unsigned_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(consentStatusFor(u"datenschutz"_qs, office, none, c.signatures), c.expected);
    }

    // The practice edits its privacy text: the agreement turns outdated.
    const std::vector<PatientSignature> agreed{signature(u"datenschutz", current, at(2))};
    OfficeDocument edited;
    edited.id = 4, edited.officeId = 1, edited.type = u"datenschutz"_qs, edited.content = u"Unser neuer Text."_qs;
    const std::vector<OfficeDocument> docs{edited};
    EXPECT_EQ(consentStatusFor(u"datenschutz"_qs, office, docs, agreed), ConsentStatus::outdated);

    EXPECT_EQ(pendingConsentCount(office, none, {}), 2);
    EXPECT_EQ(pendingConsentCount(office, none, agreed), 1);
}

}  // namespace
}  // namespace halvex
