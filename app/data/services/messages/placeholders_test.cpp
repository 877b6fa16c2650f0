/*
 * Checks the salutations, the rendering of patient texts, the removal of keys from inserted values
 * and the key lists per template. The cases call the free functions and the static methods of
 * EmailPlaceholder directly, with patients built in memory, and compare whole strings or ordered
 * lists. A changed key, description or list order therefore has to be changed here as well.
 */
#include "data/services/messages/placeholders.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Sets just the three patient fields that the rendering reads; the others keep their defaults.
Patient patient(const QString& first, const QString& last, std::optional<QString> gender) {
    Patient p;
    p.firstName = first;
    p.lastName = last;
    p.gender = std::move(gender);
    return p;
}

TEST(Placeholders, SalutationsByGender) {
    struct Case {
        std::optional<QString> gender;
        QString lieb;
        QString formell;
    };
    // The rows mix spaces, upper case, German and English words and both spellings of the umlaut.
    // "notSpecified", "x" and no value must be greeted exactly like "divers", without Herr or
    // Frau.
    const std::vector<Case> cases = {
        {u" Weiblich "_qs, u"Liebe"_qs, u"Sehr geehrte Frau Wagner"_qs},
        {u"female"_qs, u"Liebe"_qs, u"Sehr geehrte Frau Wagner"_qs},
        {u"F"_qs, u"Liebe"_qs, u"Sehr geehrte Frau Wagner"_qs},
        {u"frau"_qs, u"Liebe"_qs, u"Sehr geehrte Frau Wagner"_qs},
        {u"M"_qs, u"Lieber"_qs, u"Sehr geehrter Herr Wagner"_qs},
        {u"Männlich"_qs, u"Lieber"_qs, u"Sehr geehrter Herr Wagner"_qs},
        {u"maennlich"_qs, u"Lieber"_qs, u"Sehr geehrter Herr Wagner"_qs},
        {u"mann"_qs, u"Lieber"_qs, u"Sehr geehrter Herr Wagner"_qs},
        {u"male"_qs, u"Lieber"_qs, u"Sehr geehrter Herr Wagner"_qs},
        {u"divers"_qs, u"Hallo"_qs, u"Guten Tag Kim Wagner"_qs},
        {u"d"_qs, u"Hallo"_qs, u"Guten Tag Kim Wagner"_qs},
        {u"notSpecified"_qs, u"Hallo"_qs, u"Guten Tag Kim Wagner"_qs},
        {u"x"_qs, u"Hallo"_qs, u"Guten Tag Kim Wagner"_qs},
        {std::nullopt, u"Hallo"_qs, u"Guten Tag Kim Wagner"_qs},
    };
    for (const Case& c : cases) {
        // The gender is added to the failure message, since otherwise a failing row could not be
        // told from its neighbours.
        EXPECT_EQ(buildAnredeLieb(c.gender), c.lieb) << c.gender.value_or(u"null"_qs).toStdString();
        EXPECT_EQ(buildAnredeFormell(c.gender, u"Kim"_qs, u"Wagner"_qs), c.formell)
            << c.gender.value_or(u"null"_qs).toStdString();
    }
    // Missing names: the neutral form trims the space before "Wagner", but the space that belongs
    // to the greeting itself stays, as the next two expectations show.
    EXPECT_EQ(buildAnredeFormell(u"divers"_qs, QString(), u"Wagner"_qs), u"Guten Tag Wagner"_qs);
    EXPECT_EQ(buildAnredeFormell(u"weiblich"_qs, u"Lena"_qs, QString()), u"Sehr geehrte Frau "_qs);
    EXPECT_EQ(buildAnredeFormell(std::nullopt, QString(), QString()), u"Guten Tag "_qs);
}

