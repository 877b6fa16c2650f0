/*
 * Keeps the main calendar's view mode, weekend filter and therapist selection as text in the
 * preferences, and clears a waitlist entry away once it has been booked. A setter writes the exact
 * form its getter accepts, so the two must change together. The getters answer none both for an
 * unset key and for text they cannot interpret. The free function at the end shares nothing with
 * the service: it works on the entity service, the local table and the toasts, in that order.
 */
#include "data/services/calendar_preferences/calendar_preferences_service.h"

#include "core/safe_json.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "data/entities/db/waitlist_entry.h"
#include "data/services/preferences/preferences.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/universal_entity_service.h"

namespace halvex {

// These names are what setViewMode stores, so renaming one makes values already stored under it
// read as none.
QString calendarViewModeName(CalendarViewMode mode) {
    switch (mode) {
        case CalendarViewMode::day:
            return u"day"_qs;
        case CalendarViewMode::week:
            return u"week"_qs;
        case CalendarViewMode::weeks:
            return u"weeks"_qs;
    }
    return {};
}

std::optional<CalendarViewMode> calendarViewModeFromName(const QString& name) {
    // The comparison is exact, so "Week" finds no mode. A new mode has to be added to this list as
    // well, or its stored name is not recognised.
    for (CalendarViewMode m : {CalendarViewMode::day, CalendarViewMode::week, CalendarViewMode::weeks})
        if (calendarViewModeName(m) == name) return m;
    return std::nullopt;
}

CalendarPreferencesService::CalendarPreferencesService(Preferences& preferences) : m_preferences(preferences) {}

QCoro::Task<std::optional<CalendarViewMode>> CalendarPreferencesService::getViewMode() {
    const auto stored = m_preferences.getString(QString::fromUtf16(kViewModeKey));
    co_return stored ? calendarViewModeFromName(*stored) : std::nullopt;
}

QCoro::Task<void> CalendarPreferencesService::setViewMode(CalendarViewMode mode) {
    m_preferences.setString(QString::fromUtf16(kViewModeKey), calendarViewModeName(mode));
    // Makes the function a coroutine; the write above is already done when it is reached.
    co_return;
}

// Booleans are stored as "true"/"false"; anything else reads as unset.
QCoro::Task<std::optional<bool>> CalendarPreferencesService::getWeekendFilterEnabled() {
    const auto stored = m_preferences.getString(QString::fromUtf16(kWeekendFilterKey));
    if (stored == u"true") co_return true;
    if (stored == u"false") co_return false;
    co_return std::nullopt;
}

QCoro::Task<void> CalendarPreferencesService::setWeekendFilterEnabled(bool enabled) {
    m_preferences.setString(QString::fromUtf16(kWeekendFilterKey), enabled ? u"true"_qs : u"false"_qs);
    co_return;
}

// The list of texts is stored as a JSON array of texts in the one preference value.
QCoro::Task<std::optional<std::vector<qint64>>> CalendarPreferencesService::getSelectedTherapistIds() {
    const auto stored = m_preferences.getString(QString::fromUtf16(kSelectedTherapistIdsKey));
    if (!stored) co_return std::nullopt;
    // A value that is no JSON array counts as unset, whereas "[]" gives an empty list: a selection
    // of nobody differs from no selection.
    const Json list = parseJsonLimited<Json>(stored->toStdString(), std::size_t(1024) * 1024);
    if (!list.is_array()) co_return std::nullopt;
    std::vector<qint64> ids;
    for (const Json& item : list) {
        // Entries are dropped one by one: ["1.5","-4",7,""] gives {-4}, since 7 is a number rather
        // than a text, and "1.5" and "" do not convert.
        if (!item.is_string()) continue;
        bool ok = false;
        const qint64 id = QString::fromStdString(item.get<std::string>()).toLongLong(&ok);
        if (ok) ids.push_back(id);
    }
    co_return ids;
}

QCoro::Task<void> CalendarPreferencesService::setSelectedTherapistIds(std::vector<qint64> ids) {
    Json list = Json::array();
    // Written as texts, {12, 3} becoming ["12","3"], because the getter skips JSON numbers.
    for (const qint64 id : ids) list.push_back(std::to_string(id));
    m_preferences.setString(QString::fromUtf16(kSelectedTherapistIdsKey), QString::fromStdString(list.dump()));
    co_return;
}

// The entity service and the DAO are held by reference across the awaits, so both must outlive the
// task.
QCoro::Task<void> deleteWaitlistEntryAfterBooking(std::optional<qint64> entryId, UniversalEntityService& entities,
                                                  db::WaitlistEntryDao& dao, ToastRef toasts,
                                                  std::function<QObject*()> currentView) {
    if (!entryId) co_return;
    // When the soft delete reports failure, the local row stays and no toast appears.
    if (!co_await entities.delete_<WaitlistEntry>(*entryId)) co_return;
    try {
        co_await dao.deleteById(*entryId);
    } catch (const std::exception&) {
        // The soft delete stands; the row goes with the next load.
    }
    // The view is asked for only now, after the awaits, so the toast goes to the one current at
    // this moment.
    toasts->logInfo(currentView ? currentView() : nullptr, u"Warteeintrag gelöscht."_qs);
}

}  // namespace halvex
