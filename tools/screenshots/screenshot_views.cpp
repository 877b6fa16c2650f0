/*
 * Collects all screenshot views into one list and holds the setups for the root window,
 * onboarding, patient list, timeline and wizard. A view names a QML page and a setup that gets the
 * page's root item, and fills its models or sets its properties before the picture is taken.
 * findItem and settle are the tools the other view sources share. Views run one after another in
 * one process, so setups that touch the clock, the session or registered services must write the
 * complete state they need or put it back.
 */
#include "screenshot_views.h"

#include "test_support/test_util.h"

#include "data/services/sync_progress/sync_progress_service.h"
#include "calendar_dialog_screenshots.h"
#include "therapist_dialog_screenshots.h"
#include "form_screenshots.h"
#include "lock_screenshots.h"
#include "signin_screenshots.h"
#include "layout_screenshots.h"
#include "shell_screenshots.h"
#include "help_screenshots.h"
#include "pdf_screenshots.h"
#include "tile_screenshots.h"
#include "patient_screenshots.h"
#include "calendar_screenshots.h"
#include "calendar_screen_screenshots.h"
#include "prescription_screenshots.h"
#include "calendar_slot_screenshots.h"
#include "complaint_screenshots.h"
#include "anamnesis_screenshots.h"
#include "patient_detail_screenshots.h"
#include "appointment_detail_screenshots.h"
#include "gkv_billing_screenshots.h"
#include "invoice_screenshots.h"
#include "invoice_editor_screenshots.h"
#include "bank_receipt_screenshots.h"
#include "invoice_detail_screenshots.h"
#ifdef HALVEX_BANK_API_DUMMY
#include "bank_api_debug_screenshots.h"
#endif
#include "leistungen_screenshots.h"
#include "statistics_screenshots.h"
#include "onboarding_import_screenshots.h"
#include "therapists_screenshots.h"
#include "office_catalog_screenshots.h"
#include "communication_screenshots.h"
#include "mail_detail_screenshots.h"
#include "office_screenshots.h"
#include "therapist_detail_screenshots.h"
#include "working_time_screenshots.h"
#include "waitlist_screenshots.h"
#include "planner_screenshots.h"
#include "questionnaire_screenshots.h"
#include "capture_screenshots.h"

#include "core/clock.h"
#include "data/services/toast/toast_service.h"
#include "data/utils/gkv_prescription_deadlines.h"
#include "fake_shell_services.h"
#include "patient_samples.h"
#include "ui/office/screens/patients/detail/patientselection/direct_slot_appointment.h"
#include "ui/office/screens/patients/detail/patientselection/patient_selection_view_model.h"
#include "ui/office/screens/patients/patients_view_model.h"
#include "ui/shared/navigation/app_router.h"
#include "wizard_samples.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace halvex::screenshots {

// Depth-first search for a visible item with this object name. A hidden item of that name doesn't
// end the search: its children and the remaining siblings are still looked at, so of two equally
// named items the one on screen is found. Returns null when there is none.
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name && item->isVisible()) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

// Runs the event loop for about `ms` milliseconds, so that bindings, timers and animations move on
// while the setup waits. Because events run here, objects may be changed or deleted during the
// call; look items up again if they might be gone.
void settle(int ms) {
    QElapsedTimer t;
    t.start();
    test::processEventsUntil([&] {
        // Plain event processing leaves deleteLater() requests alone until control returns to an
        // outer event loop. They are sent by hand here, otherwise replaced items would linger in
        // the tree and could be found by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return t.elapsed() >= ms;
    });
}

