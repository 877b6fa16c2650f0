#include "core/clock.h"
#include "core/errors.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/db/patient_image.h"
#include "data/entities/db/patient_referral.h"

#include <gtest/gtest.h>

using namespace halvex;

TEST(PatientImageTest, DocumentAndVideoTests) {
    struct Case {
        const char* mediaType;
        const char* path;
        bool document;
        bool video;
    };
    const Case cases[] = {
        {"image", "patients/1/befund.PDF", true, false},   {"document", "patients/1/scan.jpg", true, false},
        {"Document", "patients/1/scan.jpg", false, false}, {"image", "patients/1/clip.WebM", false, true},
        {"image", "patients/1/clip.mov", false, true},     {"image", "patients/1/clip.avi", false, true},
        {"video", "patients/1/x.jpg", false, true},        {"image", "p", false, false},
        {"document", "patients/1/clip.mp4", true, true},
    };
    for (const auto& c : cases) {
        const PatientImage i{.imagePath = QString::fromUtf8(c.path), .mediaType = QString::fromUtf8(c.mediaType)};
        EXPECT_EQ(i.isDocument(), c.document) << c.mediaType << ' ' << c.path;
        EXPECT_EQ(i.isVideo(), c.video) << c.mediaType << ' ' << c.path;
    }
}

TEST(PatientImageTest, ReadsLenientlyWithDefaults) {
    const ScopedFixedClock clock(Timestamp::fromMillis(1710000000000, false));
    const auto bare = PatientImage::fromJson(Json::parse(R"({"id": "15", "patient_id": 7})"));
    EXPECT_EQ(bare.id, 15);
    EXPECT_EQ(bare.officeId, 0);
    EXPECT_EQ(bare.patientId, 7);
    EXPECT_EQ(bare.mediaType, u"image"_qs);
    EXPECT_EQ(bare.imagePath, QString());
    EXPECT_EQ(bare.createdAt, Clock::now());
    EXPECT_FALSE(bare.title);
    EXPECT_FALSE(bare.deleted);
    EXPECT_EQ(PatientImage::fromJson(Json::parse(R"({"created_at": ""})")).createdAt, Clock::now());
    EXPECT_EQ(PatientImage::fromJson(Json::parse(R"({"office_id": "x"})")).officeId, 0);
    EXPECT_THROW(PatientImage::fromJson(Json::parse(R"({"deleted": 1})")), TypeError);
}

TEST(PatientImageTest, EnciphersTitleAndNoteAndCopies) {
    const PatientImage i{.officeId = 1,
                         .patientId = 7,
                         .createdAt = *Timestamp::parseIso(u"2024-03-01T08:15:00Z"),
                         .title = u"Röntgen"_qs,
                         .imagePath = u"patients/7/a.jpg"_qs};
    const Json out = i.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : out.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "office_id", "patient_id", "created_at", "title", "note",
                                              "image_path", "image_url", "media_type", "deleted"}));
    EXPECT_TRUE(FieldCrypto::isEncrypted(out["title"]));
    EXPECT_TRUE(out["note"].is_null());
    EXPECT_EQ(out["created_at"], "2024-03-01T08:15:00.000Z");
    EXPECT_EQ(PatientImage::fromJson(out).title, u"Röntgen"_qs);

    const auto renamed = i.copyWith({.title = u"Neu"_qs});
    EXPECT_EQ(renamed.title, u"Neu"_qs);
    EXPECT_EQ(renamed.imagePath, i.imagePath);
    const auto kept = renamed.copyWith({.imageUrl = u"https://x/a.jpg"_qs, .deleted = true});
    EXPECT_EQ(kept.title, u"Neu"_qs);
    EXPECT_EQ(kept.imageUrl, u"https://x/a.jpg"_qs);
    EXPECT_TRUE(kept.deleted);
}

TEST(PatientReferralTest, ReadsStrictlyAndNeverSendsCreatedAt) {
    const auto r =
        PatientReferral::fromJson(Json::parse(R"({"id": 3, "office_id": 1, "patient_id": 7, "phone": null})"));
    EXPECT_EQ(r.name, QString());
    EXPECT_FALSE(r.createdAt);
    EXPECT_FALSE(r.contacted);
    EXPECT_EQ(
        PatientReferral::fromJson(Json::parse(R"({"office_id": 1, "patient_id": 7, "created_at": "nie"})")).createdAt,
        std::nullopt);
    EXPECT_EQ(PatientReferral::fromJson(
                  Json::parse(R"({"office_id": 1, "patient_id": 7, "created_at": "2024-03-01T08:15:00Z"})"))
                  .createdAt,
              Timestamp::parseIso(u"2024-03-01T08:15:00Z")->toLocal());

    const char* failing[] = {
        R"({"id": "3", "office_id": 1, "patient_id": 7})",
        R"({"office_id": 1})",
        R"({"office_id": "1", "patient_id": 7})",
        R"({"office_id": 1, "patient_id": 7, "name": 5})",
        R"({"office_id": 1, "patient_id": 7, "contacted": 1})",
    };
    for (const char* row : failing) EXPECT_THROW(PatientReferral::fromJson(Json::parse(row)), TypeError) << row;

    const PatientReferral p{.createdAt = Timestamp::fromMillis(0, true),
                            .officeId = 1,
                            .patientId = 7,
                            .name = u"Anna Berg"_qs,
                            .phone = std::nullopt,
                            .email = u"anna@example.org"_qs};
    const Json out = p.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : out.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "office_id", "patient_id", "name", "phone", "email", "contacted",
                                              "deleted"}));
    EXPECT_TRUE(FieldCrypto::isEncrypted(out["name"]));
    EXPECT_TRUE(out["phone"].is_null());
    const auto back = PatientReferral::fromJson(out);
    EXPECT_EQ(back.name, p.name);
    EXPECT_EQ(back.email, p.email);
}
