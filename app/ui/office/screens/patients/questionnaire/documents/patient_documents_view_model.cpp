/*
 * Collects the documents a patient still has to sign, takes one drawn signature for all of them
 * and stores it as an image, PDFs and database rows. start() subscribes to the data streams, and
 * each delivery lands in the state or in a member and ends in notify(), which tells QML. pages()
 * and pagesToSign() are computed anew on every call from the latest data. The user's path runs
 * through setDocumentsRead(), setPlace() and sign() until canContinue() lets mainFlow() call
 * saveAll(). Coroutines test m_alive before they touch members again after a co_await, because the
 * view model may be destroyed while they wait.
 */
#include "ui/office/screens/patients/questionnaire/documents/patient_documents_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/database/app_database.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/di/service_registry.h"
#include "data/entities/enums/patient_enums.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/documents/consent_status.h"
#include "data/services/documents/practice_documents.h"
#include "data/services/fee_agreement_pdf/fee_agreement.h"
#include "data/services/office/office_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_gate.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_pages.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/views/documents/practice_documents.h"
#include "ui/shared/views/signature/signature_painter.h"

#include <stdexcept>

namespace halvex {

namespace {

// One text covers every false result of saveAll(); the cause of a thrown error goes to the debug
// log only.
constexpr QStringView kSaveFailed = u"Unterschrift konnte nicht gespeichert werden. Bitte erneut versuchen.";

// Copies the blocks into a vector of its own, so the signed document keeps them while the archive
// coroutine is suspended.
std::vector<DocumentBlock> appendixFor(const QString& type) {
    const QList<DocumentBlock>& blocks = practiceDocumentAppendixBlocks(type);
    return {blocks.begin(), blocks.end()};
}

}  // namespace

// Takes only services that are ready. For the others the function stays empty, and the callers
// cope in different ways: saveAll() fails without getOfficeId, upload or addAll, archivePdfs()
// skips the document, and check() settles on the verdict unknown.
PatientDocumentsViewModel::Dependencies PatientDocumentsViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        d.documents = entities.observe<OfficeDocument>();
        d.treatments = entities.observe<Treatment>();
        // The lambda holds a reference to the service, as do those below, so the registered
        // service must outlive every view model built from these dependencies.
        d.addAll = [&entities](std::vector<PatientSignature> rows) { return entities.addAll(std::move(rows)); };
    }
    if (registry.isReady<db::AppDatabase>()) {
        auto& dao = registry.get<db::AppDatabase>().patientSignatureDao();
        d.signatures = [&dao](qint64 id) { return dao.observeByPatient(id); };
    }
    if (registry.isReady<PrescriptionService>())
        d.prescriptions = registry.get<PrescriptionService>().observePrescriptionsWithDetails();
    if (registry.isReady<PatientService>()) {
        auto& patients = registry.get<PatientService>();
        d.patient = [&patients](qint64 id) { return patients.observePatientWithDetailsById(id); };
    }
    if (registry.isReady<OfficeService>()) {
        auto& office = registry.get<OfficeService>();
        d.office = office.observeOffice();
        d.getOfficeId = [&office] { return office.getOfficeId(); };
    }
    if (registry.isReady<BackendClient>()) {
        auto& backend = registry.get<BackendClient>();
        d.upload = [&backend](QString bucket, QString path, QByteArray bytes, StorageUploadOptions options) {
            return StorageClient(backend).upload(std::move(bucket), std::move(path), std::move(bytes), std::move(options));
        };
    }
    if (registry.isReady<PracticeDocumentPdfService>()) {
        auto& pdf = registry.get<PracticeDocumentPdfService>();
        d.archivePracticeDocument = [&pdf](SignedPracticeDocument doc) { return pdf.archiveSignedPdf(std::move(doc)); };
    }
    if (registry.isReady<FeeAgreementPdfService>()) {
        auto& pdf = registry.get<FeeAgreementPdfService>();
        d.archiveFeeAgreement = [&pdf](SignedFeeAgreement doc) { return pdf.archiveSignedPdf(std::move(doc)); };
    }
    // Here registration is enough: the service is fetched inside the lambda, when a signature is
    // actually checked, and not while the page is being built.
    if (registry.isRegistered<SignatureVerificationService>())
        d.verify = [&registry](QByteArray png) { return registry.get<SignatureVerificationService>().verify(std::move(png)); };
    d.formal = formalAddressOf(registry);
    return d;
}