namespace {

// The style sheet shows two live toasts of the real service in its overlay.
void styleSheetSetup(QQuickItem* root) {
    // The toasts live in a shared service, not in the page. render clears the overlay before each
    // view, so these two don't show up in the next picture.
    auto& toast = ToastService::shared();
    toast.logError(root, u"Die Rechnung RE-2025-0147 konnte nicht gespeichert werden."_qs);
    toast.logInfoWithAction(root, u"Termin von Lena Wagner auf Do., 13.03. 09:30 verschoben."_qs, u"Rückgängig"_qs,
                            [] {});
}

// The one session of the process, empty when signed out. It is a function-local static because the
// source handed to AppRouter reads it long after setUpRoot has returned.
std::optional<Session>& session() {
    static std::optional<Session> s;
    return s;
}

// The root view's fixture: a session (with a practice unless signed out) and the overlays' services.
struct RootFixture {
    // The defaults give the plain shell: signed in, with no overlay. A view names just the field
    // that differs, as in {.syncing = true}.
    bool signedIn = true;
    bool updateRequired = false;
    bool importRunning = false;
    bool syncing = false;
};

// Puts the shared services into exactly the state the fixture asks for. Values are written when a
// flag is off as well as when it is on, since an earlier view may have left its overlay switched
// on.
void setUpRoot(QQuickItem* root, const RootFixture& f) {
    if (f.signedIn) {
        Session s;
        s.accessToken = u"token"_qs;
        // Signed in means both a token and a user; the practice comes from `office_id` inside the
        // user's app_metadata.
        s.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", 1}}}};
        session() = s;
    } else {
        // Needed although the session starts empty: an earlier view may have signed in.
        session().reset();
    }
    // The source looks the session up at each call and captures nothing, so setting it again for
    // the next view does no harm and a changed session is seen at once.
    AppRouter::setDefaultSessionSource([] { return session(); });
    auto& update = tools::registeredFake<ForceUpdateService, tools::FakeForceUpdate>();
    update.required = f.updateRequired;
    update.message_ = std::nullopt;
    auto& import = tools::registeredFake<ImportModeService, tools::FakeImportMode>();
    import.since = f.importRunning ? std::optional<Timestamp>(Timestamp::fromMillis(0, true)) : std::nullopt;
    ServiceRegistry& registry = ServiceRegistry::instance();
    // The registry outlives the page, and several root views in two sizes each run through here,
    // so the service is registered the first time and reused later.
    if (!registry.isRegistered<SyncProgressService>())
        registry.registerSingleton(std::make_unique<SyncProgressService>());
    auto& sync = registry.get<SyncProgressService>();
    // Ends a sync that an earlier view left running; without this the overlay would also lie over
    // views with `syncing` off.
    sync.finish();
    if (f.syncing) {
        // Leaves the sync under way: tables first, then rows, with 1234 reported against a total
        // of 5678. Nothing here finishes it; the next setUpRoot does.
        sync.start(u"Tabellen werden geladen"_qs, 37);
        sync.switchToRowCounting(u"Termine und Rezepte werden geladen"_qs, 5678);
        sync.step(1234);
    }
    // Set last, so that whatever the page starts on `ready` finds the session and services in
    // place.
    root->setProperty("ready", true);
}

// The first-run screen over the shell: for a new practice welcome, privacy and setup; with privacyOnly
// the consent step alone, as a new device of a set-up practice shows it.
void setUpOnboarding(QQuickItem* root, bool privacyOnly = false) {
    // The default fixture: signed in and without other overlays that could cover the onboarding.
    setUpRoot(root, {});
    auto* app = root->property("app").value<QQuickItem*>();
    if (!app) return;
    for (QObject* overlay : app->findChildren<QObject*>()) {
        // Picks the overlay out of all descendants by two marks: it has a `showing` property, and
        // its class name starts with the QML type's name. Only the start is compared, because the
        // engine appends a suffix of its own to the names of types written in QML.
        if (!overlay->property("showing").isValid() || !overlay->metaObject()->className() ||
            !QByteArray(overlay->metaObject()->className()).startsWith("OnboardingOverlay"))
            continue;
        // Created in the engine of the page itself, as the object is going to be used in that
        // page's bindings.
        QQmlComponent model(qmlEngine(root));
        // The model is written inline with the properties, signal and functions listed here.
        // navigatorKey repeats the three flags in the order showWelcome, includePrivacy,
        // setupNeeded, so the consent step alone gives onboarding-false-true-false. Keep key and
        // flags in step when changing either.
        model.setData(
            (privacyOnly ? QByteArray("import QtQuick\nQtObject { property bool show: true; property bool showWelcome: false;"
                                      " property bool includePrivacy: true; property bool setupNeeded: false;"
                                      " property string navigatorKey: \"onboarding-false-true-false\";"
                                      " property bool savingPrivacy: false; signal privacyAccepted();"
                                      " function done() {} function acceptPrivacy() {} }")
                         : QByteArray("import QtQuick\nQtObject { property bool show: true; property bool showWelcome: true;"
                                      " property bool includePrivacy: true; property bool setupNeeded: true;"
                                      " property string navigatorKey: \"onboarding-true-true-true\";"
                                      " property bool savingPrivacy: false; signal privacyAccepted();"
                                      " function done() {} function acceptPrivacy() {} }")),
            QUrl());
        QObject* fake = model.create();
        // An object made by create() belongs to the caller. With the overlay as parent it survives
        // this function, unlike the local component, and is deleted together with the overlay.
        fake->setParent(overlay);
        overlay->setProperty("model", QVariant::fromValue(fake));
    }
}

// Two statutory prescriptions as the deadline rules see them on 5 January 2026: one that misses its
// deadlines, one whose deadlines are near.
void setUpPrescriptionDeadlines(QQuickItem* root) {
    // All appointments lie at 9:30 local time; only their days matter to the two samples.
    const auto at = [](int y, int m, int d) { return Timestamp::localFromParts(QDate(y, m, d), QTime(9, 30)); };
    // Handed to the rules as the current time instead of reading the clock, so the warnings stay
    // the same on whatever day the pictures are taken.
    const Timestamp now = at(2026, 1, 5);
    Prescription late;
    late.formType = u"discharge_management"_qs;
    late.issueDate = Timestamp::localMidnight(QDate(2025, 12, 1));
    late.numberOfAppointments = 6;
    late.frequencyPerWeekMin = 2;
    late.coPaymentStatus = u"exempt"_qs;
    // Six dates for six prescribed appointments, all before `now`. The first comes nine days after
    // the issue date, and between the third and fourth lies a gap of 15 days.
    const std::vector<Timestamp> lateDates = {at(2025, 12, 10), at(2025, 12, 11), at(2025, 12, 16),
                                              at(2025, 12, 31), at(2026, 1, 1),   at(2026, 1, 2)};
    root->setProperty("expiredWarnings",
                      deadlineWarningsForView(deadlineWarningsFor(late, lateDates, std::nullopt, true, now)));
    Prescription near;
    near.formType = u"statutory"_qs;
    near.issueDate = Timestamp::localMidnight(QDate(2025, 12, 5));
    near.numberOfAppointments = 10;
    near.frequencyPerWeekMin = 1;
    near.frequencyPerWeekMax = 2;
    // Four dates of ten prescribed, so the series is still open. The first comes 17 days after the
    // issue date, and the last is seven days before `now`.
    const std::vector<Timestamp> nearDates = {at(2025, 12, 22), at(2025, 12, 23), at(2025, 12, 24), at(2025, 12, 29)};
    root->setProperty("nearWarnings", deadlineWarningsForView(deadlineWarningsFor(near, nearDates, std::nullopt, true, now)));
}

// The patient list of the sample practice: filled, searched, with no match or without patients; in the
// window's shape or as a portrait column.
void setUpPatients(QQuickItem* root, const QString& kind, const QString& search, bool portrait) {
    // `kind` is "filled", "filtered" or "empty". An unknown kind behaves like "filled", since just
    // the other two are compared against.
    root->setProperty("portrait", portrait);
    auto* screen = root->property("screen").value<QObject*>();
    auto* vm = screen ? qobject_cast<PatientsViewModel*>(screen->property("viewModel").value<QObject*>()) : nullptr;
    if (!vm) return;
    auto therapists = samples::sampleTherapists();
    vm->setTherapists(therapists);
    // Without patients the therapists and pending proposals are still set, so the empty page
    // differs in its patient list alone. The samples are built around the current date of the
    // clock.
    vm->setPatients(kind == u"empty" ? std::vector<PatientWithDetails>{} : samples::samplePatients(Clock::now().toLocal().date()));
    vm->setPendingProposalIds(samples::samplePendingIds());
    if (kind == u"filtered") vm->toggleFilter();
    // Goes through the search field's controller, as typing would, and comes after the patients
    // are set so that the search has a list to work on.
    if (auto* controller = screen->property("searchController").value<QObject*>()) controller->setProperty("text", search);
}

// The patient picker for a calendar slot of the sample practice, full width or narrow.
void setUpPatientSelection(QQuickItem* root, bool narrow, bool filterOpen) {
    // The width is chosen before the data is filled in. If the page lacks its screen or view
    // model, this remains the only change.
    root->setProperty("narrow", narrow);
    auto* screen = root->property("screen").value<QObject*>();
    auto* vm = screen ? qobject_cast<PatientSelectionViewModel*>(screen->property("vm").value<QObject*>()) : nullptr;
    if (!vm) return;
    const QDate today = Clock::now().toLocal().date();
    // The slot is relative to today: on 11 March it would be 13 March at 10:00, for 30 minutes
    // with therapist 1. That keeps it in the future whenever the pictures are taken.
    vm->setArguments({.preSelectedDateTime = QDateTime(today.addDays(2), QTime(10, 0)), .preSelectedTherapistId = 1,
                      .preSelectedDurationMinutes = 30});
    vm->setTherapists(samples::sampleTherapists());
    vm->setPatients(samples::samplePatients(today));
    // A toggle, not a setter, so it is called once at most on the new page.
    if (filterOpen) vm->toggleFilter();
}

// Calls openDownload by name, because the view model is known here just as a QObject. If the page
// has no screen or view model, it stays as loaded.
void setUpDownloadStarted(QQuickItem* root) {
    auto* screen = root->property("screen").value<QObject*>();
    auto* vm = screen ? screen->property("viewModel").value<QObject*>() : nullptr;
    if (vm) QMetaObject::invokeMethod(vm, "openDownload", Q_ARG(QString, QString()));
}

// The timeline pages on Wednesday 11 March 2026 at 10:40; the clock goes back with the page.
void setUpTimeline(QQuickItem* root, const QString& mode) {
    // The clock is process-wide. It is pinned before the mode is set, so that what the mode brings
    // up reads the fixed time, and released when the root item is destroyed, so that later views
    // get the real one.
    Clock::setSource([] { return Timestamp::localFromParts(QDate(2026, 3, 11), QTime(10, 40)); });
    QObject::connect(root, &QObject::destroyed, [] { Clock::setSource({}); });
    root->setProperty("mode", mode);
}

// A wizard of the sample practice on one of its pages; `finishing` starts a finish that keeps running.
// `prepare` runs before the walk to the page, `adjust` on the page reached.
void setUpWizard(QQuickItem* root, const QString& kind, int pagesOn, bool finishing,
                 const std::function<void(PatientWizardViewModel&)>& prepare = {},
                 const std::function<void(PatientWizardViewModel&)>& adjust = {}) {
    // Static, because the wizard is handed this object by reference and a finish that keeps
    // running needs it after this function has returned.
    static samples::PendingOffice office;
    PatientWizardViewModel* vm = samples::sampleWizard(kind, office, root);
    // Only a "new" wizard is filled in and walked forward. For the other kinds `pagesOn` and
    // `prepare` have no effect, while `adjust` and `finishing` still apply.
    if (kind == u"new") {
        vm->firstName()->setText(u"Lea"_qs);
        vm->lastName()->setText(u"Brandt"_qs);
        vm->email()->setText(u"lea.brandt@example.de"_qs);
        vm->selectPrescriptionFormType(PrescriptionFormType::statutory);
        // Before the walk, so that changes made here, such as a second draft, are known to each
        // page passed on the way.
        if (prepare) prepare(*vm);
        // One next() per page: 0 stays on the first page, 2 reaches the prescription form. The
        // name, email and form type above are entered first, as the walk relies on the answers
        // being there.
        for (int i = 0; i < pagesOn; ++i) vm->next();
    }
    if (adjust) adjust(*vm);
    // The page gets the wizard once it stands on its final step, so it doesn't show the steps
    // walked through.
    root->setProperty("wizard", QVariant::fromValue<QObject*>(vm));
    // Started last, after the page has its wizard, so the page is there to show the running
    // finish.
    if (finishing) QMetaObject::invokeMethod(vm, "startFinish");
}

// The wizard moved on to a step with the earlier steps answered as a new team practice would.
void answered(QQuickItem* page, const QString& step) {
    // The answers are switched on before the step is chosen, so that the step opens with them
    // present.
    page->setProperty("answers", true);
    page->setProperty("step", step);
}

}  // namespace

