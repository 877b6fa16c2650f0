/*
 * Splits a help answer into display text and its first link, renders the bold markers as escaped
 * rich text, and follows the link's key. A key is resolved to a main route, while its optional tab
 * travels separately through the shared HelpTabRequest. That request is set or cleared before the
 * navigation callback runs, so the screen being opened finds it settled. The remaining helpers
 * turn the router's state, a route name and a role into plain words.
 */
#include "ui/shared/help/help_links.h"

#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/help_tab_request.h"

#include <QHash>
#include <QRegularExpression>

namespace halvex {

HelpAnswer parseGoto(const QString& answer) {
    // The key is one or two runs of ASCII letters joined by a colon; a digit, blank or umlaut in
    // it leaves the whole marker in the text. In "[[GOTO:Praxis:Team|Zum Team]]" group 1 is
    // "Praxis:Team" and group 2 is "Zum Team".
    static const QRegularExpression gotoRegex(uR"(\[\[GOTO:([a-zA-Z]+(?::[a-zA-Z]+)?)\|([^\]]+)\]\])"_qs);
    const QRegularExpressionMatch first = gotoRegex.match(answer);
    // Key and label stay unset, which tells an answer without a link from one whose label trims to
    // nothing.
    if (!first.hasMatch()) return {.text = answer.trimmed()};
    QString text = answer;
    // Takes out all matches, while only the first is reported: a second link vanishes from the
    // text without a trace.
    text.remove(gotoRegex);
    return {.text = text.trimmed(), .key = first.captured(1).toLower(), .label = first.captured(2).trimmed()};
}

QString boldMarkupToRichText(const QString& text) {
    // The split keeps empty pieces, and the odd/even test below relies on that: "**Neu** x" gives
    // "", "Neu", " x", so "Neu" has index 1 and turns bold.
    const QStringList pieces = text.split(u"**"_qs);
    QString out;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Escaped before <br> and <b> are added; the other way round these tags would show as
        // text.
        QString piece = pieces[i].toHtmlEscaped();
        piece.replace(u'\n', u"<br>"_qs);
        out += (i % 2 == 1) ? u"<b>"_qs + piece + u"</b>"_qs : piece;
    }
    return out;
}

std::optional<QString> routeForHelpNavKey(const QString& key) {
    // Keys must be lower case, because the lookup lowers the screen name first.
    static const QHash<QString, QString> routes = {
        {u"termine"_qs, u"CalendarRoute"_qs},       {u"patienten"_qs, u"PatientsRoute"_qs},
        {u"therapeuten"_qs, u"TherapistsRoute"_qs}, {u"abrechnung"_qs, u"InvoiceRoute"_qs},
        {u"statistik"_qs, u"StatisticsRoute"_qs},   {u"praxis"_qs, u"OfficeRoute"_qs},
        {u"nachrichten"_qs, u"CommunicationRoute"_qs}, {u"leistungen"_qs, u"LeistungenRoute"_qs},
        {u"profil"_qs, u"ProfileRoute"_qs},
    };
    const QString screen = key.section(u':', 0, 0).trimmed().toLower();
    const auto it = routes.find(screen);
    if (it == routes.end()) return std::nullopt;
    return *it;
}

bool followHelpLink(const QString& key, const std::function<void(const QString& routeName)>& navigate) {
    const std::optional<QString> route = routeForHelpNavKey(key);
    // Leaves before touching the tab request, so one pending for another screen survives an
    // unknown key.
    if (!route) return false;
    const qsizetype colon = key.indexOf(u':');
    const QString screen = key.section(u':', 0, 0).trimmed().toLower();
    // Everything after the first colon is the tab. "praxis:" yields an empty tab and clears the
    // request just as "praxis" does, so that no older tab stays pending.
    const QString tab = colon >= 0 ? key.mid(colon + 1).trimmed().toLower() : QString();
    if (!tab.isEmpty())
        HelpTabRequest::instance().request(screen, tab);
    else
        HelpTabRequest::instance().clear();
    // Calling an empty std::function would throw; without a callback the tab request is still
    // updated and the result is true.
    if (navigate) navigate(*route);
    return true;
}

