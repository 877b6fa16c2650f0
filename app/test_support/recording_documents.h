#pragma once

#include "data/services/patient_image/patient_image_service.h"
#include "utils/document_output.h"

#include <memory>
#include <stdexcept>
#include <vector>

// The print interface and the patient documents as the document services see them, recorded.
namespace halvex::test {

struct RecordingDocumentOutput final : DocumentOutput {
    struct Printed {
        QByteArray pdf;
        QString name;
    };
    std::vector<Printed> printed;
    // The file names offered to save; the user gives up each time.
    std::vector<QString> saveNames;
    QCoro::Task<void> print(QByteArray pdf, QString name) override {
        printed.push_back({std::move(pdf), std::move(name)});
        co_return;
    }
    QCoro::Task<void> share(QByteArray, QString) override { co_return; }
    QCoro::Task<bool> save(QString, QString fileName, QString, QByteArray) override {
        saveNames.push_back(std::move(fileName));
        co_return false;
    }
};

// Installs a recording print interface while it lives.
struct ScopedDocumentOutput {
    std::shared_ptr<RecordingDocumentOutput> output = std::make_shared<RecordingDocumentOutput>();
    ScopedDocumentOutput() { DocumentOutput::setShared(output); }
    ~ScopedDocumentOutput() { DocumentOutput::setShared(nullptr); }
    RecordingDocumentOutput* operator->() const { return output.get(); }
};

// Only createDocument is used; it records the call and answers as the real service does on failure
// (none) unless `answer` is set.
struct RecordingPatientDocuments final : PatientImageService {
    struct Filed {
        QByteArray pdf;
        qint64 patientId = 0;
        QString title;
        std::optional<QString> note;
    };
    std::vector<Filed> filed;
    std::optional<PatientImage> answer;

    QCoro::Task<std::optional<PatientImage>> createDocument(QByteArray pdf, qint64 patientId, QString title,
                                                            std::optional<QString> note) override {
        filed.push_back({std::move(pdf), patientId, std::move(title), std::move(note)});
        co_return std::optional<PatientImage>(answer);
    }
    Stream<std::vector<PatientImage>> observeImagesForPatient(qint64) override { throw std::logic_error("unused"); }
    QCoro::Task<std::optional<PatientImage>> createImage(QByteArray, qint64) override { throw std::logic_error("unused"); }
    QCoro::Task<std::optional<PatientImage>> createVideo(QByteArray, QString, qint64) override {
        throw std::logic_error("unused");
    }
    QCoro::Task<std::vector<PatientImage>> loadImagesForPatient(qint64) override { throw std::logic_error("unused"); }
    QCoro::Task<bool> deleteImage(PatientImage) override { throw std::logic_error("unused"); }
    QCoro::Task<bool> updateTitle(PatientImage, QString) override { throw std::logic_error("unused"); }
    QCoro::Task<int> retryFailedRemovals() override { throw std::logic_error("unused"); }
};

}  // namespace halvex::test
