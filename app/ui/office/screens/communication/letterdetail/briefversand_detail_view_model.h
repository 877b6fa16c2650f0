#pragma once

#include "core/stream.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/sent_email.h"
#include "data/services/invoice_pdf/invoice_pdf_renderer.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/view_model/qml_answer.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace halvex {

class LoadedPdf;

struct BriefversandDetailState {
    Q_GADGET
    Q_PROPERTY(bool printed MEMBER printed)
public:
    SentEmail email;
    QString patientName;
    bool printed = false;
    std::optional<PatientWithDetails> patient;
    friend bool operator==(const BriefversandDetailState&, const BriefversandDetailState&) = default;
};

// No invoice, the template "birthday" and a patient.
bool isBirthdayLetter(const SentEmail& letter);
// Street, postcode or city empty after trimming (the house number is not needed).
bool hasMissingAddress(const Patient& patient);

// One letter as it will be printed: the patient's header with the status pill, the preview of the
// invoice or birthday letter, the banner while the address is incomplete, printing, and marking it as
// sent (asked first unless it was printed from this screen).
class BriefversandDetailViewModel : public StateViewModel<BriefversandDetailState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subject READ subject NOTIFY changed)
    Q_PROPERTY(QString pageId READ pageId NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(QVariantMap headerPatient READ headerPatient NOTIFY changed)
    Q_PROPERTY(QVariantList therapists READ therapists NOTIFY changed)
    Q_PROPERTY(bool patientLoaded READ patientLoaded NOTIFY changed)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(bool missingAddress READ missingAddress NOTIFY changed)
    Q_PROPERTY(bool showsBanner READ showsBanner NOTIFY changed)
    Q_PROPERTY(QString pillLabel READ pillLabel NOTIFY changed)
    Q_PROPERTY(QString pillTooltip READ pillTooltip NOTIFY changed)
    Q_PROPERTY(QColor pillColor READ pillColor NOTIFY changed)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY previewChanged)
    Q_PROPERTY(bool previewLoading READ previewLoading NOTIFY previewChanged)
public:
    struct Dependencies {
        std::function<Stream<std::optional<PatientWithDetails>>(qint64 patientId)> observePatient;
        std::function<QCoro::Task<std::optional<InvoicePdfDocument>>(qint64 invoiceId)> invoiceLetter;
        std::function<QCoro::Task<std::optional<InvoicePdfDocument>>(qint64 patientId)> birthdayLetter;
        // The print routine: false when the bytes are no PDF.
        std::function<QCoro::Task<bool>(QByteArray bytes, QString name)> print;
        std::function<QCoro::Task<bool>(qint64 id, Json fields)> updateFields;
        // The standard alert when not given.
        std::function<QCoro::Task<std::optional<bool>>(DialogAlertArgs)> alert;
        std::function<void(QObject* context, PatientWithDetails patient)> openPatient;
        std::function<void(QObject* context, qint64 therapistId)> openTherapist;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit BriefversandDetailViewModel(QObject* parent = nullptr);
    BriefversandDetailViewModel(BriefversandDetailRouteArgs args, Dependencies deps, QObject* parent = nullptr);
    ~BriefversandDetailViewModel() override;

    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void open(SentEmail letter, QString patientName);

    QString title() const { return state().patientName; }
    QString subject() const { return state().email.subject; }
    QString pageId() const;
    QString headerTitle() const;
    QVariantMap headerPatient() const;
    QVariantList therapists() const;
    bool patientLoaded() const { return state().patient.has_value(); }
    bool isOpen() const { return state().email.status == u"pending"; }
    bool missingAddress() const { return state().patient && hasMissingAddress(state().patient->patient); }
    bool showsBanner() const { return isOpen() && missingAddress(); }
    QString pillLabel() const;
    QString pillTooltip() const;
    QColor pillColor() const;
    int pageCount() const;
    bool previewLoading() const { return m_previewLoading; }
    Q_INVOKABLE qreal pageAspect(int page) const;
    Q_INVOKABLE QImage pageImage(int page, int widthPixels) const;

    // The letter's document afresh: the invoice for letter dispatch, else the birthday letter, else none.
    QCoro::Task<std::optional<InvoicePdfDocument>> document();
    QCoro::Task<void> loadPreview();
    QCoro::Task<bool> print();
    // True when the letter was written as sent.
    QCoro::Task<bool> markAsSent();
    Q_INVOKABLE QmlAnswer* printLetter() { return QmlAnswer::of(print()); }
    Q_INVOKABLE QmlAnswer* markSent() { return QmlAnswer::of(markAsSent()); }
    Q_INVOKABLE void openPatient();
    Q_INVOKABLE void openTherapist(qint64 therapistId);

    void dispose() override;

Q_SIGNALS:
    void changed();
    void previewChanged();

private:
    Dependencies m_deps;
    bool m_opened = false;
    std::shared_ptr<LoadedPdf> m_pdf;
    bool m_previewLoading = false;
};

}  // namespace halvex
