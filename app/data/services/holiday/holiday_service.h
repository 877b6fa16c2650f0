#pragma once

#include "core/date_time_range.h"

#include <QDate>
#include <QString>

#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace halvex {

// The sixteen German federal states.
enum class GermanFederalState {
    badenWuerttemberg,
    bavaria,
    berlin,
    brandenburg,
    bremen,
    hamburg,
    hesse,
    lowerSaxony,
    mecklenburgWesternPomerania,
    northRhineWestphalia,
    rhinelandPalatinate,
    saarland,
    saxony,
    saxonyAnhalt,
    schleswigHolstein,
    thuringia,
};

QString memberName(GermanFederalState state);
// "GermanFederalState." + member name.
QString toString(GermanFederalState state);
// The two-letter code ("BW", "BY" …).
QString stateCode(GermanFederalState state);

// The state of a German postal code: the digits of the text (everything else dropped) must be
// exactly five; none for other texts and for codes outside the known ranges.
std::optional<GermanFederalState> germanFederalStateForPostalCode(const std::optional<QString>& postalCode);
std::optional<QString> federalStateCodeForPostalCode(const std::optional<QString>& postalCode);

// Easter Sunday of a Gregorian year (anonymous Gregorian algorithm).
QDate easterSunday(int year);
// Buß- und Bettag: the Wednesday from 16 to 22 November.
QDate bussUndBettag(int year);

// The public holidays of one state in one year, by date, in rule order; a later rule for the same
// date replaces the name and keeps the place.
using HolidayList = std::vector<std::pair<QDate, QString>>;
HolidayList computeHolidays(GermanFederalState state, int year);

// German public holidays per federal state, found from a practice's postal code. A missing, malformed
// or unmapped postal code gives no holidays.
class HolidayService {
public:
    virtual ~HolidayService() = default;

    // Each holiday within the range as a whole local day (00:00 to 23:59:59.999) clipped to it.
    virtual std::vector<DateTimeRange> getHolidayRanges(const std::optional<QString>& postalCode,
                                                        const DateTimeRange& range) = 0;
    // The holiday dates from the first to the last day, both included, year by year in rule order.
    virtual std::vector<QDate> holidaysInRange(const QDate& firstDay, const QDate& lastDay,
                                               const std::optional<QString>& postalCode) = 0;
    virtual bool isHoliday(const QDate& date, const std::optional<QString>& postalCode) = 0;
    virtual std::optional<QString> holidayLabel(const QDate& date, const std::optional<QString>& postalCode) = 0;
};

// Computes each state's year once and keeps it for the life of the object. Safe to call from several
// threads: the planner runs the finder on a worker thread.
class HolidayServiceImpl : public HolidayService {
public:
    std::vector<DateTimeRange> getHolidayRanges(const std::optional<QString>& postalCode,
                                                const DateTimeRange& range) override;
    std::vector<QDate> holidaysInRange(const QDate& firstDay, const QDate& lastDay,
                                       const std::optional<QString>& postalCode) override;
    bool isHoliday(const QDate& date, const std::optional<QString>& postalCode) override;
    std::optional<QString> holidayLabel(const QDate& date, const std::optional<QString>& postalCode) override;

    // How many state-years have been computed (each at most once).
    int computedYears() const;

private:
    const HolidayList& holidaysFor(GermanFederalState state, int year);

    mutable std::mutex m_mutex;
    std::map<std::pair<int, int>, HolidayList> m_cache;  // (state, year); entries are never removed
};

}  // namespace halvex
