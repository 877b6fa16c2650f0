/*
 * Runs a questionnaire page for a patient's master data and stores the entries as a pending
 * proposal row instead of changing the patient. Texts live in named controllers, choices and
 * suggestions in the state, and buildForm() turns the state into the map the cards read. start()
 * prefills first, then connects feeds and listeners, so loading does not look like typing. The
 * main button opens the following pages first and saves only after they report success. Flows that
 * wait check a shared alive flag before touching the page again.
 */
#include "ui/office/screens/patients/questionnaire/masterdata/patient_questionnaire_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/entities/enums/enum_table.h"
#include "data/entities/enums/patient_enums.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/detail/patientdetail/patient_card_choices.h"
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_gate.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_pages.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args_of.h"
#include "utils/field_text_check.h"

#include <QQmlEngine>

#include <stdexcept>

namespace halvex {

namespace {

// Prefill, the listeners and the proposal use the result of input() without a null check, so a
// name they ask for has to be in this list.
constexpr const char* kQuestionnaireInputs[] = {"firstName", "lastName",         "phone",           "email",
                                                "zip",       "city",             "street",          "houseNumber",
                                                "doctor",    "availability",     "insuranceCompany", "insuranceNumber",
                                                "insuredPerson", "notes"};
// Names looked up through m_focus[...] have to be listed here: for a missing key the map would
// insert an empty pointer, and the request on it would crash. That concerns street, houseNumber,
// phone and email.
constexpr const char* kQuestionnaireFocus[] = {"firstName", "lastName", "street", "houseNumber", "birthDate",
                                               "insuranceNumber", "email", "phone", "zip", "availability",
                                               "doctor", "insuranceCompany"};

// A missing text becomes an empty one; blanks around a present text stay, and callers that need
// them gone trim the result.
QString trimmedOr(const std::optional<QString>& s) { return s ? *s : QString(); }

// QML may take ownership of a parentless object returned from a call and collect it. The
// controllers belong to this class's maps, so they are marked as C++ owned before they are handed
// out.
QObject* keptByModel(QObject* o) {
    if (o) QQmlEngine::setObjectOwnership(o, QQmlEngine::CppOwnership);
    return o;
}

}  // namespace

// Each service is taken only if it is ready; otherwise its members stay empty and the code using
// them checks for that or reports a failed save. The lambdas hold references to the services, so
// these have to outlive the view model.
PatientQuestionnaireViewModel::Dependencies PatientQuestionnaireViewModel::registryDependencies() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    Dependencies d;
    if (registry.isReady<BackendClient>()) d.address = std::make_shared<AddressServiceImpl>(registry.get<BackendClient>());
    if (registry.isReady<UniversalEntityService>()) {
        auto& entities = registry.get<UniversalEntityService>();
        d.therapists = entities.observe<Therapist>();
        d.addSignatures = [&entities](std::vector<PatientSignature> rows) { return entities.addAll(std::move(rows)); };
        d.updateSignature = [&entities](qint64 id, Json fields) {
            return entities.updateFields<PatientSignature>(id, std::move(fields));
        };
        d.addReferral = [&entities](PatientReferral row) { return entities.add(std::move(row)); };
    }
    if (registry.isReady<OfficeService>()) {
        auto& office = registry.get<OfficeService>();
        d.office = office.observeOffice();
        d.getOfficeId = [&office] { return office.getOfficeId(); };
    }
    d.lock = questionnaireLock(registry);
    d.formal = formalAddressOf(registry);
    return d;
}

// Empty route arguments name no patient, so construction stops short of start() and the page waits
// for openRoute().
PatientQuestionnaireViewModel::PatientQuestionnaireViewModel(QObject* parent)
    : PatientQuestionnaireViewModel(PatientQuestionnaireRouteArgs{}, registryDependencies(), parent) {}

