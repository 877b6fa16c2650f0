#include "ui/office/screens/patients/wizard/patient_wizard_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/ended_stream.h"
#include "data/billing/treatment_rules.h"
#include "data/di/service_registry.h"
#include "data/entities/db/treatment_links.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/office/office_service.h"
#include "data/services/prescriptions/orphan_prescription.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/detail/addappointment/planner_entry.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/views/field_rules.h"

#include <QQmlEngine>
#include <QTimer>

#include <algorithm>

namespace halvex {

namespace {

using Step = PatientWizardStep;

std::optional<QString> orNull(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

std::optional<qint64> parseCount(const QString& text) {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

template <typename T>
bool sameIds(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].id != b[i].id) return false;
    return true;
}

}  // namespace

QString patientWizardStepName(PatientWizardStep step) {
    switch (step) {
        case Step::name: return u"name"_qs;
        case Step::contact: return u"contact"_qs;
        case Step::noActivePrescription: return u"noActivePrescription"_qs;
        case Step::prescriptionForm: return u"prescriptionForm"_qs;
        case Step::prescriptions: return u"prescriptions"_qs;
        case Step::treatments: return u"treatments"_qs;
        case Step::therapists: return u"therapists"_qs;
        case Step::availability: return u"availability"_qs;
    }
    return {};
}

bool operator==(const PatientWizardPrescription& a, const PatientWizardPrescription& b) {
    return a.key == b.key && a.existingId == b.existingId && a.therapyType == b.therapyType &&
           a.appointmentCount == b.appointmentCount && a.formType == b.formType && sameIds(a.treatments, b.treatments) &&
           sameIds(a.therapists, b.therapists);
}

// ---- Construction

PatientWizardViewModel::Dependencies PatientWizardViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isReady<UniversalEntityService>()) {
        d.entities = &registry.get<UniversalEntityService>();
        d.therapists = d.entities->observe<Therapist>();
        d.treatments = d.entities->observe<Treatment>();
    }
    if (registry.isReady<UniversalAssociationService>()) d.links = &registry.get<UniversalAssociationService>();
    if (registry.isReady<OfficeService>()) {
        d.office = &registry.get<OfficeService>();
        d.practice = d.office->observeOffice();
    }
    if (registry.isRegistered<AddressService>()) d.address = &registry.get<AddressService>();
    d.booking = SlotBooking::installed();
    UniversalEntityService* entities = d.entities;
    d.orphanPrescription = [entities](qint64 officeId, qint64 patientId) -> QCoro::Task<std::optional<Prescription>> {
        if (!entities) co_return std::nullopt;
        co_return co_await findOrCreateOrphanPrescription(*entities, officeId, patientId);
    };
    const Stream<std::vector<Therapist>> therapists = d.entities ? d.therapists : endedStream<std::vector<Therapist>>();
    d.therapyTypeFor = [therapists](std::optional<qint64> id) { return therapyTypeForTherapist(id, therapists); };
    d.replaceRoute = [](QObject* context, const RouteValue& route) { halvex::replaceRoute(context, route); };
    d.navigate = [](QObject* context, const RouteValue& route) { halvex::navigate(context, route); };
    return d;
}

PatientWizardViewModel::PatientWizardViewModel(QObject* parent)
    : StateViewModel<PatientWizardState>(PatientWizardState{}, nullptr, parent), m_deps(registryDependencies()) {}

PatientWizardViewModel::PatientWizardViewModel(Arguments args, Dependencies deps, QObject* parent)
    : StateViewModel<PatientWizardState>(PatientWizardState{}, deps.toast, parent),
      m_args(std::move(args)),
      m_deps(std::move(deps)) {
    start();
}

PatientWizardViewModel::~PatientWizardViewModel() = default;

void PatientWizardViewModel::openRoute(QObject* router, int entryId) {
    if (m_started) return;
    if (const auto a = routeArgsOf<PatientWizardRouteArgs>(router, entryId))
        m_args = {.initialName = a->initialName,
                  .patient = a->patient,
                  .activePrescriptions = a->activePrescriptions.value_or(std::vector<PrescriptionWithDetails>{}),
                  .preSelectedStart = a->preSelectedStart,
                  .preSelectedTherapistId = a->preSelectedTherapistId};
    Q_EMIT argumentsChanged();
    start();
}

bool PatientWizardViewModel::isCurrentRoute(QObject* router, int entryId) const {
    auto* r = qobject_cast<AppRouter*>(router);
    if (!r) return true;
    return !r->entries().empty() && r->entries().back().id == entryId;
}

