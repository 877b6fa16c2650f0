#pragma once

#include "data/entities/db/therapist_with_details.h"
#include "data/services/appointments/timeline_event_store.h"
#include "data/services/availability/availability_service.h"
#include "ui/shared/views/calendar/timeline_store_facade.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

namespace halvex {

// The therapists whose working time the preview follows: the preferred one (one or none), else the active ones.
std::vector<TherapistWithDetails> previewTherapists(const std::vector<TherapistWithDetails>& all,
                                                    std::optional<qint64> preferredTherapistId);

struct PreviewHourWindow {
    int startHour = 8;
    int endHour = 20;
    friend bool operator==(const PreviewHourWindow&, const PreviewHourWindow&) = default;
};
// From the earliest start to the latest end of all working hours and shifts (an end with minutes
// rounds up), at least two hours and at most up to 24; 8 to 20 without any.
PreviewHourWindow previewHourWindow(const std::vector<TherapistWithDetails>& therapists);
// Whether a therapist works on Saturday or Sunday: a weekly working hour on weekday 5 or 6, or a
// shift on a weekend day from today to 13 days on.
bool previewShowsWeekends(const std::vector<TherapistWithDetails>& therapists, const QDate& today);

// One available block of the preview.
struct PreviewBlock {
    QDate day;
    QDateTime start;
    QDateTime end;
    friend bool operator==(const PreviewBlock&, const PreviewBlock&) = default;
};
// The blocks of the validity days from today: the parsed ranges of each day's weekday (the whole hour
// window when nothing was parsed) cut to the hour window; empty cuts give none. The hours as given.
std::vector<PreviewBlock> previewBlocks(const WeekdayAvailability& parsed, const QDate& today, int validityDays,
                                        int startHour, int endHour);
// The start hour brought into 0 to 22, the end hour into start + 2 to 24.
PreviewHourWindow clampedPreviewHours(int startHour, int endHour);
// Two week grids when the last valid day falls after this Sunday.
bool previewSpansTwoWeeks(const QDate& today, int validityDays);

// The preview's own event store of availability blocks, recomputed only when the availability text,
// the hours or the validity change. QML type WaitlistAvailabilityPreviewModel.
class WaitlistAvailabilityPreviewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString availabilityText READ availabilityText WRITE setAvailabilityText NOTIFY inputsChanged)
    Q_PROPERTY(int validityDays READ validityDays WRITE setValidityDays NOTIFY inputsChanged)
    Q_PROPERTY(int startHour READ startHour WRITE setStartHour NOTIFY inputsChanged)
    Q_PROPERTY(int endHour READ endHour WRITE setEndHour NOTIFY inputsChanged)
    Q_PROPERTY(halvex::TimelineStoreFacade* store READ store CONSTANT)
    Q_PROPERTY(int shownStartHour READ shownStartHour NOTIFY rebuilt)
    Q_PROPERTY(int shownEndHour READ shownEndHour NOTIFY rebuilt)
    Q_PROPERTY(int rebuildCount READ rebuildCount NOTIFY rebuilt)
    Q_PROPERTY(int blockCount READ blockCount NOTIFY rebuilt)
    Q_PROPERTY(bool twoWeeks READ twoWeeks NOTIFY rebuilt)
    Q_PROPERTY(QDateTime thisWeek READ thisWeek NOTIFY rebuilt)
    Q_PROPERTY(QDateTime nextWeek READ nextWeek NOTIFY rebuilt)
public:
    explicit WaitlistAvailabilityPreviewModel(QObject* parent = nullptr);
    ~WaitlistAvailabilityPreviewModel() override;

    QString availabilityText() const { return m_text; }
    void setAvailabilityText(const QString& text);
    int validityDays() const { return m_days; }
    void setValidityDays(int days);
    int startHour() const { return m_startHour; }
    void setStartHour(int hour);
    int endHour() const { return m_endHour; }
    void setEndHour(int hour);

    TimelineStoreFacade* store() const { return m_facade.get(); }
    int shownStartHour() const { return m_shown.startHour; }
    int shownEndHour() const { return m_shown.endHour; }
    int rebuildCount() const { return m_rebuilds; }
    int blockCount() const { return int(m_store.size()); }
    // Today's date is read anew each time.
    bool twoWeeks() const;
    QDateTime thisWeek() const;
    QDateTime nextWeek() const;
    // "KW " and the ISO week of the date.
    Q_INVOKABLE QString weekLabel(const QDateTime& day) const;
    // The blocks of one day as "HH:mm–HH:mm" texts (tests and pictures).
    Q_INVOKABLE QStringList blocksOn(const QDateTime& day) const;
    Q_INVOKABLE bool isToday(const QDateTime& day) const;

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void inputsChanged();
    void rebuilt();

private:
    void rebuild();
    void inputChanged();

    QString m_text;
    int m_days = 7;
    int m_startHour = 8;
    int m_endHour = 20;
    PreviewHourWindow m_shown;
    bool m_complete = false;
    int m_rebuilds = 0;
    AvailabilityService m_parser;
    TimelineEventStore<QVariant> m_store;
    std::unique_ptr<TimelineStoreFacadeOf<QVariant>> m_facade;
};

}  // namespace halvex
