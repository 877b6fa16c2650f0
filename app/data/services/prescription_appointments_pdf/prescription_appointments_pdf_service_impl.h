#pragma once

#include "data/entities/db/office.h"
#include "data/services/pdf/branded_pdf.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_renderer.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service.h"

#include <QByteArray>

#include <functional>
#include <optional>

namespace halvex {

class PatientImageService;

// "Termine_dd-MM-yyyy.pdf" after the prescription's date; "Termine.pdf" without one.
QString prescriptionAppointmentsFileName(const std::optional<Timestamp>& prescriptionDate);

class PrescriptionAppointmentsPdfServiceImpl final : public PrescriptionAppointmentsPdfService {
public:
    using OfficeLoader = std::function<QCoro::Task<std::optional<Office>>()>;
    PrescriptionAppointmentsPdfServiceImpl(OfficeLoader office, std::function<PatientImageService&()> images,
                                           StorageDownload download = {})
        : m_office(std::move(office)), m_images(std::move(images)), m_download(std::move(download)) {}

    QCoro::Task<bool> printAppointments(std::vector<AppointmentWithDetails> canceledAppointments,
                                        qint64 numberOfAppointments, PatientWithDetails patient,
                                        std::vector<AppointmentWithDetails> appointments,
                                        PrescriptionWithDetails prescription) override;
    // The PDF, or none without a practice record.
    QCoro::Task<std::optional<QByteArray>> buildPdf(std::vector<AppointmentWithDetails> canceledAppointments,
                                                    qint64 numberOfAppointments, PatientWithDetails patient,
                                                    std::vector<AppointmentWithDetails> appointments,
                                                    PrescriptionWithDetails prescription);

private:
    QCoro::Task<void> archiveAsPatientDocument(QByteArray pdf, Patient patient);

    OfficeLoader m_office;
    std::function<PatientImageService&()> m_images;
    StorageDownload m_download;
    PrescriptionAppointmentsPdfRenderer m_renderer;
};

}  // namespace halvex
