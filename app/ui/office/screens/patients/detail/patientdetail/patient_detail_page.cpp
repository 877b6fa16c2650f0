/*
 * Turns the state of one patient's view model into plain QVariant maps and lists for a QML page,
 * and passes the page's calls back to that view model. open() takes ownership of a view model,
 * wires its signals to a refresh request and fills the values once. From then on refresh()
 * rebuilds the maps and emits changed() only when something differs from the last run. Tabs,
 * actions, prescription rows and media rows are computed on request, and readByTheView() keeps a
 * snapshot of them so that a change there counts too. The free functions near the top decide which
 * tabs exist and what fills the three action slots of each tab.
 */
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_page.h"

#include "core/clock.h"
#include "core/owner_guard.h"
#include "data/services/documents/consent_status.h"
#include "data/services/documents/practice_documents.h"
#include "data/services/messages/message_list_entries.h"
#include "data/services/messages/sent_email_status.h"
#include "ui/office/screens/patients/detail/patientdetail/images/patient_media.h"
#include "ui/office/screens/patients/detail/patientdetail/patient_card_choices.h"
#include "ui/office/screens/patients/detail/patientdetail/views/anamnese_section_model.h"
#include "ui/office/screens/patients/detail/patientdetail/views/prescriptions_tab_rows.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/views/selection_rules.h"
#include "utils/age_suffix.h"
#include "utils/date_time_formatting.h"

#include <QColor>
#include <QQmlEngine>

#include <algorithm>

