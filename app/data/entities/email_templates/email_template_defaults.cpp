/*
 * Holds the built-in e-mail templates and finds them by title or identifier. Each definition has
 * an identifier, a German title, an informal text and a formal one. The {{...}} placeholders are
 * plain text here; nothing in this code fills them. identifierForTitle tries the current titles
 * first, then a short list of older titles, and finally builds an identifier from the title with
 * slugify, so it has a result for any title.
 */
#include "data/entities/email_templates/email_template_defaults.h"

#include <utility>

namespace halvex {

const std::vector<EmailTemplateDefinition>& EmailTemplateDefaults::definitions() {
    // Built once on first use and kept until the program ends, so the returned reference stays
    // valid. In each entry the third text addresses the patient as "du" and the fourth as "Sie". A
    // change of wording or placeholders usually concerns both.
    static const std::vector<EmailTemplateDefinition> list =
        {
            {u"birthday"_qs, u"Geburtstagsgruß"_qs,
             u"{{anrede_lieb}} {{patient_vorname}},\n\nwir wünschen dir alles Gute zum Geburtstag!\n\nDein Team von {{praxis_name}}"_qs,
             u"{{anrede_formell}},\n\nwir wünschen Ihnen alles Gute zum Geburtstag!\n\nIhr Team von {{praxis_name}}"_qs},
            {u"new_appointments"_qs, u"Neue Termine"_qs,
             u"{{anrede_lieb}} {{patient_vorname}},\n\nhier sind deine neuen Termine:\n{{terminliste}}\n\n{{aufgaben}}\n\nViele Grüße\n{{praxis_name}}"_qs,
             u"{{anrede_formell}},\n\nhier sind Ihre neuen Termine:\n{{terminliste}}\n\n{{aufgaben}}\n\nViele Grüße\n{{praxis_name}}"_qs},
            {u"appointment_reminder"_qs, u"Terminerinnerung"_qs,
             u"{{anrede_lieb}} {{patient_vorname}},\n\nkurze Erinnerung an deinen Termin morgen den {{termin_datum}} um {{termin_uhrzeit}} Uhr.\n\n{{terminliste}}\n\nDen Termin kannst du über den beigefügten Kalender-Anhang direkt in deinen Kalender übernehmen.\n\nDein Team von {{praxis_name}}"_qs,
             u"{{anrede_formell}},\n\nkurze Erinnerung an Ihren Termin morgen den {{termin_datum}} um {{termin_uhrzeit}} Uhr.\n\n{{terminliste}}\n\nDen Termin können Sie über den beigefügten Kalender-Anhang direkt in Ihren Kalender übernehmen.\n\nIhr Team von {{praxis_name}}"_qs},
            {u"invoice"_qs, u"Rechnung"_qs,
             u"{{anrede_lieb}} {{patient_vorname}},\n\nanbei erhältst du deine Rechnung {{rechnungsnummer}}.\nTerminliste:\n{{terminliste}}\nOffener Betrag: {{offener_betrag}}\n\nViele Grüße\n{{praxis_name}}"_qs,
             u"{{anrede_formell}},\n\nanbei erhalten Sie Ihre Rechnung {{rechnungsnummer}}.\nTerminliste:\n{{terminliste}}\nOffener Betrag: {{offener_betrag}}\n\nViele Grüße\n{{praxis_name}}"_qs},
            {u"invoice_reminder"_qs, u"Rechnungserinnerung"_qs,
             u"{{anrede_lieb}} {{patient_vorname}},\n\nwir möchten dich freundlich an die offene Rechnung {{rechnungsnummer}} erinnern.\nOffener Betrag: {{offener_betrag}}\n\nDanke und viele Grüße\n{{praxis_name}}"_qs,
             u"{{anrede_formell}},\n\nwir möchten Sie freundlich an die offene Rechnung {{rechnungsnummer}} erinnern.\nOffener Betrag: {{offener_betrag}}\n\nDanke und viele Grüße\n{{praxis_name}}"_qs},
            {u"invoice_dunning"_qs, u"Mahnung"_qs,
             u"{{anrede_lieb}} {{patient_vorname}},\n\ntrotz unserer Erinnerung ist die Rechnung {{rechnungsnummer}} weiterhin offen.\nRechnungsbetrag: {{rechnungsbetrag}}\nMahngebühr: {{mahngebuehr}}\nOffener Betrag: {{offener_betrag}}\n\nBitte begleiche den offenen Betrag inklusive Mahngebühr innerhalb der nächsten {{mahnfrist_tage}} Tage.\n\nViele Grüße\n{{praxis_name}}"_qs,
             u"{{anrede_formell}},\n\ntrotz unserer Erinnerung ist die Rechnung {{rechnungsnummer}} weiterhin offen.\nRechnungsbetrag: {{rechnungsbetrag}}\nMahngebühr: {{mahngebuehr}}\nOffener Betrag: {{offener_betrag}}\n\nWir bitten Sie, den offenen Betrag inklusive Mahngebühr innerhalb der nächsten {{mahnfrist_tage}} Tage zu begleichen.\n\nMit freundlichen Grüßen\n{{praxis_name}}"_qs},
            {u"invoice_wrong_amount"_qs, u"Zu wenig gezahlt"_qs,
             u"{{anrede_lieb}} {{patient_vorname}},\n\nzu der Rechnung {{rechnungsnummer}} haben wir eine Zahlung erhalten, die unter dem Rechnungsbetrag liegt.\nRechnungsbetrag: {{rechnungsbetrag}}\nErhalten: {{erhaltener_betrag}}\n\nBitte überweise den noch offenen Differenzbetrag. Bei Rückfragen melde dich gern.\n\nViele Grüße\n{{praxis_name}}"_qs,
             u"{{anrede_formell}},\n\nzu der Rechnung {{rechnungsnummer}} haben wir eine Zahlung erhalten, die unter dem Rechnungsbetrag liegt.\nRechnungsbetrag: {{rechnungsbetrag}}\nErhalten: {{erhaltener_betrag}}\n\nBitte überweisen Sie den noch offenen Differenzbetrag. Bei Rückfragen melden Sie sich gern.\n\nViele Grüße\n{{praxis_name}}"_qs},
            {u"invoice_overpaid"_qs, u"Zu viel gezahlt"_qs,
             u"{{anrede_lieb}} {{patient_vorname}},\n\nzu der Rechnung {{rechnungsnummer}} haben wir eine Zahlung erhalten, die über dem Rechnungsbetrag liegt.\nRechnungsbetrag: {{rechnungsbetrag}}\nErhalten: {{erhaltener_betrag}}\n\nDu musst nichts weiter tun — wir überweisen dir den zu viel gezahlten Betrag zurück. Bei Rückfragen melde dich gern.\n\nViele Grüße\n{{praxis_name}}"_qs,
             u"{{anrede_formell}},\n\nzu der Rechnung {{rechnungsnummer}} haben wir eine Zahlung erhalten, die über dem Rechnungsbetrag liegt.\nRechnungsbetrag: {{rechnungsbetrag}}\nErhalten: {{erhaltener_betrag}}\n\nSie müssen nichts weiter tun — wir überweisen Ihnen den zu viel gezahlten Betrag zurück. Bei Rückfragen melden Sie sich gern.\n\nViele Grüße\n{{praxis_name}}"_qs},
            {u"open_appointments_reminder"_qs, u"Erinnerung offene Termine"_qs,
             u"{{anrede_lieb}} {{patient_vorname}},\n\nbitte buche deine offenen Termine. Melde dich gern, wenn du Fragen hast.\n\nViele Grüße\n{{praxis_name}}"_qs,
             u"{{anrede_formell}},\n\nbitte buchen Sie Ihre offenen Termine. Melden Sie sich gern, wenn Sie Fragen haben.\n\nViele Grüße\n{{praxis_name}}"_qs},
            {u"review_request"_qs, u"Bewertungsanfrage"_qs,
             u"{{anrede_lieb}} {{patient_vorname}},\n\ndeine Behandlung bei uns ist abgeschlossen — wir hoffen, es geht dir besser!\n\nWie zufrieden warst du mit uns? Über eine kurze Rückmeldung freuen wir uns sehr.\n\nDein Team von {{praxis_name}}"_qs,
             u"{{anrede_formell}},\n\nIhre Behandlung bei uns ist abgeschlossen — wir hoffen, es geht Ihnen besser!\n\nWie zufrieden waren Sie mit uns? Über eine kurze Rückmeldung freuen wir uns sehr.\n\nIhr Team von {{praxis_name}}"_qs},
            {u"recall"_qs, u"Folgerezept-Erinnerung"_qs,
             u"{{anrede_lieb}} {{patient_vorname}},\n\ndein Rezept bei uns ist aufgebraucht. Wenn die Behandlung weitergehen soll, hol dir bei deinem Arzt ein Folgerezept und melde dich bei uns — wir planen die nächsten Termine gern gleich mit ein.\n\nDein Team von {{praxis_name}}"_qs,
             u"{{anrede_formell}},\n\nIhr Rezept bei uns ist aufgebraucht. Wenn die Behandlung weitergehen soll, holen Sie sich bei Ihrem Arzt ein Folgerezept und melden Sie sich bei uns — wir planen die nächsten Termine gern gleich mit ein.\n\nIhr Team von {{praxis_name}}"_qs},
            {u"appointment_changes"_qs, u"Terminänderung"_qs,
             u"{{anrede_lieb}} {{patient_vorname}},\n\nes gibt eine Änderung bei deinen Terminen:\n\n{{terminliste}}\n\nDer beigefügte Kalender-Anhang aktualisiert deinen Kalender automatisch.\n\nViele Grüße\n{{praxis_name}}"_qs,
             u"{{anrede_formell}},\n\nes gibt eine Änderung bei Ihren Terminen:\n\n{{terminliste}}\n\nDer beigefügte Kalender-Anhang aktualisiert Ihren Kalender automatisch.\n\nViele Grüße\n{{praxis_name}}"_qs},
        };
    return list;
}

// Compares the whole title exactly, case included, so "rechnung" does not find "Rechnung". The
// caller gets a copy and cannot change the shared list.
std::optional<EmailTemplateDefinition> EmailTemplateDefaults::byTitle(const QString& title) {
    for (const auto& d : definitions())
        if (d.title == title) return d;
    return std::nullopt;
}

// Identifiers are compared exactly as well. The search is linear and the first match wins, so a
// second definition with the same identifier would never be found here.
std::optional<EmailTemplateDefinition> EmailTemplateDefaults::byIdentifier(const QString& identifier) {
    for (const auto& d : definitions())
        if (d.identifier == identifier) return d;
    return std::nullopt;
}

// Predefined identifiers are mostly not the slug of their title: "Zu viel gezahlt" belongs to
// invoice_overpaid, while slugify would give "zu_viel_gezahlt". The lookup therefore has to come
// before slugify.
QString EmailTemplateDefaults::identifierForTitle(const QString& title) {
    if (auto d = byTitle(title)) return d->identifier;
    // Titles of earlier versions that keep their identifiers.
    static const std::pair<QString, QString> legacy[] = {
        {u"Errinnerung offene Termine"_qs, u"open_appointments_reminder"_qs},
        {u"Falscher Zahlbetrag"_qs, u"invoice_wrong_amount"_qs},
    };
    // The old spellings must stay exactly as they are, since they are compared with titles that
    // already exist. Without its entry, "Falscher Zahlbetrag" would become "falscher_zahlbetrag"
    // and lose its link to invoice_wrong_amount.
    for (const auto& [t, id] : legacy)
        if (t == title) return id;
    // Reached for titles that are neither built in nor listed above. The same title gives the same
    // identifier each time, but different titles can share one: "Neue Info" and "Neue-Info!" both
    // give "neue_info".
    return slugify(title);
}

// Turns a title into lower-case ASCII letters, digits and single underscores. For example, "Über
// uns: Größe!" becomes "ueber uns: groesse!" after the replacements, "ueber_uns_groesse_" after
// the loop and "ueber_uns_groesse" after trimming.
QString EmailTemplateDefaults::slugify(const QString& title) {
    // QString::toLower applies the full Unicode mapping ("ẞ" becomes "ß", "İ" two code points).
    QString s = title.toLower();
    // Runs after lower-casing, so the capital umlauts are covered without entries of their own. It
    // must also run before the loop, which would turn each umlaut into an underscore.
    s.replace(u'ä', u"ae"_qs).replace(u'ö', u"oe"_qs).replace(u'ü', u"ue"_qs).replace(u'ß', u"ss"_qs);
    QString out;
    // The loop adds at most one character for each one read, so this size is enough.
    out.reserve(s.size());
    // True while the last character written is an underscore that stands for skipped characters.
    // It keeps a run such as ": " down to one underscore.
    bool inRun = false;
    for (const QChar c : std::as_const(s)) {
        const char16_t u = c.unicode();
        // The ranges are spelled out because QChar's own letter test would also accept letters
        // outside ASCII. Other accented letters count as separators: "Café neu" gives "caf_neu".
        if ((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9')) {
            out += c;
            inRun = false;
        } else if (!inRun) {
            out += u'_';
            inRun = true;
        }
    }
    // b and e enclose the part to keep. Both loops stop when they meet, so a text of underscores
    // alone ends as an empty range and is not read past its ends.
    qsizetype b = 0, e = out.size();
    while (b < e && out[b] == u'_') ++b;
    while (e > b && out[e - 1] == u'_') --e;
    out = out.mid(b, e - b);
    // An empty title, or one without usable characters such as "!!!", would leave nothing, so a
    // fixed name keeps the identifier from being empty.
    return out.isEmpty() ? u"template"_qs : out;
}

}  // namespace halvex
