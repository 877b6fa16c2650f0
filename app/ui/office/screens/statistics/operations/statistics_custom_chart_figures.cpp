// The chart asked for in words: the request to the chart function, its outcomes, and what the chart
// section shows.
#include "ui/office/screens/statistics/statistics_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/exception_text.h"

#include <QColor>
#include <QPointer>

#include <cmath>

namespace halvex {

QCoro::Task<void> StatisticsViewModel::generateCustomChartNow() {
    const QString question = m_customChartPrompt.text().trimmed();
    // The flag is set before the first co_await, so a second call made while a request runs
    // returns here.
    if (question.isEmpty() || m_isGeneratingCustomChart) co_return;
    m_isGeneratingCustomChart = true;
    m_customChartError.reset();
    notifyListeners();
    // The returned task is dropped, so the chart request does not wait for the log entry.
    if (m_deps.logAiInput) (void)m_deps.logAiInput(u"statistics_custom_chart"_qs, question);

    // The view model can be destroyed while the answer is awaited. Results are therefore gathered
    // in locals, and members are touched again only after the check of self.
    OwnerGuard<StatisticsViewModel> self(this);
    std::optional<CustomChartSpec> spec;
    std::optional<QString> error;
    bool removeChart = false;
    try {
        if (!m_deps.callFunction) throw std::runtime_error("no backend");
        const Json answer = co_await m_deps.callFunction(u"generate_chart_spec"_qs, Json{{"prompt", question.toStdString()}});
        // Only a boolean true counts as a refusal; any other value of "unsupported" leads to the
        // spec branch.
        if (answer.is_object() && answer.contains("unsupported") && answer["unsupported"].is_boolean() && answer["unsupported"].get<bool>()) {
            QString reason;
            if (answer.contains("reason") && !answer["reason"].is_null()) {
                // The throw lands in the catch below, so a malformed refusal is treated as a
                // failed call and the present chart stays.
                if (!answer["reason"].is_string()) throw std::runtime_error("reason is not text");
                reason = QString::fromStdString(answer["reason"].get<std::string>()).trimmed();
            }
            removeChart = true;
            error = reason.isEmpty() ? u"Dazu lässt sich aus den Praxisdaten kein Chart bauen — bitte anders formulieren."_qs : reason;
        } else {
            if (answer.is_object() && answer.contains("spec") && answer["spec"].is_object()) spec = CustomChartSpec::fromJson(Json(answer["spec"]));
            if (!spec) error = u"Die KI-Antwort war nicht verwertbar — bitte noch einmal versuchen."_qs;
        }
    } catch (...) {
        debugLog(u"⚠️ generate_chart_spec fehlgeschlagen: "_qs + exceptionText(std::current_exception()));
        // Resets what the try block may already have set, so a failure changes only the error
        // text.
        spec.reset();
        removeChart = false;
        error = u"Das Chart konnte nicht erstellt werden — bitte später erneut versuchen."_qs;
    }
    if (!self) co_return;
    // A refusal removes the old chart and a valid spec replaces it. An unusable answer or a
    // failure does neither, so the last chart stays visible beside the error.
    if (removeChart) m_customChartSpec.reset();
    if (spec) m_customChartSpec = spec;
    m_customChartError = error;
    m_isGeneratingCustomChart = false;
    notifyListeners();
}

void StatisticsViewModel::clearCustomChart() {
    m_customChartSpec.reset();
    m_customChartError.reset();
    m_customChartPrompt.clear();
    notifyListeners();
}

std::vector<CustomChartEntry> StatisticsViewModel::customChartData() {
    return memo<std::vector<CustomChartEntry>>(u"customChartData"_qs, [this]() -> std::vector<CustomChartEntry> {
        if (!m_customChartSpec) return {};
        // The inputs hold references to the view model's lists and are used only during this call,
        // so no list is copied.
        return computeCustomChart(*m_customChartSpec, CustomChartInputs{.patients = m_patients,
                                                                        .appointmentsIncludingCanceled = m_appointmentsIncludingCanceled,
                                                                        .activeAppointments = m_activeAppointments,
                                                                        .prescriptions = m_prescriptions,
                                                                        .invoices = m_invoices,
                                                                        .operationsTimeRange = m_operationsTimeRange,
                                                                        .now = Clock::now()});
    });
}

namespace {

// A step of 1, 2 or 5 times a power of ten that gives at most five grid lines up to the top value.
double niceAxisStep(double top) {
    // The logarithm below needs a positive number. A step of 1 also keeps the axis loop in
    // customChart() moving when there is no data.
    if (top <= 0) return 1;
    const double rough = top / 5;
    // For a top value of 37 the rough step is 7.4 and the magnitude 1. The factors 1, 2 and 5 are
    // too small, so the step becomes 10 and the axis ends at 40.
    const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (f * magnitude >= rough) return std::max(f * magnitude, 1e-9);
    return 10 * magnitude;
}

}  // namespace

// Builds the display data for both chart forms at once. Without the right to finance figures, or
// without a spec, the map is empty.
QVariantMap StatisticsViewModel::customChart() {
    if (!canSeeFinance() || !m_customChartSpec) return {};
    const CustomChartSpec& spec = *m_customChartSpec;
    const std::vector<CustomChartEntry> entries = customChartData();
    double total = 0, max = 0;
    for (const CustomChartEntry& e : entries) total += e.value, max = std::max(max, e.value);

    QVariantList bars, sections, legend;
    for (const CustomChartEntry& e : entries) {
        const QString valueText = customChartValueText(spec.measure, e.value);
        bars << QVariantMap{{u"label"_qs, e.label}, {u"value"_qs, e.value}, {u"color"_qs, QColor::fromRgba(e.color)},
                            {u"tooltip"_qs, e.label + u": "_qs + valueText}};
        // Bars also show entries of 0, but a pie section needs a positive share. The condition
        // also protects the percentage from a division by zero: 3 of 8 gives 38%.
        if (e.value > 0 && total > 0) {
            sections << QVariantMap{{u"value"_qs, e.value}, {u"color"_qs, QColor::fromRgba(e.color)}, {u"radius"_qs, 60}};
            legend << QVariantMap{{u"color"_qs, QColor::fromRgba(e.color)},
                                  {u"text"_qs, e.label + u": "_qs + valueText + u" ("_qs +
                                                   QString::number(std::llround(e.value * 100 / total)) + u"%)"_qs}};
        }
    }
    const double step = niceAxisStep(max);
    // Rounds the highest value up to a full step, and to at least one step, so the axis has a
    // height even when the values are all 0.
    const double top = std::max(step, std::ceil(max / step) * step);
    const bool euro = spec.measure == u"sumEuro";
    QVariantList axis;
    // The half step of tolerance keeps the top label when repeated adding of v drifts slightly
    // above top.
    for (double v = 0; v <= top + step / 2; v += step)
        axis << QVariantMap{{u"value"_qs, v}, {u"label"_qs, QString::number(std::llround(v)) + (euro ? u" €"_qs : QString())}};
    const qsizetype n = qsizetype(entries.size());
    // Keeps the labelled bars to about twelve: 12 entries give 1, 30 entries give 3. Zero entries
    // are handled apart because clamp requires its lower limit not to exceed the upper.
    const qsizetype labelStep = n == 0 ? 1 : std::clamp<qsizetype>((n + 11) / 12, 1, n);
    return {{u"title"_qs, spec.title},
            {u"chartType"_qs, spec.chartType},
            {u"measure"_qs, spec.measure},
            {u"empty"_qs, total == 0},
            {u"bars"_qs, bars},
            {u"axisLabels"_qs, axis},
            {u"top"_qs, top},
            {u"axisWidth"_qs, euro ? 56 : 34},
            {u"barWidth"_qs, n < 17 ? 20 : 12},
            {u"labelStep"_qs, labelStep},
            {u"sections"_qs, sections},
            {u"legend"_qs, legend}};
}

}  // namespace halvex
