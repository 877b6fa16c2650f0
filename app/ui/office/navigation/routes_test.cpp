/*
 * Pins down the route table and the argument records. The table tests compare each route with a
 * hand-written list, check that each page is in the program's resources and try the path rule on
 * its own. The value tests cover making a route from a record or from a name, and the last test
 * covers equality, hash, text form and the type-erased form of the records. They read the shared
 * table and change nothing in it, so they can run in any order.
 */
#include "ui/shared/navigation/routes.h"

#include <QFile>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using G = RouteGuardKind;

// A change to a route has to be made in the table and in the rows here, which are written out by
// hand and not derived from the table.
TEST(RouteTableTest, EveryRouteHasItsNamePathGuardsAndArguments) {
    // One expected route. The path is the one at root level, with its leading slash.
    struct Row {
        const char* name;
        const char* path;
        std::vector<G> guards;
        const char* args;  // "" for none
    };
    const std::vector<G> a{G::Auth}, ao{G::Auth, G::Office}, aor{G::Auth, G::Office, G::RequiredArgs};
    // In the order of the table, since the loop compares by position: a new route needs its row at
    // the same place. The bank row hangs on the same macro as the route, so both lists grow
    // together.
    const std::vector<Row> rows = {
        {"LoginRoute", "/login-route", {}, "LoginRouteArgs"},
        {"SetPasswordRoute", "/set-password", {}, ""},
        {"InviteAcceptedRoute", "/invite-accepted", {}, "InviteAcceptedRouteArgs"},
        {"LicenseRoute", "/license-route", {}, "LicenseRouteArgs"},
        {"LicensesRoute", "/licenses-route", {}, ""},
        {"PrivacyRoute", "/privacy-route", {}, ""},
        {"TermsRoute", "/terms-route", {}, ""},
        {"NoOfficeRoute", "/no-office-route", a, ""},
        {"MainScaffold", "/", ao, ""},
        {"PatientDetailRoute", "/patient-detail-route", ao, "PatientDetailRouteArgs"},
        {"PatientWizardRoute", "/patient-wizard-route", ao, "PatientWizardRouteArgs"},
        {"StyleGuideRoute", "/style-guide-route", ao, ""},
        {"ComplaintsRoute", "/complaints-route", aor, "ComplaintsRouteArgs"},
        {"CreateComplaintRoute", "/create-complaint-route", aor, "CreateComplaintRouteArgs"},
        {"PatientImageViewerRoute", "/patient-image-viewer-route", aor, "PatientImageViewerRouteArgs"},
        {"AppointmentDetailRoute", "/appointment-detail-route", aor, "AppointmentDetailRouteArgs"},
        {"AppointmentRequestsRoute", "/appointment-requests-route", ao, ""},
        {"WaitlistRoute", "/waitlist-route", ao, ""},
        {"AiScannerRoute", "/ai-scanner-route", ao, ""},
        {"GkvStammdatenImportRoute", "/gkv-stammdaten-import-route", ao, ""},
        {"WaitlistEntryRoute", "/waitlist-entry-route", ao, "WaitlistEntryRouteArgs"},
        {"ReportRoute", "/report-route", aor, "ReportRouteArgs"},
        {"EmailTemplateDetailRoute", "/email-template-detail-route", aor, "EmailTemplateDetailRouteArgs"},
        {"SelectionEmailRoute", "/selection-email-route", aor, "SelectionEmailRouteArgs"},
        {"SentEmailDetailRoute", "/sent-email-detail-route", aor, "SentEmailDetailRouteArgs"},
        {"PendingAppointmentMailRoute", "/pending-appointment-mail-route", aor, "PendingAppointmentMailRouteArgs"},
        {"BriefversandDetailRoute", "/briefversand-detail-route", aor, "BriefversandDetailRouteArgs"},
        {"StatisticsRoute", "/statistics-route", ao, ""},
        {"PatientSelectionRoute", "/patient-selection-route", ao, "PatientSelectionRouteArgs"},
        {"AddAppointmentFinderRoute", "/add-appointment-finder-route", aor, "AddAppointmentFinderRouteArgs"},
        {"PrescriptionDetailRoute", "/prescription-detail-route", aor, "PrescriptionDetailRouteArgs"},
        {"TherapistDetailRoute", "/therapist-detail-route", aor, "TherapistDetailRouteArgs"},
        {"ShiftScheduleRoute", "/shift-schedule-route", aor, "ShiftScheduleRouteArgs"},
        {"AddOrUpdateTreatmentRoute", "/add-or-update-treatment-route", ao, "AddOrUpdateTreatmentRouteArgs"},
        {"AnamnesisFormEditorRoute", "/anamnesis-form-editor-route", ao, "AnamnesisFormEditorRouteArgs"},
        {"PracticeDocumentEditorRoute", "/practice-document-editor-route", aor, "PracticeDocumentEditorRouteArgs"},
        {"ServiceBlockEditorRoute", "/service-block-editor-route", ao, "ServiceBlockEditorRouteArgs"},
        {"BankTransactionDetailRoute", "/bank-transaction-detail-route", aor, "BankTransactionDetailRouteArgs"},
        {"InvoiceEditorRoute", "/invoice-editor-route", ao, "InvoiceEditorRouteArgs"},
        {"InvoiceDetailRoute", "/invoice-detail-route", aor, "InvoiceDetailRouteArgs"},
        {"PatientFormOverviewRoute", "/patient-form-overview-route", aor, "PatientFormOverviewRouteArgs"},
        {"PatientQuestionnaireRoute", "/patient-questionnaire-route", aor, "PatientQuestionnaireRouteArgs"},
        {"PatientAnamneseRoute", "/patient-anamnese-route", aor, "PatientAnamneseRouteArgs"},
        {"PatientDocumentsRoute", "/patient-documents-route", aor, "PatientDocumentsRouteArgs"},
        {"PatientQuestionnaireCompleteRoute", "/patient-questionnaire-complete-route", ao, ""},
        {"OfficeDetailRoute", "/office-detail-route", ao, "OfficeDetailRouteArgs"},
        {"PdfViewerRoute", "/pdf-viewer-route", aor, "PdfViewerRouteArgs"},
#ifdef HALVEX_BANK_API_DUMMY
        {"BankApiDebugRoute", "/bank-api-debug-route", ao, ""},
#endif
    };
    const auto& table = routeTable();
    // Has to stop the test on a mismatch, because the loop indexes both lists up to rows.size().
    ASSERT_EQ(table.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Adds the route's name to each failure in this round; the index alone would not tell
        // which route is meant.
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(table[i].name, QString::fromUtf8(rows[i].name));
        EXPECT_EQ(table[i].path(true), QString::fromUtf8(rows[i].path));
        EXPECT_EQ(table[i].guards, rows[i].guards);
        EXPECT_EQ(table[i].argsName, QString::fromUtf8(rows[i].args));
        // MainScaffold is the one initial route at root level.
        EXPECT_EQ(table[i].initial, table[i].name == u"MainScaffold"_qs);
    }
    // A route with a required field has no fallback; one whose fields are all optional falls back to defaults.
    EXPECT_FALSE(findRoute(u"PrescriptionDetailRoute"_qs)->fallback);
    EXPECT_FALSE(findRoute(u"LicenseRoute"_qs)->fallback);
    // This fallback comes from withArgs(), which ignores the query, so an empty map is enough; the
    // text shows each field at its default.
    EXPECT_EQ(findRoute(u"PatientDetailRoute"_qs)->fallback({})->toString(),
              u"PatientDetailRouteArgs{key: null, patientWithDetails: null, initialTab: 0, prescriptionsOnly: false, "
              "prefilledScanData: null, initialSearchName: null, focusPhone: false}"_qs);
    // Here the fallback reads the query, and the address has to arrive in the record.
    EXPECT_EQ(findRoute(u"InviteAcceptedRoute"_qs)->fallback({{u"email"_qs, u"anna@example.de"_qs}})->toString(),
              u"InviteAcceptedRouteArgs{key: null, email: anna@example.de}"_qs);

    const std::vector<const char*> tabs = {"CalendarRoute",   "PatientsRoute",      "TherapistsRoute",
                                           "InvoiceRoute",    "CommunicationRoute", "StatisticsRoute",
                                           "LeistungenRoute", "OfficeRoute",        "ProfileRoute"};
    // The position of a tab counts as well as its name: the first one is the initial tab, and tabs
    // have no guards of their own.
    const auto& children = mainScaffoldRoute().children;
    ASSERT_EQ(children.size(), tabs.size());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        EXPECT_EQ(children[i].name, QString::fromUtf8(tabs[i]));
        EXPECT_TRUE(children[i].guards.empty());
        EXPECT_EQ(children[i].initial, i == 0);
    }
    // Paths inside the shell have no leading slash. The initial tab does not use its name, so its
    // path is empty, while the second is derived from PatientsRoute.
    EXPECT_EQ(children[0].path(false), u""_qs);
    EXPECT_EQ(children[1].path(false), u"patients-route"_qs);
}

