/*
 * Backs the `HalvexTest` QML module: thin objects through which QML tests set up application state
 * and read back what happened. Some replace process-wide hooks such as the clock, the router's
 * session source, URL handlers or camera presence, and several undo that in their destructors, so
 * how long a test object lives matters. Others take a page or view model from QML, cast it to the
 * type they know and hand it to the sample builders, or return a newly built sample view model.
 * registerQmlTestTypes() makes the types creatable and has to run before QML that imports the
 * module is loaded.
 */
#include "qml_test_types.h"
#include "test_scanner_host.h"

#include "calendar_samples.h"

#include "appointment_samples.h"

#include "shell_fixture.h"
#include "ui/shared/help/one_time_hints.h"

#include "data/di/service_registry.h"
#include "data/services/force_update/force_update_service.h"
#include "data/services/import_mode/import_mode_service.h"
#include "data/services/sync_progress/sync_progress_service.h"
#include "fake_shell_services.h"
#include "patient_samples.h"
#include "prescription_samples.h"
#include "patient_detail_samples.h"
#include "complaint_samples.h"
#include "appointment_detail_samples.h"
#include "ui/office/screens/patients/detail/complaints/complaints_view_model.h"
#include "ui/office/screens/patients/detail/complaints/create_complaint_view_model.h"
#include "ui/office/screens/patients/detail/shared/complaints_body_map_model.h"
#include "ui/office/screens/patients/detail/patientselection/patient_selection_view_model.h"
#include "ui/office/screens/patients/patients_view_model.h"
#include "waitlist_samples.h"
#include "invoice_samples.h"
#include "invoice_editor_samples.h"
#include "anamnesis_samples.h"
#include "bank_receipt_samples.h"
#include "invoice_detail_samples.h"
#ifdef HALVEX_BANK_API_DUMMY
#include "bank_api_debug/bank_api_debug_samples.h"
#endif
#include "communication_samples.h"
#include "leistungen_samples.h"
#include "mail_detail_samples.h"
#include "office_catalog_samples.h"
#include "office_samples.h"
#include "onboarding_fixture.h"
#include "planner_samples.h"
#include "questionnaire_samples.h"
#include "report_samples.h"
#include "statistics_samples.h"
#include "therapist_detail_samples.h"
#include "therapists_samples.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/view_model/unsaved_changes_guard.h"
#include "ui/shared/views/capture/capture_devices.h"
#include "wizard_samples.h"

#include <QtQml/qqml.h>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace halvex::qmltest {

// Stores the time as epoch milliseconds and installs a source that reads that number each time the
// clock is asked. Time therefore stands still until the next setNow() or advanceMs().
void TestClock::setNow(const QDateTime& now) {
    *m_nowMs = now.toMSecsSinceEpoch();
    // The source captures a copy of the shared pointer, not `this`, so the number it reads stays
    // alive for as long as the source does, even apart from this object.
    auto ms = m_nowMs;
    Clock::setSource([ms] { return Timestamp::fromMillis(*ms, false); });
}

// Moves the number the installed source reads; a negative step goes back. It installs no source
// itself, so before the first setNow(), or after reset(), the application clock does not follow
// it. Example: setNow() at 10:00:00 and advanceMs(1500) give 10:00:01.5.
void TestClock::advanceMs(int ms) { *m_nowMs += ms; }

UrlCatcher::UrlCatcher(QObject* parent) : QObject(parent) {
    // Qt calls the handler by its name, so "catchUrl" has to match the slot's name exactly; a
    // rename would still compile. There is one handler per scheme in the process, and a later
    // registration replaces the earlier one.
    for (const auto* scheme : {"mailto", "tel", "https"}) QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "catchUrl");
}

