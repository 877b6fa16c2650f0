#pragma once

#include "core/stream.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/services/card_reader/egk_vsd_parser.h"
#include "data/services/prescription_scan/scan_document_helper.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/view_model/qml_answer.h"

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class ToastService;

// The "KI-Scanner": a captured document goes through the mirror check and the AI document scan, a health
// card through the card reader; the result is matched to a stored patient and the screen closes and
// opens the page it belongs to (the patient, a new patient, a waiting, new or existing prescription, or
// the invoice of a billed one). Every await is followed by a check that the screen is still there.
class AiScannerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool analysing READ analysing NOTIFY changed)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY changed)
public:
    struct Dependencies {
        Stream<std::vector<PatientWithDetails>> patients;
        Stream<std::vector<PrescriptionWithDetails>> prescriptions;
        Stream<std::vector<Invoice>> invoices;
        // The image to go on with: the input, or its flipped copy when it was mirrored.
        std::function<QCoro::Task<QByteArray>(QByteArray)> correctMirroring;
        std::function<QCoro::Task<std::optional<ScanDocumentResult>>(QByteArray)> scanDocument;
        std::function<QCoro::Task<InsuredPersonData>()> readCard;
        ToastService* toast = nullptr;
        // Removes the screen from its navigator.
        std::function<void(QObject* context)> closeScreen;
        // Opens a page; called after closeScreen with the same context.
        std::function<void(QObject* context, RouteValue route)> openPage;
    };
    static Dependencies registryDependencies();

    explicit AiScannerViewModel(QObject* parent = nullptr);
    AiScannerViewModel(Dependencies deps, QObject* parent = nullptr);

    // The screen: toasts and navigation go through it; once it is gone, results are dropped.
    Q_INVOKABLE void attach(QObject* context);
    Q_INVOKABLE void dispose();

    bool analysing() const { return !m_image.isEmpty(); }
    QString imageUrl() const;
    const QByteArray& scanImage() const { return m_image; }
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool value);
    Q_INVOKABLE void toggleMirror() { setMirrored(!m_mirrored); }

    // The capture tabs' image (ignored while one is analysed).
    Q_INVOKABLE void capture(const QByteArray& bytes);
    QCoro::Task<void> handleCapture(QByteArray bytes);
    // The card pane's read; the answer completes when the read and its routing ended.
    Q_INVOKABLE QmlAnswer* readCard();
    QCoro::Task<void> handleCardRead();

    // "dd.MM.yyyy", or ISO 8601 when the text holds "-"; none for an empty or unreadable text.
    static std::optional<QDate> parseDate(const std::optional<QString>& text);
    // The first patient in list order with these names (lower case, trimmed) whose birth date agrees.
    static std::optional<PatientWithDetails> findInList(const std::vector<PatientWithDetails>& patients, bool lenient,
                                                        const std::optional<QDate>& birthDate, const QString& firstName,
                                                        const QString& lastName);
    // Strict then lenient; in each pass the whole first name before its first word.
    static std::optional<PatientWithDetails> findPatientIn(const std::vector<PatientWithDetails>& patients,
                                                           const std::optional<QDate>& birthDate,
                                                           const QString& firstName, const QString& lastName);
    // The nine patient fields of a prescription scan, for a new patient.
    static Json patientFieldsFromPrescription(const Json& data);
    // The new-patient map of a read health card.
    static Json cardPrefill(const InsuredPersonData& card);
    // The unscanned, non-orphan prescriptions of the patient that fit the scanned date, newest first.
    static std::vector<PrescriptionWithDetails> candidatesFor(const std::vector<PrescriptionWithDetails>& prescriptions,
                                                              qint64 patientId, const std::optional<QDate>& scannedDate);

Q_SIGNALS:
    void changed();

private:
    bool gone() const;
    QCoro::Task<std::optional<PatientWithDetails>> findPatient(std::optional<QDate> birthDate, QString firstName,
                                                               QString lastName);
    QCoro::Task<void> routePrescription(Json data);
    QCoro::Task<void> routeIdOrDocument(Json data);
    // The page of an existing prescription: the invoice editor when billable, its issued or paid invoice
    // when billed, else the prescription itself.
    QCoro::Task<RouteValue> routeForExistingPrescription(PrescriptionWithDetails prescription, PatientWithDetails patient);
    // Closes the screen, then opens the route; the last step of every flow.
    void closeAndOpen(std::optional<RouteValue> route);
    void info(const QString& text);
    void error(const QString& text);

    Dependencies m_deps;
    QPointer<QObject> m_context;
    bool m_attached = false;
    bool m_disposed = false;
    bool m_closed = false;
    QByteArray m_image;
    bool m_mirrored = false;
};

}  // namespace halvex