// The bank test page, which stores made-up bank answers, exists in test builds only: neither its route
// nor its page is in the other builds.
TEST(RouteTableTest, TheBankTestPageIsARouteOfTestBuildsOnly) {
    // findRoute() also looks through the routes added at run time, so the null check below covers
    // both lists.
    const RouteDefinition* debug = findRoute(u"BankApiDebugRoute"_qs);
    const QString page = u":/qt/qml/Halvex/ui/office/screens/invoice/bank_api_debug/BankApiDebugScreen.qml"_qs;
#ifdef HALVEX_BANK_API_DUMMY
    ASSERT_NE(debug, nullptr);
    // The page is a qrc: URL, whose path starts at /qt. With a colon in front it becomes the
    // resource name that QFile understands.
    EXPECT_EQ(u':' + debug->page.path(), page);
    EXPECT_TRUE(QFile::exists(page));
#else
    // Checks the route and the file separately, since the page could still be packed into the
    // resources after its route is gone.
    EXPECT_EQ(debug, nullptr);
    EXPECT_FALSE(QFile::exists(page));
#endif
}

TEST(RouteTableTest, EveryPageOfARouteOrTabIsAResource) {
    // Pointers are enough, as the table does not change while the test runs. One level of children
    // is collected, which covers the tabs of the shell.
    std::vector<const RouteDefinition*> all;
    for (const RouteDefinition& r : routeTable()) {
        all.push_back(&r);
        for (const RouteDefinition& tab : r.children) all.push_back(&tab);
    }
    for (const RouteDefinition* r : all) {
        // An empty page is reported on its own, because with only the file check a forgotten page
        // would look like a wrong path.
        EXPECT_FALSE(r->page.isEmpty()) << r->name.toStdString() << " has no page";
        EXPECT_TRUE(QFile::exists(u':' + r->page.path())) << r->name.toStdString() << ": " << r->page.toString().toStdString();
    }
    // The loop above would also accept a tab that points to another tab's existing screen, so
    // these tabs are tied to their file names. std::pair turns the literals into pointers, which
    // gives the entries one common type in spite of their different lengths.
    for (const auto& [tab, screen] : {std::pair{"PatientsRoute", u"/PatientsScreen.qml"},
                                      std::pair{"LeistungenRoute", u"/LeistungenScreen.qml"},
                                      std::pair{"TherapistsRoute", u"/TherapistsScreen.qml"},
                                      std::pair{"OfficeRoute", u"/OfficeScreen.qml"},
                                      std::pair{"StatisticsRoute", u"/StatisticsScreen.qml"}}) {
        const RouteDefinition* route = findTabRoute(QString::fromUtf8(tab));
        ASSERT_NE(route, nullptr) << tab;
        // The slash at the start of the expected ending makes the whole file name count, not just
        // its tail.
        EXPECT_TRUE(route->page.path().endsWith(QStringView(screen))) << tab;
    }
}

