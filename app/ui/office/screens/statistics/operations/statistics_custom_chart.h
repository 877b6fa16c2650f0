#pragma once

#include "core/timestamp.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/prescription.h"
#include "data/entities/db/base_entity.h"
#include "ui/office/screens/statistics/statistics_filters.h"

#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace halvex {

// A chart asked for in words, as the chart function answers it and checked against the fixed catalogue
// of sources, dimensions, measures and filters. The chart itself is computed here, on the device.
struct CustomChartSpec {
    QString title = u"KI-Chart"_qs;
    QString chartType = u"pie"_qs;   // "bar" or "pie"
    QString source;                  // "patients", "appointments", "prescriptions", "invoices"
    QString dimension;               // one of the source's dimensions
    QString measure = u"count"_qs;   // "count", "sumEuro", "avgAppointments"
    std::vector<int> ageThresholds;  // ascending, each 1 … 120
    QStringList statusFilter;        // statuses of the source; empty: no filter
    QStringList typeFilter;          // appointment types; empty: no filter
    std::optional<int> monthsBack;   // 1 … 120

    // None when the source or the dimension is not in the catalogue; every other unusable value is
    // dropped or replaced by its default.
    static std::optional<CustomChartSpec> fromJson(const Json& json);
    friend bool operator==(const CustomChartSpec&, const CustomChartSpec&) = default;
};

// One bar or pie section, in display order.
struct CustomChartEntry {
    QRgb color = 0;
    QString label;
    double value = 0;
    friend bool operator==(const CustomChartEntry&, const CustomChartEntry&) = default;
};

// The lists of the statistics screen a chart is computed from.
struct CustomChartInputs {
    const std::vector<Patient>& patients;
    const std::vector<AppointmentWithDetails>& appointmentsIncludingCanceled;
    const std::vector<AppointmentWithDetails>& activeAppointments;
    const std::vector<Prescription>& prescriptions;
    const std::vector<Invoice>& invoices;
    StatisticsTimeRange operationsTimeRange;
    Timestamp now;
};

// The chart's entries: the month series, the age buckets or the top 12 categories (and "Andere"),
// without the entries "Unbekannt".
std::vector<CustomChartEntry> computeCustomChart(const CustomChartSpec& spec, const CustomChartInputs& in);

// A value as the chart writes it: euros, one decimal with a point, or a whole number.
QString customChartValueText(const QString& measure, double value);

inline constexpr QRgb kCustomChartGrey = 0xFF8C8C8C;
inline constexpr QRgb kCustomChartMonthColor = 0xFF4FA571;

}  // namespace halvex
