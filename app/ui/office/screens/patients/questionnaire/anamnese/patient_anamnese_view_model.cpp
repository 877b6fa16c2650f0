/*
 * Drives the anamnesis page from its route arguments to the stored rows. start sets up one empty
 * complaint and then listens for forms, of which chooseForm picks at most one. Edits copy the
 * state, change the copy and pass it to update, while typed text lives outside the state in
 * TextControllers: one per complaint at the same index, and one per textual form field under its
 * id. mainFlow validates, saves and asks to close. The results of earlier saves are kept and
 * handed in again on the next press, so the save steps can be repeated after a failure.
 */
#include "ui/office/screens/patients/questionnaire/anamnese/patient_anamnese_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/entities/db/prescription.h"
#include "data/entities/enums/appointment_enums.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/office/anamnesis/complaints_sample_model.h"
#include "ui/office/screens/patients/detail/shared/body_widget.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_gate.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_pages.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/views/anamnesis/anamnesis_form_rules.h"

#include <QTimer>

#include <cmath>
#include <stdexcept>

namespace halvex {

// A callback whose service is not ready stays empty, which is why the save steps test getOfficeId
// and updatePrescription before calling them. The lambdas hold references to the services, so
// those must outlive this view model's use of them.
PatientAnamneseViewModel::Dependencies PatientAnamneseViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        d.forms = entities.observe<AnamnesisForm>();
        d.addAll = [&entities](std::vector<PatientSignature> rows) { return entities.addAll(std::move(rows)); };
        d.updateSignature = [&entities](qint64 id, Json fields) {
            return entities.updateFields<PatientSignature>(id, std::move(fields));
        };
        d.updatePrescription = [&entities](qint64 id, Json fields) {
            return entities.updateFields<Prescription>(id, std::move(fields));
        };
    }
    if (registry.isReady<OfficeService>()) {
        auto& office = registry.get<OfficeService>();
        d.getOfficeId = [&office] { return office.getOfficeId(); };
    }
    d.lock = questionnaireLock(registry);
    d.formal = formalAddressOf(registry);
    return d;
}

PatientAnamneseViewModel::PatientAnamneseViewModel(QObject* parent)
    : PatientAnamneseViewModel(PatientAnamneseRouteArgs{}, registryDependencies(), parent) {}

// The base class is initialised before the members, so deps.toast is read before deps is moved
// into m_deps.
PatientAnamneseViewModel::PatientAnamneseViewModel(PatientAnamneseRouteArgs args, Dependencies deps, QObject* parent)
    : StateViewModel<PatientAnamneseState>({}, deps.toast, parent), m_deps(std::move(deps)) {
    // Without a patient id the page stays idle until openRoute delivers the arguments.
    if (args.patientWithDetails.patient.id) start(std::move(args));
}

// The flag is cleared first because save and cancel coroutines may still be suspended. Their
// guards were built on it, and they check it after waiting, before they touch a member again.
PatientAnamneseViewModel::~PatientAnamneseViewModel() {
    *m_alive = false;
    if (!isDisposed()) dispose();
}

void PatientAnamneseViewModel::openRoute(QObject* router, int entryId) {
    if (auto a = routeArgsOf<PatientAnamneseRouteArgs>(router, entryId)) start(std::move(*a));
}

void PatientAnamneseViewModel::start(PatientAnamneseRouteArgs args) {
    // When this refuses, the arguments and state already in place stay untouched.
    if (!m_life.start()) return;
    m_args = std::move(args);
    // A type given by the route wins; otherwise it is derived from the therapist's roles, with an
    // empty role list when there is no therapist.
    if (m_args.appointmentType) {
        m_appointmentType = *m_args.appointmentType;
    } else {
        const auto& therapist = m_args.patientWithDetails.therapist;
        m_appointmentType = value(appointmentTypeFromTherapistRoles(therapist ? therapist->roleList() : std::vector<TherapistRole>{}));
    }
    m_life.enterMode(m_deps.setQuestionnaireMode);
    addComplaint();
    // Comes last because chooseForm reads m_args and m_appointmentType. A stream error is ignored,
    // which leaves the page as it is, with the default questions if no form was chosen before.
    listenTo(m_deps.forms, [this](const std::vector<AnamnesisForm>& forms) { chooseForm(forms); }, [](const StreamError&) {});
}

void PatientAnamneseViewModel::dispose() {
    // The destructor and an outside caller can both end up here, and leaveMode must not run a
    // second time.
    if (isDisposed()) return;
    m_life.leaveMode();
    StateViewModel<PatientAnamneseState>::dispose();
}