QString screenLabelForRoute(const QString& routeName) {
    static const QHash<QString, QString> labels = {
        {u"MainScaffold"_qs, u"Hauptansicht"_qs},
        {u"CalendarRoute"_qs, u"Kalender / Termine"_qs},
        {u"AppointmentDetailRoute"_qs, u"Termin-Detail"_qs},
        {u"AddAppointmentFinderRoute"_qs, u"Termin-Finder (Termin anlegen)"_qs},
        {u"AppointmentsWithoutPrescriptionRoute"_qs, u"Termine ohne Rezept"_qs},
        {u"PatientsRoute"_qs, u"Patienten"_qs},
        {u"PatientDetailRoute"_qs, u"Patient-Detail"_qs},
        {u"PatientSelectionRoute"_qs, u"Patientenauswahl"_qs},
        {u"PatientDocumentsRoute"_qs, u"Patientendokumente"_qs},
        {u"PatientImageViewerRoute"_qs, u"Bildansicht"_qs},
        {u"PatientAnamneseRoute"_qs, u"Anamnese"_qs},
        {u"PatientFormOverviewRoute"_qs, u"Fragebogen-Übersicht"_qs},
        {u"PatientQuestionnaireRoute"_qs, u"Fragebogen"_qs},
        {u"PatientQuestionnaireCompleteRoute"_qs, u"Fragebogen abgeschlossen"_qs},
        {u"ComplaintsRoute"_qs, u"Beschwerden"_qs},
        {u"CreateComplaintRoute"_qs, u"Beschwerde erstellen"_qs},
        {u"BodyMapRoute"_qs, u"Body-Map (Schmerzbereiche)"_qs},
        {u"PrescriptionDetailRoute"_qs, u"Rezept-Detail"_qs},
        {u"TherapistsRoute"_qs, u"Therapeuten"_qs},
        {u"TherapistDetailRoute"_qs, u"Therapeut-Detail"_qs},
        {u"InvoiceRoute"_qs, u"Abrechnung"_qs},
        {u"InvoiceDetailRoute"_qs, u"Rechnungsdetail"_qs},
        {u"InvoiceEditorRoute"_qs, u"Rechnung bearbeiten"_qs},
        {u"BankTransactionDetailRoute"_qs, u"Kontoeingang-Detail"_qs},
#ifdef HALVEX_BANK_API_DUMMY
        {u"BankApiDebugRoute"_qs, u"Bank-API (Debug)"_qs},
#endif
        {u"StatisticsRoute"_qs, u"Statistik"_qs},
        {u"OfficeRoute"_qs, u"Praxis-Einstellungen"_qs},
        {u"OfficeDetailRoute"_qs, u"Praxis-Details"_qs},
        {u"AddOrUpdateTreatmentRoute"_qs, u"Behandlung anlegen/bearbeiten"_qs},
        {u"ServiceBlockEditorRoute"_qs, u"Leistungsblock bearbeiten"_qs},
        {u"CommunicationRoute"_qs, u"Nachrichten"_qs},
        {u"EmailTemplateDetailRoute"_qs, u"E-Mail-Vorlage"_qs},
        {u"SentEmailDetailRoute"_qs, u"E-Mail-Detail"_qs},
        {u"PendingAppointmentMailRoute"_qs, u"Ausstehende Termin-E-Mail"_qs},
        {u"BriefversandDetailRoute"_qs, u"Briefversand-Detail"_qs},
        {u"ProfileRoute"_qs, u"Profil"_qs},
        {u"PrivacyRoute"_qs, u"Datenschutz"_qs},
        {u"ReportRoute"_qs, u"Bericht"_qs},
        {u"PdfViewerRoute"_qs, u"PDF-Ansicht"_qs},
        {u"LicensesRoute"_qs, u"Lizenzen"_qs},
        {u"LicenseRoute"_qs, u"Lizenz"_qs},
        {u"LoginRoute"_qs, u"Anmeldung"_qs},
        {u"NoOfficeRoute"_qs, u"Keine Praxis"_qs},
    };
    if (const auto it = labels.find(routeName); it != labels.end()) return *it;
    // A route missing from the table loses the five letters of "Route": "WaitlistRoute" becomes
    // "Waitlist".
    if (routeName.endsWith(u"Route"_qs)) return routeName.chopped(5);
    return routeName;
}

QString currentRouteName(const AppRouter& router) {
    const QString top = router.topRouteName();
    // The shell says little about what is on screen, so its tab stands in; with no tab selected
    // the shell's own name is returned.
    if (top == route_names::kMainScaffold && !router.selectedTab().isEmpty()) return router.selectedTab();
    return top;
}

QString helpRoleWord(std::optional<UserRole> role) {
    // There is no default label, so a compiler can warn about a role added later; until it gets a
    // case it would come out as "admin".
    switch (role.value_or(UserRole::admin)) {
    case UserRole::therapist: return u"therapist"_qs;
    case UserRole::receptionist: return u"receptionist"_qs;
    case UserRole::admin: break;
    }
    return u"admin"_qs;
}

}  // namespace halvex
