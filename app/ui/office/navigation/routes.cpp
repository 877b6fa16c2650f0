/*
 * Builds the office program's route table and answers lookups by route name. The table is made
 * once by buildTable(), on the first call of routeTable(), and stays unchanged; routes added at
 * run time go to a separate list that findRoute() searches after it. The tabs are children of the
 * main scaffold and are found by name only through findTabRoute(), which routeNamed() tries after
 * findRoute(). The names of the pages made ahead are kept in a list of their own, apart from the
 * definitions. A path that is not given is derived from the route's name, so renaming a route can
 * change its path too.
 */
#include "ui/shared/navigation/routes.h"
#include "ui/office/navigation/added_routes.h"
#include "ui/office/navigation/prepared_routes.h"
#include "ui/office/screens/statistics/selectionemail/selection_email_route_args.h"

#include <deque>

namespace halvex {

namespace {

using G = RouteGuardKind;

// T's kName becomes argsName, which ties the definition to its record type. Pass true only for a
// record that makes sense with its default values. With false the route has no fallback, and
// routeNamed() then refuses it unless the caller sets one afterwards, as buildTable() does for the
// login and invite routes.
template <RouteArgsRecord T>
RouteDefinition withArgs(QString name, std::vector<G> guards, bool fallbackToDefaults) {
    RouteDefinition d{.name = std::move(name), .guards = std::move(guards), .argsName = QString::fromUtf8(T::kName)};
    // This fallback ignores the query: whatever parameters come in, the result is the record's
    // default values, such as initialTab 0 for PatientDetailRoute.
    if (fallbackToDefaults) d.fallback = [](const QMap<QString, QString>&) { return makeRouteArgs(T{}); };
    return d;
}

// For a route without an argument record. With no path given, path() derives one: LicensesRoute
// becomes /licenses-route, while SetPasswordRoute brings its own /set-password.
RouteDefinition plain(QString name, std::vector<G> guards, std::optional<QString> path = std::nullopt) {
    return RouteDefinition{.name = std::move(name), .explicitPath = std::move(path), .guards = std::move(guards)};
}

// Takes the definition by value and returns it, so that it can be wrapped around withArgs() or
// plain() within the table's list. qmlFile is relative to the Halvex module folder and starts
// without a slash, as the prefix already ends with one.
RouteDefinition withPage(RouteDefinition d, const char* qmlFile) {
    d.page = QUrl(QStringLiteral("qrc:/qt/qml/Halvex/") + QString::fromUtf8(qmlFile));
    return d;
}

// A missing parameter and an empty one both give nullopt. loginRoute() writes the email parameter
// even when it has no address, and this check turns that empty value back into an absent one.
std::optional<QString> queryEmail(const QMap<QString, QString>& query) {
    const auto it = query.find(QStringLiteral("email"));
    if (it == query.end() || it->isEmpty()) return std::nullopt;
    return *it;
}

// The order of the rows counts: the route table test compares them by position, and findRoute()
// returns the first match, so a second root route of the same name would never be found.
std::vector<RouteDefinition> buildTable() {
    const std::vector<G> a{G::Auth};
    const std::vector<G> ao{G::Auth, G::Office};
    // Guards and fallback go together in the table: a route with RequiredArgs passes false for
    // fallbackToDefaults, and a route with a record under ao passes true. Change both when a
    // record gains or loses a required field. LicenseRoute stands apart, with neither guards nor a
    // fallback.
    const std::vector<G> aor{G::Auth, G::Office, G::RequiredArgs};

    RouteDefinition login = withArgs<LoginRouteArgs>(QStringLiteral("LoginRoute"), {}, false);
    login = withPage(std::move(login), "ui/office/screens/login/LoginScreen.qml");
    // withArgs() got false above because its fallback would drop the query; this one carries the
    // email over into initialEmail.
    login.fallback = [](const QMap<QString, QString>& q) {
        return makeRouteArgs(LoginRouteArgs{.initialEmail = queryEmail(q)});
    };
    RouteDefinition invite = withArgs<InviteAcceptedRouteArgs>(QStringLiteral("InviteAcceptedRoute"), {}, false);
    invite.explicitPath = QStringLiteral("/invite-accepted");
    invite = withPage(std::move(invite), "ui/office/screens/login/InviteAcceptedScreen.qml");
    const RouteDefinition setPassword = withPage(plain(QStringLiteral("SetPasswordRoute"), {}, QStringLiteral("/set-password")),
                                                 "ui/office/screens/login/SetPasswordScreen.qml");
    const RouteDefinition noOffice = withPage(plain(route_names::kNoOffice, a), "ui/office/screens/login/NoOfficeScreen.qml");
    // Must be set before the routes list below is filled: the list holds a copy of invite, so a
    // later change would not reach the table.
    invite.fallback = [](const QMap<QString, QString>& q) {
        return makeRouteArgs(InviteAcceptedRouteArgs{.email = queryEmail(q)});
    };

    // Auth and Office sit on the shell itself; its tabs are made without guards of their own.
    RouteDefinition shell = plain(route_names::kMainScaffold, ao, QStringLiteral("/"));
    shell.initial = true;
    shell = withPage(std::move(shell), "ui/office/main/MainScaffold.qml");
    for (const char* tab : {"CalendarRoute", "PatientsRoute", "TherapistsRoute", "InvoiceRoute", "CommunicationRoute",
                            "StatisticsRoute", "LeistungenRoute", "OfficeRoute", "ProfileRoute"})
        shell.children.push_back(plain(QString::fromUtf8(tab), {}));
    // Relies on CalendarRoute being first in the list above. The initial child gets an empty
    // relative path, the other tabs one such as patients-route, so putting another tab first would
    // move the empty path to it.
    shell.children.front().initial = true;
    // By reference, so that the page is set in shell.children and not in a copy. Pages are matched
    // by name, so the tabs may change places freely apart from the first. A tab without a branch
    // here keeps an empty page, which the resource test reports.
    for (RouteDefinition& tab : shell.children) {
        if (tab.name == u"CalendarRoute")
            tab.page = QUrl(QStringLiteral("qrc:/qt/qml/Halvex/ui/office/screens/calendar/CalendarScreen.qml"));
        if (tab.name == u"ProfileRoute") tab.page = QUrl(QStringLiteral("qrc:/qt/qml/Halvex/ui/office/screens/profile/ProfileScreen.qml"));
        if (tab.name == u"LeistungenRoute")
            tab.page = QUrl(QStringLiteral("qrc:/qt/qml/Halvex/ui/office/screens/leistungen/LeistungenScreen.qml"));
        if (tab.name == u"InvoiceRoute") tab.page = QUrl(QStringLiteral("qrc:/qt/qml/Halvex/ui/office/screens/invoice/InvoiceScreen.qml"));
        if (tab.name == u"PatientsRoute")
            tab.page = QUrl(QStringLiteral("qrc:/qt/qml/Halvex/ui/office/screens/patients/PatientsScreen.qml"));
        if (tab.name == u"TherapistsRoute")
            tab.page = QUrl(QStringLiteral("qrc:/qt/qml/Halvex/ui/office/screens/therapists/TherapistsScreen.qml"));
        if (tab.name == u"CommunicationRoute")
            tab.page = QUrl(QStringLiteral("qrc:/qt/qml/Halvex/ui/office/screens/communication/CommunicationScreen.qml"));
        if (tab.name == u"OfficeRoute")
            tab.page = QUrl(QStringLiteral("qrc:/qt/qml/Halvex/ui/office/screens/office/OfficeScreen.qml"));
        // The same screen file also serves the root route of this name further down.
        // findTabRoute() returns this definition, findRoute() the root one.
        if (tab.name == u"StatisticsRoute")
            tab.page = QUrl(QStringLiteral("qrc:/qt/qml/Halvex/ui/office/screens/statistics/StatisticsScreen.qml"));
    }

    // A braced list is copied into the vector, so login, invite and shell have to be complete at
    // this point, the shell with its tabs and their pages.
    std::vector<RouteDefinition> routes{
        login,
        setPassword,
        invite,
        withPage(withArgs<LicenseRouteArgs>(QStringLiteral("LicenseRoute"), {}, false),
                 "ui/office/screens/info/LicenseScreen.qml"),
        withPage(plain(QStringLiteral("LicensesRoute"), {}), "ui/office/screens/info/LicensesScreen.qml"),
        withPage(plain(QStringLiteral("PrivacyRoute"), {}), "ui/office/screens/info/PrivacyScreen.qml"),
        withPage(plain(QStringLiteral("TermsRoute"), {}), "ui/office/screens/info/TermsScreen.qml"),
        noOffice,
        shell,
        withPage(withArgs<PatientDetailRouteArgs>(QStringLiteral("PatientDetailRoute"), ao, true), "ui/office/screens/patients/detail/patientdetail/PatientDetailScreen.qml"),
        withPage(withArgs<PatientWizardRouteArgs>(QStringLiteral("PatientWizardRoute"), ao, true), "ui/office/screens/patients/wizard/PatientWizardScreen.qml"),
        withPage(plain(QStringLiteral("StyleGuideRoute"), ao), "ui/office/screens/info/StyleGuideScreen.qml"),
        withPage(withArgs<ComplaintsRouteArgs>(QStringLiteral("ComplaintsRoute"), aor, false),
                 "ui/office/screens/patients/detail/complaints/ComplaintsScreen.qml"),
        withPage(withArgs<CreateComplaintRouteArgs>(QStringLiteral("CreateComplaintRoute"), aor, false),
                 "ui/office/screens/patients/detail/complaints/CreateComplaintScreen.qml"),
        withPage(withArgs<PatientImageViewerRouteArgs>(QStringLiteral("PatientImageViewerRoute"), aor, false),
                 "ui/office/screens/patients/detail/patientdetail/images/PatientImageViewerScreen.qml"),
        withPage(withArgs<AppointmentDetailRouteArgs>(QStringLiteral("AppointmentDetailRoute"), aor, false),
                 "ui/office/screens/patients/detail/appointmentdetail/AppointmentDetailScreen.qml"),
        withPage(plain(QStringLiteral("AppointmentRequestsRoute"), ao),
                 "ui/office/screens/appointmentrequests/AppointmentRequestsScreen.qml"),
        withPage(plain(QStringLiteral("WaitlistRoute"), ao), "ui/office/screens/waitlist/WaitlistScreen.qml"),
        withPage(plain(QStringLiteral("AiScannerRoute"), ao), "ui/office/screens/aiscanner/AiScannerScreen.qml"),
        withPage(plain(QStringLiteral("GkvStammdatenImportRoute"), ao), "ui/office/screens/invoice/gkv_import/GkvStammdatenImportScreen.qml"),
        withPage(withArgs<WaitlistEntryRouteArgs>(QStringLiteral("WaitlistEntryRoute"), ao, true),
                 "ui/office/screens/waitlist/entry/WaitlistEntryScreen.qml"),
        withPage(withArgs<ReportRouteArgs>(QStringLiteral("ReportRoute"), aor, false),
                 "ui/office/screens/patients/detail/appointmentdetail/report/ReportScreen.qml"),
        withPage(withArgs<EmailTemplateDetailRouteArgs>(QStringLiteral("EmailTemplateDetailRoute"), aor, false),
                 "ui/office/screens/communication/templatedetail/EmailTemplateDetailScreen.qml"),
        withPage(withArgs<SelectionEmailRouteArgs>(QStringLiteral("SelectionEmailRoute"), aor, false),
                 "ui/office/screens/statistics/selectionemail/SelectionEmailScreen.qml"),
        withPage(withArgs<SentEmailDetailRouteArgs>(QStringLiteral("SentEmailDetailRoute"), aor, false),
                 "ui/office/screens/communication/sentemaildetail/SentEmailDetailScreen.qml"),
        withPage(withArgs<PendingAppointmentMailRouteArgs>(QStringLiteral("PendingAppointmentMailRoute"), aor, false),
                 "ui/office/screens/communication/pendingmail/PendingAppointmentMailScreen.qml"),
        withPage(withArgs<BriefversandDetailRouteArgs>(QStringLiteral("BriefversandDetailRoute"), aor, false),
                 "ui/office/screens/communication/letterdetail/BriefversandDetailScreen.qml"),
        withPage(plain(route_names::kStatistics, ao), "ui/office/screens/statistics/StatisticsScreen.qml"),
        withPage(withArgs<PatientSelectionRouteArgs>(QStringLiteral("PatientSelectionRoute"), ao, true),
                 "ui/office/screens/patients/detail/patientselection/PatientSelectionScreen.qml"),
        withPage(withArgs<AddAppointmentFinderRouteArgs>(QStringLiteral("AddAppointmentFinderRoute"), aor, false),
                 "ui/office/screens/patients/detail/addappointment/AddAppointmentFinderScreen.qml"),
        withPage(withArgs<PrescriptionDetailRouteArgs>(QStringLiteral("PrescriptionDetailRoute"), aor, false), "ui/office/screens/patients/detail/prescriptiondetail/PrescriptionDetailScreen.qml"),
        withPage(withArgs<TherapistDetailRouteArgs>(QStringLiteral("TherapistDetailRoute"), aor, false),
                 "ui/office/screens/therapists/detail/TherapistDetailScreen.qml"),
        withPage(withArgs<ShiftScheduleRouteArgs>(QStringLiteral("ShiftScheduleRoute"), aor, false),
                 "ui/office/screens/therapists/detail/shifts/ShiftScheduleScreen.qml"),
        withPage(withArgs<AddOrUpdateTreatmentRouteArgs>(QStringLiteral("AddOrUpdateTreatmentRoute"), ao, true),
                 "ui/office/screens/leistungen/addtreatment/AddOrUpdateTreatmentScreen.qml"),
        withPage(withArgs<AnamnesisFormEditorRouteArgs>(QStringLiteral("AnamnesisFormEditorRoute"), ao, true),
                 "ui/office/screens/office/anamnesis/AnamnesisFormEditorScreen.qml"),
        withPage(withArgs<PracticeDocumentEditorRouteArgs>(QStringLiteral("PracticeDocumentEditorRoute"), aor, false),
                 "ui/office/screens/office/documents/PracticeDocumentEditorScreen.qml"),
        withPage(withArgs<ServiceBlockEditorRouteArgs>(QStringLiteral("ServiceBlockEditorRoute"), ao, true),
                 "ui/office/screens/leistungen/serviceblock/ServiceBlockEditorScreen.qml"),
        withPage(withArgs<BankTransactionDetailRouteArgs>(QStringLiteral("BankTransactionDetailRoute"), aor, false),
                 "ui/office/screens/invoice/bank_transaction_detail/BankTransactionDetailScreen.qml"),
        withPage(withArgs<InvoiceEditorRouteArgs>(QStringLiteral("InvoiceEditorRoute"), ao, true),
                 "ui/office/screens/invoice/invoice_editor/InvoiceEditorScreen.qml"),
        withPage(withArgs<InvoiceDetailRouteArgs>(QStringLiteral("InvoiceDetailRoute"), aor, false),
                 "ui/office/screens/invoice/invoice_detail/InvoiceDetailScreen.qml"),
        withPage(withArgs<PatientFormOverviewRouteArgs>(QStringLiteral("PatientFormOverviewRoute"), aor, false),
                 "ui/office/screens/patients/questionnaire/overview/PatientFormOverviewScreen.qml"),
        withPage(withArgs<PatientQuestionnaireRouteArgs>(QStringLiteral("PatientQuestionnaireRoute"), aor, false),
                 "ui/office/screens/patients/questionnaire/masterdata/PatientQuestionnaireScreen.qml"),
        withPage(withArgs<PatientAnamneseRouteArgs>(QStringLiteral("PatientAnamneseRoute"), aor, false),
                 "ui/office/screens/patients/questionnaire/anamnese/PatientAnamneseScreen.qml"),
        withPage(withArgs<PatientDocumentsRouteArgs>(QStringLiteral("PatientDocumentsRoute"), aor, false),
                 "ui/office/screens/patients/questionnaire/documents/PatientDocumentsScreen.qml"),
        withPage(plain(QStringLiteral("PatientQuestionnaireCompleteRoute"), ao),
                 "ui/office/screens/patients/questionnaire/overview/PatientQuestionnaireCompleteScreen.qml"),
        withPage(withArgs<OfficeDetailRouteArgs>(QStringLiteral("OfficeDetailRoute"), ao, true),
                 "ui/office/screens/office/detail/OfficeDetailScreen.qml"),
        withPage(withArgs<PdfViewerRouteArgs>(QStringLiteral("PdfViewerRoute"), aor, false),
                 "ui/shared/views/pdf/PdfViewerScreen.qml"),
    };
#ifdef HALVEX_BANK_API_DUMMY
    // The bank test page: test builds only.
    routes.push_back(withPage(plain(QStringLiteral("BankApiDebugRoute"), ao), "ui/office/screens/invoice/bank_api_debug/BankApiDebugScreen.qml"));
#endif
    // The bank test page, where it is built in, comes last, so the other routes keep the same
    // positions in both kinds of build.
    return routes;
}

}  // namespace

// Turns the name into lower case with a dash before each capital but the first: AiScannerRoute
// gives ai-scanner-route, with a slash in front at root level. Each capital counts on its own, so
// PDFRoute would give p-d-f-route; names are therefore best written like PdfViewerRoute.
QString defaultRoutePath(const QString& name, bool rootLevel, bool initial) {
    // An initial route does not use its name at all: it is the slash at root level and the empty
    // path inside a parent.
    if (initial) return rootLevel ? QStringLiteral("/") : QString();
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.isUpper()) {
            if (i > 0) out += u'-';
            out += c.toLower();
        } else {
            out += c;
        }
    }
    return rootLevel ? u'/' + out : out;
}

