#pragma once

#include "data/billing/invoice_rules.h"
#include "ui/office/navigation/route_args.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_state.h"
#include "ui/shared/view_model/state_view_model.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace halvex {

class AppointmentService;
class BackendClient;
class InvoicePdfService;
class OfficeService;
class PatientService;
class PrescriptionService;
class TherapistService;
class UniversalEntityService;
class UniversalOneToManyService;

// The invoice editor: opens the draft of a no-show fee, of a prescription, of a manual invoice or of
// appointments without prescription (tested in this order), with its stored lines or the lines the
// work done suggests, and derives every text and amount of the invoice paper from its state.
class InvoiceEditorViewModel : public StateViewModel<InvoiceEditorState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created with the route's arguments by the screen that shows it.")
    Q_PROPERTY(bool isSingleTherapistPractice READ isSingleTherapistPractice NOTIFY isSingleTherapistPracticeChanged)
    Q_PROPERTY(bool involvesHeilpraktiker READ involvesHeilpraktiker NOTIFY stateChanged)
    Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges NOTIFY stateChanged)
    Q_PROPERTY(bool missingAddressDialogShown READ missingAddressDialogShown NOTIFY stateChanged)
    Q_PROPERTY(QString officeName READ officeName NOTIFY stateChanged)
    Q_PROPERTY(QString officeStreetLine READ officeStreetLine NOTIFY stateChanged)
    Q_PROPERTY(QString officeCityLine READ officeCityLine NOTIFY stateChanged)
    Q_PROPERTY(QString invoiceOwnerLabel READ invoiceOwnerLabel NOTIFY stateChanged)
    Q_PROPERTY(QString invoiceIbanLabel READ invoiceIbanLabel NOTIFY stateChanged)
    Q_PROPERTY(QString invoiceBicLabel READ invoiceBicLabel NOTIFY stateChanged)
    Q_PROPERTY(QString invoiceBankNameLabel READ invoiceBankNameLabel NOTIFY stateChanged)
    Q_PROPERTY(QString invoiceTaxNumberLabel READ invoiceTaxNumberLabel NOTIFY stateChanged)
    Q_PROPERTY(QString patientName READ patientName NOTIFY stateChanged)
    Q_PROPERTY(QString patientSalutation READ patientSalutation NOTIFY stateChanged)
    Q_PROPERTY(QString patientStreetLine READ patientStreetLine NOTIFY stateChanged)
    Q_PROPERTY(QString patientCityLine READ patientCityLine NOTIFY stateChanged)
    // {name, salutation, streetLine, cityLine}
    Q_PROPERTY(QVariantMap recipient READ recipientMap NOTIFY stateChanged)
    Q_PROPERTY(QDateTime invoiceDate READ invoiceDateTime NOTIFY stateChanged)
    Q_PROPERTY(QString invoiceDateLabel READ invoiceDateLabel NOTIFY stateChanged)
    Q_PROPERTY(QString invoiceNumberLabel READ invoiceNumberLabel NOTIFY stateChanged)
    Q_PROPERTY(QString paymentTermLabel READ paymentTermLabel NOTIFY stateChanged)
    Q_PROPERTY(QString prescriptionDateLabel READ prescriptionDateLabel NOTIFY stateChanged)
    Q_PROPERTY(QStringList appointmentDateLines READ appointmentDateLines NOTIFY stateChanged)
    Q_PROPERTY(qint64 subtotalCents READ subtotalCents NOTIFY stateChanged)
    Q_PROPERTY(double subtotalEuro READ subtotalEuro NOTIFY stateChanged)
    Q_PROPERTY(QString subtotalLabel READ subtotalLabel NOTIFY stateChanged)
    Q_PROPERTY(QString paymentQrPayload READ paymentQrPayload NOTIFY stateChanged)
