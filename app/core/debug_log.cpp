/*
 * Sends each line to Qt's debug output and to every live capture. Captures join a global list when
 * made and leave it when destroyed, and one mutex guards both the list and the collected lines.
 */
#include "core/debug_log.h"

#include <QDebug>
#include <QMutex>

#include <vector>

namespace halvex {

struct DebugLogCapture::Impl {
    QStringList lines;
};

namespace {
QMutex& captureMutex() {
    static QMutex m;
    return m;
}
std::vector<DebugLogCapture::Impl*>& captures() {
    static std::vector<DebugLogCapture::Impl*> c;
    return c;
}
}  // namespace

void debugLog(const QString& line) {
    {
        QMutexLocker lock(&captureMutex());
        for (auto* c : captures()) c->lines.append(line);
    }
    // Written after the lock is released: the mutex is not recursive, so a message handler that
    // logs again would deadlock under it.
    qDebug().noquote() << line;
}

DebugLogCapture::DebugLogCapture() : d(new Impl) {
    QMutexLocker lock(&captureMutex());
    captures().push_back(d);
}

DebugLogCapture::~DebugLogCapture() {
    {
        QMutexLocker lock(&captureMutex());
        // Off the list before the buffer is freed, so no writer reaches a deleted one.
        std::erase(captures(), d);
    }
    delete d;
}

QStringList DebugLogCapture::lines() const {
    QMutexLocker lock(&captureMutex());
    return d->lines;
}

void DebugLogCapture::clear() {
    QMutexLocker lock(&captureMutex());
    d->lines.clear();
}

}  // namespace halvex