PatientDocumentsViewModel::PatientDocumentsViewModel(QObject* parent)
    : PatientDocumentsViewModel(PatientDocumentsRouteArgs{}, registryDependencies(), parent) {}

// The base class is initialised before m_deps, so deps.toast is read before deps is moved away.
PatientDocumentsViewModel::PatientDocumentsViewModel(PatientDocumentsRouteArgs args, Dependencies deps, QObject* parent)
    : StateViewModel<PatientDocumentsState>({}, deps.toast, parent), m_deps(std::move(deps)) {
    // mainFlow() calls push without testing it, so an empty one has to be filled in here.
    if (!m_deps.push) m_deps.push = [](QObject* context, RouteValue route) { return pushRoute(context, std::move(route)); };
    // An id of 0 means that no patient is known yet, as with the QML constructor's empty
    // arguments; openRoute() then starts the page later.
    if (args.patientId != 0) start(std::move(args));
}

// The flag is cleared before anything else, so a coroutine that resumes during or after the
// teardown finds its owner gone. The flag is shared and therefore outlives this object.
PatientDocumentsViewModel::~PatientDocumentsViewModel() {
    *m_alive = false;
    // Covers an owner that deletes the view model without disposing it first; questionnaire mode
    // would otherwise not be left.
    if (!isDisposed()) dispose();
}

// Does nothing when the router entry holds no arguments of this type.
void PatientDocumentsViewModel::openRoute(QObject* router, int entryId) {
    if (auto a = routeArgsOf<PatientDocumentsRouteArgs>(router, entryId)) start(std::move(*a));
}

// m_args and m_statutory are set before the first listenTo() because every handler leads to
// notify(), which needs both to decide whether a fee agreement is due.
void PatientDocumentsViewModel::start(PatientDocumentsRouteArgs args) {
    if (!m_life.start()) return;
    m_args = std::move(args);
    // Decided once from the route's patient record and kept for the life of the page. A later
    // delivery of the patient stream does not change it.
    m_statutory = insuranceTypeFromDbValue(m_args.patientWithDetails.patient.insuranceType) == InsuranceType::law;
    m_life.enterMode(m_deps.setQuestionnaireMode);

    listenTo(m_deps.documents, [this](const std::vector<OfficeDocument>& list) {
        PatientDocumentsState s = state();
        s.documents = list;
        update(std::move(s));
    });
    if (m_deps.signatures)
        listenTo(m_deps.signatures(m_args.patientId), [this](const std::vector<PatientSignature>& list) {
            PatientDocumentsState s = state();
            // Each delivery replaces the whole list without the rows marked deleted, so a deleted
            // signature no longer counts as signing its document.
            s.existingSignatures.clear();
            for (const PatientSignature& row : list)
                if (!row.deleted) s.existingSignatures.push_back(row);
            update(std::move(s));
        });
    listenTo(m_deps.treatments, [this](const std::vector<Treatment>& list) {
        m_treatments = list;
        // An empty list also counts as loaded. Without the flag, a practice with no treatments
        // would look the same as one whose data has not arrived.
        m_treatmentsLoaded = true;
        notify();
    });
    // No fee agreement can come up in this case, so there is nothing to wait for. If the flag
    // stayed false, allDocsAlreadySigned() could never become true.
    if (!m_args.prescriptionId || m_statutory) {
        m_prescriptionLoaded = true;
    } else {
        listenTo(m_deps.prescriptions, [this](const std::vector<PrescriptionWithDetails>& list) {
            // Cleared first so that a prescription which has left the list does not linger. The
            // loaded flag is set below even when no match is found.
            m_prescription.reset();
            for (const PrescriptionWithDetails& p : list)
                if (p.prescription.id == m_args.prescriptionId) {
                    m_prescription = p;
                    break;
                }
            m_prescriptionLoaded = true;
            notify();
        });
    }
    if (m_deps.patient)
        listenTo(m_deps.patient(m_args.patientId), [this](const std::optional<PatientWithDetails>& p) {
            // An empty delivery keeps the last known patient, since archivePdfs() files nothing
            // without one.
            if (p) m_patient = p->patient;
            notify();
        });
    listenTo(m_deps.office, [this](const std::optional<Office>& office) {
        // Unlike the patient, an empty office replaces the old value; the practice documents are
        // then not filed as PDFs.
        m_office = office;
        m_officeLoaded = true;
        notify();
    });
    notify();
}

