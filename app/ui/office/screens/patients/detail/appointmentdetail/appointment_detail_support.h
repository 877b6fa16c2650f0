#pragma once

// Small helpers shared by the appointment detail view model's files.
#include "data/database/converters.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/update_result.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace halvex::appointment_detail {

inline bool isBlank(const std::optional<QString>& s) { return !s || s->trimmed().isEmpty(); }

inline std::optional<QString> trimmedOrNone(const std::optional<QString>& s) {
    if (isBlank(s)) return std::nullopt;
    return s->trimmed();
}

inline Json textOrNull(const std::optional<QString>& s) { return s ? Json(s->toStdString()) : Json(nullptr); }
inline Json idOrNull(const std::optional<qint64>& id) { return id ? Json(*id) : Json(nullptr); }

inline bool byStart(const AppointmentWithDetails& a, const AppointmentWithDetails& b) {
    return a.appointment.start < b.appointment.start;
}

// Where an operation reports: the toast service and the page as they were when it started, so that a
// result arriving after the page closed is logged but not shown.
struct Reporter {
    ToastService* toasts;
    QPointer<QObject> context;
    void info(const QString& m) const { toasts->logInfo(context.data(), m); }
    void error(const QString& m) const { toasts->logError(context.data(), m); }
    void blocked(const QString& m) const { toasts->logBlocked(context.data(), m); }
    // Whether a write found the appointment deleted at another desk; told when so.
    bool goneElsewhere(UpdateResult written) const {
        if (written != UpdateResult::Gone) return false;
        tellDeletedElsewhere(*toasts, context.data(), QStringLiteral("Der Termin"));
        return true;
    }
};

}  // namespace halvex::appointment_detail
