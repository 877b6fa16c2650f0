#pragma once
// Helpers the demo seeder's files share.

#include "core/clock.h"
#include "core/timestamp.h"
#include "data/entities/db/prescription.h"
#include "data/services/demo_data/demo_data_samples.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <algorithm>
#include <optional>

namespace halvex::demo_seeding {

inline bool blank(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }

inline QDate today() { return Clock::now().toLocal().date(); }

// A local date-time at a day's wall-clock time.
inline Timestamp at(const QDate& day, int hour, int minute = 0) { return Timestamp::localFromParts(day, QTime(hour, minute)); }

inline constexpr qint64 kMinute = 60LL * 1000 * 1000;

// A prescription of the demo's statutory series: its doctor's number is a sample's.
inline bool isStatutorySeries(const Prescription& p) {
    return p.doctorLanr && std::any_of(demo::kStatutorySeries.begin(), demo::kStatutorySeries.end(),
                                       [&](const demo::StatutorySeriesSample& s) { return *p.doctorLanr == s.lanr; });
}

}  // namespace halvex::demo_seeding
