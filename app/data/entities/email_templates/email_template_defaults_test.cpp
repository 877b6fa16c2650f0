/*
 * Pins the built-in e-mail templates to literal text and checks the rule that turns a title into
 * an identifier. The first, second and last tests read the list from definitions() and compare it
 * by position, so reordering it breaks several tests at once. Selected bodies are written out as
 * strings with escapes, and the last test spells all bodies again as lists of lines, so a wording
 * change has to be made in the table and in each spelling that covers it. The two tests in between
 * go through the lookups and identifierForTitle(). The tests share no state and can run in any
 * order.
 */
#include "data/entities/email_templates/email_template_defaults.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Compares identifier and title pair by pair at the same index, then checks the frame that the
// bodies share: salutation at the start, practice name at the end.
TEST(EmailTemplateDefaults, TwelveDefinitionsInListOrder) {
    // The row position is the expected list position. The next test relies on the same positions:
    // 0 is birthday, 1 new_appointments, 2 appointment_reminder, 5 invoice_dunning, 7
    // invoice_overpaid and 11 appointment_changes.
    const std::vector<std::pair<QString, QString>> expected = {
        {u"birthday"_qs, u"Geburtstagsgruß"_qs},
        {u"new_appointments"_qs, u"Neue Termine"_qs},
        {u"appointment_reminder"_qs, u"Terminerinnerung"_qs},
        {u"invoice"_qs, u"Rechnung"_qs},
        {u"invoice_reminder"_qs, u"Rechnungserinnerung"_qs},
        {u"invoice_dunning"_qs, u"Mahnung"_qs},
        {u"invoice_wrong_amount"_qs, u"Zu wenig gezahlt"_qs},
        {u"invoice_overpaid"_qs, u"Zu viel gezahlt"_qs},
        {u"open_appointments_reminder"_qs, u"Erinnerung offene Termine"_qs},
        {u"review_request"_qs, u"Bewertungsanfrage"_qs},
        {u"recall"_qs, u"Folgerezept-Erinnerung"_qs},
        {u"appointment_changes"_qs, u"Terminänderung"_qs},
    };
    // definitions() returns a reference to a const vector, so binding it by reference avoids
    // copying the templates with all their strings.
    const auto& defs = EmailTemplateDefaults::definitions();
    // A fatal assertion, because the loop runs to defs.size() and uses the same index in expected.
    // With a longer list and only an EXPECT, the loop would read past the end of expected.
    ASSERT_EQ(defs.size(), expected.size());
    // The streamed index in the body checks names the failing template, since the macro itself
    // prints only the expression. The two comparisons without it print both strings, which
    // identify the row already.
    for (std::size_t i = 0; i < defs.size(); ++i) {
        EXPECT_EQ(defs[i].identifier, expected[i].first);
        EXPECT_EQ(defs[i].title, expected[i].second);
        // The prefix includes the comma and two line feeds, so the salutation has to be followed
        // by exactly one line end and a blank line before the text can start.
        EXPECT_TRUE(defs[i].informalBody.startsWith(u"{{anrede_lieb}} {{patient_vorname}},\n\n"_qs)) << i;
        // The formal salutation stands alone in front of the comma. No name placeholder follows
        // it, unlike in the informal prefix.
        EXPECT_TRUE(defs[i].formalBody.startsWith(u"{{anrede_formell}},\n\n"_qs)) << i;
        // The practice name has to be the very last text. One line feed after the placeholder
        // would already fail this check.
        EXPECT_TRUE(defs[i].informalBody.endsWith(u"{{praxis_name}}"_qs)) << i;
        EXPECT_TRUE(defs[i].formalBody.endsWith(u"{{praxis_name}}"_qs)) << i;
        // The doubled backslash makes the search text two characters, a backslash and an n. It
        // therefore does not match the line feeds that the prefix check above requires.
        EXPECT_FALSE(defs[i].informalBody.contains(u"\\n"_qs)) << i;  // real line breaks, no escapes
    }
}