void PatientWizardViewModel::start() {
    if (m_started) return;
    m_started = true;
    applyExistingPatient();
    applyInitialName();

    // From now on a change of a field is the user's.
    for (TextController* field : {&m_firstName, &m_lastName, &m_email, &m_phone, &m_availability, &m_street,
                                  &m_houseNumber, &m_zip, &m_city, &m_insuranceCompany, &m_insuranceNumber})
        connect(field, &TextController::textChanged, this, [this] { markEntered(); });
    connect(&m_firstName, &TextController::textChanged, this, [this] { onFirstNameChanged(); });
    for (TextController* field : {&m_lastName, &m_email, &m_phone})
        connect(field, &TextController::textChanged, this, [this] { notifyStateChanged(); });
    if (!m_args.patient) onFirstNameChanged();
    if (AddressService* address = m_deps.address) {
        connect(&m_zip, &TextController::textChanged, this, [this, address] { address->setPostalCodeInput(m_zip.text()); });
        connect(&m_street, &TextController::textChanged, this,
                [this, address] { address->setStreetQueryInput(m_street.text()); });
        address->setSelectedLocalityObject(nullptr);
    }
    connect(&m_treatmentSearch, &TextController::textChanged, this, [this] {
        PatientWizardState next = state();
        next.treatmentSearch = m_treatmentSearch.text();
        setState(std::move(next));
    });

    applyExistingPrescriptions();
    m_asksTreatments = state().prescriptions.empty() ||
                       std::any_of(state().prescriptions.begin(), state().prescriptions.end(),
                                   [](const PatientWizardPrescription& d) { return d.treatments.empty(); });
    recomputeSteps();
    if (!state().steps.empty()) {
        PatientWizardState next = state();
        next.step = next.steps.front();
        setState(std::move(next));
    }

    // Loading.
    if (AddressService* address = m_deps.address) {
        listenTo(address->localityResults(), [this](const QList<Locality>& found) {
            if (!found.isEmpty()) selectLocality(found.front());
        });
        listenTo(address->streetResults(), [this](const QList<Street>& found) {
            std::vector<Street> unique;
            QSet<QString> names;
            for (const Street& s : found)
                if (!names.contains(s.name)) {
                    names.insert(s.name);
                    unique.push_back(s);
                }
            m_streetSuggestions = std::move(unique);
            notifyStateChanged();
        });
    }
    listenTo(m_deps.therapists, [this](const std::vector<Therapist>& list) {
        std::vector<Therapist> active;
        for (const Therapist& t : list)
            if (t.active && !t.deleted) active.push_back(t);
        PatientWizardState next = state();
        next.therapyTypes = TherapistRoleUsage::fromTherapists(active).prescriptionTypes();
        next.allTherapists = SharedList<Therapist>(std::move(active));
        setState(std::move(next));
        m_therapistsLoaded = true;
        ensureFirstPrescription();
        notifyStateChanged();
    });
    listenTo(m_deps.treatments, [this](const std::vector<Treatment>& list) {
        std::vector<Treatment> live;
        for (const Treatment& t : list)
            if (!t.deleted) live.push_back(t);
        PatientWizardState next = state();
        next.allTreatments = SharedList<Treatment>(std::move(live));
        setState(std::move(next));
    });
    listenTo(m_deps.practice, [this](const std::optional<Office>& office) {
        const std::optional<bool> gkv = office ? office->gkvEnabled : std::nullopt;
        const bool gkvEnabled = gkv.value_or(true);
        const InsuranceScope scope = insuranceScopeFromValue(office ? office->insuranceScope : std::nullopt, gkv);
        PatientWizardState next = state();
        next.gkvEnabled = gkvEnabled;
        next.insuranceTypes = selectableInsuranceTypes(gkvEnabled, scope != InsuranceScope::statutoryOnly);
        setState(std::move(next));
        m_officeLoaded = true;
        recomputeSteps();
    });
}

void PatientWizardViewModel::dispose() {
    for (TextController* field : {&m_firstName, &m_lastName, &m_email, &m_phone, &m_availability, &m_treatmentSearch,
                                  &m_street, &m_houseNumber, &m_zip, &m_city, &m_insuranceCompany, &m_insuranceNumber})
        field->disconnect(this);
    for (auto& [key, field] : m_countControllers) {
        field->disconnect(this);
        field.release()->deleteLater();
    }
    m_countControllers.clear();
    StateViewModel<PatientWizardState>::dispose();
}

// ---- Prefill

void PatientWizardViewModel::applyExistingPatient() {
    if (!m_args.patient) return;
    const Patient& p = m_args.patient->patient;
    m_firstName.setText(p.firstName);
    m_lastName.setText(p.lastName);
    m_email.setText(p.email.value_or(QString()));
    m_phone.setText(p.phoneNumber.value_or(QString()));
    m_availability.setText(p.availability.value_or(QString()));
    PatientWizardState next = state();
    next.insuranceType = insuranceTypeFromDbValue(p.insuranceType);
    setState(std::move(next));
}

void PatientWizardViewModel::applyInitialName() {
    if (m_args.patient || !m_args.initialName) return;
    const QStringList words = m_args.initialName->trimmed().split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts);
    if (words.isEmpty()) return;
    m_lastName.setText(words.back());
    if (words.size() > 1) m_firstName.setText(words.mid(0, words.size() - 1).join(u' '));
}

void PatientWizardViewModel::applyExistingPrescriptions() {
    std::vector<PatientWizardPrescription> drafts = state().prescriptions;
    for (const PrescriptionWithDetails& p : m_args.activePrescriptions) {
        const int key = m_nextPrescriptionKey++;
        const QString count = QString::number(p.prescription.numberOfAppointments.value_or(0));
        drafts.push_back({.key = key,
                          .existingId = p.prescription.id,
                          .therapyType = appointmentTypeFromValue(p.prescription.therapyType),
                          .appointmentCount = count,
                          .treatments = p.treatments});
        countField(key, count);
    }
    PatientWizardState next = state();
    next.prescriptions = std::move(drafts);
    setState(std::move(next));
}

// ---- Steps

bool PatientWizardViewModel::insuranceWasMissing() const {
    if (!m_insuranceWasMissing)
        m_insuranceWasMissing = !m_args.patient || !insuranceTypeFromDbValue(m_args.patient->patient.insuranceType);
    return *m_insuranceWasMissing;
}

bool PatientWizardViewModel::asksPrescriptions() const {
    const PatientWizardState& s = state();
    if (s.withoutPrescription) return false;
    if (s.prescriptions.empty()) return true;
    return std::any_of(s.prescriptions.begin(), s.prescriptions.end(),
                       [](const PatientWizardPrescription& d) { return !d.existingId; });
}

std::vector<PrescriptionFormType> PatientWizardViewModel::prescriptionFormTypes() const {
    const bool privateOffered = std::find(state().insuranceTypes.begin(), state().insuranceTypes.end(),
                                          InsuranceType::private_) != state().insuranceTypes.end();
    std::vector<PrescriptionFormType> out;
    for (PrescriptionFormType t : selectablePrescriptionFormTypes(state().gkvEnabled))
        if (t != PrescriptionFormType::private_ || privateOffered) out.push_back(t);
    return out;
}