PatientQuestionnaireViewModel::PatientQuestionnaireViewModel(PatientQuestionnaireRouteArgs args, Dependencies deps,
                                                             QObject* parent)
    : StateViewModel<PatientDetailState>(PatientDetailState::initial(std::nullopt, true), deps.toast, parent),
      m_deps(std::move(deps)) {
    if (!m_deps.push) m_deps.push = [](QObject* context, RouteValue route) { return pushRoute(context, std::move(route)); };
    // The controllers exist before start() can run, because prefill() and attachListeners() look
    // them up at once.
    for (const char* name : kQuestionnaireInputs) m_inputs[QString::fromLatin1(name)] = std::make_unique<TextController>();
    for (const char* name : kQuestionnaireFocus) m_focus[QString::fromLatin1(name)] = std::make_unique<FocusRequest>();
    // An id or a last name is enough to start, so a patient not stored yet can be shown too.
    if (args.patientWithDetails.patient.id || !args.patientWithDetails.patient.lastName.isEmpty()) start(std::move(args));
}

PatientQuestionnaireViewModel::~PatientQuestionnaireViewModel() {
    *m_alive = false;
    if (!isDisposed()) dispose();
}

// A route entry without matching arguments leaves the page unstarted.
void PatientQuestionnaireViewModel::openRoute(QObject* router, int entryId) {
    if (auto a = routeArgsOf<PatientQuestionnaireRouteArgs>(router, entryId)) start(std::move(*a));
}

void PatientQuestionnaireViewModel::start(PatientQuestionnaireRouteArgs args) {
    // A refused start returns before anything is touched, so entries in a running form are not
    // overwritten and listeners are not connected twice.
    if (!m_life.start()) return;
    m_args = std::move(args);
    setState(PatientDetailState::initial(m_args.patientWithDetails, true));
    m_life.enterMode(m_deps.setQuestionnaireMode);
    // Runs before the listeners are attached: writing the stored zip and street would otherwise
    // start address lookups and open suggestions nobody asked for.
    prefill();

    listenTo(m_deps.therapists, [this](const std::vector<Therapist>& list) { announce(state().copyWith({.therapists = list})); });
    if (m_deps.address) {
        listenTo(m_deps.address->localityResults(), [this](const QList<Locality>& list) {
            // A single match is taken over only while the city is blank. With a city already
            // entered, the same single match is merely offered, so the entry is not replaced.
            if (list.size() == 1 && input(u"city"_qs)->text().trimmed().isEmpty()) {
                selectLocality(list.front());
                return;
            }
            announce(state().copyWith({.localitySuggestions = std::vector<Locality>(list.begin(), list.end())}));
        });
        listenTo(m_deps.address->streetResults(), [this](const QList<Street>& list) {
            announce(state().copyWith({.streetSuggestions = streetsOnceByName(list)}));
        });
    }
    listenTo(m_deps.office, [this](const std::optional<Office>& office) {
        // With no practice or an unset flag, statutory insurance counts as offered. Private
        // insurance is offered unless the scope is statutory only.
        const bool gkv = office && office->gkvEnabled ? *office->gkvEnabled : true;
        const bool privateOffered = insuranceScopeFromValue(office ? office->insuranceScope : std::nullopt,
                                                            office ? office->gkvEnabled : std::nullopt) !=
                                    InsuranceScope::statutoryOnly;
        // The practice feed can report changes that do not concern insurance; those cause no
        // rebuild of the form.
        if (gkv == m_gkvEnabled && privateOffered == m_privateInsurance) return;
        m_gkvEnabled = gkv;
        m_privateInsurance = privateOffered;
        buildForm();
    });
    attachListeners();
    // Builds the first form even if no feed has delivered yet, since prefill() sets the state
    // without building.
    buildForm();
}

