#pragma once

#include "core/timestamp.h"
#include "data/entities/db/patient.h"
#include "data/services/calendar_import/ics_parser.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <stdexcept>
#include <vector>

namespace halvex {

class UniversalEntityService;

struct MatchedAppointment {
    qint64 patientId = 0;
    QString patientName;  // first and last name
    Timestamp start;
    Timestamp end;  // always after start

    friend bool operator==(const MatchedAppointment&, const MatchedAppointment&) = default;
};

struct CalendarMatchResult {
    std::vector<MatchedAppointment> matched;  // in event order
    int skipped = 0;                          // events from today on without a patient
    int cancelled = 0;                        // events from today on that the calendar cancelled
    // Events that could not be read, in file order, but those of a day before today.
    std::vector<IcsUnreadableEvent> unreadable;
};

// A calendar file the import refuses; what() is the German message for the user.
class CalendarFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Imports the appointments of an iCalendar file: events matched to patients by the names in their
// titles, stored as planned appointments with one orphan prescription per patient.
class CalendarImportService {
public:
    // Limits of a file from outside.
    static constexpr qsizetype kMaxFileBytes = 10 * 1024 * 1024;
    static constexpr std::size_t kMaxEvents = 20000;
    static constexpr int kBatchSize = 100;

    explicit CalendarImportService(UniversalEntityService& entities);

    // Decodes, parses and matches; CalendarFileError for a file that is too large, is no calendar or
    // holds too many events.
    static CalendarMatchResult matchFromBytes(const QByteArray& bytes, const std::vector<Patient>& patients);
    // Without a UTF-8 byte-order mark, folded lines joined on the bytes (IcsParser::unfoldBytes); UTF-8, or
    // Latin-1 when the bytes are no valid UTF-8.
    static QString decodeBytes(const QByteArray& bytes);
    static CalendarMatchResult matchEvents(const std::vector<IcsEvent>& events, const std::vector<Patient>& patients);
    // The number of appointments stored. An appointment the practice already has (the same patient,
    // start and end among the live local appointments) is not stored again, so a file imported twice
    // adds nothing the second time. A failed batch is thrown; batches before it stay stored.
    QCoro::Task<int> importAppointments(std::vector<MatchedAppointment> appointments, qint64 officeId,
                                        qint64 therapistId);

    // Lower case, umlauts and ß spelled out, everything but a–z and 0–9 a blank, blanks collapsed.
    static QString normalize(const QString& text);

private:
    UniversalEntityService& m_entities;
};

}  // namespace halvex
