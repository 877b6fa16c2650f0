#pragma once

#include "core/stream.h"
#include "data/billing/small_business.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/bank_transaction.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/invoice_item.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/prescription.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/therapist_absence.h"
#include "data/entities/db/therapist_shift.h"
#include "data/entities/db/therapist_working_hour.h"
#include "data/entities/db/waitlist_entry.h"
#include "data/entities/enums/staff_enums.h"
#include "data/entities/office_permissions.h"
#include "ui/office/screens/statistics/finance/statistics_finance.h"
#include "ui/office/screens/statistics/operations/statistics_custom_chart.h"
#include "ui/office/screens/statistics/operations/statistics_operations.h"
#include "ui/office/screens/statistics/statistics_filters.h"
#include "ui/office/screens/statistics/statistics_utilization.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QHash>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace halvex {

class HolidayService;

// One place of the catchment map: where the first patient seen there lives, and how many live there.
struct StatisticsPatientHeatPoint {
    double latitude = 0;
    double longitude = 0;
    double weight = 0;
    friend bool operator==(const StatisticsPatientHeatPoint&, const StatisticsPatientHeatPoint&) = default;
};

// The statistics screen's state: loading until the first appointment list arrived. The pain areas are
// always empty; the screen reads the selection's pain areas from the view model.
struct StatisticsState {
    Q_GADGET
    Q_PROPERTY(bool isLoading MEMBER isLoading)
public:
    bool isLoading = true;
    std::vector<PainArea> painAreas;
    friend bool operator==(const StatisticsState&, const StatisticsState&) = default;
};

// Distinct patients by gender.
struct StatisticsGenderDistribution {
    qint64 maleCount = 0;
    qint64 femaleCount = 0;
    qint64 diverseCount = 0;
    qint64 total() const { return maleCount + femaleCount + diverseCount; }
    friend bool operator==(const StatisticsGenderDistribution&, const StatisticsGenderDistribution&) = default;
};

struct StatisticsAgeDistributionBar {
    QString label;
    qint64 count = 0;
    friend bool operator==(const StatisticsAgeDistributionBar&, const StatisticsAgeDistributionBar&) = default;
};

// The practice's figures ("Statistik"): the record lists it keeps current from the cache's streams,
// the selection of the first tab, and the figures computed from them on demand. Each figure is computed
// at most once between two notifications; every notification forgets them all.
class StatisticsViewModel : public StateViewModel<StatisticsState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int selectedTimeRange READ selectedTimeRangeIndex NOTIFY stateChanged)
    Q_PROPERTY(int selectedGender READ selectedGenderIndex NOTIFY stateChanged)
    Q_PROPERTY(int selectedAgeGroup READ selectedAgeGroupIndex NOTIFY stateChanged)
    Q_PROPERTY(bool selectedTimeRangeSet READ selectedTimeRangeSet NOTIFY stateChanged)
    Q_PROPERTY(bool selectedGenderSet READ selectedGenderSet NOTIFY stateChanged)
    Q_PROPERTY(bool selectedAgeGroupSet READ selectedAgeGroupSet NOTIFY stateChanged)
    Q_PROPERTY(bool messagingEnabled READ messagingEnabled NOTIFY messagingEnabledChanged)
    Q_PROPERTY(int operationsTimeRangeIndex READ operationsTimeRangeIndex NOTIFY stateChanged)
    Q_PROPERTY(int financeTimeRangeIndex READ financeTimeRangeIndex NOTIFY stateChanged)
    Q_PROPERTY(TextController* customChartPrompt READ customChartPromptController CONSTANT)
    Q_PROPERTY(bool isGeneratingCustomChart READ isGeneratingCustomChart NOTIFY stateChanged)
    Q_PROPERTY(QString customChartError READ customChartErrorText NOTIFY stateChanged)
    Q_PROPERTY(bool hasCustomChart READ hasCustomChart NOTIFY stateChanged)
    Q_PROPERTY(bool canSeeFinanceStatistics READ canSeeFinance NOTIFY stateChanged)
