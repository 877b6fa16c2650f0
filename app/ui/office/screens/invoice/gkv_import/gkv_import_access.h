#pragma once

#include "core/stream.h"
#include "data/entities/office_permissions.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace halvex {

// Whether the acting person may import the GKV master data (the right to change the practice's
// settings, which the backend checks on import as well): the entries that lead to the import screen
// show only then.
class GkvImportAccess : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool allowed READ allowed NOTIFY allowedChanged)
public:
    // Follows the registered permission service; without one nothing is allowed.
    explicit GkvImportAccess(QObject* parent = nullptr);

    // Follows these rights instead (tests, pictures).
    void follow(const Stream<OfficePermissions>& rights);
    bool allowed() const { return m_allowed; }

Q_SIGNALS:
    void allowedChanged();

private:
    void apply(const OfficePermissions& rights);

    bool m_allowed = false;
    Subscription m_rights;
};

}  // namespace halvex
