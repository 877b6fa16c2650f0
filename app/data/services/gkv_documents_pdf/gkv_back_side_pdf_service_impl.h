/*
 * Declares the service that prints and files the sheet; the practice, the document store and the
 * logo download come in as functions, so tests can replace each of them.
 */
#pragma once

#include "data/entities/db/office.h"
#include "data/services/gkv_documents_pdf/gkv_back_side_pdf_renderer.h"
#include "data/services/gkv_documents_pdf/gkv_back_side_pdf_service.h"
#include "data/services/pdf/branded_pdf.h"

#include <functional>
#include <optional>

namespace halvex {

class PatientImageService;

class GkvBackSidePdfServiceImpl final : public GkvBackSidePdfService {
public:
    using OfficeLoader = std::function<QCoro::Task<std::optional<Office>>()>;
    GkvBackSidePdfServiceImpl(OfficeLoader office, std::function<PatientImageService&()> images,
                              StorageDownload download = {})
        : m_office(std::move(office)), m_images(std::move(images)), m_download(std::move(download)) {}

    QCoro::Task<bool> printBackSide(Patient patient, Prescription prescription, std::vector<GkvBackSideRow> rows) override;

private:
    OfficeLoader m_office;
    // Returns a reference and is called only when a sheet is filed, so the service need not exist
    // when this object is built.
    std::function<PatientImageService&()> m_images;
    StorageDownload m_download;
    GkvBackSidePdfRenderer m_renderer;
};

}  // namespace halvex