public:
    struct Dependencies {
        Stream<std::vector<AppointmentWithDetails>> appointments;
        Stream<std::vector<TherapistWorkingHour>> workingHours;
        Stream<std::vector<TherapistShift>> shifts;
        Stream<std::vector<TherapistAbsence>> absences;
        Stream<std::vector<Invoice>> invoices;
        Stream<std::vector<BankTransaction>> bankTransactions;
        Stream<std::vector<InvoiceItem>> invoiceItems;
        Stream<std::vector<Patient>> patients;
        Stream<std::optional<Office>> office;
        Stream<std::vector<Therapist>> therapists;
        Stream<std::vector<Prescription>> prescriptions;
        Stream<std::vector<WaitlistEntry>> waitlistEntries;
        // The acting person's rights: asked on every build, their changes rebuild the view.
        std::function<bool(OfficePermission)> can;
        Stream<OfficePermissions> permissionChanges;
        // The practice's messaging switch (replaying).
        Stream<bool> messagingEnabled;
        HolidayService* holidays = nullptr;
        ToastService* toast = nullptr;
        // A server function with a JSON body: its answer, or throws.
        std::function<QCoro::Task<Json>(QString name, Json body)> callFunction;
        // The AI input log (source, text).
        std::function<QCoro::Task<void>(QString source, QString text)> logAiInput;
        // The rows of the postcode table for one postcode (columns latitude, longitude).
        std::function<QCoro::Task<Json>(QString zip)> lookupZip;
    };
    static Dependencies registryDependencies();

    explicit StatisticsViewModel(QObject* parent = nullptr);
    StatisticsViewModel(Dependencies deps, QObject* parent = nullptr);

    // Forgets every computed figure, then tells the view.
    void notifyListeners();

    // Cents as the statistics screen writes euros: "1.234,56 €", "-0,05 €".
    static QString formatEuro(qint64 cents);

    // ---- Inputs as the listeners keep them
    const std::vector<AppointmentWithDetails>& activeAppointments() const { return m_activeAppointments; }
    const std::vector<AppointmentWithDetails>& appointmentsIncludingCanceled() const { return m_appointmentsIncludingCanceled; }
    const std::vector<TherapistWorkingHour>& workingHours() const { return m_workingHours; }
    const std::vector<TherapistShift>& shifts() const { return m_shifts; }
    const std::vector<TherapistAbsence>& absences() const { return m_absences; }
    const std::vector<Invoice>& invoices() const { return m_invoices; }
    const std::vector<BankTransaction>& bankTransactions() const { return m_bankTransactions; }
    const std::vector<InvoiceItem>& invoiceItems() const { return m_invoiceItems; }
    const std::vector<Patient>& patients() const { return m_patients; }
    const std::optional<QString>& officeZip() const { return m_officeZip; }
    SchedulingMode schedulingMode() const { return m_schedulingMode; }
    using Rotation = StatisticsRotation;
    const std::map<qint64, Rotation>& rotationByTherapistId() const { return m_rotationByTherapistId; }
    const std::vector<Prescription>& prescriptions() const { return m_prescriptions; }
    const std::vector<WaitlistEntry>& waitlistEntries() const { return m_waitlistEntries; }
    const std::vector<Therapist>& activeTherapists() const { return m_activeTherapists; }

    // ---- Selection of the first tab
    std::optional<StatisticsTimeRange> selectedTimeRange() const { return m_selectedTimeRange; }
    std::optional<StatisticsGender> selectedGender() const { return m_selectedGender; }
    std::optional<StatisticsAgeGroup> selectedAgeGroup() const { return m_selectedAgeGroup; }
    void selectTimeRange(std::optional<StatisticsTimeRange> v);
    void selectGender(std::optional<StatisticsGender> v);
    void selectAgeGroup(std::optional<StatisticsAgeGroup> v);
    QString selectedTimeRangeLabel() const { return label(m_selectedTimeRange.value_or(StatisticsTimeRange::all)); }
    QString selectedGenderLabel() const { return label(m_selectedGender.value_or(StatisticsGender::all)); }
    QString selectedAgeGroupLabel() const { return label(m_selectedAgeGroup.value_or(StatisticsAgeGroup::all)); }
    // The operations tab's own time range (the therapist utilisation reads it).
    StatisticsTimeRange operationsTimeRange() const { return m_operationsTimeRange; }
    void selectOperationsTimeRange(StatisticsTimeRange v);
    // The finance tab's window.
    FinanceTimeRange financeTimeRange() const { return m_financeTimeRange; }
    void selectFinanceTimeRange(FinanceTimeRange v);

    // ---- Figures (memoised under their names)
    std::vector<PainArea> filteredPainAreas();
    std::vector<Patient> selectedPatientsForDirectEmail();
    std::vector<qint64> selectedPatientIdsForDirectEmail();
    StatisticsGenderDistribution genderPatientCounts();
    std::vector<StatisticsAgeDistributionBar> ageDistributionBars();
    std::vector<WeeklyUtilizationPoint> weeklyUtilizationPoints();
    std::vector<TherapistUtilization> therapistUtilizations();
    SmallBusinessUsage smallBusinessUsage();
    // The operations tab's figures, over its own time range.
    std::vector<AppointmentStatusCount> appointmentStatusCounts();
    PeakHoursData peakHoursData();
    PrescriptionUtilizationStats prescriptionUtilization();
    WaitlistStatistics waitlistStatistics();
    std::vector<NewPatientsMonth> newPatientsPerMonth();
    qint64 newPatientsLast30Days();
    std::map<qint64, Timestamp> firstAppointmentByPatientId();
    // The finance tab's figures, over its window.
    std::vector<RevenueMonth> monthlyRevenue();
    std::vector<ReceivablesShare> receivablesBreakdown();
    ReceivablesTotal openReceivables();
    ReceivablesTotal overdueReceivables();
    qint64 paidLast30DaysCents();
    std::optional<qint64> averagePaymentDays();
    std::vector<PaymentDurationBucket> paymentDurationBuckets();

    // ---- The chart asked for in words (operations tab, with the right to the finance figures)
    TextController* customChartPromptController() { return &m_customChartPrompt; }
    const std::optional<CustomChartSpec>& customChartSpec() const { return m_customChartSpec; }
    bool isGeneratingCustomChart() const { return m_isGeneratingCustomChart; }
    const std::optional<QString>& customChartError() const { return m_customChartError; }
    // Asks the chart function for the trimmed question; nothing while a request runs or for an empty one.
    Q_INVOKABLE void generateCustomChart() { (void)generateCustomChartNow(); }
    QCoro::Task<void> generateCustomChartNow();
    // Removes the chart and the error and empties the question.
    Q_INVOKABLE void clearCustomChart();
    std::vector<CustomChartEntry> customChartData();
    // The chart section: {title, chartType, empty, bars: [{label, value, color, tooltip}], axisLabels:
    // [{value, label}], top, axisWidth, barWidth, labelStep, sections, legend}; empty without a chart.
    Q_INVOKABLE QVariantMap customChart();

    // ---- The catchment map
    // The selection's patients by place, in the order their places first occur.
    std::vector<StatisticsPatientHeatPoint> patientHeatPoints();
    // The practice's position, none until a lookup of its postcode succeeded.
    const std::optional<GeoPosition>& officeLocation() const { return m_officeLocation; }
    // Looks the postcode up; applies the answer only while it is still the practice's postcode.
    QCoro::Task<void> resolveOfficeLocation(QString zip);
    // The map: {points: [{lat, lon, weight}], hasPoints, latitude, longitude, mapKey, heatKey}.
    Q_INVOKABLE QVariantMap catchmentMap();

    // How often a figure has been computed since the view model was created.
    int computations(const QString& key) const { return m_computations.value(key); }

    // ---- For the view
    bool messagingEnabled() const { return m_messagingEnabled; }
    // The tabs of this build: {id, label, icon, badge}; the finance tab only with the right.
    Q_INVOKABLE QVariantList tabs();
    // "Lade Beschwerden..." stands in place of the charts row.
    Q_INVOKABLE bool showsComplaintsLoading();
    // The filter bar: the items of the three drop-downs ({value, label}), the e-mail count and hint.
    Q_INVOKABLE QVariantList timeRangeItems() const;
    Q_INVOKABLE QVariantList genderItems() const;
    Q_INVOKABLE QVariantList ageGroupItems() const;
    Q_INVOKABLE void selectTimeRangeIndex(int index);
    Q_INVOKABLE void selectGenderIndex(int index);
    Q_INVOKABLE void selectAgeGroupIndex(int index);
    Q_INVOKABLE int selectionCount();
    Q_INVOKABLE QString emailButtonHint();
    // Pushes the e-mail page for the patients of the selection.
    Q_INVOKABLE void openSelectionEmail(QObject* context);
    // The e-mail button's text for a cell width.
    Q_INVOKABLE QString emailButtonText(qreal cellWidth);
    // The body map's points in 0 … 1 ({x, y} or null between strokes).
    Q_INVOKABLE QVariantList heatmapPoints();
    // The age chart: {bars: [{label, count}], maxCount, step, barWidth}.
    Q_INVOKABLE QVariantMap ageChart();
    Q_INVOKABLE int ageLabelStep(int barCount, qreal chartWidth) const;
    // The gender ring: [{value, title, color}].
    Q_INVOKABLE QVariantList genderSections();
    // The weekly utilisation chart: {points: [{x, y, label, tooltip}], top, hasData, todayX (null without
    // a line)}.
    Q_INVOKABLE QVariantMap weeklyChart();
    Q_INVOKABLE int weekLabelStep(int pointCount, qreal width) const { return weekLabelInterval(pointCount, width); }
    Q_INVOKABLE bool weekLabelVisible(int index, int pointCount, int step) const { return weekLabelShown(index, pointCount, step); }
    // The therapist rows: [{name, percent, fraction, color, tooltip}].
    Q_INVOKABLE QVariantList therapistRows();
    // The operations tab: the time range, the four cards ({label, value, caption, icon}), the two pies
    // ({empty, sections: [{value, color, radius}], legend: [{color, text}]}, the prescriptions' with
    // their "Ohne Termin" line), the new-patient bars ({bars: [{label, count, tooltip}], maxCount, step})
    // and the peak hours ({empty, dayLabels, rows: [{label, cells: [{opacity, tooltip}]}]}).
    Q_INVOKABLE void selectOperationsTimeRangeIndex(int index);
    Q_INVOKABLE QVariantList operationsKpis();
    Q_INVOKABLE QVariantMap appointmentStatusPie();
    Q_INVOKABLE QVariantMap prescriptionPie();
    Q_INVOKABLE QVariantMap newPatientsChart();
    Q_INVOKABLE int newPatientsLabelStep(int barCount, qreal chartWidth) const;
    Q_INVOKABLE QVariantMap peakHours();
    // The finance tab, all empty without the right to the finance figures: the window's items, the
    // four cards, the small-business section ({firstLine, secondLine, subtitle, fraction, barColor,
    // warning}), the revenue bars ({empty, subtitle, bars: [{label, value, tooltip}], interval, top,
    // axisLabels: [{value, label}]}), the receivables pie and the payment-time bars ({empty, bars:
    // [{label, value, count, color, tooltip}], step, top, axisLabels}).
    Q_INVOKABLE QVariantList financeTimeRangeItems() const;
    Q_INVOKABLE void selectFinanceTimeRangeIndex(int index);
    Q_INVOKABLE QVariantList financeKpis();
    Q_INVOKABLE QVariantMap smallBusinessSection();
    Q_INVOKABLE QVariantMap revenueChart();
    Q_INVOKABLE QVariantMap receivablesPie();
    Q_INVOKABLE QVariantMap paymentDurationChart();

    void dispose() override;

