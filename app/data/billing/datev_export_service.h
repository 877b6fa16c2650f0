#pragma once

#include "core/timestamp.h"
#include "data/entities/db/invoice.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// One invoice of a DATEV export with the dunning fees booked on it and the name for the booking texts.
struct DatevExportRow {
    qint64 dunningFeeCents = 0;
    Invoice invoice;
    QString patientName;
};

struct DatevYearGroup {
    std::vector<DatevExportRow> rows;
    int year = 0;
};

// The DATEV booking batch ("EXTF", Buchungsstapel, format 700 / 13) of issued invoices: a header, the
// column titles and one booking line per amount, in Latin-1 with CR LF between the lines.
class DatevExportService {
public:
    // The file of the invoices of one calendar year (by the invoices' local creation date). Throws
    // std::invalid_argument for rows of several years and for no rows.
    QByteArray buildBookingBatchBytes(const std::vector<DatevExportRow>& rows) const;
    // The rows by the year of their invoice, years ascending, the order within a year kept.
    std::vector<DatevYearGroup> groupRowsByYear(const std::vector<DatevExportRow>& rows) const;
    // "EXTF_Buchungsstapel_[prefix_]yyyyMMdd.csv" of the date's local day.
    QString fileName(const Timestamp& date, const std::optional<QString>& prefix = std::nullopt) const;

    // A quoted text field of at most `maxLength` characters once its quotes are doubled; line breaks
    // and ";" become blanks, and the cut never splits a doubled quote.
    static QString textField(const QString& text, int maxLength);
    // Each UTF-16 code unit below 256 as that byte, any other as "?".
    static QByteArray latin1(const QString& text);

    static constexpr int kHeaderFields = 31;
    static constexpr int kBookingFields = 125;
};

}  // namespace halvex
