/*
 * Turns an audit entry into German display text: one sentence on who did what to which record, and
 * for an update the lines on what changed. The change lines take each column through the hidden
 * and secret checks first, and then through a label and a formatter that tries specific forms
 * before general ones. Visibility and change lines share one set of hidden columns, so they agree
 * on what is left out. Tables and columns without a label appear under their stored names. Apart
 * from constant lookup tables nothing is kept between calls, so the functions can be called in any
 * order.
 */
#include "ui/office/screens/office/history/history_lines.h"

#include "core/timestamp.h"
#include "data/billing/money/money_format.h"
#include "data/entities/enums/appointment_enums.h"
#include "data/entities/enums/staff_enums.h"
#include "utils/date_time_formatting.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

namespace halvex::history {

namespace {

// A column listed here loses its change line, and an update that touched nothing but such columns
// disappears from view altogether.
const QSet<QString>& hiddenColumns() {
    static const QSet<QString> s{u"location"_qs, u"previous_names"_qs, u"dismissed_patient_diff_keys"_qs,
                                 u"dismissed_patient_diff_key"_qs, u"ics_sequence"_qs};
    return s;
}

// The values of these columns must not be shown; changeLines reports them in one neutral line. The
// endings also catch hash and salt columns that are not listed by name, while
// "unlock_pin_updated_at" has neither ending and has to be listed.
bool isSecret(const QString& column) {
    static const QSet<QString> s{u"unlock_pin_hash"_qs,  u"unlock_pin_salt"_qs,  u"unlock_pin_updated_at"_qs,
                                 u"questionnaire_pin_hash"_qs, u"questionnaire_pin_salt"_qs};
    return s.contains(column) || column.endsWith(u"_hash"_qs) || column.endsWith(u"_salt"_qs);
}

// Kept apart from the date-time columns because these are shown as a day without a time.
bool isDateColumn(const QString& c) { return c == u"date"_qs || c == u"birth_date"_qs; }

bool isDateTimeColumn(const QString& c) {
    static const QSet<QString> s{u"created_at"_qs, u"updated_at"_qs, u"changed_at"_qs, u"start"_qs, u"end"_qs,
                                 u"no_more_appointments_confirmed_at"_qs, u"onboarding_completed_at"_qs,
                                 u"anamnesis_completed_at"_qs};
    return s.contains(c);
}

// The text form of a stored value: a text as it is, anything else as JSON.
QString textOf(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

// Takes a JSON integer as well as a text that holds one, so 42 and "42" give the same number. A
// fraction, a boolean, a null or other text gives none, and the caller goes on to its next form.
std::optional<qint64> integerOf(const Json& value) {
    if (value.is_number_integer()) return value.get<qint64>();
    if (!value.is_string()) return std::nullopt;
    bool ok = false;
    const qint64 n = textOf(value).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// None means that there is no fixed label for this value, which sends formatValue on to its
// general forms; an unknown code is therefore shown as stored instead of being lost. The table
// matters only for "status", whose codes differ between invoices and other records.
std::optional<QString> valueLabel(const QString& table, const QString& column, const Json& value) {
    if (!value.is_string()) return std::nullopt;
    const QString text = textOf(value);
    // Compares with exact case, and the first match wins.
    auto pick = [&](std::initializer_list<std::pair<const char16_t*, const char16_t*>> pairs) -> std::optional<QString> {
        for (const auto& [stored, shown] : pairs)
            if (text == QString::fromUtf16(stored)) return QString::fromUtf16(shown);
        return std::nullopt;
    };
    if (column == u"scheduling_mode"_qs) return pick({{u"fixed", u"Feste Arbeitszeiten"}, {u"roster", u"Dienstplan"}});
    if (column == u"roles"_qs) {
        const std::vector<TherapistRole> roles = parseTherapistRoleList(text);
        // Without a recognised role the stored text is shown, as joining an empty list would leave
        // a blank.
        if (roles.empty()) return std::nullopt;
        QStringList labels;
        for (TherapistRole r : roles) labels << label(r);
        return labels.join(u", "_qs);
    }
    if (column == u"review_status"_qs)
        return pick({{u"pending", u"Ausstehend"}, {u"accepted", u"Angenommen"}, {u"rejected", u"Abgelehnt"}});
    // Must stand before the general "status" branch, which reads the code as an appointment
    // status. An unknown invoice code ends here with none and is not tried against the appointment
    // names.
    if (column == u"status"_qs && table == u"invoice"_qs) {
        // Invoice codes match in any case, so "PAID" and "paid" both read "Bezahlt"; the other
        // columns compare the text as stored.
        const QString lower = text.toLower();
        static const std::pair<const char16_t*, const char16_t*> invoice[] = {
            {u"draft", u"Entwurf"},       {u"issued", u"Gestellt"},      {u"paid", u"Bezahlt"},
            {u"canceled", u"Storniert"},  {u"cancelled", u"Storniert"},  {u"overdue", u"Überfällig"}};
        for (const auto& [stored, shown] : invoice)
            if (lower == QString::fromUtf16(stored)) return QString::fromUtf16(shown);
        return std::nullopt;
    }
    if (column == u"status"_qs) {
        for (const auto& e : EnumTable<AppointmentStatus>::entries)
            if (e.name == text) return e.label.toString();
        return std::nullopt;
    }
    // Both spellings of the unspecified value lead to the same label.
    if (column == u"gender"_qs || column == u"preferred_therapist_gender"_qs)
        return pick({{u"male", u"männlich"}, {u"female", u"weiblich"}, {u"diverse", u"divers"},
                     {u"notSpecified", u"Keine Angabe"}, {u"not_specified", u"Keine Angabe"}});
    if (column == u"insurance_type"_qs)
        return pick({{u"private", u"Privat"}, {u"law", u"Gesetzlich"}, {u"professionalAssociation", u"Berufsgenossenschaft"},
                     {u"selfPayer", u"Selbstzahler"}, {u"other", u"Sonstige"}});
    return std::nullopt;
}

// What a picture line names by the table.
QString pictureLine(const QString& table, bool removed) {
    const QString verb = removed ? u"gelöscht."_qs : u"geändert."_qs;
    if (table == u"patient"_qs) return u"Das Bild des Patienten wurde "_qs + verb;
    if (table == u"therapist"_qs) return u"Das Bild des Therapeuten wurde "_qs + verb;
    if (table == u"user_profile"_qs) return u"Das Bild des Benutzers wurde "_qs + verb;
    if (table == u"office"_qs) return u"Das Bild der Praxis wurde "_qs + verb;
    return u"Das Bild wurde "_qs + verb;
}

// Both keys are present in every line, with an empty "imageUrl" where there is no picture, so a
// reader need not check whether the key exists.
QVariantMap line(QString text, QString imageUrl = {}) {
    return {{u"text"_qs, std::move(text)}, {u"imageUrl"_qs, std::move(imageUrl)}};
}

}  // namespace

bool isVisible(const AuditEntry& entry) {
    // Only an update with recorded changes can be hidden. Other operations, and updates whose
    // changes are absent, empty or not a map, stay visible.
    if (entry.operation != u"update"_qs || !entry.changes || !entry.changes->is_object() || entry.changes->empty())
        return true;
    // One column outside the hidden set is enough: "location" with "note" is visible, "location"
    // with "ics_sequence" is not. Secret columns count as visible here, so a mere PIN change still
    // appears.
    for (const auto& [column, change] : entry.changes->items())
        if (!hiddenColumns().contains(QString::fromStdString(column))) return true;
    return false;
}

// A table without an entry comes back under its own name, so a new table is still readable in the
// sentence before it gets a label.
QString tableLabel(const QString& table) {
    static const QHash<QString, QString> labels{
        {u"patient"_qs, u"Patient"_qs},
        {u"therapist"_qs, u"Therapeut"_qs},
        {u"prescription"_qs, u"Rezept"_qs},
        {u"appointment"_qs, u"Termin"_qs},
        {u"invoice"_qs, u"Rechnung"_qs},
        {u"treatment"_qs, u"Behandlung"_qs},
        {u"office"_qs, u"Praxis"_qs},
        {u"office_document"_qs, u"Dokument"_qs},
        {u"email_templates"_qs, u"E-Mail-Vorlage"_qs},
        {u"therapist_absence"_qs, u"Abwesenheit"_qs},
        {u"therapist_working_hours"_qs, u"Arbeitszeit"_qs},
        {u"therapist_treatment"_qs, u"Therapeut-Behandlung"_qs},
        {u"calendar_day_note"_qs, u"Tagesnotiz"_qs},
        {u"prescription_treatment"_qs, u"Rezept-Behandlung"_qs},
        {u"invoice_item"_qs, u"Rechnungsposition"_qs},
        {u"appointment_treatment"_qs, u"Termin-Behandlung"_qs},
        {u"pain_areas"_qs, u"Beschwerde"_qs},
        {u"patient_signature"_qs, u"Unterschrift"_qs},
        {u"heilpraktiker_service_block"_qs, u"Leistungsblock"_qs},
        {u"heilpraktiker_service_block_item"_qs, u"Leistungsposition"_qs},
    };
    return labels.value(table, table);
}

// The label depends on the column alone, whatever the table. Several columns share one, such as
// "amount_cents" and "total_cents" with "Betrag", so a label cannot be traced back to its column.
QString columnLabel(const QString& column) {
    static const QHash<QString, QString> labels{
        {u"first_name"_qs, u"Vorname"_qs},
        {u"last_name"_qs, u"Nachname"_qs},
        {u"email"_qs, u"E-Mail"_qs},
        {u"phone_number"_qs, u"Telefon"_qs},
        {u"note"_qs, u"Notiz"_qs},
        {u"notes"_qs, u"Notizen"_qs},
        {u"status"_qs, u"Status"_qs},
        {u"birth_date"_qs, u"Geburtsdatum"_qs},
        {u"date"_qs, u"Rezeptdatum"_qs},
        {u"created_at"_qs, u"Erstellt am"_qs},
        {u"no_more_appointments_confirmed_at"_qs, u"Abschluss bestätigt am"_qs},
        {u"is_completed"_qs, u"Ist abgeschlossen"_qs},
        {u"street"_qs, u"Straße"_qs},
        {u"house_number"_qs, u"Hausnummer"_qs},
        {u"zip"_qs, u"PLZ"_qs},
        {u"city"_qs, u"Stadt"_qs},
        {u"name"_qs, u"Name"_qs},
        {u"color"_qs, u"Farbe"_qs},
        {u"start"_qs, u"Start"_qs},
        {u"end"_qs, u"Ende"_qs},
        {u"deleted"_qs, u"Gelöscht"_qs},
        {u"therapist_id"_qs, u"Therapeut"_qs},
        {u"gender"_qs, u"Geschlecht"_qs},
        {u"title"_qs, u"Titel"_qs},
        {u"doctor"_qs, u"Arzt"_qs},
        {u"availability"_qs, u"Verfügbarkeit"_qs},
        {u"insurance_type"_qs, u"Versicherungsart"_qs},
        {u"insurance_company"_qs, u"Versicherung"_qs},
        {u"insurance_number"_qs, u"Versichertennummer"_qs},
        {u"review_status"_qs, u"Prüfstatus"_qs},
        {u"document_type"_qs, u"Dokumenttyp"_qs},
        {u"source"_qs, u"Quelle"_qs},
        {u"report"_qs, u"Bericht"_qs},
        {u"scheduling_mode"_qs, u"Planungsmodus"_qs},
        {u"rotation_weeks"_qs, u"Rotation (Wochen)"_qs},
        {u"rotation_anchor_date"_qs, u"Rotationsstart"_qs},
        {u"week_index"_qs, u"Rotationswoche"_qs},
        {u"roles"_qs, u"Rollen"_qs},
        {u"service_block_ids"_qs, u"Leistungsblöcke"_qs},
        {u"vacation_days"_qs, u"Urlaubstage"_qs},
        {u"duration"_qs, u"Dauer"_qs},
        {u"price_cents"_qs, u"Preis"_qs},
        {u"number_of_appointments"_qs, u"Anzahl Termine"_qs},
        {u"diagnosis"_qs, u"Befund"_qs},
        {u"insured_type"_qs, u"Versicherungsart"_qs},
        {u"additional_doctor"_qs, u"Weiterer Arzt"_qs},
        {u"patient_street"_qs, u"Straße"_qs},
        {u"patient_house_number"_qs, u"Hausnummer"_qs},
        {u"patient_zip_code"_qs, u"PLZ"_qs},
        {u"patient_city"_qs, u"Stadt"_qs},
        {u"office_name"_qs, u"Praxisname"_qs},
        {u"office_street"_qs, u"Praxis-Straße"_qs},
        {u"office_house_number"_qs, u"Praxis-Hausnummer"_qs},
        {u"office_zip_code"_qs, u"Praxis-PLZ"_qs},
        {u"office_city"_qs, u"Praxis-Stadt"_qs},
        {u"office_phone"_qs, u"Praxis-Telefon"_qs},
        {u"office_fax"_qs, u"Praxis-Fax"_qs},
        {u"scan_image_path"_qs, u"Rezept-Scan"_qs},
        {u"scan_image_url"_qs, u"Rezept-Scan"_qs},
        {u"type"_qs, u"Typ"_qs},
        {u"manually_billable"_qs, u"Manuell abrechenbar"_qs},
        {u"public_invoice_number"_qs, u"Rechnungsnummer"_qs},
        {u"amount_cents"_qs, u"Betrag"_qs},
        {u"total_cents"_qs, u"Betrag"_qs},
        {u"preferred_therapist_gender"_qs, u"Gewünschtes Therapeuten-Geschlecht"_qs},
        {u"onboarding_completed_at"_qs, u"Onboarding abgeschlossen am"_qs},
        {u"anamnesis_completed_at"_qs, u"Anamnese abgeschlossen am"_qs},
    };
    return labels.value(column, column);
}

QString sentence(const AuditEntry& entry) {
    // Trimming makes a name of blanks count as missing, and the sentence then names "System" as
    // the actor.
    const QString actor = entry.actorName ? entry.actorName->trimmed() : QString();
    const QString subjectText = entry.subjectLabel ? entry.subjectLabel->trimmed() : QString();
    // The label is preferred, then the record number as in "#17", and "#?" when neither is there,
    // so the sentence is never left without a subject.
    const QString subject = !subjectText.isEmpty() ? subjectText
                            : entry.recordId       ? u"#"_qs + QString::number(*entry.recordId)
                                                   : u"#?"_qs;
    // "geändert" is the fallback for any operation not named here, not just for "update".
    const QString action = entry.operation == u"insert"_qs   ? u"angelegt"_qs
                           : entry.operation == u"delete"_qs ? u"gelöscht"_qs
                           : entry.operation == u"reveal"_qs ? u"angezeigt"_qs
                                                             : u"geändert"_qs;
    // A delete of invoice 17 without actor or label reads "System hat Rechnung #17 gelöscht".
    QString out = (actor.isEmpty() ? u"System"_qs : actor) + u" hat "_qs + tableLabel(entry.tableName) + u' ' + subject +
                  u' ' + action;
    if (entry.source == u"questionnaire"_qs) out += u" (über Fragebogen)"_qs;
    return out;
}

// The order of the steps matters: name, money, fixed label and date come first, and a value that
// fits none of them falls through to the general forms at the end. A step that fails to read its
// value does not end the search.
QString formatValue(const QString& table, const QString& column, const Json& value, const TherapistNames& names) {
    if (column == u"therapist_id"_qs)
        if (const auto id = integerOf(value); id && !names.value(*id).isEmpty()) return names.value(*id);
    if (column.endsWith(u"_cents"_qs))
        if (const auto cents = integerOf(value)) return formatPriceListCents(*cents);
    if (const auto labelText = valueLabel(table, column, value)) return *labelText;
    if ((isDateColumn(column) || isDateTimeColumn(column)) && value.is_string()) {
        const QString text = textOf(value);
        if (isDateColumn(column)) {
            // A full timestamp is tried first, then the first ten characters alone, so "2024-05-03
            // foo" still gives "03.05.2024". The day is taken as the text states it, without a
            // shift to local time.
            QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (!parsed.isValid()) parsed = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
            if (parsed.isValid()) return parsed.date().toString(u"dd.MM.yyyy"_qs);
        } else if (const auto at = Timestamp::parseIso(text)) {
            // Unlike a plain day, a point in time is converted to local time before it is
            // formatted.
            return DateTimeFormatting::formattedDateTime(at->toLocal().toQDateTime());
        }
    }
    // Null and booleans must be caught before textOf, which would show them as "null", "true" and
    // "false".
    if (value.is_null()) return u"—"_qs;
    if (value.is_boolean()) return value.get<bool>() ? u"Ja"_qs : u"Nein"_qs;
    const QString text = textOf(value);
    // Only text that reached this last step is cut: 60 characters stay whole, 61 become 60 and an
    // ellipsis. Labels, names and prices have already returned in full.
    return text.size() > 60 ? text.left(60) + u"…"_qs : text;
}

// An insert or delete gives no lines, so it has just its sentence to show. isVisible makes the
// same check with the opposite meaning: what has no change map stays visible there and is empty
// here.
QVariantList changeLines(const AuditEntry& entry, const TherapistNames& names) {
    QVariantList lines;
    if (entry.operation != u"update"_qs || !entry.changes || !entry.changes->is_object() || entry.changes->empty())
        return lines;
    const Json& changes = *entry.changes;
    // A manual payment reason replaces the whole list: when one is found, its line is the only one
    // returned and the other changed columns are not reported.
    if (entry.tableName == u"invoice"_qs && changes.contains("notes") && changes["notes"].is_object()) {
        // value() returns a copy, which the const reference keeps alive until the end of the
        // block.
        const Json& next = changes["notes"].value("new", Json());
        if (next.is_string()) {
            // The notes column holds JSON inside a text, hence the second parse. With exceptions
            // turned off, ordinary prose yields a discarded value that is no object, and the notes
            // are then listed like any other column.
            const Json notes = Json::parse(next.get<std::string>(), nullptr, false);
            if (notes.is_object() && notes.contains("manual_payment_reason") && notes["manual_payment_reason"].is_string()) {
                const QString reason = QString::fromStdString(notes["manual_payment_reason"].get<std::string>()).trimmed();
                if (!reason.isEmpty()) return {line(u"Bezahlt (manuell – "_qs + reason + u")"_qs)};
            }
        }
    }
    // Collected as a flag because one PIN change can touch hash, salt and time together; these
    // give a single line after the others, without any value.
    bool secret = false;
    for (const auto& [key, change] : changes.items()) {
        const QString column = QString::fromStdString(key);
        if (hiddenColumns().contains(column)) continue;
        if (isSecret(column)) {
            secret = true;
            continue;
        }
        // value() throws on anything but an object, so a change of another shape counts as null on
        // both sides. A missing side is null too: a "city" with just a new value "Bonn" reads
        // "Stadt: — → Bonn".
        const Json old = change.is_object() ? change.value("old", Json()) : Json();
        const Json next = change.is_object() ? change.value("new", Json()) : Json();
        // A picture gets a sentence in place of two addresses. The new value alone decides: null
        // or empty means removed, anything else is handed on as the image to show.
        if (column == u"image_url"_qs) {
            const QString url = next.is_null() ? QString() : textOf(next);
            lines << (url.isEmpty() ? line(pictureLine(entry.tableName, true)) : line(pictureLine(entry.tableName, false), url));
            continue;
        }
        // Both sides go through the same formatter with the table name, so an invoice going from
        // "draft" to "paid" reads "Status: Entwurf → Bezahlt".
        lines << line(columnLabel(column) + u": "_qs + formatValue(entry.tableName, column, old, names) + u" → "_qs +
                      formatValue(entry.tableName, column, next, names));
    }
    if (secret) lines << line(u"PIN geändert"_qs);
    return lines;
}

// Needs both a record id and one of these five tables; a labelled table such as "treatment" still
// gives false.
bool opensRecord(const AuditEntry& entry) {
    static const QSet<QString> tables{u"invoice"_qs, u"patient"_qs, u"prescription"_qs, u"appointment"_qs, u"therapist"_qs};
    return entry.recordId && tables.contains(entry.tableName);
}

}  // namespace halvex::history