// The state is replaced before the signal goes out, so a handler that calls entries() or fields()
// reads the new values.
void PatientAnamneseViewModel::update(PatientAnamneseState next) {
    setState(std::move(next));
    Q_EMIT changed();
}

void PatientAnamneseViewModel::chooseForm(const std::vector<AnamnesisForm>& forms) {
    // These pointers refer into the caller's list and are valid only during this call; what is
    // needed from the chosen form is copied below.
    std::vector<const AnamnesisForm*> live;
    for (const AnamnesisForm& f : forms)
        if (!f.deleted) live.push_back(&f);
    // A list without a live form does not use up the choice, so a later one can still decide. Once
    // a list with live forms has been looked at, later ones are ignored, even if no rule matched,
    // and the fields on the page no longer change.
    if (live.empty() || m_formChosen) return;
    m_formChosen = true;
    const Patient& patient = m_args.patientWithDetails.patient;
    // The rules stand in order of precedence: the patient's own form, the default for the
    // appointment type, then the default for physiotherapy. Each rule is tried on all live forms
    // before the next one gets a turn. With a physiotherapy default listed first and form 7
    // second, a patient whose form id is 7 still gets form 7.
    std::vector<std::function<bool(const AnamnesisForm&)>> rules;
    if (patient.anamnesisFormId)
        rules.push_back([id = *patient.anamnesisFormId](const AnamnesisForm& f) { return f.id == id; });
    rules.push_back([this](const AnamnesisForm& f) { return f.defaultForType == m_appointmentType; });
    rules.push_back([](const AnamnesisForm& f) { return f.defaultForType == u"physiotherapie"_qs; });
    const AnamnesisForm* chosen = nullptr;
    for (const auto& rule : rules) {
        for (const AnamnesisForm* f : live)
            if (rule(*f)) {
                chosen = f;
                break;
            }
        if (chosen) break;
    }
    if (!chosen) return;
    const std::vector<AnamnesisFormField> fields = chosen->fieldList();
    PatientAnamneseState s = state();
    for (const AnamnesisFormField& field : fields) {
        const bool textual = field.type == AnamnesisFieldType::text || field.type == AnamnesisFieldType::number ||
                             field.type == AnamnesisFieldType::textarea;
        // Only these types get a controller. fieldInput returns null for the others, and that is
        // how collectData and the validation know to look in customValues instead.
        if (textual) m_fieldInputs[field.id] = std::make_unique<TextController>();
        if (field.type != AnamnesisFieldType::info) m_anchors[field.id] = u"anamneseField_"_qs + field.id;
        // Starting with an empty list makes an untouched multiselect get stored as [] rather than
        // null.
        if (field.type == AnamnesisFieldType::multiselect) s.customValues.insert(field.id, QStringList{});
    }
    s.formName = chosen->name;
    s.showComplaints = chosen->showComplaints;
    s.customFields = fields;
    update(std::move(s));
    // Sent after the inputs, anchors and state are all in place, since controllers() and keys()
    // read maps that are not part of the state.
    Q_EMIT formChanged();
}

// ---- Values

QString PatientAnamneseViewModel::title() const {
    return questionnairePageTitle(m_args.pageOffset, m_args.pagesAfter, u"Anamnese"_qs);
}

QString PatientAnamneseViewModel::mainLabel() const { return m_args.pagesAfter == 0 ? u"Fertig"_qs : u"Weiter"_qs; }

bool PatientAnamneseViewModel::formal() const { return m_deps.formal && m_deps.formal(); }

QVariantList PatientAnamneseViewModel::entries() const {
    QVariantList out;
    for (const AnamneseComplaint& c : state().complaints)
        out << QVariantMap{{u"points"_qs, bodyPointsToVariant(c.bodyPoints)},
                           {u"hasPoints"_qs, !c.bodyPoints.empty()},
                           {u"duration"_qs, c.complaintDuration},
                           {u"painLevel"_qs, c.painLevel},
                           {u"painCharacters"_qs, c.painCharacter},
                           {u"operated"_qs, c.operated}};
    return out;
}

// The order matches entries(), so index i in both lists means the same complaint. The pointers
// stay owned by m_descriptions and end with their complaint.
QList<QObject*> PatientAnamneseViewModel::descriptions() const {
    QList<QObject*> out;
    for (const auto& c : m_descriptions) out << c.get();
    return out;
}

QStringList PatientAnamneseViewModel::conditionChoices() const {
    QStringList out{u"Diabetes"_qs,  u"Herzerkrankung"_qs, u"Bluthochdruck"_qs,         u"Osteoporose"_qs,
                    u"Arthrose"_qs,  u"Rheuma"_qs,         u"Keine Vorerkrankungen"_qs};
    if (m_args.patientWithDetails.patient.gender == u"female"_qs) out << u"Schwangerschaft"_qs;
    return out;
}

