/*
 * Works out the tile grid from a tile count or window width and picks a therapist's current
 * appointment from a list; the functions keep no state, and the class method only repacks the row
 * counts for QML.
 */
#include "ui/shared/lock/lock_layout.h"

namespace halvex {

std::vector<int> lockTileRowCounts(int total, int perRow) {
    if (total < 1 || perRow < 1) return {};
    const int rows = (total + perRow - 1) / perRow;
    const int base = total / rows;
    // 5 tiles at 2 per row: 3 rows, base 1, remainder 2, so the first two rows get one more: 2, 2,
    // 1.
    const int remainder = total % rows;
    std::vector<int> out;
    for (int i = 0; i < rows; ++i) out.push_back(base + (i < remainder ? 1 : 0));
    return out;
}

int lockTilesPerRow(double windowWidth) {
    if (windowWidth < 600) return 2;
    if (windowWidth < 850) return 3;
    return 4;
}

double lockTileRatio(double windowWidth) {
    if (windowWidth < 480) return 0.8;
    if (windowWidth < 600) return 1.0;
    // Inclusive, unlike the limits above: 1000 still gives 0.8.
    if (windowWidth <= 1000) return 0.8;
    return 0.9;
}

std::optional<AppointmentWithDetails> currentAppointmentOf(const std::vector<AppointmentWithDetails>& list,
                                                           qint64 therapistId, qint64 nowMicros) {
    const qint64 soon = nowMicros + qint64(1800) * 1000000;
    const AppointmentWithDetails* best = nullptr;
    for (const auto& a : list) {
        const Appointment& ap = a.appointment;
        if (ap.deleted || ap.wasCanceled() || ap.therapistId != therapistId) continue;
        if (!(ap.start.micros() < soon && ap.end.micros() > nowMicros)) continue;
        // The strict comparison keeps the earlier entry of the list when two start together.
        if (!best || ap.start.micros() < best->appointment.start.micros()) best = &a;
    }
    return best ? std::optional(*best) : std::nullopt;
}

QVariantList LockLayout::rowCounts(int total, int perRow) const {
    QVariantList out;
    for (int n : lockTileRowCounts(total, perRow)) out << n;
    return out;
}

}  // namespace halvex