// Spot checks on complete bodies, followed by counts of single characters. A changed blank,
// punctuation mark or line break is enough to fail the equality checks.
TEST(EmailTemplateDefaults, BodiesCharacterForCharacter) {
    // The entries are picked by position up to index 11, so this test needs the twelve entries in
    // the order that the first test fixes.
    const auto& d = EmailTemplateDefaults::definitions();
    // Birthday, informal. Two line feeds in a row give one blank line, so the four line feeds here
    // make five lines, two of them blank.
    EXPECT_EQ(
        d[0].informalBody,
        u"{{anrede_lieb}} {{patient_vorname}},\n\nwir wünschen dir alles Gute zum Geburtstag!\n\nDein Team von {{praxis_name}}"_qs);
    // The formal birthday body has the same layout. Besides the salutation, the text changes from
    // "dir" to "Ihnen" and the closing from "Dein Team" to "Ihr Team".
    EXPECT_EQ(
        d[0].formalBody,
        u"{{anrede_formell}},\n\nwir wünschen Ihnen alles Gute zum Geburtstag!\n\nIhr Team von {{praxis_name}}"_qs);
    // Dunning letter, formal. Adjacent literals are joined into one before the suffix on the last
    // one applies, and the join adds no character. The blank in "{{mahnfrist_tage}} Tage zu " at
    // the end of its piece is therefore part of the expected text, and dropping it would glue "zu"
    // to "begleichen".
    EXPECT_EQ(
        d[5].formalBody,
        u"{{anrede_formell}},\n\ntrotz unserer Erinnerung ist die Rechnung {{rechnungsnummer}} weiterhin offen.\n"
        u"Rechnungsbetrag: {{rechnungsbetrag}}\nMahngebühr: {{mahngebuehr}}\nOffener Betrag: {{offener_betrag}}\n\n"
        u"Wir bitten Sie, den offenen Betrag inklusive Mahngebühr innerhalb der nächsten {{mahnfrist_tage}} Tage zu "
        u"begleichen.\n\nMit freundlichen Grüßen\n{{praxis_name}}"_qs);
    EXPECT_EQ(
        d[7].informalBody,
        u"{{anrede_lieb}} {{patient_vorname}},\n\nzu der Rechnung {{rechnungsnummer}} haben wir eine Zahlung erhalten, "
        u"die über dem Rechnungsbetrag liegt.\nRechnungsbetrag: {{rechnungsbetrag}}\nErhalten: "
        u"{{erhaltener_betrag}}\n\n"
        u"Du musst nichts weiter tun \u2014 wir überweisen dir den zu viel gezahlten Betrag zurück. Bei Rückfragen "
        u"melde "
        u"dich gern.\n\nViele Grüße\n{{praxis_name}}"_qs);
    // New appointments, formal. The list placeholder follows its heading after a single line feed,
    // while {{aufgaben}} has a blank line before and after it.
    EXPECT_EQ(
        d[1].formalBody,
        u"{{anrede_formell}},\n\nhier sind Ihre neuen Termine:\n{{terminliste}}\n\n{{aufgaben}}\n\nViele Grüße\n{{praxis_name}}"_qs);
    // The em dash (U+2014) stands in both forms of exactly these three templates.
    for (std::size_t i = 0; i < d.size(); ++i) {
        // Chosen by identifier and not by index, so the condition names the templates it means. In
        // the current order it is true at 7, 9 and 10.
        const bool dashed = d[i].identifier == u"invoice_overpaid" || d[i].identifier == u"review_request" ||
                            d[i].identifier == u"recall";
        // The count is exact, so a missing dash fails as well as a second one. A plain hyphen, as
        // in "Kalender-Anhang", is a different character and does not count.
        EXPECT_EQ(d[i].informalBody.count(QChar(0x2014)), dashed ? 1 : 0) << i;
        EXPECT_EQ(d[i].formalBody.count(QChar(0x2014)), dashed ? 1 : 0) << i;
    }
    // Appointment reminder: nine lines joined by eight line feeds, with none after the last line.
    EXPECT_EQ(d[2].informalBody.count(u'\n'), 8);
    // Appointment changes: ten lines and so nine line feeds. The greeting and the practice name
    // stand on separate lines here, where the appointment reminder closes with a single line.
    EXPECT_EQ(d[11].formalBody.count(u'\n'), 9);
}

