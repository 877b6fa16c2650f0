/*
 * Loads the practice, fetches its logo, has the renderer build the sheet, and then prints or
 * shares it before filing the same bytes among the patient's documents.
 */
#include "data/services/gkv_documents_pdf/gkv_back_side_pdf_service_impl.h"

#include "core/clock.h"
#include "data/services/patient_image/patient_image_service.h"
#include "utils/pdf_print_utils.h"

namespace halvex {

QCoro::Task<bool> GkvBackSidePdfServiceImpl::printBackSide(Patient patient, Prescription prescription,
                                                           std::vector<GkvBackSideRow> rows) {
    std::optional<Office> office = co_await m_office();
    // Stops before the logo is fetched or anything is printed, so nothing is filed either.
    if (!office) co_return false;
    std::optional<QByteArray> logo = co_await downloadPdfLogoBytes(office->invoiceLogoUrl, m_download);
    // Taken now because the patient is moved into the renderer's data in the next statement.
    const std::optional<qint64> patientId = patient.id;
    QByteArray pdf = m_renderer.buildPdf(GkvBackSidePdfData{.office = std::move(*office),
                                                            .logoBytes = std::move(logo),
                                                            .patient = std::move(patient),
                                                            .prescription = std::move(prescription),
                                                            .rows = std::move(rows)});
    co_await printOrSharePdf(pdf, u"Rueckseite_Verordnung.pdf"_qs);
    // A patient without an id has nowhere to file the sheet; it is still printed, and the result
    // is still true.
    if (patientId)
        co_await m_images().createDocument(
            std::move(pdf), *patientId,
            u"Rückseiten-Dokumentation vom "_qs + Clock::now().toLocal().date().toString(u"dd.MM.yyyy"_qs),
            u"Automatisch abgelegt beim Drucken der Rückseite."_qs);
    co_return true;
}

}  // namespace halvex