// An explicit path is returned as it stands, whatever rootLevel and initial say, so it has to
// bring its own leading slash.
QString RouteDefinition::path(bool rootLevel) const {
    return explicitPath ? *explicitPath : defaultRoutePath(name, rootLevel, initial);
}

// The static local is built on the first call and is const from then on. Pointers that findRoute()
// and findTabRoute() give into it therefore stay valid as long as the table lives.
const std::vector<RouteDefinition>& routeTable() {
    static const std::vector<RouteDefinition> table = buildTable();
    return table;
}

namespace {
// A deque keeps the added routes where findRoute's callers hold them.
std::deque<RouteDefinition>& addedRoutes() {
    // A vector could move its elements when it grows and leave those pointers dangling;
    // push_back() on a deque leaves them in place, and nothing here removes a route.
    static std::deque<RouteDefinition> routes;
    return routes;
}
}  // namespace

// Names are compared exactly, the fixed table first. Children are not searched, so PatientsRoute,
// which the table has only as a tab, is not found there. An unknown name gives nullptr, which
// callers have to expect.
const RouteDefinition* findRoute(const QString& name) {
    for (const auto& r : routeTable())
        if (r.name == name) return &r;
    for (const auto& r : addedRoutes())
        if (r.name == name) return &r;
    return nullptr;
}