// Both lookups compare the text as it is given, without trimming or folding case, and report a
// miss as an empty optional.
TEST(EmailTemplateDefaults, ByTitleIsExact) {
    // Fatal, because the next line dereferences the result of the same lookup, and dereferencing
    // an empty optional is undefined behaviour.
    ASSERT_TRUE(EmailTemplateDefaults::byTitle(u"Mahnung"_qs));
    EXPECT_EQ(EmailTemplateDefaults::byTitle(u"Mahnung"_qs)->identifier, u"invoice_dunning"_qs);
    // Differs from the title only in the case of the first letter.
    EXPECT_FALSE(EmailTemplateDefaults::byTitle(u"mahnung"_qs));
    // Differs from the title only by a leading blank, which shows that the lookup does not trim
    // its input.
    EXPECT_FALSE(EmailTemplateDefaults::byTitle(u" Mahnung"_qs));
    // The arrow reads through a temporary optional that lives until the end of the full
    // expression, so the title is still valid while it is compared.
    EXPECT_EQ(EmailTemplateDefaults::byIdentifier(u"recall"_qs)->title, u"Folgerezept-Erinnerung"_qs);
    // true selects the formal body and false, on the next line, the informal one. The two
    // salutations differ, so swapped bodies would fail both checks.
    EXPECT_TRUE(EmailTemplateDefaults::byIdentifier(u"recall"_qs)->body(true).startsWith(u"{{anrede_formell}}"_qs));
    EXPECT_TRUE(EmailTemplateDefaults::byIdentifier(u"recall"_qs)->body(false).startsWith(u"{{anrede_lieb}}"_qs));
    // Identifiers are case-sensitive too: "recall" finds an entry and "Recall" does not.
    EXPECT_FALSE(EmailTemplateDefaults::byIdentifier(u"Recall"_qs));
}

// Covers the three ways to an identifier: the exact built-in title, the two legacy titles and the
// slug for other text.
TEST(EmailTemplateDefaults, IdentifierForTitle) {
    // Rows one to three are built-in titles, four and five the legacy ones, the rest slugs. " Neue
    // Termine " is not an exact title, so it gives "neue_termine" and not "new_appointments". In
    // "Café Olé" the é is no umlaut and counts as a separator: the first é and the blank after it
    // become one "_", and the last é is dropped at the end, which leaves "caf_ol". Titles with no
    // usable character, and a null string, give "template".
    const std::vector<std::pair<QString, QString>> cases = {
        {u"Geburtstagsgruß"_qs, u"birthday"_qs},
        {u"Terminänderung"_qs, u"appointment_changes"_qs},
        {u"Erinnerung offene Termine"_qs, u"open_appointments_reminder"_qs},
        {u"Errinnerung offene Termine"_qs, u"open_appointments_reminder"_qs},
        {u"Falscher Zahlbetrag"_qs, u"invoice_wrong_amount"_qs},
        {u"Rückruf Ärztin \u2013 Größe"_qs, u"rueckruf_aerztin_groesse"_qs},
        {u"Übung: Rücken & Schulter"_qs, u"uebung_ruecken_schulter"_qs},
        {u"Praxis-Info 2024"_qs, u"praxis_info_2024"_qs},
        {u" Neue  Termine "_qs, u"neue_termine"_qs},
        {u"geburtstagsgruß"_qs, u"geburtstagsgruss"_qs},
        {u"Café Olé"_qs, u"caf_ol"_qs},
        {u"__x__"_qs, u"x"_qs},
        {u"?!… –"_qs, u"template"_qs},
        {QString(), u"template"_qs},
        {u"GRUẞ AN ÄLTERE"_qs, u"gruss_an_aeltere"_qs},  // capital sharp s lower-cases to ß
        {u"ÖL UND ÜBUNG"_qs, u"oel_und_uebung"_qs},
        {u"Señora Çelik"_qs, u"se_ora_elik"_qs},
        {u"Info\U0001F600Tag"_qs, u"info_tag"_qs},  // a surrogate pair is one run
    };
    // The title is streamed as UTF-8 text, because the failing row could not be told from the loop
    // variables in the expression alone.
    for (const auto& [title, id] : cases)
        EXPECT_EQ(EmailTemplateDefaults::identifierForTitle(title), id) << title.toStdString();
}

