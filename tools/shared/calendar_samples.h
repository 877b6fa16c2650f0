#pragma once

#include "data/entities/db/appointment_with_details.h"
#include "data/services/calendar_preferences/calendar_preferences_service.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/preferences/preferences.h"
#include "ui/office/screens/calendar/calendar_view_model.h"

#include <QDateTime>
#include <QObject>
#include <QVariantList>

#include <memory>
#include <vector>

namespace halvex::tools {

// A real calendar view model over a practice like the demo practice (Freiburg; Katrin Engel and
// Daniel Brückner working Monday to Friday 8 to 18), fed as the services would feed it, with its
// appointments in the main event store (QML type SampleCalendar of the module HalvexSamples).
// Set the practice and the clock first, then open().
class SampleCalendar : public QObject {
    Q_OBJECT
    Q_PROPERTY(halvex::CalendarViewModel* viewModel READ viewModel NOTIFY viewModelChanged)
public:
    explicit SampleCalendar(QObject* parent = nullptr);
    ~SampleCalendar() override;

    CalendarViewModel* viewModel() const { return m_vm.get(); }

    // Fixes the application clock until this object goes (an invalid date-time gives it back).
    Q_INVOKABLE void fixClock(const QDateTime& now);
    // Therapists 1 … count (the two demo therapists first), the slot length and the default-length preset.
    Q_INVOKABLE void setPractice(int therapistCount, int slotLength, const QString& durationPreset, bool showWeekends);
    // Creates the view model (from the current clock); later deliveries reach it as they come.
    Q_INVOKABLE void open();
    // Puts the appointments into the store through the appointment service's event rules. Keys: id,
    // therapistId, start (Date), minutes, status, firstName, lastName, blocker, and for one patient's
    // prescription patientId and prescriptionId (a prescription of ten physiotherapy appointments).
    Q_INVOKABLE void setAppointments(const QVariantList& appointments);
    // A demo week from its Monday: overlaps, a blocker, past days with statuses set and some pending.
    Q_INVOKABLE void fillDemoWeek(const QDateTime& monday);
    // `count` appointments spread over the therapists and the five weekdays of the week.
    Q_INVOKABLE void fillBusyWeek(const QDateTime& monday, int count);
    Q_INVOKABLE void setDayNote(const QDateTime& day, const QString& note);
    // The stored roles ("physiotherapist,sport_therapist") and gender ("female") of a therapist.
    Q_INVOKABLE void setTherapistProfile(int therapistId, const QString& roles, const QString& gender);
    Q_INVOKABLE void clearAppointments();
    // An absence in force (or a request) of a therapist.
    Q_INVOKABLE void addAbsence(int therapistId, const QDateTime& start, const QDateTime& end, const QString& reason,
                                bool requested = false);
    // A weekly meeting of the whole practice (weekday 0 = Monday), in force from createdAt's day on.
    Q_INVOKABLE void addMeeting(int weekday, int startHour, int endHour, const QString& title, const QDateTime& createdAt);
    // Replaces a therapist's working hours by rows {weekday, from, to} (hours); none: no hours at all.
    Q_INVOKABLE void setWorkingHours(int therapistId, const QVariantList& rows);

    std::vector<AppointmentWithDetails> appointments() const { return m_appointments; }
    void putAppointments(std::vector<AppointmentWithDetails> list);

Q_SIGNALS:
    void viewModelChanged();

private:
    AppointmentWithDetails make(qint64 id, qint64 therapistId, const QDateTime& start, int minutes, const QString& status,
                                const QString& first, const QString& last, bool blocker) const;

    class NoAppointments;
    class Prescriptions;
    std::unique_ptr<NoAppointments> m_service;
    std::unique_ptr<Prescriptions> m_prescriptions;
    HolidayServiceImpl m_holidays;
    InMemoryPreferences m_preferences;
    CalendarPreferencesService m_calendarPreferences{m_preferences};
    Stream<AppLockState> m_lock;
    Stream<std::vector<TherapistWithDetails>> m_therapists = Stream<std::vector<TherapistWithDetails>>::replaying();
    Stream<std::optional<Office>> m_office = Stream<std::optional<Office>>::replaying();
    Stream<std::vector<CalendarDayNote>> m_notes = Stream<std::vector<CalendarDayNote>>::replaying();
    Stream<std::vector<Invoice>> m_invoices = Stream<std::vector<Invoice>>::replaying();
    std::vector<TherapistWithDetails> m_therapistList;
    std::vector<CalendarDayNote> m_noteList;
    std::vector<AppointmentWithDetails> m_appointments;
    std::unique_ptr<CalendarViewModel> m_vm;
    bool m_clockFixed = false;
};

void registerCalendarSamples();

}  // namespace halvex::tools