void PatientQuestionnaireViewModel::prefill() {
    const Patient& p = m_args.patientWithDetails.patient;
    const std::pair<const char*, std::optional<QString>> texts[] = {
        {"firstName", p.firstName},       {"lastName", p.lastName},
        {"phone", p.phoneNumber},         {"email", p.email},
        {"zip", p.zip},                   {"city", p.city},
        {"street", p.street},             {"houseNumber", p.houseNumber},
        {"doctor", p.doctor},             {"availability", p.availability},
        {"insuranceCompany", p.insuranceCompany}, {"insuranceNumber", p.insuranceNumber},
        {"insuredPerson", p.insuredPerson}, {"notes", p.notes}};
    for (const auto& [name, value] : texts) input(QString::fromLatin1(name))->setText(trimmedOr(value));
    PatientDetailStateChanges c;
    // A stored text that names no choice stays empty, as on the patient page.
    c.gender = fromStoredExact<GenderType>(p.gender);
    c.title = fromStoredExact<TitleType>(p.title);
    // Read with the database value's own reader, unlike setInsuranceType(), which accepts only the
    // exact stored text.
    c.insuranceType = insuranceTypeFromDbValue(p.insuranceType);
    c.birthDate = p.birthDate;
    c.selectedTherapist = m_args.patientWithDetails.therapist;
    c.beihilfe = p.beihilfe;
    setState(state().copyWith(std::move(c)));
    // The baseline comes from the same function that later builds the proposal, so both sides are
    // trimmed and converted alike. A stored " Anna " becomes "Anna" in both and does not count as
    // a change. It has to be taken last, after texts and choices are filled.
    m_initialProposal = collectProposedData();
}

void PatientQuestionnaireViewModel::attachListeners() {
    TextController* firstName = input(u"firstName"_qs);
    connect(firstName, &TextController::textChanged, this, [this, firstName] {
        // The title is read at each keystroke, so a changed title affects the next suggestion.
        // Without a title both flags are false and neither gender is preferred.
        const auto title = state().title();
        announce(state().copyWith({.firstNameSuggestion = m_names.getAutocompleteSuggestion(
                                       firstName->text(), title == TitleType::herr, title == TitleType::frau)}));
    });
    TextController* zip = input(u"zip"_qs);
    connect(zip, &TextController::textChanged, this, [this, zip] {
        // The flag is set while selectLocality() writes the zip itself. Without it, the chosen
        // place would start another lookup and its suggestions would open again.
        if (!m_settingZip && m_deps.address) m_deps.address->setPostalCodeInput(zip->text());
    });
    TextController* street = input(u"street"_qs);
    connect(street, &TextController::textChanged, this, [this, street] {
        // Works like the zip flag, for a street picked from the list. The form is rebuilt in
        // either case, because the text did change.
        if (!m_settingStreet && m_deps.address) m_deps.address->setStreetQueryInput(street->text());
        buildForm();
    });
    connect(input(u"insuranceCompany"_qs), &TextController::textChanged, this, [this] { updateInsuranceSuggestions(); });
    for (const char* name : {"houseNumber", "city"})
        connect(input(QString::fromLatin1(name)), &TextController::textChanged, this, [this] { buildForm(); });
}

void PatientQuestionnaireViewModel::dispose() {
    // A second call returns here, so the questionnaire mode is left once even when the destructor
    // follows an explicit dispose.
    if (isDisposed()) return;
    m_life.leaveMode();
    StateViewModel<PatientDetailState>::dispose();
}

// Setting the state alone leaves the cards' map as it was. Code that calls setState() directly has
// to reach buildForm() afterwards, as selectLocality() and updateInsuranceType() do.
void PatientQuestionnaireViewModel::announce(PatientDetailState next) {
    setState(std::move(next));
    buildForm();
}

// ---- What the cards read

TextController* PatientQuestionnaireViewModel::input(const QString& name) const {
    // An unknown name gives null, which text() passes on to QML unchanged.
    const auto it = m_inputs.find(name);
    return it == m_inputs.end() ? nullptr : it->second.get();
}

QObject* PatientQuestionnaireViewModel::text(const QString& name) const { return keptByModel(input(name)); }

QObject* PatientQuestionnaireViewModel::focusRequest(const QString& name) const {
    const auto it = m_focus.find(name);
    return it == m_focus.end() ? nullptr : keptByModel(it->second.get());
}

QString PatientQuestionnaireViewModel::title() const {
    const Patient& p = m_args.patientWithDetails.patient;
    return questionnairePageTitle(m_args.pageOffset, m_args.pagesAfter, p.firstName + u' ' + p.lastName);
}

// The label follows the number of pages still to come: with 0 left the button finishes, with 1 or
// more it leads on.
QString PatientQuestionnaireViewModel::mainLabel() const { return m_args.pagesAfter == 0 ? u"Fertig"_qs : u"Weiter"_qs; }