// A second call returns at once, so leaveMode() runs only once, whether the owner or the
// destructor comes first.
void PatientDocumentsViewModel::dispose() {
    if (isDisposed()) return;
    m_life.leaveMode();
    StateViewModel<PatientDocumentsState>::dispose();
}

// Callers pass a changed copy of the complete state. It must be set before notify(), which works
// out the pages from state().
void PatientDocumentsViewModel::update(PatientDocumentsState next) {
    setState(std::move(next));
    notify();
}

// Builds the lists for QML and compares them with those last shown. Typing a place, for example,
// leaves both equal, so only changed() is emitted and the cards stay as they are.
void PatientDocumentsViewModel::notify() {
    QVariantList pages;
    // The fee agreement carries an empty text because its content reaches the page as rows, built
    // below.
    for (const DocumentPage& page : pagesToSign())
        pages << QVariantMap{{u"label"_qs, page.label},
                             {u"type"_qs, page.type},
                             {u"version"_qs, page.version},
                             {u"text"_qs, page.type == kFeeAgreementDocumentKind ? QString() : resolvedTextFor(page.type)}};
    QVariantList rows;
    for (const FeeAgreementRow& row : feeAgreementRows())
        rows << QVariantMap{{u"name"_qs, row.name}, {u"count"_qs, row.count}, {u"unitPriceCents"_qs, row.unitPriceCents}};
    // Both members are replaced before the signal, since the property getters return them as soon
    // as QML reads again.
    if (pages != m_shownPages || rows != m_shownRows) {
        m_shownPages = std::move(pages);
        m_shownRows = std::move(rows);
        Q_EMIT pagesChanged();
    }
    Q_EMIT changed();
}

// ---- Values

QString PatientDocumentsViewModel::resolvedTextFor(const QString& type) const {
    return resolvedPracticeDocumentText(type, state().documents, m_office);
}

// Empty while the prescription is not found, and for an imported one or one without treatments.
// The agreement's version is computed from these rows, so a change in them can make it due for
// signing again.
std::vector<FeeAgreementRow> PatientDocumentsViewModel::feeAgreementRows() const {
    if (!m_prescription || m_prescription->prescription.imported || m_prescription->treatments.empty()) return {};
    return buildFeeAgreementRows(*m_prescription, m_treatments);
}

// No value means that no fee agreement applies. With a prescription and a patient outside the
// statutory insurance there is a version even while the rows are still empty.
std::optional<QString> PatientDocumentsViewModel::currentFeeAgreementVersion() const {
    if (!m_args.prescriptionId || m_statutory) return std::nullopt;
    return feeAgreementVersion(*m_args.prescriptionId, feeAgreementRows());
}

// The fee agreement, if there is one, comes last. saveAll() writes its signature rows in this same
// order.
std::vector<DocumentPage> PatientDocumentsViewModel::pages() const {
    std::vector<DocumentPage> out;
    for (const QString type : {kPrivacyDocumentKind.toString(), kConsentDocumentKind.toString()})
        out.push_back({.label = practiceDocumentTitle(type),
                       .type = type,
                       .version = practiceDocumentVersionFor(type, state().documents, m_office)});
    if (const auto version = currentFeeAgreementVersion())
        out.push_back({.label = kFeeAgreementTitle.toString(), .type = kFeeAgreementDocumentKind.toString(), .version = *version});
    return out;
}

std::vector<DocumentPage> PatientDocumentsViewModel::pagesToSign() const {
    std::vector<DocumentPage> out;
    // pages() returns a temporary that lives as long as the loop, so moving pages out of it
    // changes no member.
    for (DocumentPage& page : pages())
        if (needsSigning(page.type, page.version, state().existingSignatures)) out.push_back(std::move(page));
    return out;
}

// An empty page list proves nothing before the office, the treatments and the prescription have
// arrived, because the versions depend on them. A premature true could make the page continue by
// itself.
bool PatientDocumentsViewModel::allDocsAlreadySigned() const {
    return m_officeLoaded && m_treatmentsLoaded && m_prescriptionLoaded && pagesToSign().empty();
}

// Key 0 stands for the one signature that covers all documents; a missing entry counts as
// unsigned.
bool PatientDocumentsViewModel::isSigned() const {
    const auto it = state().signedDocuments.find(0);
    return it != state().signedDocuments.end() && it->second;
}