Q_SIGNALS:
    void messagingEnabledChanged();

private:
    template <typename T>
    T memo(const QString& key, const std::function<T()>& compute) {
        const auto it = m_memoCache.find(key);
        if (it != m_memoCache.end()) return std::any_cast<T>(it->second);
        ++m_computations[key];
        T value = compute();
        m_memoCache.emplace(key, value);
        return value;
    }
    QVariant stateVariant() const override { return QVariant::fromValue(state()); }
    int selectedTimeRangeIndex() const { return m_selectedTimeRange ? int(*m_selectedTimeRange) : 0; }
    int selectedGenderIndex() const { return m_selectedGender ? int(*m_selectedGender) : 0; }
    int selectedAgeGroupIndex() const { return m_selectedAgeGroup ? int(*m_selectedAgeGroup) : 0; }
    bool selectedTimeRangeSet() const { return m_selectedTimeRange.has_value(); }
    bool selectedGenderSet() const { return m_selectedGender.has_value(); }
    bool selectedAgeGroupSet() const { return m_selectedAgeGroup.has_value(); }
    int operationsTimeRangeIndex() const { return int(m_operationsTimeRange); }
    int financeTimeRangeIndex() const { return int(m_financeTimeRange); }
    bool canSeeFinance() const { return m_deps.can && m_deps.can(OfficePermission::financeStatistics); }
    FinanceInputs financeInputs() const;
    QString customChartErrorText() const { return m_customChartError.value_or(QString()); }
    bool hasCustomChart() const { return m_customChartSpec.has_value(); }

    void onAppointments(const std::vector<AppointmentWithDetails>& list);
    void onOffice(const std::optional<Office>& office);
    void onTherapists(const std::vector<Therapist>& list);
    // The time-range, age-group and gender filters in turn; the age chart leaves out the age group.
    AppointmentRefs filterForGenderChart(const std::vector<AppointmentWithDetails>& list) const;
    AppointmentRefs filterForAgeChart(const std::vector<AppointmentWithDetails>& list) const;
    static std::vector<const Patient*> uniquePatientsOf(const AppointmentRefs& list);
    // The inputs of the utilisation figures; the working hours and shifts of the active therapists.
    UtilizationInputs utilizationInputs(std::vector<TherapistWorkingHour>& hours, std::vector<TherapistShift>& shifts) const;

    Dependencies m_deps;
    std::vector<AppointmentWithDetails> m_activeAppointments;
    std::vector<AppointmentWithDetails> m_appointmentsIncludingCanceled;
    std::vector<TherapistWorkingHour> m_workingHours;
    std::vector<TherapistShift> m_shifts;
    std::vector<TherapistAbsence> m_absences;
    std::optional<QString> m_officeZip;
    SchedulingMode m_schedulingMode = SchedulingMode::fixed;
    std::map<qint64, Rotation> m_rotationByTherapistId;
    std::map<QString, std::any> m_memoCache;
    QHash<QString, int> m_computations;
    std::optional<StatisticsAgeGroup> m_selectedAgeGroup;
    std::optional<StatisticsGender> m_selectedGender;
    std::optional<StatisticsTimeRange> m_selectedTimeRange;
    StatisticsTimeRange m_operationsTimeRange = StatisticsTimeRange::last12Months;
    FinanceTimeRange m_financeTimeRange = FinanceTimeRange::months12;
    std::vector<Invoice> m_invoices;
    std::vector<BankTransaction> m_bankTransactions;
    std::vector<InvoiceItem> m_invoiceItems;
    std::vector<Patient> m_patients;
    std::vector<Prescription> m_prescriptions;
    std::vector<WaitlistEntry> m_waitlistEntries;
    std::vector<Therapist> m_activeTherapists;
    bool m_messagingEnabled = true;
    std::optional<GeoPosition> m_officeLocation;
    bool m_officeZipSeen = false;
    TextController m_customChartPrompt;
    std::optional<CustomChartSpec> m_customChartSpec;
    bool m_isGeneratingCustomChart = false;
    std::optional<QString> m_customChartError;
    Subscription m_permissionSub;
    Subscription m_messagingSub;
};

}  // namespace halvex
