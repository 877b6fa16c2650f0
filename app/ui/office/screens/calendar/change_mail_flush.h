#pragma once

#include <QObject>

namespace halvex {

// One started request to prepare the held appointment-change mails; finishes once, success or not.
class ChangeMailFlush : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool isFinished() const { return m_finished; }
    void finish() {
        if (m_finished) return;
        m_finished = true;
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();

private:
    bool m_finished = false;
};

}  // namespace halvex
