/*
 * Declares the service behind the three co-payment letters. Loading the office, reaching the
 * document store, picking the greeting and downloading the logo are handed in as functions, so the
 * class itself depends on no concrete source for them. The three print methods share two private
 * steps, buildData() and then printAndArchive().
 */
#pragma once

#include "data/entities/db/office.h"
#include "data/services/gkv_documents_pdf/gkv_co_payment_pdf_renderer.h"
#include "data/services/gkv_documents_pdf/gkv_co_payment_pdf_service.h"
#include "data/services/pdf/branded_pdf.h"

#include <functional>
#include <optional>

namespace halvex {

// The name is enough here because only a reference to it appears in a function type; the source
// file includes the full class.
class PatientImageService;

// The payment request's deadline: 14 calendar days after the request's local date.
QDate gkvCoPaymentDeadline(const Timestamp& requestDate);

// Its coroutines use the members after they resume, so the service must outlive each task it has
// started.
class GkvCoPaymentPdfServiceImpl final : public GkvCoPaymentPdfService {
public:
    using OfficeLoader = std::function<QCoro::Task<std::optional<Office>>()>;
    // The informal and the formal greeting; gives the one of the current form of address.
    using SalutationPick = std::function<QString(const QString& informal, const QString& formal)>;
    // The salutation function may be empty. The office loader is called without a test, so it must
    // be set, and so must the images function once a patient with an id is printed for.
    GkvCoPaymentPdfServiceImpl(OfficeLoader office, std::function<PatientImageService&()> images, SalutationPick salutation,
                               StorageDownload download = {})
        : m_office(std::move(office)), m_images(std::move(images)), m_salutation(std::move(salutation)),
          m_download(std::move(download)) {}

    QCoro::Task<bool> printReceipt(qint64 cents, Timestamp paidAt, Patient patient, Prescription prescription,
                                   QString receiptNumber) override;
    QCoro::Task<bool> printReminder(qint64 cents, Patient patient, Prescription prescription, Timestamp requestDate) override;
    QCoro::Task<bool> printFailedCollectionForm(qint64 cents, Patient patient, Prescription prescription) override;

private:
    // What differs between the letters. Each print method sets its own fields and leaves the
    // others empty or null.
    struct Extras {
        std::vector<GkvCoPaymentAttempt> attempts;
        std::optional<QString> insurerName;
        QDate paymentDeadline;
        std::optional<QString> receiptNumber;
    };
    // Gives nullopt when the loader finds no office.
    QCoro::Task<std::optional<GkvCoPaymentPdfData>> buildData(qint64 cents, QDate documentDate, const Patient& patient,
                                                              const Prescription& prescription, Extras extras);
    QCoro::Task<bool> printAndArchive(QByteArray pdf, QString note, QString title, QString fileName, Patient patient);

    OfficeLoader m_office;
    // Called at the moment a document is filed, not when the service is built.
    std::function<PatientImageService&()> m_images;
    SalutationPick m_salutation;
    StorageDownload m_download;
    GkvCoPaymentPdfRenderer m_renderer;
};

}  // namespace halvex