// Neither a missing verdict nor unknown is a rejection, so a patient can still continue when no
// verification service is available.
bool PatientDocumentsViewModel::isSignatureRejected() const {
    return state().signatureVerdict == SignatureVerdict::scribble || state().signatureVerdict == SignatureVerdict::empty;
}

// A place made only of spaces counts as empty, and a check still running blocks until its verdict
// is in.
bool PatientDocumentsViewModel::canContinue() const {
    return isSigned() && state().documentsRead && !state().place.trimmed().isEmpty() && !state().isVerifyingSignature &&
           !isSignatureRejected();
}

// ---- What the page shows

QString PatientDocumentsViewModel::title() const {
    // With pageOffset 1, pagesAfter 0 and three documents this gives "2/2  Dokumente (3)": this
    // page is number 1 + 1, and the total is 1 + 1 + 0.
    const int offset = m_args.pageOffset;
    return u"%1/%2  Dokumente (%3)"_qs.arg(offset + 1).arg(offset + 1 + m_args.pagesAfter).arg(pageCount());
}

// With everything signed already, the button works without a drawing. isSaving blocks a second
// press while saveAll() is running.
bool PatientDocumentsViewModel::mainEnabled() const {
    return (canContinue() || allDocsAlreadySigned()) && !state().isSaving;
}

QString PatientDocumentsViewModel::mainLabel() const { return m_args.pagesAfter == 0 ? u"Fertig"_qs : u"Weiter"_qs; }

// Names the first unmet condition in the order the patient works through the page: reading, place,
// signature.
QString PatientDocumentsViewModel::hint() const {
    if (allDocsAlreadySigned() || state().isSaving) return {};
    const bool f = formal();
    if (!state().documentsRead)
        return f ? u"Bitte lesen Sie erst alle Dokumente bis zum Ende durch."_qs
                 : u"Bitte lies erst alle Dokumente bis zum Ende durch."_qs;
    if (state().place.trimmed().isEmpty())
        return f ? u"Bitte tragen Sie zuerst Ihren Ort ein."_qs : u"Bitte trage zuerst deinen Ort ein."_qs;
    // An accepted drawing leaves only the running check to wait for. A rejected one falls through
    // to the request to sign.
    if (isSigned() && !isSignatureRejected())
        return state().isVerifyingSignature ? u"Die Unterschrift wird gerade geprüft."_qs : QString();
    return f ? u"Bitte unterschreiben Sie zuerst."_qs : u"Bitte unterschreibe zuerst."_qs;
}

QString PatientDocumentsViewModel::fieldStatus() const {
    return signatureFieldStatusKey(signatureFieldStatusFor(state().isVerifyingSignature, state().signatureVerdict));
}

QString PatientDocumentsViewModel::signatureDataUrl() const {
    if (!m_signature) return {};
    return u"data:image/png;base64,"_qs + QString::fromLatin1(m_signature->toBase64());
}

bool PatientDocumentsViewModel::formal() const { return m_deps.formal && m_deps.formal(); }

// ---- Changes

void PatientDocumentsViewModel::setDocumentsRead(bool read) {
    if (state().documentsRead == read) return;
    PatientDocumentsState s = state();
    s.documentsRead = read;
    update(std::move(s));
}

void PatientDocumentsViewModel::setPlace(const QString& place) {
    // Writing back the same text emits no signal.
    if (state().place == place) return;
    PatientDocumentsState s = state();
    s.place = place;
    update(std::move(s));
}

void PatientDocumentsViewModel::sign(const QByteArray& png) {
    if (isDisposed()) return;
    m_signature = png;
    // Gives each drawing its own number. If drawing 1 is still being checked when drawing 2
    // arrives, the late verdict carries request 1 while m_request is 2, and check() drops it.
    const int request = ++m_request;
    PatientDocumentsState s = state();
    s.signedDocuments = {{0, true}};
    s.isVerifyingSignature = true;
    s.signatureVerdict.reset();
    update(std::move(s));
    (void)check(png, request);
}

QCoro::Task<void> PatientDocumentsViewModel::check(QByteArray png, int request) {
    const OwnerGuard alive(this, m_alive);
    // Stays in place when there is no verification service, and the signature is then not
    // rejected.
    SignatureVerdict verdict = SignatureVerdict::unknown;
    if (m_deps.verify) verdict = co_await m_deps.verify(std::move(png));
    // The guard is tested first because the other two conditions read members of this object.
    if (!alive || isDisposed() || request != m_request) co_return;
    PatientDocumentsState s = state();
    s.isVerifyingSignature = false;
    s.signatureVerdict = verdict;
    update(std::move(s));
}

