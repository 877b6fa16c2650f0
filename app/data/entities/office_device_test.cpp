/*
 * Checks the row reader with its failures and fallbacks, the label rules, the 30-day limit and the
 * heartbeat decision. Tests that depend on the current time pin it with a scoped clock first, so
 * their results do not vary with the run.
 */
#include "data/entities/office_device.h"

#include "core/clock.h"
#include "core/errors.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {

OfficeDevice device(QString name, QString platform) {
    return OfficeDevice{.deviceName = std::move(name), .platform = std::move(platform)};
}

}  // namespace

TEST(OfficeDeviceTest, ReadsABackendRow) {
    // Mixes awkward input on purpose: a numeric id, a whole number written as 12.0, a null name,
    // no app version, an extra key and a broken time.
    const Json row = Json::parse(R"({"id": 77, "office_id": 12.0, "user_uuid": "u-1", "device_key": "k",
        "device_name": null, "platform": "Windows", "app_role": "praxis", "created_at": "x",
        "last_seen_at": "2024-05-01T10:00:00Z", "sign_out_requested_at": "2024-05-02T10:00:00+02:00",
        "sign_out_at": "kaputt"})");
    const OfficeDevice d = OfficeDevice::fromJson(row);
    EXPECT_EQ(d.id, u"77"_qs);
    EXPECT_EQ(d.officeId, 12);
    EXPECT_EQ(d.userUuid, u"u-1"_qs);
    EXPECT_EQ(d.deviceName, QString());
    EXPECT_EQ(d.appVersion, QString());
    EXPECT_EQ(d.lastSeenAt, Timestamp::utcFromParts({2024, 5, 1}, {10, 0}).toLocal());
    // 10:00 at offset +02:00 is 08:00 UTC; the expected value is then converted to local time like
    // the one above.
    EXPECT_EQ(d.signOutRequestedAt, Timestamp::utcFromParts({2024, 5, 2}, {8, 0}).toLocal());
    EXPECT_FALSE(d.signOutAt);
    // The fraction is cut off, not rounded: 12.9 gives 12.
    EXPECT_EQ(OfficeDevice::fromJson(Json{{"office_id", 12.9}}).officeId, 12);
}

TEST(OfficeDeviceTest, ReaderFailuresAndFallbacks) {
    EXPECT_THROW(OfficeDevice::fromJson(Json::object()), TypeError);
    // A number written as text is refused, although the id in the same row may be either.
    EXPECT_THROW(OfficeDevice::fromJson(Json{{"office_id", "12"}}), TypeError);
    EXPECT_THROW(OfficeDevice::fromJson(Json{{"office_id", 1}, {"platform", 3}}), TypeError);
    EXPECT_THROW(OfficeDevice::fromJson(Json{{"office_id", 1}, {"app_role", true}}), TypeError);
    // Must stand before the read: the fallback for the unparsable "vorhin" takes the clock's time,
    // and a running clock could have moved on by the comparison.
    const ScopedFixedClock clock(Timestamp::localFromParts({2024, 6, 1}, {9, 0}));
    const OfficeDevice d = OfficeDevice::fromJson(Json{{"office_id", 1}, {"last_seen_at", "vorhin"}});
    EXPECT_EQ(d.lastSeenAt, Clock::now());
    EXPECT_FALSE(d.isStale());
}

TEST(OfficeDeviceTest, Label) {
    EXPECT_EQ(device(u"  Empfang PC "_qs, u"Windows"_qs).label(), u"Empfang PC · Windows"_qs);
    // The platform is found regardless of case, so it is not appended a second time.
    EXPECT_EQ(device(u" iPad von Anna (ipados) "_qs, u"iPadOS"_qs).label(), u"iPad von Anna (ipados)"_qs);
    EXPECT_EQ(device(u"   "_qs, u"Windows"_qs).label(), u"Windows"_qs);
    EXPECT_EQ(device(QString(), QString()).label(), QString());
    EXPECT_EQ(device(u" Laptop "_qs, QString()).label(), u"Laptop"_qs);
}

TEST(OfficeDeviceTest, StaleAfterExactlyThirtyDays) {
    const Timestamp now = Timestamp::localFromParts({2024, 4, 15}, {12, 0});
    const ScopedFixedClock clock(now);
    const qint64 days30 = 30LL * 24 * 3600 * 1000000;
    // A difference of exactly 30 days is still within the limit; one microsecond more, as on the
    // next line, crosses it.
    EXPECT_FALSE(OfficeDevice{.lastSeenAt = now.addMicros(-days30)}.isStale());
    EXPECT_TRUE(OfficeDevice{.lastSeenAt = now.addMicros(-days30 - 1)}.isStale());
}

TEST(OfficeDeviceTest, HeartbeatDecision) {
    using D = HeartbeatSignOutDecision;
    EXPECT_EQ(heartbeatSignOutDecision(std::nullopt), D::clearSignOutFields);
    EXPECT_EQ(heartbeatSignOutDecision(Json{{"sign_out_requested_at", "x"}, {"sign_out_at", "y"}}),
              D::clearSignOutFields);
    // The text is no time at all, yet its presence alone triggers the sign-out.
    EXPECT_EQ(heartbeatSignOutDecision(Json{{"sign_out_requested_at", "nicht geparst"}}), D::signOut);
    // Null values count like missing keys, so this row and the empty object below give the same
    // decision.
    EXPECT_EQ(heartbeatSignOutDecision(Json{{"sign_out_requested_at", nullptr}, {"sign_out_at", nullptr}}),
              D::keepSignOutFields);
    EXPECT_EQ(heartbeatSignOutDecision(Json::object()), D::keepSignOutFields);
    EXPECT_EQ(enumTextForm(D::clearSignOutFields), u"HeartbeatSignOutDecision.clearSignOutFields"_qs);
    // The members come in the order of the table's entries.
    EXPECT_EQ(enumMembers<D>(), (std::vector<D>{D::signOut, D::clearSignOutFields, D::keepSignOutFields}));
}
