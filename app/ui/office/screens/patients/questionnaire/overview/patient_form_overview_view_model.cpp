/*
 * Builds the live content of the questionnaire's entry page and runs the sequence behind its start
 * button. Feeds of documents, signatures, treatments, office and prescriptions are merged into one
 * state, and the steps, title and page count are computed from it again at each read. start()
 * subscribes; startFlow() then goes through PIN, form of address and push, and waits for the
 * pushed pages to report back. finish() and dispose() share m_finished, so locking and resetting
 * happen once whichever comes first. The coroutines hold a guard on m_alive and check it after
 * their waits, because the page can be closed meanwhile.
 */
#include "ui/office/screens/patients/questionnaire/overview/patient_form_overview_view_model.h"

#include "core/debug_log.h"
#include "data/database/app_database.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/di/service_registry.h"
#include "data/entities/db/patient.h"
#include "data/entities/enums/patient_enums.h"
#include "data/services/documents/consent_status.h"
#include "data/services/documents/practice_documents.h"
#include "data/services/fee_agreement_pdf/fee_agreement.h"
#include "data/services/office/office_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/salutation/salutation_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_gate.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_pages.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/views/dialog_host.h"

namespace halvex {

namespace {

const QString kQuestionnaireSalutationDialogUrl =
    u"qrc:/qt/qml/Halvex/ui/office/screens/patients/questionnaire/overview/QuestionnaireSalutationDialog.qml"_qs;

}  // namespace

// Wires only the services that are ready; for the others the callbacks stay empty, so users of
// signatures, lock, formal and the like test them before calling.
PatientFormOverviewViewModel::Dependencies PatientFormOverviewViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        d.documents = entities.observe<OfficeDocument>();
        d.treatments = entities.observe<Treatment>();
        // The lambda keeps a reference to the service, as do the ones below, so the services must
        // outlive the view model.
        d.writeSalutation = [&entities](qint64 id, QString value) {
            return entities.updateFields<Patient>(id, Json{{"salutation", value.toStdString()}});
        };
    }
    if (registry.isReady<db::AppDatabase>()) {
        auto& dao = registry.get<db::AppDatabase>().patientSignatureDao();
        d.signatures = [&dao](qint64 id) { return dao.observeByPatient(id); };
    }
    if (registry.isReady<PrescriptionService>())
        d.prescriptions = registry.get<PrescriptionService>().observePrescriptionsWithDetails();
    if (registry.isReady<OfficeService>()) d.office = registry.get<OfficeService>().observeOffice();
    d.lock = questionnaireLock(registry);
    if (registry.isReady<SalutationService>()) {
        auto& salutation = registry.get<SalutationService>();
        d.salutationPolicy = [&salutation] { return salutation.policyText(); };
        // Asks the service at each call instead of storing the answer, so the texts follow a
        // change of the form of address.
        d.formal = [&salutation] { return salutation.current() == Salutation::formal; };
        d.applyForPatient = [&salutation](const std::optional<QString>& value) { salutation.applyForPatient(value); };
        d.resetToOffice = [&salutation] { salutation.resetToOffice(); };
    }
    return d;
}

PatientFormOverviewViewModel::PatientFormOverviewViewModel(QObject* parent)
    : PatientFormOverviewViewModel(PatientFormOverviewRouteArgs{}, registryDependencies(), parent) {}

// The base is initialised before m_deps, so deps.toast is read before deps is moved from.
PatientFormOverviewViewModel::PatientFormOverviewViewModel(PatientFormOverviewRouteArgs args, Dependencies deps,
                                                           QObject* parent)
    : StateViewModel<PatientFormOverviewState>({}, deps.toast, parent), m_deps(std::move(deps)) {
    // Fallbacks fill only callbacks the caller left empty, so injected ones win. After this block
    // ensurePin, push, leave and askSalutation are set, which is why they are called below without
    // a test.
    if (!m_deps.ensurePin) m_deps.ensurePin = [](QObject* context) { return ensureQuestionnairePin(context); };
    if (!m_deps.push) m_deps.push = [](QObject* context, RouteValue route) { return pushRoute(context, std::move(route)); };
    if (!m_deps.leave)
        m_deps.leave = [](QObject* context, bool completed) {
            if (completed)
                replaceRoute(context, RouteValue{u"PatientQuestionnaireCompleteRoute"_qs});
            else
                popOnce(context);
        };
    if (!m_deps.askSalutation)
        m_deps.askSalutation = [](QObject*) -> QCoro::Task<std::optional<QString>> {
            const DialogResult result =
                co_await DialogHost::shared().show(kQuestionnaireSalutationDialogUrl, {}, DialogOptions{.barrierDismissible = false});
            // No result, or an invalid QVariant, counts as no answer.
            if (!result || !result->isValid()) co_return std::nullopt;
            const QString value = result->toString();
            // The value ends up in the patient's salutation column, so only the two known words
            // pass; any other text is treated like a cancelled question.
            if (value != u"formal"_qs && value != u"informal"_qs) co_return std::nullopt;
            co_return value;
        };
    // Without a patient id nothing is subscribed yet; openRoute() then supplies the arguments
    // later.
    if (args.patientWithDetails.patient.id) start(std::move(args));
}