QStringList PatientAnamneseViewModel::activityChoices() const {
    return {u"Überwiegend sitzend"_qs, u"Überwiegend stehend"_qs, u"Körperlich aktiv"_qs, u"Wechselnd"_qs,
            u"Rente / nicht berufstätig"_qs};
}

QVariantList PatientAnamneseViewModel::fields() const { return anamnesis_form::fieldsToVariant(state().customFields); }

QVariantMap PatientAnamneseViewModel::controllers() const {
    QVariantMap out;
    for (const auto& [id, input] : m_fieldInputs) out.insert(id, QVariant::fromValue<QObject*>(input.get()));
    return out;
}

QVariantMap PatientAnamneseViewModel::keys() const {
    QVariantMap out;
    for (const auto& [id, key] : m_anchors) out.insert(id, key);
    return out;
}

// An index outside the list gives null, which descriptionText turns into an empty text.
TextController* PatientAnamneseViewModel::descriptionAt(int index) const {
    return index >= 0 && index < int(m_descriptions.size()) ? m_descriptions[size_t(index)].get() : nullptr;
}

TextController* PatientAnamneseViewModel::fieldInput(const QString& fieldId) const {
    const auto it = m_fieldInputs.find(fieldId);
    return it == m_fieldInputs.end() ? nullptr : it->second.get();
}

QString PatientAnamneseViewModel::descriptionText(int index) const {
    const TextController* input = descriptionAt(index);
    return input ? input->text().trimmed() : QString();
}

// Joins the state with the current texts of the inputs. The field texts are trimmed here because
// anamnese::collectData stores them as it gets them, whereas it trims the default answers itself.
Json PatientAnamneseViewModel::collectData() const {
    return anamnese::collectData(
        state(), [this](int i) { return descriptionText(i); },
        {.medications = m_medications->text(),
         .otherConditions = m_otherConditions->text(),
         .occupation = m_occupation->text(),
         .sport = m_sport->text()},
        [this](const QString& id) -> std::optional<QString> {
            const TextController* input = fieldInput(id);
            if (!input) return std::nullopt;
            return input->text().trimmed();
        });
}

// ---- Changes

void PatientAnamneseViewModel::change(int index, const std::function<void(AnamneseComplaint&)>& edit) {
    // An index that no longer exists, such as one from a row just deleted, is ignored without a
    // signal.
    if (index < 0 || index >= int(state().complaints.size())) return;
    PatientAnamneseState s = state();
    edit(s.complaints[size_t(index)]);
    update(std::move(s));
}

void PatientAnamneseViewModel::addComplaint() {
    // Added before update sends its signal, so that a handler finds an input for the new complaint
    // too. m_descriptions and state().complaints must keep the same length and order.
    m_descriptions.push_back(std::make_unique<TextController>());
    PatientAnamneseState s = state();
    s.complaints.push_back(AnamneseComplaint{});
    update(std::move(s));
}

void PatientAnamneseViewModel::deleteComplaint(int index) {
    // One complaint always remains, so the page does not lose its last entry.
    if (state().complaints.size() < 2 || index < 0 || index >= int(state().complaints.size())) return;
    // The field may still show the input until the next frame.
    std::unique_ptr<TextController> gone = std::move(m_descriptions[size_t(index)]);
    // Later inputs move down by one, just as the complaints do below: after deleting index 1 of
    // three, the former index 2 is index 1 in both lists.
    m_descriptions.erase(m_descriptions.begin() + index);
    // Without the release, the unique_ptr would delete the input at the end of this method, before
    // the deferred deletion could take place.
    gone.release()->deleteLater();
    PatientAnamneseState s = state();
    s.complaints.erase(s.complaints.begin() + index);
    update(std::move(s));
}

void PatientAnamneseViewModel::updateComplaintDuration(int index, const QVariant& duration) {
    const QString text = duration.isValid() && !duration.isNull() ? duration.toString() : QString();
    change(index, [&](AnamneseComplaint& c) { c.complaintDuration = text; });
}

void PatientAnamneseViewModel::updatePainLevel(int index, double level) {
    // Rounds to the nearest whole number, with halves going away from zero: 6.5 becomes 7.
    change(index, [&](AnamneseComplaint& c) { c.painLevel = qint64(std::lround(level)); });
}