// The list is built at the first call and kept, so the returned reference stays valid and repeated
// calls are cheap. Names serve as file names and as command line arguments: two views of one name
// would overwrite each other's picture. The position in the list decides which shard renders a
// view, so inserting a view moves the later ones to other shards.
const std::vector<ScreenshotView>& screenshotViews() {
    // The page addresses are static so that the lambda below can use them without a capture.
    static const QUrl rootPage(u"qrc:/screenshots/pages/RootViewPage.qml"_qs);
    static const QUrl onboardingPage(u"qrc:/screenshots/pages/OnboardingScreenPage.qml"_qs);
    static const QUrl timelinePage(u"qrc:/screenshots/pages/TimelinePage.qml"_qs);
    static const std::vector<ScreenshotView> views = [] {
        std::vector<ScreenshotView> all = {
            {u"style_sheet"_qs, QUrl(u"qrc:/screenshots/pages/StyleSheetPage.qml"_qs), styleSheetSetup},
            {u"email_preview_card"_qs, QUrl(u"qrc:/screenshots/pages/EmailPreviewCardPage.qml"_qs), nullptr},
            {u"root_shell"_qs, rootPage, [](QQuickItem* r) { setUpRoot(r, {}); }},
            {u"root_login"_qs, rootPage, [](QQuickItem* r) { setUpRoot(r, {.signedIn = false}); }},
            {u"root_update_overlay"_qs, rootPage, [](QQuickItem* r) { setUpRoot(r, {.updateRequired = true}); }},
            {u"root_import_overlay"_qs, rootPage, [](QQuickItem* r) { setUpRoot(r, {.importRunning = true}); }},
            {u"root_onboarding_overlay"_qs, rootPage, [](QQuickItem* r) { setUpOnboarding(r); }},
            {u"root_onboarding_privacy"_qs, rootPage, [](QQuickItem* r) { setUpOnboarding(r, true); }},
            {u"onboarding_welcome"_qs, onboardingPage, [](QQuickItem* r) { r->setProperty("step", u"welcome"_qs); }},
            {u"onboarding_privacy"_qs, onboardingPage, [](QQuickItem* r) { r->setProperty("step", u"privacy"_qs); }},
            {u"onboarding_privacy_only"_qs, onboardingPage, [](QQuickItem* r) { r->setProperty("privacyOnly", true); r->setProperty("step", u"privacy"_qs); }},
            {u"onboarding_start_mode"_qs, onboardingPage, [](QQuickItem* r) { r->setProperty("step", u"startMode"_qs); }},
            {u"onboarding_pin"_qs, onboardingPage, [](QQuickItem* r) { r->setProperty("step", u"pin"_qs); }},
            {u"onboarding_done"_qs, onboardingPage, [](QQuickItem* r) { r->setProperty("step", u"done"_qs); }},
            {u"onboarding_practice"_qs, onboardingPage, [](QQuickItem* r) { answered(r, u"practice"_qs); }},
            {u"onboarding_practice_refused"_qs, onboardingPage,
             [](QQuickItem* r) { r->setProperty("refused", true); answered(r, u"practice"_qs); }},
            {u"onboarding_salutation"_qs, onboardingPage, [](QQuickItem* r) { answered(r, u"salutation"_qs); }},
            {u"onboarding_billing"_qs, onboardingPage, [](QQuickItem* r) { answered(r, u"billing"_qs); }},
            {u"onboarding_duration"_qs, onboardingPage, [](QQuickItem* r) { answered(r, u"duration"_qs); }},
            {u"onboarding_slot_length"_qs, onboardingPage, [](QQuickItem* r) { answered(r, u"slotLength"_qs); }},
            {u"onboarding_team"_qs, onboardingPage, [](QQuickItem* r) { answered(r, u"team"_qs); }},
            {u"onboarding_therapists"_qs, onboardingPage, [](QQuickItem* r) { answered(r, u"therapists"_qs); }},
            {u"onboarding_working_hours"_qs, onboardingPage, [](QQuickItem* r) { answered(r, u"workingHours"_qs); }},
            {u"onboarding_working_hours_rotation"_qs, onboardingPage,
             [](QQuickItem* r) { r->setProperty("rotation", true); answered(r, u"workingHours"_qs); }},
            {u"onboarding_deadlines"_qs, onboardingPage, [](QQuickItem* r) { answered(r, u"deadlines"_qs); }},
            {u"onboarding_deadlines_refused"_qs, onboardingPage,
             [](QQuickItem* r) { r->setProperty("refused", true); answered(r, u"deadlines"_qs); }},
            {u"onboarding_pin_answered"_qs, onboardingPage, [](QQuickItem* r) { answered(r, u"pin"_qs); }},
            {u"onboarding_summary"_qs, onboardingPage, [](QQuickItem* r) { answered(r, u"done"_qs); }},
            {u"root_sync_overlay"_qs, rootPage, [](QQuickItem* r) { setUpRoot(r, {.syncing = true}); }},
            {u"update_app"_qs, QUrl(u"qrc:/screenshots/pages/UpdateAppPage.qml"_qs), {}},
            {u"update_app_download_started"_qs, QUrl(u"qrc:/screenshots/pages/UpdateAppPage.qml"_qs), setUpDownloadStarted},
            {u"import_screen"_qs, QUrl(u"qrc:/screenshots/pages/ImportScreenPage.qml"_qs), {}},
            {u"display_views"_qs, QUrl(u"qrc:/screenshots/pages/DisplayViewsPage.qml"_qs), nullptr},
            {u"overlays"_qs, QUrl(u"qrc:/screenshots/pages/OverlaysPage.qml"_qs), nullptr},
            {u"boot_error"_qs, QUrl(u"qrc:/screenshots/pages/BootErrorPage.qml"_qs), nullptr},
            {u"logout_overlay"_qs, QUrl(u"qrc:/screenshots/pages/LogoutPage.qml"_qs), nullptr},
            {u"prescription_deadline_warnings"_qs, QUrl(u"qrc:/screenshots/pages/PrescriptionDeadlinesPage.qml"_qs),
             setUpPrescriptionDeadlines},
            {u"patient_avatars"_qs, QUrl(u"qrc:/screenshots/pages/PatientAvatarsPage.qml"_qs), nullptr},
            {u"timeline_day"_qs, timelinePage, [](QQuickItem* r) { setUpTimeline(r, u"day"_qs); }},
            {u"timeline_week"_qs, timelinePage, [](QQuickItem* r) { setUpTimeline(r, u"week"_qs); }},
            {u"timeline_workweek"_qs, timelinePage, [](QQuickItem* r) { setUpTimeline(r, u"workweek"_qs); }},
            {u"timeline_week_columns"_qs, timelinePage, [](QQuickItem* r) { setUpTimeline(r, u"columns"_qs); }},
            {u"month_grid"_qs, timelinePage, [](QQuickItem* r) { setUpTimeline(r, u"month"_qs); }},
        };
        const QUrl patientsPage(u"qrc:/screenshots/pages/PatientsScreenPage.qml"_qs);
        // Four views in each shape; the portrait ones carry a suffix, as in patients_filled and
        // patients_filled_portrait.
        for (bool portrait : {false, true}) {
            const QString suffix = portrait ? u"_portrait"_qs : QString();
            all.push_back({u"patients_filled"_qs + suffix, patientsPage,
                           [portrait](QQuickItem* r) { setUpPatients(r, u"filled"_qs, {}, portrait); }});
            all.push_back({u"patients_filtered"_qs + suffix, patientsPage,
                           [portrait](QQuickItem* r) { setUpPatients(r, u"filtered"_qs, u"münchen"_qs, portrait); }});
            // Uses the filled list with a name nobody has, so the page shows an unsuccessful
            // search and not a practice without patients.
            all.push_back({u"patients_no_match"_qs + suffix, patientsPage,
                           [portrait](QQuickItem* r) { setUpPatients(r, u"filled"_qs, u"Niemand"_qs, portrait); }});
            all.push_back({u"patients_empty"_qs + suffix, patientsPage,
                           [portrait](QQuickItem* r) { setUpPatients(r, u"empty"_qs, {}, portrait); }});
        }
        const QUrl selectionPage(u"qrc:/screenshots/pages/PatientSelectionPage.qml"_qs);
        // Full width with the filter open; the narrow view below keeps the filter closed.
        all.push_back({u"patient_selection_slot"_qs, selectionPage,
                       [](QQuickItem* r) { setUpPatientSelection(r, false, true); }});
        all.push_back({u"patient_selection_narrow"_qs, selectionPage,
                       [](QQuickItem* r) { setUpPatientSelection(r, true, false); }});
        // The vector returned lives until its loop ends, so its views can be moved out instead of
        // copied. The same holds for the loops further down.
        for (auto& v : formScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : lockScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : signinScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : layoutScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : shellScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : helpScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : pdfScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : tileScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : patientScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : calendarDialogScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : therapistDialogScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : calendarScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : plannerScreenshotViews()) all.push_back(std::move(v));
        all.push_back({u"salutation_question"_qs, QUrl(u"qrc:/screenshots/pages/SalutationQuestionPage.qml"_qs), nullptr});
        const QUrl wizardPage(u"qrc:/screenshots/pages/PatientWizardPage.qml"_qs);
        // The position of a step is also the number of next() calls that reach it, so this order
        // must match the order of the wizard's pages. The name ends up in the view's name.
        const QStringList wizardSteps{u"name"_qs, u"contact"_qs, u"prescription_form"_qs, u"prescriptions"_qs,
                                      u"treatments"_qs, u"therapists"_qs, u"availability"_qs};
        // Seven views, one for each step. The index is captured by value; a reference would be
        // dangling by the time the setup runs.
        for (int i = 0; i < int(wizardSteps.size()); ++i)
            all.push_back({u"patient_wizard_"_qs + wizardSteps[i], wizardPage,
                           [i](QQuickItem* r) { setUpWizard(r, u"new"_qs, i, false); }});
        all.push_back({u"patient_wizard_name_more_fields"_qs, wizardPage, [](QQuickItem* r) {
                           // No steps forward and nothing to prepare: the extra fields belong to
                           // the first page and are filled once it is reached.
                           setUpWizard(r, u"new"_qs, 0, false, {}, [](PatientWizardViewModel& vm) {
                               vm.toggleMoreFields();
                               vm.updateBirthDate(QDate(1988, 4, 12));
                               vm.street()->setText(u"Lindenstraße"_qs);
                               vm.houseNumber()->setText(u"14a"_qs);
                               vm.zip()->setText(u"50667"_qs);
                               vm.city()->setText(u"Köln"_qs);
                               vm.insuranceCompany()->setText(u"Techniker"_qs);
                               vm.insuranceNumber()->setText(u"A123456780"_qs);
                           });
                       }});
        // The first of each pair is the ending of the view's name, the second the form to select.
        const std::vector<std::pair<QString, PrescriptionFormType>> hintedForms{
            {u"blanko"_qs, PrescriptionFormType::statutoryBlanko},
            {u"dentist"_qs, PrescriptionFormType::dentist},
            {u"discharge"_qs, PrescriptionFormType::dischargeManagement},
            {u"professional_association"_qs, PrescriptionFormType::professionalAssociation}};
        for (const auto& hinted : hintedForms)
            all.push_back({u"patient_wizard_prescription_form_"_qs + hinted.first, wizardPage,
                           [form = hinted.second](QQuickItem* r) {
                               // Two steps forward is the prescription form page. The form is
                               // selected there, after the statutory one that setUpWizard chose
                               // for the walk.
                               setUpWizard(r, u"new"_qs, 2, false, {}, [form](PatientWizardViewModel& vm) {
                                   vm.selectPrescriptionFormType(form);
                               });
                           }});
        // A physiotherapy and a sport-therapy draft on the pages that list drafts.
        const auto secondDraft = [](PatientWizardViewModel& vm) { vm.addPrescription(AppointmentType::sporttherapie); };
        // The numbers are positions in wizardSteps: 3 prescriptions, 4 treatments, 5 therapists.
        for (const auto& page : std::vector<std::pair<QString, int>>{
                 {u"prescriptions"_qs, 3}, {u"treatments"_qs, 4}, {u"therapists"_qs, 5}})
            all.push_back({u"patient_wizard_"_qs + page.first + u"_two_drafts"_qs, wizardPage,
                           [pages = page.second, secondDraft](QQuickItem* r) {
                               // The second draft is passed as `prepare`, so it exists before the
                               // pages that list drafts are reached; the choices for it follow on
                               // the page itself.
                               setUpWizard(r, u"new"_qs, pages, false, secondDraft, [](PatientWizardViewModel& vm) {
                                   // Reads by fixed position without a check, so the sample data
                                   // must hold at least two treatments and, for the lines below,
                                   // three therapists.
                                   vm.toggleTreatment(1, vm.state().allTreatments[1]);
                                   vm.toggleTherapist(1, vm.state().allTherapists[2]);
                                   vm.toggleTherapist(1, vm.state().allTherapists[0]);
                               });
                           }});
        all.push_back({u"patient_wizard_treatments_no_match"_qs, wizardPage, [](QQuickItem* r) {
                           setUpWizard(r, u"new"_qs, 4, false, {}, [](PatientWizardViewModel& vm) {
                               // Entered on the treatments page, four steps in, so that the search
                               // applies to the list shown there.
                               vm.treatmentSearch()->setText(u"Fango"_qs);
                           });
                       }});
        // Kinds other than "new" stay where sampleWizard puts them, hence zero steps.
        all.push_back({u"patient_wizard_no_prescription"_qs, wizardPage,
                       [](QQuickItem* r) { setUpWizard(r, u"given"_qs, 0, false); }});
        // Six steps forward is the last page, availability, where the finish is started and left
        // running.
        all.push_back({u"patient_wizard_finishing"_qs, wizardPage,
                       [](QQuickItem* r) { setUpWizard(r, u"new"_qs, 6, true); }});
        all.push_back({u"patient_wizard_nothing_to_ask"_qs, wizardPage,
                       [](QQuickItem* r) { setUpWizard(r, u"ready"_qs, 0, false); }});
        all.push_back({u"patient_slot_question"_qs, QUrl(u"qrc:/screenshots/pages/DialogBackdropPage.qml"_qs),
                       [](QQuickItem* r) {
                           // A prescription with ten appointments of which three exist, so there
                           // is room for the slot being offered.
                           PrescriptionWithDetails rx;
                           rx.prescription.id = 5, rx.prescription.therapyType = u"physiotherapie"_qs;
                           rx.prescription.date = Timestamp::localMidnight(QDate(2026, 3, 2));
                           rx.prescription.numberOfAppointments = 10;
                           rx.appointments.resize(3);
                           // The answer isn't waited for: the setup has to return while the
                           // question is still open, or no picture would be taken. render closes
                           // the open dialog after grabbing the window. The guarded pointer turns
                           // null if the page goes first.
                           auto asking = confirmActivePrescriptionForSlot(QPointer<QObject>(r), rx,
                                                                          QDateTime(QDate(2026, 3, 18), QTime(14, 30)),
                                                                          SlotBookingDependencies{});
                       }});
        for (auto& v : calendarScreenScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : prescriptionScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : calendarSlotScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : patientDetailScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : appointmentDetailScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : complaintScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : anamnesisScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : gkvBillingScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : invoiceScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : invoiceEditorScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : bankReceiptScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : invoiceDetailScreenshotViews()) all.push_back(std::move(v));
#ifdef HALVEX_BANK_API_DUMMY
        // Compiled under the same condition as its header above. A build with the define has more
        // views, which moves the ones after it to other shard positions.
        for (auto& v : bankApiDebugScreenshotViews()) all.push_back(std::move(v));
#endif
        for (auto& v : waitlistScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : leistungenScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : therapistsScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : officeScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : officeCatalogScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : communicationScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : mailDetailScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : therapistDetailScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : workingTimeScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : statisticsScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : questionnaireScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : onboardingImportScreenshotViews()) all.push_back(std::move(v));
        for (auto& v : captureScreenshotViews()) all.push_back(std::move(v));
        // Returned by value into the static list, which is const from then on.
        return all;
    }();
    return views;
}

}  // namespace halvex::screenshots