bool PatientWizardViewModel::asksPrescriptionForm() const {
    return insuranceWasMissing() && prescriptionFormTypes().size() >= 2 && asksPrescriptions();
}

std::optional<PrescriptionFormType> PatientWizardViewModel::effectiveFormType() const {
    if (m_selectedFormType) return m_selectedFormType;
    return defaultPrescriptionFormTypeFor(state().insuranceType);
}

AppointmentType PatientWizardViewModel::defaultTherapyType() const {
    return state().therapyTypes.empty() ? AppointmentType::physiotherapie : state().therapyTypes.front();
}

std::optional<AppointmentType> PatientWizardViewModel::slotTherapyType() const {
    if (!m_args.preSelectedTherapistId) return std::nullopt;
    for (const Therapist& t : state().allTherapists)
        if (t.id == m_args.preSelectedTherapistId) {
            const auto roles = t.roleList();
            if (roles.empty()) return std::nullopt;
            return appointmentTypeFromTherapistRoles(roles);
        }
    return std::nullopt;
}

std::vector<PatientWizardStep> PatientWizardViewModel::buildSteps() const {
    std::vector<Step> out;
    const PatientWizardState& s = state();
    if (!m_args.patient) {
        out.push_back(Step::name);
        out.push_back(Step::contact);
    }
    if (m_args.patient && m_args.activePrescriptions.empty() && !s.withoutPrescription)
        out.push_back(Step::noActivePrescription);
    if (asksPrescriptionForm()) out.push_back(Step::prescriptionForm);
    if (asksPrescriptions()) out.push_back(Step::prescriptions);
    if (!s.withoutPrescription) {
        if (m_asksTreatments) out.push_back(Step::treatments);
        if (!m_args.preSelectedStart || !m_args.preSelectedTherapistId) out.push_back(Step::therapists);
    }
    if (!m_args.preSelectedStart) out.push_back(Step::availability);
    return out;
}

void PatientWizardViewModel::recomputeSteps() {
    std::vector<Step> steps = buildSteps();
    PatientWizardState next = state();
    if (!steps.empty()) {
        const auto at = [&](Step s) { return std::find(steps.begin(), steps.end(), s); };
        Step step = at(next.step) != steps.end() ? next.step : steps.front();
        const auto form = at(Step::prescriptionForm);
        if (form != steps.end() && !m_selectedFormType && at(step) > form) step = Step::prescriptionForm;
        next.step = step;
    }
    next.steps = std::move(steps);
    setState(std::move(next));
}

std::vector<PatientWizardStep> PatientWizardViewModel::activeSteps() const {
    return state().steps.empty() ? buildSteps() : state().steps;
}

QStringList PatientWizardViewModel::activeStepNames() const {
    QStringList out;
    for (Step s : activeSteps()) out << patientWizardStepName(s);
    return out;
}

int PatientWizardViewModel::position() const {
    const auto steps = activeSteps();
    const auto it = std::find(steps.begin(), steps.end(), state().step);
    return it == steps.end() ? -1 : int(it - steps.begin());
}

bool PatientWizardViewModel::isLastStep() const { return position() + 1 == int(activeSteps().size()); }

bool PatientWizardViewModel::canProceed() const {
    const PatientWizardState& s = state();
    if (s.saving) return false;
    switch (s.step) {
        case Step::name:
            return !m_firstName.text().trimmed().isEmpty() && !m_lastName.text().trimmed().isEmpty();
        case Step::contact: {
            // One of both is enough; what is typed must pass its field's own check.
            const QString mail = m_email.text(), phone = m_phone.text();
            if (mail.trimmed().isEmpty() && phone.trimmed().isEmpty()) return false;
            return !checkFieldText(mail, false, true, false).error && !checkFieldText(phone, false, false, true).error;
        }
        case Step::prescriptionForm:
            return m_selectedFormType.has_value();
        case Step::prescriptions: {
            if (s.prescriptions.empty()) return false;
            for (const PatientWizardPrescription& d : s.prescriptions) {
                const auto it = m_countControllers.find(d.key);
                const QString text = it != m_countControllers.end() ? it->second->text() : d.appointmentCount;
                const auto n = parseCount(text);
                if (!n || *n < 1) return false;
            }
            return true;
        }
        case Step::noActivePrescription:
        case Step::treatments:
        case Step::therapists:
        case Step::availability:
            return true;
    }
    return false;
}

bool PatientWizardViewModel::canGoBack() const { return !state().saving && position() > 0; }

bool PatientWizardViewModel::canSkip() const {
    return !state().saving && (state().step == Step::noActivePrescription || state().step == Step::prescriptions);
}

QString PatientWizardViewModel::nextLabel() const {
    return state().step == Step::noActivePrescription ? u"Neues Rezept erstellen"_qs : u"Weiter"_qs;
}

double PatientWizardViewModel::progressFraction() const {
    const auto steps = activeSteps();
    if (steps.empty()) return 1.0;
    return std::clamp(double(position() + 1) / double(steps.size()), 0.0, 1.0);
}

QString PatientWizardViewModel::patientName() const {
    return (m_firstName.text().trimmed() + u' ' + m_lastName.text().trimmed()).trimmed();
}

TextController& PatientWizardViewModel::countField(int key, const QString& initialText) {
    auto it = m_countControllers.find(key);
    if (it != m_countControllers.end()) return *it->second;
    auto field = std::make_unique<TextController>(initialText);
    // Handed to QML by countControllerFor: the map owns it, never the script engine.
    QQmlEngine::setObjectOwnership(field.get(), QQmlEngine::CppOwnership);
    connect(field.get(), &TextController::textChanged, this, [this] { notifyStateChanged(); });
    return *m_countControllers.emplace(key, std::move(field)).first->second;
}

TextController* PatientWizardViewModel::countControllerFor(int key) {
    return &countField(key, state().insuranceType == InsuranceType::law ? u"6"_qs : u"10"_qs);
}