void PatientAnamneseViewModel::togglePainCharacter(int index, const QString& character) {
    change(index, [&](AnamneseComplaint& c) {
        // removeOne returns false when the character was not picked, and only then is it appended.
        // Switching one off and on again therefore moves it to the end of the order.
        if (!c.painCharacter.removeOne(character)) c.painCharacter << character;
    });
}

void PatientAnamneseViewModel::updateOperated(int index, const QVariant& operated) {
    // A missing choice keeps the last answer, unlike the duration and the activity level, where it
    // clears the text.
    if (!operated.isValid() || operated.isNull()) return;
    change(index, [&](AnamneseComplaint& c) { c.operated = operated.toBool(); });
}

void PatientAnamneseViewModel::addBodyPoint(int index, const QVariant& point) {
    change(index, [&](AnamneseComplaint& c) { c.bodyPoints.push_back(bodyPointsFromVariant({point}).front()); });
}

void PatientAnamneseViewModel::clearBodyPoints(int index) {
    change(index, [](AnamneseComplaint& c) { c.bodyPoints.clear(); });
}

void PatientAnamneseViewModel::toggleCondition(const QString& condition) {
    PatientAnamneseState s = state();
    if (!s.conditions.removeOne(condition)) s.conditions << condition;
    update(std::move(s));
}

void PatientAnamneseViewModel::updateActivityLevel(const QVariant& level) {
    PatientAnamneseState s = state();
    s.activityLevel = level.isValid() && !level.isNull() ? level.toString() : QString();
    update(std::move(s));
}

void PatientAnamneseViewModel::updateCustomValue(const QString& fieldId, const QVariant& value) {
    PatientAnamneseState s = state();
    s.customValues.insert(fieldId, value);
    update(std::move(s));
}

// The result is written to the state even when it is empty, which removes the marks left by an
// earlier check.
QStringList PatientAnamneseViewModel::validateCustomFields() {
    const QStringList missing = anamnesis_form::missingRequiredFieldIds(
        [this](const QString& id) -> std::optional<QString> {
            const TextController* input = fieldInput(id);
            if (!input) return std::nullopt;
            return input->text();
        },
        state().customFields, state().customValues);
    PatientAnamneseState s = state();
    s.missingCustomFieldIds = missing;
    update(std::move(s));
    return missing;
}

// ---- Saving

PatientSignature PatientAnamneseViewModel::proposalRow(qint64 officeId, qint64 patientId, const QString& type, Json data,
                                                       const QString& reviewStatus) const {
    // Read once, so that signedAt and createdAt are identical.
    const Timestamp now = Clock::now().toLocal();
    PatientSignature row;
    row.officeId = officeId;
    row.patientId = patientId;
    row.documentType = type;
    row.documentVersion = u"1.0"_qs;
    row.storagePath = QString();
    row.proposedData = std::move(data);
    row.reviewStatus = reviewStatus;
    row.signedAt = now;
    row.createdAt = now;
    row.deleted = false;
    return row;
}

// Stores the anamnesis row, then marks the prescription if there is one. The result is true only
// when both are done; a failure to store the row is thrown for saveAnamnese to catch, while a
// failed mark is logged and returned as false.
QCoro::Task<bool> PatientAnamneseViewModel::storeAnamnese(qint64 patientId, qint64 officeId) {
    const OwnerGuard alive(this, m_alive);
    const auto stored = co_await storeProposalRow({m_deps.addAll, m_deps.updateSignature}, m_storedAnamnese,
                                                  proposalRow(officeId, patientId, u"anamnese"_qs, collectData(), u"new"_qs));
    if (!alive) co_return false;
    if (!stored) throw std::runtime_error("the backend stored no anamnesis row");
    // Kept before the prescription is marked. If marking fails, the next press hands this result
    // to storeProposalRow again and then retries the mark.
    m_storedAnamnese = *stored;
    // Nothing is left to mark without a prescription or after an earlier press has marked it.
    if (!m_args.prescriptionId || m_prescriptionMarked) co_return true;
    bool marked = false;
    try {
        if (!m_deps.updatePrescription) throw std::logic_error("no entity service");
        const QString now = Clock::now().toUtc().toIsoString();
        marked = co_await m_deps.updatePrescription(*m_args.prescriptionId, Json{{"anamnesis_completed_at", now.toStdString()}});
    } catch (...) {
        debugLog(u"❌ Failed to mark anamnesis completed: "_qs + failureMessage(std::current_exception()));
        marked = false;
    }
    // The view model may have gone during the wait, so this check has to come before the member is
    // written.
    if (!alive) co_return false;
    m_prescriptionMarked = marked;
    co_return marked;
}

