/*
 * Builds a table of local midnights once and answers date and time lookups from it. The
 * constructor fills m_midnights and m_plain together, and the lookups go through indexOf or a
 * binary search. Dates outside the table, and times on days that are not 24 hours long, go to the
 * converting functions instead.
 */
#include "data/services/appointmentfinder/local_time.h"

#include <algorithm>

namespace halvex {

namespace {
constexpr qint64 kMicrosPerDay = 24LL * 60 * kMicrosPerMinute;
}

LocalDays::LocalDays(const Timestamp& from, const Timestamp& to) {
    const QDate first = localDate(std::min(from, to)).addDays(-1);
    const QDate last = localDate(std::max(from, to)).addDays(1);
    // With an invalid date m_first stays invalid, so indexOf gives -1 and the lookups convert
    // directly.
    if (!first.isValid() || !last.isValid()) return;
    m_first = first;
    const qint64 days = first.daysTo(last) + 1;
    m_midnights.reserve(size_t(days + 1));
    // Runs one past the last day, so that day has an end too.
    for (qint64 i = 0; i <= days; ++i) m_midnights.push_back(localMidnight(first.addDays(i)));
    m_plain.reserve(size_t(days));
    for (qint64 i = 0; i < days; ++i)
        m_plain.push_back(m_midnights[size_t(i + 1)].micros() - m_midnights[size_t(i)].micros() == kMicrosPerDay);
}

qint64 LocalDays::indexOf(const QDate& d) const {
    if (!m_first.isValid() || !d.isValid()) return -1;
    const qint64 i = m_first.daysTo(d);
    return i >= 0 && i < qint64(m_plain.size()) ? i : -1;
}

QDate LocalDays::dateOf(const Timestamp& t) const {
    if (m_midnights.size() < 2 || t < m_midnights.front() || !(t < m_midnights.back())) return localDate(t);
    const auto it = std::upper_bound(m_midnights.begin(), m_midnights.end(), t);
    return m_first.addDays(qint64(it - m_midnights.begin()) - 1);
}

Timestamp LocalDays::midnight(const QDate& d) const {
    const qint64 i = indexOf(d);
    return i < 0 ? localMidnight(d) : m_midnights[size_t(i)];
}

Timestamp LocalDays::endOfDay(const QDate& d) const {
    const qint64 i = indexOf(d);
    if (i < 0 || !m_plain[size_t(i)]) return localEndOfDay(d);
    return m_midnights[size_t(i + 1)].addMicros(-1000);
}

Timestamp LocalDays::at(const QDate& d, const db::TimeOfDay& t) const {
    const qint64 i = indexOf(d);
    const int minutes = t.hour * 60 + t.minute;
    if (i < 0 || !m_plain[size_t(i)] || minutes < 0 || minutes >= 1440) return localAt(d, t);
    // Adding minutes fits only 24-hour days: after a skipped hour, midnight plus 180 minutes reads
    // 04:00, not 03:00.
    return addMinutes(m_midnights[size_t(i)], minutes);
}

}  // namespace halvex
