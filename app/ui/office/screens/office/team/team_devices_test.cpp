// The devices table's rows: the status by its first matching condition (exactly 30 days is still
// active), the second line, the account texts and which rows offer the sign-out and the removal.
#include "ui/office/screens/office/team/team_devices.h"

#include "core/clock.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Both the fixed clock and the devices' ages start from this one moment, so the ages are exact to
// the microsecond.
const Timestamp kNow = Timestamp::localFromParts(QDate(2026, 12, 29), QTime(14, 0));
// 86,400 seconds times 1,000,000 is 86,400,000,000, too large for 32 bits, hence the LL.
constexpr qint64 kDayMicros = 86400LL * 1000000;

// The key serves as the id too, and every device belongs to "u1". The age is counted back from
// kNow, so 0 means seen right now.
OfficeDevice device(QString key, QString name, QString platform, QString version, qint64 agoMicros) {
    OfficeDevice d;
    d.id = key;
    d.deviceKey = key;
    d.userUuid = u"u1"_qs;
    d.deviceName = name;
    d.platform = platform;
    d.appVersion = version;
    d.lastSeenAt = Timestamp::fromMicros(kNow.micros() - agoMicros, false);
    return d;
}

TEST(TeamDeviceRows, StatusSecondLineAndButtons) {
    // Has to stand before the rows are built: device "d" is exactly 30 days old at kNow, and any
    // later time would turn it from active to inactive.
    ScopedFixedClock clock(kNow);
    OfficeDevice signedOut = device(u"a"_qs, u"iPad Raum 2"_qs, u"iOS"_qs, u"3.4.1"_qs, kDayMicros);
    // Both times are set, which shows that the finished sign-out wins over its request.
    signedOut.signOutRequestedAt = signedOut.signOutAt = kNow;
    // The version is a single blank and the label already names Windows, so the second line must
    // come out empty.
    OfficeDevice pending = device(u"b"_qs, u"Empfangs-PC"_qs, u"Windows"_qs, u" "_qs, kDayMicros);
    pending.signOutRequestedAt = kNow;
    const std::vector<OfficeDevice> devices{
        signedOut,
        pending,
        device(u"c"_qs, u"Galaxy Tab"_qs, u"Android"_qs, u"3.1.0"_qs, 31 * kDayMicros),
        device(u"d"_qs, u"Laptop macos"_qs, u"macOS"_qs, u""_qs, 30 * kDayMicros),
        device(u"own"_qs, u"Mac mini macOS"_qs, u"macOS"_qs, u"3.4.1"_qs, 0),
    };
    struct Expect {
        QString label, secondLine, status, color;
        bool signOut, remove;
    };
    // In the order of the devices above, as both are compared by index.
    const Expect expected[] = {
        {u"iPad Raum 2 · iOS"_qs, u"Version 3.4.1"_qs, u"Abgemeldet"_qs, u"#008EA8"_qs, false, true},
        {u"Empfangs-PC · Windows"_qs, u""_qs, u"Abmeldung läuft"_qs, u"#C34A36"_qs, false, true},
        {u"Galaxy Tab · Android"_qs, u"Version 3.1.0"_qs, u"Inaktiv"_qs, u"#008EA8"_qs, true, true},
        // The label takes the name alone (the name holds the platform in any case), the second line
        // compares exactly.
        {u"Laptop macos"_qs, u"macOS"_qs, u"Aktiv"_qs, u"#318843"_qs, true, true},
        {u"Mac mini macOS"_qs, u"Version 3.4.1 · dieses Gerät"_qs, u"Aktiv"_qs, u"#318843"_qs, false, false},
    };
    // The profile list is empty because the account texts have a test of their own below.
    const QVariantList rows = teamDeviceRows(devices, u"own"_qs, {}, true);
    // An ASSERT, since the loop reads the rows up to index 4 and must not run on a shorter list.
    ASSERT_EQ(rows.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QVariantMap row = rows[i].toMap();
        EXPECT_EQ(row[u"label"_qs].toString(), expected[i].label);
        EXPECT_EQ(row[u"secondLine"_qs].toString(), expected[i].secondLine);
        EXPECT_EQ(row[u"statusLabel"_qs].toString(), expected[i].status);
        EXPECT_EQ(row[u"statusColor"_qs].toString(), expected[i].color);
        EXPECT_EQ(row[u"canSignOut"_qs].toBool(), expected[i].signOut);
        EXPECT_EQ(row[u"canRemove"_qs].toBool(), expected[i].remove);
    }
    // The own device was seen 0 microseconds ago, so its row prints kNow itself. Built from local
    // parts and printed as local time, the text does not depend on the machine's time zone.
    EXPECT_EQ(rows[4].toMap()[u"lastSeen"_qs].toString(), u"29.12.2026 14:00"_qs);
    // Without the right to manage, even the rows that offered both actions above offer none.
    for (const QVariant& row : teamDeviceRows(devices, u"own"_qs, {}, false)) {
        EXPECT_FALSE(row.toMap()[u"canSignOut"_qs].toBool());
        EXPECT_FALSE(row.toMap()[u"canRemove"_qs].toBool());
    }
}

TEST(TeamDeviceRows, AccountLabels) {
    UserProfile mail, local;
    mail.uuid = u"u1"_qs;
    // The blanks around the address check that the label is trimmed.
    mail.email = u" k.weiss@praxis.de "_qs;
    // Has no e-mail address, so the label falls back to the full name.
    local.uuid = u"u2"_qs;
    local.firstName = u"Empfang"_qs;
    local.lastName = u"Vormittag"_qs;
    const std::vector<UserProfile> users{mail, local};
    EXPECT_EQ(accountLabelFor(users, u"u1"_qs), u"k.weiss@praxis.de"_qs);
    EXPECT_EQ(accountLabelFor(users, u"u2"_qs), u"Empfang Vormittag"_qs);
    EXPECT_EQ(accountLabelFor(users, u"u9"_qs), u"Unbekanntes Konto"_qs);
}

TEST(TeamDeviceRows, SignOutToasts) {
    EXPECT_EQ(deviceSignOutInfo(u"iPad · iOS"_qs, {.ok = true, .sessionsRevoked = true}),
              u"„iPad · iOS\" ist abgemeldet. Die Praxisdaten werden dort gelöscht, sobald das Gerät online ist."_qs);
    EXPECT_EQ(deviceSignOutInfo(u"iPad · iOS"_qs, {.ok = true, .sessionsRevoked = false}),
              u"„iPad · iOS\" wird abgemeldet, sobald es online ist."_qs);
}

}  // namespace
}  // namespace halvex