void PatientDocumentsViewModel::clearSignature() {
    m_signature.reset();
    // Makes a check still running outdated, so its verdict cannot appear over the cleared field.
    ++m_request;
    PatientDocumentsState s = state();
    s.signedDocuments = {{0, false}};
    s.isVerifyingSignature = false;
    s.signatureVerdict.reset();
    update(std::move(s));
}

// ---- Saving

QCoro::Task<std::map<QString, QString>> PatientDocumentsViewModel::archivePdfs(std::vector<DocumentPage> pages,
                                                                              QByteArray png, QDateTime signedAt) {
    // Maps a document type to the storage path of its PDF. A document missing here still gets its
    // signature row, only without a PDF path.
    std::map<QString, QString> paths;
    if (!m_patient) co_return paths;
    const OwnerGuard alive(this, m_alive);
    // Patient and place are copied before the first wait, so all PDFs name the same ones even if a
    // stream or the text field changes meanwhile.
    const Patient patient = *m_patient;
    const QString place = state().place;
    for (const DocumentPage& page : pages) {
        std::optional<QString> path;
        std::exception_ptr error;
        try {
            if (page.type == kFeeAgreementDocumentKind) {
                // A missing prescription or archive service skips this document without an error.
                if (!m_prescription || !m_deps.archiveFeeAgreement) continue;
                path = co_await m_deps.archiveFeeAgreement(SignedFeeAgreement{.patient = patient,
                                                                              .place = place,
                                                                              .prescription = *m_prescription,
                                                                              .rows = feeAgreementRows(),
                                                                              .signaturePng = png,
                                                                              .signedAt = signedAt});
            } else {
                if (!m_office || !m_deps.archivePracticeDocument) continue;
                path = co_await m_deps.archivePracticeDocument(SignedPracticeDocument{.appendixBlocks = appendixFor(page.type),
                                                                                      .docType = page.type,
                                                                                      .office = *m_office,
                                                                                      .patient = patient,
                                                                                      .place = place,
                                                                                      .text = resolvedTextFor(page.type),
                                                                                      .signaturePng = png,
                                                                                      .signedAt = signedAt});
            }
        } catch (...) {
            // The error is only kept here, so the owner is tested first and one failed PDF does
            // not stop the remaining ones.
            error = std::current_exception();
        }
        if (!alive) co_return paths;
        if (error)
            debugLog(u"❌ "_qs + page.label + u" konnte nicht abgelegt werden: "_qs + failureMessage(error));
        else if (path)
            paths[page.type] = *path;
    }
    co_return paths;
}