// The flag is cleared first, so a coroutine still suspended sees that its owner is gone. dispose()
// has to run here, while the members it uses still exist.
PatientFormOverviewViewModel::~PatientFormOverviewViewModel() {
    *m_alive = false;
    if (!isDisposed()) dispose();
}

void PatientFormOverviewViewModel::openRoute(QObject* router, int entryId) {
    if (auto a = routeArgsOf<PatientFormOverviewRouteArgs>(router, entryId)) start(std::move(*a));
}

void PatientFormOverviewViewModel::start(PatientFormOverviewRouteArgs args) {
    // Both the constructor and openRoute() can lead here. When m_life.start() refuses, the
    // arguments and subscriptions already in place stay untouched.
    if (!m_life.start()) return;
    m_args = std::move(args);
    m_life.enterMode(m_deps.setQuestionnaireMode);

    // Each handler copies the current state and replaces only its own field, so the feeds may
    // deliver in any order without wiping each other's values.
    listenTo(m_deps.documents, [this](const std::vector<OfficeDocument>& list) {
        PatientFormOverviewState s = state();
        s.documents = list;
        update(std::move(s));
    });
    if (m_deps.signatures && m_args.patientWithDetails.patient.id)
        listenTo(m_deps.signatures(*m_args.patientWithDetails.patient.id), [this](const std::vector<PatientSignature>& list) {
            PatientFormOverviewState s = state();
            // An emission is the complete list, so the old rows are cleared first. Deleted rows
            // are dropped here, which means needsSigning() never gets to see them.
            s.signatures.clear();
            for (const PatientSignature& row : list)
                if (!row.deleted) s.signatures.push_back(row);
            update(std::move(s));
        });
    listenTo(m_deps.treatments, [this](const std::vector<Treatment>& list) {
        PatientFormOverviewState s = state();
        s.treatments = list;
        update(std::move(s));
    });
    listenTo(m_deps.office, [this](const std::optional<Office>& office) {
        // The office is kept beside the state, so update() does not cover it and changed() is
        // emitted by hand.
        m_office = office;
        Q_EMIT changed();
    });
    if (m_args.prescriptionId)
        listenTo(m_deps.prescriptions, [this](const std::vector<PrescriptionWithDetails>& list) {
            // A list that lacks the id changes nothing: a prescription found earlier stays in the
            // state.
            for (const PrescriptionWithDetails& p : list)
                if (p.prescription.id == m_args.prescriptionId) {
                    PatientFormOverviewState s = state();
                    s.prescription = p;
                    update(std::move(s));
                    return;
                }
        });
    // title() and steps() also read m_args, which has just changed outside the state.
    Q_EMIT changed();
}

// The derived properties notify through changed(), not through the state. Calling setState()
// directly would leave title, steps and page count stale in QML.
void PatientFormOverviewViewModel::update(PatientFormOverviewState next) {
    setState(std::move(next));
    Q_EMIT changed();
}

// ---- Values

std::optional<QString> PatientFormOverviewViewModel::feeAgreementVersion() const {
    const auto& rx = state().prescription;
    // No version while the prescription has not arrived or when it has no treatments;
    // needsDocuments() then leaves the fee agreement out.
    if (!m_args.prescriptionId || !rx || rx->treatments.empty()) return std::nullopt;
    const std::vector<FeeAgreementRow> rows = buildFeeAgreementRows(*rx, state().treatments);
    if (rows.empty()) return std::nullopt;
    // The qualified name is needed because the member function of the same name hides the free
    // one.
    return halvex::feeAgreementVersion(*m_args.prescriptionId, rows);
}