UrlCatcher::~UrlCatcher() {
    // The schemes have to be the same as in the constructor. Unsetting goes by scheme and not by
    // object, so it also ends the catching of another UrlCatcher that lives at the same time.
    for (const auto* scheme : {"mailto", "tel", "https"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

QString UrlCatcher::clipboardText() const { return QGuiApplication::clipboard()->text(); }

// Keeps the links in the order they were opened, repeated ones included, until clear() is called.
void UrlCatcher::catchUrl(const QUrl& url) {
    m_urls << url.toString();
    Q_EMIT urlsChanged();
}

namespace {

// One session for the process, shared by every TestSession and by the source lambdas below. An
// empty optional means signed out.
std::optional<Session>& testSession() {
    static std::optional<Session> session;
    return session;
}

using tools::FakeForceUpdate;
using tools::FakeImportMode;

// Gives the setters below the concrete fake behind an interface, so that they can write its fields
// directly. The two type arguments have to belong together.
template <typename Interface, typename Fake>
Fake& fake() {
    return tools::registeredFake<Interface, Fake>();
}

}  // namespace

// Takes the session source away again but leaves the stored session as it is; the next signIn() or
// signOut() overwrites it before installing a source.
TestSession::~TestSession() { AppRouter::setDefaultSessionSource({}); }

// Replaces the whole session, so nothing of an earlier sign-in remains. The installed lambda
// returns a copy of the session as it stands at the time of the call, so a router that asks later
// sees later changes.
void TestSession::signIn(bool withOffice) {
    Session s;
    s.accessToken = u"token"_qs;
    s.user = Json{{"id", "u1"}, {"app_metadata", Json::object()}};
    // The practice is told by `office_id` inside `app_metadata`. Without it the user is signed in
    // but belongs to no practice; `app_metadata` is then an empty object rather than absent.
    if (withOffice) s.user["app_metadata"]["office_id"] = 1;
    testSession() = s;
    AppRouter::setDefaultSessionSource([] { return testSession(); });
}

// Installs the source here too, so that a test which never signed in gets a definite "no session"
// from the test and not whatever the router would use otherwise.
void TestSession::signOut() {
    testSession().reset();
    AppRouter::setDefaultSessionSource([] { return testSession(); });
}

// Writes the fields before announcing the change, so that a listener that reads the service in
// response finds the new values. An empty message becomes "no message", which QML can ask for by
// leaving the argument out.
void TestServices::setUpdateRequired(bool required, const QString& message) {
    auto& f = fake<ForceUpdateService, FakeForceUpdate>();
    f.required = required;
    f.message_ = message.isEmpty() ? std::nullopt : std::optional<QString>(message);
    f.changes_.add(required);
}

void TestServices::setImportRunning(bool running) {
    auto& f = fake<ImportModeService, FakeImportMode>();
    // While an import runs, the start is fixed at epoch 0 instead of the current time, so the
    // state does not depend on the clock. No start means no import is running.
    f.since = running ? std::optional<Timestamp>(Timestamp::fromMillis(0, true)) : std::nullopt;
    f.changes_.add(running);
}

namespace {
// Only "therapist" and "receptionist" are matched; any other text, a misspelt role included, gives
// the admin role.
UserRole shellRole(const QString& role) {
    return role == u"therapist" ? UserRole::therapist : role == u"receptionist" ? UserRole::receptionist : UserRole::admin;
}
}  // namespace

// An empty role removes the fixture, and the four flags are then ignored. Otherwise the fixture is
// installed with all of them, so a flag left out in QML takes the header's default and not its
// earlier value.
void TestServices::setShellFixture(const QString& role, bool pinSetup, bool openWork, bool offline, bool signedOut) {
    if (role.isEmpty()) {
        tools::removeShellFixture();
        return;
    }
    tools::installShellFixture(
        {.role = shellRole(role), .pinSetup = pinSetup, .openWork = openWork, .offline = offline, .signedOut = signedOut});
}

void TestServices::shellSignIn(const QString& role) {
    // Reaches only the most recent fixture sources; when there are none the call does nothing.
    if (auto* sources = tools::FixtureShellSources::latest()) sources->signIn(shellRole(role));
}

// The count is static to the fixture sources, not tied to one shell or to this object. Compare it
// with a value read earlier rather than assuming it starts at zero.
int TestServices::shellLockCount() const { return tools::FixtureShellSources::locks(); }

void TestServices::setSyncActive(bool active) {
    ServiceRegistry& r = ServiceRegistry::instance();
    // Registers the service on first use only. Later calls work on the registered instance, so
    // listeners already attached to it keep receiving its progress.
    if (!r.isRegistered<SyncProgressService>()) r.registerSingleton(std::make_unique<SyncProgressService>());
    auto& p = r.get<SyncProgressService>();
    if (active)
        p.start(u"Patienten werden geladen"_qs, 37);
    else
        p.finish();
}

void TestServices::setHintsLocked(bool locked) {
    // The initializer runs once per process, on the first call, and makes this stream the lock
    // source of the hints. Later calls only add states to it. The source is installed before the
    // first state is added.
    static const Stream<bool> states = [] {
        Stream<bool> s = Stream<bool>::replaying();
        OneTimeHints::instance().setLockedSource(s);
        return s;
    }();
    states.add(locked);
}

void TestServices::setUnsavedChanges(bool keepEditing) {
    // The guard answers whether the changes may be discarded, the opposite of the parameter:
    // keepEditing true gives false, so the user stays on the page. It answers at once, without a
    // dialog.
    UnsavedChangesGuard::setCurrentDiscardGuard(
        std::make_shared<const DiscardGuard>([keepEditing]() -> QCoro::Task<bool> { co_return !keepEditing; }));
}

// The item only serves to find the window. The events go to the window, which delivers them to the
// item that has the focus, so a test has to focus its target first. A null item, or one that is in
// no window, sends nothing.
void TestKeys::press(QObject* item, int key, bool autoRepeat) {
    auto* quickItem = qobject_cast<QQuickItem*>(item);
    QQuickWindow* window = quickItem ? quickItem->window() : nullptr;
    if (!window) return;
    // The events can live on the stack because sendEvent() delivers them before it returns and
    // does not take ownership; postEvent() would need them on the heap. Press and release carry
    // the same auto-repeat flag.
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(window, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(window, &up);
}

TestEventStore::TestEventStore(QObject* parent) : QObject(parent) {
    // The count rises before the signal is emitted, so a handler of storeNotified already reads
    // the new number. It counts notifications, not events: adding several events at once need not
    // raise it by as many.
    m_store = mainEventStore().addListener(this, [this] {
        ++m_storeNotifications;
        Q_EMIT storeNotified();
    });
}

// Adds one half-hour appointment in local time: hour 9 gives 9:00 to 9:30. The hour has to be 0 to
// 23, since QTime is invalid outside that range.
void TestEventStore::addEvent(const QDate& day, int hour, const QString& title, int therapistId) {
    AppointmentWithDetails d;
    // The therapist's id stands in two places, in the appointment and in the joined therapist
    // record; both get the same value so that the payload is consistent.
    d.appointment.therapistId = therapistId;
    d.therapist.id = therapistId;
    const Timestamp start = Timestamp::localFromParts(day, QTime(hour, 0));
    const Timestamp end = Timestamp::localFromParts(day, QTime(hour, 30));
    d.appointment.start = start, d.appointment.end = end;
    mainEventStore().addAll({{.day = start, .start = start, .end = end, .title = title, .description = {}, .payload = d}});
}

// As in the other methods here that take a page, the cast yields null for a null object or another
// page type, and the call then does nothing. A test that passes the wrong object sees an unfilled
// page, not an error.
void TestPrescriptions::fill(QObject* page, const QString& kind) {
    if (auto* p = qobject_cast<PrescriptionDetailPage*>(page)) samples::fillPrescriptionPage(*p, kind);
}

void TestAppointmentDetail::fill(QObject* page, const QString& kind, qint64 appointmentId) {
    // An id of 0, the default in QML, or below means "none given" and is passed on as an empty
    // optional, because QML has no optional type.
    if (auto* p = qobject_cast<AppointmentDetailPage*>(page))
        samples::fillAppointmentDetailPage(*p, kind, appointmentId > 0 ? std::optional(appointmentId) : std::nullopt);
}

QVariantMap TestAppointmentDetail::target(const QString& kind, qint64 appointmentId) {
    const auto a = samples::sampleDetailAppointment(kind, appointmentId > 0 ? std::optional(appointmentId) : std::nullopt);
    // An appointment without an id puts an invalid QVariant into the map, which QML reads as
    // undefined; the key itself is always there.
    return {{u"id"_qs, a.appointment.id ? QVariant(*a.appointment.id) : QVariant()}, {u"appointment"_qs, QVariant::fromValue(a)}};
}

void TestPlanner::open(QObject* page, const QString& kind) {
    if (auto* p = qobject_cast<AddAppointmentFinderPage*>(page)) samples::openSamplePlanner(*p, kind);
}

void TestPatientDetail::fill(QObject* page, const QString& kind) {
    if (auto* p = qobject_cast<PatientDetailPage*>(page)) samples::fillPatientDetailPage(*p, kind);
}

void TestPatientDetail::fillViewer(QObject* page, const QString& kind) {
    if (auto* p = qobject_cast<PatientImageViewerPage*>(page)) samples::fillPatientImageViewerPage(*p, kind);
}

void TestPatientDetail::setViewerMedia(QObject* page, int count) {
    auto* p = qobject_cast<PatientImageViewerPage*>(page);
    // A page whose view model has not been created yet is left alone.
    if (!p || !p->viewModel()) return;
    auto media = samples::sampleMedia(QDate(2026, 3, 13));
    // Clamps the count to the samples there are before the cast to an unsigned size; a negative
    // count would otherwise turn into a huge one. With four samples, 9 gives 4 and -1 gives 0.
    media.resize(std::size_t(std::max(0, std::min(count, int(media.size())))));
    p->viewModel()->onImagesUpdated(media);
}

void TestPatientDetail::setProposals(QObject* page, bool present) {
    if (auto* p = qobject_cast<PatientDetailPage*>(page)) samples::setSampleProposals(*p, present);
}

void TestReport::open(QObject* page, const QString& kind) {
    if (auto* p = qobject_cast<ReportPage*>(page)) samples::openSampleReport(*p, kind);
}

int TestReport::saves() const { return samples::sampleReportSaves(); }

// The parent is handed on to the sample builder here and in the other create methods. It matters
// because the QML engine takes ownership of an object without a parent that an invokable returns,
// and may then collect it while a test still uses it.
QObject* TestLeistungen::create(const QString& kind, QObject* parent) {
    return samples::sampleLeistungenViewModel(kind, parent);
}

QObject* TestLeistungen::treatmentEditor(const QString& kind, QObject* parent) {
    return samples::sampleTreatmentEditorViewModel(kind, parent);
}

QObject* TestLeistungen::blockEditor(const QString& kind, QObject* parent) {
    return samples::sampleServiceBlockEditorViewModel(kind, parent);
}

QObject* TestLeistungen::catalog(QObject* parent) { return samples::sampleCatalogModel(parent); }

QObject* TestStatistics::create(const QString& kind, QObject* parent) {
    return samples::sampleStatisticsViewModel(kind, parent);
}

void TestStatistics::movePractice(QObject* viewModel, const QString& zip) { samples::moveSamplePractice(viewModel, zip); }

QObject* TestTherapists::create(const QString& kind, QObject* parent) {
    return samples::sampleTherapistsViewModel(kind, parent);
}

QObject* TestOfficeCatalog::rooms(const QString& kind, QObject* parent) { return samples::sampleRoomsViewModel(kind, parent); }
QObject* TestOfficeCatalog::editor(const QString& kind, const QString& variant, QObject* parent) {
    return samples::samplePracticeDocumentEditorViewModel(kind, variant, parent);
}
QObject* TestQuestionnaire::documents(const QString& variant, QObject* parent) {
    return samples::samplePatientDocumentsViewModel(variant, parent);
}
QObject* TestQuestionnaire::overview(const QString& variant, QObject* parent) {
    return samples::samplePatientFormOverviewViewModel(variant, parent);
}
QObject* TestQuestionnaire::masterData(const QString& variant, QObject* parent) {
    return samples::samplePatientQuestionnaireViewModel(variant, parent);
}
QObject* TestQuestionnaire::anamnese(const QString& variant, QObject* parent) {
    return samples::samplePatientAnamneseViewModel(variant, parent);
}
QObject* TestOfficeCatalog::insurers(const QString& kind, QObject* parent) {
    return samples::sampleAccidentInsurersViewModel(kind, parent);
}

QObject* TestCommunication::create(const QString& kind, QObject* parent) {
    return samples::sampleCommunicationViewModel(kind, parent);
}
int TestCommunication::calls(QObject* viewModel, const QString& what) { return samples::sampleCommunicationCalls(viewModel, what); }
void TestCommunication::answers(QObject* viewModel, bool succeed, const QString& footer) {
    samples::setSampleCommunicationAnswers(viewModel, succeed, footer);
}
// Page names are matched exactly; an unknown one returns null to QML, so a typing error shows up
// on the first access to the result.
QObject* TestMailDetails::create(const QString& page, const QString& kind, QObject* parent) {
    if (page == u"sent") return samples::sampleSentEmailDetail(kind, parent);
    if (page == u"pending") return samples::samplePendingMail(kind, parent);
    if (page == u"letter") return samples::sampleLetterDetail(kind, parent);
    if (page == u"template") return samples::sampleTemplateEditor(kind, parent);
    if (page == u"unsubscribe") return samples::sampleUnsubscribeImport(kind, parent);
    return nullptr;
}
void TestMailDetails::answer(QObject* viewModel, const QString& json) { samples::setSamplePendingAnswer(viewModel, json); }
QString TestMailDetails::lastRequest(QObject* viewModel) { return samples::sampleLastRequest(viewModel); }
int TestMailDetails::discards(QObject* viewModel) { return samples::sampleDiscards(viewModel); }
int TestMailDetails::prints(QObject* viewModel) { return samples::samplePrints(viewModel); }
QObject* TestOffice::create(const QString& kind, QObject* parent) { return samples::sampleOfficeViewModel(kind, parent); }
QObject* TestOffice::detail(const QString& kind, QObject* parent) {
    return samples::sampleOfficeDetailViewModel(kind, parent);
}
void TestOffice::setAccess(QObject* viewModel, const QString& role) { samples::setSampleOfficeAccess(viewModel, role); }
void TestOffice::setRoomManagement(QObject* viewModel, bool enabled) {
    samples::setSampleOfficeRoomManagement(viewModel, enabled);
}

void TestTherapistDetail::open(QObject* page, const QString& kind) {
    if (auto* p = qobject_cast<TherapistDetailPage*>(page)) samples::openTherapistDetailSample(*p, kind);
}

void TestTherapistDetail::storeAbsence(QObject* page, qint64 id, const QDate& from, const QDate& to,
                                       const QString& reason, bool deleted) {
    if (auto* p = qobject_cast<TherapistDetailPage*>(page)) samples::storeSampleAbsence(*p, id, from, to, reason, deleted);
}

// Takes no page: the script applies to the samples as a whole, not to one opened page.
void TestTherapistDetail::scriptAvatarGenerator(bool answers) { samples::scriptSampleAvatarGenerator(answers); }

QObject* TestInvoices::create(const QString& kind, QObject* parent) { return samples::sampleInvoiceViewModel(kind, parent); }

QObject* TestInvoiceEditor::create(const QString& kind, QObject* parent) {
    return samples::sampleInvoiceEditorViewModel(kind, parent);
}

QObject* TestInvoices::createScreen(const QString& kind, QObject* parent) {
    return samples::sampleInvoiceScreenViewModel(kind, parent);
}

QVariant TestInvoices::office(const QString& kind, qint64 counter) { return samples::sampleInvoiceOffice(kind, counter); }

QObject* TestWaitlist::create(const QString& page, const QString& kind, QObject* parent) {
    if (page == u"waitlist") return samples::sampleWaitlistViewModel(kind, parent);
    if (page == u"entry") return samples::sampleWaitlistEntryViewModel(kind, parent);
    if (page == u"requests") return samples::sampleRequestsViewModel(kind, parent);
    return nullptr;
}

void TestPatients::fill(QObject* viewModel, const QString& kind) {
    auto therapists = samples::sampleTherapists();
    // Reduces the list before either kind of view model gets it, so "single" works for both the
    // picker and the patient list.
    if (kind == u"single") therapists.resize(1);
    // The target may be either of two unrelated view models. The picker is tried first and gets
    // therapists and patients only; for it, "pending" gives the same result as "filled".
    if (auto* picker = qobject_cast<PatientSelectionViewModel*>(viewModel)) {
        picker->setTherapists(therapists);
        picker->setPatients(kind == u"empty" ? std::vector<PatientWithDetails>{}
                                             : samples::samplePatients(Clock::now().toLocal().date()));
        return;
    }
    auto* vm = qobject_cast<PatientsViewModel*>(viewModel);
    if (!vm) return;
    vm->setTherapists(therapists);
    // The sample patients are built around the application clock's local date. A test that fixes
    // the time with TestClock has to do so before this call, or the patients refer to the real
    // day.
    vm->setPatients(kind == u"empty" ? std::vector<PatientWithDetails>{} : samples::samplePatients(Clock::now().toLocal().date()));
    if (kind == u"pending") vm->setPendingProposalIds(samples::samplePendingIds());
}

// The header names this type only as a forward declaration inside the shared pointer, so it does
// not have to include the samples' own header.
struct PendingOfficeHolder {
    samples::PendingOffice office;
};

TestPatientWizard::~TestPatientWizard() = default;

QObject* TestPatientWizard::create(const QString& kind, QObject* parent) {
    // Each wizard gets an office of its own, kept until this object is destroyed. Holding it by
    // pointer keeps its address when the vector grows, so adding a wizard does not move the
    // offices of earlier ones.
    m_offices.push_back(std::make_shared<PendingOfficeHolder>());
    PatientWizardViewModel* vm = samples::sampleWizard(kind, m_offices.back()->office, parent);
    // Every state change of a wizard announces the count, whether it has changed or not; a binding
    // simply reads the sum again.
    connect(vm, &PatientWizardViewModel::stateChanged, this, &TestPatientWizard::finishCallsChanged);
    return vm;
}

void TestPatientWizard::walkToLastStep(QObject* viewModel) {
    if (auto* vm = qobject_cast<PatientWizardViewModel*>(viewModel)) samples::walkToLastStep(*vm);
}

// Adds up the calls of all wizards made by this object, also those already destroyed: one with 1
// call and another with 2 give 3.
int TestPatientWizard::finishCalls() const {
    int n = 0;
    for (const auto& o : m_offices) n += o->office.calls;
    return n;
}

void TestComplaints::fill(QObject* target, const QString& kind) {
    // The type of the target decides what is filled. The body map's list is prepared here, the
    // complaints page passes the kind on, and the create form has a single sample and ignores the
    // kind.
    if (auto* map = qobject_cast<ComplaintsBodyMapModel*>(target)) {
        auto list = samples::sampleComplaints();
        // Marks all sample complaints as completed, so the map is tested with no open one among
        // them.
        if (kind == u"completed")
            for (auto& c : list) c.isCompleted = true;
        if (kind == u"empty") list.clear();
        map->setPatientId(12);
        map->setComplaints(std::move(list));
    } else if (auto* page = qobject_cast<ComplaintsPage*>(target)) {
        samples::fillComplaintsPage(*page, kind);
    } else if (auto* form = qobject_cast<CreateComplaintPage*>(target)) {
        samples::fillCreateComplaintPage(*form);
    }
}

// An empty optional withdraws the test's statement, which is different from false, "no camera".
// The override is process-wide, so without this it would carry over into tests that run later.
TestCamera::~TestCamera() { CaptureDevices::setCameraPresent(std::nullopt); }
void TestCamera::setPresent(bool present) { CaptureDevices::setCameraPresent(present); }
void TestCamera::reset() { CaptureDevices::setCameraPresent(std::nullopt); }

// A new test type needs an entry here, or a helper called from here, to be created from QML, and a
// constructor that works without arguments. TestStartup has no entry because the test setup
// creates it and sets it as the context property `startup`.
void registerQmlTestTypes() {
    qmlRegisterType<TestSession>("HalvexTest", 1, 0, "TestSession");
    qmlRegisterType<TestCommunication>("HalvexTest", 1, 0, "TestCommunication");
    qmlRegisterType<TestMailDetails>("HalvexTest", 1, 0, "TestMailDetails");
    qmlRegisterType<TestServices>("HalvexTest", 1, 0, "TestServices");
    qmlRegisterType<TestKeys>("HalvexTest", 1, 0, "TestKeys");
    qmlRegisterType<UrlCatcher>("HalvexTest", 1, 0, "UrlCatcher");
    qmlRegisterType<SampleViewModel>("HalvexTest", 1, 0, "SampleViewModel");
    qmlRegisterType<TestClock>("HalvexTest", 1, 0, "TestClock");
    qmlRegisterType<TestEventStore>("HalvexTest", 1, 0, "TestEventStore");
    qmlRegisterType<TestHaptics>("HalvexTest", 1, 0, "TestHaptics");
    qmlRegisterType<TestReport>("HalvexTest", 1, 0, "TestReport");
    qmlRegisterType<TestScannerHost>("HalvexTest", 1, 0, "TestScannerHost");
    qmlRegisterType<TestCamera>("HalvexTest", 1, 0, "TestCamera");
    tools::registerAppointmentSamples();
    tools::registerCalendarSamples();
    samples::registerBankReceiptSamples();
    samples::registerInvoiceDetailSamples();
    samples::registerAnamnesisSamples();
#ifdef HALVEX_BANK_API_DUMMY
    // Exists only in builds that define HALVEX_BANK_API_DUMMY, like the include above; QML tests
    // that use these samples need the same condition.
    samples::registerBankApiDebugSamples();
#endif
    qmlRegisterType<TestPatients>("HalvexTest", 1, 0, "TestPatients");
    qmlRegisterType<TestPatientWizard>("HalvexTest", 1, 0, "TestPatientWizard");
    qmlRegisterType<TestPrescriptions>("HalvexTest", 1, 0, "TestPrescriptions");
    qmlRegisterType<TestPatientDetail>("HalvexTest", 1, 0, "TestPatientDetail");
    qmlRegisterType<TestAppointmentDetail>("HalvexTest", 1, 0, "TestAppointmentDetail");
    qmlRegisterType<TestComplaints>("HalvexTest", 1, 0, "TestComplaints");
    qmlRegisterType<TestWaitlist>("HalvexTest", 1, 0, "TestWaitlist");
    qmlRegisterType<TestLeistungen>("HalvexTest", 1, 0, "TestLeistungen");
    qmlRegisterType<TestTherapists>("HalvexTest", 1, 0, "TestTherapists");
    qmlRegisterType<TestStatistics>("HalvexTest", 1, 0, "TestStatistics");
    qmlRegisterType<TestOffice>("HalvexTest", 1, 0, "TestOffice");
    qmlRegisterType<TestOfficeCatalog>("HalvexTest", 1, 0, "TestOfficeCatalog");
    qmlRegisterType<TestQuestionnaire>("HalvexTest", 1, 0, "TestQuestionnaire");
    qmlRegisterType<TestTherapistDetail>("HalvexTest", 1, 0, "TestTherapistDetail");
    qmlRegisterType<TestPlanner>("HalvexTest", 1, 0, "TestPlanner");
    qmlRegisterType<TestInvoices>("HalvexTest", 1, 0, "TestInvoices");
    qmlRegisterType<TestInvoiceEditor>("HalvexTest", 1, 0, "TestInvoiceEditor");
    // The QML name differs from the C++ class here: tests create it as TestOnboarding.
    qmlRegisterType<tools::OnboardingFixture>("HalvexTest", 1, 0, "TestOnboarding");
}

}  // namespace halvex::qmltest