// Works in the order image, PDFs, rows. A failed upload therefore leaves no signature row behind,
// while a failed PDF merely costs its row the path.
QCoro::Task<bool> PatientDocumentsViewModel::saveAll() {
    // With nothing left to sign this counts as success, so mainFlow() goes on to the next step.
    if (allDocsAlreadySigned()) co_return true;
    if (!m_signature) co_return false;
    const OwnerGuard alive(this, m_alive);
    // Pages and image are copied before the first wait. Signing again or a new version arriving
    // during the save does not change what the rows record.
    const std::vector<DocumentPage> pages = pagesToSign();
    const QByteArray png = *m_signature;
    {
        PatientDocumentsState s = state();
        s.isSaving = true;
        update(std::move(s));
    }
    std::exception_ptr error;
    try {
        // Thrown inside the try so that missing services end like a failed upload: logged, with
        // isSaving reset below.
        if (!m_deps.getOfficeId || !m_deps.upload || !m_deps.addAll) throw std::logic_error("services missing");
        const qint64 officeId = co_await m_deps.getOfficeId();
        if (!alive) co_return false;
        // One time serves the file name, the PDFs and all rows, which ties them together as a
        // single act of signing.
        const Timestamp signedAt = Clock::now().toLocal();
        // Office 7, patient 42 and millisecond 1700000000000 give
        // "7/42/signature_1700000000000.png". The upload does not overwrite, so a retry depends on
        // a later millisecond for a new name.
        const QString path = u"%1/%2/signature_%3.png"_qs.arg(officeId).arg(m_args.patientId).arg(signedAt.millisFloor());
        (void)co_await m_deps.upload(u"signatures"_qs, path, png,
                                     StorageUploadOptions{.contentType = u"image/png"_qs, .cacheControl = u"3600"_qs, .upsert = false});
        if (!alive) co_return false;
        const auto pdfs = co_await archivePdfs(pages, png, signedAt.toQDateTime());
        if (!alive) co_return false;
        std::vector<PatientSignature> rows;
        for (const DocumentPage& page : pages) {
            PatientSignature row;
            row.officeId = officeId;
            row.patientId = m_args.patientId;
            row.documentType = page.type;
            row.documentVersion = page.version;
            row.storagePath = path;
            if (const auto it = pdfs.find(page.type); it != pdfs.end()) row.documentPdfPath = it->second;
            row.signedAt = signedAt;
            row.createdAt = signedAt;
            row.deleted = false;
            rows.push_back(std::move(row));
        }
        // The batch insert mirrors the stored rows into the local signature table.
        const auto stored = co_await m_deps.addAll(std::move(rows));
        // Storing a different number of rows than there are pages counts as a failure, even though
        // the call itself did not throw.
        if (stored.size() != pages.size()) throw std::runtime_error("the backend stored " + std::to_string(stored.size()) + " rows");
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive) co_return false;
    if (error) debugLog(u"❌ saveAll failed: "_qs + failureMessage(error));
    // Starts from the current state and not from a copy made before the waits, because streams may
    // have delivered in between.
    PatientDocumentsState s = state();
    s.isSaving = false;
    update(std::move(s));
    // m_signature is kept in either case, so a failed save can be repeated without drawing again.
    co_return !error;
}

// ---- The page's actions

bool PatientDocumentsViewModel::takeAutoContinue() {
    if (m_autoContinueScheduled || !allDocsAlreadySigned()) return false;
    // Set before notify(), so a page that asks again in response to the signal gets false.
    m_autoContinueScheduled = true;
    notify();
    return true;
}

QCoro::Task<void> PatientDocumentsViewModel::mainFlow() {
    if (!mainEnabled()) co_return;
    const OwnerGuard alive(this, m_alive);
    // Toast and context are fetched before the wait because the failure branch below uses them
    // without testing whether the view model still exists.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const bool saved = co_await saveAll();
    if (!saved) {
        toasts->logError(where, kSaveFailed.toString());
        co_return;
    }
    if (!alive || isDisposed()) co_return;
    // On the last page the questionnaire is finished, so the page closes with true.
    if (m_args.pagesAfter == 0) {
        Q_EMIT closeRequested(true);
        co_return;
    }
    // The next page counts one fewer behind it: with pagesAfter 2 here it receives 1, and its own
    // offset is 2.
    PatientQuestionnaireRouteArgs next{.patientWithDetails = m_args.patientWithDetails,
                                       .pageOffset = 2,
                                       .pagesAfter = m_args.pagesAfter - 1,
                                       .appointmentType = m_args.appointmentType,
                                       .prescriptionId = m_args.prescriptionId};
    // Waits until the next page closes, then closes this one with the same value, so the result
    // travels back to whoever opened the questionnaire.
    const QVariant result = co_await m_deps.push(context(), routeTo(std::move(next)));
    if (!alive || isDisposed()) co_return;
    Q_EMIT closeRequested(result);
}

QCoro::Task<void> PatientDocumentsViewModel::cancelFlow() {
    const OwnerGuard alive(this, m_alive);
    DialogAlertArgs args{.title = u"Abbrechen"_qs,
                         .message = formal() ? u"Möchten Sie wirklich abbrechen? Die Unterschrift wird verworfen."_qs
                                             : u"Möchtest du wirklich abbrechen? Die Unterschrift wird verworfen."_qs,
                         .confirmLabel = u"Ja, abbrechen"_qs,
                         .cancelLabel = u"Weitermachen"_qs,
                         .destructive = true};
    std::optional<bool> answer;
    if (m_deps.alert)
        answer = co_await m_deps.alert(std::move(args));
    else
        answer = co_await showDialogAlert(std::move(args));
    // An empty answer also differs from true, so a dialog closed without a choice leaves the page
    // open and the signature in place.
    if (!alive || isDisposed() || answer != true) co_return;
    Q_EMIT closeRequested(QVariant());
}

}  // namespace halvex
