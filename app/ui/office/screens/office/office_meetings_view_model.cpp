/*
 * Turns a stream of meeting records into the state a meetings section shows, and hands its three
 * writes to a shared writer. Each list from the stream replaces the state, minus the deleted
 * records, and that state is also where an edit or a deletion looks up its meeting by id. The
 * writes leave the state untouched here, so a change becomes visible when the stream delivers a
 * new list. Times cross to the section as minutes since midnight and are converted back on the way
 * in.
 */
#include "ui/office/screens/office/office_meetings_view_model.h"

#include "data/database/daos/therapist_meeting_dao.h"
#include "data/di/service_registry.h"
#include "data/services/office/office_meeting_writer.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

#include <tuple>

namespace halvex {

namespace {

// Splits minutes since midnight, so 425 becomes 7:05. There is no range check: 1440 gives hour 24.
TimeOfDay timeOf(int minutes) { return TimeOfDay{.hour = minutes / 60, .minute = minutes % 60}; }
int minutesOf(const TimeOfDay& t) { return t.hour * 60 + t.minute; }

// The tuple holds references into m, so it must not outlive the record. A field left out here is
// ignored by the state comparison below, and a change to it alone would compare as equal.
auto fieldsOf(const TherapistMeeting& m) {
    return std::tie(m.id, m.createdAt, m.therapistId, m.officeId, m.title, m.weekday, m.startTime, m.endTime,
                    m.deleted);
}

}  // namespace

QVariantList OfficeMeetingsState::meetingRows() const {
    QVariantList out;
    // A missing id or therapist goes out as an invalid QVariant, the same form changedMeeting
    // reads back as none.
    for (const TherapistMeeting& m : meetings)
        out << QVariantMap{
            {u"id"_qs, m.id ? QVariant::fromValue(*m.id) : QVariant()},
            {u"therapistId"_qs, m.therapistId ? QVariant::fromValue(*m.therapistId) : QVariant()},
            {u"officeId"_qs, QVariant::fromValue(m.officeId)},
            {u"createdAt"_qs, m.createdAt.toQDateTime().toString(Qt::ISODateWithMs)},
            {u"title"_qs, m.title},
            {u"weekday"_qs, m.weekday},
            {u"startMinutes"_qs, minutesOf(m.startTime)},
            {u"endMinutes"_qs, minutesOf(m.endTime)},
        };
    return out;
}

bool operator==(const OfficeMeetingsState& a, const OfficeMeetingsState& b) {
    // The four-iterator form also compares lengths, so a longer list is unequal rather than read
    // past its end. Order counts: the same meetings in another order are a different state.
    return std::equal(a.meetings.begin(), a.meetings.end(), b.meetings.begin(), b.meetings.end(),
                      [](const TherapistMeeting& x, const TherapistMeeting& y) { return fieldsOf(x) == fieldsOf(y); });
}

OfficeMeetingsViewModel::Dependencies OfficeMeetingsViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    // All three services are needed before either part is filled in. Otherwise the writer stays
    // null, which each write method checks before doing anything.
    if (registry.isReady<UniversalOneToManyService>() && registry.isRegistered<db::TherapistMeetingDao>() &&
        registry.isRegistered<OfficeService>()) {
        auto& children = registry.get<UniversalOneToManyService>();
        d.meetings = children.observe<TherapistMeeting>();
        d.writer = std::make_shared<OfficeMeetingWriter>(children, registry.get<db::TherapistMeetingDao>(),
                                                         registry.get<OfficeService>(), ToastService::shared());
    }
    return d;
}

OfficeMeetingsViewModel::OfficeMeetingsViewModel(QObject* parent)
    : OfficeMeetingsViewModel(registryDependencies(), parent) {}

// The base class is initialised before m_deps, so deps.toast is read before deps is moved from.
OfficeMeetingsViewModel::OfficeMeetingsViewModel(Dependencies deps, QObject* parent)
    : StateViewModel<OfficeMeetingsState>(OfficeMeetingsState{}, deps.toast, parent), m_deps(std::move(deps)) {
    // Builds a fresh state from each list, so a meeting that has vanished from the stream vanishes
    // here too. Filtering at this point means updates and deletions cannot find a deleted meeting
    // either.
    listenTo(m_deps.meetings, [this](const std::vector<TherapistMeeting>& list) {
        OfficeMeetingsState next;
        for (const TherapistMeeting& m : list)
            if (!m.deleted) next.meetings.push_back(m);
        setState(std::move(next));
    });
}

void OfficeMeetingsViewModel::saveMeeting(const QString& title, int weekday, int startMinutes, int endMinutes) {
    if (!m_deps.writer) return;
    // The writer is held by the running write, so it outlives this view model if need be.
    auto writer = m_deps.writer;
    // The lambda captures nothing and takes its values as parameters: those are copied into the
    // coroutine's frame, while the closure itself is gone at the end of this statement, possibly
    // with the write still suspended.
    [](std::shared_ptr<OfficeMeetingWriter> w, QPointer<QObject> context, QString t, int day, TimeOfDay start,
       TimeOfDay end) -> QCoro::Task<void> { co_await w->saveMeeting(context, t, day, start, end); }(
        writer, context(), title, weekday, timeOf(startMinutes), timeOf(endMinutes));
}

std::optional<TherapistMeeting> OfficeMeetingsViewModel::changedMeeting(const QVariantMap& changed) const {
    const QVariant id = changed.value(u"id"_qs);
    if (!id.isValid() || id.isNull()) return std::nullopt;
    for (const TherapistMeeting& stored : state().meetings) {
        // A stored meeting without an id compares unequal to any number and is skipped.
        if (stored.id != id.toLongLong()) continue;
        const QVariant therapist = changed.value(u"therapistId"_qs);
        return TherapistMeeting{
            .id = stored.id,
            .createdAt = stored.createdAt,
            .therapistId = therapist.isValid() && !therapist.isNull() ? std::optional<qint64>(therapist.toLongLong())
                                                                      : std::nullopt,
            .officeId = changed.value(u"officeId"_qs, QVariant::fromValue(stored.officeId)).toLongLong(),
            .title = changed.value(u"title"_qs).toString(),
            .weekday = changed.value(u"weekday"_qs).toInt(),
            .startTime = timeOf(changed.value(u"startMinutes"_qs).toInt()),
            .endTime = timeOf(changed.value(u"endMinutes"_qs).toInt()),
            .deleted = false,
        };
    }
    return std::nullopt;
}

void OfficeMeetingsViewModel::updateMeeting(const QVariantMap& changed) {
    const auto meeting = changedMeeting(changed);
    // An id that matches no listed meeting ends here without a write.
    if (!m_deps.writer || !meeting) return;
    [](std::shared_ptr<OfficeMeetingWriter> w, QPointer<QObject> context, TherapistMeeting m) -> QCoro::Task<void> {
        co_await w->updateMeeting(context, std::move(m));
    }(m_deps.writer, context(), *meeting);
}

void OfficeMeetingsViewModel::deleteMeeting(qint64 id) {
    if (!m_deps.writer) return;
    for (const TherapistMeeting& stored : state().meetings) {
        if (stored.id != id) continue;
        // The record is copied into the parameter, because stored refers into the state, which the
        // stream may replace while the write is running.
        [](std::shared_ptr<OfficeMeetingWriter> w, QPointer<QObject> context, TherapistMeeting m) -> QCoro::Task<void> {
            co_await w->deleteMeeting(context, std::move(m));
        }(m_deps.writer, context(), stored);
        return;
    }
}

}  // namespace halvex
