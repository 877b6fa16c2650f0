#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service_impl.h"

#include "core/clock.h"
#include "data/services/patient_image/patient_image_service.h"
#include "utils/date_time_formatting.h"
#include "utils/pdf_print_utils.h"

namespace halvex {

QString prescriptionAppointmentsFileName(const std::optional<Timestamp>& prescriptionDate) {
    if (!prescriptionDate) return u"Termine.pdf"_qs;
    return u"Termine_"_qs + DateTimeFormatting::formattedDate(prescriptionDate->toLocal().toQDateTime()).replace(u'.', u'-') +
           u".pdf"_qs;
}

QCoro::Task<std::optional<QByteArray>> PrescriptionAppointmentsPdfServiceImpl::buildPdf(
    std::vector<AppointmentWithDetails> canceledAppointments, qint64 numberOfAppointments, PatientWithDetails patient,
    std::vector<AppointmentWithDetails> appointments, PrescriptionWithDetails prescription) {
    std::optional<Office> office = co_await m_office();
    if (!office) co_return std::nullopt;
    std::optional<QByteArray> logo = co_await downloadPdfLogoBytes(office->invoiceLogoUrl, m_download);
    const Patient& p = patient.patient;
    const Prescription& rx = prescription.prescription;
    PrescriptionAppointmentsPdfData data{
        .office = std::move(*office),
        .logoBytes = std::move(logo),
        .patientName = QString(p.firstName + u' ' + p.lastName).trimmed(),
        .patientStreetLine = joinedAddressParts(p.street, p.houseNumber),
        .patientCityLine = joinedAddressParts(p.zip, p.city),
        .prescriptionDate = rx.date,
        .doctor = rx.doctor,
        .diagnosis = rx.diagnosis,
        .isOrphan = rx.isOrphan(),
        .appointmentCount = qint64(appointments.size()),
        .numberOfAppointments = numberOfAppointments,
        .rows = buildPrescriptionAppointmentRows(appointments, canceledAppointments),
        .createdAt = Clock::now(),
    };
    co_return m_renderer.buildPdf(data);
}

QCoro::Task<bool> PrescriptionAppointmentsPdfServiceImpl::printAppointments(
    std::vector<AppointmentWithDetails> canceledAppointments, qint64 numberOfAppointments, PatientWithDetails patient,
    std::vector<AppointmentWithDetails> appointments, PrescriptionWithDetails prescription) {
    const QString fileName = prescriptionAppointmentsFileName(prescription.prescription.date);
    std::optional<QByteArray> pdf = co_await buildPdf(std::move(canceledAppointments), numberOfAppointments, patient,
                                                      std::move(appointments), std::move(prescription));
    if (!pdf) co_return false;
    co_await printOrSharePdf(*pdf, fileName);
    co_await archiveAsPatientDocument(std::move(*pdf), std::move(patient.patient));
    co_return true;
}

QCoro::Task<void> PrescriptionAppointmentsPdfServiceImpl::archiveAsPatientDocument(QByteArray pdf, Patient patient) {
    if (!patient.id) co_return;
    const QString title = u"Terminübersicht vom "_qs + DateTimeFormatting::formattedDate(Clock::now().toLocal().toQDateTime());
    co_await m_images().createDocument(std::move(pdf), *patient.id, title, u"Automatisch abgelegt beim Drucken der Termine."_qs);
}

}  // namespace halvex
