#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvex {

// Reads the application's package version once, off the user-interface thread. `version` stays
// empty until the answer is there, and for good when it cannot be read.
class VersionLookup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)
    Q_PROPERTY(bool finished READ finished NOTIFY versionChanged)
public:
    // The version without build number, or none when it cannot be read.
    using Source = std::function<QCoro::Task<std::optional<QString>>()>;

    explicit VersionLookup(QObject* parent = nullptr);

    QString version() const { return m_version; }
    bool finished() const { return m_finished; }

    // The package information of the platform; tests put their own in (empty: the default).
    static void setSource(Source source);
    // The default: the application's version, read on a worker thread, build number cut off.
    static QCoro::Task<std::optional<QString>> readPackageVersion();

Q_SIGNALS:
    void versionChanged();

private:
    QCoro::Task<void> run();
    QString m_version;
    bool m_finished = false;
};

}  // namespace halvex