namespace halvex {

namespace {

QString trimmed(const std::optional<QString>& s) { return s ? s->trimmed() : QString(); }
// Keeps the alpha channel: 0xFF336699 becomes "#ff336699", the form QML reads as a colour.
QString colorText(quint32 argb) { return QColor::fromRgba(argb).name(QColor::HexArgb); }
QString dateText(const std::optional<Timestamp>& t) {
    return t ? DateTimeFormatting::formattedDate(t->toQDateTime().toLocalTime()) : QString();
}
// A missing date becomes an invalid QVariant, which QML sees as undefined, so the view can tell
// "no date" from a real one.
QVariant dateValue(const std::optional<Timestamp>& t) {
    return t ? QVariant(t->toQDateTime().toLocalTime()) : QVariant();
}
QVariantMap option(const QVariant& value, const QString& label) {
    return {{u"value"_qs, value}, {u"label"_qs, label}};
}
// The controllers and focus requests are members of the view model. An object without a parent
// that an invokable method returns would otherwise belong to the QML engine, whose garbage
// collector could then delete a member in place.
QObject* keptByTheViewModel(QObject* o) {
    QQmlEngine::setObjectOwnership(o, QQmlEngine::CppOwnership);
    return o;
}

struct TabInfo {
    const char16_t* label;
    int icon;
};
TabInfo tabInfo(PatientTab t) {
    switch (t) {
    case PatientTab::stammdaten: return {u"Stammdaten", 0xE7FD};
    case PatientTab::rezepte: return {u"Rezepte / Termine", 0xE873};
    case PatientTab::berichte: return {u"Berichte", 0xE26C};
    case PatientTab::beschwerden: return {u"Beschwerden", 0xE3F3};
    case PatientTab::bilder: return {u"Bilder / Videos / Dokumente", 0xE3B6};
    case PatientTab::nachrichten: return {u"Nachrichten", 0xE0BE};
    }
    // Reached only for a value outside the enumerators; the empty label keeps the return defined.
    return {u"", 0};
}

// The actions this page runs; the media and message flows come with their own screens.
bool actionAvailable(const QString& action) {
    // actions() combines this with each action's own flag. Actions not named here, such as
    // "camera" or "sendMessage", still take their slot and show their label, but come out
    // disabled.
    return action == u"edit" || action == u"cancelEdit" || action == u"save" || action == u"planner" ||
           action == u"scan" || action == u"merge" ||
           action == u"newPrescription" || action == u"createComplaint" || action == u"complaints";
}

// The consent documents in their order.
constexpr QStringView kConsentDocuments[] = {kPrivacyDocumentKind, kConsentDocumentKind};

// A therapist without an id gets a null id instead of a made-up number. The feminine tooltip needs
// exactly "female"; every other gender value takes the masculine one.
QVariantMap therapistPill(const Therapist& t) {
    return {{u"id"_qs, t.id ? QVariant(*t.id) : QVariant()},
            {u"name"_qs, t.formattedName()},
            {u"color"_qs, colorText(t.accentColor())},
            {u"tooltip"_qs, t.gender == u"female" ? u"Behandelnde Therapeutin"_qs : u"Behandelnder Therapeut"_qs}};
}

}  // namespace

// One slot for the whole process, handed out by reference: a caller writes a tab index into it and
// takeTabRequest() reads and clears it. The index counts positions in visiblePatientTabs(), not
// enum values.
std::optional<int>& pendingPatientTabRequest() {
    static std::optional<int> request;
    return request;
}

// The message tab stands last on purpose of indexing: dropping it in portrait leaves positions 0
// to 4 with the same meaning in both orientations, and only index 5 exists in landscape alone.
std::vector<PatientTab> visiblePatientTabs(bool portrait) {
    std::vector<PatientTab> tabs{PatientTab::stammdaten, PatientTab::rezepte, PatientTab::berichte,
                                 PatientTab::beschwerden, PatientTab::bilder};
    if (!portrait) tabs.push_back(PatientTab::nachrichten);
    return tabs;
}

// The result has three fixed slots, and the position of an action is part of the layout. A
// default-built entry marks a slot as blank; actions() recognises it by its empty label.
std::array<PatientPageAction, 3> patientPageActions(PatientTab tab, const PatientDetailState& s, bool isTherapistRole,
                                                    bool canMerge) {
    const bool stored = s.stored();
    switch (tab) {
    case PatientTab::stammdaten:
        // An unsaved patient has nothing to return to, so saving and scanning are offered without
        // a cancel action.
        if (!stored)
            return {PatientPageAction{u"save"_qs, u"Speichern"_qs, 0xE161, true},
                    PatientPageAction{u"scan"_qs, u"Scannen"_qs, 0xE4F7, true}, PatientPageAction{}};
        if (s.patientEditMode())
            return {PatientPageAction{u"save"_qs, u"Speichern"_qs, 0xE161, true},
                    PatientPageAction{u"scan"_qs, u"Scannen"_qs, 0xE4F7, true},
                    PatientPageAction{u"cancelEdit"_qs, u"Abbrechen"_qs, 0xE5CD, true}};
        // stored is true from here on, because the unsaved case has returned above. In the
        // therapist role the third slot stays blank; for others the merge action is visible and
        // canMerge only decides whether it is enabled.
        return {PatientPageAction{u"edit"_qs, u"Bearbeiten"_qs, 0xE3C9, true},
                PatientPageAction{u"planner"_qs, u"Terminplaner"_qs, 0xE916, stored},
                isTherapistRole ? PatientPageAction{}
                                : PatientPageAction{u"merge"_qs, u"Patienten zusammenführen"_qs, 0xEA48, canMerge}};
    case PatientTab::rezepte:
        return {PatientPageAction{u"newPrescription"_qs, u"Rezept erstellen"_qs, 0xE145, stored},
                PatientPageAction{u"planner"_qs, u"Termin ohne Rezept erstellen"_qs, 0xE916, stored},
                PatientPageAction{}};
    case PatientTab::berichte: return {};
    case PatientTab::beschwerden: {
        const auto complaints = s.complaints();
        // all_of is true for an empty list, so a patient without complaints gets the create
        // action, just like one whose complaints are all completed. With two complaints of which
        // one is still open, the detail view is offered instead.
        const bool allDone = std::all_of(complaints.begin(), complaints.end(), [](const Complaint& c) { return c.isCompleted; });
        const bool hasId = s.patientId().has_value();
        return {allDone ? PatientPageAction{u"createComplaint"_qs, u"Erstellen"_qs, 0xE145, hasId}
                        : PatientPageAction{u"complaints"_qs, u"Detailansicht"_qs, 0xE8F4, hasId},
                PatientPageAction{}, PatientPageAction{}};
    }
    case PatientTab::bilder:
        return {PatientPageAction{u"camera"_qs, u"Fotografieren"_qs, 0xE412, stored},
                PatientPageAction{u"videoCamera"_qs, u"Filmen"_qs, 0xE04B, stored},
                PatientPageAction{u"uploadMedia"_qs, u"Hochladen"_qs, 0xE2C6, stored}};
    case PatientTab::nachrichten:
        return {PatientPageAction{u"sendMessage"_qs, u"Nachricht senden"_qs, 0xE163, stored}, PatientPageAction{},
                PatientPageAction{}};
    }
    return {};
}

// Two earlier names A and B give "Früher: A, B"; without any, the result is empty and carries no
// bare prefix.
QString previousNamesHint(const Patient& patient) {
    QStringList names;
    for (const PreviousName& n : patient.previousNamesList()) names << n.fullName();
    return names.isEmpty() ? QString() : u"Früher: "_qs + names.join(u", "_qs);
}

QString patientAddressLine(const QString& street, const QString& houseNumber, const QString& zip, const QString& city) {
    return joinedAddress(street, houseNumber, zip, city);
}

// ---- The page

PatientDetailPage::PatientDetailPage(QObject* parent) : QObject(parent) {}

// m_alive is the flag behind the guard that takeTabRequest() hands to its queued call, so it is
// cleared before anything else is torn down.
PatientDetailPage::~PatientDetailPage() {
    *m_alive = false;
    // The card may outlive the page: it must not reach the view model's controller afterwards.
    if (m_anamnesis) m_anamnesis->setController(nullptr);
}

// If the router holds no arguments of this type for the entry, the page stays as it is, including
// a view model opened earlier.
void PatientDetailPage::openRoute(QObject* router, int entryId) {
    const auto a = routeArgsOf<PatientDetailRouteArgs>(router, entryId);
    if (!a) return;
    open(std::make_unique<PatientDetailViewModel>(a->patientWithDetails, a->focusPhone, a->initialSearchName, a->prefilledScanData,
                                                  PatientDetailViewModel::registryDependencies()));
}

// The order matters. The card lets go of the old edit controller first, because that controller is
// a member of the view model which the move assignment destroys. The old model is disposed before
// it is replaced, and only then does the card get the new controller. vm must not be null, since
// it is dereferenced without a check. refresh() runs before openedChanged, so a view reacting to
// that signal already finds filled values.
void PatientDetailPage::open(std::unique_ptr<PatientDetailViewModel> vm) {
    if (m_anamnesis) m_anamnesis->setController(nullptr);
    if (m_vm) m_vm->dispose();
    m_vm = std::move(vm);
    if (m_anamnesis) m_anamnesis->setController(&m_vm->anamneseEditController);
    // Signals go through m_refresh instead of calling refresh() directly, and refresh() reports
    // back with ran(). Qt drops these connections when the sender dies, so replacing the view
    // model needs no disconnect.
    const auto rebuild = [this] { m_refresh.request(m_vm.get()); };
    connect(m_vm.get(), &StateViewModelBase::stateChanged, this, rebuild);
    connect(m_vm.get(), &PatientDetailViewModel::changed, this, rebuild);
    // Typing in these fields requests a rebuild; the address line, for one, is put together from
    // the live text of four of them. The doctor, availability and notes controllers are reachable
    // through text() but are not connected here.
    for (TextController* c : {&m_vm->firstNameController, &m_vm->lastNameController, &m_vm->phoneController,
                              &m_vm->emailController, &m_vm->zipController, &m_vm->cityController,
                              &m_vm->streetController, &m_vm->houseNumberController, &m_vm->insuranceCompanyController,
                              &m_vm->insuranceNumberController, &m_vm->insuredPersonController})
        connect(c, &TextController::textChanged, this, rebuild);
    // The context may arrive before or after the view model. This covers the first order, attach()
    // the second.
    if (m_context) m_vm->attachContext(m_context);
    refresh();
    Q_EMIT openedChanged();
}

// Looks a controller up by the name the view uses; an unknown name gives null. The pointer lives
// only as long as the current view model, so the view has to ask again after openedChanged.
QObject* PatientDetailPage::text(const QString& name) const {
    if (!m_vm) return nullptr;
    auto& v = *m_vm;
    const std::pair<const char*, TextController*> fields[] = {
        {"firstName", &v.firstNameController}, {"lastName", &v.lastNameController}, {"phone", &v.phoneController},
        {"email", &v.emailController}, {"zip", &v.zipController}, {"city", &v.cityController},
        {"street", &v.streetController}, {"houseNumber", &v.houseNumberController}, {"doctor", &v.doctorController},
        {"availability", &v.availabilityController}, {"insuranceCompany", &v.insuranceCompanyController},
        {"insuranceNumber", &v.insuranceNumberController}, {"insuredPerson", &v.insuredPersonController},
        {"notes", &v.notesController}};
    for (const auto& [key, c] : fields)
        if (name == QLatin1String(key)) return keptByTheViewModel(c);
    return nullptr;
}

// Works like text(), with a slightly different set of names: "birthDate" exists only here, because
// the date is held in the state and not in a text controller, while "city" and "insuredPerson"
// have no focus request. The lifetime of the pointer is the same.
QObject* PatientDetailPage::focusRequest(const QString& name) const {
    if (!m_vm) return nullptr;
    auto& v = *m_vm;
    const std::pair<const char*, FocusRequest*> fields[] = {
        {"firstName", &v.firstNameFocus}, {"lastName", &v.lastNameFocus}, {"street", &v.streetFocus},
        {"houseNumber", &v.houseNumberFocus}, {"birthDate", &v.birthDateFocus},
        {"insuranceNumber", &v.insuranceNumberFocus}, {"email", &v.emailFocus}, {"phone", &v.phoneFocus},
        {"zip", &v.zipFocus}, {"availability", &v.availabilityFocus}, {"doctor", &v.doctorFocus},
        {"insuranceCompany", &v.insuranceCompanyFocus}, {"notes", &v.notesFocus}};
    for (const auto& [key, f] : fields)
        if (name == QLatin1String(key)) return keptByTheViewModel(f);
    return nullptr;
}

// Empty until the patient is stored. "tab" carries the enum value, while actions() and
// takeTabRequest() work with the position in this list.
QVariantList PatientDetailPage::tabs(bool portrait) const {
    QVariantList out;
    if (!m_vm || !m_vm->state().stored()) return out;
    const auto& s = m_vm->state();
    // A count below 1 yields an invalid QVariant, so the view gets no badge at all instead of one
    // showing zero.
    const auto badge = [](int tone, int count, const QString& hint = {}) -> QVariant {
        if (count < 1) return {};
        return QVariantMap{{u"tone"_qs, tone}, {u"count"_qs, count}, {u"hint"_qs, hint}};
    };
    const int withoutReport = m_vm->missingReportCount();
    for (PatientTab t : visiblePatientTabs(portrait)) {
        const TabInfo info = tabInfo(t);
        QVariant b;
        // Tones as MainNavBadgeTone: 0 error, 2 warning.
        if (t == PatientTab::stammdaten) b = badge(2, m_vm->stammdatenBadgeCount());
        if (t == PatientTab::rezepte) b = badge(0, m_vm->incompletePrescriptionCount());
        if (t == PatientTab::berichte) b = badge(0, withoutReport, u"Stattgefundene Termine ohne Bericht"_qs);
        if (t == PatientTab::nachrichten) b = badge(0, m_vm->failedEmailsCount());
        out << QVariantMap{{u"label"_qs, QString::fromUtf16(info.label)}, {u"icon"_qs, info.icon}, {u"badge"_qs, b},
                           {u"tab"_qs, int(t)}};
    }
    return out;
}

// Needs no view model: it gives the same entries as tabs() with empty badges, so the tab bar can
// be laid out before a patient is there.
QVariantList PatientDetailPage::tabsAhead(bool portrait) const {
    QVariantList out;
    for (PatientTab t : visiblePatientTabs(portrait)) {
        const TabInfo info = tabInfo(t);
        out << QVariantMap{{u"label"_qs, QString::fromUtf16(info.label)}, {u"icon"_qs, info.icon}, {u"badge"_qs, QVariant()},
                           {u"tab"_qs, int(t)}};
    }
    return out;
}

// Maps a position to its tab. An unsaved patient, a negative index or one beyond the list falls
// back to the master-data tab: index 5 is the message tab in landscape, but in portrait, with five
// tabs, it gives the master-data actions.
QVariantList PatientDetailPage::actions(int tab, bool portrait) const {
    QVariantList out;
    if (!m_vm) return out;
    const auto visible = visiblePatientTabs(portrait);
    PatientTab t = PatientTab::stammdaten;
    if (m_vm->state().stored() && tab >= 0 && tab < int(visible.size())) t = visible[std::size_t(tab)];
    for (const PatientPageAction& a :
         patientPageActions(t, m_vm->state(), m_vm->isTherapistRole, m_vm->canMergePatients())) {
        // A blank slot is passed on as a null entry instead of being skipped, otherwise the
        // actions after it would move up one place.
        if (a.label.isEmpty()) {
            out << QVariant();
            continue;
        }
        out << QVariantMap{{u"action"_qs, a.action}, {u"label"_qs, a.label}, {u"icon"_qs, a.icon},
                           {u"enabled"_qs, a.enabled && actionAvailable(a.action)}};
    }
    return out;
}

// Builds everything in local maps first and compares them with the members at the end, so the view
// never sees a half-filled state. ran() comes before the early return, so the request is
// acknowledged even when the view model is missing or disposed.
void PatientDetailPage::refresh() {
    m_refresh.ran();
    if (!m_vm || m_vm->isDisposed()) return;
    const PatientDetailViewModel& vm = *m_vm;
    const PatientDetailState& s = vm.state();
    const bool stored = s.stored();
    const bool single = vm.isSingleTherapistPractice();

    QVariantMap reports;
    {
        const auto all = vm.state().allAppointments();
        reports = reportsTabValues(std::vector<AppointmentWithDetails>(all.begin(), all.end()), Clock::now(),
                                   [&vm](const AppointmentWithDetails& a) { return vm.reportContextLabelFor(a); });
    }

    // ---- Frame and header
    QVariantMap page;
    page[u"stored"_qs] = stored;
    page[u"editing"_qs] = s.patientEditMode();
    page[u"title"_qs] = stored ? QString() : u"Neuer Patient"_qs;
    page[u"tabKey"_qs] = u"patient_detail_tabs_"_qs + QString::number(vm.tabsKeyVersion);
    page[u"initialTab"_qs] = vm.initialTabIndex.value_or(0);
    page[u"activeTab"_qs] = vm.activeTab;
    page[u"isSaving"_qs] = vm.isSaving;
    page[u"showTypeColumn"_qs] = showsPrescriptionTypeColumn(s.therapists());
    page[u"prescriptionCount"_qs] = int(s.prescriptions().size());
    // s.patient() may be dereferenced only behind stored. For a new patient the keys of this block
    // are absent from the map, not empty, so the view reads them as undefined; only the background
    // image has a value in both cases.
    if (stored) {
        const Patient& p = s.patient()->patient;
        // Id 42 gives the tag "patient_42"; a stored record without an id gives "patient_null".
        const QString id = p.id ? QString::number(*p.id) : u"null"_qs;
        page[u"heroTag"_qs] = u"patient_"_qs + id;
        page[u"breadcrumbId"_qs] = u"patient_"_qs + id;
        page[u"breadcrumbLabel"_qs] = p.firstName + u' ' + p.lastName;
        page[u"backgroundImage"_qs] = isFemaleGender(p.gender) ? u"assets/images/background/patient_female.webp"_qs
                                                                : u"assets/images/background/patient_male.webp"_qs;
        page[u"patient"_qs] = QVariantMap{{u"firstName"_qs, p.firstName},
                                          {u"lastName"_qs, p.lastName},
                                          {u"imageUrl"_qs, p.imageUrl.value_or(QString())}};
        page[u"name"_qs] = p.formattedName();
        QVariantList therapists;
        if (s.patient()->therapist) therapists << therapistPill(*s.patient()->therapist);
        page[u"therapists"_qs] = therapists;
        page[u"hideTherapists"_qs] = single;
        // A database value that matches no insurance type leaves the label empty.
        const auto type = insuranceTypeFromDbValue(p.insuranceType);
        page[u"insuranceLabel"_qs] = type ? label(*type) : QString();
        // The picture bytes travel inside the string as a data URL, so the image needs no file or
        // provider, and a new picture changes the map and thereby triggers changed().
        page[u"avatarImage"_qs] = vm.avatarBytes ? u"data:image;base64,"_qs + QString::fromLatin1(vm.avatarBytes->toBase64())
                                                 : QString();
        page[u"hasTherapist"_qs] = s.patient()->therapist && s.patient()->therapist->id;
    } else {
        page[u"backgroundImage"_qs] = u"assets/images/background/patient_male.webp"_qs;
    }

    // ---- Master-data sections
    QVariantMap f;
    f[u"stored"_qs] = stored;
    f[u"single"_qs] = single;
    f[u"gkvEnabled"_qs] = vm.gkvEnabled;
    putTitleAndGenderChoices(f, s);
    f[u"birthDate"_qs] = dateValue(s.birthDate());
    f[u"birthDateText"_qs] =
        s.birthDate() ? dateText(s.birthDate()) + ageSuffix(s.birthDate()->toQDateTime().toLocalTime().date()) : QString();
    const QDate today = Clock::now().toLocal().date();
    // Without a birth date the picker opens on 1 January thirty years back: in 2030 that is 1
    // January 2000.
    f[u"birthPickerInitial"_qs] = s.birthDate() ? dateValue(s.birthDate())
                                                : QVariant(QDateTime(QDate(today.year() - 30, 1, 1), QTime(0, 0)));
    f[u"previousNames"_qs] = stored ? previousNamesHint(s.patient()->patient) : QString();
    // The contact values as stored: kept unchanged they pass the form, whatever their shape.
    f[u"storedEmail"_qs] = stored ? trimmed(s.patient()->patient.email) : QString();
    f[u"storedPhone"_qs] = stored ? trimmed(s.patient()->patient.phoneNumber) : QString();
    f[u"storedZip"_qs] = stored ? trimmed(s.patient()->patient.zip) : QString();
    putSuggestions(f, s);
    // Read from the text controllers, not from the saved patient, so the line follows the typing.
    f[u"address"_qs] = patientAddressLine(vm.streetController.text(), vm.houseNumberController.text(),
                                          vm.zipController.text(), vm.cityController.text());
    // Offered therapists: those the saved patient accepts, the active ones and the assigned one.
    std::vector<Therapist> offered;
    const auto selectedId = s.selectedTherapist() ? s.selectedTherapist()->id : std::nullopt;
    for (const Therapist& t : s.therapists()) {
        // This check comes first and has no exception for the assigned therapist. Being assigned
        // only excuses a deleted or inactive one: with id 7 selected, an inactive 7 stays in the
        // list while an inactive 8 is dropped.
        if (stored && !s.patient()->patient.acceptsTherapistGender(t.gender)) continue;
        // selectedId is tested on its own because two empty optionals compare equal; without it a
        // therapist with no id would count as assigned whenever nothing is selected.
        const bool assigned = selectedId && t.id == selectedId;
        if (t.deleted && !assigned) continue;
        if (!t.active && !assigned) continue;
        offered.push_back(t);
    }
    f[u"therapists"_qs] = TherapistChoice::listOf(offered);
    f[u"therapist"_qs] = s.selectedTherapist() ? QVariant::fromValue(TherapistChoice(*s.selectedTherapist())) : QVariant();
    f[u"therapistName"_qs] = s.selectedTherapist() ? s.selectedTherapist()->formattedName() : QString();
    f[u"therapistPicker"_qs] = s.therapistPickerRequested();
    putInsuranceTypeChoices(f, s, vm.gkvEnabled, vm.privateInsuranceOffered);
    const bool isPrivate = s.insuranceType() == InsuranceType::private_;
    f[u"isPrivate"_qs] = isPrivate;
    f[u"beihilfe"_qs] = s.beihilfe();
    f[u"showCoPayment"_qs] = vm.gkvEnabled && s.insuranceType() == InsuranceType::law;
    f[u"coPaymentExempt"_qs] = s.coPaymentExempt();
    f[u"coPaymentExemptUntil"_qs] = dateValue(s.coPaymentExemptUntil());
    f[u"coPaymentExemptUntilText"_qs] = dateText(s.coPaymentExemptUntil());

    // Preferences (with the pending changes).
    if (const auto withPending = vm.patientWithPendingPreferences()) {
        const Patient& p = withPending->patient;
        QVariantMap prefs;
        const QString preferred = p.preferredTherapistGender.value_or(QString());
        // Each flag is switched off only by the opposite preference: "female" gives male false and
        // female true, and no preference leaves both true.
        prefs[u"male"_qs] = preferred != u"female";
        prefs[u"female"_qs] = preferred != u"male";
        const QString salutation = p.salutation.value_or(QString());
        // Anything but the two known forms of address, including a missing value, is shown as the
        // practice's own setting.
        prefs[u"salutation"_qs] = salutation == u"formal" || salutation == u"informal" ? salutation : u"office"_qs;
        prefs[u"birthdayGreetings"_qs] = p.birthdayGreetingsEnabled;
        prefs[u"appointmentReminders"_qs] = p.appointmentRemindersEnabled;
        prefs[u"reviewRequests"_qs] = p.reviewRequestsEnabled;
        prefs[u"recallEmails"_qs] = p.recallEmailsEnabled;
        prefs[u"newsletter"_qs] = p.newsletterEnabled;
        const bool hasEmail = !trimmed(p.email).isEmpty();
        prefs[u"hasEmail"_qs] = hasEmail;
        // Without an e-mail address post is the only way left, so the value is forced to true
        // whatever is stored. The address is trimmed first, so one made of blanks counts as
        // missing.
        prefs[u"postalDispatch"_qs] = p.postalDispatch || !hasEmail;
        // -1 stands for the default entry. The patient's form is selected only if it is among
        // those offered: with form 5 assigned and only 2 and 3 in the list, the choice shows -1.
        // known also guarantees that anamnesisFormId holds a value when it is dereferenced below,
        // because it was equal to an id that is set.
        QVariantList forms{option(-1, u"Standard (Termintyp)"_qs)};
        bool known = false;
        for (const AnamnesisForm& form : s.anamnesisForms()) {
            if (!form.id) continue;
            forms << option(*form.id, form.name);
            if (p.anamnesisFormId == form.id) known = true;
        }
        prefs[u"forms"_qs] = forms;
        prefs[u"form"_qs] = known ? *p.anamnesisFormId : qint64(-1);
        f[u"preferences"_qs] = prefs;
    }

    // Referrals.
    QVariantList referrals;
    int open = 0;
    for (const PatientReferral& r : s.referrals()) {
        // Only filled parts are joined, so a referral with just a phone number has no stray
        // separator.
        QStringList contact;
        if (!trimmed(r.phone).isEmpty()) contact << trimmed(r.phone);
        if (!trimmed(r.email).isEmpty()) contact << trimmed(r.email);
        referrals << QVariantMap{{u"name"_qs, r.name}, {u"contact"_qs, contact.join(u" · "_qs)}, {u"contacted"_qs, r.contacted}};
        if (!r.contacted) ++open;
    }
    f[u"referrals"_qs] = referrals;
    f[u"openReferrals"_qs] = open;
    // Consents: attention outside a therapist's session while a document is pending.
    QVariantList consents;
    int pendingConsents = 0;
    for (const QStringView kind : kConsentDocuments) {
        const QString key = kind.toString();
        const ConsentStatus status = consentStatusFor(key, vm.office, s.officeDocuments(), s.signatures());
        // An outdated signature counts as pending just like a missing one; the status text keeps
        // the two apart.
        if (status != ConsentStatus::signed_) ++pendingConsents;
        const QString text = status == ConsentStatus::signed_ ? u"signed"_qs
                             : status == ConsentStatus::outdated ? u"outdated"_qs
                                                                 : u"unsigned"_qs;
        consents << QVariantMap{{u"key"_qs, key}, {u"label"_qs, practiceDocumentTitle(key)},
                                {u"status"_qs, text}};
    }
    f[u"consents"_qs] = consents;
    // A therapist's session only silences the attention mark; the number in "consentPending" stays
    // the real one.
    f[u"consentAttention"_qs] = !vm.therapistSession && pendingConsents > 0;
    f[u"consentPending"_qs] = pendingConsents;
    f[u"showAdmin"_qs] = stored && vm.canDeleteRecords;
    f[u"patientName"_qs] = stored ? s.patient()->patient.formattedName() : QString();
    f[u"patientId"_qs] = s.patientId() ? QVariant(*s.patientId()) : QVariant();

    // ---- Profile completeness
    QVariantMap b;
    QVariantList missing;
    const auto fields = vm.profileFields();
    // Only unfilled fields are listed, while total counts all of them: ten fields with three empty
    // give a total of 10 and a missingCount of 3. An empty list of fields counts as complete.
    for (const ProfileField& pf : fields)
        if (!pf.filled)
            missing << QVariantMap{{u"label"_qs, pf.label}, {u"icon"_qs, pf.icon}, {u"focus"_qs, pf.focus}};
    b[u"total"_qs] = int(fields.size());
    b[u"missing"_qs] = missing;
    b[u"missingCount"_qs] = int(missing.size());
    b[u"complete"_qs] = missing.isEmpty();

    // ---- Mails
    QVariantList mails;
    for (const SentEmail& m : s.sentEmails()) {
        // A mail without a sending time is shown with the time it was created, so the column is
        // never blank.
        const Timestamp when = m.sentAt.value_or(m.createdAt);
        mails << QVariantMap{
            {u"email"_qs, m.recipientEmail.isEmpty() ? u"(keine E-Mail)"_qs : m.recipientEmail},
            {u"subject"_qs, m.subject},
            {u"template"_qs, sentEmailTemplateTitle(m)},
            {u"sent"_qs, when.toQDateTime().toLocalTime().toString(u"dd.MM.yyyy HH:mm"_qs)},
            {u"statusLabel"_qs, sentEmailStatusLabel(m)},
            {u"statusColor"_qs, sentEmailStatusColor(m).name(QColor::HexArgb)},
            {u"statusTooltip"_qs, sentEmailStatusTooltip(m)},
            {u"needsAction"_qs, isFailedEmailNeedingAction(m)}};
    }

    // The newest anamnesis data is turned into text, which can be compared as a plain string
    // below; without any, the text is empty.
    const auto latest = latestAnamneseData(s.signatures());
    const QString anamnesis = latest ? QString::fromStdString(latest->dump()) : QString();

    // Has to be worked out before the moves below, which overwrite the old values and empty the
    // new ones.
    const bool same = m_page == page && m_form == f && m_banner == b && m_anamnesisText == anamnesis &&
                      m_messages == mails && m_reports == reports;
    m_page = std::move(page);
    m_form = std::move(f);
    m_banner = std::move(b);
    m_anamnesisText = anamnesis;
    m_messages = std::move(mails);
    m_reports = std::move(reports);
    // Some values reach the view through methods and not through the maps above, for example the
    // upload flag in media(). They are compared as well, so such a change alone still emits
    // changed(), while a rebuild without any difference stays silent and spares the view from
    // re-evaluating its bindings.
    QVariantList read = readByTheView();
    if (same && read == m_readByTheView) return;
    m_readByTheView = std::move(read);
    Q_EMIT changed();
}

// A snapshot of what the view asks for by method. Rows are taken with one fixed sort order and
// filter, standing in for whatever the view has chosen. A further method whose result the view
// binds to needs an entry here, or a change in it alone goes unnoticed. tabsAhead() is not listed
// because it does not depend on the view model.
QVariantList PatientDetailPage::readByTheView() const {
    QVariantList out{editing(), editWarning(), highlight(), cardReading(), media(), tabs(false), tabs(true),
                     prescriptionRows(QString(), true), mediaRows({}, QString())};
    // Covers six tabs in landscape and five in portrait, so eleven lists. The QVariant wrapper
    // keeps each list as one element; streaming a bare QVariantList would append its entries one
    // by one.
    for (const bool portrait : {false, true})
        for (int tab = 0; tab < int(visiblePatientTabs(portrait).size()); ++tab) out << QVariant(actions(tab, portrait));
    return out;
}

// ---- Build and lifecycle

void PatientDetailPage::attach(QObject* context) {
    m_context = context;
    if (m_vm) m_vm->attachContext(context);
}

void PatientDetailPage::firstFrameDrawn() {
    if (m_vm) m_vm->firstFrameDrawn();
}

// Returns the tab to start on and uses up the pending request, so it takes effect once. Without a
// view model it returns 0 and leaves the request for a later call. With activeTab 0 and a request
// for 3 it returns 3 and queues a jump; a request for 5 in portrait is out of range and gives 0.
int PatientDetailPage::takeTabRequest(bool portrait) {
    if (!m_vm) return 0;
    const auto request = pendingPatientTabRequest();
    pendingPatientTabRequest().reset();
    int deciding = request.value_or(m_vm->activeTab);
    if (request && *request != m_vm->activeTab) {
        const OwnerGuard alive(this, m_alive);
        // Queued, so the jump runs from the event loop after this call has returned its index. By
        // then the page may be gone or the view model replaced or disposed, which is why
        // everything is checked again inside.
        QMetaObject::invokeMethod(this, [this, alive] {
            if (alive && m_vm && !m_vm->isDisposed()) m_vm->jumpToTab();
        }, Qt::QueuedConnection);
    }
    if (deciding < 0 || deciding >= int(visiblePatientTabs(portrait).size())) deciding = 0;
    return deciding;
}

void PatientDetailPage::setActiveTab(int index) {
    if (m_vm) m_vm->setActiveTab(index);
}

void PatientDetailPage::jumpToTab() {
    if (m_vm) m_vm->jumpToTab();
}

// Only ends the view model's work; the object stays in m_vm until the next open() or the
// destructor. Code that can run later, such as refresh(), therefore tests isDisposed() and not
// just the pointer.
void PatientDetailPage::dispose() {
    if (m_vm) m_vm->dispose();
}

// ---- Prescriptions

QVariantList PatientDetailPage::prescriptionRows(const QString& sortKey, bool ascending) const {
    QVariantList out;
    if (!m_vm) return out;
    const auto& s = m_vm->state();
    for (const PatientPrescriptionRow& r :
         patientPrescriptionRows({s.prescriptions(), s.invoices(), m_vm->gkvEnabled}, sortKey, ascending)) {
        QVariantList pills;
        for (const PrescriptionPill& p : r.pills)
            pills << QVariantMap{{u"label"_qs, p.label}, {u"color"_qs, colorText(p.color)}, {u"tooltip"_qs, p.tooltip}};
        out << QVariantMap{{u"index"_qs, int(r.index)},   {u"date"_qs, r.date},     {u"type"_qs, r.type},
                           {u"treatments"_qs, r.treatments}, {u"doctor"_qs, r.doctor}, {u"appointments"_qs, r.appointments},
                           {u"pills"_qs, pills}};
    }
    return out;
}

// ---- Media

QVariantMap PatientDetailPage::media() const {
    if (!m_vm) return {};
    return {{u"hasPatient"_qs, m_vm->state().stored()},
            {u"loading"_qs, m_vm->isLoadingImages},
            {u"uploading"_qs, m_vm->isUploadingMedia},
            {u"count"_qs, int(m_vm->patientImages.size())}};
}

// "index" is the position in the unfiltered patientImages: if the filter lets positions 1 and 4
// through, the two rows carry 1 and 4. It is valid only until that list changes, so the view
// should not hold on to it across a changed().
QVariantList PatientDetailPage::mediaRows(const QStringList& types, const QString& query) const {
    QVariantList out;
    if (!m_vm) return out;
    const std::vector<PatientImage>& all = m_vm->patientImages;
    const QSet<QString> selected(types.begin(), types.end());
    for (const int i : filteredMediaPositions(all, selected, query)) {
        const PatientImage& m = all[std::size_t(i)];
        out << QVariantMap{{u"index"_qs, i},
                           {u"url"_qs, trimmed(m.imageUrl)},
                           {u"title"_qs, trimmed(m.title)},
                           {u"listTitle"_qs, mediaListTitle(m)},
                           {u"type"_qs, mediaTypeOf(m)},
                           {u"isVideo"_qs, m.isVideo()},
                           {u"isDocument"_qs, m.isDocument()},
                           {u"date"_qs, DateTimeFormatting::formattedDate(m.createdAt.toQDateTime().toLocalTime())}};
    }
    return out;
}

}  // namespace halvex