// Without a callback the page uses the informal address.
bool PatientQuestionnaireViewModel::formal() const { return m_deps.formal && m_deps.formal(); }

// Fills a local map and swaps it in before the signal, so whoever reads the form on changed() sees
// a complete one. Several keys have fixed values here, for example no therapist picker and no
// co-payment, whatever the state holds.
void PatientQuestionnaireViewModel::buildForm() {
    const PatientDetailState& s = state();
    QVariantMap f;
    f[u"stored"_qs] = false;
    f[u"single"_qs] = false;
    f[u"therapistHidden"_qs] = true;
    f[u"gkvEnabled"_qs] = m_gkvEnabled;
    putTitleAndGenderChoices(f, s);
    // Without a birth date the key is still present, with an invalid value.
    f[u"birthDate"_qs] = s.birthDate() ? QVariant(s.birthDate()->toQDateTime().toLocalTime()) : QVariant();
    f[u"previousNames"_qs] = QString();
    const Patient& p = m_args.patientWithDetails.patient;
    // The stored values come from the route arguments and not from the input fields, so they stay
    // the same while the user types.
    f[u"storedEmail"_qs] = trimmedOr(p.email).trimmed();
    f[u"storedPhone"_qs] = trimmedOr(p.phoneNumber).trimmed();
    f[u"storedZip"_qs] = trimmedOr(p.zip).trimmed();
    putSuggestions(f, s);
    f[u"therapists"_qs] = QVariantList();
    f[u"therapistPicker"_qs] = false;
    putInsuranceTypeChoices(f, s, m_gkvEnabled, m_privateInsurance);
    f[u"isPrivate"_qs] = s.insuranceType() == InsuranceType::private_;
    f[u"beihilfe"_qs] = s.beihilfe();
    f[u"showCoPayment"_qs] = false;
    m_form = std::move(f);
    Q_EMIT changed();
}

// ---- Changes

void PatientQuestionnaireViewModel::updateTitle(std::optional<TitleType> title) {
    PatientDetailStateChanges c;
    c.title = title;
    announce(state().copyWith(std::move(c)));
}

void PatientQuestionnaireViewModel::updateGender(std::optional<GenderType> gender) {
    PatientDetailStateChanges c;
    c.gender = gender;
    announce(state().copyWith(std::move(c)));
}

void PatientQuestionnaireViewModel::updateBirthDate(std::optional<Timestamp> date) {
    PatientDetailStateChanges c;
    c.birthDate = date;
    announce(state().copyWith(std::move(c)));
}

void PatientQuestionnaireViewModel::updateInsuranceType(std::optional<InsuranceType> type) {
    PatientDetailStateChanges c;
    c.insuranceType = type;
    // The new type has to be in the state first, because the suggestions are computed from it. The
    // call below then announces both changes in one rebuild.
    setState(state().copyWith(std::move(c)));
    updateInsuranceSuggestions();
}

// Text that names no choice clears the selection, as with stored values in prefill().
void PatientQuestionnaireViewModel::setTitle(const QString& stored) { updateTitle(fromStoredExact<TitleType>(stored)); }
void PatientQuestionnaireViewModel::setGender(const QString& stored) { updateGender(fromStoredExact<GenderType>(stored)); }
void PatientQuestionnaireViewModel::setInsuranceType(const QString& stored) {
    updateInsuranceType(fromStoredExact<InsuranceType>(stored));
}
void PatientQuestionnaireViewModel::setBeihilfe(bool value) { announce(state().copyWith({.beihilfe = value})); }

void PatientQuestionnaireViewModel::setBirthDate(const QVariant& date) {
    // An invalid, null or non-date value clears the birth date instead of being ignored.
    if (!date.isValid() || date.isNull() || !date.toDateTime().isValid()) {
        updateBirthDate(std::nullopt);
        return;
    }
    // Converted to local time before the day is taken. At two hours ahead of UTC, 22:30 UTC on the
    // 4th is 00:30 on the 5th, so the 5th is stored, at local midnight.
    updateBirthDate(Timestamp::localMidnight(date.toDateTime().toLocalTime().date()));
}