TEST(Placeholders, RendersPatientAndPracticeAndEmptiesBackendKeys) {
    // The stray spaces in both names and in the gender must not reach the result.
    const Patient lena = patient(u" Lena "_qs, u"Wagner "_qs, u" Weiblich "_qs);
    // The bars separate the parts so that an emptied key can be seen. The ten keys from
    // "{{aufgaben}}" to "{{erhaltener_betrag}}" stand together and must leave nothing between two
    // bars.
    const QString text =
        u"{{anrede_lieb}} {{patient_vorname}},|{{anrede_formell}},|{{patient_vollname}}|{{patient_nachname}}|"
        u"{{praxis_name}}|{{aufgaben}}{{termin_datum}}{{termin_uhrzeit}}{{terminliste}}{{therapeut_name}}"
        u"{{rechnungsnummer}}{{offener_betrag}}{{rechnungsbetrag}}{{mahngebuehr}}{{erhaltener_betrag}}|"
        u"{{mahnfrist_tage}}|{{praxis_telefon}}|{{unbekannt}}|{{PRAXIS_NAME}}|{praxis_name}"_qs;
    // The tail has to come back unchanged: two known keys that are not filled here, an unknown
    // key, a key in upper case, since matching is case-sensitive, and a name in single braces.
    EXPECT_EQ(renderPatientPlaceholders(lena, u"Praxis Sonnenhof"_qs, text),
              u"Liebe Lena,|Sehr geehrte Frau Wagner,|Lena Wagner|Wagner|Praxis Sonnenhof||"
              u"{{mahnfrist_tage}}|{{praxis_telefon}}|{{unbekannt}}|{{PRAXIS_NAME}}|{praxis_name}"_qs);

    // A patient without first name: the full name is the last name alone.
    EXPECT_EQ(renderPatientPlaceholders(patient(QString(), u"Brandt"_qs, u"divers"_qs), u"P"_qs,
                                        u"{{anrede_formell}}/{{patient_vollname}}"_qs),
              u"Guten Tag Brandt/Brandt"_qs);
}

TEST(Placeholders, ValuesCannotBringInPlaceholders) {
    // Keys inside names are dropped, so neither the later keys on the device nor the backend's fill them.
    const Patient p = patient(u"{{praxis_name}}Jonas"_qs, u"Becker{{mahnfrist_tage}}"_qs, u"m"_qs);
    // In the practice name "{{{{aufgaben}}}}" first shrinks to "{{}}" and then vanishes, which
    // needs the repeated removal. The "{{terminliste}}" of the template itself is emptied as
    // usual, so the result ends with a space.
    EXPECT_EQ(
        renderPatientPlaceholders(p, u"Praxis {{terminliste}}am {{{{aufgaben}}}}Markt"_qs,
                                  u"{{patient_vorname}} {{patient_nachname}} – {{praxis_name}} {{terminliste}}"_qs),
        u"Jonas Becker – Praxis am Markt "_qs);
    // At the first brace the text reads "{{{a", which is not the key, so that brace is copied. The
    // key matches one position later, and the last brace is left over: "{x}".
    EXPECT_EQ(replacePlaceholderKeys(u"{{{a}}}"_qs, {{u"{{a}}"_qs, u"x"_qs}}), u"{x}"_qs);
    EXPECT_EQ(replacePlaceholderKeys(u"{{a}}{{b}}"_qs, {{u"{{a}}"_qs, u"{{b}}"_qs}, {u"{{b}}"_qs, u"y"_qs}}),
              u"{{b}}y"_qs);  // an inserted value is not read again
}

// Reduces a list to its keys in order, so the comparisons below check the sequence too.
QStringList keys(const QList<EmailPlaceholder>& list) {
    QStringList out;
    for (const EmailPlaceholder& p : list) out.append(p.key);
    return out;
}

