/*
 * Covers both branches of readLocalTimeZoneOnce; each test changes the process-wide TZ under a
 * SavedTimeZone that puts it back on leaving.
 */
#include "core/local_time_zone.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ctime>

namespace halvex {
namespace {

// Restores the test process's TZ.
struct SavedTimeZone {
    QByteArray value = qgetenv("TZ");
    // Kept beside the value because qgetenv returns an empty array for an unset TZ as well as for
    // an empty one.
    bool set = qEnvironmentVariableIsSet("TZ");
    ~SavedTimeZone() {
        if (set)
            qputenv("TZ", value);
        else
            qunsetenv("TZ");
        tzset();
    }
};

TEST(LocalTimeZone, AnUnsetZoneBecomesTheSystemFileWithTheSameRules) {
    SavedTimeZone saved;
    qunsetenv("TZ");
    tzset();
    // The epoch seconds of a fixed local noon depend on the zone's offset, so an equal number
    // afterwards means the same rules for that date.
    const QDateTime summer(QDate(2026, 7, 1), QTime(12, 0));
    const qint64 before = summer.toSecsSinceEpoch();
    const QByteArray zoneBefore = QTimeZone::systemTimeZoneId();

    readLocalTimeZoneOnce();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_EQ(QDateTime(QDate(2026, 7, 1), QTime(12, 0)).toSecsSinceEpoch(), before);
    EXPECT_EQ(QTimeZone::systemTimeZoneId(), zoneBefore);
}

TEST(LocalTimeZone, ASetZoneIsKept) {
    SavedTimeZone saved;
    qputenv("TZ", "America/New_York");
    readLocalTimeZoneOnce();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("America/New_York"));
}

}  // namespace
}  // namespace halvex