// Every body of both forms of address, line by line as the practices know them.
TEST(EmailTemplateDefaults, EveryBodyLineByLine) {
    // Holds each body as a list of lines instead of one string with escapes, so that a differing
    // line is easy to find in the table.
    struct Expected {
        QString identifier;
        QString title;
        QStringList informal;
        QStringList formal;
    };
    // One row for each template in the order of definitions(), with the informal lines before the
    // formal ones. Adding, removing or moving a template means changing this table and the one in
    // the first test together.
    const std::vector<Expected> expected = {
        {u"birthday"_qs, u"Geburtstagsgruß"_qs,
         {u"{{anrede_lieb}} {{patient_vorname}},"_qs,
          u""_qs,
          u"wir wünschen dir alles Gute zum Geburtstag!"_qs,
          u""_qs,
          u"Dein Team von {{praxis_name}}"_qs},
         {u"{{anrede_formell}},"_qs,
          u""_qs,
          u"wir wünschen Ihnen alles Gute zum Geburtstag!"_qs,
          u""_qs,
          u"Ihr Team von {{praxis_name}}"_qs}},
        {u"new_appointments"_qs, u"Neue Termine"_qs,
         {u"{{anrede_lieb}} {{patient_vorname}},"_qs,
          u""_qs,
          u"hier sind deine neuen Termine:"_qs,
          u"{{terminliste}}"_qs,
          u""_qs,
          u"{{aufgaben}}"_qs,
          u""_qs,
          u"Viele Grüße"_qs,
          u"{{praxis_name}}"_qs},
         {u"{{anrede_formell}},"_qs,
          u""_qs,
          u"hier sind Ihre neuen Termine:"_qs,
          u"{{terminliste}}"_qs,
          u""_qs,
          u"{{aufgaben}}"_qs,
          u""_qs,
          u"Viele Grüße"_qs,
          u"{{praxis_name}}"_qs}},
        {u"appointment_reminder"_qs, u"Terminerinnerung"_qs,
         {u"{{anrede_lieb}} {{patient_vorname}},"_qs,
          u""_qs,
          u"kurze Erinnerung an deinen Termin morgen den {{termin_datum}} um {{termin_uhrzeit}} Uhr."_qs,
          u""_qs,
          u"{{terminliste}}"_qs,
          u""_qs,
          u"Den Termin kannst du über den beigefügten Kalender-Anhang direkt in deinen Kalender übernehmen."_qs,
          u""_qs,
          u"Dein Team von {{praxis_name}}"_qs},
         {u"{{anrede_formell}},"_qs,
          u""_qs,
          u"kurze Erinnerung an Ihren Termin morgen den {{termin_datum}} um {{termin_uhrzeit}} Uhr."_qs,
          u""_qs,
          u"{{terminliste}}"_qs,
          u""_qs,
          u"Den Termin können Sie über den beigefügten Kalender-Anhang direkt in Ihren Kalender übernehmen."_qs,
          u""_qs,
          u"Ihr Team von {{praxis_name}}"_qs}},
        {u"invoice"_qs, u"Rechnung"_qs,
         {u"{{anrede_lieb}} {{patient_vorname}},"_qs,
          u""_qs,
          u"anbei erhältst du deine Rechnung {{rechnungsnummer}}."_qs,
          u"Terminliste:"_qs,
          u"{{terminliste}}"_qs,
          u"Offener Betrag: {{offener_betrag}}"_qs,
          u""_qs,
          u"Viele Grüße"_qs,
          u"{{praxis_name}}"_qs},
         {u"{{anrede_formell}},"_qs,
          u""_qs,
          u"anbei erhalten Sie Ihre Rechnung {{rechnungsnummer}}."_qs,
          u"Terminliste:"_qs,
          u"{{terminliste}}"_qs,
          u"Offener Betrag: {{offener_betrag}}"_qs,
          u""_qs,
          u"Viele Grüße"_qs,
          u"{{praxis_name}}"_qs}},
        {u"invoice_reminder"_qs, u"Rechnungserinnerung"_qs,
         {u"{{anrede_lieb}} {{patient_vorname}},"_qs,
          u""_qs,
          u"wir möchten dich freundlich an die offene Rechnung {{rechnungsnummer}} erinnern."_qs,
          u"Offener Betrag: {{offener_betrag}}"_qs,
          u""_qs,
          u"Danke und viele Grüße"_qs,
          u"{{praxis_name}}"_qs},
         {u"{{anrede_formell}},"_qs,
          u""_qs,
          u"wir möchten Sie freundlich an die offene Rechnung {{rechnungsnummer}} erinnern."_qs,
          u"Offener Betrag: {{offener_betrag}}"_qs,
          u""_qs,
          u"Danke und viele Grüße"_qs,
          u"{{praxis_name}}"_qs}},
        {u"invoice_dunning"_qs, u"Mahnung"_qs,
         {u"{{anrede_lieb}} {{patient_vorname}},"_qs,
          u""_qs,
          u"trotz unserer Erinnerung ist die Rechnung {{rechnungsnummer}} weiterhin offen."_qs,
          u"Rechnungsbetrag: {{rechnungsbetrag}}"_qs,
          u"Mahngebühr: {{mahngebuehr}}"_qs,
          u"Offener Betrag: {{offener_betrag}}"_qs,
          u""_qs,
          u"Bitte begleiche den offenen Betrag inklusive Mahngebühr innerhalb der nächsten {{mahnfrist_tage}} Tage."_qs,
          u""_qs,
          u"Viele Grüße"_qs,
          u"{{praxis_name}}"_qs},
         {u"{{anrede_formell}},"_qs,
          u""_qs,
          u"trotz unserer Erinnerung ist die Rechnung {{rechnungsnummer}} weiterhin offen."_qs,
          u"Rechnungsbetrag: {{rechnungsbetrag}}"_qs,
          u"Mahngebühr: {{mahngebuehr}}"_qs,
          u"Offener Betrag: {{offener_betrag}}"_qs,
          u""_qs,
          u"Wir bitten Sie, den offenen Betrag inklusive Mahngebühr innerhalb der nächsten {{mahnfrist_tage}} Tage zu begleichen."_qs,
          u""_qs,
          u"Mit freundlichen Grüßen"_qs,
          u"{{praxis_name}}"_qs}},
        {u"invoice_wrong_amount"_qs, u"Zu wenig gezahlt"_qs,
         {u"{{anrede_lieb}} {{patient_vorname}},"_qs,
          u""_qs,
          u"zu der Rechnung {{rechnungsnummer}} haben wir eine Zahlung erhalten, die unter dem Rechnungsbetrag liegt."_qs,
          u"Rechnungsbetrag: {{rechnungsbetrag}}"_qs,
          u"Erhalten: {{erhaltener_betrag}}"_qs,
          u""_qs,
          u"Bitte überweise den noch offenen Differenzbetrag. Bei Rückfragen melde dich gern."_qs,
          u""_qs,
          u"Viele Grüße"_qs,
          u"{{praxis_name}}"_qs},
         {u"{{anrede_formell}},"_qs,
          u""_qs,
          u"zu der Rechnung {{rechnungsnummer}} haben wir eine Zahlung erhalten, die unter dem Rechnungsbetrag liegt."_qs,
          u"Rechnungsbetrag: {{rechnungsbetrag}}"_qs,
          u"Erhalten: {{erhaltener_betrag}}"_qs,
          u""_qs,
          u"Bitte überweisen Sie den noch offenen Differenzbetrag. Bei Rückfragen melden Sie sich gern."_qs,
          u""_qs,
          u"Viele Grüße"_qs,
          u"{{praxis_name}}"_qs}},
        {u"invoice_overpaid"_qs, u"Zu viel gezahlt"_qs,
         {u"{{anrede_lieb}} {{patient_vorname}},"_qs,
          u""_qs,
          u"zu der Rechnung {{rechnungsnummer}} haben wir eine Zahlung erhalten, die über dem Rechnungsbetrag liegt."_qs,
          u"Rechnungsbetrag: {{rechnungsbetrag}}"_qs,
          u"Erhalten: {{erhaltener_betrag}}"_qs,
          u""_qs,
          u"Du musst nichts weiter tun — wir überweisen dir den zu viel gezahlten Betrag zurück. Bei Rückfragen melde dich gern."_qs,
          u""_qs,
          u"Viele Grüße"_qs,
          u"{{praxis_name}}"_qs},
         {u"{{anrede_formell}},"_qs,
          u""_qs,
          u"zu der Rechnung {{rechnungsnummer}} haben wir eine Zahlung erhalten, die über dem Rechnungsbetrag liegt."_qs,
          u"Rechnungsbetrag: {{rechnungsbetrag}}"_qs,
          u"Erhalten: {{erhaltener_betrag}}"_qs,
          u""_qs,
          u"Sie müssen nichts weiter tun — wir überweisen Ihnen den zu viel gezahlten Betrag zurück. Bei Rückfragen melden Sie sich gern."_qs,
          u""_qs,
          u"Viele Grüße"_qs,
          u"{{praxis_name}}"_qs}},
        {u"open_appointments_reminder"_qs, u"Erinnerung offene Termine"_qs,
         {u"{{anrede_lieb}} {{patient_vorname}},"_qs,
          u""_qs,
          u"bitte buche deine offenen Termine. Melde dich gern, wenn du Fragen hast."_qs,
          u""_qs,
          u"Viele Grüße"_qs,
          u"{{praxis_name}}"_qs},
         {u"{{anrede_formell}},"_qs,
          u""_qs,
          u"bitte buchen Sie Ihre offenen Termine. Melden Sie sich gern, wenn Sie Fragen haben."_qs,
          u""_qs,
          u"Viele Grüße"_qs,
          u"{{praxis_name}}"_qs}},
        {u"review_request"_qs, u"Bewertungsanfrage"_qs,
         {u"{{anrede_lieb}} {{patient_vorname}},"_qs,
          u""_qs,
          u"deine Behandlung bei uns ist abgeschlossen — wir hoffen, es geht dir besser!"_qs,
          u""_qs,
          u"Wie zufrieden warst du mit uns? Über eine kurze Rückmeldung freuen wir uns sehr."_qs,
          u""_qs,
          u"Dein Team von {{praxis_name}}"_qs},
         {u"{{anrede_formell}},"_qs,
          u""_qs,
          u"Ihre Behandlung bei uns ist abgeschlossen — wir hoffen, es geht Ihnen besser!"_qs,
          u""_qs,
          u"Wie zufrieden waren Sie mit uns? Über eine kurze Rückmeldung freuen wir uns sehr."_qs,
          u""_qs,
          u"Ihr Team von {{praxis_name}}"_qs}},
        {u"recall"_qs, u"Folgerezept-Erinnerung"_qs,
         {u"{{anrede_lieb}} {{patient_vorname}},"_qs,
          u""_qs,
          u"dein Rezept bei uns ist aufgebraucht. Wenn die Behandlung weitergehen soll, hol dir bei deinem Arzt ein Folgerezept und melde dich bei uns — wir planen die nächsten Termine gern gleich mit ein."_qs,
          u""_qs,
          u"Dein Team von {{praxis_name}}"_qs},
         {u"{{anrede_formell}},"_qs,
          u""_qs,
          u"Ihr Rezept bei uns ist aufgebraucht. Wenn die Behandlung weitergehen soll, holen Sie sich bei Ihrem Arzt ein Folgerezept und melden Sie sich bei uns — wir planen die nächsten Termine gern gleich mit ein."_qs,
          u""_qs,
          u"Ihr Team von {{praxis_name}}"_qs}},
        {u"appointment_changes"_qs, u"Terminänderung"_qs,
         {u"{{anrede_lieb}} {{patient_vorname}},"_qs,
          u""_qs,
          u"es gibt eine Änderung bei deinen Terminen:"_qs,
          u""_qs,
          u"{{terminliste}}"_qs,
          u""_qs,
          u"Der beigefügte Kalender-Anhang aktualisiert deinen Kalender automatisch."_qs,
          u""_qs,
          u"Viele Grüße"_qs,
          u"{{praxis_name}}"_qs},
         {u"{{anrede_formell}},"_qs,
          u""_qs,
          u"es gibt eine Änderung bei Ihren Terminen:"_qs,
          u""_qs,
          u"{{terminliste}}"_qs,
          u""_qs,
          u"Der beigefügte Kalender-Anhang aktualisiert Ihren Kalender automatisch."_qs,
          u""_qs,
          u"Viele Grüße"_qs,
          u"{{praxis_name}}"_qs}},
    };
    const auto& defs = EmailTemplateDefaults::definitions();
    // Guards the shared index as in the first test: expected must not be shorter than the list
    // that the loop walks.
    ASSERT_EQ(defs.size(), expected.size());
    for (std::size_t i = 0; i < defs.size(); ++i) {
        // Adds the identifier to every failure reported in this iteration, which is why the checks
        // below stream no index. The trace ends with the loop body's scope.
        SCOPED_TRACE(expected[i].identifier.toStdString());
        EXPECT_EQ(defs[i].identifier, expected[i].identifier);
        EXPECT_EQ(defs[i].title, expected[i].title);
        // join() puts the line feed between the entries and not after the last one. The five
        // birthday lines therefore give four line feeds and no trailing one, matching the first
        // spot check above.
        EXPECT_EQ(defs[i].informalBody, expected[i].informal.join(u'\n'));
        EXPECT_EQ(defs[i].formalBody, expected[i].formal.join(u'\n'));
        // Names a carriage return as an error of its own, so a body with Windows line ends gives a
        // clearer message than the long string comparison above. EXPECT lets this check run even
        // when that comparison has failed.
        EXPECT_FALSE(defs[i].informalBody.contains(u'\r'));
        EXPECT_FALSE(defs[i].formalBody.endsWith(u'\n'));
        // Only the informal bodies use the informal salutation and the first name, only the formal ones
        // the formal salutation.
        EXPECT_TRUE(defs[i].informalBody.contains(u"{{anrede_lieb}}"_qs));
        EXPECT_TRUE(defs[i].informalBody.contains(u"{{patient_vorname}}"_qs));
        // contains() looks through the whole body, where the first test checks only its start, so
        // a salutation of the wrong form in the middle of the text is caught as well.
        EXPECT_FALSE(defs[i].informalBody.contains(u"{{anrede_formell}}"_qs));
        EXPECT_TRUE(defs[i].formalBody.contains(u"{{anrede_formell}}"_qs));
        EXPECT_FALSE(defs[i].formalBody.contains(u"{{anrede_lieb}}"_qs));
        EXPECT_FALSE(defs[i].formalBody.contains(u"{{patient_vorname}}"_qs));
    }
}

}  // namespace
}  // namespace halvex
