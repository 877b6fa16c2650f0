#pragma once

#include "core/stream.h"
#include "core/subscription.h"
#include "data/entities/office_permissions.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace halvex {

// Whether the person acting on the device may read the history (the backend reads the log to holders
// of the same right only): the history buttons show only then.
class HistoryAccess : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool allowed READ allowed NOTIFY allowedChanged)
public:
    // Follows the registered permission service; without one nothing is allowed.
    explicit HistoryAccess(QObject* parent = nullptr);

    // Follows these rights instead (tests, pictures).
    void follow(const Stream<OfficePermissions>& rights);
    bool allowed() const { return m_allowed; }

Q_SIGNALS:
    void allowedChanged();

private:
    bool m_allowed = false;
    Subscription m_rights;
};

}  // namespace halvex
