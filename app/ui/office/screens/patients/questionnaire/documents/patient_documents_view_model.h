#pragma once

#include "core/stream.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"
#include "data/entities/db/treatment.h"
#include "data/services/backend/storage_client.h"
#include "data/services/fee_agreement_pdf/fee_agreement_pdf.h"
#include "data/services/practice_document_pdf/practice_document_pdf.h"
#include "ui/office/screens/patients/questionnaire/documents/patient_documents_state.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_page_life.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace halvex {

// The documents the patient signs in the questionnaire: the privacy notice and the consent declaration,
// and for a patient outside the statutory insurance with a prescription its fee agreement; only those
// whose current version the patient has not signed yet. One signature covers them all: saving uploads
// the image once (enciphered, bucket "signatures"), files one signed PDF per document and writes one
// signature row per document. The view model counts itself into questionnaire mode while it lives.
class PatientDocumentsViewModel : public StateViewModel<PatientDocumentsState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList pagesToSign READ pagesToSignVariant NOTIFY pagesChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool allDocsAlreadySigned READ allDocsAlreadySigned NOTIFY changed)
    Q_PROPERTY(bool isSigned READ isSigned NOTIFY changed)
    Q_PROPERTY(bool canContinue READ canContinue NOTIFY changed)
    Q_PROPERTY(bool mainEnabled READ mainEnabled NOTIFY changed)
    Q_PROPERTY(QString mainLabel READ mainLabel NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString fieldStatus READ fieldStatus NOTIFY changed)
    Q_PROPERTY(QString signatureDataUrl READ signatureDataUrl NOTIFY changed)
    Q_PROPERTY(QVariantList feeAgreementRows READ feeAgreementRowsVariant NOTIFY pagesChanged)
    Q_PROPERTY(bool formal READ formal NOTIFY changed)
    Q_PROPERTY(bool autoContinueScheduled READ autoContinueScheduled NOTIFY changed)
public:
    struct Dependencies {
        Stream<std::vector<OfficeDocument>> documents;
        std::function<Stream<std::vector<PatientSignature>>(qint64 patientId)> signatures;
        Stream<std::vector<Treatment>> treatments;
        Stream<std::vector<PrescriptionWithDetails>> prescriptions;
        std::function<Stream<std::optional<PatientWithDetails>>(qint64 patientId)> patient;
        Stream<std::optional<Office>> office;
        std::function<QCoro::Task<qint64>()> getOfficeId;
        std::function<QCoro::Task<QString>(QString bucket, QString path, QByteArray bytes, StorageUploadOptions)> upload;
        std::function<QCoro::Task<std::vector<PatientSignature>>(std::vector<PatientSignature>)> addAll;
        std::function<QCoro::Task<std::optional<QString>>(SignedPracticeDocument)> archivePracticeDocument;
        std::function<QCoro::Task<std::optional<QString>>(SignedFeeAgreement)> archiveFeeAgreement;
        std::function<QCoro::Task<SignatureVerdict>(QByteArray)> verify;
        // Questionnaire mode (the gate's by default).
        std::function<void(bool)> setQuestionnaireMode;
        // The practice's form of address ("Sie" when true).
        std::function<bool()> formal;
        // The next page of the questionnaire and the value it closed with.
        std::function<QCoro::Task<QVariant>(QObject* context, RouteValue route)> push;
        std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit PatientDocumentsViewModel(QObject* parent = nullptr);
    PatientDocumentsViewModel(PatientDocumentsRouteArgs args, Dependencies deps, QObject* parent = nullptr);
    ~PatientDocumentsViewModel() override;

    // The page's arguments from the router (once).
    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void start(PatientDocumentsRouteArgs args);

    // ---- Values
    std::vector<DocumentPage> pages() const;
    std::vector<DocumentPage> pagesToSign() const;
    bool allDocsAlreadySigned() const;
    bool isSigned() const;
    bool isSignatureRejected() const;
    bool canContinue() const;
    QString place() const { return state().place; }
    std::vector<FeeAgreementRow> feeAgreementRows() const;
    std::optional<QString> currentFeeAgreementVersion() const;
    Q_INVOKABLE QString resolvedTextFor(const QString& type) const;
    const std::optional<QByteArray>& signatureBytes() const { return m_signature; }

    // ---- What the page shows
    QVariantList pagesToSignVariant() const { return m_shownPages; }
    int pageCount() const { return int(pagesToSign().size()); }
    QString title() const;
    bool mainEnabled() const;
    QString mainLabel() const;
    QString hint() const;
    QString fieldStatus() const;
    QString signatureDataUrl() const;
    QVariantList feeAgreementRowsVariant() const { return m_shownRows; }
    bool formal() const;
    bool autoContinueScheduled() const { return m_autoContinueScheduled; }

    // ---- Changes
    Q_INVOKABLE void setDocumentsRead(bool read);
    Q_INVOKABLE void setPlace(const QString& place);
    Q_INVOKABLE void sign(const QByteArray& png);
    Q_INVOKABLE void clearSignature();
    QCoro::Task<bool> saveAll();

    // ---- The page's actions
    // The main button ("Fertig" / "Weiter"): saves, then closes with true or opens the next page.
    Q_INVOKABLE void pressMain() { (void)mainFlow(); }
    QCoro::Task<void> mainFlow();
    // Once per view model, when everything is signed already: the page runs the main button itself.
    Q_INVOKABLE bool takeAutoContinue();
    // "Abbrechen": asks, then closes without a value.
    Q_INVOKABLE void pressCancel() { (void)cancelFlow(); }
    QCoro::Task<void> cancelFlow();

    void dispose() override;

Q_SIGNALS:
    void changed();
    // The documents shown changed (not on every change of the page: the cards are rebuilt then).
    void pagesChanged();
    // The page closes: with true or the next page's value when finished, with no value when cancelled.
    void closeRequested(const QVariant& result);

private:
    QCoro::Task<void> check(QByteArray png, int request);
    QCoro::Task<std::map<QString, QString>> archivePdfs(std::vector<DocumentPage> pages, QByteArray png,
                                                       QDateTime signedAt);
    void update(PatientDocumentsState next);
    void notify();

    PatientDocumentsRouteArgs m_args;
    Dependencies m_deps;
    QuestionnairePageLife m_life;
    bool m_statutory = false;
    std::optional<QByteArray> m_signature;
    int m_request = 0;
    std::vector<Treatment> m_treatments;
    std::optional<PrescriptionWithDetails> m_prescription;
    std::optional<Patient> m_patient;
    std::optional<Office> m_office;
    bool m_treatmentsLoaded = false;
    bool m_prescriptionLoaded = false;
    bool m_officeLoaded = false;
    bool m_autoContinueScheduled = false;
    QVariantList m_shownPages;
    QVariantList m_shownRows;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
