#include "ui/shared/view_model/write_queue.h"
#include "core/owner_guard.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <exception>

namespace halvex {

QCoro::Task<void> WriteQueue::run(Operation operation) {
    const quint64 ticket = m_issued++;
    OwnerGuard<WriteQueue> self(this);
    while (m_finished != ticket) {
        co_await qCoro(this, &WriteQueue::advanced);
        if (!self) co_return;
    }
    std::exception_ptr error;
    try {
        co_await operation();
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;
    ++m_finished;
    Q_EMIT advanced();
    if (error) std::rethrow_exception(error);
}

}  // namespace halvex
