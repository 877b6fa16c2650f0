// The column mapping by header aliases and the field names shared with the backend.
#include "data/services/patient_import/patient_import_service.h"

#include <QHash>

#include <array>
#include <set>
#include <utility>

namespace halvex {

namespace {

using F = PatientImportField;

// One table serves both directions of the lookup, so a name that is written can be read back. The
// size is fixed: an entry taken out without lowering 18 would leave a last slot with a null name.
// The order of the entries does not matter, as both functions search from the front.
constexpr std::array<std::pair<F, const char16_t*>, 18> kFieldNames = {{
    {F::title, u"title"},
    {F::gender, u"gender"},
    {F::firstName, u"firstName"},
    {F::lastName, u"lastName"},
    {F::fullName, u"fullName"},
    {F::birthDate, u"birthDate"},
    {F::street, u"street"},
    {F::houseNumber, u"houseNumber"},
    {F::streetAndNumber, u"streetAndNumber"},
    {F::zip, u"zip"},
    {F::city, u"city"},
    {F::phoneNumber, u"phoneNumber"},
    {F::email, u"email"},
    {F::insuranceType, u"insuranceType"},
    {F::insuranceCompany, u"insuranceCompany"},
    {F::insuranceNumber, u"insuranceNumber"},
    {F::doctor, u"doctor"},
    {F::notes, u"notes"},
}};

// Header aliases in normalised form; the fields in the order they are tried. No alias names two fields.
const QHash<QString, F>& aliases() {
    // Built on the first call and kept. Later calls return the same table, so an iterator from one
    // call may be compared with the end from another, as heuristicMapping does.
    static const QHash<QString, F> table = [] {
        // An alias must be spelled the way normalizeHeader leaves a header, in a to z and digits.
        // One with an umlaut, a hyphen or a capital would never be found.
        const std::vector<std::pair<F, QStringList>> rows = {
            {F::firstName, {u"vorname"_qs, u"firstname"_qs, u"givenname"_qs}},
            {F::lastName, {u"nachname"_qs, u"familienname"_qs, u"lastname"_qs, u"surname"_qs, u"zuname"_qs}},
            {F::fullName, {u"name"_qs, u"patient"_qs, u"patientenname"_qs, u"fullname"_qs}},
            {F::birthDate, {u"geburtsdatum"_qs, u"geburtstag"_qs, u"gebdatum"_qs, u"geb"_qs, u"gebdat"_qs, u"geboren"_qs,
                            u"birthdate"_qs, u"dateofbirth"_qs, u"dob"_qs}},
            {F::street, {u"strasse"_qs, u"street"_qs}},
            {F::houseNumber, {u"hausnummer"_qs, u"hausnr"_qs, u"housenumber"_qs, u"nr"_qs}},
            {F::streetAndNumber, {u"strassehausnummer"_qs, u"strassenr"_qs, u"strasseundhausnummer"_qs, u"adresse"_qs,
                                  u"anschrift"_qs, u"address"_qs}},
            {F::zip, {u"plz"_qs, u"postleitzahl"_qs, u"zip"_qs, u"zipcode"_qs, u"postalcode"_qs}},
            {F::city, {u"ort"_qs, u"stadt"_qs, u"wohnort"_qs, u"city"_qs}},
            {F::phoneNumber, {u"telefon"_qs, u"telefonnummer"_qs, u"telefonnr"_qs, u"tel"_qs, u"telnr"_qs, u"handy"_qs,
                              u"handynummer"_qs, u"mobil"_qs, u"mobilnummer"_qs, u"mobile"_qs, u"phone"_qs, u"phonenumber"_qs}},
            {F::email, {u"email"_qs, u"emailadresse"_qs, u"mail"_qs, u"mailadresse"_qs}},
            {F::insuranceType, {u"versicherungsart"_qs, u"versicherungstyp"_qs, u"versicherungsstatus"_qs, u"kassenart"_qs,
                                u"kostentraegerart"_qs, u"insurancetype"_qs}},
            {F::insuranceCompany, {u"krankenkasse"_qs, u"kasse"_qs, u"versicherung"_qs, u"krankenversicherung"_qs,
                                   u"kostentraeger"_qs, u"insurance"_qs, u"insurancecompany"_qs}},
            {F::insuranceNumber, {u"versichertennummer"_qs, u"versicherungsnummer"_qs, u"versichertennr"_qs, u"versnr"_qs,
                                  u"kvnr"_qs, u"insurancenumber"_qs}},
            {F::doctor, {u"arzt"_qs, u"hausarzt"_qs, u"verordner"_qs, u"behandelnderarzt"_qs, u"doctor"_qs}},
            {F::notes, {u"notizen"_qs, u"notiz"_qs, u"bemerkung"_qs, u"bemerkungen"_qs, u"anmerkung"_qs, u"anmerkungen"_qs,
                        u"kommentar"_qs, u"notes"_qs, u"memo"_qs}},
            {F::gender, {u"geschlecht"_qs, u"gender"_qs, u"sex"_qs}},
            {F::title, {u"anrede"_qs, u"titel"_qs, u"title"_qs}},
        };
        QHash<QString, F> out;
        for (const auto& [field, names] : rows) {
            // insert replaces an existing key, so an alias listed under two fields would silently
            // go to the later row.
            for (const QString& n : names) out.insert(n, field);
        }
        return out;
    }();
    return table;
}

}  // namespace

// Gives an empty string for a field that has no entry in the table; a new field needs one there.
QString patientImportFieldName(PatientImportField field) {
    for (const auto& [f, name] : kFieldNames) {
        if (f == field) return QString::fromUtf16(name);
    }
    return QString();
}

// The comparison is exact, letter case included: "FirstName" gives none.
std::optional<PatientImportField> patientImportFieldFromName(QStringView name) {
    for (const auto& [f, n] : kFieldNames) {
        if (name == QStringView(n)) return f;
    }
    return std::nullopt;
}

// Reduces a header to lower-case ASCII letters and digits, so that "E-Mail" and "email" meet in
// one alias. A header without any of these becomes empty and matches nothing.
QString PatientImportService::normalizeHeader(const QString& header) {
    // Lower case comes first because the replacements below know only the small umlauts: "GEBÜHR"
    // becomes "gebühr", then "gebuehr".
    QString folded = header.toLower();
    // Has to run before the filter, which would drop the letters and turn "Straße" into "strae".
    folded.replace(u'ä', u"ae"_qs).replace(u'ö', u"oe"_qs).replace(u'ü', u"ue"_qs).replace(u'ß', u"ss"_qs);
    QString out;
    out.reserve(folded.size());
    for (const QChar c : folded) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) out.append(c);
    }
    return out;
}

// Goes through the headers from left to right and gives a field to the first one that names it.
// Every header gets an entry, with none when it is unknown or came too late.
PatientImportMapping PatientImportService::heuristicMapping(const QStringList& headers) {
    PatientImportMapping mapping;
    std::set<PatientImportField> taken;
    for (const QString& header : headers) {
        const auto it = aliases().constFind(normalizeHeader(header));
        std::optional<PatientImportField> field;
        // The field is marked as taken only after an alias was found. With "Telefon" before
        // "Handy", the second insert of phoneNumber reports false and "Handy" stays without a
        // field.
        if (it != aliases().cend() && taken.insert(it.value()).second) field = it.value();
        // The key is the header text, so a repeated header overwrites its earlier entry, while the
        // field stays taken for the headers behind it.
        mapping[header] = field;
    }
    return mapping;
}

}  // namespace halvex
