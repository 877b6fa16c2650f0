#pragma once

#include "core/stream.h"
#include "data/entities/db/therapist_meeting.h"
#include "ui/shared/view_model/state_view_model.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

namespace halvex {

class OfficeMeetingWriter;

// The practice's meetings that are not deleted, as the meeting records' stream gives them.
struct OfficeMeetingsState {
    Q_GADGET
    Q_PROPERTY(QVariantList meetings READ meetingRows)
public:
    std::vector<TherapistMeeting> meetings;

    // One map per meeting: id, therapistId (null for the whole practice), officeId, createdAt (ISO text),
    // title, weekday, startMinutes and endMinutes (minutes since midnight).
    QVariantList meetingRows() const;

    friend bool operator==(const OfficeMeetingsState& a, const OfficeMeetingsState& b);
};

// The practice settings' meetings for the meetings section: the list and the three writes.
class OfficeMeetingsViewModel : public StateViewModel<OfficeMeetingsState> {
    Q_OBJECT
    QML_ELEMENT
public:
    struct Dependencies {
        Stream<std::vector<TherapistMeeting>> meetings;
        // None: the writes do nothing.
        std::shared_ptr<OfficeMeetingWriter> writer;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit OfficeMeetingsViewModel(QObject* parent = nullptr);
    OfficeMeetingsViewModel(Dependencies deps, QObject* parent = nullptr);

    Q_INVOKABLE void saveMeeting(const QString& title, int weekday, int startMinutes, int endMinutes);
    // The changed meeting as the section builds it (a map like meetingRows'); the creation time is the
    // stored meeting's.
    Q_INVOKABLE void updateMeeting(const QVariantMap& changed);
    Q_INVOKABLE void deleteMeeting(qint64 id);

    // The record of a changed meeting's map, over the stored meeting with that id; none without one.
    std::optional<TherapistMeeting> changedMeeting(const QVariantMap& changed) const;

private:
    Dependencies m_deps;
};

}  // namespace halvex
