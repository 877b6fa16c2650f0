#pragma once

#include "core/stream.h"
#include "core/subscription.h"
#include "data/entities/office_permissions.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace halvex {

// Whether the person acting on the device holds one right, following the permission service: the
// entries a right guards show only then.
class RightAccess : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool allowed READ allowed NOTIFY allowedChanged)
public:
    // Follows the registered permission service; without one nothing is allowed.
    RightAccess(OfficePermission right, QObject* parent);

    // Follows these rights instead (tests, pictures).
    void follow(const Stream<OfficePermissions>& rights);
    bool allowed() const { return m_allowed; }

Q_SIGNALS:
    void allowedChanged();

private:
    OfficePermission m_right;
    bool m_allowed = false;
    Subscription m_rights;
};

}  // namespace halvex
