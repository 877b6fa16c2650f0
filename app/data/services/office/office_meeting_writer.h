#pragma once

#include "data/entities/db/therapist_meeting.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class OfficeService;
class ToastService;
class UniversalOneToManyService;
namespace db {
class TherapistMeetingDao;
}

// The practice's weekly team meetings: created, updated and soft-deleted at the backend through the
// child-table sync service and mirrored into the local meeting table; each operation tells its outcome
// in a toast on the given view context.
class OfficeMeetingWriter {
public:
    OfficeMeetingWriter(UniversalOneToManyService& children, db::TherapistMeetingDao& dao, OfficeService& office,
                        ToastService& toast);

    // A meeting of the whole practice (no therapist), created now, with the trimmed title; the stored
    // meeting, or none when the practice id or the backend failed.
    QCoro::Task<std::optional<TherapistMeeting>> saveMeeting(QPointer<QObject> context, QString title, int weekday,
                                                             TimeOfDay startTime, TimeOfDay endTime);
    // Writes the changed record; nothing without an id.
    // `base`: the meeting as the page showed it; only what differs from it is written.
    QCoro::Task<bool> updateMeeting(QPointer<QObject> context, TherapistMeeting meeting, TherapistMeeting base);
    // Marks the meeting deleted at the backend, then removes it from the local table; nothing without an id.
    QCoro::Task<bool> deleteMeeting(QPointer<QObject> context, TherapistMeeting meeting);

    // The next day from `today` on (today itself) that falls on the weekday (0 Monday to 6 Sunday),
    // counted in calendar days.
    static QDate nextOccurrenceOfWeekday(int weekday, const QDate& today);
    // The success text of a new meeting: its weekday and the German date of nextOccurrenceOfWeekday.
    static QString createdMessage(int weekday, const QDate& today);

private:
    UniversalOneToManyService& m_children;
    db::TherapistMeetingDao& m_dao;
    OfficeService& m_office;
    ToastService& m_toast;
};

}  // namespace halvex