// An id that is not in the loaded list changes nothing; before the therapists have arrived that is
// true of any id.
void PatientQuestionnaireViewModel::setTherapist(qint64 id) {
    for (const Therapist& t : state().therapists())
        if (t.id == id) {
            announce(state().copyWith({.selectedTherapist = t}));
            return;
        }
}

void PatientQuestionnaireViewModel::selectName(const QString& name) {
    input(u"firstName"_qs)->setText(name);
    PatientDetailStateChanges c;
    c.firstNameSuggestion = std::nullopt;
    announce(state().copyWith(std::move(c)));
}

void PatientQuestionnaireViewModel::firstNameFocusLost() {
    // A title that is already chosen is kept, whatever the name suggests.
    if (state().title()) return;
    const QString name = input(u"firstName"_qs)->text().trimmed();
    PatientDetailStateChanges c;
    // The male list is asked first, so a name found in both lists gives Herr. The gender is filled
    // in only where none is set, and a name in neither list changes nothing.
    if (m_names.isMale(name)) {
        c.title = TitleType::herr;
        if (!state().gender()) c.gender = GenderType::male;
    } else if (m_names.isFemale(name)) {
        c.title = TitleType::frau;
        if (!state().gender()) c.gender = GenderType::female;
    } else {
        return;
    }
    announce(state().copyWith(std::move(c)));
}

void PatientQuestionnaireViewModel::selectLocality(const Locality& locality) {
    // The service gets its own shared copy, because the reference may point into a suggestion list
    // that the next line empties.
    if (m_deps.address) m_deps.address->setSelectedLocalityObject(std::make_shared<const Locality>(locality));
    setState(state().copyWith({.localitySuggestions = std::vector<Locality>{}}));
    // The text change signal runs its listener inside setText(), so the flag needs to be up just
    // for this one call. The city has no such flag because its listener only rebuilds the form.
    m_settingZip = true;
    input(u"zip"_qs)->setText(locality.postalCode);
    m_settingZip = false;
    input(u"city"_qs)->setText(locality.name);
    m_focus[u"street"_qs]->request(FocusRequest::AfterFrame);
    buildForm();
}

// Closes the list, writes the street without a new lookup and moves on to the house number, the
// same pattern as selectLocality().
void PatientQuestionnaireViewModel::selectStreet(const QString& name) {
    setState(state().copyWith({.streetSuggestions = std::vector<Street>{}}));
    m_settingStreet = true;
    input(u"street"_qs)->setText(name);
    m_settingStreet = false;
    m_focus[u"houseNumber"_qs]->request(FocusRequest::AfterFrame);
    buildForm();
}

// Depends on the insurance type and the typed company, so it runs when either changes. It ends in
// announce() and so also rebuilds the form for its callers.
void PatientQuestionnaireViewModel::updateInsuranceSuggestions() {
    const std::vector<QString> list =
        insuranceCompanySuggestions(state().insuranceType(), input(u"insuranceCompany"_qs)->text());
    announce(state().copyWith({.insuranceSuggestions = list}));
}

// ---- Saving

Json PatientQuestionnaireViewModel::collectProposedData() const {
    const PatientDetailState& s = state();
    const auto t = [this](const char* name) { return input(QString::fromLatin1(name))->text().trimmed().toStdString(); };
    const auto member = [](auto value) -> Json {
        if (!value) return nullptr;
        return storedText(*value).toStdString();
    };
    Json birth = nullptr;
    // The day is taken in local time, matching setBirthDate(), which stores local midnight. Read
    // in UTC, a midnight east of Greenwich would fall on the day before.
    if (s.birthDate()) birth = s.birthDate()->toQDateTime().toLocalTime().date().toString(u"yyyy-MM-dd"_qs).toStdString();
    return Json{{"title", member(s.title())},
                {"gender", member(s.gender())},
                {"first_name", t("firstName")},
                {"last_name", t("lastName")},
                {"birth_date", birth},
                {"street", t("street")},
                {"house_number", t("houseNumber")},
                {"zip", t("zip")},
                {"city", t("city")},
                {"phone_number", t("phone")},
                {"email", t("email")},
                {"doctor", t("doctor")},
                {"availability", t("availability")},
                {"insurance_type", member(s.insuranceType())},
                {"insurance_company", t("insuranceCompany")},
                {"insurance_number", t("insuranceNumber")},
                {"beihilfe", s.beihilfe()},
                {"insured_person", t("insuredPerson")}};
}

