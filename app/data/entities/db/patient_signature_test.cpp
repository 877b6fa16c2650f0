#include "data/entities/db/patient_signature.h"
#include "core/clock.h"
#include "core/errors.h"
#include "data/crypto/field_crypto.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {
Json row(const char* change) {
    Json r = Json::parse(R"({"id": 1, "office_id": 2, "patient_id": 7})");
    r.update(Json::parse(change));
    return r;
}
}  // namespace

TEST(PatientSignatureTest, ReadsDefaults) {
    const ScopedFixedClock clock(Timestamp::fromMillis(1710000000000, false));
    const auto s = PatientSignature::fromJson(row(R"({"signed_at": "kaputt"})"));
    EXPECT_EQ(s.documentVersion, u"1.0"_qs);
    EXPECT_EQ(s.documentType, QString());
    EXPECT_EQ(s.storagePath, QString());
    EXPECT_EQ(s.signedAt, Clock::now());
    EXPECT_EQ(s.createdAt, Clock::now());
    EXPECT_FALSE(s.proposedData);
    EXPECT_FALSE(s.reviewStatus);
    EXPECT_FALSE(s.deleted);
    EXPECT_EQ(PatientSignature::fromJson(row(R"({"id": "x", "office_id": "2"})")).id, std::nullopt);
    EXPECT_EQ(PatientSignature::fromJson(row(R"({"office_id": "2"})")).officeId, 2);
}

TEST(PatientSignatureTest, ProposedDataCases) {
    EXPECT_EQ(PatientSignature::fromJson(row(R"({"proposed_data": "{\"city\": \"Köln\"}"})")).proposedData,
              Json({{"city", "Köln"}}));
    EXPECT_EQ(PatientSignature::fromJson(row(R"({"proposed_data": {"a": 1}})")).proposedData, Json({{"a", 1}}));
    EXPECT_EQ(PatientSignature::fromJson(row(R"({"proposed_data": [1, 2]})")).proposedData, std::nullopt);
    EXPECT_EQ(PatientSignature::fromJson(row(R"({"proposed_data": 4})")).proposedData, std::nullopt);
    EXPECT_EQ(PatientSignature::fromJson(row(R"({"proposed_data": "null"})")).proposedData, std::nullopt);

    const char* failing[] = {R"({"proposed_data": "[1]"})", R"({"proposed_data": "kein json"})"};
    for (const char* change : failing) EXPECT_THROW(PatientSignature::fromJson(row(change)), FormatError) << change;
    EXPECT_THROW(PatientSignature::fromJson(row(R"({"deleted": 1})")), TypeError);
    Json noPatient = row("{}");
    noPatient.erase("patient_id");
    EXPECT_THROW(PatientSignature::fromJson(noPatient), FormatError);
}

TEST(PatientSignatureTest, WritesOptionalKeysOnlyWhenPresent) {
    const Timestamp at = *Timestamp::parseIso(u"2024-03-01T08:15:00Z");
    const PatientSignature signedDoc{.officeId = 2,
                                     .patientId = 7,
                                     .documentType = u"datenschutz"_qs,
                                     .documentVersion = u"2.1"_qs,
                                     .storagePath = u"7/sig.png"_qs,
                                     .signedAt = at,
                                     .createdAt = at};
    EXPECT_EQ(signedDoc.toJson().dump(),
              R"({"id":null,"office_id":2,"patient_id":7,"document_type":"datenschutz","document_version":"2.1",)"
              R"("storage_path":"7/sig.png","document_pdf_path":null,"signed_at":"2024-03-01T08:15:00.000Z",)"
              R"("created_at":"2024-03-01T08:15:00.000Z","deleted":false})");

    const PatientSignature proposal{.officeId = 2,
                                    .patientId = 7,
                                    .documentType = u"questionnaire"_qs,
                                    .proposedData = Json{{"city", "Köln"}},
                                    .reviewStatus = u"pending"_qs,
                                    .signedAt = at,
                                    .createdAt = at};
    const Json out = proposal.toJson();
    EXPECT_TRUE(FieldCrypto::isEncrypted(out["proposed_data"]));
    EXPECT_EQ(out["review_status"], "pending");
    const auto back = PatientSignature::fromJson(out);
    EXPECT_EQ(back.proposedData, proposal.proposedData);

    const auto accepted = back.copyWith(u"accepted"_qs);
    EXPECT_EQ(accepted.reviewStatus, u"accepted"_qs);
    Json a = accepted.toJson(), b = back.toJson();
    a.erase("review_status");
    b.erase("review_status");
    EXPECT_EQ(a, b);
}