void PatientWizardViewModel::commitCounts() {
    PatientWizardState next = state();
    for (PatientWizardPrescription& d : next.prescriptions) d.appointmentCount = countControllerFor(d.key)->text().trimmed();
    setState(std::move(next));
}

void PatientWizardViewModel::next() {
    if (isLastStep() || !canProceed()) return;
    commitCounts();
    const auto steps = activeSteps();
    const int at = position();
    PatientWizardState next = state();
    next.step = at < 0 ? steps.front() : steps[std::size_t(at + 1)];
    setState(std::move(next));
}

void PatientWizardViewModel::back() {
    if (!canGoBack()) return;
    commitCounts();
    const auto steps = activeSteps();
    PatientWizardState next = state();
    next.step = steps[std::size_t(position() - 1)];
    setState(std::move(next));
}

void PatientWizardViewModel::addPrescription(std::optional<AppointmentType> type) {
    std::vector<AppointmentType> free;
    for (AppointmentType t : state().therapyTypes)
        if (std::none_of(state().prescriptions.begin(), state().prescriptions.end(),
                         [t](const PatientWizardPrescription& d) { return d.therapyType == t; }))
            free.push_back(t);
    const AppointmentType chosen = type ? *type : (free.empty() ? defaultTherapyType() : free.front());
    const int key = m_nextPrescriptionKey++;
    countControllerFor(key);
    PatientWizardState next = state();
    next.prescriptions.push_back(
        {.key = key, .therapyType = chosen, .appointmentCount = u"10"_qs, .formType = effectiveFormType()});
    setState(std::move(next));
    m_asksTreatments = true;
    recomputeSteps();
}

void PatientWizardViewModel::ensureFirstPrescription() {
    if (state().prescriptions.empty()) {
        addPrescription(slotTherapyType());
        return;
    }
    const auto slotType = slotTherapyType();
    if (m_slotPrescriptionEnsured || !slotType) return;
    m_slotPrescriptionEnsured = true;
    if (std::none_of(state().prescriptions.begin(), state().prescriptions.end(),
                     [&](const PatientWizardPrescription& d) { return d.therapyType == *slotType; }))
        addPrescription(slotType);
}

void PatientWizardViewModel::skipPrescriptions() {
    if (!canSkip()) return;
    PatientWizardState next = state();
    next.withoutPrescription = true;
    setState(std::move(next));
    recomputeSteps();
    if (state().steps.empty()) return;
    next = state();
    next.step = next.steps.back();
    setState(std::move(next));
}

// ---- First name, address and the step views' operations

void PatientWizardViewModel::onFirstNameChanged() {
    const QString typed = m_firstName.text();
    m_firstNameSuggestion = m_names.getAutocompleteSuggestion(typed, m_title == TitleType::herr, m_title == TitleType::frau);
    suggestSalutation();
    notifyStateChanged();
}

void PatientWizardViewModel::suggestSalutation() {
    if (m_salutationChosen) return;
    const QString name = m_firstName.text();
    if (m_names.isMale(name)) {
        m_title = TitleType::herr;
        m_gender = GenderType::male;
    } else if (m_names.isFemale(name)) {
        m_title = TitleType::frau;
        m_gender = GenderType::female;
    } else {
        m_title.reset();
        m_gender.reset();
    }
}

void PatientWizardViewModel::takeFirstNameSuggestion() {
    if (!m_firstNameSuggestion) return;
    m_firstName.setText(*m_firstNameSuggestion);
    m_lastNameFocus.request(FocusRequest::AfterFrame);
}

void PatientWizardViewModel::markEntered() {
    if (m_entered) return;
    m_entered = true;
    notifyStateChanged();
}

void PatientWizardViewModel::updateTitle(std::optional<TitleType> title) {
    m_entered = true;
    m_title = title;
    m_salutationChosen = true;
    notifyStateChanged();
}

void PatientWizardViewModel::updateGender(std::optional<GenderType> gender) {
    m_entered = true;
    m_gender = gender;
    m_salutationChosen = true;
    notifyStateChanged();
}

void PatientWizardViewModel::updateBirthDate(std::optional<QDate> date) {
    m_entered = true;
    m_birthDate = date;
    notifyStateChanged();
}

void PatientWizardViewModel::selectStreet(const Street& street) {
    m_street.setText(street.name);
    m_streetSuggestions.clear();
    m_houseNumberFocus.request(FocusRequest::AfterFrame);
    notifyStateChanged();
}

void PatientWizardViewModel::selectLocality(const Locality& locality) {
    if (m_deps.address) m_deps.address->setSelectedLocalityObject(std::make_shared<const Locality>(locality));
    const QSignalBlocker block(&m_zip);
    m_zip.setText(locality.postalCode);
    m_city.setText(locality.name);
    notifyStateChanged();
    QTimer::singleShot(0, this, [this] {
        if (!isDisposed()) m_streetFocus.request(FocusRequest::AfterFrame);
    });
}

void PatientWizardViewModel::selectPrescriptionFormType(std::optional<PrescriptionFormType> type) {
    m_entered = true;
    m_selectedFormType = type;
    PatientWizardState next = state();
    for (PatientWizardPrescription& d : next.prescriptions)
        if (!d.existingId) d.formType = type;
    setState(std::move(next));
    const std::optional<InsuranceType> insurance = type ? defaultInsuranceType(*type) : std::nullopt;
    if (insurance) selectInsuranceType(insurance);
    else notifyStateChanged();
}

void PatientWizardViewModel::selectInsuranceType(std::optional<InsuranceType> type) {
    PatientWizardState next = state();
    next.insuranceType = type;
    setState(std::move(next));
    if (!type) return;
    // Only counts that are still a default or empty follow the insurance; a typed one stays.
    const QString count = *type == InsuranceType::law ? u"6"_qs : u"10"_qs;
    for (const PatientWizardPrescription& d : state().prescriptions) {
        TextController* field = countControllerFor(d.key);
        const QString current = field->text().trimmed();
        if (current == u"6" || current == u"10" || current.isEmpty()) field->setText(count);
    }
    notifyStateChanged();
}