// Gives no value if a save is already running, false if it failed or the page went, and true if
// the row was stored or nothing needed storing.
QCoro::Task<std::optional<bool>> PatientQuestionnaireViewModel::saveProposal(qint64 patientId) {
    if (m_saving) co_return std::nullopt;
    const OwnerGuard alive(this, m_alive);
    // Set before the first wait, so a second press during the save is turned away above.
    m_saving = true;
    Q_EMIT changed();
    bool ok = true;
    // Unchanged entries store nothing, unless an earlier press stored other ones.
    if (collectProposedData() != m_initialProposal || m_storedProposal) {
        try {
            if (!m_deps.getOfficeId) throw std::logic_error("no practice service");
            const qint64 officeId = co_await m_deps.getOfficeId();
            if (!alive) co_return false;
            const Timestamp now = Clock::now().toLocal();
            PatientSignature row;
            row.officeId = officeId;
            row.patientId = patientId;
            row.documentType = u"questionnaire"_qs;
            row.documentVersion = u"1.0"_qs;
            row.storagePath = QString();
            // Collected after the wait for the practice id, so the row has what the form shows now
            // and not what it showed at the press.
            row.proposedData = collectProposedData();
            row.reviewStatus = u"pending"_qs;
            row.signedAt = now;
            row.createdAt = now;
            row.deleted = false;
            const auto stored =
                co_await storeProposalRow({m_deps.addSignatures, m_deps.updateSignature}, m_storedProposal, std::move(row));
            if (!alive) co_return false;
            // Remembered so that another press passes this row to storeProposalRow() together with
            // the new entries.
            if (stored) m_storedProposal = *stored;
        } catch (...) {
            debugLog(u"❌ Failed to save questionnaire proposal: "_qs + failureMessage(std::current_exception()));
            ok = false;
        }
    }
    // A failed read or write may end after the page went.
    if (!alive) co_return false;
    m_saving = false;
    Q_EMIT changed();
    co_return ok;
}

// A blank name means there is no referral, which counts as success, as does one stored by an
// earlier press. The result is false if storing failed or the page went.
QCoro::Task<bool> PatientQuestionnaireViewModel::saveReferral(qint64 patientId) {
    const QString name = m_referralName->text().trimmed();
    if (name.isEmpty() || m_referralStored) co_return true;
    const OwnerGuard alive(this, m_alive);
    // Blank contact entries are stored as no value instead of as empty text.
    const auto orNone = [](const QString& text) -> std::optional<QString> {
        const QString t = text.trimmed();
        if (t.isEmpty()) return std::nullopt;
        return t;
    };
    try {
        if (!m_deps.getOfficeId || !m_deps.addReferral) throw std::logic_error("no practice or entity service");
        const qint64 officeId = co_await m_deps.getOfficeId();
        if (!alive) co_return false;
        PatientReferral row;
        row.officeId = officeId;
        row.patientId = patientId;
        row.name = name;
        row.phone = orNone(m_referralPhone->text());
        row.email = orNone(m_referralEmail->text());
        row.contacted = false;
        row.deleted = false;
        const auto stored = co_await m_deps.addReferral(std::move(row));
        if (!alive) co_return false;
        // An empty answer is turned into an exception so that it takes the same path as a failed
        // call: logged, entries kept, false returned.
        if (!stored) throw std::runtime_error("the backend stored no referral");
        // Set only after the row is confirmed, so a failed attempt can be repeated while a stored
        // one is not added twice.
        m_referralStored = true;
        m_referralName->clear();
        m_referralPhone->clear();
        m_referralEmail->clear();
        co_return true;
    } catch (...) {
        debugLog(u"❌ Failed to save referral: "_qs + failureMessage(std::current_exception()));
    }
    co_return false;
}

// ---- The page's actions