// One outstanding document is enough, so the loop returns at the first. The fee agreement is
// looked at only when privacy notice and consent are both signed in their current versions.
bool PatientFormOverviewViewModel::needsDocuments() const {
    const PatientFormOverviewState& s = state();
    for (const QString type : {kPrivacyDocumentKind.toString(), kConsentDocumentKind.toString()})
        if (needsSigning(type, practiceDocumentVersionFor(type, s.documents, m_office), s.signatures)) return true;
    const bool statutory =
        insuranceTypeFromDbValue(m_args.patientWithDetails.patient.insuranceType) == InsuranceType::law;
    if (statutory) return false;
    const auto version = feeAgreementVersion();
    return version && needsSigning(kFeeAgreementDocumentKind.toString(), *version, s.signatures);
}

int PatientFormOverviewViewModel::totalPages() const {
    // The fixed 2 stands for this overview and the master-data page. With documents and anamnesis
    // the total is 2 + 1 + 1 = 4, with neither it is 2.
    return 2 + (needsDocuments() ? 1 : 0) + (m_args.needsAnamnese ? 1 : 0);
}

QString PatientFormOverviewViewModel::title() const {
    const Patient& p = m_args.patientWithDetails.patient;
    // The count fills %1 first; both names then go in with one call, so a name that itself
    // contains a marker such as %3 is not substituted again.
    return u"1/%1  %2 %3"_qs.arg(totalPages()).arg(p.firstName, p.lastName);
}

QVariantList PatientFormOverviewViewModel::steps() const {
    QVariantList out;
    // The number comes from the list's current size, so numbering has no gaps: without the
    // documents step, the personal data becomes step 1 instead of 2.
    auto add = [&out](const QString& key, const QString& title, const QString& subtitle, int icon) {
        out << QVariantMap{{u"number"_qs, int(out.size()) + 1},
                           {u"key"_qs, key},
                           {u"title"_qs, title},
                           {u"subtitle"_qs, subtitle},
                           {u"icon"_qs, icon}};
    };
    if (needsDocuments())
        add(u"documents"_qs, u"Dokumente unterschreiben"_qs, u"Datenschutz, Einwilligungen & Nutzungsbedingungen"_qs, 0xE873);
    add(u"masterData"_qs, u"Persönliche Daten"_qs, u"Adresse, Kontakt, Versicherung"_qs, 0xE7FD);
    if (m_args.needsAnamnese) add(u"anamnesis"_qs, u"Anamnese"_qs, u"Beschwerden, Vorerkrankungen, Beruf"_qs, 0xE3F3);
    return out;
}

// Without a callback the informal wording is used.
bool PatientFormOverviewViewModel::formal() const { return m_deps.formal && m_deps.formal(); }

QString PatientFormOverviewViewModel::intro() const {
    return formal() ? u"Bitte füllen Sie diese Daten aus, damit wir uns in der Praxis Zeit sparen und gleich loslegen können:"_qs
                    : u"Bitte fülle diese Daten aus, damit wir uns in der Praxis Zeit sparen und gleich loslegen können:"_qs;
}

QString PatientFormOverviewViewModel::encryptedNote() const {
    return formal() ? u"Ihre Daten sind verschlüsselt"_qs : u"Deine Daten sind verschlüsselt"_qs;
}

// ---- Actions

QCoro::Task<bool> PatientFormOverviewViewModel::askSalutationIfPending() {
    const OwnerGuard alive(this, m_alive);
    const Patient& patient = m_args.patientWithDetails.patient;
    const std::optional<QString> policy = m_deps.salutationPolicy ? m_deps.salutationPolicy() : std::nullopt;
    // Nothing to ask: the stored value, possibly none, becomes current and the flow goes on
    // without a wait.
    if (!salutationQuestionPending(policy, patient.salutation)) {
        if (m_deps.applyForPatient) m_deps.applyForPatient(patient.salutation);
        co_return true;
    }
    const std::optional<QString> choice = co_await m_deps.askSalutation(context());
    // The guard must be tested first, since isDisposed() already reads the object, which may be
    // destroyed by now.
    if (!alive || isDisposed() || !choice) co_return false;
    if (m_deps.applyForPatient) m_deps.applyForPatient(*choice);
    // The form of address lives outside the state, so the texts need this signal to switch before
    // the write has finished.
    Q_EMIT changed();
    // The choice holds for this questionnaire whether or not the write succeeds.
    if (m_deps.writeSalutation && patient.id) {
        // An exception must not escape: it would end startFlow() between its steps and leave
        // starting set to true.
        try {
            const bool written = co_await m_deps.writeSalutation(*patient.id, *choice);
            if (!written) debugLog(u"⚠️ Anrede des Patienten nicht gespeichert."_qs);
        } catch (...) {
            debugLog(u"⚠️ Anrede des Patienten nicht gespeichert."_qs);
        }
    }
    co_return alive && !isDisposed();
}