void PatientWizardViewModel::updateDraft(int key, const std::function<void(PatientWizardPrescription&)>& change) {
    m_entered = true;
    PatientWizardState next = state();
    for (PatientWizardPrescription& d : next.prescriptions)
        if (d.key == key) change(d);
    setState(std::move(next));
}

void PatientWizardViewModel::selectTherapyType(int key, AppointmentType type) {
    updateDraft(key, [type](PatientWizardPrescription& d) {
        d.therapyType = type;
        d.treatments.clear();
        d.therapists.clear();
    });
}

void PatientWizardViewModel::removePrescription(int key) {
    if (state().prescriptions.size() <= 1) return;
    m_entered = true;
    PatientWizardState next = state();
    std::erase_if(next.prescriptions, [key](const PatientWizardPrescription& d) { return d.key == key; });
    setState(std::move(next));
    if (auto it = m_countControllers.find(key); it != m_countControllers.end()) {
        it->second->disconnect(this);
        it->second.release()->deleteLater();
        m_countControllers.erase(it);
    }
    recomputeSteps();
}

void PatientWizardViewModel::toggleTreatment(int key, const Treatment& treatment) {
    updateDraft(key, [&](PatientWizardPrescription& d) {
        const auto it = std::find_if(d.treatments.begin(), d.treatments.end(),
                                     [&](const Treatment& t) { return t.id == treatment.id; });
        if (it != d.treatments.end()) d.treatments.erase(it);
        else d.treatments.push_back(treatment);
    });
}

void PatientWizardViewModel::toggleTherapist(int key, const Therapist& therapist) {
    updateDraft(key, [&](PatientWizardPrescription& d) {
        const auto it = std::find_if(d.therapists.begin(), d.therapists.end(),
                                     [&](const Therapist& t) { return t.id == therapist.id; });
        if (it != d.therapists.end()) d.therapists.erase(it);
        else d.therapists.push_back(therapist);
    });
}

void PatientWizardViewModel::selectFirstName(const QString&) {
    m_lastNameFocus.request(FocusRequest::AfterFrame);
}

void PatientWizardViewModel::toggleMoreFields() {
    m_showMoreFields = !m_showMoreFields;
    notifyStateChanged();
}

bool PatientWizardViewModel::canAddPrescription() const {
    const PatientWizardState& s = state();
    return s.prescriptions.empty() || s.prescriptions.size() < s.therapyTypes.size();
}

std::vector<AppointmentType> PatientWizardViewModel::selectableTypesFor(const PatientWizardPrescription& draft) const {
    std::vector<AppointmentType> taken;
    for (const PatientWizardPrescription& d : state().prescriptions)
        if (d.key != draft.key) taken.push_back(d.therapyType);
    std::vector<AppointmentType> out;
    for (AppointmentType t : state().therapyTypes)
        if (t == draft.therapyType || std::find(taken.begin(), taken.end(), t) == taken.end()) out.push_back(t);
    return out;
}

std::vector<Treatment> PatientWizardViewModel::selectableTreatmentsFor(const PatientWizardPrescription& draft) const {
    const QString term = state().treatmentSearch.trimmed().toLower();
    std::vector<Treatment> list =
        selectableTreatments(treatmentsForTherapyType(std::vector<Treatment>(state().allTreatments.begin(),
                                                                             state().allTreatments.end()),
                                                      draft.therapyType));
    std::stable_sort(list.begin(), list.end(),
                     [](const Treatment& a, const Treatment& b) { return a.name.toLower() < b.name.toLower(); });
    if (term.isEmpty()) return list;
    std::erase_if(list, [&](const Treatment& t) {
        return !t.name.toLower().contains(term) && !t.shortName.value_or(QString()).toLower().contains(term);
    });
    return list;
}

std::vector<Therapist> PatientWizardViewModel::selectableTherapistsFor(const PatientWizardPrescription& draft) const {
    std::vector<Therapist> out;
    for (const Therapist& t : state().allTherapists) {
        const auto roles = t.roleList();
        if (roles.empty() || appointmentTypeFromTherapistRoles(roles) == draft.therapyType) out.push_back(t);
    }
    return out;
}

void PatientWizardViewModel::chooseTitle(const QString& name) {
    updateTitle(fromNameExact<TitleType>(name));
}

void PatientWizardViewModel::chooseGender(const QString& name) {
    updateGender(fromNameExact<GenderType>(name));
}

void PatientWizardViewModel::chooseBirthDate(const QVariant& date) {
    const QDate d = date.toDate();
    updateBirthDate(d.isValid() ? std::optional<QDate>(d) : std::nullopt);
}

void PatientWizardViewModel::chooseStreet(const QString& name) {
    const auto it = std::find_if(m_streetSuggestions.begin(), m_streetSuggestions.end(),
                                 [&](const Street& s) { return s.name == name; });
    if (it != m_streetSuggestions.end()) selectStreet(Street(*it));
}

void PatientWizardViewModel::chooseFormType(const QString& name) {
    if (const auto type = fromNameExact<PrescriptionFormType>(name)) selectPrescriptionFormType(type);
}

void PatientWizardViewModel::chooseTherapyType(int key, const QString& name) {
    if (const auto type = fromNameExact<AppointmentType>(name)) selectTherapyType(key, *type);
}

void PatientWizardViewModel::toggleTreatmentId(int key, qint64 id) {
    for (const Treatment& t : state().allTreatments)
        if (t.id == id) return toggleTreatment(key, Treatment(t));
    for (const PatientWizardPrescription& d : state().prescriptions)
        for (const Treatment& t : d.treatments)
            if (d.key == key && t.id == id) return toggleTreatment(key, Treatment(t));
}

