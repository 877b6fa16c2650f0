/*
 * Turns a JSON chart request into a checked spec and computes the chart's coloured, labelled
 * entries from the statistics lists. CustomChartSpec::fromJson does all the checking, so the
 * computing code relies on its guarantees: known source and dimension, sorted thresholds, bounded
 * months. computeCustomChart picks one of three routes by dimension (month series, age buckets,
 * ranked categories) and then drops the "Unbekannt" entries. Filters and the time window are
 * applied row by row, and days, hours and months are taken in local time. Nothing is kept between
 * calls except the constant catalogue.
 */
#include "ui/office/screens/statistics/operations/statistics_custom_chart.h"

#include "data/entities/enums/appointment_enums.h"
#include "data/entities/enums/patient_enums.h"
#include "ui/office/screens/statistics/operations/statistics_operations.h"
#include "ui/office/screens/statistics/statistics_view_model.h"
#include "utils/age_suffix.h"
#include "utils/date_time_formatting.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>

namespace halvex {

namespace {

// Holds views only, so the texts must outlive it; the string literals in catalogue() do.
struct SourceCatalogue {
    QStringView source;
    std::vector<QStringView> dimensions;
    std::vector<QStringView> statuses;
};

// Built on the first call and never changed, so pointers to its entries stay valid. An empty
// status list means that no status filter is accepted for that source.
const std::array<SourceCatalogue, 4>& catalogue() {
    static const std::array<SourceCatalogue, 4> all{{
        {u"patients", {u"age", u"gender", u"insurance", u"city", u"month"}, {}},
        {u"appointments",
         {u"therapist", u"status", u"weekday", u"hour", u"month", u"appointmentType"},
         {u"planned", u"completed", u"didNotShowUp", u"canceledByOffice", u"canceledByPatient", u"canceledLate"}},
        {u"prescriptions", {u"month"}, {}},
        {u"invoices", {u"month", u"status"}, {u"draft", u"issued", u"paid", u"cancelled"}},
    }};
    return all;
}

constexpr std::array<QStringView, 3> kTypes{u"physiotherapie", u"sporttherapie", u"heilpraktiker"};

bool inCatalogue(const std::vector<QStringView>& list, const QString& value) {
    return std::find(list.begin(), list.end(), QStringView(value)) != list.end();
}

void addOnce(QStringList& list, const QString& value) {
    if (!list.contains(value)) list << value;
}

// A missing key and a value of another type both give nullopt, so callers handle one failure case
// and get<std::string> cannot throw on a wrong type.
std::optional<QString> textOf(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The palette of the therapist colours, taken in the order 0, 6, 7, 2, 4, 5, 9.
QRgb paletteColor(std::size_t position) {
    static constexpr std::array<QRgb, 10> palette{0xFF4FA571, 0xFF007283, 0xFF007AA4, 0xFF577DBA, 0xFF967CBE,
                                                  0xFFC97A83, 0xFFE0A23C, 0xFFE07A5E, 0xFF5D6BC0, 0xFF9B5B8F};
    static constexpr std::array<int, 7> order{0, 6, 7, 2, 4, 5, 9};
    // The position wraps around after seven colours: position 1 gives palette[6], and position 7
    // gives palette[0] again.
    return palette[std::size_t(order[position % order.size()])];
}

QString unknownLabel() { return u"Unbekannt"_qs; }

// Trimmed, its first character upper-cased, "Unbekannt" when empty.
QString capitalised(const std::optional<QString>& value) {
    QString t = value.value_or(QString()).trimmed();
    if (t.isEmpty()) return unknownLabel();
    return t.left(1).toUpper() + t.mid(1);
}

// No value and an unrecognised value both end up as "Unbekannt", an entry that computeCustomChart
// removes again.
QString genderLabel(const std::optional<QString>& gender) {
    const auto g = genderTypeFromValue(gender ? OptText(QStringView(*gender)) : std::nullopt);
    if (g == GenderType::male) return u"Männlich"_qs;
    if (g == GenderType::female) return u"Weiblich"_qs;
    if (g == GenderType::diverse) return u"Divers"_qs;
    return unknownLabel();
}

// Expects the status already trimmed and lower-cased. All statuses not named here share the label
// "Sonstige" and are therefore added up in one category.
QString invoiceStatusLabel(const QString& normalised) {
    if (normalised == u"draft") return u"Entwurf"_qs;
    if (normalised == u"issued") return u"Gestellt"_qs;
    if (normalised == u"paid") return u"Bezahlt"_qs;
    if (normalised == u"cancelled" || normalised == u"canceled") return u"Storniert"_qs;
    return u"Sonstige"_qs;
}

bool isStorno(const Invoice& i) { return i.type.trimmed().toLower() == u"storno"; }

// A storno invoice is left out before the status filter is looked at, so no filter can bring it
// back, neither in counts nor in euro sums.
bool invoicePasses(const CustomChartSpec& spec, const Invoice& i) {
    if (isStorno(i)) return false;
    return spec.statusFilter.isEmpty() || spec.statusFilter.contains(i.status.trimmed().toLower());
}

// Values within one filter are alternatives, while the two filters must both hold. The
// appointment's enum values are turned back into names because the spec stores its filters as
// text.
bool matchesStatusFilter(const CustomChartSpec& spec, const Appointment& a) {
    if (!spec.statusFilter.isEmpty() && !spec.statusFilter.contains(enumName(a.appointmentStatus()))) return false;
    if (!spec.typeFilter.isEmpty() && !spec.typeFilter.contains(value(appointmentTypeFromValue(a.type)))) return false;
    return true;
}

Timestamp prescriptionDate(const Prescription& p) { return p.date.value_or(p.createdAt); }

// The spec's own monthsBack takes precedence over the time range chosen on the screen. Without a
// result there is no lower limit, and beforeWindow then lets each date through.
std::optional<Timestamp> customChartWindowStart(const CustomChartSpec& spec, const CustomChartInputs& in) {
    if (spec.monthsBack) return Timestamp::fromQDateTime(monthsAgoClamped(in.now.toLocal().toQDateTime(), *spec.monthsBack));
    return operationsRangeStart(in.operationsTimeRange, in.now);
}

// The start itself belongs to the window: a date equal to it is kept.
bool beforeWindow(const std::optional<Timestamp>& window, const Timestamp& date) { return window && date < *window; }

struct Category {
    QString label;
    double total = 0;
    std::optional<QRgb> color;
    // Stays 0 for other dimensions, which sort by label or total instead.
    int order = 0;  // weekday 0 … 6
};

// Adds up values per label. The hash maps a label to its position in the vector, which keeps the
// order of first appearance, so the later stable sort leaves ties in that order.
class Categories {
public:
    void add(const QString& label, double value, std::optional<QRgb> color = std::nullopt, int order = 0) {
        const auto it = m_index.constFind(label);
        if (it != m_index.constEnd()) {
            // Only the total grows; colour and order stay as the first row with this label set
            // them.
            m_list[std::size_t(*it)].total += value;
            return;
        }
        m_index.insert(label, int(m_list.size()));
        m_list.push_back({label, value, color, order});
    }
    // Hands out the vector itself so that the caller can sort it. Sorting makes the positions in
    // m_index stale, so add() must not be called afterwards.
    std::vector<Category>& list() { return m_list; }

private:
    QHash<QString, int> m_index;
    std::vector<Category> m_list;
};

// Collects one total per label, sorts, then cuts the list to twelve entries plus a grey remainder.
// A source and dimension pair without a branch here yields an empty result.
std::vector<CustomChartEntry> customChartCategories(const CustomChartSpec& spec, const CustomChartInputs& in) {
    const std::optional<Timestamp> window = customChartWindowStart(spec, in);
    Categories categories;
    const QString& dim = spec.dimension;
    if (spec.source == u"patients") {
        if (dim == u"gender" || dim == u"insurance" || dim == u"city") {
            for (const Patient& p : in.patients) {
                // A patient without a creation date is kept whatever the window is; only a known
                // date can exclude one.
                if (p.createdAt && beforeWindow(window, *p.createdAt)) continue;
                categories.add(dim == u"gender" ? genderLabel(p.gender) : capitalised(dim == u"insurance" ? p.insuranceType : p.city), 1);
            }
        }
    } else if (spec.source == u"appointments") {
        static constexpr std::array<QStringView, 7> days{u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So"};
        for (const AppointmentWithDetails& d : in.appointmentsIncludingCanceled) {
            const Appointment& a = d.appointment;
            if (beforeWindow(window, a.start) || !matchesStatusFilter(spec, a)) continue;
            if (dim == u"therapist") {
                categories.add((d.therapist.firstName + u' ' + d.therapist.lastName).trimmed(), 1, d.therapist.getColor());
            } else if (dim == u"status") {
                categories.add(label(a.appointmentStatus()), 1);
            } else if (dim == u"weekday") {
                // Qt numbers weekdays from Monday = 1 to Sunday = 7, so subtracting 1 gives both
                // the index into days and the sort key.
                const int day = a.start.toLocal().date().dayOfWeek() - 1;
                categories.add(days[std::size_t(day)].toString(), 1, std::nullopt, day);
            } else if (dim == u"hour") {
                // The hour is padded to two digits so that the sort by label below is also the
                // order of the day: "08:00" comes before "10:00".
                categories.add(QStringLiteral("%1:00").arg(a.start.toLocal().time().hour(), 2, 10, QChar(u'0')), 1);
            } else if (dim == u"appointmentType") {
                categories.add(label(appointmentTypeFromValue(a.type)), 1);
            }
        }
    } else if (spec.source == u"invoices" && dim == u"status") {
        for (const Invoice& i : in.invoices) {
            if (beforeWindow(window, i.createdAt) || !invoicePasses(spec, i)) continue;
            // Totals are stored in cents and charted in euros, so 12345 becomes 123.45. With any
            // other measure each invoice counts as 1.
            categories.add(invoiceStatusLabel(i.status.trimmed().toLower()), spec.measure == u"sumEuro" ? double(i.totalCents) / 100.0 : 1.0);
        }
    }

    std::vector<Category>& list = categories.list();
    // Weekdays and hours keep their natural order; the remaining dimensions put the largest total
    // first, which decides what falls under "Andere".
    if (dim == u"weekday")
        std::stable_sort(list.begin(), list.end(), [](const Category& a, const Category& b) { return a.order < b.order; });
    else if (dim == u"hour")
        std::stable_sort(list.begin(), list.end(), [](const Category& a, const Category& b) { return a.label < b.label; });
    else
        std::stable_sort(list.begin(), list.end(), [](const Category& a, const Category& b) { return a.total > b.total; });

    std::vector<CustomChartEntry> out;
    double rest = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i >= 12) {
            rest += list[i].total;
            continue;
        }
        // Only therapists bring their own colour. Otherwise the colour follows the rank after
        // sorting, so a category can change colour when the totals change.
        const QRgb color = dim == u"therapist" && list[i].color ? *list[i].color : paletteColor(i);
        out.push_back({color, list[i].label, list[i].total});
    }
    // With 15 categories, positions 12 to 14 are summed here. A remainder of zero or less adds no
    // entry.
    if (list.size() > 12 && rest > 0) out.push_back({kCustomChartGrey, u"Andere"_qs, rest});
    return out;
}

// n thresholds make n + 1 buckets. With 18 and 65 these are "unter 18", "18-64" and "65+"; a
// patient aged exactly 18 falls into the second, because a threshold is the first age of its
// bucket.
std::vector<CustomChartEntry> customChartAgeBuckets(const CustomChartSpec& spec, const CustomChartInputs& in) {
    std::vector<int> thresholds = spec.ageThresholds;
    if (thresholds.empty()) thresholds = {10, 20, 30, 40, 50, 60, 70, 80, 90};
    const std::size_t n = thresholds.size();
    std::vector<CustomChartEntry> buckets;
    buckets.push_back({paletteColor(0), u"unter "_qs + QString::number(thresholds[0]), 0});
    for (std::size_t i = 1; i < n; ++i)
        buckets.push_back({paletteColor(i), QString::number(thresholds[i - 1]) + u'-' + QString::number(thresholds[i] - 1), 0});
    buckets.push_back({paletteColor(n), QString::number(thresholds[n - 1]) + u'+', 0});

    const std::optional<Timestamp> window = customChartWindowStart(spec, in);
    const QDate today = in.now.toLocal().date();
    double withoutAge = 0;
    for (const Patient& p : in.patients) {
        if (p.createdAt && beforeWindow(window, *p.createdAt)) continue;
        // Counted apart, since without a birth date no bucket fits; the grey entry made from this
        // count is labelled "Unbekannt".
        if (!p.birthDate) {
            withoutAge += 1;
            continue;
        }
        const int age = ageInYears(p.birthDate->toLocal().date(), today);
        // Starts at the open-ended last bucket, which remains when no threshold is above the age.
        // The search takes the first threshold above it and so depends on ascending order.
        std::size_t bucket = n;
        for (std::size_t i = 0; i < n; ++i)
            if (thresholds[i] > age) {
                bucket = i;
                break;
            }
        buckets[bucket].value += 1;
    }
    if (withoutAge > 0) buckets.push_back({kCustomChartGrey, unknownLabel(), withoutAge});
    return buckets;
}

// The series needs a fixed number of bars, so the unlimited range is drawn as twelve months as
// well.
int monthsOfRange(StatisticsTimeRange range) {
    switch (range) {
    case StatisticsTimeRange::last30Days: return 1;
    case StatisticsTimeRange::last3Months: return 3;
    case StatisticsTimeRange::last6Months: return 6;
    case StatisticsTimeRange::last12Months:
    case StatisticsTimeRange::all: return 12;
    }
    return 12;
}

// One row reduced to what the month series needs: when it happened and how much it adds to that
// month.
struct ChartEvent {
    Timestamp date;
    double value = 1;
};

// Applies the status, type and storno rules but no time window; customChartMonthSeries discards
// dates outside its months itself.
std::vector<ChartEvent> customChartEvents(const CustomChartSpec& spec, const CustomChartInputs& in) {
    std::vector<ChartEvent> out;
    if (spec.source == u"appointments") {
        for (const AppointmentWithDetails& d : in.appointmentsIncludingCanceled)
            if (matchesStatusFilter(spec, d.appointment)) out.push_back({d.appointment.start, 1});
    } else if (spec.source == u"prescriptions") {
        for (const Prescription& p : in.prescriptions)
            if (!p.isOrphan()) out.push_back({prescriptionDate(p), 1});
    } else if (spec.source == u"invoices") {
        for (const Invoice& i : in.invoices)
            if (invoicePasses(spec, i)) out.push_back({i.createdAt, spec.measure == u"sumEuro" ? double(i.totalCents) / 100.0 : 1.0});
    } else if (spec.source == u"patients") {
        // Without a creation date there is no month to count the patient in, so the patient is
        // skipped here, unlike in the category and age charts.
        for (const Patient& p : in.patients)
            if (p.createdAt) out.push_back({*p.createdAt, 1});
    }
    return out;
}

// Gives one entry per calendar month, oldest first and the current month last. Months without data
// stay in the series with 0.
std::vector<CustomChartEntry> customChartMonthSeries(const CustomChartSpec& spec, const CustomChartInputs& in) {
    const int n = spec.monthsBack.value_or(monthsOfRange(in.operationsTimeRange));
    const QDate current = in.now.toLocal().date();
    const auto slotOf = [&](const Timestamp& t) {
        const QDate d = t.toLocal().date();
        // With March 2025 as the current month and n = 6, a date in November 2024 gives -12 + 8 +
        // 5 = 1, the second bar after October. Older and future dates fall outside 0 to n - 1 and
        // become -1.
        const int slot = (d.year() - current.year()) * 12 + d.month() - current.month() + n - 1;
        return slot >= 0 && slot < n ? slot : -1;
    };
    std::vector<double> values(std::size_t(n), 0.0);
    // Averages appointments per prescription, grouped by the prescription's month and not by the
    // appointment's. Two prescriptions of one month with 6 and 3 appointments give 4.5.
    if (spec.measure == u"avgAppointments") {
        QHash<qint64, int> appointmentsByPrescription;
        for (const AppointmentWithDetails& d : in.activeAppointments)
            if (d.appointment.prescriptionId) ++appointmentsByPrescription[*d.appointment.prescriptionId];
        std::vector<double> sums(std::size_t(n), 0.0), counts(std::size_t(n), 0.0);
        for (const Prescription& p : in.prescriptions) {
            if (!p.id || p.isOrphan()) continue;
            const int slot = slotOf(prescriptionDate(p));
            if (slot < 0) continue;
            counts[std::size_t(slot)] += 1;
            // value() returns 0 for a prescription without active appointments, so it still counts
            // in the divisor and lowers the average.
            sums[std::size_t(slot)] += appointmentsByPrescription.value(*p.id);
        }
        for (int i = 0; i < n; ++i) values[std::size_t(i)] = counts[std::size_t(i)] > 0 ? sums[std::size_t(i)] / counts[std::size_t(i)] : 0;
    } else {
        for (const ChartEvent& e : customChartEvents(spec, in))
            if (const int slot = slotOf(e.date); slot >= 0) values[std::size_t(slot)] += e.value;
    }
    std::vector<CustomChartEntry> out;
    // Starts from the first of the month because addMonths shortens days a month lacks; day 1
    // exists in each month, so no step shifts.
    const QDate first = QDate(current.year(), current.month(), 1).addMonths(-(n - 1));
    for (int i = 0; i < n; ++i) {
        const QDate month = first.addMonths(i);
        out.push_back({kCustomChartMonthColor,
                       QStringLiteral("%1/%2").arg(month.month(), 2, 10, QChar(u'0')).arg(((month.year() % 100) + 100) % 100),
                       values[std::size_t(i)]});
    }
    return out;
}

std::vector<CustomChartEntry> rawCustomChartData(const CustomChartSpec& spec, const CustomChartInputs& in) {
    if (spec.dimension == u"month") return customChartMonthSeries(spec, in);
    if (spec.dimension == u"age") return customChartAgeBuckets(spec, in);
    return customChartCategories(spec, in);
}

}  // namespace

// Source and dimension decide whether there is a spec at all. The measure and status checks
// further down depend on both, so they have to be settled first.
std::optional<CustomChartSpec> CustomChartSpec::fromJson(const Json& j) {
    if (!j.is_object()) return std::nullopt;
    const std::optional<QString> source = textOf(j, "source"), dimension = textOf(j, "dimension");
    if (!source || !dimension) return std::nullopt;
    const SourceCatalogue* entry = nullptr;
    for (const SourceCatalogue& c : catalogue())
        if (c.source == *source) entry = &c;
    if (!entry || !inCatalogue(entry->dimensions, *dimension)) return std::nullopt;

    CustomChartSpec spec;
    spec.source = *source;
    spec.dimension = *dimension;
    if (const auto it = j.find("ageThresholds"); it != j.end() && it->is_array()) {
        // The limits are checked before rounding, and rounding cannot leave 1 to 120 again: 17.5
        // becomes 18, while 0.6 is dropped.
        for (const Json& v : *it)
            if (v.is_number() && v.get<double>() >= 1 && v.get<double>() <= 120) spec.ageThresholds.push_back(int(std::round(v.get<double>())));
        // customChartAgeBuckets builds its labels from neighbouring thresholds and searches them
        // from the front, so it needs them ascending.
        std::sort(spec.ageThresholds.begin(), spec.ageThresholds.end());
    }
    if (const auto it = j.find("statusFilter"); it != j.end() && it->is_array()) {
        for (const Json& v : *it) {
            if (!v.is_string()) continue;
            const QString s = QString::fromStdString(v.get<std::string>());
            // The general word "canceled" is not a catalogue status. It is translated to the
            // invoice status here and to the three appointment statuses below; addOnce prevents
            // repeats when these are also named singly.
            if (s == u"canceled" && spec.source == u"invoices") {
                addOnce(spec.statusFilter, u"cancelled"_qs);
            } else if (s == u"canceled" && spec.source == u"appointments") {
                for (const char16_t* c : {u"canceledByOffice", u"canceledByPatient", u"canceledLate"}) addOnce(spec.statusFilter, QString::fromUtf16(c));
            } else if (inCatalogue(entry->statuses, s)) {
                addOnce(spec.statusFilter, s);
            }
        }
    }
    if (const auto it = j.find("typeFilter"); spec.source == u"appointments" && it != j.end() && it->is_array()) {
        for (const Json& v : *it) {
            if (!v.is_string()) continue;
            const QString s = QString::fromStdString(v.get<std::string>());
            if (std::find(kTypes.begin(), kTypes.end(), QStringView(s)) != kTypes.end()) addOnce(spec.typeFilter, s);
        }
    }
    const std::optional<QString> measure = textOf(j, "measure");
    // A measure that does not suit the source or dimension is ignored and the default "count"
    // stays.
    if (measure == u"sumEuro" && spec.source == u"invoices")
        spec.measure = u"sumEuro"_qs;
    else if (measure == u"avgAppointments" && spec.source == u"prescriptions" && spec.dimension == u"month")
        spec.measure = u"avgAppointments"_qs;
    if (const std::optional<QString> title = textOf(j, "title"); title && !title->trimmed().isEmpty()) spec.title = title->trimmed();
    // Averages are always drawn as bars, since they do not add up to a whole. Otherwise only an
    // explicit "bar" avoids the pie.
    spec.chartType = spec.measure == u"avgAppointments" || textOf(j, "chartType") == u"bar" ? u"bar"_qs : u"pie"_qs;
    // Clamped while still a double, so a huge number becomes 120 instead of overflowing int; 0 and
    // negative numbers become 1. The month series relies on at least one month.
    if (const auto it = j.find("monthsBack"); it != j.end() && it->is_number())
        spec.monthsBack = int(std::clamp(std::round(it->get<double>()), 1.0, 120.0));
    return spec;
}

std::vector<CustomChartEntry> computeCustomChart(const CustomChartSpec& spec, const CustomChartInputs& in) {
    std::vector<CustomChartEntry> out = rawCustomChartData(spec, in);
    // Runs after the colours are assigned, so removing an entry does not recolour the others.
    std::erase_if(out, [](const CustomChartEntry& e) { return e.label == u"Unbekannt"; });
    return out;
}

QString customChartValueText(const QString& measure, double value) {
    // Converts euros back to whole cents. Rounding is needed because a product such as 123.45 *
    // 100 can land just beside the integer.
    if (measure == u"sumEuro") return StatisticsViewModel::formatEuro(std::llround(value * 100));
    if (measure == u"avgAppointments") return QString::number(value, 'f', 1);
    return QString::number(std::llround(value));
}

}  // namespace halvex