// The first definition of a name wins: a second one, or one named like a root route of the table,
// is dropped without a sign to the caller. A tab's name does not count as taken, because
// findRoute() does not look at children.
void addRoute(RouteDefinition definition) {
    if (findRoute(definition.name)) return;
    addedRoutes().push_back(std::move(definition));
}

namespace {
// Handed out by reference, because setPreparedRoutes() assigns through it. The names below hold
// until that first happens.
QStringList& preparedRouteNames() {
    // The pages opened most, from the lists and the calendar.
    static QStringList names{QStringLiteral("PatientDetailRoute"), QStringLiteral("PrescriptionDetailRoute"),
                             QStringLiteral("AppointmentDetailRoute")};
    return names;
}
}  // namespace

bool preparedAhead(const QString& routeName) { return preparedRouteNames().contains(routeName); }

// Returns the list by value: a later setPreparedRoutes() does not change what a caller already
// holds.
QStringList preparedRoutes() { return preparedRouteNames(); }

// The new list takes the place of the old one and is not merged with it; after an empty list
// preparedAhead() is false for every name. The names are not checked against the route table.
void setPreparedRoutes(const QStringList& routeNames) { preparedRouteNames() = routeNames; }

// Dereferenced without a check because buildTable() puts the shell into every table.
// findTabRoute() depends on this too, and so does routeNamed() for any name that is not a root
// route.
const RouteDefinition& mainScaffoldRoute() { return *findRoute(route_names::kMainScaffold); }

