#pragma once

#include "data/billing/invoice_rules.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_state.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/view_model/state_view_model.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QScopeGuard>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class AppointmentService;
class BackendClient;
class InvoiceNumberService;
class InvoicePdfService;
class OfficeService;
class PatientService;
class PrescriptionService;
class TherapistService;
class TrackingService;
class UniversalEntityService;
class UniversalOneToManyService;

namespace invoice_editor {
struct DraftSave;
struct DraftSaveOutcome;
}  // namespace invoice_editor

// The invoice editor: opens the draft of a no-show fee, of a prescription, of a manual invoice or of
// appointments without prescription (tested in this order), with its stored lines or the lines the
// work done suggests, and derives every text and amount of the invoice paper from its state. It stores
// the draft at the backend and turns it into a numbered, rendered, mailed and issued invoice.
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
    Q_PROPERTY(QString invoiceNumberTitle READ invoiceNumberTitle NOTIFY stateChanged)
    Q_PROPERTY(QString paymentTermLabel READ paymentTermLabel NOTIFY stateChanged)
    Q_PROPERTY(QString prescriptionDateLabel READ prescriptionDateLabel NOTIFY stateChanged)
    Q_PROPERTY(QStringList appointmentDateLines READ appointmentDateLines NOTIFY stateChanged)
    Q_PROPERTY(qint64 subtotalCents READ subtotalCents NOTIFY stateChanged)
    Q_PROPERTY(double subtotalEuro READ subtotalEuro NOTIFY stateChanged)
    Q_PROPERTY(QString subtotalLabel READ subtotalLabel NOTIFY stateChanged)
    Q_PROPERTY(QString paymentQrPayload READ paymentQrPayload NOTIFY stateChanged)
    // ---- The screen's values (invoice_editor_screen.cpp)
    Q_PROPERTY(bool hasPatientAddress READ hasPatientAddress NOTIFY stateChanged)
    Q_PROPERTY(bool addressMissing READ addressMissing NOTIFY stateChanged)
    Q_PROPERTY(QString appointmentDatesInline READ appointmentDatesInline NOTIFY stateChanged)
    // The sheets: {startIndex, items, showPaymentQr, showTotals}, each item a lineValues() map.
    Q_PROPERTY(QVariantList pages READ pageList NOTIFY stateChanged)
    Q_PROPERTY(int inlineAddPageIndex READ inlineAddPageIndex NOTIFY stateChanged)
    Q_PROPERTY(QString pageKey READ pageKey CONSTANT)
    // {title, patient {firstName, lastName, imageUrl}, therapistId, therapistName}; empty without patient.
    Q_PROPERTY(QVariantMap header READ header NOTIFY stateChanged)
    // The fixed texts and flags of the sheet beyond the labels (see paperValues()).
    Q_PROPERTY(QVariantMap paper READ paperValues NOTIFY stateChanged)
    // The invoice PDF's colours as "#rrggbb": accent, onAccent, accentSurface, accentLine,
    // accentLineStrong, ink, inkBody, inkMuted.
    Q_PROPERTY(QVariantMap palette READ paletteValues NOTIFY stateChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY stateChanged)
