#include "data/entities/email_templates/email_template_defaults.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(EmailTemplateDefaults, TwelveDefinitionsInListOrder) {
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
    const auto& defs = EmailTemplateDefaults::definitions();
    ASSERT_EQ(defs.size(), expected.size());
    for (std::size_t i = 0; i < defs.size(); ++i) {
        EXPECT_EQ(defs[i].identifier, expected[i].first);
        EXPECT_EQ(defs[i].title, expected[i].second);
        EXPECT_TRUE(defs[i].informalBody.startsWith(u"{{anrede_lieb}} {{patient_vorname}},\n\n"_qs)) << i;
        EXPECT_TRUE(defs[i].formalBody.startsWith(u"{{anrede_formell}},\n\n"_qs)) << i;
        EXPECT_TRUE(defs[i].informalBody.endsWith(u"{{praxis_name}}"_qs)) << i;
        EXPECT_TRUE(defs[i].formalBody.endsWith(u"{{praxis_name}}"_qs)) << i;
        EXPECT_FALSE(defs[i].informalBody.contains(u"\\n"_qs)) << i;  // real line breaks, no escapes
    }
}

TEST(EmailTemplateDefaults, BodiesCharacterForCharacter) {
    const auto& d = EmailTemplateDefaults::definitions();
    EXPECT_EQ(
        d[0].informalBody,
        u"{{anrede_lieb}} {{patient_vorname}},\n\nwir wünschen dir alles Gute zum Geburtstag!\n\nDein Team von {{praxis_name}}"_qs);
    EXPECT_EQ(
        d[0].formalBody,
        u"{{anrede_formell}},\n\nwir wünschen Ihnen alles Gute zum Geburtstag!\n\nIhr Team von {{praxis_name}}"_qs);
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
    EXPECT_EQ(
        d[1].formalBody,
        u"{{anrede_formell}},\n\nhier sind Ihre neuen Termine:\n{{terminliste}}\n\n{{aufgaben}}\n\nViele Grüße\n{{praxis_name}}"_qs);
    // The em dash (U+2014) stands in both forms of exactly these three templates.
    for (std::size_t i = 0; i < d.size(); ++i) {
        const bool dashed = d[i].identifier == u"invoice_overpaid" || d[i].identifier == u"review_request" ||
                            d[i].identifier == u"recall";
        EXPECT_EQ(d[i].informalBody.count(QChar(0x2014)), dashed ? 1 : 0) << i;
        EXPECT_EQ(d[i].formalBody.count(QChar(0x2014)), dashed ? 1 : 0) << i;
    }
    EXPECT_EQ(d[2].informalBody.count(u'\n'), 8);
    EXPECT_EQ(d[11].formalBody.count(u'\n'), 9);
}

TEST(EmailTemplateDefaults, ByTitleIsExact) {
    ASSERT_TRUE(EmailTemplateDefaults::byTitle(u"Mahnung"_qs));
    EXPECT_EQ(EmailTemplateDefaults::byTitle(u"Mahnung"_qs)->identifier, u"invoice_dunning"_qs);
    EXPECT_FALSE(EmailTemplateDefaults::byTitle(u"mahnung"_qs));
    EXPECT_FALSE(EmailTemplateDefaults::byTitle(u" Mahnung"_qs));
}

TEST(EmailTemplateDefaults, IdentifierForTitle) {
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
    for (const auto& [title, id] : cases)
        EXPECT_EQ(EmailTemplateDefaults::identifierForTitle(title), id) << title.toStdString();
}

}  // namespace
}  // namespace halvex
