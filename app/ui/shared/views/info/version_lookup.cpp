/*
 * Delivers the application's version to bindings, once per object. The constructor queues run(),
 * which awaits the source given to setSource(), or readPackageVersion() when that is empty, then
 * stores the answer and signals it. The source is static and shared by all instances, so it has to
 * be set before an object's queued run() begins.
 */
#include "ui/shared/views/info/version_lookup.h"

#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "ui/shared/views/info/brand_info.h"

#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include <qcoro/qcorofuture.h>

namespace halvex {
namespace {
VersionLookup::Source& source() {
    static VersionLookup::Source s;
    return s;
}
}  // namespace

void VersionLookup::setSource(Source s) { source() = std::move(s); }

QCoro::Task<std::optional<QString>> VersionLookup::readPackageVersion() {
    const QString version = co_await QtConcurrent::run([] { return BrandInfo::version(); });
    if (version.trimmed().isEmpty()) co_return std::nullopt;
    co_return version.trimmed();
}

VersionLookup::VersionLookup(QObject* parent) : QObject(parent) {
    // Started from the event loop so that a view binding to it is complete first.
    QTimer::singleShot(0, this, [this] { run(); });
}

QCoro::Task<void> VersionLookup::run() {
    OwnerGuard<VersionLookup> self(this);
    std::optional<QString> version;
    try {
        version = co_await (source() ? source()() : readPackageVersion());
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Version konnte nicht gelesen werden: "_qs + QString::fromUtf8(e.what()));
    }
    // The object can be destroyed during the wait; its members are touched only after this check.
    if (!self) co_return;
    // No answer and an exception both give an empty version, yet finished still turns true, so a
    // view can tell "failed" from "pending".
    m_version = version.value_or(QString());
    m_finished = true;
    Q_EMIT versionChanged();
}

}  // namespace halvex
