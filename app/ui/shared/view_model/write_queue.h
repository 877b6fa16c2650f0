#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>

namespace halvex {

// The writes of one view model, run one after another in the order they were queued: each starts
// once the one before it has finished, so it reads the state that one left. No locks: everything
// runs on the owner's thread.
class WriteQueue : public QObject {
    Q_OBJECT
public:
    using Operation = std::function<QCoro::Task<void>()>;

    explicit WriteQueue(QObject* parent = nullptr) : QObject(parent) {}

    // Queues the operation; the task completes once it has run. An exception of the operation reaches
    // the awaiting caller, and the next operation starts all the same.
    QCoro::Task<void> run(Operation operation);
    // Queued or running operations.
    int pending() const { return int(m_issued - m_finished); }

Q_SIGNALS:
    // One operation finished.
    void advanced();

private:
    quint64 m_issued = 0;
    quint64 m_finished = 0;
};

}  // namespace halvex
