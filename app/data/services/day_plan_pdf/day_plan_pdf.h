#pragma once

#include "data/services/day_plan_pdf/day_plan_data.h"
#include "data/services/pdf/branded_pdf.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class OfficeService;

// The column groups of the day plan, one per page: as many columns as fit at 74 pt each beside the
// 30 pt hour gutter, spread evenly over the pages; one empty group without columns.
std::vector<std::vector<DayPlanColumn>> splitDayPlanColumns(const std::vector<DayPlanColumn>& columns, qreal width);

// Draws the day plan: one A4 page per column group with the header, the hour grid and the branded footer.
class DayPlanPdfRenderer {
public:
    QByteArray buildPdf(const DayPlanPdfData& data) const;
};

// "Tagesplan_dd-MM-yyyy.pdf".
QString dayPlanDocumentName(const QDate& date);

// Builds and prints the therapists' day plan.
class DayPlanPdfService {
public:
    virtual ~DayPlanPdfService() = default;
    // True when the PDF went to printing or sharing; false without a practice record or PDF.
    virtual QCoro::Task<bool> printDayPlan(std::vector<AppointmentWithDetails> appointments, QDate date,
                                           std::vector<TherapistWithDetails> therapists) = 0;
    // The PDF, or none without a practice record.
    virtual QCoro::Task<std::optional<QByteArray>> buildPdf(std::vector<AppointmentWithDetails> appointments, QDate date,
                                                            std::vector<TherapistWithDetails> therapists) = 0;
};

class DayPlanPdfServiceImpl final : public DayPlanPdfService {
public:
    using OfficeSource = std::function<QCoro::Task<std::optional<Office>>()>;
    // The practice from the source; the logo through the storage download (the backend's when none).
    explicit DayPlanPdfServiceImpl(OfficeSource office, StorageDownload download = {});

    QCoro::Task<bool> printDayPlan(std::vector<AppointmentWithDetails> appointments, QDate date,
                                   std::vector<TherapistWithDetails> therapists) override;
    QCoro::Task<std::optional<QByteArray>> buildPdf(std::vector<AppointmentWithDetails> appointments, QDate date,
                                                    std::vector<TherapistWithDetails> therapists) override;

private:
    OfficeSource m_office;
    StorageDownload m_download;
    DayPlanPdfRenderer m_renderer;
};

}  // namespace halvex