QCoro::Task<void> PatientFormOverviewViewModel::startFlow() {
    // The starting flag swallows a second tap while the first run is still waiting; m_finished
    // stops a new run after the page has been left.
    if (state().starting || m_finished) co_return;
    const OwnerGuard alive(this, m_alive);
    {
        PatientFormOverviewState s = state();
        s.starting = true;
        update(std::move(s));
    }
    // Makes the page startable again after a stop. It carries its own copy of the guard, so
    // calling it after the page is gone does nothing.
    auto done = [this, alive] {
        if (!alive || isDisposed()) return;
        PatientFormOverviewState s = state();
        s.starting = false;
        update(std::move(s));
    };
    const bool pinReady = co_await m_deps.ensurePin(context());
    if (!alive || isDisposed()) co_return;
    const std::optional<qint64> patientId = m_args.patientWithDetails.patient.id;
    if (!pinReady || !patientId) {
        done();
        co_return;
    }
    if (!co_await askSalutationIfPending()) {
        done();
        co_return;
    }
    if (!alive || isDisposed()) co_return;
    const int pagesAfterMasterData = m_args.needsAnamnese ? 1 : 0;
    RouteValue route;
    // Decided only after the waits, so signatures that arrived during the PIN check or the
    // question still count.
    if (needsDocuments())
        route = routeTo(PatientDocumentsRouteArgs{.patientId = *patientId,
                                                  .patientWithDetails = m_args.patientWithDetails,
                                                  .pageOffset = 1,
                                                  .pagesAfter = 1 + pagesAfterMasterData,
                                                  .appointmentType = m_args.appointmentType,
                                                  .prescriptionId = m_args.prescriptionId});
    else
        route = routeTo(PatientQuestionnaireRouteArgs{.patientWithDetails = m_args.patientWithDetails,
                                                      .pageOffset = 1,
                                                      .pagesAfter = pagesAfterMasterData,
                                                      .appointmentType = m_args.appointmentType,
                                                      .prescriptionId = m_args.prescriptionId});
    // Stays suspended until the pushed pages return a result; starting remains true during that
    // time.
    const QVariant result = co_await m_deps.push(context(), std::move(route));
    if (!alive || isDisposed()) co_return;
    // The type is checked as well, because toBool() alone would also accept a non-empty string. An
    // invalid QVariant means not completed.
    const bool completed = result.typeId() == QMetaType::Bool && result.toBool();
    finish(completed);
}

void PatientFormOverviewViewModel::finish(bool completed) {
    // Cancelling can finish the page while startFlow() still waits for its result. The flag is set
    // before the callbacks, so a dispose() triggered by leaving does not lock and reset a second
    // time.
    if (m_finished) return;
    m_finished = true;
    // The lock shows the questionnaire lock only while the mode is still on.
    if (!completed && m_deps.lock) m_deps.lock();
    if (m_deps.resetToOffice) m_deps.resetToOffice();
    // Comes last because leaving may dispose this view model.
    m_deps.leave(context(), completed);
}

QCoro::Task<void> PatientFormOverviewViewModel::cancelFlow() {
    const OwnerGuard alive(this, m_alive);
    // A dismissed or declined question leaves the page and its state as they are.
    const bool confirmed = co_await confirmQuestionnaireCancel(m_deps.alert, formal());
    if (!alive || isDisposed() || !confirmed) co_return;
    finish(false);
}

void PatientFormOverviewViewModel::dispose() {
    if (isDisposed()) return;
    // Left in any other way (closed from outside): the device still ends on the questionnaire lock.
    if (m_life.started() && !m_finished) {
        m_finished = true;
        if (m_deps.lock) m_deps.lock();
        if (m_deps.resetToOffice) m_deps.resetToOffice();
    }
    // Must follow the lock above, which depends on the mode still being on.
    m_life.leaveMode();
    StateViewModel<PatientFormOverviewState>::dispose();
}

}  // namespace halvex
