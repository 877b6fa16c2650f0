#pragma once

// Texts and helpers shared by the calendar's action files.
#include "core/clock.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/services/backend/backend_exception.h"

#include <QString>

#include <exception>
#include <optional>

namespace halvex::calendar_actions {

inline const QString kMailHint = u" E-Mail liegt in Kürze unter Nachrichten › Freigabe bereit."_qs;
inline const QString kToMail = u"Zur E-Mail"_qs;

// A change mail waits for approval when the patient has an address and the appointment ends later.
inline bool changeMailExpected(const AppointmentWithDetails& a, const Timestamp& end) {
    return !a.patient.email.value_or(QString()).trimmed().isEmpty() && end > Clock::now();
}

inline QString idText(const std::optional<qint64>& id) { return id ? QString::number(*id) : u"-"_qs; }

// What a debug line may say about a failure: its kind and codes, never its message.
inline QString failureCode(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const BackendException& e) {
        return u"backend status "_qs + QString::number(e.status) + (e.code ? u" code "_qs + *e.code : QString());
    } catch (const std::exception&) {
        return u"local failure"_qs;
    } catch (...) {
    }
    return u"unknown failure"_qs;
}

}  // namespace halvex::calendar_actions
