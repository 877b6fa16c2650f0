#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include "data/services/toast/toast_service.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QObject;

namespace halvex {

class BackendClient;
class Preferences;
class ToastService;
class UniversalEntityService;
namespace db {
class WaitlistEntryDao;
}

// The view modes of the main calendar, in this order.
enum class CalendarViewMode { day, week, weeks };
QString calendarViewModeName(CalendarViewMode mode);
std::optional<CalendarViewMode> calendarViewModeFromName(const QString& name);

// The main calendar's view settings per device, read from and written to the preferences each time.
class CalendarPreferencesService {
public:
    static constexpr const char16_t* kViewModeKey = u"calendar_main_view_mode";
    static constexpr const char16_t* kWeekendFilterKey = u"calendar_main_weekend_filter";
    static constexpr const char16_t* kSelectedTherapistIdsKey = u"calendar_main_selected_therapist_ids";

    explicit CalendarPreferencesService(Preferences& preferences);

    // None when unset or when no mode has the stored name.
    QCoro::Task<std::optional<CalendarViewMode>> getViewMode();
    QCoro::Task<void> setViewMode(CalendarViewMode mode);
    QCoro::Task<std::optional<bool>> getWeekendFilterEnabled();
    QCoro::Task<void> setWeekendFilterEnabled(bool enabled);
    // The stored entries that read as integers, in stored order; none when unset.
    QCoro::Task<std::optional<std::vector<qint64>>> getSelectedTherapistIds();
    QCoro::Task<void> setSelectedTherapistIds(std::vector<qint64> ids);

private:
    Preferences& m_preferences;
};

// Soft-deletes a waitlist entry whose appointments were booked; on success removes the local row and
// shows "Warteeintrag gelöscht." on `currentView` (the view current in the navigator, when there is one).
// Without an id nothing happens.
QCoro::Task<void> deleteWaitlistEntryAfterBooking(std::optional<qint64> entryId, UniversalEntityService& entities,
                                                  db::WaitlistEntryDao& dao, ToastRef toasts,
                                                  std::function<QObject*()> currentView);

// Registry names of the booking flow; they have no operations yet.
class BookingService {
public:
    virtual ~BookingService() = default;
};

class BookingServiceImpl : public BookingService {
public:
    explicit BookingServiceImpl(BackendClient& client) : m_client(client) {}
    BackendClient& client() const { return m_client; }

private:
    BackendClient& m_client;
};

class BookingDraftService {
public:
    bool active = false;
    int days = 30;
    QList<QDate> dates;
};

class CalendarConnectionService {};

}  // namespace halvex
