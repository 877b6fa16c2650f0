/*
 * Runs coroutine bodies to their end independently of the page that started them. Starting makes
 * the job a child of the runner, lists it and enters the body at once. The run coroutine awaits
 * the body, logs what escapes it, takes the job off the list, signals the end and leaves the
 * deletion to the event loop.
 */
#include "core/confirmed_writes.h"

#include "core/debug_log.h"
#include "core/exception_text.h"

#include <qcoro/qcorosignal.h>

#include <algorithm>
#include <exception>

namespace halvex {

namespace {
ConfirmedWrites* g_shared = nullptr;
}  // namespace

ConfirmedJob::ConfirmedJob(QString name, Body body, QObject* parent)
    : QObject(parent), m_name(std::move(name)), m_body(std::move(body)) {}

void ConfirmedJob::setProgress(int done, int total) {
    m_done = done;
    m_total = total;
    Q_EMIT progressed(done, total);
}

QCoro::Task<void> ConfirmedJob::untilEnded() {
    // The end is signalled once, so waiting for it after that would never finish.
    if (m_ended) co_return;
    co_await qCoro(this, &ConfirmedJob::ended);
}

ConfirmedWrites::ConfirmedWrites(QObject* parent) : QObject(parent) {}

ConfirmedWrites::~ConfirmedWrites() {
    // A job's frame runs on its body's captures, which go with the job: the runner outlives its jobs.
    if (!m_running.empty())
        debugLog(u"⚠️ Bestätigte Schreibvorgänge laufen noch beim Beenden: "_qs + QString::number(m_running.size()));
    // Clears the pointer only if it still names this runner; one set in the meantime stays.
    if (g_shared == this) g_shared = nullptr;
}

ConfirmedJob* ConfirmedWrites::start(QString name, ConfirmedJob::Body body, OwnerGuard<QObject> page) {
    auto* job = new ConfirmedJob(std::move(name), std::move(body), this);
    job->follow(std::move(page));
    // Page and list entry are in place before the body runs, as it may ask for either at once. A
    // body that never waits has already ended and left the list when run returns.
    m_running.push_back(job);
    (void)run(job);
    return job;
}

ConfirmedJob* ConfirmedWrites::startAlone(QString name, ConfirmedJob::Body body, OwnerGuard<QObject> page) {
    if (isRunning(name)) {
        debugLog(u"⏳ "_qs + name + u" läuft bereits — nicht noch einmal gestartet."_qs);
        return nullptr;
    }
    return start(std::move(name), std::move(body), std::move(page));
}

bool ConfirmedWrites::isRunning(const QString& name) const {
    return std::any_of(m_running.begin(), m_running.end(), [&name](const ConfirmedJob* j) { return j->name() == name; });
}

QStringList ConfirmedWrites::runningNames() const {
    QStringList names;
    for (const ConfirmedJob* job : m_running)
        if (!names.contains(job->name())) names << job->name();
    return names;
}

QCoro::Task<void> ConfirmedWrites::run(ConfirmedJob* job) {
    try {
        co_await job->m_body(job);
    } catch (...) {
        // The body tells its own outcome; what escapes it is logged.
        debugLog(u"❌ "_qs + job->name() + u": "_qs + exceptionText(std::current_exception()));
    }
    // The flag and the list are updated before the signal, so a listener sees the job as ended and
    // may start one of the same name again.
    job->m_ended = true;
    std::erase(m_running, job);
    Q_EMIT job->ended();
    // Deleted later, because listeners and waiters woken by the signal may still read the job.
    job->deleteLater();
    // A job started by a listener of the end keeps the list filled, and this signal then waits for
    // that one too.
    if (m_running.empty()) Q_EMIT allEnded();
}

QCoro::Task<void> ConfirmedWrites::idle() {
    while (!m_running.empty()) co_await qCoro(this, &ConfirmedWrites::allEnded);
}

ConfirmedWrites& ConfirmedWrites::shared() {
    if (g_shared) return *g_shared;
    static ConfirmedWrites fallback;
    return fallback;
}

void ConfirmedWrites::setShared(ConfirmedWrites* runner) { g_shared = runner; }

}  // namespace halvex