// The last two cases pass initial: the name then plays no part, and the result is the empty path
// inside a parent and the slash at root level.
TEST(RouteTableTest, DefaultPathsAreTheNameInKebabCase) {
    EXPECT_EQ(defaultRoutePath(u"PatientDetailRoute"_qs, true), u"/patient-detail-route"_qs);
    EXPECT_EQ(defaultRoutePath(u"PatientsRoute"_qs, false), u"patients-route"_qs);
    EXPECT_EQ(defaultRoutePath(u"AiScannerRoute"_qs, true), u"/ai-scanner-route"_qs);
    EXPECT_EQ(defaultRoutePath(u"CalendarRoute"_qs, false, true), u""_qs);
    EXPECT_EQ(defaultRoutePath(u"Anything"_qs, true, true), u"/"_qs);
}

TEST(RouteValueTest, NamesAndTheLoginQuery) {
    // routeTo() is given no name: the type of the record decides which route it is.
    EXPECT_EQ(routeTo(ComplaintsRouteArgs{.patientId = 3}).name, u"ComplaintsRoute"_qs);
    EXPECT_EQ(routeTo(AddAppointmentFinderRouteArgs{}).name, u"AddAppointmentFinderRoute"_qs);
    // CalendarRoute is not in the root table, so this passes only through the search among the
    // tabs.
    EXPECT_EQ(routeNamed(u"CalendarRoute"_qs).name, u"CalendarRoute"_qs);
    EXPECT_THROW(routeNamed(u"NoSuchRoute"_qs), std::logic_error);
    EXPECT_THROW(routeNamed(u"ComplaintsRoute"_qs), std::logic_error);  // needs its record
    // The address has to show up twice, in the query and in the record.
    const RouteValue login = loginRoute(u"anna@example.de"_qs);
    EXPECT_EQ(login.queryParameters.value(u"email"_qs), u"anna@example.de"_qs);
    EXPECT_EQ(login.args->toString(), u"LoginRouteArgs{key: null, initialEmail: anna@example.de}"_qs);
    // Without an address the key is still there, with an empty value.
    EXPECT_TRUE(loginRoute().queryParameters.contains(u"email"_qs));
}

