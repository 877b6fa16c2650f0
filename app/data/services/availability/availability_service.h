#pragma once

#include "core/date_time_range.h"
#include "data/entities/db/base_entity.h"
#include "data/entities/db/time_range.h"

#include <QDate>
#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace halvex {

class BackendClient;

// Weekday (0 Monday … 6 Sunday) to its time ranges, sorted by start and merged.
using WeekdayAvailability = std::map<int, std::vector<TimeRange>>;
// A calendar date to its merged time ranges.
using ShiftAvailability = std::map<QDate, std::vector<TimeRange>>;

// The local rule-based parser of German free-text availability ("Mo-Fr vormittags", "Di und Do ab
// 15 Uhr") and of dated shift lists ("12.01. 8-16; 13.01. 9-12"). Holds no state.
class AvailabilityService {
public:
    // Day tokens "#mo" … "#so" (index 0 … 6).
    static const QStringList& weekDaysOrdered();

    // All seven keys (empty lists where nothing was found); an empty map when the prepared text is empty.
    WeekdayAvailability parseAvailability(const QString& text) const;
    // The same ranges as read, in text order, before overlapping and touching ones are joined.
    WeekdayAvailability parseAvailabilityAsWritten(const QString& text) const;
    // The token text the parser reads ("#mo §09:00-12:00 …").
    QString prepareForParsing(const QString& text) const;
    // The ranges of the coming weeks from now on (today's are cut at the current instant).
    std::vector<DateTimeRange> fetchAvailability(const QString& text, int numberOfWeeks) const;
    ShiftAvailability parseShiftSchedule(const QString& text) const;

    // The rewriting passes of prepareForParsing, in their order.
    QString fixDays(const QString& text) const;
    QString fixDayRanges(const QString& text) const;
    QString fixTimes(const QString& text) const;
    QString extendTimesToDayRange(const QString& text) const;
};

// A date-time range from a map with "start" and "end" ISO-8601 texts (with a zone designator that
// instant, without one local time). Throws std::invalid_argument with the reason.
struct DateTimeRangeParsing {
    static DateTimeRange fromMap(const Json& map);
};

// The AI parser behind the backend function "gemini_text" (operation "fetch_availability").
class AvailabilityServiceGemini {
public:
    using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;
    // The largest answer text read.
    static constexpr qsizetype kMaxAnswerChars = 256 * 1024;

    // `delay` waits before the one retry (the application's timers unless a test gives one).
    explicit AvailabilityServiceGemini(BackendClient& client, Delay delay = {});
    virtual ~AvailabilityServiceGemini() = default;

    // The answer text without code fences, or none; one retry after 1 s on failure.
    virtual QCoro::Task<std::optional<QString>> fetchAvailability(QString text);

private:
    struct Attempt {
        bool answered = false;  // status 200
        std::optional<QString> text;
        QString failure;  // the debug line of a failed attempt
    };
    QCoro::Task<Attempt> request(Json body);
    BackendClient& m_client;
    Delay m_delay;
};

// Availability text to concrete date-time ranges: the local parser for simple texts, the AI for the rest.
class AppointmentSuggestionsService {
public:
    virtual ~AppointmentSuggestionsService() = default;
    // None for an empty text or when the AI path fails.
    virtual QCoro::Task<std::optional<std::vector<DateTimeRange>>> fetchAndParseAvailability(
        QString text, int numberOfWeeks = 20) = 0;
};

class AppointmentSuggestionsServiceImpl : public AppointmentSuggestionsService {
public:
    AppointmentSuggestionsServiceImpl(AvailabilityService& local, AvailabilityServiceGemini& ai);
    QCoro::Task<std::optional<std::vector<DateTimeRange>>> fetchAndParseAvailability(QString text,
                                                                                     int numberOfWeeks = 20) override;
    // Whether the text needs the AI parser (exceptions, weeks, months).
    static bool needsGemini(const QString& text);
    // The ranges of an AI answer text: a list of {start, end} or {"slots": list}. Throws on anything else.
    static std::vector<DateTimeRange> decodeAnswer(const QString& answer);

private:
    AvailabilityService& m_local;
    AvailabilityServiceGemini& m_ai;
};

}  // namespace halvex
