#pragma once

#include "core/owner_guard.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace halvex {

// One write (or loop of writes) the person confirmed, held by ConfirmedWrites until its body has ended.
// The page that started it may follow it while it exists: it reads the progress and hears `ended`, and the
// body asks `followed()` before it offers anything more on the page (a further dialog).
class ConfirmedJob : public QObject {
    Q_OBJECT
public:
    using Body = std::function<QCoro::Task<void>(ConfirmedJob* job)>;

    const QString& name() const { return m_name; }
    // The page that follows the job (made from `this` by the page; an owner that ends on dispose() gives
    // its flag as well); a later call replaces it.
    void follow(OwnerGuard<QObject> page) { m_page = std::move(page); }
    bool followed() const { return m_page.alive(); }

    // Done and total steps (a loop's items), for the page's progress.
    void setProgress(int done, int total);
    int done() const { return m_done; }
    int total() const { return m_total; }
    bool hasEnded() const { return m_ended; }
    // What the page reads once the job has ended: whether the body reached its goal (as it sets it).
    void setSucceeded(bool succeeded) { m_succeeded = succeeded; }
    bool succeeded() const { return m_succeeded; }
    // Ends when the body has ended (at once when it has).
    QCoro::Task<void> untilEnded();

Q_SIGNALS:
    void progressed(int done, int total);
    // The body has ended (also when it threw); the job is deleted later.
    void ended();

private:
    friend class ConfirmedWrites;
    ConfirmedJob(QString name, Body body, QObject* parent);

    QString m_name;
    Body m_body;  // lives here, at a fixed place, while the body's frame runs on its captures
    OwnerGuard<QObject> m_page;
    int m_done = 0;
    int m_total = 0;
    bool m_ended = false;
    bool m_succeeded = false;
};

// The owner of confirmed writes that must run to their end when their page goes (the page closed, the tab
// left, the shell's body rebuilt on a change of person or rights). A page hands over the whole job — the
// loop, its retries and its final toast — as a body that captures only copies and pointers to the
// registry's services (the entity service, the toast service, never the page), and the toast context
// taken before. The toast service tells a failure whose page is gone in the shell.
// Made once by the service registry; the registry's reset waits for the jobs running.
class ConfirmedWrites : public QObject {
    Q_OBJECT
public:
    explicit ConfirmedWrites(QObject* parent = nullptr);
    ~ConfirmedWrites() override;

    // Starts the body at once (it runs up to its first wait before this returns), followed by `page` from
    // the start; the job is held until the body ends. The returned job is valid until `ended` has been
    // delivered.
    ConfirmedJob* start(QString name, ConfirmedJob::Body body, OwnerGuard<QObject> page = {});
    // As start, for a job that must not run twice at once: while a job of that name runs nothing starts
    // and none is returned (the caller tells the refusal), whichever page started the running one.
    ConfirmedJob* startAlone(QString name, ConfirmedJob::Body body, OwnerGuard<QObject> page = {});
    int runningCount() const { return int(m_running.size()); }
    bool isRunning(const QString& name) const;
    // The names of the running jobs in the order they started, each once.
    QStringList runningNames() const;
    // Ends when no job runs (at once when none does).
    QCoro::Task<void> idle();

    // The process-wide runner, set by the service registry. Until then (and in tests without a registry)
    // one of the process.
    static ConfirmedWrites& shared();
    static void setShared(ConfirmedWrites* runner);

Q_SIGNALS:
    void allEnded();

private:
    QCoro::Task<void> run(ConfirmedJob* job);

    std::vector<ConfirmedJob*> m_running;
};

}  // namespace halvex