const RouteDefinition* findTabRoute(const QString& name) {
    for (const auto& r : mainScaffoldRoute().children)
        if (r.name == name) return &r;
    return nullptr;
}

// Makes a value from the name alone, for routes that can open without a record. Root routes are
// tried before tabs. ComplaintsRoute throws, as it takes arguments and has no fallback;
// PatientDetailRoute passes, but its fallback is only checked for here and not called, so the
// value carries just the name.
RouteValue routeNamed(const QString& name) {
    const RouteDefinition* d = findRoute(name);
    if (!d) d = findTabRoute(name);
    if (!d) throw std::logic_error("Unknown route: " + name.toStdString());
    if (d->takesArgs() && !d->fallback) throw std::logic_error("The route needs its arguments: " + name.toStdString());
    return RouteValue{name, {}, {}};
}

// The address goes into both the record and the query, so the login fallback can rebuild the same
// record from the query alone.
RouteValue loginRoute(std::optional<QString> initialEmail) {
    RouteValue v = routeTo(LoginRouteArgs{.initialEmail = initialEmail});
    // Written even without an address, then as an empty string, so the key is present in every
    // login route.
    v.queryParameters.insert(QStringLiteral("email"), initialEmail.value_or(QString()));
    return v;
}

}  // namespace halvex