void PatientWizardViewModel::toggleTherapistId(int key, qint64 id) {
    for (const Therapist& t : state().allTherapists)
        if (t.id == id) return toggleTherapist(key, Therapist(t));
    for (const PatientWizardPrescription& d : state().prescriptions)
        for (const Therapist& t : d.therapists)
            if (d.key == key && t.id == id) return toggleTherapist(key, Therapist(t));
}

QString PatientWizardViewModel::titleName() const { return m_title ? enumName(*m_title) : QString(); }

QString PatientWizardViewModel::genderName() const { return m_gender ? enumName(*m_gender) : QString(); }

QStringList PatientWizardViewModel::firstNameSuggestions() const {
    return m_firstNameSuggestion ? QStringList{*m_firstNameSuggestion} : QStringList{};
}

QStringList PatientWizardViewModel::streetSuggestionNames() const {
    QStringList out;
    for (const Street& s : m_streetSuggestions) out << s.name;
    return out;
}

QVariant PatientWizardViewModel::birthDateValue() const { return m_birthDate ? QVariant(*m_birthDate) : QVariant(); }

QVariantList PatientWizardViewModel::formTypeOptions() const {
    QVariantList out;
    for (PrescriptionFormType t : prescriptionFormTypes())
        out << QVariantMap{{u"name"_qs, enumName(t)}, {u"label"_qs, label(t)}, {u"selected"_qs, m_selectedFormType == t}};
    return out;
}

QString PatientWizardViewModel::formTypeHint() const {
    if (!m_selectedFormType) return {};
    switch (*m_selectedFormType) {
    case PrescriptionFormType::statutoryBlanko:
        return u"Blankoverordnung: Heilmittel, Menge und Frequenz wählt die Praxis. Gültig 16 Wochen ab Ausstellungsdatum."_qs;
    case PrescriptionFormType::dischargeManagement:
        return u"Entlassmanagement: Behandlung muss innerhalb von 7 Kalendertagen nach der Entlassung beginnen und ist "
               u"nach 12 Kalendertagen abgeschlossen. Ausstellungsdatum = Entlassdatum."_qs;
    case PrescriptionFormType::dentist:
        return u"Zahnärztliche Verordnung: kein ICD-10-Code, die Indikation steht im Indikationsschlüssel."_qs;
    case PrescriptionFormType::professionalAssociation:
        return u"Berufsgenossenschaft (Formular F 2400): Unfalltag und Aktenzeichen des Unfallversicherungsträgers "
               u"gehören dazu."_qs;
    default:
        return {};
    }
}

QStringList PatientWizardViewModel::insurerNames() const {
    QStringList out;
    for (const QString& n : statutoryInsurerNames()) out << n;
    for (const QString& n : privateInsurerNames()) out << n;
    return out;
}

QVariantList PatientWizardViewModel::draftViews() const {
    const PatientWizardState& s = state();
    const bool several = s.prescriptions.size() > 1;
    QVariantList out;
    for (const PatientWizardPrescription& d : s.prescriptions) {
        QVariantList types, treatments, therapists;
        for (AppointmentType t : selectableTypesFor(d))
            types << QVariantMap{{u"name"_qs, enumName(t)}, {u"label"_qs, label(t)}, {u"selected"_qs, t == d.therapyType}};
        for (const Treatment& t : selectableTreatmentsFor(d)) {
            const bool on = std::any_of(d.treatments.begin(), d.treatments.end(),
                                        [&](const Treatment& x) { return x.id == t.id; });
            treatments << QVariantMap{{u"id"_qs, t.id.value_or(0)}, {u"label"_qs, t.name}, {u"selected"_qs, on}};
        }
        for (const Therapist& t : selectableTherapistsFor(d)) {
            const bool on = std::any_of(d.therapists.begin(), d.therapists.end(),
                                        [&](const Therapist& x) { return x.id == t.id; });
            therapists << QVariantMap{{u"id"_qs, t.id.value_or(0)},
                                      {u"label"_qs, (t.firstName + u' ' + t.lastName).trimmed()},
                                      {u"selected"_qs, on}};
        }
        out << QVariantMap{{u"key"_qs, d.key},
                           {u"heading"_qs, several ? label(d.therapyType) + u"-Rezept"_qs : QString()},
                           {u"types"_qs, types},
                           {u"treatments"_qs, treatments},
                           {u"therapists"_qs, therapists}};
    }
    return out;
}

QString PatientWizardViewModel::noPrescriptionText() const {
    const QString name = m_args.patient ? m_args.patient->patient.formattedName() : QString();
    const QString tail = u" läuft gerade kein Rezept. Erstelle ein neues — oder plane den Termin ohne Rezept."_qs;
    return name.isEmpty() ? u"Für diesen Patienten"_qs + tail : u"Für "_qs + name + tail;
}

// ---- Finishing

void PatientWizardViewModel::setSaving(bool saving) {
    PatientWizardState next = state();
    next.saving = saving;
    setState(std::move(next));
}

QCoro::Task<void> PatientWizardViewModel::saveTreatments(Prescription prescription, PatientWizardPrescription draft,
                                                         std::optional<qint64> n) {
    if (!prescription.id || draft.treatments.empty()) co_return;
    if (!m_deps.links) throw std::logic_error("Keine Verknüpfungen möglich.");
    // The links are written also when the wizard is gone meanwhile.
    auto* const links = m_deps.links;
    const qint64 count = n && *n >= 1 ? *n : 1;
    std::vector<qint64> ids;
    std::map<qint64, Json> extra;
    for (const Treatment& t : draft.treatments)
        if (t.id) {
            ids.push_back(*t.id);
            extra[*t.id] = Json{{"count", count}};
        }
    // From the links the device holds for the prescription (none for a new one).
    LoadedLinks held;
    for (const PrescriptionTreatment& link :
         co_await links->getAssociationConfig<PrescriptionTreatment, Prescription, Treatment>().linkDao->getAll())
        if (link.prescriptionId == *prescription.id) held.add(link.treatmentId, Json{{"count", link.count}});
    co_await links->syncAssociations<PrescriptionTreatment, Prescription, Treatment>(*prescription.id, ids, std::move(held),
                                                                                     extra);
}