// Unlike storeAnamnese, this catches its own failures and reports them as false, so the caller
// needs no try block around it.
QCoro::Task<bool> PatientAnamneseViewModel::storeComplaintProposals(qint64 patientId) {
    const OwnerGuard alive(this, m_alive);
    const auto data = anamnese::complaintProposals(state(), [this](int i) { return descriptionText(i); });
    // Complaints emptied after an earlier press stored some: that row is emptied too.
    if (!data && !m_storedComplaints) co_return true;
    try {
        if (!m_deps.getOfficeId) throw std::logic_error("no practice service");
        const qint64 officeId = co_await m_deps.getOfficeId();
        if (!alive) co_return false;
        Json complaints = data ? *data : Json{{"complaints", Json::array()}};
        const auto stored =
            co_await storeProposalRow({m_deps.addAll, m_deps.updateSignature}, m_storedComplaints,
                                      proposalRow(officeId, patientId, u"complaint_proposal"_qs, std::move(complaints), u"pending"_qs));
        if (!alive) co_return false;
        if (!stored) throw std::runtime_error("the backend stored no complaint proposal");
        m_storedComplaints = *stored;
        co_return true;
    } catch (...) {
        debugLog(u"❌ Failed to save complaint proposal: "_qs + failureMessage(std::current_exception()));
    }
    co_return false;
}

// An empty result means that another save is still running and this press did nothing. True means
// that everything was stored or there was nothing to store, false that a step failed or the view
// model went away meanwhile.
QCoro::Task<std::optional<bool>> PatientAnamneseViewModel::saveAnamnese(qint64 patientId) {
    if (m_saving) co_return std::nullopt;
    const OwnerGuard alive(this, m_alive);
    // Set before the first co_await, so a second press during the wait is turned away above.
    m_saving = true;
    Q_EMIT changed();
    bool result = true;
    // Used only to decide whether to store. storeAnamnese collects the data again once the
    // practice id has arrived, so text typed in between is included.
    const Json data = collectData();
    // Nothing to store, unless an earlier press stored entries that the patient has since taken back.
    const bool answers = anamnese::hasAnswers(data, usesForm());
    if (answers || m_storedAnamnese) {
        try {
            if (!m_deps.getOfficeId) throw std::logic_error("no practice service");
            const qint64 officeId = co_await m_deps.getOfficeId();
            if (!alive) co_return false;
            result = co_await storeAnamnese(patientId, officeId);
        } catch (...) {
            debugLog(u"❌ Failed to save anamnese data: "_qs + failureMessage(std::current_exception()));
            result = false;
        }
        if (!alive) co_return false;
    }
    // Runs even if storing the anamnesis failed, and a success here does not reset result to true.
    // On a form that does not ask for complaints it is skipped.
    if ((answers || m_storedComplaints) && state().showComplaints && !co_await storeComplaintProposals(patientId)) result = false;
    if (!alive) co_return false;
    m_saving = false;
    Q_EMIT changed();
    co_return result;
}

// ---- The page's actions

QCoro::Task<void> PatientAnamneseViewModel::mainFlow() {
    const OwnerGuard alive(this, m_alive);
    // The toast reference and the context are taken before any waiting, because a failed save is
    // still reported below when the view model no longer exists.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const QStringList missing = validateCustomFields();
    if (!missing.isEmpty()) {
        // Scrolls to the first field in the order in which the check returned them.
        const auto it = m_anchors.find(missing.front());
        if (it != m_anchors.end()) Q_EMIT scrollRequested(it->second);
        toasts->logBlocked(where, anamnese::missingFieldsMessage(int(missing.size())));
        co_return;
    }
    const auto saved = co_await saveAnamnese(m_args.patientWithDetails.patient.id.value_or(0));
    // An empty result, from a press during a running save, shows no error and does not close the
    // page; the running save's own flow does that.
    if (saved && !*saved) toasts->logError(where, kQuestionnaireSaveFailed.toString());
    if (!alive || isDisposed() || !saved) co_return;
    // Closing with true signals a finished page, whereas cancelFlow closes with an invalid value.
    if (*saved) Q_EMIT closeRequested(true);
}

QCoro::Task<void> PatientAnamneseViewModel::cancelFlow() {
    const OwnerGuard alive(this, m_alive);
    const bool confirmed = co_await confirmQuestionnaireCancel(m_deps.alert, formal());
    if (!alive || isDisposed() || !confirmed) co_return;
    // The lock is optional and is called before the page is asked to close, only after the cancel
    // was confirmed.
    if (m_deps.lock) m_deps.lock();
    Q_EMIT closeRequested(QVariant());
}

}  // namespace halvex
