/*
 * Creates, changes and deletes team meetings at the backend first and reports each outcome in a
 * toast. Creating and deleting then repeat the change in the local table, where a failure is only
 * logged because the backend already holds the result. The view context is a QPointer, so it reads
 * as null once the view is destroyed during a suspension.
 */
#include "data/services/office/office_meeting_writer.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/database/daos/therapist_meeting_dao.h"
#include "data/services/office/office_service.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "utils/date_time_formatting.h"

#include <exception>

namespace halvex {

OfficeMeetingWriter::OfficeMeetingWriter(UniversalOneToManyService& children, db::TherapistMeetingDao& dao,
                                         OfficeService& office, ToastService& toast)
    : m_children(children), m_dao(dao), m_office(office), m_toast(toast) {}

QDate OfficeMeetingWriter::nextOccurrenceOfWeekday(int weekday, const QDate& today) {
    // Qt counts Monday as 1 to Sunday as 7, hence the + 1. The remainder can be negative in C++,
    // so 7 is added and the remainder taken again: on a Wednesday (3), weekday 0 gives -2, then 5
    // days ahead; weekday 2 gives 0, today itself.
    const int ahead = ((weekday + 1 - today.dayOfWeek()) % 7 + 7) % 7;
    return today.addDays(ahead);
}

QString OfficeMeetingWriter::createdMessage(int weekday, const QDate& today) {
    return u"Meeting erstellt — im Kalender ab "_qs + formattedWeekDayLong(weekday) + u", "_qs +
           nextOccurrenceOfWeekday(weekday, today).toString(u"dd.MM.yyyy"_qs) + u'.';
}

// The services live as long as the registry: held in locals, they stay valid after a suspension even
// when this writer is gone.
QCoro::Task<std::optional<TherapistMeeting>> OfficeMeetingWriter::saveMeeting(QPointer<QObject> context, QString title,
                                                                              int weekday, TimeOfDay startTime,
                                                                              TimeOfDay endTime) {
    UniversalOneToManyService& children = m_children;
    db::TherapistMeetingDao& dao = m_dao;
    const ToastRef toast(m_toast);
    // Stays empty when the lookup throws; the add is then skipped and the shared error toast below
    // covers both cases.
    std::optional<qint64> officeId;
    try {
        officeId = co_await m_office.getOfficeId();
    } catch (const std::exception& e) {
        debugLog(u"❌ Meeting: keine Praxis: "_qs + QString::fromUtf8(e.what()));
    }
    std::optional<TherapistMeeting> stored;
    if (officeId)
        stored = co_await children.add(TherapistMeeting{.createdAt = Clock::now(),
                                                        .therapistId = std::nullopt,
                                                        .officeId = *officeId,
                                                        .title = title.trimmed(),
                                                        .weekday = weekday,
                                                        .startTime = startTime,
                                                        .endTime = endTime});
    if (!stored) {
        toast->logError(context.data(), u"Meeting konnte nicht erstellt werden."_qs);
        co_return std::nullopt;
    }
    // The meeting exists at the backend by now, so a failed local write changes neither the
    // success toast nor the returned meeting.
    try {
        co_await dao.insertOrUpdate(*stored);
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Meeting: lokale Zeile nicht geschrieben: "_qs + QString::fromUtf8(e.what()));
    }
    // Uses the date after the save, so a save running past midnight counts from the new day.
    toast->logInfo(context.data(), createdMessage(weekday, Clock::now().date()));
    co_return stored;
}

QCoro::Task<bool> OfficeMeetingWriter::updateMeeting(QPointer<QObject> context, TherapistMeeting meeting,
                                                     TherapistMeeting base) {
    if (!meeting.id) co_return false;
    const ToastRef toast(m_toast);
    // Compares against base, so the caller must pass the meeting as it was before editing, not a
    // second copy of the edited one.
    const UpdateResult result = co_await updateChecked(m_children, meeting, base);
    const bool ok = result == UpdateResult::Updated;
    // A meeting deleted in the meantime gets its own message; each result other than Gone and
    // Updated ends in the general error. In all but the Updated case the caller gets false.
    if (result == UpdateResult::Gone)
        tellDeletedElsewhere(*toast, context.data(), u"Das Meeting"_qs);
    else if (ok)
        toast->logInfo(context.data(), u"Meeting aktualisiert."_qs);
    else
        toast->logError(context.data(), u"Meeting konnte nicht aktualisiert werden."_qs);
    co_return ok;
}

QCoro::Task<bool> OfficeMeetingWriter::deleteMeeting(QPointer<QObject> context, TherapistMeeting meeting) {
    if (!meeting.id) co_return false;
    const qint64 id = *meeting.id;
    // Bound before the first suspension, because the local delete runs after the backend call,
    // when this writer may be gone.
    db::TherapistMeetingDao& dao = m_dao;
    const ToastRef toast(m_toast);
    const bool ok = co_await m_children.delete_<TherapistMeeting>(id);
    // A refused backend delete leaves the local row in place, so the meeting does not vanish
    // locally while it still exists remotely.
    if (!ok) {
        toast->logError(context.data(), u"Meeting konnte nicht gelöscht werden."_qs);
        co_return false;
    }
    // The backend delete has succeeded, so a failure here is logged and the result remains true.
    try {
        co_await dao.deleteById(id);
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Meeting: lokale Zeile nicht entfernt: "_qs + QString::fromUtf8(e.what()));
    }
    toast->logInfo(context.data(), u"Meeting gelöscht."_qs);
    co_return true;
}

}  // namespace halvex
