/*
 * Shows one letter with its patient and PDF preview, prints it and marks it as sent. open() takes
 * effect once: it puts the record into the state, subscribes to the patient if the letter has one
 * and starts the preview. document() picks the PDF builder from the record and serves both preview
 * and printing, so the two agree on which letter it is. Header, pill and banner are computed from
 * the state on read, while the loaded PDF lives outside the state and is announced by its own
 * signal. A started print sets a flag in the state, and markAsSent() asks for confirmation while
 * that flag is unset.
 */
#include "ui/office/screens/communication/letterdetail/briefversand_detail_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/entities/enums/patient_enums.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/messages/sent_email_status.h"
#include "data/services/patient/patient_service.h"
#include "data/services/pdf/pdf_raster.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/navigation/routes.h"
#include "utils/pdf_print_utils.h"
#include "utils/possessive_name.h"

#include <QPointer>

namespace halvex {

namespace {

const QColor kOpenColor = QColor::fromRgba(0xFFC34A36);
const QColor kSentColor = QColor::fromRgba(0xFF318843);

// An absent value and one made of whitespace count the same.
bool blank(const std::optional<QString>& v) { return !v || v->trimmed().isEmpty(); }

}  // namespace

// The invoice id outranks the template: a record with both is an invoice letter. document()
// dereferences patientId on the strength of this check, so the patient condition has to stay part
// of it.
bool isBirthdayLetter(const SentEmail& letter) {
    return !mailMetadataInvoiceId(letter.metadata) && letter.templateIdentifier == u"birthday" && letter.patientId.has_value();
}

bool hasMissingAddress(const Patient& patient) { return blank(patient.street) || blank(patient.zip) || blank(patient.city); }

// Fills in the functions whose service is registered and leaves the others empty, which is why the
// methods test a function before calling it. The lambdas hold plain pointers, so the services have
// to outlive the view model.
BriefversandDetailViewModel::Dependencies BriefversandDetailViewModel::registryDependencies() {
    Dependencies d;
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (registry.isRegistered<PatientService>()) {
        PatientService* patients = &registry.get<PatientService>();
        d.observePatient = [patients](qint64 id) { return patients->observePatientWithDetailsById(id); };
    }
    if (registry.isRegistered<InvoicePdfService>()) {
        InvoicePdfService* pdf = &registry.get<InvoicePdfService>();
        d.invoiceLetter = [pdf](qint64 id) { return pdf->buildDocumentForInvoiceId(id, true); };
        d.birthdayLetter = [pdf](qint64 id) { return pdf->buildBirthdayLetterForPatientId(id); };
    }
    if (registry.isReady<UniversalEntityService>()) {
        auto* entities = &registry.get<UniversalEntityService>();
        d.updateFields = [entities](qint64 id, Json fields) { return entities->updateFields<SentEmail>(id, std::move(fields)); };
    }
    d.print = [](QByteArray bytes, QString name) { return printOrSharePdf(std::move(bytes), std::move(name)); };
    d.openPatient = [](QObject* context, PatientWithDetails patient) {
        navigate(context, routeTo(PatientDetailRouteArgs{.patientWithDetails = std::move(patient), .initialTab = 0}));
    };
    d.openTherapist = [](QObject* context, qint64 id) { (void)showTherapistDetailById(context, id, 0); };
    return d;
}

// Starts with default arguments; the letter then arrives through openRoute().
BriefversandDetailViewModel::BriefversandDetailViewModel(QObject* parent)
    : BriefversandDetailViewModel(BriefversandDetailRouteArgs{}, registryDependencies(), parent) {}

// deps.toast is read for the base class before deps is moved into m_deps. Bases are initialised
// ahead of members, so the pointer is still there when it is read.
BriefversandDetailViewModel::BriefversandDetailViewModel(BriefversandDetailRouteArgs args, Dependencies deps, QObject* parent)
    : StateViewModel<BriefversandDetailState>({}, deps.toast, parent), m_deps(std::move(deps)) {
    // Connected before open() runs, so that the first setState() already reaches the properties
    // that notify through changed.
    connect(this, &StateViewModelBase::stateChanged, this, &BriefversandDetailViewModel::changed);
    // An id or a subject marks the arguments as filled. A letter without an id but with a subject
    // is therefore opened too.
    if (args.email.id || !args.email.subject.isEmpty()) open(std::move(args.email), std::move(args.patientName));
}

BriefversandDetailViewModel::~BriefversandDetailViewModel() = default;

void BriefversandDetailViewModel::openRoute(QObject* router, int entryId) {
    if (const auto a = routeArgsOf<BriefversandDetailRouteArgs>(router, entryId)) open(a->email, a->patientName);
}

void BriefversandDetailViewModel::open(SentEmail letter, QString patientName) {
    // A repeated call is ignored, even with another letter. Otherwise the patient would be
    // subscribed to twice and a second preview load would race the first.
    if (m_opened) return;
    m_opened = true;
    BriefversandDetailState next = state();
    next.email = std::move(letter);
    next.patientName = std::move(patientName);
    // Passed as a copy, because next is still read for the patient id below.
    setState(next);
    if (next.email.patientId && m_deps.observePatient)
        listenTo(m_deps.observePatient(*next.email.patientId), [this](const std::optional<PatientWithDetails>& patient) {
            // An update without a patient keeps the one shown last.
            if (!patient) return;
            // Starts from the current state and not from the one open() built, so that a print
            // recorded in the meantime is kept.
            BriefversandDetailState s = state();
            s.patient = patient;
            setState(std::move(s));
        });
    (void)loadPreview();
}

void BriefversandDetailViewModel::dispose() {
    // Drops the pages, after which pageCount() is 0. A preview still loading can't bring them
    // back, because loadPreview() checks isDisposed() before it stores its result.
    m_pdf.reset();
    StateViewModel<BriefversandDetailState>::dispose();
}

// Gives "letter_12" for id 12 and plain "letter_" for a letter without an id.
QString BriefversandDetailViewModel::pageId() const {
    return u"letter_"_qs + (state().email.id ? QString::number(*state().email.id) : QString());
}

QString BriefversandDetailViewModel::headerTitle() const { return possessiveName(state().patientName) + u" Brief"_qs; }

// Empty until the patient has arrived. An insurance value that can't be mapped to a type gives an
// empty label.
QVariantMap BriefversandDetailViewModel::headerPatient() const {
    if (!state().patient) return {};
    const Patient& p = state().patient->patient;
    const auto type = insuranceTypeFromDbValue(p.insuranceType);
    return {{u"firstName"_qs, p.firstName},
            {u"lastName"_qs, p.lastName},
            {u"imageUrl"_qs, p.imageUrl.value_or(QString()).trimmed()},
            {u"insuranceLabel"_qs, type ? label(*type) : QString()}};
}

// Holds at most one entry, and none while the patient or the therapist is missing.
QVariantList BriefversandDetailViewModel::therapists() const {
    if (!state().patient || !state().patient->therapist) return {};
    const Therapist& t = *state().patient->therapist;
    return {QVariantMap{{u"id"_qs, t.id ? QVariant(*t.id) : QVariant()},
                        {u"name"_qs, t.formattedName()},
                        {u"tooltip"_qs, t.gender == u"male" ? u"Behandelnder Therapeut"_qs : u"Behandelnde Therapeutin"_qs}}};
}

// The status is checked first, so a missing address shows up on pending letters alone. Before the
// patient has loaded, missingAddress() is false and a pending letter reads "Offen"; once a patient
// without a postcode arrives, it changes to "Fehlende Adresse".
QString BriefversandDetailViewModel::pillLabel() const {
    if (!isOpen()) return u"Verschickt"_qs;
    return missingAddress() ? u"Fehlende Adresse"_qs : u"Offen"_qs;
}

QString BriefversandDetailViewModel::pillTooltip() const {
    if (!isOpen()) return u"Der Brief ist raus."_qs;
    return missingAddress()
               ? u"Der Patient hat keine vollständige Anschrift — bitte beim Patienten ergänzen, sonst kann der Brief nicht verschickt werden."_qs
               : u"Der Brief wartet auf den Versand."_qs;
}

// A pending letter has the same colour with and without a complete address; the label tells the
// two apart.
QColor BriefversandDetailViewModel::pillColor() const { return isOpen() ? kOpenColor : kSentColor; }

int BriefversandDetailViewModel::pageCount() const { return m_pdf ? m_pdf->pageCount() : 0; }

// Height divided by width: a page of 200 by 300 points gives 1.5. The fixed ratio stands in while
// no PDF is loaded, for an index out of range and for a page without width, which also avoids
// dividing by zero.
qreal BriefversandDetailViewModel::pageAspect(int page) const {
    if (!m_pdf || page < 0 || page >= m_pdf->pageCount()) return 1.4142;
    const QSizeF s = m_pdf->pagePointSize(page);
    return s.width() > 0 ? s.height() / s.width() : 1.4142;
}

QImage BriefversandDetailViewModel::pageImage(int page, int widthPixels) const {
    if (!m_pdf || widthPixels <= 0) return {};
    // A page that fails to render becomes a null image, so the exception doesn't travel on into
    // the QML caller.
    try {
        return m_pdf->renderToWidth(page, widthPixels);
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Briefseite nicht gerendert: "_qs + QString::fromUtf8(e.what()));
        return {};
    }
}

// Letter and dependencies are copied before the first wait, because the view model may be
// destroyed while a builder runs and the called function has to live until its task ends. With
// invoice_id 42 and the template "birthday" the result is invoiceLetter(42); if that builder is
// missing, the answer is no document and not the birthday letter. Exceptions pass through to the
// callers, which catch them.
QCoro::Task<std::optional<InvoicePdfDocument>> BriefversandDetailViewModel::document() {
    const SentEmail letter = state().email;
    auto deps = m_deps;
    if (const auto invoiceId = mailMetadataInvoiceId(letter.metadata)) {
        if (!deps.invoiceLetter) co_return std::nullopt;
        co_return co_await deps.invoiceLetter(*invoiceId);
    }
    if (isBirthdayLetter(letter) && deps.birthdayLetter) co_return co_await deps.birthdayLetter(*letter.patientId);
    co_return std::nullopt;
}

QCoro::Task<void> BriefversandDetailViewModel::loadPreview() {
    OwnerGuard<BriefversandDetailViewModel> self(this);
    m_previewLoading = true;
    Q_EMIT previewChanged();
    // Stays null when there is no document, when its bytes are empty and when building or opening
    // throws. All three end the loading state with zero pages.
    std::shared_ptr<LoadedPdf> pdf;
    try {
        const auto doc = co_await document();
        // No document: the preview gets empty bytes and shows no page.
        if (doc && !doc->bytes.isEmpty()) pdf = co_await LoadedPdf::open(doc->bytes);
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Briefvorschau nicht geladen: "_qs + QString::fromUtf8(e.what()));
    }
    // The view model may have gone or been disposed during the waits, so members are touched only
    // after this check. self is tested first because isDisposed() needs a living object.
    if (!self || self->isDisposed()) co_return;
    self->m_pdf = std::move(pdf);
    self->m_previewLoading = false;
    Q_EMIT self->previewChanged();
}

QCoro::Task<bool> BriefversandDetailViewModel::print() {
    OwnerGuard<BriefversandDetailViewModel> self(this);
    // Taken out before the first wait, so that it can be called without reading a member
    // afterwards.
    auto printer = m_deps.print;
    std::optional<InvoicePdfDocument> doc;
    try {
        // Built anew instead of taken from the preview, so printing works even if the preview
        // failed to load.
        doc = co_await document();
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Brief nicht gebaut: "_qs + QString::fromUtf8(e.what()));
    }
    if (!doc || !printer || !self || self->isDisposed()) co_return false;
    const bool started = co_await printer(doc->bytes, doc->pdfFilename);
    // The flag below is set only after the print routine reported success; a failed attempt leaves
    // the question in markAsSent() in place.
    if (!started || !self || self->isDisposed()) co_return false;
    // Read again after the waits, so that a patient update that came in meanwhile isn't
    // overwritten.
    BriefversandDetailState next = self->state();
    next.printed = true;
    self->setState(std::move(next));
    co_return true;
}

QCoro::Task<bool> BriefversandDetailViewModel::markAsSent() {
    OwnerGuard<BriefversandDetailViewModel> self(this);
    // Toasts, context and dependencies are fetched before any wait, so the outcome can still be
    // reported if the view model goes away during the write. The QPointer turns null if the
    // context object is destroyed.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    auto deps = m_deps;
    if (!state().printed) {
        DialogAlertArgs args{
            .title = u"Noch nicht gedruckt"_qs,
            .message = u"Der Brief wurde in dieser Ansicht noch nicht gedruckt. Trotzdem als verschickt markieren?"_qs,
            .maximumWidth = 380,
            .confirmLabel = u"Trotzdem markieren"_qs,
        };
        const auto answer = deps.alert ? co_await deps.alert(std::move(args)) : co_await showDialogAlert(std::move(args));
        // The answer is an optional: a dialog closed without a choice stops here just like a "no".
        if (answer != true || !self || self->isDisposed()) co_return false;
    }
    const auto id = self->state().email.id;
    // A letter without an id has no row to update, so this ends without a toast.
    if (!id) co_return false;
    // Stays false when the update function is missing, throws or reports failure, and each of
    // these cases leads to the error toast.
    bool written = false;
    try {
        if (deps.updateFields)
            written = co_await deps.updateFields(*id, Json{{"status", "sent"}, {"sent_at", Clock::now().toIsoUtc().toStdString()}});
    } catch (const std::exception& e) {
        debugLog(u"❌ Brief nicht als verschickt markiert: "_qs + QString::fromUtf8(e.what()));
    }
    if (written)
        toasts->logInfo(where, u"Als verschickt markiert."_qs);
    else
        toasts->logError(where, u"Brief konnte nicht als verschickt markiert werden."_qs);
    co_return written;
}

void BriefversandDetailViewModel::openPatient() {
    if (state().patient && m_deps.openPatient && context()) m_deps.openPatient(context(), *state().patient);
}

void BriefversandDetailViewModel::openTherapist(qint64 therapistId) {
    // Ids of zero or below are ignored, as is a click before the view model has a context.
    if (therapistId > 0 && m_deps.openTherapist && context()) m_deps.openTherapist(context(), therapistId);
}

}  // namespace halvex