TEST(RouteArgsTest, EqualityHashAndTextForm) {
    // Counts calls of the callback in a. It has to be still zero at the end: comparing, hashing
    // and printing a record must not run its callbacks.
    int renamed = 0;
    // a and b have the same image and title and differ only in their callbacks, while c differs
    // from them in the image. So a equals b and has the same hash, but does not equal c.
    const PdfViewerRouteArgs a{.imageUrl = u"docs/1.pdf"_qs, .title = u"Befund"_qs, .onRename = {[&] { ++renamed; }}};
    const PdfViewerRouteArgs b{.imageUrl = u"docs/1.pdf"_qs, .title = u"Befund"_qs,
                               .onDelete = {[]() -> QCoro::Task<bool> { co_return true; }}};
    const PdfViewerRouteArgs c{.imageUrl = u"docs/2.pdf"_qs, .title = u"Befund"_qs};
    EXPECT_TRUE(a == b) << "the callbacks take no part";
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_FALSE(a == c);
    // The text does tell whether a callback is set, as Closure or null, so two equal records can
    // have different texts.
    EXPECT_EQ(routeArgsText(a),
              u"PdfViewerRouteArgs{key: null, imageUrl: docs/1.pdf, title: Befund, onRename: Closure, onDelete: null}"_qs);

    // The hash is the exclusive-or of the fields' hashes.
    const ComplaintsRouteArgs complaints{.patientId = 42};
    // The two fields are the unset key and the id, each hashed with its own type; hence the
    // explicit qint64, as a plain 42 would be an int.
    EXPECT_EQ(routeArgsHash(complaints), route_values::hash(std::optional<QString>()) ^ route_values::hash(qint64(42)));
    EXPECT_EQ(routeArgsText(complaints), u"ComplaintsRouteArgs{key: null, patientId: 42}"_qs);

    // Lists compare element by element.
    EXPECT_TRUE((InvoiceEditorRouteArgs{.appointmentIdsWithoutPrescription = {1, 2}} ==
                 InvoiceEditorRouteArgs{.appointmentIdsWithoutPrescription = {1, 2}}));
    // The same ids in another order are not equal. The extra parentheses are needed because the
    // preprocessor would split the macro's argument at the commas within the braces.
    EXPECT_FALSE((InvoiceEditorRouteArgs{.appointmentIdsWithoutPrescription = {1, 2}} ==
                  InvoiceEditorRouteArgs{.appointmentIdsWithoutPrescription = {2, 1}}));

    // Records compare by content.
    Patient anna;
    // Both patients have id 7 and differ only in the first name, so the comparison below fails if
    // it looks at the id alone.
    anna.id = 7;
    anna.firstName = u"Anna"_qs;
    Patient other = anna;
    other.firstName = u"Anne"_qs;
    EXPECT_TRUE((PatientDetailRouteArgs{.patientWithDetails = PatientWithDetails{.patient = anna}} ==
                 PatientDetailRouteArgs{.patientWithDetails = PatientWithDetails{.patient = anna}}));
    EXPECT_FALSE((PatientDetailRouteArgs{.patientWithDetails = PatientWithDetails{.patient = anna}} ==
                  PatientDetailRouteArgs{.patientWithDetails = PatientWithDetails{.patient = other}}));
    // Two records built separately from the same patient must have the same hash, or a hash lookup
    // would miss an equal record.
    EXPECT_EQ(qHash(PatientDetailRouteArgs{.patientWithDetails = PatientWithDetails{.patient = anna}}),
              qHash(PatientDetailRouteArgs{.patientWithDetails = PatientWithDetails{.patient = anna}}));

    // The view key follows the first field of the appointment detail and the first two of the planner.
    EXPECT_TRUE(
        routeArgsText(AppointmentDetailRouteArgs{})
            .startsWith(u"AppointmentDetailRouteArgs{appointment: AppointmentWithDetails(id: null), key: null}"_qs));
    TherapistWithDetails t;
    t.therapist.id = 9;
    // Sets one field of each harder kind: a nested record, an optional number and a map from id 5
    // to a list with one therapist.
    const AddAppointmentFinderRouteArgs finder{
        .selectedPatient = PatientWithDetails{.patient = anna},
        .initialShowWeeks = 4,
        .initialTherapistsByPrescription = std::map<qint64, std::vector<TherapistWithDetails>>{{5, {t}}}};
    // Nested records shrink to their type and id, so patient 7 shows without a name; a map prints
    // as key and value, and its list in square brackets. The pieces with and without the u prefix
    // join into one UTF-16 literal.
    EXPECT_EQ(routeArgsText(finder),
              u"AddAppointmentFinderRouteArgs{selectedPatient: PatientWithDetails(id: 7), selectedPrescription: null, "
              u"key: null, "
              "preSelectedStart: null, preSelectedTherapistId: null, initialAvailability: null, "
              "prescriptionStepSkipped: false, "
              "prescriptionJustCreated: false, initialShowWeeks: 4, autoConfirmFirstSuggestion: false, "
              "initialTherapistsByPrescription: {5: [TherapistWithDetails(id: 9)]}, waitlistEntryId: null}"_qs);
    // Maps compare entry by entry.
    AddAppointmentFinderRouteArgs otherTherapist = finder;
    // Keeps the key 5 and empties only its list, so a comparison of keys or of the map's size
    // would wrongly find the two equal.
    otherTherapist.initialTherapistsByPrescription = std::map<qint64, std::vector<TherapistWithDetails>>{{5, {}}};
    EXPECT_FALSE(finder == otherTherapist);
    EXPECT_TRUE(finder == AddAppointmentFinderRouteArgs(finder));

    // Type-erased records compare only with records of the same type.
    const auto erased = makeRouteArgs(ComplaintsRouteArgs{.patientId = 42});
    // The two sides are separate objects, so this holds only if equals() compares the content and
    // not the address.
    EXPECT_TRUE(erased->equals(*makeRouteArgs(ComplaintsRouteArgs{.patientId = 42})));
    // Both records hold patientId 42, so the type alone makes the difference.
    EXPECT_FALSE(erased->equals(*makeRouteArgs(CreateComplaintRouteArgs{.patientId = 42})));
    // Stops the test on null, since the next line reads through the pointer.
    ASSERT_NE(erased->as<ComplaintsRouteArgs>(), nullptr);
    EXPECT_EQ(erased->as<ComplaintsRouteArgs>()->patientId, 42);
    // Asking for another type gives nullptr and no exception, so as() can also be used to test the
    // type.
    EXPECT_EQ(erased->as<CreateComplaintRouteArgs>(), nullptr);
    EXPECT_EQ(renamed, 0);
}

}  // namespace
}  // namespace halvex
