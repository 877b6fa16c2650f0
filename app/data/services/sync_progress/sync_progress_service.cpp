/*
 * Keeps the state of one load and publishes each change. The public calls check whether they
 * apply, build a whole new state and hand it to replace, the one place that stores it and then
 * notifies the stream and the Qt signal. Ignored calls return earlier and so notify nobody.
 */
#include "data/services/sync_progress/sync_progress_service.h"

#include <algorithm>

namespace halvex {

SyncProgressState SyncProgressState::copyWith(const Changes& c) const {
    SyncProgressState next = *this;
    if (c.isActive) next.isActive = *c.isActive;
    if (c.completed) next.completed = *c.completed;
    if (c.total) next.total = *c.total;
    // An empty optional keeps the old text, so a message can be replaced here but not removed.
    if (c.message) next.message = *c.message;
    if (c.countsRows) next.countsRows = *c.countsRows;
    return next;
}

QString groupedNumber(qint64 n) {
    const bool negative = n < 0;
    QString digits = QString::number(negative ? -n : n);
    // Going from the right, an insertion does not shift the places still to come: 1234567 is cut
    // at 4, then at 1. With three digits i starts at 0, so no leading dot appears.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u'.');
    return negative ? u"-"_qs + digits : digits;
}

QString SyncProgressState::counterLabel() const {
    if (countsRows) return groupedNumber(completed) + u" von "_qs + groupedNumber(total) + u" Datensätzen"_qs;
    return QString::number(completed) + u" / "_qs + QString::number(total);
}

std::optional<double> SyncProgressState::progress() const {
    if (total == 0) return std::nullopt;
    return std::clamp(static_cast<double>(completed) / static_cast<double>(total), 0.0, 1.0);
}

QVariant SyncProgressState::progressValue() const {
    const auto p = progress();
    return p ? QVariant(*p) : QVariant();
}

SyncProgressService::SyncProgressService(QObject* parent) : QObject(parent) { m_states.add(m_state); }

void SyncProgressService::start(const QString& message, int total) {
    SyncProgressState next;
    next.isActive = true;
    next.total = total;
    next.message = message;
    replace(next);
}

void SyncProgressService::step(int amount, const std::optional<QString>& message) {
    if (!m_state.isActive) return;
    // Added in 64 bits, as two ints could overflow. The upper bound is kept at 0 or more because
    // std::clamp needs ordered bounds.
    const qint64 sum = static_cast<qint64>(m_state.completed) + amount;
    const int completed = static_cast<int>(std::clamp<qint64>(sum, 0, std::max(m_state.total, 0)));
    replace(m_state.copyWith({.completed = completed, .message = message}));
}

void SyncProgressService::switchToRowCounting(const QString& message, int rows) {
    if (!m_state.isActive || rows <= 0) return;
    replace(m_state.copyWith({.completed = 0, .total = rows, .message = message, .countsRows = true}));
}

void SyncProgressService::finish() {
    if (!m_state.isActive) return;
    replace(m_state.copyWith({.isActive = false}));
}

void SyncProgressService::replace(SyncProgressState next) {
    m_state = std::move(next);
    // The member is already set, so a listener that calls state() sees the new value.
    m_states.add(m_state);
    Q_EMIT stateChanged();
}

}  // namespace halvex