QCoro::Task<bool> PatientWizardViewModel::finish() {
    if (state().saving) co_return false;
    if (m_finished) co_return true;
    commitCounts();
    setSaving(true);
    OwnerGuard<PatientWizardViewModel> self(this);
    std::exception_ptr error;
    try {
        if (!m_deps.office) throw std::logic_error("Keine Praxis.");
        const qint64 officeId = co_await m_deps.office->getOfficeId();
        if (!self) co_return false;
        if (!m_deps.entities) throw std::logic_error("Keine Dienste zum Speichern.");
        const std::optional<Therapist> sole = TherapistService::soleActiveTherapist(state().allTherapists.items());

        if (!m_args.patient) {
            if (!m_createdPatient) {
                Patient p;
                p.firstName = m_firstName.text().trimmed();
                p.lastName = m_lastName.text().trimmed();
                p.officeId = officeId;
                if (m_title) p.title = enumName(*m_title);
                if (m_gender) p.gender = enumName(*m_gender);
                if (m_birthDate) p.birthDate = Timestamp::localMidnight(*m_birthDate);
                p.street = orNull(m_street.text());
                p.houseNumber = orNull(m_houseNumber.text());
                p.zip = orNull(m_zip.text());
                p.city = orNull(m_city.text());
                p.email = orNull(m_email.text());
                p.phoneNumber = orNull(m_phone.text());
                p.availability = orNull(m_availability.text());
                p.insuranceCompany = orNull(m_insuranceCompany.text());
                p.insuranceNumber = orNull(m_insuranceNumber.text());
                if (state().insuranceType) p.insuranceType = dbValue(*state().insuranceType);
                if (sole) p.therapistId = sole->id;
                p.createdAt = Clock::now();
                const std::optional<Patient> stored = co_await m_deps.entities->add(p);
                if (!self) co_return false;
                if (!stored) {
                    toast().logError(context(), u"Patient konnte nicht angelegt werden."_qs);
                    setSaving(false);
                    co_return false;
                }
                m_createdPatient = PatientWithDetails{.patient = *stored, .therapist = sole};
            }
        } else {
            const Patient& given = m_args.patient->patient;
            Json fields = Json::object();
            const std::optional<QString> availability = orNull(m_availability.text());
            if (availability != orNull(given.availability.value_or(QString())))
                fields["availability"] = availability ? Json(availability->toStdString()) : Json(nullptr);
            if (!given.insuranceType && state().insuranceType)
                fields["insurance_type"] = dbValue(*state().insuranceType).toStdString();
            if (given.id && !fields.empty()) {
                const bool ok = co_await m_deps.entities->updateFields<Patient>(*given.id, fields);
                if (!self) co_return false;
                if (!ok) toast().logError(context(), u"Die Angaben am Patienten konnten nicht gespeichert werden."_qs);
            }
            m_createdPatient = *m_args.patient;
        }

        if (state().withoutPrescription) {
            setSaving(false);
            co_return true;
        }

        m_savedPrescriptions.clear();
        m_primaryPrescription.reset();
        m_prescriptionCreated = false;
        m_therapistsByPrescription.clear();
        const auto note = [this](PrescriptionWithDetails details, const PatientWizardPrescription& draft,
                                 std::optional<qint64> id) {
            m_savedPrescriptions.push_back(details);
            if (!draft.existingId) m_prescriptionCreated = true;
            if (!m_primaryPrescription) m_primaryPrescription = details;
            std::vector<qint64> therapists;
            for (const Therapist& t : draft.therapists)
                if (t.id) therapists.push_back(*t.id);
            if (id && !draft.therapists.empty()) m_therapistsByPrescription[*id] = therapists;
        };
        const std::vector<PatientWizardPrescription> drafts = state().prescriptions;
        const std::optional<qint64> patientId = m_createdPatient->patient.id;
        for (const PatientWizardPrescription& draft : drafts) {
            const std::optional<qint64> n = parseCount(draft.appointmentCount);
            if (!draft.existingId) {
                std::optional<Prescription> stored;
                if (auto it = m_storedDrafts.find(draft.key); it != m_storedDrafts.end()) {
                    stored = it->second;
                } else {
                    Prescription p;
                    p.createdAt = Clock::now();
                    p.patientId = patientId;
                    p.officeId = officeId;
                    p.numberOfAppointments = n;
                    const std::optional<PrescriptionFormType> form =
                        draft.formType ? draft.formType : effectiveFormType();
                    if (form) p.formType = storedText(*form);
                    p.therapyType = value(draft.therapyType);
                    stored = co_await m_deps.entities->add(p);
                    if (!self) co_return false;
                    if (!stored) {
                        toast().logError(context(), u"Rezept konnte nicht erstellt werden."_qs);
                        continue;
                    }
                    m_storedDrafts[draft.key] = *stored;
                }
                if (!m_linkedDrafts.contains(draft.key)) {
                    co_await saveTreatments(*stored, draft, n);
                    if (!self) co_return false;
                    m_linkedDrafts.insert(draft.key);
                }
                const qint64 count = n && *n >= 1 ? *n : 1;
                std::map<qint64, qint64> counts;
                for (const Treatment& t : draft.treatments)
                    if (t.id) counts[*t.id] = count;
                note(PrescriptionWithDetails{.prescription = *stored, .treatments = draft.treatments, .treatmentCounts = counts},
                     draft, stored->id);
            } else {
                const auto given = std::find_if(m_args.activePrescriptions.begin(), m_args.activePrescriptions.end(),
                                                [&](const PrescriptionWithDetails& p) { return p.prescription.id == draft.existingId; });
                if (given == m_args.activePrescriptions.end()) continue;
                const PrescriptionWithDetails existing = *given;
                if (existing.treatments.empty() && !draft.treatments.empty() && !m_linkedDrafts.contains(draft.key)) {
                    co_await saveTreatments(existing.prescription, draft, n);
                    if (!self) co_return false;
                    m_linkedDrafts.insert(draft.key);
                }
                if (n && *n >= 1 && n != existing.prescription.numberOfAppointments)
                    co_await m_deps.entities->updateFields<Prescription>(*draft.existingId,
                                                                        Json{{"number_of_appointments", *n}});
                if (!self) co_return false;
                note(existing.copyWith({.treatments = draft.treatments}), draft, draft.existingId);
            }
        }
        m_finished = true;
        setSaving(false);
        co_return true;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return false;
    QString code = u"local failure"_qs;
    try {
        std::rethrow_exception(error);
    } catch (const BackendException& e) {
        code = u"status "_qs + QString::number(e.status) + (e.code ? u" code "_qs + *e.code : QString());
    } catch (const std::exception& e) {
        code = QString::fromUtf8(e.what());
    } catch (...) {
    }
    debugLog(u"❌ Patienten-Assistent: "_qs + code);
    toast().logError(context(), u"Anlegen fehlgeschlagen. Bitte erneut versuchen."_qs);
    setSaving(false);
    co_return false;
}

// ---- Leaving

QCoro::Task<std::optional<PrescriptionWithDetails>> PatientWizardViewModel::prescriptionForSlot() {
    if (m_savedPrescriptions.empty()) co_return std::nullopt;
    OwnerGuard<PatientWizardViewModel> self(this);
    // Copies: the task's promise moves from a non-const lvalue handed to co_return.
    std::optional<PrescriptionWithDetails> primary = m_primaryPrescription;
    std::optional<AppointmentType> type;
    if (m_deps.therapyTypeFor) type = co_await m_deps.therapyTypeFor(m_args.preSelectedTherapistId);
    if (!self) co_return std::nullopt;
    if (!type) co_return primary;
    for (const PrescriptionWithDetails& p : m_savedPrescriptions)
        if (appointmentTypeFromValue(p.prescription.therapyType) == *type) co_return p;
    co_return primary;
}

QCoro::Task<std::optional<PrescriptionWithDetails>> PatientWizardViewModel::orphanPrescriptionFor(PatientWithDetails patient) {
    if (!patient.patient.id) co_return std::nullopt;
    OwnerGuard<PatientWizardViewModel> self(this);
    std::optional<Prescription> holder;
    try {
        if (m_deps.office && m_deps.orphanPrescription) {
            const qint64 officeId = co_await m_deps.office->getOfficeId();
            if (!self) co_return std::nullopt;
            holder = co_await m_deps.orphanPrescription(officeId, *patient.patient.id);
        }
    } catch (...) {
        holder.reset();
    }
    if (!self) co_return std::nullopt;
    if (holder) co_return PrescriptionWithDetails{.prescription = *holder};
    toast().logError(context(), u"Termin ohne Rezept konnte nicht vorbereitet werden."_qs);
    co_return std::nullopt;
}

void PatientWizardViewModel::startFinish() { auto t = finishAndLeave(); }

QCoro::Task<void> PatientWizardViewModel::finishAndLeave() {
    OwnerGuard<PatientWizardViewModel> self(this);
    const bool ok = co_await finish();
    if (!ok || !self || isDisposed() || !m_createdPatient) co_return;
    const Arguments args = m_args;
    if (args.preSelectedStart) {
        const std::optional<int> duration = DraggedSlotDuration::consumeFor(args.preSelectedStart);
        std::optional<PrescriptionWithDetails> prescription = co_await prescriptionForSlot();
        if (!self || isDisposed()) co_return;
        if (!prescription) prescription = co_await orphanPrescriptionFor(*m_createdPatient);
        if (!self || isDisposed()) co_return;
        if (prescription && m_deps.booking.create) {
            const bool booked = co_await m_deps.booking.create(QPointer<QObject>(context()), duration, *prescription,
                                                               *m_createdPatient, args.preSelectedTherapistId,
                                                               *args.preSelectedStart);
            if (booked) co_return;
        }
        if (!self || isDisposed()) co_return;
        DraggedSlotDuration::request(args.preSelectedStart, duration);
    }
    std::optional<std::map<qint64, std::vector<TherapistWithDetails>>> therapists;
    if (!m_therapistsByPrescription.empty()) {
        therapists.emplace();
        for (const auto& [prescriptionId, ids] : m_therapistsByPrescription) {
            auto& list = (*therapists)[prescriptionId];
            for (qint64 id : ids)
                for (const Therapist& t : state().allTherapists)
                    if (t.id == id) list.push_back(TherapistWithDetails{.therapist = t});
        }
    }
    const RouteValue planner = routeTo(AddAppointmentFinderRouteArgs{
        .selectedPatient = *m_createdPatient,
        .selectedPrescription = m_primaryPrescription,
        .preSelectedStart = args.preSelectedStart,
        .preSelectedTherapistId = args.preSelectedTherapistId,
        .initialAvailability = m_availability.text().trimmed(),
        .prescriptionStepSkipped = true,
        .prescriptionJustCreated = m_primaryPrescription.has_value() && m_prescriptionCreated,
        .initialTherapistsByPrescription = std::move(therapists)});
    if (m_deps.replaceRoute) m_deps.replaceRoute(context(), planner);
}

void PatientWizardViewModel::cancelToFullForm() {
    if (state().saving || !m_deps.navigate) return;
    if (m_args.patient) {
        m_deps.navigate(context(), routeTo(PatientDetailRouteArgs{.patientWithDetails = *m_args.patient}));
        return;
    }
    const QString name = patientName();
    m_deps.navigate(context(), routeTo(PatientDetailRouteArgs{
                                   .initialSearchName = name.isEmpty() ? std::nullopt : std::optional<QString>(name)}));
}

}  // namespace halvex