// The cards' e-mail and phone entries are checked as the patient page checks them: the first refused one
// keeps the page, takes the focus and names its fault.
std::optional<QString> PatientQuestionnaireViewModel::firstRefusedEntry() {
    struct Entry {
        TextController* text;
        const char* focus;
        bool isEmail;
    };
    // The order decides which fault is shown when several entries are wrong: phone, e-mail, then
    // the referral's two. The referral entries have no focus name, so for them only the message
    // appears.
    const Entry entries[] = {{input(u"phone"_qs), "phone", false},
                             {input(u"email"_qs), "email", true},
                             {referralPhone(), nullptr, false},
                             {referralEmail(), nullptr, true}};
    for (const Entry& e : entries) {
        if (!e.text) continue;
        // The last two flags are opposites, so an e-mail entry is checked as e-mail and the others
        // as phone numbers.
        const FieldCheck check = checkFieldText(e.text->text(), false, e.isEmail, !e.isEmail);
        if (!check.error) continue;
        if (e.focus) m_focus[QString::fromLatin1(e.focus)]->request(FocusRequest::AfterFrame);
        return check.error;
    }
    return std::nullopt;
}

QCoro::Task<void> PatientQuestionnaireViewModel::mainFlow() {
    if (m_saving) co_return;
    // Checked before the following pages open, so the user does not fill them in only to be sent
    // back for a wrong phone number.
    if (const std::optional<QString> refusal = firstRefusedEntry()) {
        toast().logErrorUnreported(context(), *refusal);
        co_return;
    }
    const OwnerGuard alive(this, m_alive);
    // Taken while the page surely exists. The toast reference and the guarded pointer are locals
    // of the flow, and the pointer turns null if its object is destroyed during a wait.
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    // The following pages come before this page's own save. Once they are completed, a press after
    // a failed save goes straight to saving and does not open them again.
    if (m_args.pagesAfter > 0 && !m_followingCompleted) {
        // Moves the position by one page: offset 0 with 2 pages after becomes offset 1 with 1
        // after.
        PatientAnamneseRouteArgs next{.patientWithDetails = m_args.patientWithDetails,
                                      .pageOffset = m_args.pageOffset + 1,
                                      .pagesAfter = m_args.pagesAfter - 1,
                                      .appointmentType = m_args.appointmentType,
                                      .prescriptionId = m_args.prescriptionId};
        const QVariant result = co_await m_deps.push(context(), routeTo(std::move(next)));
        if (!alive || isDisposed()) co_return;
        // Only a boolean true means that the following pages were completed. Anything else, such
        // as the empty value sent by a cancel, closes this page with the same result and saves
        // nothing.
        if (!(result.typeId() == QMetaType::Bool && result.toBool())) {
            Q_EMIT closeRequested(result);
            co_return;
        }
        m_followingCompleted = true;
    }
    const qint64 patientId = m_args.patientWithDetails.patient.id.value_or(0);
    const auto saved = co_await saveProposal(patientId);
    // No value means that another press is already saving, and that flow will report and close.
    if (!saved) co_return;
    // False may also mean that the page is gone, so this branch uses only the locals taken at the
    // start and no members.
    if (!*saved) {
        toasts->logError(where, kQuestionnaireSaveFailed.toString());
        co_return;
    }
    if (!alive || isDisposed()) co_return;
    // A failed recommendation keeps the page open with its entries.
    const bool referred = co_await saveReferral(patientId);
    if (!referred) {
        toasts->logError(where, kQuestionnaireSaveFailed.toString());
        co_return;
    }
    if (!alive || isDisposed()) co_return;
    // The same boolean true this flow demands of the page it pushed, so an earlier page waiting in
    // that way goes on to save.
    Q_EMIT closeRequested(true);
}

QCoro::Task<void> PatientQuestionnaireViewModel::cancelFlow() {
    const OwnerGuard alive(this, m_alive);
    const bool confirmed = co_await confirmQuestionnaireCancel(m_deps.alert, formal());
    // The confirmation can outlast the page, so its answer counts only if the page is still there
    // and the user agreed.
    if (!alive || isDisposed() || !confirmed) co_return;
    // The lock is requested before the page closes. The empty result that follows is not a boolean
    // true, so a waiting flow like mainFlow() treats it as a cancel.
    if (m_deps.lock) m_deps.lock();
    Q_EMIT closeRequested(QVariant());
}

}  // namespace halvex
