/*
 * Keeps the table of "{{…}}" keys for patient texts, picks the keys that suit a template, and
 * fills the patient and practice keys of a text. The lists per template go through placeholders()
 * and byKey() to the table in all(), so a description is written in one place. Rendering trims the
 * names, builds both salutations, strips keys out of the values and hands one list of pairs to
 * replacePlaceholderKeys(). Apart from constant tables nothing is kept between calls.
 */
#include "data/services/messages/placeholders.h"

#include "data/entities/email_templates/email_template_defaults.h"

#include <QRegularExpression>

namespace halvex {

namespace {

enum class NormalGender { male, female, diverse, unknown };

// Trims and lower-cases before comparing, so " Weiblich " gives female. No value is treated like
// an empty text, and both end as unknown together with unlisted words.
NormalGender normalizeGender(const std::optional<QString>& gender) {
    const QString g = gender.value_or(QString()).trimmed().toLower();
    if (g == u"male" || g == u"m" || g == u"mann" || g == u"maennlich" || g == u"männlich") return NormalGender::male;
    if (g == u"female" || g == u"f" || g == u"frau" || g == u"weiblich") return NormalGender::female;
    if (g == u"diverse" || g == u"divers" || g == u"d") return NormalGender::diverse;
    return NormalGender::unknown;
}

// These constants serve the table, the lists per identifier and the rendering alike, so a key
// changed here changes in all three.
const QString kL = u"{{anrede_lieb}}"_qs;
const QString kF = u"{{anrede_formell}}"_qs;
const QString kV = u"{{patient_vorname}}"_qs;
const QString kN = u"{{patient_nachname}}"_qs;
const QString kG = u"{{patient_vollname}}"_qs;
const QString kP = u"{{praxis_name}}"_qs;

// Keeps the order of `keys` and takes the description from the table. A key that the table lacks
// is dropped without a message, so a new key has to be added to all() before a list can offer it.
QList<EmailPlaceholder> placeholders(std::initializer_list<QString> keys) {
    QList<EmailPlaceholder> list;
    for (const QString& key : keys)
        if (auto p = EmailPlaceholder::byKey(key)) list.append(*p);
    return list;
}

}  // namespace

const QList<EmailPlaceholder>& EmailPlaceholder::all() {
    // Built on the first call and then shared; callers get a reference that stays valid while the
    // program runs.
    static const QList<EmailPlaceholder> list = {
        {kL, u"Liebe/Lieber automatisch nach Geschlecht, bei Divers wird Hallo verwendet"_qs},
        {kF, u"Formelle Anrede inkl. Nachname, z. B. Sehr geehrter Herr Becker"_qs},
        {kV, u"Vorname des Patienten"_qs},
        {kN, u"Nachname des Patienten"_qs},
        {kG, u"Voller Name des Patienten"_qs},
        {kP, u"Name der Praxis"_qs},
        {u"{{termin_datum}}"_qs, u"Datum des Termins"_qs},
        {u"{{termin_uhrzeit}}"_qs, u"Uhrzeit des Termins"_qs},
        {u"{{therapeut_name}}"_qs, u"Name des Therapeuten"_qs},
        {u"{{terminliste}}"_qs, u"Terminliste"_qs},
        {u"{{aufgaben}}"_qs,
         u"Aufforderung an den Patienten (Anamnesebogen ausfüllen, Daten vervollständigen, Dokumente bestätigen) inklusive Link-Button – wird automatisch passend eingefügt oder ausgeblendet"_qs},
        {u"{{rechnungsnummer}}"_qs, u"Rechnungsnummer"_qs},
        {u"{{offener_betrag}}"_qs, u"Offener Betrag"_qs},
        {u"{{rechnungsbetrag}}"_qs, u"Rechnungsbetrag (Soll)"_qs},
        {u"{{mahngebuehr}}"_qs, u"Mahngebühr der Praxis"_qs},
        {u"{{erhaltener_betrag}}"_qs, u"Erhaltener Betrag (Summe der Überweisungen)"_qs},
        {u"{{mahnfrist_tage}}"_qs, u"Mahnfrist in Tagen (aus den Einstellungen)"_qs},
        {u"{{praxis_telefon}}"_qs, u"Telefonnummer der Praxis (aus den Stammdaten)"_qs},
    };
    return list;
}

std::optional<EmailPlaceholder> EmailPlaceholder::byKey(const QString& key) {
    for (const EmailPlaceholder& p : all())
        if (p.key == key) return p;
    return std::nullopt;
}

QList<EmailPlaceholder> EmailPlaceholder::forIdentifier(const QString& identifier) {
    const QString list = u"{{terminliste}}"_qs, therapist = u"{{therapeut_name}}"_qs,
                  number = u"{{rechnungsnummer}}"_qs, open = u"{{offener_betrag}}"_qs,
                  amount = u"{{rechnungsbetrag}}"_qs, received = u"{{erhaltener_betrag}}"_qs;
    if (identifier == u"birthday" || identifier == u"review_request") return placeholders({kL, kF, kV, kN, kG, kP});
    if (identifier == u"new_appointments" || identifier == u"appointment_changes")
        return placeholders({kL, kF, kV, kN, kG, list, therapist, u"{{aufgaben}}"_qs, kP});
    if (identifier == u"appointment_reminder")
        return placeholders({kL, kF, kV, kN, kG, u"{{termin_datum}}"_qs, u"{{termin_uhrzeit}}"_qs, therapist, kP});
    if (identifier == u"invoice") return placeholders({kL, kF, kV, kN, kG, number, open, list, kP});
    if (identifier == u"invoice_reminder") return placeholders({kL, kF, kV, kN, kG, number, open, kP});
    if (identifier == u"invoice_dunning")
        return placeholders(
            {kL, kF, kV, kN, kG, number, amount, u"{{mahngebuehr}}"_qs, open, u"{{mahnfrist_tage}}"_qs, kP});
    if (identifier == u"open_appointments_reminder") return placeholders({kL, kF, kV, kN, kG, list, kP});
    if (identifier == u"recall") return placeholders({kL, kF, kV, kN, kG, u"{{praxis_telefon}}"_qs, kP});
    if (identifier == u"invoice_wrong_amount" || identifier == u"invoice_overpaid")
        return placeholders({kL, kF, kV, kN, kG, number, amount, received, kP});
    // Reached by any identifier not matched above, also one in other case such as "Birthday". Here
    // the full name comes before first and last name, unlike in the lists above.
    return placeholders(
        {kL, kF, kG, kV, kN, u"{{termin_datum}}"_qs, u"{{termin_uhrzeit}}"_qs, list, kP, therapist, number, open});
}

QList<EmailPlaceholder> EmailPlaceholder::forTitle(const QString& title) {
    return forIdentifier(EmailTemplateDefaults::identifierForTitle(title));
}

QString buildAnredeLieb(const std::optional<QString>& gender) {
    switch (normalizeGender(gender)) {
        case NormalGender::female:
            return u"Liebe"_qs;
        case NormalGender::male:
            return u"Lieber"_qs;
        default:
            return u"Hallo"_qs;
    }
}

// With a known gender the last name is appended as given, so an empty one leaves "Sehr geehrte
// Frau " with its final space. Otherwise the joined name is trimmed, which drops the gap left by a
// missing first or last name.
QString buildAnredeFormell(const std::optional<QString>& gender, const QString& firstName, const QString& lastName) {
    switch (normalizeGender(gender)) {
        case NormalGender::female:
            return u"Sehr geehrte Frau "_qs + lastName;
        case NormalGender::male:
            return u"Sehr geehrter Herr "_qs + lastName;
        default:
            return u"Guten Tag "_qs + QString(firstName + u' ' + lastName).trimmed();
    }
}

QString withoutPlaceholderKeys(const QString& value) {
    // Without "{{" the pattern cannot match. The check also guarantees that `out` is not empty
    // below, so the loop runs at least once.
    if (!value.contains(u"{{")) return value;
    // Braces are excluded between the pairs, so a match is always an innermost key; "{{}}" matches
    // too.
    static const QRegularExpression key(uR"(\{\{[^{}]*\}\})"_qs);
    QString out = value;
    // Removing one key can join the braces around it into another ("{{{{x}}}}"): repeat until stable.
    for (QString before; before != out;) {
        // "{{{{x}}}}" becomes "{{}}", then empty, and a third round sees no change and ends the
        // loop. Each earlier round shortens the text, so it must end.
        before = out;
        out.remove(key);
    }
    return out;
}

// The first matching pair wins, so a key that is the beginning of another has to stand after it in
// `values`. Text that matches no key is copied character by character.
QString replacePlaceholderKeys(const QString& text, const std::vector<std::pair<QString, QString>>& values) {
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        bool replaced = false;
        // Keys are tried only at an opening brace; a key that starts with another character would
        // never be found.
        if (text[i] == u'{') {
            for (const auto& [key, value] : values) {
                // An empty key would match everywhere and move `i` by nothing, so the loop would
                // not end.
                if (!key.isEmpty() && QStringView(text).mid(i).startsWith(key)) {
                    out += value;
                    // The position moves past the key in the source text while the value goes only
                    // to `out`; this is why values are not scanned again.
                    i += key.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) out += text[i++];
    }
    return out;
}

QString renderPatientPlaceholders(const Patient& patient, const QString& practiceName, const QString& text) {
    const QString first = patient.firstName.trimmed();
    const QString last = patient.lastName.trimmed();
    const QString full = QString(first + u' ' + last).trimmed();
    std::vector<std::pair<QString, QString>> values = {
        {kL, buildAnredeLieb(patient.gender)},
        {kF, buildAnredeFormell(patient.gender, first, last)},
        {kG, full},
        {kV, first},
        {kN, last},
        {kP, practiceName},
    };
    // Stripping happens after the names are joined, so it also catches a key that only the joining
    // creates: first name "{{a" and last name "b}}" give the full name "{{a b}}", which is
    // removed.
    for (auto& [_, v] : values) v = withoutPlaceholderKeys(v);
    // These pairs carry an empty value, which deletes the key from the text. A key missing from
    // both groups is passed through unchanged.
    for (const char16_t* key : {u"{{aufgaben}}", u"{{termin_datum}}", u"{{termin_uhrzeit}}", u"{{terminliste}}",
                                u"{{therapeut_name}}", u"{{rechnungsnummer}}", u"{{offener_betrag}}",
                                u"{{rechnungsbetrag}}", u"{{mahngebuehr}}", u"{{erhaltener_betrag}}"})
        values.emplace_back(QString::fromUtf16(key), QString());
    return replacePlaceholderKeys(text, values);
}

}  // namespace halvex