public:
    struct Dependencies {
        PrescriptionService* prescriptions = nullptr;
        AppointmentService* appointments = nullptr;
        UniversalEntityService* entities = nullptr;
        UniversalOneToManyService* children = nullptr;
        OfficeService* office = nullptr;
        // Renders and stores the invoice once it is created.
        InvoicePdfService* invoicePdf = nullptr;
        // The public number of an invoice being sent.
        InvoiceNumberService* numbers = nullptr;
        // The usage events of created and sent invoices.
        TrackingService* tracking = nullptr;
        PatientService* patients = nullptr;
        TherapistService* therapists = nullptr;
        // The fee catalogue's backend rows, the sending function and the sent mails; for the catalogue
        // the registry's client when unset.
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
    // A stored draft is found again when the editor is next opened the same way: for a prescription,
    // for appointments without prescription, for a no-show fee; a manual invoice always starts empty.
    Q_INVOKABLE bool canKeepDraft() const;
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
    // Adds a line, or replaces the one at `index` keeping its item and appointment; a blank
    // description does nothing, a quantity below 1 counts as 1, a dunning fee stays with a toast.
    void upsertItem(const QString& description, qint64 quantity, qint64 unitPriceCents,
                    std::optional<int> index = std::nullopt);
    // Appends the live items of a service block in their order, as lines of quantity 1.
    QCoro::Task<void> insertServiceBlock(qint64 blockId);

    // ---- Saving and sending
    // Stores the draft (the invoice, its lines, moved service dates) at the backend; false with a
    // toast when something was not stored. Refused while a save or a run is under way.
    QCoro::Task<bool> saveInvoiceDraft();
    // The whole run: save, total check, number, PDF, mail, issue; then the editor asks to close.
    QCoro::Task<void> createAndSendInvoice();
    // Closes the prescription for billing without an invoice; true when it was written.
    QCoro::Task<bool> closeWithoutInvoice();
    // Moves the service date at the index to the given day; an index outside the dates does nothing.
    void setServiceDate(int index, const Timestamp& date);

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
    QString invoiceNumberTitle() const;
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
    // "Ungültiger Betrag" for a text that is not empty and no amount, else empty.
    Q_INVOKABLE QString euroInputError(const QString& text) const;

    // ---- The screen (invoice_editor_screen.cpp)
    bool hasPatientAddress() const;
    bool addressMissing() const;
    QString appointmentDatesInline() const;
    QVariantList pageList() const;
    int inlineAddPageIndex() const;
    QString pageKey() const;
    QVariantMap header() const;
    QVariantMap paperValues() const;
    QVariantMap paletteValues() const;
    // Not loading, not saving, and at least one line.
    bool canCreate() const;
    // {description, quantity, unitPriceCents, unitPriceText, amountText, isServerBooked}; the money
    // texts without " €".
    Q_INVOKABLE QVariantMap lineValues(int index) const;
    // formatUnitPrice without the trailing " €".
    Q_INVOKABLE QString unitPriceText(qint64 cents) const;
    // The texts the line dialog opens with: {description, quantity, unitPrice}; empty ones for a new line.
    Q_INVOKABLE QVariantMap dialogValues(int index) const;
    // The warnings "confirmAndCreate" asks about; empty when there are none.
    Q_INVOKABLE QStringList zeroWarnings() const;
    // The quantity a picked suggestion gets on the sheet starting at `startIndex` with `count` lines.
    Q_INVOKABLE qint64 defaultQuantityForSuggestion(int startIndex, int count) const;
    // The live amount of the inline row as text without " €": the signed price times the quantity
    // (a quantity below 1 or no number counts as 1).
    Q_INVOKABLE QString inlineAmountText(const QString& quantity, const QString& price) const;
    Q_INVOKABLE void addItem(const QString& description, qint64 quantity, qint64 unitPriceCents);
    Q_INVOKABLE void updateItem(int index, const QString& description, qint64 quantity, qint64 unitPriceCents);
    // The service date at the index as a Julian day, and the picker's range: 1 January two years before
    // and after that year ({initialDay, firstDay, lastDay}); empty outside the dates.
    Q_INVOKABLE QVariantMap serviceDatePickerRange(int index) const;
    Q_INVOKABLE void setServiceDay(int index, int julianDay);
    // The coroutine operations, started and not awaited.
    Q_INVOKABLE void startInsertServiceBlock(qint64 blockId);
    Q_INVOKABLE void startCreateAndSend();
    // Runs closeWithoutInvoice; closedWithoutInvoice() follows when it was written.
    Q_INVOKABLE void startCloseWithoutInvoice();
    // The patient detail (the state's patient, else the prescription's), after its first value.
    Q_INVOKABLE void openPatient();
    // The prescription detail with the patient, after the patient's first value.
    Q_INVOKABLE void openPrescription();
    // The therapist detail of the patient's therapist.
    Q_INVOKABLE void openTherapist();
    // Asks before leaving with unsaved lines: true at once without, else after the discard dialog
    // (whose confirmation sets the discard mark). Registered as the screen's discard guard.
    QCoro::Task<bool> confirmLeave();
    // "Adresse fehlt" on the dialog host; "Zum Patienten" opens the patient detail through the router
    // the editor was shown in. Touches nothing of the view model after it started.
    Q_INVOKABLE void showMissingAddressDialog();

Q_SIGNALS:
    void isSingleTherapistPracticeChanged();
    void closedWithoutInvoice();
    // Every way of the load has ended, with or without data (the fee catalogue included).
    void loadFinished();
    // The invoice went out: the editor closes (asked only while its screen is shown).
    void closeRequested();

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
        UniversalOneToManyService* children, std::vector<AppointmentWithDetails> appointments,
        std::optional<Invoice> invoice, std::shared_ptr<const Office> office,
        std::optional<PrescriptionWithDetails> prescription, std::optional<QString> patientInsuranceType);
    static QCoro::Task<std::vector<InvoiceLineDraft>> buildAppointmentHeilpraktikerItems(
        UniversalOneToManyService* children, std::vector<AppointmentWithDetails> appointments);
    // None for no id, an unknown one, or a failed read.
    static QCoro::Task<std::optional<AccidentInsurer>> loadAccidentInsurer(UniversalEntityService* entities,
                                                                           std::optional<qint64> id);
    QCoro::Task<void> loadHeilpraktikerCatalogIfNeeded();
    // Ends a way that found nothing to invoice (its caller tells why).
    void endFailedLoad();
    // Ends a way: the lines count as saved and the patient's updates are followed.
    void finishLoad(const std::vector<InvoiceLineDraft>& items, std::optional<qint64> patientId);

    // ---- Saving and sending
    // The draft save of the editor's state as it is now (invoice_editor::storeDraft writes it).
    invoice_editor::DraftSave draftSave();
    // Takes over what a draft save stored: the invoice, the stored lines, and when all was stored the
    // lines as saved.
    void takeDraftSave(const invoice_editor::DraftSaveOutcome& outcome);
    // The lines are there and each has a description; otherwise false with a toast.
    bool draftIsComplete();
    void setSaving(bool saving);
    // A guard that clears isSaving when it ends, unless the view model went first.
    auto savingScope() { return qScopeGuard(clearSavingLater()); }
    std::function<void()> clearSavingLater();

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
    // The stored lines the editor shows (as loaded or last saved): a save is a change of these.
    std::vector<InvoiceLineDraft> m_storedLines;
    bool m_discardConfirmed = false;
    std::optional<qint64> m_listenedPatientId;
    bool m_missingAddressDialogShown = false;
};

}  // namespace halvex