public:
    struct Dependencies {
        PrescriptionService* prescriptions = nullptr;
        AppointmentService* appointments = nullptr;
        UniversalEntityService* entities = nullptr;
        UniversalOneToManyService* children = nullptr;
        OfficeService* office = nullptr;
        // Renders and stores the invoice once it is created.
        InvoicePdfService* invoicePdf = nullptr;
        PatientService* patients = nullptr;
        TherapistService* therapists = nullptr;
        // The fee catalogue's backend rows; the registry's client when unset.
        BackendClient* backend = nullptr;
        ToastService* toast = nullptr;
    };
    // The services of the registry; one that is not registered stays unset.
    static Dependencies registryDependencies();

    // Starts the load and the single-therapist subscription.
    InvoiceEditorViewModel(const InvoiceEditorRouteArgs& args, Dependencies deps, QObject* parent = nullptr);
    explicit InvoiceEditorViewModel(const InvoiceEditorRouteArgs& args, QObject* parent = nullptr);
    ~InvoiceEditorViewModel() override;

    // ---- The route's arguments
    std::optional<qint64> prescriptionId() const { return m_prescriptionId; }
    const std::vector<qint64>& appointmentIdsWithoutPrescription() const { return m_appointmentIdsWithoutPrescription; }
    std::optional<qint64> manualPatientId() const { return m_manualPatientId; }
    std::optional<qint64> noShowAppointmentId() const { return m_noShowAppointmentId; }
    const Dependencies& dependencies() const { return m_deps; }

    // ---- Members the screen reads and sets
    bool isSingleTherapistPractice() const { return m_isSingleTherapistPractice; }
    bool involvesHeilpraktiker() const;
    const QString& savedItemsFingerprint() const { return m_savedItemsFingerprint; }
    bool discardConfirmed() const { return m_discardConfirmed; }
    std::optional<qint64> listenedPatientId() const { return m_listenedPatientId; }
    bool missingAddressDialogShown() const { return m_missingAddressDialogShown; }
    // The discard was confirmed: from now on the editor reports no unsaved changes.
    Q_INVOKABLE void confirmDiscardChanges();
    Q_INVOKABLE void markMissingAddressDialogShown();
    // Not while loading and not after a confirmed discard; otherwise whether the lines differ from
    // those last loaded or saved.
    bool hasUnsavedChanges() const;

    // ---- Lines
    // Removes the line at the index; a dunning fee booked by the dunning notice stays, with a toast.
    Q_INVOKABLE void removeItem(int index);
    std::vector<InvoiceItemSuggestion> availableAutocompleteSuggestions(
        const std::vector<InvoiceLineDraft>& lines) const;
    // The suggestions for the current lines, as InvoiceItemSuggestion values.
    Q_INVOKABLE QVariantList autocompleteSuggestionList() const;
    // Remembers the lines as the saved ones (after a load or a save).
    void markItemsSaved(const std::vector<InvoiceLineDraft>& lines);

    // ---- Paper texts
    QString officeName() const;
    QString officeStreetLine() const;
    QString officeCityLine() const;
    QString invoiceOwnerLabel() const;
    QString invoiceIbanLabel() const;
    QString invoiceBicLabel() const;
    QString invoiceBankNameLabel() const;
    QString invoiceTaxNumberLabel() const;
    QString patientName() const;
    QString patientSalutation() const;
    QString patientStreetLine() const;
    QString patientCityLine() const;
    InvoiceRecipient recipient() const;
    QVariantMap recipientMap() const;
    Timestamp invoiceDate() const;
    QDateTime invoiceDateTime() const { return invoiceDate().toLocal().toQDateTime(); }
    QString invoiceDateLabel() const;
    QString invoiceNumberLabel() const;
    QString paymentTermLabel() const;
    QString prescriptionDateLabel() const;
    // The dates the paper lists: the stored or chosen ones when they fit the appointments, else the
    // appointments' starts.
    std::vector<Timestamp> serviceDates() const;
    QStringList appointmentDateLines() const;
    qint64 subtotalCents() const;
    double subtotalEuro() const { return double(subtotalCents()) / 100.0; }
    QString subtotalLabel() const { return formatMoney(subtotalCents()); }
    QString paymentQrPayload() const;

    // ---- Money texts of the line editor and dialog
    Q_INVOKABLE QString formatMoney(qint64 cents) const;
    Q_INVOKABLE QString formatUnitPrice(qint64 cents) const { return formatMoney(cents); }
    // 0 for a text that is no amount.
    Q_INVOKABLE qint64 parseEuroToCents(const QString& text) const;

Q_SIGNALS:
    void isSingleTherapistPracticeChanged();
    // Every way of the load has ended, with or without data (the fee catalogue included).
    void loadFinished();

private:
    // ---- Loading
    QCoro::Task<void> load();
    // Each ends with isLoading false; false when the view model went away meanwhile.
    QCoro::Task<bool> loadPrescriptionInvoice();
    QCoro::Task<bool> loadNoShowInvoice();
    QCoro::Task<bool> loadManualInvoice();
    QCoro::Task<bool> loadWithoutPrescription();
    // The reads below touch no member: they may outlive the view model, the services do not.
    // The invoice's stored lines, or the default lines of the appointments.
    static QCoro::Task<std::vector<InvoiceLineDraft>> loadDraftItems(
        UniversalOneToManyService& children, std::vector<AppointmentWithDetails> appointments,
        std::optional<Invoice> invoice, std::shared_ptr<const Office> office,
        std::optional<PrescriptionWithDetails> prescription, std::optional<QString> patientInsuranceType);
    static QCoro::Task<std::vector<InvoiceLineDraft>> buildAppointmentHeilpraktikerItems(
        UniversalOneToManyService& children, std::vector<AppointmentWithDetails> appointments);
    // None for no id, an unknown one, or a failed read.
    static QCoro::Task<std::optional<AccidentInsurer>> loadAccidentInsurer(UniversalEntityService& entities,
                                                                           std::optional<qint64> id);
    QCoro::Task<void> loadHeilpraktikerCatalogIfNeeded();
    // Ends a way that found nothing to invoice.
    void failLoad(const QString& message);
    // Ends a way: the lines count as saved and the patient's updates are followed.
    void finishLoad(const std::vector<InvoiceLineDraft>& items, std::optional<qint64> patientId);

    // ---- Subscriptions
    void listenToSingleTherapistPractice();
    void listenForPatient(std::optional<qint64> patientId);

    Dependencies m_deps;
    std::optional<qint64> m_prescriptionId;
    std::vector<qint64> m_appointmentIdsWithoutPrescription;
    std::optional<qint64> m_manualPatientId;
    std::optional<qint64> m_noShowAppointmentId;
    bool m_isSingleTherapistPractice = false;
    QString m_savedItemsFingerprint;
    bool m_discardConfirmed = false;
    std::optional<qint64> m_listenedPatientId;
    bool m_missingAddressDialogShown = false;
};

}  // namespace halvex