TEST(Placeholders, ListsPerIdentifierAndTitle) {
    // The five keys that open each specific list; `with` appends what differs per identifier.
    const QStringList base = {u"{{anrede_lieb}}"_qs, u"{{anrede_formell}}"_qs, u"{{patient_vorname}}"_qs,
                              u"{{patient_nachname}}"_qs, u"{{patient_vollname}}"_qs};
    auto with = [&](QStringList tail) { return base + tail; };
    const QString P = u"{{praxis_name}}"_qs;
    // The title checks below pick rows 7, 8 and 10 by index, so a new row belongs at the end, or
    // those indexes have to be adjusted.
    const std::vector<std::pair<QString, QStringList>> cases = {
        {u"birthday"_qs, with({P})},
        {u"review_request"_qs, with({P})},
        {u"new_appointments"_qs, with({u"{{terminliste}}"_qs, u"{{therapeut_name}}"_qs, u"{{aufgaben}}"_qs, P})},
        {u"appointment_changes"_qs, with({u"{{terminliste}}"_qs, u"{{therapeut_name}}"_qs, u"{{aufgaben}}"_qs, P})},
        {u"appointment_reminder"_qs,
         with({u"{{termin_datum}}"_qs, u"{{termin_uhrzeit}}"_qs, u"{{therapeut_name}}"_qs, P})},
        {u"invoice"_qs, with({u"{{rechnungsnummer}}"_qs, u"{{offener_betrag}}"_qs, u"{{terminliste}}"_qs, P})},
        {u"invoice_reminder"_qs, with({u"{{rechnungsnummer}}"_qs, u"{{offener_betrag}}"_qs, P})},
        {u"invoice_dunning"_qs, with({u"{{rechnungsnummer}}"_qs, u"{{rechnungsbetrag}}"_qs, u"{{mahngebuehr}}"_qs,
                                      u"{{offener_betrag}}"_qs, u"{{mahnfrist_tage}}"_qs, P})},
        {u"open_appointments_reminder"_qs, with({u"{{terminliste}}"_qs, P})},
        {u"recall"_qs, with({u"{{praxis_telefon}}"_qs, P})},
        {u"invoice_wrong_amount"_qs,
         with({u"{{rechnungsnummer}}"_qs, u"{{rechnungsbetrag}}"_qs, u"{{erhaltener_betrag}}"_qs, P})},
        {u"invoice_overpaid"_qs,
         with({u"{{rechnungsnummer}}"_qs, u"{{rechnungsbetrag}}"_qs, u"{{erhaltener_betrag}}"_qs, P})},
    };
    for (const auto& [id, expected] : cases)
        EXPECT_EQ(keys(EmailPlaceholder::forIdentifier(id)), expected) << id.toStdString();

    // Written out in full because the full name stands before the first name here, so `base` does
    // not fit.
    const QStringList general = {u"{{anrede_lieb}}"_qs,     u"{{anrede_formell}}"_qs,   u"{{patient_vollname}}"_qs,
                                 u"{{patient_vorname}}"_qs, u"{{patient_nachname}}"_qs, u"{{termin_datum}}"_qs,
                                 u"{{termin_uhrzeit}}"_qs,  u"{{terminliste}}"_qs,      u"{{praxis_name}}"_qs,
                                 u"{{therapeut_name}}"_qs,  u"{{rechnungsnummer}}"_qs,  u"{{offener_betrag}}"_qs};
    // A capital letter is enough to miss the "birthday" list and get the general one, just like an
    // identifier without a list.
    EXPECT_EQ(keys(EmailPlaceholder::forIdentifier(u"Birthday"_qs)), general);
    EXPECT_EQ(keys(EmailPlaceholder::forIdentifier(u"praxis_info"_qs)), general);

    // A title is first turned into an identifier; the list must equal the one of that identifier.
    EXPECT_EQ(keys(EmailPlaceholder::forTitle(u"Mahnung"_qs)), cases[7].second);
    EXPECT_EQ(keys(EmailPlaceholder::forTitle(u"Errinnerung offene Termine"_qs)), cases[8].second);
    EXPECT_EQ(keys(EmailPlaceholder::forTitle(u"Falscher Zahlbetrag"_qs)), cases[10].second);
    // This title is expected to give the general list, not the one for "birthday".
    EXPECT_EQ(keys(EmailPlaceholder::forTitle(u"Geburtstag"_qs)), general);

    // Has to be raised with each key added to the table.
    EXPECT_EQ(EmailPlaceholder::all().size(), 18);
    EXPECT_EQ(EmailPlaceholder::byKey(u"{{aufgaben}}"_qs)->description,
              u"Aufforderung an den Patienten (Anamnesebogen ausfüllen, Daten vervollständigen, Dokumente bestätigen) "
              u"inklusive Link-Button \u2013 wird automatisch passend eingefügt oder ausgeblendet"_qs);
    EXPECT_TRUE(EmailPlaceholder::byKey(u"{{anrede_formell}}"_qs)
                    ->description.startsWith(u"Formelle Anrede inkl. Nachname, z. B. Sehr geehrter Herr "_qs));
}

}  // namespace
}  // namespace halvex
