#include "data/entities/db/treatment.h"
#include "core/errors.h"
#include "data/entities/db/treatment_links.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {
Json treatmentRow() {
    return Json::parse(R"({"id": 3, "name": "KG", "short_name": null, "duration": 20, "office_id": 1,
                           "without_therapist": false})");
}
}  // namespace

TEST(TreatmentTest, NormalizesTherapyType) {
    const std::pair<std::optional<QString>, QString> cases[] = {
        {u" SportTherapie "_qs, u"sporttherapie"_qs}, {u"sporttherapie"_qs, u"sporttherapie"_qs},
        {u"heilpraktiker"_qs, u"physiotherapie"_qs},  {u""_qs, u"physiotherapie"_qs},
        {std::nullopt, u"physiotherapie"_qs},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(Treatment::normalizeTherapyType(in), out) << in.value_or(u"<none>"_qs).toStdString();
        EXPECT_EQ(Treatment{.therapyType = in}.therapyType.value(), out);
    }
    EXPECT_EQ(Treatment{}.therapyType.value(), u"physiotherapie"_qs);
}

TEST(TreatmentTest, ReadsSnakeCaseKeysWithCamelCaseFallbacks) {
    struct Case {
        const char* extra;
        qint64 price;
    };
    const Case cases[] = {
        {R"({"price_cents": null, "priceCents": 4200})", 4200},
        {R"({})", 0},
        {R"({"price_cents": 3900, "priceCents": 4200})", 3900},
    };
    for (const auto& c : cases) {
        Json row = treatmentRow();
        row.update(Json::parse(c.extra));
        EXPECT_EQ(Treatment::fromJson(row).priceCents, c.price) << c.extra;
    }

    Json row = treatmentRow();
    row.update(Json::parse(R"({"bgPriceCents": 5100, "self_pay_price_cents": 4500, "selfPayPriceCents": 1,
                              "positionNumber": "X0501", "initialConsultation": true, "therapyType": "Sporttherapie"})"));
    const Treatment t = Treatment::fromJson(row);
    EXPECT_EQ(t.bgPriceCents, 5100);
    EXPECT_EQ(t.selfPayPriceCents, 4500);
    EXPECT_EQ(t.positionNumber, u"X0501"_qs);
    EXPECT_TRUE(t.initialConsultation);
    EXPECT_EQ(t.therapyType.value(), u"sporttherapie"_qs);
}

TEST(TreatmentTest, DefaultsAndFailures) {
    const Treatment t = Treatment::fromJson(treatmentRow());
    EXPECT_FALSE(t.initialConsultation);
    EXPECT_FALSE(t.deleted);
    EXPECT_EQ(t.therapyType.value(), u"physiotherapie"_qs);
    EXPECT_FALSE(t.shortName);

    const char* failing[] = {
        R"({"without_therapist": null})",  // required boolean
        R"({"without_therapist": "false"})",
        R"({"duration": "20"})",  // no text is parsed into a number
        R"({"duration": 20.0})",
        R"({"name": null})",
        R"({"price_cents": "4200"})",
    };
    for (const char* change : failing) {
        Json row = treatmentRow();
        row.update(Json::parse(change));
        if (row["without_therapist"].is_null()) row.erase("without_therapist");
        EXPECT_THROW(Treatment::fromJson(row), TypeError) << change;
    }
    Json noFlag = treatmentRow();
    noFlag.erase("without_therapist");
    EXPECT_THROW(Treatment::fromJson(noFlag), TypeError);
}

TEST(TreatmentTest, WritesFourteenKeysInOrder) {
    const Treatment t{
        .name = u"KG"_qs, .duration = 20, .officeId = 1, .priceCents = 2500, .therapyType = u" SPORTTHERAPIE"_qs};
    EXPECT_EQ(
        t.toJson().dump(),
        R"({"id":null,"name":"KG","short_name":null,"duration":20,"office_id":1,"duration_private":null,)"
        R"("price_cents":2500,"bg_price_cents":null,"self_pay_price_cents":null,"position_number":null,)"
        R"("initial_consultation":false,"therapy_type":"sporttherapie","without_therapist":false,"deleted":false})");
}

TEST(TreatmentLinkTest, CountIsAnyNumberCutTowardZero) {
    const Json base = Json::parse(R"({"id": 1, "created_at": "2024-03-01T08:15:00+00:00", "office_id": 1,
                                     "prescription_id": 7, "treatment_id": 3})");
    const std::pair<const char*, qint64> cases[] = {
        {R"({"count": 2.9})", 2}, {R"({"count": null})", 1}, {R"({})", 1}, {R"({"count": 4})", 4}};
    for (const auto& [change, count] : cases) {
        Json row = base;
        row.update(Json::parse(change));
        EXPECT_EQ(PrescriptionTreatment::fromJson(row).count, count) << change;
    }
    Json text = base;
    text["count"] = "3";
    EXPECT_THROW(PrescriptionTreatment::fromJson(text), TypeError);
    Json badDate = base;
    badDate["created_at"] = "gestern";
    EXPECT_THROW(PrescriptionTreatment::fromJson(badDate), FormatError);
    Json noParent = base;
    noParent.erase("prescription_id");
    EXPECT_THROW(PrescriptionTreatment::fromJson(noParent), TypeError);
}

TEST(TreatmentLinkTest, CreatedAtIsWrittenAsHeld) {
    const Json row = Json::parse(R"({"id": 1, "created_at": "2024-03-01T08:15:00+00:00", "office_id": 1,
                                    "appointment_id": 9, "treatment_id": 3})");
    const AppointmentTreatment fromBackend = AppointmentTreatment::fromJson(row);
    EXPECT_TRUE(fromBackend.createdAt.isUtc());
    EXPECT_EQ(fromBackend.toJson().dump(),
              R"({"id":1,"created_at":"2024-03-01T08:15:00.000Z","office_id":1,"appointment_id":9,"treatment_id":3})");

    // A local value (as read from the local table) keeps its wall-clock time, without designator.
    AppointmentTreatment local = fromBackend;
    local.createdAt = fromBackend.createdAt.toLocal();
    const QString wall = QDateTime::fromString(u"2024-03-01T08:15:00Z"_qs, Qt::ISODate)
                             .toLocalTime()
                             .toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_qs);
    EXPECT_EQ(QString::fromStdString(local.toJson()["created_at"].get<std::string>()), wall);

    const PrescriptionTreatment link{.createdAt = Timestamp::fromMicros(1709280900123456, true),
                                     .officeId = 1,
                                     .prescriptionId = 7,
                                     .treatmentId = 3,
                                     .count = 2};
    EXPECT_EQ(
        link.toJson().dump(),
        R"({"id":null,"created_at":"2024-03-01T08:15:00.123456Z","office_id":1,"prescription_id":7,"treatment_id":3,"count":2})");
}
