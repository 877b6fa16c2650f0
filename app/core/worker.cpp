/*
 * Runs a job on the given thread pool and suspends the awaiting coroutine until the job has ended.
 */
#include "core/worker.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace halvex::detail {

QCoro::Task<void> runJobOnPool(QThreadPool* pool, std::function<void()> job) {
    co_await QtConcurrent::run(pool, std::move(job));
}

}  // namespace halvex::detail
