// Opening the prescription detail page and its inputs: the fields handed to QML, the bar's actions, the
// form's and the statutory sections' values, the co-payment dialogs, the jumps to missing fields and
// the differences to the patient record.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"

#include "data/billing/money/money_format.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_completeness_banner.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"

#include <QQmlEngine>

#include <algorithm>

namespace halvex {

namespace {

// Gives no value for an invalid or null variant and for one that holds no date, so the date
// setters below clear their field with it. Otherwise the time of day is dropped and the local
// calendar day is kept.
std::optional<Timestamp> timestampFrom(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    QDateTime dt = v.toDateTime();
    if (!dt.isValid()) return std::nullopt;
    // The conversion to local time comes before the date is taken, else the day could be off by
    // one: 23:30 UTC on 12 March is already 13 March in a zone one hour ahead, and midnight of the
    // 13th is stored.
    return Timestamp::localMidnight(dt.toLocalTime().date());
}

// A member of the view model handed to QML: the engine must never delete it.
QObject* keptByTheViewModel(QObject* o) {
    // Qt's QML engine may claim an object without a parent that an invokable method returns, and
    // collect it later. The controllers and focus requests are members inside the view model, not
    // allocations of their own, so such a delete would corrupt memory.
    QQmlEngine::setObjectOwnership(o, QQmlEngine::CppOwnership);
    return o;
}

// QML hands over an empty string where nothing is chosen; the setters for the statutory section
// turn it into "no value" here, so that an empty text is not stored as if it were a choice.
std::optional<QString> storedOrNone(const QString& text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

}  // namespace

// ---- The page

PrescriptionDetailPage::PrescriptionDetailPage(QObject* parent) : QObject(parent) {}

// Lowers the same flag as dispose(). It is reached through a pointer, so a holder of that pointer
// can read it without touching the page.
PrescriptionDetailPage::~PrescriptionDetailPage() { *m_alive = false; }

// Turns the route entry's arguments into a view model and a booking fallback and passes both to
// open(). If the entry has no arguments of this type, the page stays as it was and openedChanged
// is not emitted.
void PrescriptionDetailPage::openRoute(QObject* router, int entryId) {
    const auto a = routeArgsOf<PrescriptionDetailRouteArgs>(router, entryId);
    if (!a) return;
    PrescriptionDetailOptions options{.carryoverFromScan = a->carryoverFromScan, .startInEditMode = a->startInEditMode};
    options.prefilledScanData = a->prefilledScanData;
    auto deps = PrescriptionDetailViewModel::registryDependencies();
    open(std::make_unique<PrescriptionDetailViewModel>(a->patient, a->prescriptionWithDetails, deps, options),
         {.enabled = a->showAppointmentsWithoutPrescriptionFallback,
          .preSelectedStart = a->fallbackPreSelectedStart,
          .therapistId = a->fallbackPreSelectedTherapistId,
          .initialAvailability = a->fallbackInitialAvailability,
          .waitlistWeeks = a->fallbackWaitlistWeeks,
          .waitlistEntryId = a->fallbackWaitlistEntryId});
}

// Takes ownership of the view model and may be called again on the same page. Pointers handed out
// earlier by text() and focusRequest() belong to the previous view model and die with it, so they
// must be fetched anew after openedChanged.
void PrescriptionDetailPage::open(std::unique_ptr<PrescriptionDetailViewModel> vm, PrescriptionBookingFallback fallback) {
    // The old view model is disposed while it still exists; the assignment below destroys it, and
    // Qt drops its signal connections to this page at that moment.
    if (m_vm) m_vm->dispose();
    m_vm = std::move(vm);
    m_fallback = std::move(fallback);
    // Remembers which prescription the page was opened with, since the state can later carry
    // another one. It is empty for a new prescription.
    m_openedWithId = m_vm->state().prescription ? m_vm->state().prescription->prescription.id : std::nullopt;
    // The lambda reads m_vm when a signal arrives, not now, and both signals and the text fields
    // below share it, so each kind of change takes the same way to a rebuild.
    const auto rebuild = [this] { m_refresh.request(m_vm.get()); };
    connect(m_vm.get(), &StateViewModelBase::stateChanged, this, rebuild);
    connect(m_vm.get(), &PrescriptionDetailViewModel::changed, this, rebuild);
    // Typed text lives in the controllers and not in the state, so values derived from it need
    // these connections to stay current. The case number, the additional doctor, the office fax
    // and the office name are offered by text() but request no rebuild from here.
    for (TextController* c : {&m_vm->numberOfAppointmentsController, &m_vm->firstNameController, &m_vm->lastNameController,
                              &m_vm->patientStreetController, &m_vm->patientHouseNumberController,
                              &m_vm->patientZipCodeController, &m_vm->patientCityController,
                              &m_vm->officeStreetController, &m_vm->officeHouseNumberController,
                              &m_vm->officeZipCodeController, &m_vm->officeCityController,
                              &m_vm->insuranceCompanyController, &m_vm->diagnosisController, &m_vm->doctorController,
                              &m_vm->officePhoneController, &m_vm->doctorBsnrController, &m_vm->doctorLanrController,
                              &m_vm->icd10CodeController, &m_vm->indicationKeyController,
                              &m_vm->approvalMarkController, &m_vm->frequencyPerWeekMinController,
                              &m_vm->frequencyPerWeekMaxController})
        connect(c, &TextController::textChanged, this, rebuild);
    // attach() may have run before there was a view model. Passing the kept context on here makes
    // both orders work.
    if (m_context) m_vm->attachContext(m_context);
    // The values are rebuilt before the signal goes out, so whoever reacts to openedChanged
    // already reads those of the new view model.
    refresh();
    Q_EMIT openedChanged();
}

// Finds a controller by its exact, case-sensitive key. Before open() and for an unknown key the
// result is null, so a misspelt key in QML shows up as a missing object and not as an error here.
QObject* PrescriptionDetailPage::text(const QString& name) const {
    if (!m_vm) return nullptr;
    auto& v = *m_vm;
    const std::pair<const char*, TextController*> fields[] = {
        {"numberOfAppointments", &v.numberOfAppointmentsController}, {"insuranceCompany", &v.insuranceCompanyController},
        {"diagnosis", &v.diagnosisController}, {"caseNumber", &v.caseNumberController},
        {"firstName", &v.firstNameController}, {"lastName", &v.lastNameController},
        {"patientZipCode", &v.patientZipCodeController}, {"patientCity", &v.patientCityController},
        {"patientStreet", &v.patientStreetController}, {"patientHouseNumber", &v.patientHouseNumberController},
        {"doctor", &v.doctorController}, {"additionalDoctor", &v.additionalDoctorController},
        {"officePhone", &v.officePhoneController}, {"officeFax", &v.officeFaxController},
        {"officeName", &v.officeNameController}, {"officeZipCode", &v.officeZipCodeController},
        {"officeCity", &v.officeCityController}, {"officeStreet", &v.officeStreetController},
        {"officeHouseNumber", &v.officeHouseNumberController}, {"doctorBsnr", &v.doctorBsnrController},
        {"doctorLanr", &v.doctorLanrController}, {"icd10Code", &v.icd10CodeController},
        {"indicationKey", &v.indicationKeyController}, {"approvalMark", &v.approvalMarkController},
        {"frequencyPerWeekMin", &v.frequencyPerWeekMinController},
        {"frequencyPerWeekMax", &v.frequencyPerWeekMaxController}};
    for (const auto& [key, c] : fields)
        if (name == QLatin1String(key)) return keptByTheViewModel(c);
    return nullptr;
}

// Works like text() but knows fewer keys: the first name, the postcodes and the cities, for
// example, have a controller and no focus request. Callers therefore have to expect null even for
// a key that text() accepts.
QObject* PrescriptionDetailPage::focusRequest(const QString& name) const {
    if (!m_vm) return nullptr;
    auto& v = *m_vm;
    const std::pair<const char*, FocusRequest*> fields[] = {
        {"numberOfAppointments", &v.numberOfAppointmentsFocus}, {"insuranceCompany", &v.insuranceCompanyFocus},
        {"diagnosis", &v.diagnosisFocus}, {"lastName", &v.lastNameFocus}, {"patientStreet", &v.patientStreetFocus},
        {"patientHouseNumber", &v.patientHouseNumberFocus}, {"doctor", &v.doctorFocus},
        {"additionalDoctor", &v.additionalDoctorFocus}, {"officePhone", &v.officePhoneFocus},
        {"officeFax", &v.officeFaxFocus}, {"officeName", &v.officeNameFocus}, {"officeStreet", &v.officeStreetFocus},
        {"officeHouseNumber", &v.officeHouseNumberFocus}, {"doctorBsnr", &v.doctorBsnrFocus},
        {"doctorLanr", &v.doctorLanrFocus}, {"icd10Code", &v.icd10CodeFocus}};
    for (const auto& [key, f] : fields)
        if (name == QLatin1String(key)) return keptByTheViewModel(f);
    return nullptr;
}

// ---- Actions

void PrescriptionDetailPage::attach(QObject* context) {
    // Kept as well as passed on, because open() hands it to a view model that comes later and the
    // page's own navigation and toasts use it.
    m_context = context;
    if (m_vm) m_vm->attachContext(context);
}

// Before open() the call is dropped and not made up for later, unlike the context in attach().
void PrescriptionDetailPage::firstFrameDrawn() {
    if (m_vm) m_vm->firstFrameDrawn();
}

void PrescriptionDetailPage::setActiveTab(int index) {
    if (m_vm) m_vm->setActiveTab(index);
}

// Maps the action keys of the bar to their operations; an unknown key does nothing. Only "scan" is
// left to the view, through a signal. The results marked (void) are dropped, so nothing here
// reacts when such an operation fails.
void PrescriptionDetailPage::trigger(const QString& action) {
    if (!m_vm) return;
    if (action == u"edit") m_vm->editPrescription(false);
    else if (action == u"cancelEdit") m_vm->cancelEditPrescription();
    else if (action == u"save") save();
    else if (action == u"bookWithoutPrescription") openPlanner(false);
    else if (action == u"scan") Q_EMIT scanRequested();
    else if (action == u"sendScan") sendScan();
    else if (action == u"markAsBillable") (void)m_vm->markAsBillableAction();
    else if (action == u"cancelAppointments") (void)m_vm->cancelAppointmentsAction();
    else if (action == u"downloadInvoice") (void)m_vm->downloadInvoicePdf();
    else if (action == u"printAppointments") (void)m_vm->printAppointments();
}

// The stored text goes on unchecked apart from the empty one, while the form type and the
// insurance type further down are first looked up among their enum's stored values.
void PrescriptionDetailPage::setGkvCategory(const QString& stored) {
    if (m_vm) m_vm->setGkvPrescriptionCategory(storedOrNone(stored));
}

void PrescriptionDetailPage::setGkvCoPaymentStatus(const QString& stored) {
    if (m_vm) m_vm->setGkvCoPaymentStatus(storedOrNone(stored));
}

void PrescriptionDetailPage::setGkvUrgent(bool urgent) {
    if (m_vm) m_vm->setGkvUrgent(urgent);
}

void PrescriptionDetailPage::setGkvInterruptionMark(const QString& stored) {
    if (m_vm) m_vm->setGkvInterruptionMark(storedOrNone(stored));
}

// Returns the message for the dialog, or an empty string when the amount can be collected. The
// rule is the one collectCoPayment() applies: the text must parse to cents and be above zero, so 0
// is refused like unreadable text.
QString PrescriptionDetailPage::coPaymentAmountError(const QString& amount) const {
    const std::optional<qint64> cents = tryParseEuroToCents(amount);
    return cents && *cents > 0 ? QString() : u"Ungültiger Betrag"_qs;
}

void PrescriptionDetailPage::collectCoPayment(const QString& amount) {
    if (!m_vm) return;
    const std::optional<qint64> cents = tryParseEuroToCents(amount);
    // Checked again although the dialog can ask coPaymentAmountError() first, since this method
    // can be called without it. A refused amount is reported by a toast and nothing is booked.
    if (!cents || *cents <= 0) {
        m_vm->toast().logBlocked(m_context, u"Ungültiger Betrag — Zuzahlung wurde nicht kassiert."_qs);
        return;
    }
    (void)m_vm->collectCoPayment(*cents);
}

void PrescriptionDetailPage::printCoPaymentReminder() {
    if (!m_vm) return;
    // Without an expected co-payment there is no amount to print, and the call ends silently.
    // printCoPaymentFailedForm() keeps the same rule.
    if (const auto expected = m_vm->expectedCoPaymentCents()) (void)m_vm->printCoPaymentReminder(*expected);
}

void PrescriptionDetailPage::addCoPaymentAttempt(const QString& note) {
    if (m_vm) (void)m_vm->addCoPaymentAttempt(note);
}

void PrescriptionDetailPage::printCoPaymentFailedForm() {
    if (!m_vm) return;
    if (const auto expected = m_vm->expectedCoPaymentCents()) (void)m_vm->printCoPaymentFailedForm(*expected);
}

void PrescriptionDetailPage::abortTreatment(const QString& reason) {
    if (m_vm) (void)m_vm->abortTreatment(reason);
}

void PrescriptionDetailPage::revertTreatmentAbort() {
    if (m_vm) (void)m_vm->revertTreatmentAbort();
}

void PrescriptionDetailPage::printBackSide() {
    if (m_vm) (void)m_vm->printBackSideDocumentation();
}

// Switches to edit mode with the missing fields highlighted, then asks for the focus of the
// field's input. The name has to be the exact enum name of a required field; "diagnosis", for
// example, ends at the diagnosis focus request.
void PrescriptionDetailPage::jumpToField(const QString& name) {
    if (!m_vm) return;
    const auto field = fromNameExact<PrescriptionRequiredField>(name);
    // An unknown name and a billed prescription still go through editPrescription(), which decides
    // whether editing starts, but no focus is requested afterwards.
    if (!field || m_vm->isBilled) {
        m_vm->editPrescription(true);
        return;
    }
    m_vm->editPrescription(true);
    // Not each required field has an input of its own. An empty target leaves it at edit mode.
    const QString target = requiredFieldFocusTarget(*field);
    if (target.isEmpty()) return;
    if (auto* f = qobject_cast<FocusRequest*>(focusRequest(target))) f->request(FocusRequest::AfterDelay);
}

// Starts at the first entry of the missing list, so the order of that list decides where the user
// lands. The enum name is turned back into the field by jumpToField(), which also covers the
// billed case.
void PrescriptionDetailPage::completeManually() {
    if (!m_vm) return;
    const auto missing = m_vm->missingRequiredFields();
    if (missing.empty()) return;
    jumpToField(enumName(missing.front()));
}

void PrescriptionDetailPage::edit() {
    if (m_vm) m_vm->editPrescription(false);
}

// Unlike jumpToField() this takes a key of focusRequest() and sets no highlight. A key without a
// focus request still opens edit mode.
void PrescriptionDetailPage::editAndFocus(const QString& name) {
    if (!m_vm) return;
    m_vm->editPrescription(false);
    if (auto* f = qobject_cast<FocusRequest*>(focusRequest(name))) f->request(FocusRequest::AfterDelay);
}

// Tells the caller whether the key was used up. That is also true when unsaved changes bring up
// the discard warning and the page stays in edit mode; only in read mode, or without a view model,
// is Esc left to others.
bool PrescriptionDetailPage::escapePressed() {
    if (!m_vm || !m_vm->state().prescriptionEditMode) return false;
    m_vm->cancelEditPrescription();
    return true;
}

void PrescriptionDetailPage::clearDiscardWarning() {
    if (!m_vm) return;
    // This flag is a member beside the state, so it is lowered separately from the warning itself.
    m_vm->isDiscardDialogOpen = false;
    m_vm->clearDiscardWarning();
}

void PrescriptionDetailPage::confirmDiscard() {
    if (m_vm) m_vm->confirmDiscardUnsavedChanges();
}

// A null or unreadable date from QML clears the date, as it does for the birth date and the
// accident date below.
void PrescriptionDetailPage::setDate(const QVariant& date) {
    if (m_vm) m_vm->updateDate(timestampFrom(date));
}
void PrescriptionDetailPage::setBirthDate(const QVariant& date) {
    if (m_vm) m_vm->updateBirthDate(timestampFrom(date));
}
void PrescriptionDetailPage::setAccidentDate(const QVariant& date) {
    if (m_vm) m_vm->updateAccidentDate(timestampFrom(date));
}
void PrescriptionDetailPage::setFormType(const QString& stored) {
    if (m_vm) m_vm->setFormType(fromStoredExact<PrescriptionFormType>(stored));
}
void PrescriptionDetailPage::setInsuranceType(const QString& stored) {
    if (m_vm) m_vm->updateInsuranceType(fromStoredExact<InsuranceType>(stored));
}
void PrescriptionDetailPage::setTherapyType(const QString& stored) {
    if (m_vm) m_vm->setTherapyType(fromStoredExact<AppointmentType>(stored));
}
// QML passes 0 for "no insurer", which becomes an empty optional; any other number is taken as an
// id.
void PrescriptionDetailPage::setAccidentInsurer(qint64 id) {
    if (m_vm) m_vm->updateAccidentInsurer(id == 0 ? std::nullopt : std::optional<qint64>(id));
}
void PrescriptionDetailPage::setFollowUp(bool value) {
    if (m_vm) (void)m_vm->setFollowUp(value);
}

// Replaces the whole selection by the treatments with these ids, in the order of the ids. With 11
// and 12 known, [12, 11, 99] gives 12, then 11, and 99 is skipped. An id given twice is chosen
// twice, and an empty list clears the selection.
void PrescriptionDetailPage::setTreatments(const QVariantList& ids) {
    if (!m_vm) return;
    std::vector<Treatment> chosen;
    for (const QVariant& v : ids)
        for (const Treatment& t : m_vm->state().allTreatments)
            if (t.id && *t.id == v.toLongLong()) {
                chosen.push_back(t);
                break;
            }
    m_vm->updateTreatments(std::move(chosen));
}

void PrescriptionDetailPage::setTreatmentCount(qint64 treatmentId, qint64 count) {
    if (m_vm) m_vm->updateTreatmentCount(treatmentId, count);
}

// Rebuilds the selection without this id and sets it as a whole. Treatments without an id cannot
// match and stay, while several entries with the same id go together.
void PrescriptionDetailPage::removeTreatment(qint64 treatmentId) {
    if (!m_vm) return;
    std::vector<Treatment> rest;
    for (const Treatment& t : m_vm->state().selectedTreatments)
        if (!t.id || *t.id != treatmentId) rest.push_back(t);
    m_vm->updateTreatments(std::move(rest));
}

void PrescriptionDetailPage::selectName(const QString& name) {
    if (m_vm) m_vm->selectName(name);
}

// Without an exact match the first suggestion is taken, so with "Hauptstraße" and "Hauptweg"
// listed the name "Haupt" selects "Hauptstraße". The check for an empty list has to come first, as
// front() needs an element.
void PrescriptionDetailPage::selectPatientStreet(const QString& name) {
    if (!m_vm) return;
    const auto& list = m_vm->state().streetSuggestions;
    if (list.empty()) return;
    const auto it = std::find_if(list.begin(), list.end(), [&](const Street& s) { return s.name == name; });
    m_vm->selectPatientStreet(it != list.end() ? *it : list.front());
}

// Searches the same suggestion list as the patient's street but has no fallback: a name that is
// not listed changes nothing, which is why an empty list needs no check here.
void PrescriptionDetailPage::selectOfficeStreet(const QString& name) {
    if (!m_vm) return;
    const auto& list = m_vm->state().streetSuggestions;
    const auto it = std::find_if(list.begin(), list.end(), [&](const Street& s) { return s.name == name; });
    if (it != list.end()) m_vm->selectOfficeStreet(*it);
}

void PrescriptionDetailPage::applyPatientDiff(const QString& key) {
    if (m_vm) (void)m_vm->applyPrescriptionFieldToPatient(key);
}

void PrescriptionDetailPage::applyAllPatientDiffs(const QStringList& keys) {
    if (m_vm) (void)m_vm->applyAllPrescriptionFieldsToPatient(keys);
}

void PrescriptionDetailPage::dismissPatientDiff(const QString& key) {
    if (m_vm) (void)m_vm->dismissPrescriptionPatientDiff(key);
}

void PrescriptionDetailPage::dismissAllPatientDiffs(const QStringList& keys) {
    if (m_vm) (void)m_vm->dismissAllPrescriptionPatientDiffs(keys);
}

void PrescriptionDetailPage::dispose() {
    *m_alive = false;
    // The view model is disposed but not destroyed, so controllers that QML still holds stay valid
    // until the page goes. The flag is lowered first, so work that ends during this call already
    // finds the page closed.
    if (m_vm) m_vm->dispose();
}

}  // namespace halvex
