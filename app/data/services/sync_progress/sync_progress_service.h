#pragma once

#include "core/stream.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

namespace halvex {

// The progress of the running load, shown by the sync overlay. Replaced by a modified copy on each change.
class SyncProgressState {
    Q_GADGET
    Q_PROPERTY(bool isActive MEMBER isActive)
    Q_PROPERTY(int completed MEMBER completed)
    Q_PROPERTY(int total MEMBER total)
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(QString message READ messageText)
    Q_PROPERTY(bool countsRows MEMBER countsRows)
    Q_PROPERTY(QString counterLabel READ counterLabel)
    Q_PROPERTY(QVariant progress READ progressValue)
public:
    static inline const QString kTitle = QStringLiteral("Synchronisiere Daten");

    bool isActive = false;
    int completed = 0;  // steps or rows done, 0..total
    int total = 0;      // 0 while no amount is set
    std::optional<QString> message;
    bool countsRows = false;  // false: tables are counted, true: rows

    QString title() const { return kTitle; }
    QString messageText() const { return message.value_or(QString()); }

    struct Changes {
        std::optional<bool> isActive;
        std::optional<int> completed;
        std::optional<int> total;
        std::optional<QString> message;
        std::optional<bool> countsRows;
    };
    // The title never changes.
    SyncProgressState copyWith(const Changes& c) const;

    // Rows: "1.234 von 5.678 Datensätzen"; tables: "5 / 37".
    QString counterLabel() const;
    // completed / total clamped to 0..1; none (an indeterminate bar) while total is 0.
    std::optional<double> progress() const;
    QVariant progressValue() const;

    friend bool operator==(const SyncProgressState&, const SyncProgressState&) = default;
};

// Digits with "." before every group of three from the right: 1234567 → "1.234.567".
QString groupedNumber(qint64 n);

// Holds the progress state; every change replaces it and notifies (stateChanged and the state stream).
// Calls in the wrong state are ignored.
class SyncProgressService : public QObject {
    Q_OBJECT
    Q_PROPERTY(halvex::SyncProgressState state READ state NOTIFY stateChanged)
public:
    explicit SyncProgressService(QObject* parent = nullptr);

    const SyncProgressState& state() const { return m_state; }
    // The current state and every change.
    Stream<SyncProgressState> observeState() const { return m_states; }

    // A fresh active state counting tables: completed 0 of total.
    void start(const QString& message, int total);
    // Only while active: completed advances by amount, clamped to 0..total; the message when given.
    void step(int amount = 1, const std::optional<QString>& message = std::nullopt);
    // Only while active and with rows > 0: counts rows from 0 of rows.
    void switchToRowCounting(const QString& message, int rows);
    // Only while active: the same state, inactive.
    void finish();

Q_SIGNALS:
    void stateChanged();

private:
    void replace(SyncProgressState next);

    SyncProgressState m_state;
    Stream<SyncProgressState> m_states = Stream<SyncProgressState>::replaying();
};

}  // namespace halvex
